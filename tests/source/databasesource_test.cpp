// Database sources against a SQLite file and a real PostgreSQL server (the
// one ctest starts for the "postgres" fixture).

#include "cube/unicube.h"
#include "database_fixture.h"
#include "platform/base/error.h"
#include "source/databasesource.h"
#include "source/newcube.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimeZone>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The parameter of DatabaseTest: each TEST_P below runs once with each value.
enum TDatabaseKind { dkSqlite, dkPostgres };

// One database of either kind with a table name of this test's own (the
// server is shared by tests running at the same time).
class DatabaseTest : public ::testing::TestWithParam<TDatabaseKind>
{
protected:
    void SetUp() override
    {
        static int counter = 0;
        // The process id separates test processes that share the server, and the counter separates
        // the tests within one process, giving names such as zyr_t4711_2.
        m_table = u"zyr_t%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(++counter);
        if (GetParam() == dkPostgres) {
            m_url = testsupport::postgresServer().url;
            ASSERT_FALSE(m_url.isEmpty())
                << "no test server: run the tests through ctest (fixture \"postgres\")";
        } else {
            m_url = u"sqlite:"_s + m_dir.filePath(u"test.db"_s);
        }
    }
    // GoogleTest calls this even when SetUp failed, so an empty URL has to be checked for. IF
    // EXISTS covers a test that ended before it created its table. The SQLite file goes away with
    // m_dir.
    void TearDown() override
    {
        if (GetParam() == dkPostgres && !m_url.isEmpty())
            postgresExec(m_url, u"DROP TABLE IF EXISTS %1"_s.arg(m_table));
    }

    bool postgres() const { return GetParam() == dkPostgres; }
    // SQL with "T" standing for the table's name.
    QString sql(const QString &text) const { return QString(text).replace(u"$T"_s, m_table); }
    // Goes round the source under test and its read-only rules, so it can create and fill tables.
    void exec(const QString &text)
    {
        if (postgres())
            postgresExec(m_url, sql(text));
        else
            sqliteExec(m_dir.filePath(u"test.db"_s), sql(text));
    }
    // Reads query into table with the source's own columns.
    QList<TFieldDef> read(const QString &query, TMemTable &table, const TReadControl &control = {})
    {
        // The source is asked for its columns first, and the same list is then handed to read(),
        // which fills the table by it. Tests that need the field definitions get them as the
        // return value.
        const std::unique_ptr<TRowSource> source = openDatabaseSource(parseSourceUrl(m_url), sql(query));
        const QList<TFieldDef> columns = source->columns(control);
        source->read(columns, table, control);
        return columns;
    }
    // The message of the error that reading query throws.
    QString readError(const QString &query)
    {
        TMemTable table;
        try {
            read(query, table);
        } catch (const EZyrError &e) {
            // A failed read must not leave a half-filled table open; the tests that use readError
            // check this as well as the message.
            EXPECT_FALSE(table.active());
            return e.message();
        }
        // Without an error the test fails here, and the empty string makes the caller's checks on
        // the message fail too.
        ADD_FAILURE() << "no error for " << qPrintable(query);
        return {};
    }
    // Counts through a new source, so it sees what is committed in the database and not the state
    // of an earlier read.
    int rowsInTable()
    {
        TMemTable table;
        read(u"SELECT count(*) AS n FROM $T"_s, table);
        return int(table.value(0, 0).toLongLong());
    }

    QTemporaryDir m_dir;
    QString m_url;
    QString m_table;
};

} // namespace

TEST_P(DatabaseTest, GreekAndLongTextsComeWholeAndSizeTheirColumn)
{
    // 5 letters repeated 1000 times are 5000 characters but 10000 bytes in UTF-8, so a length
    // counted in bytes would give a different column size below.
    const QString longText = QString(u"αβγδε"_s).repeated(1000);
    exec(u"CREATE TABLE $T (k integer, name varchar(6000)); INSERT INTO $T VALUES (1, 'Αθήνα'), (2, '"_s
        + longText + u"'), (3, NULL), (4, 'Ηράκλειο ''Κρήτης''')"_s);
    TMemTable table;
    // The query names the columns in another order than the table does, so name is column 0 and k
    // is column 1.
    const QList<TFieldDef> columns = read(u"SELECT name, k FROM $T ORDER BY k"_s, table);
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0].dataType, ftString);
    const QList<QVariantList> rows = tableRows(table);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0][0].toString(), u"Αθήνα"_s);
    EXPECT_EQ(rows[1][0].toString(), longText);
    EXPECT_FALSE(rows[2][0].isValid());
    EXPECT_EQ(rows[3][0].toString(), u"Ηράκλειο 'Κρήτης'"_s);
    // The size rule: the longest text, TotalString and a blank; at least 255
    // for a dimension.
    TUniCube cube;
    // The cube has to be set up from the columns first: sizeTextColumns takes both the dimensions
    // and TotalString from it.
    applyChoices(inferredChoices(columns), columns, cube);
    const QList<TFieldDef> sized = sizeTextColumns(cube, table);
    // With the longest text at 5000 characters, the size is 5000 plus the length of TotalString
    // plus 1.
    EXPECT_EQ(sized[0].size, longText.size() + cube.TotalString().size() + 1);
    TMemTable small;
    // This table holds just one text of 5 letters, so its computed size falls below the minimum
    // and 255 is used.
    read(u"SELECT name FROM $T WHERE k = 1"_s, small);
    EXPECT_EQ(sizeTextColumns(cube, small)[0].size, 255);
}

TEST_P(DatabaseTest, AnEmptyResultHasItsColumnsAndNoRows)
{
    exec(u"CREATE TABLE $T (a integer, b text)"_s);
    TMemTable table;
    const QList<TFieldDef> columns = read(u"SELECT a, b FROM $T WHERE a > 0"_s, table);
    // An empty result still opens the table, which tells it apart from a failed read. The columns
    // have to come from the query, as there is no row to learn them from.
    EXPECT_TRUE(table.active());
    EXPECT_EQ(table.rowCount(), 0);
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[1].name, u"b"_s);
}

TEST_P(DatabaseTest, RowsComeAcrossBatchesInOrder)
{
    exec(u"CREATE TABLE $T (n integer)"_s);
    // generate_series is PostgreSQL's own, so SQLite gets the same numbers from a recursive query.
    exec(postgres() ? u"INSERT INTO $T SELECT generate_series(1, 110003)"_s
                    : u"WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 110003) "
                      "INSERT INTO $T SELECT n FROM s"_s);
    TMemTable table;
    qint64 reported = 0;
    TReadControl control;
    control.onProgress = [&](qint64 rows) {
        // The reported row count may stay the same between calls but must not go down. Returning
        // true lets the read continue.
        EXPECT_GE(rows, reported);
        reported = rows;
        return true;
    };
    read(u"SELECT n FROM $T ORDER BY n DESC"_s, table, control);
    ASSERT_EQ(table.rowCount(), 110003);
    EXPECT_GT(reported, 0);
    // In descending order row r holds 110003 - r: row 0 holds 110003 and row 110002 holds 1.
    // ASSERT stops at the first wrong row instead of reporting each of them.
    for (int row = 0; row < table.rowCount(); ++row)
        ASSERT_EQ(table.column(0).integer(row), 110003 - row) << row;
    // A closing semicolon, or a comment at the end, is the query's own.
    for (const QString &query : { u"SELECT n FROM $T ORDER BY n DESC ; "_s,
             u"SELECT n FROM $T ORDER BY n DESC -- newest first;"_s }) {
        // In the second query the semicolon is part of the comment and ends no statement. Text
        // added to that query on the same line would vanish into the comment.
        SCOPED_TRACE(qPrintable(query));
        TMemTable again;
        read(query, again);
        ASSERT_EQ(again.rowCount(), 110003);
        EXPECT_EQ(again.column(0).integer(0), 110003);
    }
    TMemTable preview;
    // The callback is still the one from above and compares with this variable. Without the reset,
    // the preview's small counts would fall below the last count of the full read.
    reported = 0;
    control.rowLimit = 100;
    read(u"SELECT n FROM $T ORDER BY n"_s, preview, control);
    EXPECT_EQ(preview.rowCount(), 100);
}

TEST_P(DatabaseTest, FailuresNameTheSourceTheStepAndTheDatabasesMessage)
{
    exec(u"CREATE TABLE $T (a integer, b text); INSERT INTO $T VALUES (1, 'x')"_s);
    // The messages begin with the kind of database, whichever step failed.
    const QString source = postgres() ? u"PostgreSQL "_s : u"SQLite database "_s;
    struct Case {
        const char *name;
        QString query;
        QStringList expected;
    };
    // Each case lists parts that have to occur in the message: the step or column concerned, and
    // the database's own words or the advice for mending the query. Two columns both called a are
    // refused, with AS offered as the way out.
    QList<Case> cases = {
        { "syntax error", u"SELEC a FROM $T"_s, { u"preparing the query"_s, u"syntax error"_s } },
        { "no such table", u"SELECT a FROM no_such_table"_s,
            { u"preparing the query"_s, postgres() ? u"does not exist"_s : u"no such table"_s } },
        { "no name", u"SELECT a, a FROM $T"_s, { u"\"a\" names another column too"_s, u"AS name"_s } },
        { "unlisted type",
            postgres() ? u"SELECT a, '{1,2}'::int[] AS list FROM $T"_s
                       : u"SELECT a, CAST(b AS BLOB) AS list FROM $T"_s,
            { u"column \"list\""_s, u"cast it in the query"_s } },
    };
    // Half the rows have come when the server fails.
    if (postgres())
        cases.append({ "failure in the middle of the rows",
            u"SELECT 1 / (n - 60000) AS q FROM generate_series(1, 100000) AS n"_s,
            { u"reading the rows"_s, u"division by zero"_s } });
    // In the case added for PostgreSQL, n from 1 to 59999 divides without trouble and n = 60000
    // gives 1 / 0. The error comes after rows have been produced, and readError still expects an
    // inactive table.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = readError(c.query);
        EXPECT_TRUE(message.startsWith(source)) << qPrintable(message);
        for (const QString &part : c.expected)
            EXPECT_TRUE(message.contains(part)) << qPrintable(message);
    }
}

TEST_P(DatabaseTest, AQueryThatWouldChangeTheDatabaseIsRefusedAndChangesNothing)
{
    exec(u"CREATE TABLE $T (a integer); INSERT INTO $T VALUES (1), (2), (3)"_s);
    // The first query tries to leave the transaction with COMMIT before it deletes. The second
    // hides the change behind a harmless SELECT. The others return rows just as a SELECT does, so
    // getting rows back cannot be the test for a harmless query.
    const QStringList queries = {
        u"SELECT 1; COMMIT; DELETE FROM $T"_s,
        u"SELECT a FROM $T; DELETE FROM $T"_s,
        u"DELETE FROM $T RETURNING a"_s,
        postgres() ? u"WITH gone AS (DELETE FROM $T RETURNING a) SELECT a FROM gone"_s
                   : u"UPDATE $T SET a = 0 RETURNING a"_s,
    };
    for (const QString &query : queries) {
        SCOPED_TRACE(qPrintable(query));
        const QString message = readError(query);
        EXPECT_FALSE(message.isEmpty());
        // Counted after each query, so a change names the query that made it.
        EXPECT_EQ(rowsInTable(), 3);
    }
    // This query is a plain SELECT by its form, so it is the server that has to refuse it: a
    // read-only transaction cannot be turned to read-write once it is under way. The false asks
    // for the setting to last for the session.
    if (postgres()) {
        // The session stays read-only even if the query tries to end the
        // transaction it runs in.
        EXPECT_TRUE(readError(u"SELECT set_config('transaction_read_only', 'off', false) AS s"_s)
                        .contains(u"read-write"_s));
    }
}

TEST_P(DatabaseTest, ACancelledReadStopsAndLeavesNoTable)
{
    exec(u"CREATE TABLE $T (n integer)"_s);
    // A query that works long before its first row, and one that gives
    // many rows: both stop at the cancel.
    const QStringList queries = {
        postgres() ? u"SELECT 1 AS n FROM pg_sleep(60)"_s
                   : u"WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 100000000) "
                     "SELECT sum(n) AS n FROM s"_s,
        postgres() ? u"SELECT generate_series(1, 100000000) AS n"_s
                   : u"WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 100000000) "
                     "SELECT n FROM s"_s,
    };
    for (const QString &query : queries) {
        SCOPED_TRACE(qPrintable(query));
        QElapsedTimer clock;
        clock.start();
        TReadControl control;
        // Returning false asks for the cancel, here once 300 ms have passed. It has to be called
        // while the database is still working on the first row too, or the first query could not
        // be stopped.
        control.onProgress = [&](qint64) { return clock.elapsed() < 300; };
        TMemTable table;
        EXPECT_THROW(read(query, table, control), ESourceCancelled);
        // The PostgreSQL sleep lasts 60 s, so ending within 20 s shows that the running query was
        // interrupted and not waited for.
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_FALSE(table.active());
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, DatabaseTest, ::testing::Values(dkSqlite, dkPostgres),
    [](const ::testing::TestParamInfo<TDatabaseKind> &kind) {
        // Used as the last part of the test's name, where GoogleTest allows letters, digits and
        // underscores.
        return std::string(kind.param == dkSqlite ? "Sqlite" : "Postgres");
    });

// ---- Types

TEST(SqliteSourceTest, TypesFollowTheDeclaredTypeElseTheValuesStorage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"types.db"_s);
    // The first row gives each declared type a value and the second is all nulls. 9000000000 does
    // not fit in 32 bits, so INTEGER has to be read as a 64-bit column.
    sqliteExec(path,
        u"CREATE TABLE t (i INTEGER, s SMALLINT, r REAL, n NUMERIC, t TEXT, v VARCHAR(10), d DATE, dt "
        u"DATETIME, "
        "tm TIME, b BOOLEAN);"
        "INSERT INTO t VALUES (9000000000, -5, 2.5, 0.1, 'Πάτρα', 'x', '2024-02-29', '2024-02-29 13:45:10', "
        "'08:30', 1);"
        "INSERT INTO t VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"_s);
    // The last four columns are expressions and have no declared type, so their values decide. The
    // sort key is 0 for the filled row and 1 for the null one, which puts the filled row first.
    const std::unique_ptr<TRowSource> source = openDatabaseSource(parseSourceUrl(u"sqlite:"_s + path),
        u"SELECT i, s, r, n, t, v, d, dt, tm, b, i * 2 AS ints, r + i AS reals, t || i AS texts, NULL AS "
        u"empty "
        "FROM t ORDER BY i IS NULL"_s);
    // An empty control has no onProgress callback and no limit set by the test, so the source has
    // to work without either being given.
    const QList<TFieldDef> columns = source->columns({});
    TMemTable table;
    source->read(columns, table, {});
    // In the expression columns i * 2 is stored as an integer, r + i as a real and t || i as text.
    // The column called empty has no value to go by and becomes a string.
    EXPECT_EQ(columnTypes(table),
        (QList<TFieldType> { ftLargeint, ftSmallint, ftFloat, ftFloat, ftString, ftString, ftDate, ftDateTime,
            ftTime, ftBoolean, ftLargeint, ftFloat, ftString, ftString }));
    const QList<QVariantList> rows = tableRows(table);
    ASSERT_EQ(rows.size(), 2);
    const QVariantList &v = rows[0];
    EXPECT_EQ(v[0].toLongLong(), 9000000000LL);
    EXPECT_EQ(v[1].toLongLong(), -5);
    EXPECT_EQ(v[2].toDouble(), 2.5);
    EXPECT_EQ(v[3].toDouble(), 0.1);
    EXPECT_EQ(v[4].toString(), u"Πάτρα"_s);
    EXPECT_EQ(v[6].toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(v[7].toDateTime().time(), QTime(13, 45, 10));
    EXPECT_EQ(v[8].toTime(), QTime(8, 30));
    EXPECT_EQ(v[9].toBool(), true);
    EXPECT_EQ(v[10].toLongLong(), 18000000000LL);
    EXPECT_EQ(v[12].toString(), u"Πάτρα9000000000"_s);
    // An expression with a null operand is null as well, so this holds for the computed columns
    // too.
    for (const QVariant &cell : rows[1])
        EXPECT_FALSE(cell.isValid());
}

TEST(SqliteSourceTest, AValueThatDoesNotFitItsDeclaredTypeNamesRowAndColumn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bad.db"_s);
    // SQLite's declared types do not bind the values: it stores 'yesterday' in a DATE column and
    // 70000 in a SMALLINT one. The check therefore has to happen when the rows are read.
    sqliteExec(path,
        u"CREATE TABLE t (k INTEGER, d DATE, s SMALLINT); INSERT INTO t VALUES (1, '2024-01-01', 1), "
        "(2, 'yesterday', 1), (3, '2024-01-02', 70000)"_s);
    struct Case {
        QString query;
        QString expected;
    };
    // Rows are counted from 1 in the order of the query. 'yesterday' belongs to k = 2, so row 2 is
    // named; 70000 is above 32767, the largest 16-bit value, and stands in row 3.
    for (const Case &c : { Case { u"SELECT d FROM t ORDER BY k"_s, u"row 2, column \"d\": \"yesterday\""_s },
             Case { u"SELECT s FROM t ORDER BY k"_s, u"row 3, column \"s\": 70000 is out of range"_s } }) {
        const std::unique_ptr<TRowSource> source
            = openDatabaseSource(parseSourceUrl(u"sqlite:"_s + path), c.query);
        TMemTable table;
        try {
            source->read(source->columns({}), table, {});
            ADD_FAILURE() << qPrintable(c.query);
        } catch (const EZyrError &e) {
            EXPECT_TRUE(e.message().contains(c.expected)) << qPrintable(e.message());
        }
        // The rows before the bad one were good, yet the table must not stay open with them.
        EXPECT_FALSE(table.active());
    }
    // A file that is not there is not created.
    EXPECT_THROW(openDatabaseSource(parseSourceUrl(u"sqlite:"_s + dir.filePath(u"none.db"_s)), u"SELECT 1"_s)
                     ->columns({}),
        EZyrError);
    // SQLite creates a missing file when it is opened with the default flags, so a mistyped path
    // could otherwise leave an empty database behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(u"none.db"_s)));
    EXPECT_EQ(databaseTables(parseSourceUrl(u"sqlite:"_s + path)), QStringList { u"t"_s });
}

TEST(PostgresSourceTest, EveryTypeMapsAndNullsAreEmpty)
{
    const QString url = testsupport::postgresServer().url;
    ASSERT_FALSE(url.isEmpty()) << "no test server: run the tests through ctest (fixture \"postgres\")";
    // The casts in the first VALUES row fix the type of each column, which the bare NULLs of the
    // second row then take on. NULLS LAST keeps the filled row at index 0.
    const QString query
        = u"SELECT * FROM (VALUES "
          "(1::int2, 2::int4, 9000000000::int8, 0.1::float4, 0.1::float8, "
          "12345678901234.5678::numeric, -0.000123::numeric, 'Λάρισα'::text, 'ab'::varchar(9), "
          "'ab'::char(5), DATE '2024-02-29', TIME '23:59:58.123456', "
          "TIMESTAMP '1999-12-31 23:59:59.5', TIMESTAMPTZ '2024-06-01 12:00:00+00', true, "
          "'name'::name), "
          "(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
          "NULL)) AS v(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p) ORDER BY a NULLS LAST"_s;
    const std::unique_ptr<TRowSource> source = openDatabaseSource(parseSourceUrl(url), query);
    TMemTable table;
    source->read(source->columns({}), table, {});
    // All the floating and numeric types become ftFloat, both timestamp types become ftDateTime,
    // and text, varchar, char and name become ftString.
    EXPECT_EQ(columnTypes(table),
        (QList<TFieldType> { ftSmallint, ftInteger, ftLargeint, ftFloat, ftFloat, ftFloat, ftFloat, ftString,
            ftString, ftString, ftDate, ftTime, ftDateTime, ftDateTime, ftBoolean, ftString }));
    const QList<QVariantList> rows = tableRows(table);
    ASSERT_EQ(rows.size(), 2);
    const QVariantList &v = rows[0];
    EXPECT_EQ(v[0].toLongLong(), 1);
    EXPECT_EQ(v[1].toLongLong(), 2);
    EXPECT_EQ(v[2].toLongLong(), 9000000000LL);
    // A float4 widened to double would be about 0.1000000015. To equal 0.1 the value has to come
    // from its shortest decimal form.
    EXPECT_EQ(v[3].toDouble(), 0.1);
    EXPECT_EQ(v[4].toDouble(), 0.1);
    EXPECT_EQ(v[5].toDouble(), 12345678901234.5678);
    EXPECT_EQ(v[6].toDouble(), -0.000123);
    EXPECT_EQ(v[7].toString(), u"Λάρισα"_s);
    EXPECT_EQ(v[8].toString(), u"ab"_s);
    EXPECT_EQ(v[9].toString(), u"ab"_s); // char(n)'s padding does not count
    EXPECT_EQ(v[10].toDate(), QDate(2024, 2, 29));
    // The server keeps microseconds but QTime holds milliseconds, so .123456 becomes 123.
    EXPECT_EQ(v[11].toTime(), QTime(23, 59, 58, 123));
    EXPECT_EQ(v[12].toDateTime().date(), QDate(1999, 12, 31));
    EXPECT_EQ(v[12].toDateTime().time(), QTime(23, 59, 59, 500));
    // A timestamp with a time zone is shown in the local time of the machine, so the expected
    // value is worked out here and holds in whatever zone the test runs.
    const QDateTime local = QDateTime(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc()).toLocalTime();
    EXPECT_EQ(v[13].toDateTime().date(), local.date());
    EXPECT_EQ(v[13].toDateTime().time(), local.time());
    EXPECT_EQ(v[14].toBool(), true);
    for (const QVariant &cell : rows[1])
        EXPECT_FALSE(cell.isValid());
    const QStringList unlisted = { u"json"_s, u"uuid"_s, u"bytea"_s, u"interval"_s };
    // The value is null each time, so it is the column's type that gets refused, already in
    // columns() and before a row is read. The message has to name the column and the type and
    // offer a cast to text under the column's own name.
    for (const QString &type : unlisted) {
        try {
            openDatabaseSource(parseSourceUrl(url), u"SELECT 1 AS n, NULL::%1 AS odd"_s.arg(type))
                ->columns({});
            ADD_FAILURE() << qPrintable(type);
        } catch (const EZyrError &e) {
            EXPECT_TRUE(e.message().contains(u"column \"odd\" is of type %1"_s.arg(type)))
                << qPrintable(e.message());
            EXPECT_TRUE(e.message().contains(u"odd::text"_s)) << qPrintable(e.message());
        }
    }
}

TEST(PostgresSourceTest, PasswordsComeFromLibpqOrMemoryNeverFromTheUrl)
{
    const testsupport::PostgresServer server = testsupport::postgresServer();
    ASSERT_FALSE(server.passwordUrl.isEmpty()) << "no test server: run the tests through ctest";
    // libpq looks in this variable and in the password file by itself. Both are put out of reach,
    // so that the first attempt has no password to find.
    qunsetenv("PGPASSWORD");
    qputenv("PGPASSFILE", "/nonexistent");
    const TSourceUrl url = parseSourceUrl(server.passwordUrl);
    // EPasswordNeeded tells the caller that asking for a password can help. The next line passes
    // one as the third argument, for this one source.
    EXPECT_THROW(openDatabaseSource(url, u"SELECT 1 AS n"_s)->columns({}), EPasswordNeeded);
    EXPECT_EQ(openDatabaseSource(url, u"SELECT 1 AS n"_s, server.password)->columns({}).size(), 1);
    // The other way in: libpq takes the password from its environment variable, and the source is
    // given none.
    qputenv("PGPASSWORD", server.password.toUtf8());
    EXPECT_EQ(openDatabaseSource(url, u"SELECT 1 AS n"_s)->columns({}).size(), 1);
    // Cleared so that the password passed below is the one being tried.
    qunsetenv("PGPASSWORD");
    // A wrong password is the server's refusal, not a prompt again.
    try {
        openDatabaseSource(url, u"SELECT 1 AS n"_s, u"wrong"_s)->columns({});
        ADD_FAILURE();
    } catch (const EPasswordNeeded &) {
        // Asking again here would tell the user that a password is missing, when in fact one was
        // given and refused.
        ADD_FAILURE() << "asked again";
    } catch (const EZyrError &e) {
        EXPECT_TRUE(e.message().contains(u"password authentication failed"_s)) << qPrintable(e.message());
    }
    // A password in the URL is refused before anything connects.
    const QString withPassword = QString(server.passwordUrl).replace(u"zyr_pw@"_s, u"zyr_pw:secret@"_s);
    EXPECT_THROW(parseSourceUrl(withPassword), EUsageError);
    EXPECT_THROW(parseSourceUrl(server.passwordUrl + u"?password=secret"_s), EUsageError);
}

TEST(PostgresSourceTest, AServerThatIsDownSaysSoWhenConnecting)
{
    // Nothing normally listens on port 1 of the local machine, so the system refuses the
    // connection at once and the timeout plays no part.
    const TSourceUrl url = parseSourceUrl(u"postgresql://zyr@127.0.0.1:1/postgres?connect_timeout=5"_s);
    try {
        openDatabaseSource(url, u"SELECT 1 AS n"_s)->columns({});
        ADD_FAILURE();
    } catch (const EZyrError &e) {
        EXPECT_TRUE(e.message().startsWith(u"PostgreSQL postgresql://zyr@127.0.0.1:1/postgres"_s))
            << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(u"connecting: "_s)) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(u"refused"_s)) << qPrintable(e.message());
    }
}

// A server that takes the connection and never answers (a listening socket
// nobody accepts on): the connect is given up when the user cancels, or at
// the URL's connect_timeout, each with a message that says so.
TEST(PostgresSourceTest, AConnectWithoutAnswerEndsAtACancelOrItsTimeout)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // A failed ASSERT below returns from the test, so the socket is closed by a guard and not at
    // the end.
    const auto closeListener = qScopeGuard([listener] { ::close(listener); });
    sockaddr_in address {};
    // The port is left at 0, which lets the system pick a free one. getsockname then reads it
    // back, and ntohs turns it from network into host byte order for the URL.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads this as the size of the buffer before it writes the actual length, so it
    // has to be set beforehand.
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // The system completes connections to a listening socket by itself, up to the backlog, so the
    // client gets connected and then waits for an answer that does not come.
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const QString server = u"postgresql://zyr@127.0.0.1:%1/postgres"_s.arg(ntohs(address.sin_port));

    struct Case {
        const char *name;
        QString url;
        qint64 cancelAfterMs; // -1: never
        QString message;
    };
    // Each case leaves one way out. The first cancels after 300 ms, with a timeout of 600 s that
    // is too far off to matter; the second does not cancel and runs into its 2 s limit.
    const Case cases[] = {
        { "cancel", server + u"?connect_timeout=600"_s, 300,
            u"connecting: given up before the server answered"_s },
        { "timeout", server + u"?connect_timeout=2"_s, -1,
            u"connecting: no answer in 2 s (connect_timeout)"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer clock;
        clock.start();
        TReadControl control;
        qint64 asked = 0;
        control.onProgress = [&](qint64) {
            ++asked;
            // A negative limit makes this true each time, so the read is not cancelled from here.
            return c.cancelAfterMs < 0 || clock.elapsed() < c.cancelAfterMs;
        };
        const std::unique_ptr<TRowSource> source
            = openDatabaseSource(parseSourceUrl(c.url), u"SELECT 1 AS n"_s);
        try {
            source->columns(control);
            ADD_FAILURE() << "connected";
        } catch (const EZyrError &e) {
            // Only the cancel may arrive as ESourceCancelled. The timeout is an ordinary error, or
            // a caller could take it for the user's own wish.
            EXPECT_EQ(dynamic_cast<const ESourceCancelled *>(&e) != nullptr, c.cancelAfterMs >= 0);
            EXPECT_TRUE(e.message().startsWith(u"PostgreSQL "_s + server)) << qPrintable(e.message());
            EXPECT_TRUE(e.message().endsWith(c.message)) << qPrintable(e.message());
        }
        // More than one call shows that the wait is polled; a connect that blocked would not
        // notice the cancel.
        EXPECT_GT(asked, 1);
        // Far below the 600 s of the first case, so a cancel that was ignored until the timeout
        // would fail here.
        EXPECT_LT(clock.elapsed(), 60000);
    }
}

TEST(SourceUrlTest, UrlsAreSqliteOrPostgres)
{
    // A SQLite path is taken as it stands after the prefix, with its blank and without percent
    // decoding being needed.
    EXPECT_EQ(parseSourceUrl(u"sqlite:/tmp/a b.db"_s).path, u"/tmp/a b.db"_s);
    EXPECT_EQ(parseSourceUrl(u"postgres://u@h/db?sslmode=require"_s).kind, TSourceUrl::skPostgres);
    // The prefix without a path, another database's scheme and a bare file path are each refused
    // as a usage error.
    for (const QString &bad : { u"sqlite:"_s, u"mysql://u@h/db"_s, u"/tmp/a.db"_s })
        EXPECT_THROW(parseSourceUrl(bad), EUsageError) << qPrintable(bad);
    // The parts are given as plain text and percent-encoded as UTF-8: the blank in the user name
    // becomes %20, and each Greek letter becomes two bytes, so the first one is %CF%83.
    EXPECT_EQ(postgresUrl(u"db.example"_s, 5433, u"στατιστική"_s, u"ann lee"_s, u"require"_s),
        u"postgresql://ann%20lee@db.example:5433/%CF%83%CF%84%CE%B1%CF%84%CE%B9%CF%83%CF%84%CE%B9%CE%BA%CE%AE"
        "?sslmode=require"_s);
}
