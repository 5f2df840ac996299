/*
 * Checks that the choice of interface language reaches the program's own texts, Qt's dialog texts
 * and the errors shown for bad input. The first test only computes a language from a setting and a
 * locale; the others install one for the whole process and read texts back through
 * QCoreApplication::translate or errorText(). Greek is the language of the source texts, so a
 * process with nothing installed already speaks Greek. The installed language is shared state, so
 * the tests that install one remove it again; the last test depends on that, as its first pass
 * over a case expects Greek with nothing installed.
 */
#include "app/language.h"
#include "browser/model/browserfile.h"
#include "browser/model/browserformat.h"
#include "cube/cubedefinition.h"
#include "cube/livecubefile.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/base/inputfile.h"
#include "platform/table/memtable.h"
#include "platform/table/packetio.h"
#include "platform/widgets/dialogs.h"
#include "printview/model/printfile.h"
#include "source/csvimport.h"
#include "source/rowsource.h"
#include "source/sqlitesource.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// The choice falls through three steps: a setting that names Greek or English decides, then a
// locale in one of the two languages, then Greek. Nothing is installed here, so no state is left
// for the tests after it.
TEST(Language, TheSettingWinsThenTheLocaleThenGreek)
{
    struct Case {
        const char *name;
        // Empty means that nothing was chosen. A value naming neither language acts the same: "fr"
        // gives English with an American locale and Greek with a Greek one.
        QString setting;
        QLocale locale;
        TLanguage expected;
    };
    // The row with " EN " has the C locale on purpose: if spaces or capitals made the setting
    // unreadable, the fall through to that locale would give Greek, not the expected English.
    const Case cases[] = {
        { "Greek locale", {}, QLocale(QLocale::Greek, QLocale::Greece), TLanguage::Greek },
        { "American locale", {}, QLocale(QLocale::English, QLocale::UnitedStates), TLanguage::English },
        { "British locale", {}, QLocale(QLocale::English, QLocale::UnitedKingdom), TLanguage::English },
        { "C locale", {}, QLocale::c(), TLanguage::Greek },
        { "German locale", {}, QLocale(QLocale::German, QLocale::Germany), TLanguage::Greek },
        { "English chosen in Greece", u"en"_s, QLocale(QLocale::Greek, QLocale::Greece), TLanguage::English },
        { "Greek chosen in America", u"el"_s, QLocale(QLocale::English, QLocale::UnitedStates),
            TLanguage::Greek },
        { "written by hand", u" EN "_s, QLocale::c(), TLanguage::English },
        { "no language of ours", u"fr"_s, QLocale(QLocale::English, QLocale::UnitedStates),
            TLanguage::English },
        { "no language of ours, Greek locale", u"fr"_s, QLocale(QLocale::Greek), TLanguage::Greek },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(interfaceLanguage(c.setting, c.locale), c.expected);
    }
    // The codes are the same spellings that the table above uses as settings, so a code that is
    // stored chooses the same language when it is read back.
    EXPECT_EQ(languageCode(TLanguage::Greek), u"el"_s);
    EXPECT_EQ(languageCode(TLanguage::English), u"en"_s);
}

// The catalogue the program carries is the one in the repository: every
// entry of translations/zyr_en.ts comes out of the built-in .qm.
TEST(Language, EnglishTranslatesEveryTextOfTheCatalogue)
{
    installInterfaceLanguage(TLanguage::English);
    EXPECT_EQ(installedInterfaceLanguage(), TLanguage::English);
    QFile file(testsupport::sourceDir() + u"/translations/zyr_en.ts"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // In a .ts file a context's name comes before its messages, and a message's source before its
    // translation. The last name and source seen therefore belong to the translation being read.
    // Both are kept as UTF-8 because translate() takes char pointers.
    QByteArray context;
    QByteArray source;
    int checked = 0;
    // A parse error ends the loop as well, since atEnd() is then true; the count after the loop is
    // what notices a file that stopped early on.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText().toUtf8();
        } else if (xml.name() == u"source") {
            source = xml.readElementText().toUtf8();
        } else if (xml.name() == u"translation") {
            const QString english = xml.readElementText();
            // translate() hands back the source text when it finds no entry, so a text missing
            // from the built-in catalogue shows up here as Greek against the expected English.
            EXPECT_EQ(QCoreApplication::translate(context.constData(), source.constData()), english)
                << context.constData() << ": " << source.constData();
            ++checked;
        }
    }
    // Without this a file that yields no entries would pass, as no comparison would have been
    // made.
    EXPECT_GT(checked, 100);
    // Qt's own texts stay Qt's English, whatever catalogue the locale has.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel"_s);
    // With the catalogue gone translate() returns its Greek source text, which the next line
    // checks. It also keeps English from leaking into later tests of the same process.
    removeInterfaceLanguage();
    EXPECT_EQ(QCoreApplication::translate("TMainFRM", "Έξοδος"), u"Έξοδος"_s);
}

// Greek is Greek in every locale, Qt's dialogs included, also where the
// locale is C (a new user's machine) and the system has no Greek catalogue.
TEST(Language, GreekSpeaksGreekInTheCLocale)
{
    // A default-constructed QLocale copies the default in force, so it has to be taken before
    // setDefault() and is put back on the last line.
    const QLocale previous;
    QLocale::setDefault(QLocale::c());
    installInterfaceLanguage(TLanguage::Greek);
    EXPECT_EQ(installedInterfaceLanguage(), TLanguage::Greek);
    // This text is its own source and would come back without any catalogue. The file dialog's
    // text on the next line is the stronger check: its source is English, so Greek can only come
    // from a loaded translation.
    EXPECT_EQ(QCoreApplication::translate("TMainFRM", "Έξοδος"), u"Έξοδος"_s);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), u"Όν&ομα αρχείου:"_s);
    // Built after the install, because a message box sets the texts of its standard buttons when
    // it creates them. It is never shown.
    QMessageBox box(QMessageBox::Question, u"Τίτλος"_s, u"Ερώτηση"_s, QMessageBox::Yes | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), u"Άκυρο"_s);

    // Switching to English takes the Greek texts of Qt's dialogs away.
    installInterfaceLanguage(TLanguage::English);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), u"File &name:"_s);
    EXPECT_EQ(QCoreApplication::translate("TMainFRM", "Έξοδος"), u"Exit"_s);
    removeInterfaceLanguage();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel"_s);
    QLocale::setDefault(previous);
}

} // namespace

// A file that cannot be read is said in the interface's language, the name
// as it is; the error's own message stays English for zyr-tool.
TEST(Language, ReadErrorsOfFilesSpeakTheInterfacesLanguage)
{
    QTemporaryDir dir;
    // The folder has a print file's extension, so what the readers object to is the kind of the
    // entry and not its name.
    const QString folder = dir.filePath(u"φάκελος.prt"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString notBrowser = dir.filePath(u"όχι.pbw"_s);
    const QString database = dir.filePath(u"κενή.db"_s);
    for (const QString &name : { notBrowser, database }) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The 300 bytes are more than the 256-byte header that the offsets below imply, so the
        // missing signature is at fault and not a short file. The database stays at zero bytes,
        // which SQLite opens as an empty database; the queries below select constants and need no
        // table.
        file.write(name == notBrowser ? QByteArray(300, 'x') : QByteArray());
    }
    const QString sqlite = u"SQLite database %1"_s.arg(database),
                  sqliteGreek = u"βάση SQLite %1"_s.arg(database);
    // Neither name is written to disk. The CSV and live cube readers are handed the text itself,
    // and the name serves for the message.
    const QString csv = u"ποσά.csv"_s, live = u"ζωντανός.qmc"_s;
    // Padding with zeros to the full header size puts the first data block's length at offset 256,
    // the position that the cut file's message reports.
    const QByteArray browserHeader = QByteArray(pbw::signature).leftJustified(pbw::headerSize, '\0');
    // A browser file whose one data block is a table with a text that is
    // not UTF-8: the packet's fault inside the browser file's.
    QByteArray packet;
    {
        TMemTable table;
        importCsv(csv, "πόλη\nΑθήνα\n", { { u"πόλη"_s, ftString } }, table);
        packet = TPacketWriter::write(table);
    }
    // The reported offset is that of the text's entry, 4 bytes before its first letter. If the
    // packet did not hold the text, indexOf() would give -1 and textAt -5, which the check below
    // stops before the packet is written to.
    const qsizetype textAt = packet.indexOf("Αθήνα") - 4;
    ASSERT_GT(textAt, 0);
    // The byte 0xff occurs nowhere in valid UTF-8, so overwriting one byte spoils the text while
    // the packet's size stays the same.
    packet[textAt + 4] = char(0xff);
    char length[4];
    qToLittleEndian<qint32>(qint32(packet.size()), length);
    // The length takes 4 bytes, so the table starts at 256 + 4 = 260, the outer offset in the
    // expected message; textAt counts from the start of the packet. The size is passed with the
    // array because the length holds zero bytes and no terminator.
    const QByteArray damagedBrowser = browserHeader + QByteArray(length, 4) + packet;
    // Applies a definition over two fixed columns. "a;b" is a real column here, so only its
    // semicolon can be refused, while "ποσά" differs from "ποσό" in the last letter and so names
    // no column.
    const auto definition = [](const char *json) {
        TUniCube cube;
        applyCubeDefinition(QJsonDocument::fromJson(json).object(), cube, u"ζωντανός.qmc"_s, [] {
            return QList<TFieldDef> { { u"a;b"_s, ftString }, { u"ποσό"_s, ftInteger } };
        });
    };
    struct Case {
        const char *what;
        // Runs twice for each case, once per language, so it must fail the same way both times.
        // The lambdas capture the locals above by reference and are called only while those live.
        std::function<void()> read;
        // The first is the error's own message, the other two are what errorText() gives without
        // and with English installed.
        QString english, greek, englishInterface;
    };
    const QList<Case> cases = {
        { "a folder read as a file", [&] { TInputFile file(folder); },
            u"%1: cannot read: it is a folder; only regular files are read"_s.arg(folder),
            u"%1: δεν διαβάζεται: είναι φάκελος· διαβάζονται μόνο κανονικά αρχεία"_s.arg(folder),
            u"%1: cannot read: it is a folder; only regular files are read"_s.arg(folder) },
        { "a print file that is a folder", [&] { TPrintFile().LoadPrintFile(folder); },
            u"The print file %1 is not a regular file"_s.arg(folder),
            u"Το αρχείο εκτύπωσης %1 δεν είναι κανονικό αρχείο"_s.arg(folder),
            u"The print file %1 is not a regular file"_s.arg(folder) },
        { "a CSV value that does not fit its column",
            [&] {
                TMemTable table;
                importCsv(csv, "n\n7\nεπτά\n", { { u"n"_s, ftInteger } }, table);
            },
            u"%1: line 3: column \"n\": \"επτά\" is not a whole number"_s.arg(csv),
            u"%1: γραμμή 3: στήλη «n»: το «επτά» δεν είναι ακέραιος αριθμός"_s.arg(csv),
            u"%1: line 3: column \"n\": \"επτά\" is not a whole number"_s.arg(csv) },
        { "a query naming two columns alike",
            [&] { TSqliteSource(database, u"SELECT 1 AS a, 2 AS A"_s).columns({}); },
            u"%1: column 2 of the query: \"A\" names another column too; name it in the query (... AS name)"_s
                .arg(sqlite),
            u"%1: στήλη 2 του ερωτήματος: το «A» ονομάζει και άλλη στήλη· δώστε της όνομα στο ερώτημα (... AS όνομα)"_s
                .arg(sqliteGreek),
            u"%1: column 2 of the query: \"A\" names another column too; name it in the query (... AS name)"_s
                .arg(sqlite) },
        { "a live cube file without a query",
            [&] {
                parseLiveCubeFile(R"({"Format": "zyr-live-cube", "Version": 1, "Definition": {},
                                      "Source": {"Url": "postgresql://h/d"}})",
                    live);
            },
            u"%1: Source.Query: missing"_s.arg(live), u"%1: Source.Query: λείπει"_s.arg(live),
            u"%1: Source.Query: missing"_s.arg(live) },
        { "a browser file without the signature", [&] { TBrowserReport().LoadBrowserFile(notBrowser); },
            u"'%1' is not a browser report file"_s.arg(notBrowser),
            u"Το '%1' δεν είναι αρχείο browser"_s.arg(notBrowser),
            u"'%1' is not a browser report file"_s.arg(notBrowser) },
        { "a browser file cut inside a length",
            [&] { TBrowserReport().LoadBrowserBytes(browserHeader + "xy", notBrowser); },
            u"%1: offset 256: level 0: the file ends inside the data block length (2 bytes left)"_s.arg(
                notBrowser),
            u"%1: θέση 256: επίπεδο 0: το αρχείο τελειώνει μέσα στο μήκος του μπλοκ δεδομένων (μένουν 2 byte)"_s
                .arg(notBrowser),
            u"%1: offset 256: level 0: the file ends inside the data block length (2 bytes left)"_s.arg(
                notBrowser) },
        { "a browser file whose table has a text that is not UTF-8",
            [&] { TBrowserReport().LoadBrowserBytes(damagedBrowser, notBrowser); },
            u"%1: offset 260: level 0: the data block is not a table: Invalid data packet (offset %2, column 'πόλη'): text 1 is not valid UTF-8"_s
                .arg(notBrowser)
                .arg(textAt),
            u"%1: θέση 260: επίπεδο 0: το μπλοκ δεδομένων δεν είναι πίνακας: Μη έγκυρο πακέτο δεδομένων (θέση %2, στήλη «πόλη»): κείμενο 1: δεν είναι έγκυρο UTF-8"_s
                .arg(notBrowser)
                .arg(textAt),
            u"%1: offset 260: level 0: the data block is not a table: Invalid data packet (offset %2, column 'πόλη'): text 1 is not valid UTF-8"_s
                .arg(notBrowser)
                .arg(textAt) },
        { "a live cube's field named with a \";\"",
            [&] { definition(R"({"Dimensions": [{"CubeFieldName": "a;b"}]})"); },
            u"%1: Dimensions[0].CubeFieldName: the name \"a;b\" holds a \";\", which separates names in lists of names"_s
                .arg(live),
            u"%1: Dimensions[0].CubeFieldName: το όνομα «a;b» έχει «;», που χωρίζει τα ονόματα στις λίστες ονομάτων"_s
                .arg(live),
            u"%1: Dimensions[0].CubeFieldName: the name \"a;b\" holds a \";\", which separates names in lists of names"_s
                .arg(live) },
        { "a live cube's field naming no column of the query",
            [&] { definition(R"({"Summaries": [{"CubeFieldName": "ποσά"}]})"); },
            u"%1: Summaries[0].CubeFieldName: \"ποσά\" names no column of Columns"_s.arg(live),
            u"%1: Summaries[0].CubeFieldName: το «ποσά» δεν ονομάζει καμία στήλη των Columns"_s.arg(live),
            u"%1: Summaries[0].CubeFieldName: \"ποσά\" names no column of Columns"_s.arg(live) },
        { "a query whose columns are not the definition's",
            [&] {
                // Two columns come back for the three asked, and the count is what the message
                // reports. The table only has to exist to be passed in.
                TMemTable table;
                TSqliteSource(database, u"SELECT 1 AS a, 2 AS b"_s)
                    .read({ { u"a"_s, ftInteger }, { u"b"_s, ftInteger }, { u"c"_s, ftString } }, table, {});
            },
            u"%1: the query gives 2 columns; the definition's Columns are 3"_s.arg(sqlite),
            u"%1: το ερώτημα δίνει 2 στήλες· οι Columns του ορισμού είναι 3"_s.arg(sqliteGreek),
            u"%1: the query gives 2 columns; the definition's Columns are 3"_s.arg(sqlite) },
    };
    // Returns the text for the user and passes the error's own message out through the pointer. If
    // nothing is thrown the result is empty and the comparison with the expected text fails.
    // Another type of exception is not caught here and fails the test.
    const auto caught = [](const Case &c, QString *english) {
        try {
            c.read();
        } catch (const EZyrError &e) {
            *english = e.message();
            return errorText(e);
        }
        return QString();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString english;
        // Called before the language is installed, so this pass reads Greek. It also fills the
        // variable that the next line compares, so the order of the two matters.
        EXPECT_EQ(caught(c, &english), c.greek);
        EXPECT_EQ(english, c.english);
        installInterfaceLanguage(TLanguage::English);
        EXPECT_EQ(caught(c, &english), c.englishInterface);
        // Puts Greek back for the next case's first pass.
        removeInterfaceLanguage();
    }
}
