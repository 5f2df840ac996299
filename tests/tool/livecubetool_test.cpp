// zyr-tool and live cubes (.qmc): make-cube writes one without reading
// rows, info shows it, dump-cube and print-cube build it on its server.

#include "source/database_fixture.h"
#include "support/test_support.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Gives each test a small sales table on the PostgreSQL test server and a temporary folder. Tests
// make a live cube (.qmc) and often a cube file (.qmx) from the same query, then compare what the
// tool prints for both.
class LiveCubeToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_url = testsupport::postgresServer().url;
        ASSERT_FALSE(m_url.isEmpty()) << "no test server: run the tests through ctest (fixture \"postgres\")";
        // The process id keeps test programs that run at the same time on one server from using
        // each other's table.
        m_table = u"tool_sales_%1"_s.arg(QCoreApplication::applicationPid());
        // Dropping first clears a table left by a run that ended before TearDown. Five rows fall
        // into four region and city pairs, as Αττική, Αθήνα occurs twice, so the cube has
        // something to sum.
        postgresExec(m_url,
            u"DROP TABLE IF EXISTS %1; CREATE TABLE %1 (region text, city text, qty integer, amount double "
            "precision); INSERT INTO %1 VALUES ('Αττική', 'Αθήνα', 10, 32.5), ('Κρήτη', 'Χανιά', 3, 0.25), "
            "('Αττική', 'Πειραιάς', 4, 19.25), ('Αττική', 'Αθήνα', 2, 1.5), ('Κρήτη', 'Ηράκλειο', 1, 7)"_s
                .arg(m_table));
    }
    void TearDown() override
    {
        // gtest calls TearDown even after SetUp failed on an ASSERT, so without a server the
        // address is still empty here and there is nothing to drop.
        if (!m_url.isEmpty())
            postgresExec(m_url, u"DROP TABLE IF EXISTS %1"_s.arg(m_table));
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString query() const { return u"SELECT region, city, qty, amount FROM %1"_s.arg(m_table); }

    QTemporaryDir m_dir;
    QString m_url;
    QString m_table;
};

} // namespace

TEST_F(LiveCubeToolTest, MakeInfoDumpAndPrintALiveCube)
{
    // The extension of the output alone chooses the kind: the two make-cube calls below differ in
    // nothing else.
    const QString live = path(u"sales.qmc"_s), copy = path(u"sales.qmx"_s);
    ToolResult made = runTool({ u"make-cube"_s, u"--db"_s, m_url, u"--sql"_s, query(), u"-o"_s, live });
    ASSERT_EQ(made.code, 0) << qPrintable(made.err);
    EXPECT_TRUE(made.out.contains(u"live cube"_s)) << qPrintable(made.out);
    made = runTool({ u"make-cube"_s, u"--db"_s, m_url, u"--sql"_s, query(), u"-o"_s, copy });
    ASSERT_EQ(made.code, 0) << qPrintable(made.err);

    // Reads the live cube as plain JSON: the file keeps the address and the query as they were
    // given, and its definition holds no "Columns".
    QFile file(live);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(root.value(u"Format"_s).toString(), u"zyr-live-cube"_s);
    EXPECT_EQ(root.value(u"Version"_s).toInt(), 1);
    EXPECT_EQ(root.value(u"Source"_s).toObject().value(u"Url"_s).toString(), m_url);
    EXPECT_EQ(root.value(u"Source"_s).toObject().value(u"Query"_s).toString(), query());
    EXPECT_FALSE(root.value(u"Definition"_s).toObject().contains(u"Columns"_s));

    const ToolResult info = runTool({ u"info"_s, live });
    ASSERT_EQ(info.code, 0) << qPrintable(info.err);
    const QJsonObject shown = QJsonDocument::fromJson(info.out.toUtf8()).object();
    EXPECT_EQ(shown.value(u"Source"_s).toObject().value(u"Query"_s).toString(), query());
    // No definition file was given, so the fields come from the query; the two dimensions match
    // its two text columns, region and city.
    EXPECT_EQ(shown.value(u"Definition"_s).toObject().value(u"Dimensions"_s).toArray().size(), 2);

    // The live cube shows what a cube file of the same rows shows.
    const ToolResult liveDump = runTool({ u"dump-cube"_s, live, u"--display"_s });
    const ToolResult fileDump = runTool({ u"dump-cube"_s, copy, u"--display"_s });
    ASSERT_EQ(liveDump.code, 0) << qPrintable(liveDump.err);
    EXPECT_EQ(liveDump.out, fileDump.out);
    // Two empty outputs would be equal too, so a known city must appear.
    EXPECT_TRUE(liveDump.out.contains(u"Αθήνα"_s)) << qPrintable(liveDump.out);
    // The chart's working cube too.
    const ToolResult liveChart = runTool({ u"dump-cube"_s, live, u"--chart"_s });
    ASSERT_EQ(liveChart.code, 0) << qPrintable(liveChart.err);
    EXPECT_EQ(liveChart.out, runTool({ u"dump-cube"_s, copy, u"--chart"_s }).out);
    EXPECT_TRUE(liveChart.out.contains(u"Αττική"_s)) << qPrintable(liveChart.out);

    // Printing draws: the tool runs as its own program, with its application.
    const testsupport::ToolRun printed
        = testsupport::runTool({ u"print-cube"_s, live, u"-o"_s, path(u"sales.pdf"_s) });
    ASSERT_EQ(printed.exitCode, 0) << printed.err.constData();
    // Only a lower bound on the size, which tells a drawn page from an empty or cut-off file; the
    // content is not compared.
    EXPECT_GT(QFile(path(u"sales.pdf"_s)).size(), 1000);
}

TEST_F(LiveCubeToolTest, MakingALiveCubeReadsNoRows)
{
    // Every row fails when read; describing the query does not read them.
    const QString failing = u"SELECT region, city, qty / (qty - qty) AS qty FROM %1"_s.arg(m_table);
    // The divisor qty - qty is 0 in each row but is no constant, so the server meets the division
    // only when it computes rows. Making the .qmc must therefore succeed.
    const ToolResult live
        = runTool({ u"make-cube"_s, u"--db"_s, m_url, u"--sql"_s, failing, u"-o"_s, path(u"f.qmc"_s) });
    EXPECT_EQ(live.code, 0) << qPrintable(live.err);
    // The same query into a .qmx has to read the rows, so it fails at once with the server's own
    // message.
    const ToolResult copy
        = runTool({ u"make-cube"_s, u"--db"_s, m_url, u"--sql"_s, failing, u"-o"_s, path(u"f.qmx"_s) });
    EXPECT_EQ(copy.code, 1);
    EXPECT_TRUE(copy.err.contains(u"division by zero"_s)) << qPrintable(copy.err);
    // The live cube was made without trouble, and the error appears here, when the dump first
    // makes the server compute the rows.
    const ToolResult dump = runTool({ u"dump-cube"_s, path(u"f.qmc"_s) });
    EXPECT_EQ(dump.code, 1);
    EXPECT_TRUE(dump.err.contains(u"division by zero"_s)) << qPrintable(dump.err);
}

TEST_F(LiveCubeToolTest, RefusedLiveCubes)
{
    QFile csv(path(u"d.csv"_s));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // A valid small CSV file, so that the refusal below comes from the pairing of a CSV source
    // with a .qmc output and not from the data.
    csv.write("a,b\nx,1\n");
    csv.close();
    QFile bad(path(u"bad.qmc"_s));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The other keys of the format are present and only Version differs from the 1 that make-cube
    // writes, so the message has to be about the version.
    bad.write(
        R"({"Format": "zyr-live-cube", "Version": 2, "Definition": {}, "Source": {"Url": "x", "Query": "y"}})");
    bad.close();
    const ToolResult made
        = runTool({ u"make-cube"_s, u"--db"_s, m_url, u"--sql"_s, query(), u"-o"_s, path(u"ok.qmc"_s) });
    ASSERT_EQ(made.code, 0) << qPrintable(made.err);
    QFile ok(path(u"ok.qmc"_s));
    ASSERT_TRUE(ok.open(QIODevice::ReadOnly));
    // Takes a working live cube and changes only its address to a port where no server is
    // expected. This relies on the address standing in the file exactly as given; if it did not,
    // the cube would still reach the test server and the "server down" case would fail.
    const QByteArray down = ok.readAll().replace(m_url.toUtf8(), "postgresql://zyr@127.0.0.1:1/postgres");
    ok.close();
    QFile unreachable(path(u"down.qmc"_s));
    ASSERT_TRUE(unreachable.open(QIODevice::WriteOnly));
    unreachable.write(down);
    unreachable.close();

    struct Case {
        const char *what;
        QStringList arguments;
        int code;
        QString message;
    };
    // Asking for a live cube from a source other than PostgreSQL is a usage error, code 2. A file
    // that cannot be used, a server that does not answer, and an output that would replace its own
    // input give code 1.
    const Case cases[] = {
        { "CSV into .qmc", { u"make-cube"_s, path(u"d.csv"_s), u"-o"_s, path(u"c.qmc"_s) }, 2,
            u"PostgreSQL"_s },
        { "SQLite into .qmc",
            { u"make-cube"_s, u"--db"_s, u"sqlite:"_s + path(u"x.db"_s), u"--sql"_s, u"SELECT 1"_s, u"-o"_s,
                path(u"s.qmc"_s) },
            2, u"PostgreSQL"_s },
        { "unknown version", { u"info"_s, path(u"bad.qmc"_s) }, 1, u"Version"_s },
        { "server down", { u"dump-cube"_s, path(u"down.qmc"_s) }, 1, u"connecting"_s },
        { "print over the live cube", { u"print-cube"_s, path(u"ok.qmc"_s), u"-o"_s, path(u"ok.qmc"_s) }, 1,
            u"is one of the inputs"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ToolResult r = runTool(c.arguments);
        EXPECT_EQ(r.code, c.code) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains(c.message)) << qPrintable(r.err);
    }
    // The two refused make-cube calls must not leave a file at their output path.
    EXPECT_FALSE(QFile::exists(path(u"c.qmc"_s)));
    EXPECT_FALSE(QFile::exists(path(u"s.qmc"_s)));
}

// drill on a live cube writes, for every result row, the rows drill writes
// for a cube file of the same rows (in the same form), read from the server.
TEST_F(LiveCubeToolTest, DrillOnALiveCubeGivesTheRowsOfTheCubeFile)
{
    const QString live = path(u"sales.qmc"_s), copy = path(u"sales.qmx"_s);
    for (const QString &output : { live, copy }) {
        const ToolResult made
            = runTool({ u"make-cube"_s, u"--db"_s, m_url, u"--sql"_s, query(), u"-o"_s, output });
        ASSERT_EQ(made.code, 0) << qPrintable(made.err);
    }
    const ToolResult dump = runTool({ u"dump-cube"_s, live });
    ASSERT_EQ(dump.code, 0) << qPrintable(dump.err);
    // The dump has one header line and then one line for each result row, so the count less one is
    // the highest row number drill accepts. Trimming removes the last line break, which would
    // otherwise count as a line.
    const qsizetype rows = dump.out.trimmed().split(u'\n').size() - 1;
    ASSERT_GE(rows, 5) << qPrintable(dump.out);
    // A server gives rows in no fixed order without ORDER BY, so the data lines are sorted before
    // comparing while the header stays first. Splitting by line works because no text in the table
    // holds a line break.
    const auto sortedLines = [](const QString &text) {
        QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        const QString header = lines.isEmpty() ? QString() : lines.takeFirst();
        lines.sort();
        return header + u'\n' + lines.join(u'\n');
    };
    for (qsizetype row = 1; row <= rows; ++row) {
        SCOPED_TRACE(row);
        const ToolResult fromServer = runTool({ u"drill"_s, live, u"--row"_s, QString::number(row) });
        const ToolResult fromFile = runTool({ u"drill"_s, copy, u"--row"_s, QString::number(row) });
        ASSERT_EQ(fromServer.code, 0) << qPrintable(fromServer.err);
        ASSERT_EQ(fromFile.code, 0) << qPrintable(fromFile.err);
        EXPECT_EQ(sortedLines(fromServer.out), sortedLines(fromFile.out));
        // Success must also be silent: a warning on standard error fails the row.
        EXPECT_TRUE(fromServer.err.isEmpty()) << qPrintable(fromServer.err);
    }
    // The grand total holds every row.
    const ToolResult all = runTool({ u"drill"_s, live, u"--row"_s, QString::number(rows) });
    EXPECT_EQ(all.out.trimmed().split(u'\n').size(), 6) << qPrintable(all.out);
    EXPECT_TRUE(all.out.startsWith(u"region,city,qty,amount\n"_s)) << qPrintable(all.out);
    // A workbook, and a row outside the result.
    const ToolResult book = runTool({ u"drill"_s, live, u"--row"_s, u"1"_s, u"-o"_s, path(u"rows.xlsx"_s) });
    EXPECT_EQ(book.code, 0) << qPrintable(book.err);
    EXPECT_GT(QFile(path(u"rows.xlsx"_s)).size(), 1000);
    // One past the last row is refused as a usage error, as it is for a cube file.
    const ToolResult outside = runTool({ u"drill"_s, live, u"--row"_s, QString::number(rows + 1) });
    EXPECT_EQ(outside.code, 2);
    EXPECT_TRUE(outside.err.contains(u"outside"_s)) << qPrintable(outside.err);
}
