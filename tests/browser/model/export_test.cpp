/*
 * Exports small reports as text and as a workbook and checks both the content and what is left on
 * the disk. The content is read back by other means than the writers: a small parser for the text
 * and the unzip program for the workbook. exportBrowserReportToFile returns true when done,
 * returns false when the progress callback stops it, and throws EZyrError on failure. The tests on
 * files compare that outcome with the target's bytes and kind and with the folder's listing, where
 * a forgotten temporary would show.
 */
#include "browser/model/browserexport.h"
#include "browser/model/textexport.h"
#include "browser/model/xlsxexport.h"

#include "browser_fixture.h"
#include "platform/base/error.h"

#include <gtest/gtest.h>

#include "support/faultyfileops.h"

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace browsertest;
using testsupport::TFaultyFileOps;

namespace {

TBrowserReport threeLevelReport()
{
    TBrowserReport report;
    report.LoadBrowserBytes(threeLevels().bytes(), u"r.pbw"_s);
    return report;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, which differs from the "old" the tests
    // write, so a lost file is noticed.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A reader of ";"-separated text with quoted fields, independent of the writer.
std::vector<QStringList> readSemicolonText(const QString &text)
{
    // Walks the text once with a flag for being inside quotes. For "a""b";c the first quote sets
    // the flag, the pair adds one quote, the last one clears the flag, and ; ends the field a"b.
    // Inside quotes, ; and line ends are plain characters.
    std::vector<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            fields << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // Only CR LF ends a record, and the last field is added here because no ; follows it.
            // A lone CR or LF outside quotes falls to the last branch and becomes part of the
            // field.
            fields << field;
            records.push_back(fields);
            fields.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    EXPECT_TRUE(field.isEmpty() && fields.isEmpty()) << "the last row has no line end";
    return records;
}

QStringList filesIn(const QString &folder)
{
    // Hidden is asked for so that a temporary whose name starts with a dot is listed too.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

QByteArray unzipped(const QString &zip, const QString &member)
{
    // The -p option writes the member to standard output. An empty result covers a missing
    // program, a failed or slow run and a member that is not there, which is how the test below
    // tells that a sheet does not exist.
    QProcess unzip;
    unzip.start(u"unzip"_s, { u"-p"_s, zip, member });
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

} // namespace

TEST(TextExport, QuotesOnlyFieldsThatNeedIt)
{
    struct Case {
        QString in, out;
    };
    const std::vector<Case> cases = {
        { u"απλό κείμενο"_s, u"απλό κείμενο"_s },
        { u""_s, u""_s },
        { u"α;β"_s, u"\"α;β\""_s },
        { u"Ψιλικά \"Η Γωνιά\""_s, u"\"Ψιλικά \"\"Η Γωνιά\"\"\""_s },
        { u"δύο\nγραμμές"_s, u"\"δύο\nγραμμές\""_s },
        { u"cr\rμόνο"_s, u"\"cr\rμόνο\""_s },
        { u"1.234,56"_s, u"1.234,56"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TTextExportWriter::quoted(c.in), c.out) << qPrintable(c.in);
}

// The whole report expanded: each master row, its detail level's captions,
// its details and their footer; the top footer last. Read back by a reader
// of its own, every field comes back as the grid shows it.
TEST(TextExport, ExpandedReportReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"r.txt"_s);
    ASSERT_TRUE(exportBrowserReportToFile(threeLevelReport(), path, TExportFormat::Text));
    const QByteArray bytes = readFile(path);
    // The first three bytes are the UTF-8 byte order mark; mid(3) then drops it so that it does
    // not end up in the first field.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const std::vector<QStringList> rows = readSemicolonText(QString::fromUtf8(bytes.mid(3)));
    // Each level down adds one empty field in front. Averages leave nulls out: the invoices of
    // Φούρνος; Παππάς sum to 10 + 1234.567 = 1244.567, and divided by two amounts, not three rows,
    // that gives 622,28. Their pieces sum to 1 + 3 + 6 = 10. The filter rows of the grid are not
    // exported.
    const std::vector<QStringList> expected = {
        { u"Περιφέρεια"_s },
        { u"Αττική"_s },
        { u""_s, u"Επωνυμία"_s, u"Υπόλοιπο"_s },
        { u""_s, u"Φούρνος; Παππάς"_s, u""_s },
        { u""_s, u""_s, u"Αριθμός"_s, u"Ποσό"_s, u"Μέσο ποσό"_s, u"Τεμάχια"_s },
        { u""_s, u""_s, u"Α-1"_s, u"10,00"_s, u"10,00"_s, u"1"_s },
        { u""_s, u""_s, u"Α-3"_s, u"1.234,57"_s, u"1.234,57"_s, u"3"_s },
        { u""_s, u""_s, u"Α-6"_s, u""_s, u""_s, u"6"_s },
        { u""_s, u""_s, u""_s, u"1.244,57"_s, u"622,28"_s, u"10"_s },
        { u""_s, u"Ψιλικά \"Η Γωνιά\""_s, u"100,25"_s },
        { u""_s, u""_s, u"Αριθμός"_s, u"Ποσό"_s, u"Μέσο ποσό"_s, u"Τεμάχια"_s },
        { u""_s, u""_s, u"Α-2"_s, u"20,50"_s, u"20,50"_s, u"2"_s },
        { u""_s, u""_s, u""_s, u"20,50"_s, u"20,50"_s, u"2"_s },
        { u""_s, u""_s, u"100,25"_s },
        { u"Κρήτη"_s },
        { u""_s, u"Επωνυμία"_s, u"Υπόλοιπο"_s },
        { u""_s, u"Κάβα Νικολάου"_s, u"12,50"_s },
        { u""_s, u""_s, u"Αριθμός"_s, u"Ποσό"_s, u"Μέσο ποσό"_s, u"Τεμάχια"_s },
        { u""_s, u""_s, u"Α-4"_s, u"5,00"_s, u"5,00"_s, u"4"_s },
        { u""_s, u""_s, u""_s, u"5,00"_s, u"5,00"_s, u"4"_s },
        { u""_s, u"Καφενείο"_s, u"0,00"_s },
        { u""_s, u""_s, u"12,50"_s },
        { u"Ήπειρος"_s },
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "row " << i;
    EXPECT_EQ(filesIn(dir.path()), QStringList { u"r.txt"_s }); // no temporary left
}

TEST(Export, FormatByExtension)
{
    TExportFormat f;
    EXPECT_TRUE(exportFormatOfFileName(u"a.b.TXT"_s, &f));
    EXPECT_EQ(f, TExportFormat::Text);
    EXPECT_TRUE(exportFormatOfFileName(u"/x/report.xlsx"_s, &f));
    EXPECT_EQ(f, TExportFormat::Xlsx);
    // Only a real last suffix counts: txt alone is a name without one, and xls is not taken for
    // xlsx.
    for (const QString &name : { u"a.xls"_s, u"a"_s, u"a.csv"_s, u"txt"_s })
        EXPECT_FALSE(exportFormatOfFileName(name, &f)) << qPrintable(name);
}

// A failed or stopped export leaves no file (and no temporary) and the old
// file as it was.
TEST(Export, FailureOrStopLeavesNoHalfFile)
{
    const TBrowserReport report = threeLevelReport();
    for (TExportFormat format : { TExportFormat::Text, TExportFormat::Xlsx }) {
        QTemporaryDir dir;
        const QString path = dir.filePath(format == TExportFormat::Text ? u"r.txt"_s : u"r.xlsx"_s);
        // A missing folder is an error and throws, while the stop further down, a callback that
        // answers false, is not an error and returns false.
        EXPECT_THROW(exportBrowserReportToFile(report, dir.filePath(u"missing/r.txt"_s), format), EZyrError);

        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        EXPECT_FALSE(exportBrowserReportToFile(report, path, format, [](qint64, qint64) { return false; }));
        EXPECT_EQ(readFile(path), QByteArray("old"));
        EXPECT_EQ(filesIn(dir.path()).size(), 1);

        ASSERT_TRUE(exportBrowserReportToFile(report, path, format));
        EXPECT_NE(readFile(path), QByteArray("old"));
        EXPECT_EQ(filesIn(dir.path()).size(), 1);
    }
}

// A pipe keeps its node and gets the export written in place: the text as
// it is made, the workbook made in a temporary and copied in.
TEST(Export, APipeIsWrittenInPlace)
{
    const TBrowserReport report = threeLevelReport();
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"out"_s);
    const QByteArray name = QFile::encodeName(fifo);
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    for (TExportFormat format : { TExportFormat::Text, TExportFormat::Xlsx }) {
        // The reader drains the pipe while the export writes into it.
        QByteArray got;
        // Opening a pipe for writing normally waits for a reader, and a full pipe blocks the
        // writer, so the reading needs a thread of its own. read gives 0 once the writing end is
        // closed, which ends the loop.
        std::thread reader([&] {
            const int fd = ::open(name.constData(), O_RDONLY);
            char buffer[4096];
            for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                got.append(buffer, n);
            if (fd >= 0)
                ::close(fd);
        });
        // This is not an ASSERT, because returning before join would destroy a joinable thread and
        // end the program. The received bytes may be looked at only after join.
        EXPECT_TRUE(exportBrowserReportToFile(report, fifo, format));
        reader.join();
        if (format == TExportFormat::Text) {
            EXPECT_TRUE(got.startsWith("\xEF\xBB\xBF") && got.contains("Περιφέρεια"))
                << got.left(60).constData();
        } else {
            EXPECT_TRUE(got.startsWith("PK\x03\x04")) << got.size();
        }
        struct stat info {
        };
        ASSERT_EQ(::lstat(name.constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        // QDir lists a pipe only when System is given; without it the folder would look empty.
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList { u"out"_s });
    }
}

// An export onto a link writes the link's target, which keeps its mode; a
// socket is refused and stays.
TEST(Export, ALinkIsFollowedAndASocketRefused)
{
    const TBrowserReport report = threeLevelReport();
    QTemporaryDir dir;
    for (TExportFormat format : { TExportFormat::Text, TExportFormat::Xlsx }) {
        const QString real = dir.filePath(format == TExportFormat::Text ? u"real.txt"_s : u"real.xlsx"_s);
        const QString link = dir.filePath(u"link"_s);
        // The second round finds the link of the first, and QFile::link does not replace an
        // existing one.
        QFile::remove(link);
        QFile old(real);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // A narrow mode is set by hand, so that a target replaced by a file with ordinary default
        // rights would show up in the check below.
        ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(real, link));
        ASSERT_TRUE(exportBrowserReportToFile(report, link, format));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_NE(readFile(real), QByteArray("old"));
        struct stat info {
        };
        // stat follows links, so this looks at the target, and & 07777 drops the file type bits
        // before the modes are compared.
        ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }

    const QString socketPath = dir.filePath(u"sock"_s);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    // Strictly less, to leave room for the ending zero that address has from its zero
    // initialisation.
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    for (TExportFormat format : { TExportFormat::Text, TExportFormat::Xlsx }) {
        try {
            exportBrowserReportToFile(report, socketPath, format);
            ADD_FAILURE() << "no error";
        } catch (const EZyrError &error) {
            EXPECT_TRUE(error.message().contains(u"it is a socket, not a regular file"_s))
                << error.message().toStdString();
        }
        struct stat info {
        };
        ASSERT_EQ(::lstat(socketName.constData(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
    }
    ::close(listener);
}

// The faults every save is tried with, during an export: a full disk or any
// other failed step leaves the old file whole and no temporary. The
// workbook's own writes are the library's; its other steps are ours.
TEST(Export, EveryFailedStepKeepsTheOldFile)
{
    const TBrowserReport report = threeLevelReport();
    for (TExportFormat format : { TExportFormat::Text, TExportFormat::Xlsx }) {
        QTemporaryDir dir;
        const QString path = dir.filePath(format == TExportFormat::Text ? u"r.txt"_s : u"r.xlsx"_s);
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        for (const TFaultyFileOps::TCase &c : TFaultyFileOps::saveFaults()) {
            // The workbook skips these two faults, since a fault that never strikes would let the
            // export succeed and reach the "no error" line.
            const bool libraryWrites
                = c.fault == TFaultyFileOps::Fault::Write || c.fault == TFaultyFileOps::Fault::ShortWrite;
            if (format == TExportFormat::Xlsx && libraryWrites)
                continue;
            SCOPED_TRACE(c.words);
            // The object is not passed to the export: constructing it is what puts the fault in
            // place, and it goes out of scope at the end of each round.
            TFaultyFileOps faulty(c.fault, c.error);
            try {
                exportBrowserReportToFile(report, path, format);
                ADD_FAILURE() << "no error";
            } catch (const EZyrError &error) {
                EXPECT_TRUE(error.message().startsWith(path + u": cannot write: "_s)) << error.what();
                EXPECT_TRUE(error.message().contains(QLatin1String(c.words))) << error.what();
                EXPECT_TRUE(error.message().contains(QString::fromLocal8Bit(strerror(c.error))))
                    << error.what();
            }
            // The old file is written once before the loop, so each fault also relies on the
            // previous one having left it whole.
            EXPECT_EQ(readFile(path), QByteArray("old"));
            EXPECT_EQ(filesIn(dir.path()), QStringList { QFileInfo(path).fileName() });
        }
    }
}

// Numbers are numbers in the column's format, texts are texts, and rows past
// a sheet's limit continue on a further sheet under the captions again.
TEST(XlsxExport, TypedCellsAndFurtherSheets)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"r.xlsx"_s);
    {
        // The writer has a block of its own so that it is finished and destroyed before unzip
        // reads the file.
        TXlsxExportWriter writer(path);
        // A small limit makes 23 rows need further sheets: with the captions counted among the
        // ten, the 22 rows below them split into 9, 9 and 4, hence three sheets and no fourth.
        writer.setRowsPerSheet(10);
        ASSERT_TRUE(exportBrowserReport(threeLevelReport(), writer));
        writer.finish();
    }
    const QString sheet1 = QString::fromUtf8(unzipped(path, u"xl/worksheets/sheet1.xml"_s));
    const QString sheet2 = QString::fromUtf8(unzipped(path, u"xl/worksheets/sheet2.xml"_s));
    const QString sheet3 = QString::fromUtf8(unzipped(path, u"xl/worksheets/sheet3.xml"_s));
    const QString styles = QString::fromUtf8(unzipped(path, u"xl/styles.xml"_s));
    ASSERT_FALSE(sheet1.isEmpty()) << "is unzip installed?";
    EXPECT_FALSE(sheet2.isEmpty());
    EXPECT_FALSE(sheet3.isEmpty()); // 23 rows, 10 a sheet, the captions again on each
    EXPECT_TRUE(unzipped(path, u"xl/worksheets/sheet4.xml"_s).isEmpty());
    EXPECT_TRUE(sheet1.contains(u"<t>Περιφέρεια</t>"_s));
    EXPECT_TRUE(sheet2.contains(u"<c r=\"A1\""_s) && sheet2.contains(u"<t>Περιφέρεια</t>"_s));
    EXPECT_TRUE(sheet1.contains(u"<t>Φούρνος; Παππάς</t>"_s));
    // 1234.567 is stored whole; its look comes from the number format.
    EXPECT_TRUE(sheet1.contains(u"<v>1234.567</v>"_s));
    EXPECT_FALSE(sheet1.contains(u"1.234,57"_s));
    EXPECT_TRUE(styles.contains(u"formatCode=\"#,##0.00\""_s));
    EXPECT_EQ(filesIn(dir.path()), QStringList { u"r.xlsx"_s });
}
