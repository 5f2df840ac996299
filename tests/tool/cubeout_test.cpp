// export-cube and drill: a cube's result and the source rows behind a
// result row, from the command line.

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Sales by Region and City, subtotals by Region.
class CubeOutTool : public ::testing::Test
{
protected:
    // Builds the cube that the tests here share. A failed ASSERT in SetUp makes gtest skip the
    // test body, so no test runs against a missing d.qmx.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // City switches its own subtotal off, so only a change of Region adds a subtotal row. The
        // result has six rows: two cities and a subtotal for Αττική, one city and a subtotal for
        // Κρήτη, then the grand total.
        write(u"d.json"_s, R"({
            "ShowSummaries": true, "TotalString": "Σύνολο", "FinalTotalString": "Γενικό σύνολο",
            "Dimensions": [
                {"CubeFieldName": "Region", "CubeFieldDisplay": "Περιφέρεια", "CubeFieldSize": 90},
                {"CubeFieldName": "City", "CubeFieldDisplay": "Πόλη", "CubeFieldSize": 90, "SubTotal": false}
            ],
            "Summaries": [{"CubeFieldName": "Amount", "CubeFieldDisplay": "Ποσό", "CubeFieldSize": 70,
                           "Decimals": 2}],
            "Columns": [{"name": "Region", "type": "ftString", "size": 30},
                        {"name": "City", "type": "ftString", "size": 30},
                        {"name": "Amount", "type": "ftFloat"}, {"name": "Day", "type": "ftDate"}]
        })");
        // The Αττική rows stand apart, so a correct result needs them grouped and not just copied.
        // The amounts give 1234.5 + 0.25 = 1234.75 for Αθήνα, 1244.75 with Πειραιάς and 1251.75
        // with Κρήτη. One city holds a comma and one date is empty, to exercise quoting and nulls.
        write(u"d.csv"_s,
            "Region,City,Amount,Day\n"
            "Αττική,Αθήνα,1234.5,2024-01-02\n"
            "Κρήτη,\"Χανιά, πόλη\",7,2024-01-03\n"
            "Αττική,Αθήνα,0.25,\n"
            "Αττική,Πειραιάς,10,2024-02-01\n");
        const auto made = testsupport::runTool(
            { u"make-cube"_s, path(u"d.json"_s), path(u"d.csv"_s), u"-o"_s, path(u"d.qmx"_s) });
        ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The file closes when the function returns, which flushes the bytes before the tool opens it.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty, so a missing output fails the comparison in the
    // test.
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // gtest makes a new fixture object for each test, so each one gets an empty folder of its own,
    // removed with the object.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(CubeOutTool, ExportCubeWritesEachKindByItsExtension)
{
    const auto csv = testsupport::runTool({ u"export-cube"_s, path(u"d.qmx"_s), u"-o"_s, path(u"r.csv"_s) });
    ASSERT_EQ(csv.exitCode, 0) << csv.err.constData();
    EXPECT_EQ(QString::fromUtf8(csv.out).toStdString(), (path(u"r.csv"_s) + u": 6 rows\n"_s).toStdString());
    // The last column is the kind of row: 0 for a detail, 1 for a subtotal, 2 for the grand total.
    // Lines end in CRLF, and amounts come without padding: 10 stays "10" although the summary has
    // two decimals.
    EXPECT_EQ(QString::fromUtf8(read(u"r.csv"_s)).toStdString(),
        "Περιφέρεια,Πόλη,Ποσό,Είδος γραμμής\r\n"
        "Αττική,Αθήνα,1234.75,0\r\n"
        "Αττική,Πειραιάς,10,0\r\n"
        "Σύνολο Αττική,,1244.75,1\r\n"
        "Κρήτη,\"Χανιά, πόλη\",7,0\r\n"
        "Σύνολο Κρήτη,,7,1\r\n"
        "Γενικό σύνολο,,1251.75,2\r\n");

    const auto xlsx
        = testsupport::runTool({ u"export-cube"_s, path(u"d.qmx"_s), u"-o"_s, path(u"r.xlsx"_s) });
    ASSERT_EQ(xlsx.exitCode, 0) << xlsx.err.constData();
    // An .xlsx file is a zip archive; unzip -p writes the one sheet to standard output. If unzip
    // cannot run, the text is empty and the checks below fail.
    QProcess unzip;
    unzip.start(u"unzip"_s, { u"-p"_s, path(u"r.xlsx"_s), u"xl/worksheets/sheet1.xml"_s });
    unzip.waitForFinished(30000);
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // The total must be stored as a plain number, not as formatted text, and ySplit="1" splits the
    // pane below the header row.
    EXPECT_TRUE(sheet.contains(u"<v>1251.75</v>"_s)) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(u"ySplit=\"1\""_s));

    // The PDF is print-cube's, with its options.
    const auto pdf = testsupport::runTool(
        { u"export-cube"_s, path(u"d.qmx"_s), u"-o"_s, path(u"r.pdf"_s), u"--title"_s, u"Πωλήσεις"_s });
    ASSERT_EQ(pdf.exitCode, 0) << pdf.err.constData();
    const auto printed = testsupport::runTool(
        { u"print-cube"_s, path(u"d.qmx"_s), u"-o"_s, path(u"p.pdf"_s), u"--title"_s, u"Πωλήσεις"_s });
    ASSERT_EQ(printed.exitCode, 0);
    QPdfDocument exported, reference;
    ASSERT_EQ(exported.load(path(u"r.pdf"_s)), QPdfDocument::Error::None);
    ASSERT_EQ(reference.load(path(u"p.pdf"_s)), QPdfDocument::Error::None);
    // Page count and the text of the first page are compared, not the bytes of the two files. The
    // title is then looked for on its own, since two files that both dropped it would still be
    // equal.
    EXPECT_EQ(exported.pageCount(), reference.pageCount());
    EXPECT_EQ(exported.getAllText(0).text(), reference.getAllText(0).text());
    EXPECT_TRUE(exported.getAllText(0).text().contains(u"Πωλήσεις"_s));
}

TEST_F(CubeOutTool, DrillGivesARowsSourceRowsInMakeCubesForm)
{
    struct Case {
        const char *row;
        QString csv;
    };
    // Drill's CSV carries the column names, not the captions, and every source column, also Day,
    // which is no field of the cube.
    const QString header = u"Region,City,Amount,Day\n"_s;
    // Row numbers start at 1 and count subtotal rows too: 3 is the subtotal of Αττική, 4 the one
    // Κρήτη detail and 6 the grand total.
    const std::vector<Case> cases = {
        // A detail row: its run, in index order (the null date empty).
        { "1", header + u"Αττική,Αθήνα,1234.5,2024-01-02\nΑττική,Αθήνα,0.25,\n"_s },
        // A subtotal: its group; the grand total: every row.
        { "3",
            header
                + u"Αττική,Αθήνα,1234.5,2024-01-02\nΑττική,Αθήνα,0.25,\nΑττική,Πειραιάς,10,2024-02-01\n"_s },
        { "4", header + u"Κρήτη,\"Χανιά, πόλη\",7,2024-01-03\n"_s },
        { "6",
            header
                + u"Αττική,Αθήνα,1234.5,2024-01-02\nΑττική,Αθήνα,0.25,\nΑττική,Πειραιάς,10,2024-02-01\n"
                  "Κρήτη,\"Χανιά, πόλη\",7,2024-01-03\n"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        const auto run
            = testsupport::runTool({ u"drill"_s, path(u"d.qmx"_s), u"--row"_s, QString::fromLatin1(c.row) });
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_EQ(QString::fromUtf8(run.out).toStdString(), c.csv.toStdString());
    }

    // What drill writes, make-cube reads back.
    const auto saved = testsupport::runTool(
        { u"drill"_s, path(u"d.qmx"_s), u"--row"_s, u"6"_s, u"-o"_s, path(u"rows.csv"_s) });
    ASSERT_EQ(saved.exitCode, 0) << saved.err.constData();
    const auto again = testsupport::runTool(
        { u"make-cube"_s, path(u"d.json"_s), path(u"rows.csv"_s), u"-o"_s, path(u"again.qmx"_s) });
    ASSERT_EQ(again.exitCode, 0) << again.err.constData();
    const auto first = testsupport::runTool({ u"dump-cube"_s, path(u"d.qmx"_s) });
    const auto second = testsupport::runTool({ u"dump-cube"_s, path(u"again.qmx"_s) });
    // The rows of row 6 come grouped by region, in another order than d.csv has them. Equal dumps
    // therefore also show that the order of the source rows does not change the result.
    EXPECT_EQ(first.out, second.out);

    // A workbook with the cube's captions (texts inline in the sheet).
    const auto book = testsupport::runTool(
        { u"drill"_s, path(u"d.qmx"_s), u"--row"_s, u"1"_s, u"-o"_s, path(u"rows.xlsx"_s) });
    ASSERT_EQ(book.exitCode, 0) << book.err.constData();
    QProcess unzip;
    unzip.start(u"unzip"_s, { u"-p"_s, path(u"rows.xlsx"_s), u"xl/worksheets/sheet1.xml"_s });
    unzip.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(unzip.readAllStandardOutput()).contains(u"Περιφέρεια"_s));
}

TEST_F(CubeOutTool, BadArgumentsExitWithTwo)
{
    // Code 2 stands for wrong arguments, among them a row outside 1 to 6; code 1 for a cube file
    // that is missing or is not a cube. Rows 0 and 7 lie just past either end.
    const struct {
        QStringList arguments;
        int code;
        const char *message;
    } cases[] = {
        { { u"drill"_s, u"@d.qmx"_s, u"--row"_s, u"0"_s }, 2,
            "--row 0 is outside the result's rows (1 to 6)" },
        { { u"drill"_s, u"@d.qmx"_s, u"--row"_s, u"7"_s }, 2,
            "--row 7 is outside the result's rows (1 to 6)" },
        { { u"drill"_s, u"@d.qmx"_s, u"--row"_s, u"x"_s }, 2, "--row needs a row number, not 'x'" },
        { { u"drill"_s, u"@d.qmx"_s }, 2, "expected --row N" },
        { { u"drill"_s, u"@missing.qmx"_s, u"--row"_s, u"1"_s }, 1, "missing.qmx" },
        { { u"export-cube"_s, u"@d.qmx"_s }, 2, "expected -o OUT.xlsx" },
        { { u"export-cube"_s, u"@d.qmx"_s, u"-o"_s, u"@r.csv"_s, u"--landscape"_s }, 2,
            "--landscape goes with -o OUT.pdf" },
        { { u"export-cube"_s, u"@d.csv"_s, u"-o"_s, u"@r.csv"_s }, 1, "d.csv" },
    };
    for (const auto &c : cases) {
        // A leading "@" marks a name inside the temporary folder: "@d.qmx" becomes the full path
        // of d.qmx, while "--row" or "7" passes unchanged.
        QStringList arguments;
        for (const QString &a : c.arguments)
            arguments << (a.startsWith(u'@') ? path(a.mid(1)) : a);
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const auto run = testsupport::runTool(arguments);
        EXPECT_EQ(run.exitCode, c.code);
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(QString::fromUtf8(c.message))) << run.err.constData();
    }
    // Two of the cases name r.csv as output; neither may leave a file behind.
    EXPECT_FALSE(QFile::exists(path(u"r.csv"_s)));
}
