// make-cube from databases and without a definition: the tool's contract.

#include "source/database_fixture.h"
#include "support/test_support.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

// Rows of the test data: texts as a CSV field holds them, "" for null.
struct Row {
    const char *id, *region, *city, *day, *flag, *qty, *amount, *big;
};
const Row kRows[] = {
    { "1", "Αττική", "Αθήνα", "2024-01-31", "true", "10", "32.5", "9000000000" },
    { "2", "Κρήτη", "Ηράκλειο", "2023-12-01", "false", "-3", "0.1", "1" },
    { "3", "Αττική", "Πειραιάς", "", "true", "", "19.25", "" },
    { "4", "", "Χανιά", "2024-02-29", "", "7", "", "-5" },
    { "5", "Κρήτη", "Ηράκλειο", "2023-12-01", "false", "1", "1e-3", "2" },
    { "6", "Ήπειρος", "Άρτα \"παλιά\", κέντρο", "2020-05-05", "true", "2", "1234567.875", "3" },
};

QString sqlValue(const char *text, bool quoted)
{
    if (!*text)
        return u"NULL"_s;
    const QString value = QString::fromUtf8(text);
    return quoted ? u"'"_s + QString(value).replace(u"'"_s, u"''"_s) + u"'"_s : value;
}

QString insertRows(const QString &table)
{
    QStringList values;
    for (const Row &r : kRows)
        values << u"(%1, %2, %3, %4, %5, %6, %7, %8)"_s.arg(sqlValue(r.id, false), sqlValue(r.region, true),
            sqlValue(r.city, true), sqlValue(r.day, true), sqlValue(r.flag, false), sqlValue(r.qty, false),
            sqlValue(r.amount, false), sqlValue(r.big, false));
    return u"INSERT INTO %1 VALUES "_s.arg(table) + values.join(u", "_s);
}

QByteArray csvOfRows(bool withId)
{
    QByteArray csv
        = withId ? "id,region,city,day,flag,qty,amount,big\n" : "region,city,day,flag,qty,amount,big\n";
    const auto field = [](const char *text) {
        const QByteArray value(text);
        return value.contains(',') || value.contains('"')
            ? '"' + QByteArray(value).replace("\"", "\"\"") + '"'
            : value;
    };
    for (const Row &r : kRows) {
        QByteArrayList fields;
        if (withId)
            fields << r.id;
        fields << field(r.region) << field(r.city) << r.day << r.flag << r.qty << r.amount << r.big;
        csv += fields.join(',') + '\n';
    }
    return csv;
}

class MakeCubeDbTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QJsonObject printedDefinition(const ToolResult &run)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << qPrintable(run.out);
        return document.object();
    }
    // make-cube with the definition printed, then the CSV road with that
    // definition: both cubes must dump and describe the same.
    void expectSameCubeByCsv(const QStringList &databaseArguments, const QByteArray &csv)
    {
        const ToolResult made = runTool(QStringList { u"make-cube"_s } + databaseArguments
            + QStringList { u"--print-definition"_s, u"-o"_s, path(u"db.qmx"_s) });
        ASSERT_EQ(made.code, 0) << qPrintable(made.err);
        writeFile(path(u"def.json"_s), made.out.toUtf8());
        writeFile(path(u"data.csv"_s), csv);
        const ToolResult viaCsv = runTool(
            { u"make-cube"_s, path(u"def.json"_s), path(u"data.csv"_s), u"-o"_s, path(u"csv.qmx"_s) });
        ASSERT_EQ(viaCsv.code, 0) << qPrintable(viaCsv.err);
        for (const QString &command : { u"dump-cube"_s, u"info"_s }) {
            const ToolResult a = runTool({ command, path(u"db.qmx"_s) });
            const ToolResult b = runTool({ command, path(u"csv.qmx"_s) });
            ASSERT_EQ(a.code, 0) << qPrintable(a.err);
            EXPECT_EQ(a.out.toStdString(),
                QString(b.out).replace(path(u"csv.qmx"_s), path(u"db.qmx"_s)).toStdString())
                << qPrintable(command);
        }
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(MakeCubeDbTest, ADatabaseCubeEqualsTheCsvCubeOfTheSameRows)
{
    const QString query = u"SELECT region, city, day, flag, qty, amount, big FROM sales ORDER BY id"_s;
    {
        SCOPED_TRACE("SQLite");
        const QString db = path(u"sales.db"_s);
        sqliteExec(db,
            u"CREATE TABLE sales (id INTEGER, region TEXT, city VARCHAR(40), day DATE, flag BOOLEAN, qty "
            u"MEDIUMINT, "
            "amount REAL, big BIGINT); "_s
                + insertRows(u"sales"_s));
        expectSameCubeByCsv({ u"--db"_s, u"sqlite:"_s + db, u"--sql"_s, query }, csvOfRows(false));
    }
    {
        SCOPED_TRACE("PostgreSQL");
        const QString url = testsupport::postgresServer().url;
        const QString table = u"sales_%1"_s.arg(QCoreApplication::applicationPid());
        postgresExec(url,
            u"DROP TABLE IF EXISTS %1; CREATE TABLE %1 (id integer, region text, city varchar(40), day date, "
            "flag boolean, qty integer, amount double precision, big bigint); "_s.arg(table)
                + insertRows(table));
        expectSameCubeByCsv(
            { u"--db"_s, url, u"--sql"_s, QString(query).replace(u"sales"_s, table) }, csvOfRows(false));
        postgresExec(url, u"DROP TABLE %1"_s.arg(table));
    }
}

TEST_F(MakeCubeDbTest, WithoutADefinitionTheColumnsDecideAndThePrintedDefinitionMakesTheSameCube)
{
    writeFile(path(u"d.csv"_s), csvOfRows(true));
    const ToolResult printed = runTool({ u"make-cube"_s, path(u"d.csv"_s), u"--print-definition"_s });
    ASSERT_EQ(printed.code, 0) << qPrintable(printed.err);
    const QJsonObject definition = printedDefinition(printed);
    QStringList columns, dimensions, summaries;
    for (const QJsonValue &c : definition.value(u"Columns"_s).toArray())
        columns << c.toObject().value(u"name"_s).toString() + u':' + c.toObject().value(u"type"_s).toString();
    for (const QJsonValue &d : definition.value(u"Dimensions"_s).toArray())
        dimensions << d.toObject().value(u"CubeFieldName"_s).toString();
    for (const QJsonValue &s : definition.value(u"Summaries"_s).toArray())
        summaries << s.toObject().value(u"CubeFieldName"_s).toString() + u':'
                + s.toObject().value(u"SummaryType"_s).toString();
    EXPECT_EQ(columns,
        (QStringList { u"id:ftInteger"_s, u"region:ftString"_s, u"city:ftString"_s, u"day:ftDate"_s,
            u"flag:ftBoolean"_s, u"qty:ftInteger"_s, u"amount:ftFloat"_s, u"big:ftLargeint"_s }));
    EXPECT_EQ(dimensions, (QStringList { u"region"_s, u"city"_s, u"day"_s, u"flag"_s }));
    EXPECT_EQ(summaries,
        (QStringList { u"id:stSummary"_s, u"qty:stSummary"_s, u"amount:stSummary"_s, u"big:stSummary"_s }));
    // A dimension's text column leaves room for subtotal labels.
    EXPECT_EQ(definition.value(u"Columns"_s).toArray().at(1).toObject().value(u"size"_s).toInt(), 255);
    EXPECT_FALSE(QFile::exists(path(u"d.qmx"_s)));

    writeFile(path(u"def.json"_s), printed.out.toUtf8());
    ASSERT_EQ(runTool({ u"make-cube"_s, path(u"d.csv"_s), u"-o"_s, path(u"a.qmx"_s) }).code, 0);
    ASSERT_EQ(
        runTool({ u"make-cube"_s, path(u"def.json"_s), path(u"d.csv"_s), u"-o"_s, path(u"b.qmx"_s) }).code,
        0);
    EXPECT_EQ(
        runTool({ u"dump-cube"_s, path(u"a.qmx"_s) }).out, runTool({ u"dump-cube"_s, path(u"b.qmx"_s) }).out);

    // Values that do not all read as one kind make a text column.
    writeFile(path(u"m.csv"_s), "a,b,c,d,e\n1,1.5,true,2024-01-01,\n2,x,0,2024-01-01 10:00,\n");
    const ToolResult mixed = runTool({ u"make-cube"_s, path(u"m.csv"_s), u"--print-definition"_s });
    ASSERT_EQ(mixed.code, 0) << qPrintable(mixed.err);
    QStringList types;
    for (const QJsonValue &c : printedDefinition(mixed).value(u"Columns"_s).toArray())
        types << c.toObject().value(u"type"_s).toString();
    EXPECT_EQ(types,
        (QStringList { u"ftInteger"_s, u"ftString"_s, u"ftBoolean"_s, u"ftDateTime"_s, u"ftString"_s }));
}

TEST_F(MakeCubeDbTest, DimensionsAndSummariesChooseAndOrderTheFields)
{
    writeFile(path(u"d.csv"_s), csvOfRows(true));
    struct Case {
        QStringList options;
        QStringList dimensions;
        QStringList summaries;
    };
    const QList<Case> cases = {
        { { u"--dimensions"_s, u"city,region"_s, u"--summaries"_s, u"amount:avg,qty:MAX,id:avgsum"_s },
            { u"city"_s, u"region"_s },
            { u"amount:stAverage"_s, u"qty:stMaximum"_s, u"id:stAverageSummary"_s } },
        // The list left out takes the inferred fields the other does not name.
        { { u"--dimensions"_s, u"qty,day"_s }, { u"qty"_s, u"day"_s },
            { u"id:stSummary"_s, u"amount:stSummary"_s, u"big:stSummary"_s } },
        { { u"--summaries"_s, u"big:min"_s }, { u"region"_s, u"city"_s, u"day"_s, u"flag"_s },
            { u"big:stMinimum"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.options.join(u' ')));
        const ToolResult run
            = runTool(QStringList { u"make-cube"_s, path(u"d.csv"_s), u"--print-definition"_s } + c.options);
        ASSERT_EQ(run.code, 0) << qPrintable(run.err);
        const QJsonObject definition = printedDefinition(run);
        QStringList dimensions, summaries;
        for (const QJsonValue &d : definition.value(u"Dimensions"_s).toArray())
            dimensions << d.toObject().value(u"CubeFieldName"_s).toString();
        for (const QJsonValue &s : definition.value(u"Summaries"_s).toArray())
            summaries << s.toObject().value(u"CubeFieldName"_s).toString() + u':'
                    + s.toObject().value(u"SummaryType"_s).toString();
        EXPECT_EQ(dimensions, c.dimensions);
        EXPECT_EQ(summaries, c.summaries);
    }
}

TEST_F(MakeCubeDbTest, UsageErrorsExitTwoAndSourceErrorsOneWithNothingWritten)
{
    writeFile(path(u"d.csv"_s), csvOfRows(true));
    writeFile(path(u"def.json"_s), "{\"Dimensions\": [{\"CubeFieldName\": \"region\"}]}");
    const QString db = path(u"s.db"_s);
    sqliteExec(db, u"CREATE TABLE t (a TEXT, n INTEGER); INSERT INTO t VALUES ('x', 1)"_s);
    const QString sqlite = u"sqlite:"_s + db;
    const QString out = path(u"o.qmx"_s);
    const QString server = testsupport::postgresServer().url;
    struct Case {
        const char *name;
        QStringList arguments;
        int code;
        QString message;
    };
    const QList<Case> cases = {
        { "password in the URL",
            { u"--db"_s, u"postgresql://u:secret@127.0.0.1/db"_s, u"--sql"_s, u"SELECT 1"_s, u"-o"_s, out },
            2, u"~/.pgpass"_s },
        { "--db without --sql", { u"--db"_s, sqlite, u"-o"_s, out }, 2, u"--db and --sql go together"_s },
        { "--sql without --db", { path(u"d.csv"_s), u"--sql"_s, u"SELECT 1"_s, u"-o"_s, out }, 2,
            u"together"_s },
        { "DATA beside --db",
            { path(u"def.json"_s), path(u"d.csv"_s), u"--db"_s, sqlite, u"--sql"_s, u"SELECT a FROM t"_s,
                u"-o"_s, out },
            2, u"at most DEFINITION.json"_s },
        { "no output", { path(u"d.csv"_s) }, 2, u"-o OUT.qmx"_s },
        { "not a URL", { u"--db"_s, u"mysql://h/db"_s, u"--sql"_s, u"SELECT 1"_s, u"-o"_s, out }, 2,
            u"sqlite:PATH"_s },
        { "lists with a definition",
            { path(u"def.json"_s), path(u"d.csv"_s), u"--dimensions"_s, u"region"_s, u"-o"_s, out }, 2,
            u"without a DEFINITION"_s },
        { "unknown column", { path(u"d.csv"_s), u"--dimensions"_s, u"nowhere"_s, u"-o"_s, out }, 2,
            u"\"nowhere\" names no column"_s },
        { "unknown kind", { path(u"d.csv"_s), u"--summaries"_s, u"qty:median"_s, u"-o"_s, out }, 2,
            u"median"_s },
        { "a column twice",
            { path(u"d.csv"_s), u"--dimensions"_s, u"city"_s, u"--summaries"_s, u"city"_s, u"-o"_s, out }, 2,
            u"named by --dimensions already"_s },
        { "query error", { u"--db"_s, sqlite, u"--sql"_s, u"SELECT missing_col FROM t"_s, u"-o"_s, out }, 1,
            u"SQLite database "_s + db + u": preparing the query: no such column"_s },
        { "two statements",
            { u"--db"_s, sqlite, u"--sql"_s, u"SELECT a FROM t; DELETE FROM t"_s, u"-o"_s, out }, 1,
            u"more than one statement"_s },
        { "no database file",
            { u"--db"_s, u"sqlite:"_s + path(u"none.db"_s), u"--sql"_s, u"SELECT 1"_s, u"-o"_s, out }, 1,
            u"opening: no such file"_s },
        { "server down",
            { u"--db"_s, u"postgresql://zyr@127.0.0.1:1/postgres"_s, u"--sql"_s, u"SELECT 1"_s, u"-o"_s,
                out },
            1, u"connecting: "_s },
        { "server query error",
            { u"--db"_s, server, u"--sql"_s, u"SELECT * FROM no_such_table"_s, u"-o"_s, out }, 1,
            u"relation \"no_such_table\" does not exist"_s },
        { "definition names no column",
            { path(u"def.json"_s), u"--db"_s, sqlite, u"--sql"_s, u"SELECT a AS b FROM t"_s, u"-o"_s, out },
            1, u"\"region\" names no column"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolResult run = runTool(QStringList { u"make-cube"_s } + c.arguments);
        EXPECT_EQ(run.code, c.code) << qPrintable(run.err);
        EXPECT_TRUE(run.err.contains(c.message)) << qPrintable(run.err);
        EXPECT_FALSE(QFile::exists(out));
        if (c.code == 2) {
            EXPECT_TRUE(run.err.contains(u"usage: zyr-tool make-cube"_s)) << qPrintable(run.err);
        }
    }
    // The database is as it was.
    ASSERT_EQ(
        runTool({ u"make-cube"_s, u"--db"_s, sqlite, u"--sql"_s, u"SELECT a, n FROM t"_s, u"-o"_s, out })
            .code,
        0);
    EXPECT_TRUE(runTool({ u"dump-cube"_s, out }).out.contains(u"x"_s));
}

// Ctrl-C while make-cube reads a database: the read stops (a PostgreSQL
// server is sent its cancel request, so the query stops there too), the tool
// says so and exits 130, and nothing is written, not even a temporary. The
// tool runs as a child process and gets the signal once it is reading: the
// server shows its query running under a role of this test's own, the
// SQLite file shows among the child's open files.
TEST_F(MakeCubeDbTest, CtrlCStopsADatabaseReadAndWritesNothing)
{
    const QString server = testsupport::postgresServer().url;
    ASSERT_FALSE(server.isEmpty()) << "no test server: run the tests through ctest (fixture \"postgres\")";
    const QString role = u"zyr_sigint_%1"_s.arg(QCoreApplication::applicationPid());
    postgresExec(server,
        u"SET client_min_messages = warning; DROP ROLE IF EXISTS %1; CREATE ROLE %1 LOGIN"_s.arg(role));
    const auto dropRole = qScopeGuard([&] { postgresExec(server, u"DROP ROLE IF EXISTS %1"_s.arg(role)); });
    const QString roleUrl = QString(server).replace(u"://zyr@"_s, u"://%1@"_s.arg(role));
    const QString activity = u"SELECT count(*) FROM pg_stat_activity WHERE usename = '%1'"_s.arg(role);
    const QString db = path(u"s.db"_s);
    sqliteExec(db, u"CREATE TABLE t (n INTEGER)"_s);
    const auto sqliteOpen = [&](qint64 pid) {
        const QDir fds(u"/proc/%1/fd"_s.arg(pid));
        for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget() == db)
                return true;
        return false;
    };
    // The rows are asked for (a whole read runs the query in a COPY).
    const auto fetching
        = [&](qint64) { return postgresValue(server, activity + u" AND query LIKE 'COPY%'"_s) == u"1"_s; };
    struct Case {
        const char *name;
        QString url, query;
        std::function<bool(qint64 pid)> reading;
    };
    const Case cases[] = {
        { "PostgreSQL before its first row", roleUrl, u"SELECT 1 AS n FROM pg_sleep(600)"_s, fetching },
        { "PostgreSQL while rows come", roleUrl, u"SELECT i AS n FROM generate_series(1, 500000000) AS i"_s,
            fetching },
        { "SQLite", u"sqlite:"_s + db,
            u"WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1000000000) "
            "SELECT sum(n) AS n FROM s"_s,
            sqliteOpen },
    };
    const QString out = path(u"o.qmx"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess tool;
        tool.start(
            testsupport::toolPath(), { u"make-cube"_s, u"--db"_s, c.url, u"--sql"_s, c.query, u"-o"_s, out });
        ASSERT_TRUE(tool.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        while (!c.reading(tool.processId()) && tool.state() == QProcess::Running && clock.elapsed() < 60000)
            QThread::msleep(50);
        ASSERT_EQ(tool.state(), QProcess::Running) << tool.readAllStandardError().constData();
        ASSERT_TRUE(c.reading(tool.processId()));
        ::kill(pid_t(tool.processId()), SIGINT);
        ASSERT_TRUE(tool.waitForFinished(60000));
        const QString err = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(tool.exitCode(), 128 + SIGINT) << qPrintable(err);
        EXPECT_TRUE(err.startsWith(u"zyr-tool make-cube: stopped by SIGINT (Ctrl-C): "_s)) << qPrintable(err);
        EXPECT_TRUE(err.endsWith(u"; nothing was written\n"_s)) << qPrintable(err);
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"s.db"_s });
        // The server stopped the query rather than running it to its end.
        if (c.url == roleUrl) {
            clock.restart();
            while (postgresValue(server, activity) != u"0"_s && clock.elapsed() < 30000)
                QThread::msleep(100);
            EXPECT_EQ(postgresValue(server, activity), u"0"_s);
        }
    }
}
