#include "app/language.h"
#include "platform/base/error.h"
#include "platform/base/inputfile.h"
#include "platform/widgets/dialogs.h"
#include "printview/model/printfile.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

TEST(Language, TheSettingWinsThenTheLocaleThenGreek)
{
    struct Case {
        const char *name;
        QString setting;
        QLocale locale;
        TLanguage expected;
    };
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
    QByteArray context;
    QByteArray source;
    int checked = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText().toUtf8();
        } else if (xml.name() == u"source") {
            source = xml.readElementText().toUtf8();
        } else if (xml.name() == u"translation") {
            const QString english = xml.readElementText();
            EXPECT_EQ(QCoreApplication::translate(context.constData(), source.constData()), english)
                << context.constData() << ": " << source.constData();
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    // Qt's own texts stay Qt's English, whatever catalogue the locale has.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel"_s);
    removeInterfaceLanguage();
    EXPECT_EQ(QCoreApplication::translate("TMainFRM", "Έξοδος"), u"Έξοδος"_s);
}

// Greek is Greek in every locale, Qt's dialogs included, also where the
// locale is C (a new user's machine) and the system has no Greek catalogue.
TEST(Language, GreekSpeaksGreekInTheCLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale::c());
    installInterfaceLanguage(TLanguage::Greek);
    EXPECT_EQ(installedInterfaceLanguage(), TLanguage::Greek);
    EXPECT_EQ(QCoreApplication::translate("TMainFRM", "Έξοδος"), u"Έξοδος"_s);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), u"Όν&ομα αρχείου:"_s);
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
    const QString folder = dir.filePath(u"φάκελος.prt"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        const char *what;
        std::function<void()> read;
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
    };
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
        EXPECT_EQ(caught(c, &english), c.greek);
        EXPECT_EQ(english, c.english);
        installInterfaceLanguage(TLanguage::English);
        EXPECT_EQ(caught(c, &english), c.englishInterface);
        removeInterfaceLanguage();
    }
}
