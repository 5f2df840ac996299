// Live cubes against the test servers: their results equal a cube file's
// of the same rows (random definitions, hidden sort partners, filters of
// awkward texts, a sharded table), the two differences are pinned, and a
// failing or cancelled build keeps the last result.

#include "database_fixture.h"

#include "cube/cubedefinition.h"
#include "cube/unicube.h"
#include "cuberandom_fixture.h"
#include "platform/base/error.h"
#include "source/databasesource.h"
#include "source/livecube.h"
#include "support/test_support.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace cubetest;

namespace {

// URL of the default test server. SetUp treats an empty one as "no server started" and fails the
// test there.
QString serverUrl()
{
    return testsupport::postgresServer().url;
}

// Column types the table needs on the server. A type without a case of its own, ftString among
// them, becomes text, so the size in a SourceColumn has no effect here.
QString sqlType(TFieldType type)
{
    switch (type) {
    case ftInteger:
        return u"integer"_s;
    case ftLargeint:
        return u"bigint"_s;
    case ftFloat:
        return u"double precision"_s;
    case ftDate:
        return u"date"_s;
    case ftBoolean:
        return u"boolean"_s;
    default:
        return u"text"_s;
    }
}

// Writes a value as an SQL literal. A quote inside a text is doubled, so it's becomes 'it''s'; a
// backslash goes in as it is, which PostgreSQL's standard strings take literally.
QString literal(const QVariant &v)
{
    // Null has to be tested before the type: a null QVariant may still carry a type, and would
    // come out as an empty text or a 0.
    if (v.isNull())
        return u"NULL"_s;
    switch (v.typeId()) {
    case QMetaType::QString:
        return u'\'' + v.toString().replace(u'\'', u"''"_s) + u'\'';
    case QMetaType::QDate:
        return u"DATE '%1'"_s.arg(v.toDate().toString(Qt::ISODate));
    case QMetaType::Bool:
        return v.toBool() ? u"true"_s : u"false"_s;
    case QMetaType::Double:
        // 17 significant digits bring a double back bit for bit, so the server works on the same
        // numbers as the table in memory.
        return QString::number(v.toDouble(), 'g', 17);
    default:
        return QString::number(v.toLongLong());
    }
}

// Creates table name on the server with the columns and rows given.
void createTable(const QString &url, const QString &name, const std::vector<SourceColumn> &columns,
    const std::vector<std::vector<QVariant>> &rows)
{
    // Column names are quoted, which keeps their case; the table name is not, so PostgreSQL folds
    // it to lower case.
    QStringList defs;
    for (const SourceColumn &c : columns)
        defs << u"\"%1\" %2"_s.arg(c.name, sqlType(c.type));
    // The drop comes first because a test that stopped at a failed ASSERT leaves its table behind,
    // and because the random tests create the same table again in each iteration.
    QString sql = u"DROP TABLE IF EXISTS %1; CREATE TABLE %1 (%2);"_s.arg(name, defs.join(u", "_s));
    // With no rows the INSERT is left out: VALUES with nothing after it is a syntax error.
    if (!rows.empty()) {
        QStringList values;
        for (const std::vector<QVariant> &row : rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << literal(v);
            values << u'(' + cells.join(u", "_s) + u')';
        }
        // No column list is given, so each row must hold its cells in the order of columns. Both
        // texts go into one arg() call, which does not search the inserted text for place markers;
        // a cell such as 50% therefore stays whole.
        sql += u"INSERT INTO %1 VALUES %2;"_s.arg(name, values.join(u", "_s));
    }
    postgresExec(url, sql);
}

// Empty when both result tables have the same columns by name and the same
// cells, numbers within 1e-9 relative (a database adds in another order).
QString compareResults(const TMemTable &expected, const TMemTable &actual)
{
    // The checks run from coarse to fine, and each guards the next: the cell loop may index both
    // tables alike because columns and row counts were found equal before it. Rows are compared by
    // position, so a different order of rows is a difference too.
    if (expected.active() != actual.active())
        return u"one result is open, the other is not"_s;
    // Both are closed here, which counts as equal; there are no cells to read.
    if (!expected.active())
        return {};
    if (expected.fieldNames() != actual.fieldNames())
        return u"columns [%1] and [%2]"_s.arg(
            expected.fieldNames().join(u','), actual.fieldNames().join(u','));
    if (expected.rowCount() != actual.rowCount())
        return u"%1 rows and %2\n%3\n--\n%4"_s.arg(expected.rowCount())
            .arg(actual.rowCount())
            .arg(rowTexts(expected).join(u'\n'), rowTexts(actual).join(u'\n'));
    for (int row = 0; row < expected.rowCount(); ++row) {
        for (int c = 0; c < expected.fieldCount(); ++c) {
            const QString a = cellText(expected, c, row), b = cellText(actual, c, row);
            if (a == b)
                continue;
            // Only cells that both read as numbers get the tolerance; other texts must be equal to
            // the letter.
            bool okA = false, okB = false;
            const double x = a.toDouble(&okA), y = b.toDouble(&okB);
            // The tolerance follows the larger of the two: 1000 and 1000.0000005 pass, being 5e-7
            // apart with 1e-6 allowed. Beside 0 there is no slack, so a tiny remainder such as
            // 1e-12 is reported as a difference.
            if (okA && okB && std::abs(x - y) <= 1e-9 * std::max(std::abs(x), std::abs(y)))
                continue;
            // The cell texts go in through one arg() call, so a percent sign in the data is not
            // taken for a place marker.
            return u"row %1, %2: %3 and %4\n%5\n--\n%6"_s.arg(row).arg(
                expected.fieldNames()[c], a, b, rowTexts(expected).join(u'\n'), rowTexts(actual).join(u'\n'));
        }
    }
    return {};
}

// Puts the saved values and filters of each dimension into one text, in dimension order, so that a
// single comparison covers the lists of two cubes and a failure prints both in full.
QString listTexts(const TUniCube &cube)
{
    QString text;
    for (int i = 0; i < cube.Dimensions()->Count(); ++i) {
        const TDimensionField *d = cube.Dimensions()->Dimension(i);
        text += u"%1 values [%2] filters [%3]\n"_s.arg(
            d->CubeFieldName(), d->SavedValues().Texts().join(u';'), d->SavedFilters().Texts().join(u';'));
    }
    return text;
}

// A file cube over table and a live cube over the same rows on the server,
// both from definition's state.
struct Pair {
    // Filled from the table in memory; the reference the live result is measured against.
    TUniCube file;
    TUniCube live;
    // Feeds live. It is declared after live and so destroyed before it.
    std::unique_ptr<TLiveCube> liveCube;
    // Message of a failed build, empty when the build went through. The tests look at these before
    // they touch the result tables.
    QString fileError, liveError;

    // Builds both cubes at once. Build errors are kept as texts instead of thrown, so a test can
    // check that both sides fail together; an error while the live cube is being opened is not
    // caught and leaves the constructor.
    Pair(const TUniCube &definition, TMemTable &table, const QString &url, const QString &query)
    {
        // Both cubes start from this one saved form of the definition, so a difference in their
        // results cannot come from different starting states.
        const TLiveCubeFile liveFile = liveCubeFileOf(definition, url, query);
        applyCubeDefinition(liveFile.definition, file, u"def"_s, [&table] { return table.fieldDefs(); });
        // The build mode is copied by hand, here and for live below, so that both cubes build in
        // the mode of the definition.
        file.SetBuildMode(definition.BuildMode());
        liveCube = std::make_unique<TLiveCube>(liveFile, live, u"live.qmc"_s);
        live.SetBuildMode(definition.BuildMode());
        try {
            // Handing over the dataset builds the file cube. Its error is caught on its own, so
            // the live cube is still built afterwards.
            file.SetDecisionDataset(&table);
        } catch (const EZyrError &e) {
            fileError = e.message();
        }
        try {
            live.BuildCube();
        } catch (const EZyrError &e) {
            liveError = e.message();
        }
    }
};

class LiveCubeTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to use an
    // empty URL.
    void SetUp() override
    {
        m_url = serverUrl();
        ASSERT_FALSE(m_url.isEmpty()) << "no test server: run the tests through ctest (fixture \"postgres\")";
    }
    QString m_url;
};

// A small cube of sales: region, city, a hidden code sorting cities, amount.
const std::vector<SourceColumn> salesColumns = { { u"region"_s, ftString, 40 }, { u"city"_s, ftString, 40 },
    { u"code"_s, ftInteger, 0 }, { u"amount"_s, ftInteger, 0 } };

// The order of the names fixes the indexes the tests use: dimension 0 is region, 1 is code and 2
// is city. This differs from salesColumns, where city comes before code.
void defineSales(TUniCube &cube, TSummaryType type = stSummary)
{
    for (const QString &name : { u"region"_s, u"code"_s, u"city"_s }) {
        auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
        d->SetCubeFieldName(name);
        // Each dimension asks for subtotals, so results also hold total rows wherever summaries
        // are shown.
        d->SetSubTotal(true);
    }
    auto *s = static_cast<TSummaryField *>(cube.Summaries()->Add());
    s->SetCubeFieldName(u"amount"_s);
    s->SetSummaryType(type);
    cube.SetShowSummaries(true);
    cube.SetTotalString(u"Σύνολο"_s);
    cube.SetFinalTotalString(u"Γενικό σύνολο"_s);
}

} // namespace

TEST_F(LiveCubeTest, RandomDefinitionsGiveTheFileCubesResults)
{
    // The seed is fixed unless ZYR_CUBE_SEED is set, so ordinary runs repeat the same cubes and
    // another seed tries new ones.
    const std::uint32_t seed = qEnvironmentVariableIsSet("ZYR_CUBE_SEED")
        ? std::uint32_t(qEnvironmentVariableIntValue("ZYR_CUBE_SEED"))
        : 20261218u;
    const int count
        = qEnvironmentVariableIsSet("ZYR_LIVE_COUNT") ? qEnvironmentVariableIntValue("ZYR_LIVE_COUNT") : 120;
    const Limits limits { true };
    Random rnd { std::mt19937(seed) };
    int built = 0;
    for (int iteration = 0; iteration < count; ++iteration) {
        // Each iteration gets a generator of its own, seeded from the outer one. How many numbers
        // one scenario draws then has no influence on the cubes that follow.
        const std::uint32_t cubeSeed = rnd.engine();
        Random local { std::mt19937(cubeSeed) };
        const Scenario s = randomScenario(local, limits);
        const std::uint32_t definitionSeed = local.engine();
        SCOPED_TRACE(
            "cube seed " + std::to_string(cubeSeed) + " (iteration " + std::to_string(iteration) + ")");
        auto table = scenarioTable(s);
        // The same rows go to the server as into the table in memory; the name is reused, and
        // createTable replaces the table of the last round.
        createTable(m_url, u"live_random"_s, scenarioColumns(s), s.rows);
        TUniCube definition;
        defineCube(definition, s, definitionSeed, limits);
        // A definition with neither dimensions nor summaries has nothing to compare and is passed
        // over, without counting as built.
        if (definition.Dimensions()->Count() + definition.Summaries()->Count() == 0)
            continue;
        Pair pair(definition, *table, m_url, u"SELECT * FROM live_random"_s);
        // Some random definitions cannot be built. Both cubes must then fail; the wording of the
        // two messages may differ.
        ASSERT_EQ(pair.fileError.isEmpty(), pair.liveError.isEmpty())
            << qPrintable(pair.fileError) << " / " << qPrintable(pair.liveError);
        if (!pair.fileError.isEmpty())
            continue;
        // The result tables are read only now, when both builds are known to have gone through.
        ASSERT_EQ(compareResults(*pair.file.DataSet(), *pair.live.DataSet()).toStdString(), "");
        ASSERT_EQ(listTexts(pair.live).toStdString(), listTexts(pair.file).toStdString());
        ++built;
    }
    // Guards against a test that passes because nearly every cube was skipped: with the default
    // count of 120 at least 61 must have been built and compared.
    EXPECT_GT(built, count / 2);
    postgresExec(m_url, u"DROP TABLE live_random"_s);
}

TEST_F(LiveCubeTest, HiddenSortPartnersAndAwkwardFilterTextsAsInAFileCube)
{
    // Cities sorted by a hidden code: "Βόλος" under two codes splits runs.
    const std::vector<std::vector<QVariant>> rows = {
        { u"Βόρεια"_s, u"Βόλος"_s, 3, 10 },
        { u"Βόρεια"_s, u"Άρτα"_s, 2, 5 },
        { u"Βόρεια"_s, u"Βόλος"_s, 1, 7 },
        { u"Βόρεια"_s, u"Βόλος"_s, 3, 1 },
        { u"it's"_s, u"a;b"_s, 1, 2 },
        { u"it's"_s, u"50%"_s, 1, 3 },
        { u"it's"_s, u"a_b"_s, 1, 4 },
        { u"it's"_s, u"axb"_s, 1, 40 },
        { u"x\\y"_s, u"Αθήνα"_s, 1, 6 },
        { u"x\\y"_s, u"αθήνα"_s, 1, 8 },
        { u"x\\y"_s, u"ΑΘΉΝΑ"_s, 2, 9 },
        { u"x\\y"_s, u"Πάτρα"_s, 2, 11 },
    };
    // The same rows once in memory for the file cube and once on the server for the live one.
    auto table = makeTable(salesColumns, rows);
    createTable(m_url, u"live_sales"_s, salesColumns, rows);
    // The closing semicolon is part of the test: the live cube has to accept it although it builds
    // its own statements around this query.
    const QString query = u"SELECT region, city, code, amount FROM live_sales;"_s;

    // One definition to try: texts to filter out of region and city, and whether the code that
    // sorts the cities is itself shown.
    struct Case {
        const char *what;
        QStringList regionFilters;
        QStringList cityFilters;
        bool codeShown;
    };
    // The letters in the filters are upper case where the data mostly has lower case, so each case
    // also checks that filters ignore case, in Greek as in Latin.
    const Case cases[] = {
        { "no filter, hidden partner", {}, {}, false },
        { "partner shown", {}, {}, true },
        { "quote, backslash", { u"IT'S"_s, u"X\\Y"_s }, {}, false },
        { "; % _ and Greek in another case", {}, { u"A;B"_s, u"50%"_s, u"A_B"_s, u"ΑΘΉΝΑ"_s }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TUniCube definition;
        defineSales(definition);
        definition.Dimensions()->Dimension(1)->SetShow(c.codeShown);
        // City is ordered by code even while code is hidden. In "Βόρεια" that gives "Βόλος" (code
        // 1, amount 7), "Άρτα" (code 2, amount 5) and "Βόλος" again (code 3, 10 + 1 = 11), so the
        // two "Βόλος" groups must not merge.
        definition.Dimensions()->Dimension(2)->SetSortBy(u"code"_s);
        definition.Dimensions()->Dimension(0)->SavedFilters().SetTexts(c.regionFilters);
        definition.Dimensions()->Dimension(2)->SavedFilters().SetTexts(c.cityFilters);
        Pair pair(definition, *table, m_url, query);
        // Both messages must be empty before the results are compared; two failed builds could
        // otherwise pass as equal.
        ASSERT_EQ(pair.fileError.toStdString(), "");
        ASSERT_EQ(pair.liveError.toStdString(), "");
        EXPECT_EQ(compareResults(*pair.file.DataSet(), *pair.live.DataSet()).toStdString(), "");
        // The value lists kept in the dimensions must agree as well, not just the result rows.
        EXPECT_EQ(listTexts(pair.live).toStdString(), listTexts(pair.file).toStdString());
        // The texts the filters hold never reach the server.
        for (const QString &text : c.regionFilters + c.cityFilters)
            EXPECT_FALSE(pair.liveCube->aggregateQuery().contains(text, Qt::CaseInsensitive));
    }
    // The filtered texts are gone whatever their case, "axb" (which a LIKE
    // 'a_b' would drop) stays.
    TUniCube definition;
    defineSales(definition);
    definition.Dimensions()->Dimension(1)->SetShow(false);
    definition.Dimensions()->Dimension(2)->SavedFilters().SetTexts({ u"A_B"_s, u"ΑΘΉΝΑ"_s });
    Pair pair(definition, *table, m_url, query);
    // All columns and rows as one text, so the searches below cover the whole result.
    const QString shown = rowTexts(*pair.live.DataSet()).join(u'\n');
    EXPECT_FALSE(shown.contains(u"a_b"_s));
    // Leaves out the first letter and ignores case, so it would find each of the three spellings
    // in the data: "Αθήνα", "αθήνα" and "ΑΘΉΝΑ".
    EXPECT_FALSE(shown.contains(u"θήνα"_s, Qt::CaseInsensitive));
    EXPECT_TRUE(shown.contains(u"axb"_s));
    postgresExec(m_url, u"DROP TABLE live_sales"_s);
}

// The two differences from a cube file: nulls of a shown dimension form one
// group, and an average's subtotal is the mean of the rows' values.
TEST_F(LiveCubeTest, NullGroupsAndAverageTotalsDifferAsDocumented)
{
    // Two rows share region, code and a null city and differ only in their amounts, which is what
    // makes the grouping of nulls visible.
    const std::vector<std::vector<QVariant>> rows = {
        { u"a"_s, QVariant(), 1, 1 },
        { u"a"_s, QVariant(), 1, 2 },
        { u"a"_s, u"c"_s, 1, 6 },
    };
    auto table = makeTable(salesColumns, rows);
    createTable(m_url, u"live_nulls"_s, salesColumns, rows);
    {
        TUniCube definition;
        defineSales(definition);
        definition.Dimensions()->Dimension(1)->SetShow(false);
        // Without summary rows the result holds detail rows alone, so the expected lists are
        // short.
        definition.SetShowSummaries(false);
        Pair pair(definition, *table, m_url, u"SELECT * FROM live_nulls"_s);
        // region | city | amount | type
        EXPECT_EQ(rowTexts(*pair.file.DataSet(), { u"city"_s, u"amount"_s }),
            (QStringList { u"<null> | 1"_s, u"<null> | 2"_s, u"c | 6"_s }));
        // The live cube puts both null cities into one group, 1 + 2 = 3, where the file cube keeps
        // a row for each.
        EXPECT_EQ(rowTexts(*pair.live.DataSet(), { u"city"_s, u"amount"_s }),
            (QStringList { u"<null> | 3"_s, u"c | 6"_s }));
    }
    {
        TUniCube definition;
        defineSales(definition, stAverage);
        definition.Dimensions()->Dimension(1)->SetShow(false);
        // Gives each row a city of its own. With no nulls left, this half shows the difference in
        // averages alone.
        postgresExec(m_url, u"UPDATE live_nulls SET city = 'b' || amount"_s);
        // The table in memory also has three different cities; the checks below compare the
        // amounts only.
        auto named = makeTable(
            salesColumns, { { u"a"_s, u"b1"_s, 1, 1 }, { u"a"_s, u"b2"_s, 1, 2 }, { u"a"_s, u"c"_s, 1, 6 } });
        Pair pair(definition, *named, m_url, u"SELECT * FROM live_nulls"_s);
        // Leaves equal; the region's subtotal and the total: running halving
        // ((1 + 2) / 2 + 6) / 2 in a file cube, the mean 3 in a live one.
        EXPECT_EQ(rowTexts(*pair.file.DataSet(), { u"amount"_s }),
            (QStringList { u"1"_s, u"2"_s, u"6"_s, u"4"_s, u"4"_s }));
        // The mean is (1 + 2 + 6) / 3 = 3 for the region and, with one region, for the total too.
        // The file cube's running value is 3.75, which shows as 4.
        EXPECT_EQ(rowTexts(*pair.live.DataSet(), { u"amount"_s }),
            (QStringList { u"1"_s, u"2"_s, u"6"_s, u"3"_s, u"3"_s }));
    }
    postgresExec(m_url, u"DROP TABLE live_nulls"_s);
}

// The lists can be read without building the cube. They hold each value once, ignoring case, in
// the order the dimension asks for.
TEST_F(LiveCubeTest, ValueListsComeFromTheServer)
{
    const std::vector<std::vector<QVariant>> rows
        = { { u"b"_s, u"x"_s, 2, 1 }, { u"a"_s, u"y"_s, 1, 2 }, { u"B"_s, u"x"_s, 3, 3 } };
    createTable(m_url, u"live_values"_s, salesColumns, rows);
    TUniCube definition;
    defineSales(definition);
    TUniCube cube;
    TLiveCube live(liveCubeFileOf(definition, m_url, u"SELECT * FROM live_values"_s), cube, u"v.qmc"_s);
    // Without a build: nothing was read yet.
    EXPECT_FALSE(cube.DataSet()->active());
    // "b" and "B" are one entry, and the list is sorted although the rows start with "b".
    EXPECT_EQ(live.distinctValues(u"region"_s), (QStringList { u"a"_s, u"b"_s }));
    EXPECT_EQ(live.distinctValues(u"code"_s), (QStringList { u"1"_s, u"2"_s, u"3"_s }));
    cube.Dimensions()->Dimension(1)->SetOrderOption(ooDescending);
    // The order is looked up at the time of the call: the change made on the cube just before
    // turns the list round without opening it again.
    EXPECT_EQ(live.distinctValues(u"code"_s), (QStringList { u"3"_s, u"2"_s, u"1"_s }));
    // This one stores its list in the dimension instead of returning it; "x" occurs in two rows
    // and is kept once.
    live.loadSavedValues(u"city"_s);
    EXPECT_EQ(cube.Dimensions()->Dimension(2)->SavedValues().Texts(), (QStringList { u"x"_s, u"y"_s }));
    EXPECT_THROW(live.distinctValues(u"nope"_s), EZyrError);
    // Either may go first.
    auto first = std::make_unique<TUniCube>();
    auto feed = std::make_unique<TLiveCube>(
        liveCubeFileOf(definition, m_url, u"SELECT * FROM live_values"_s), *first, u"v.qmc"_s);
    // Here the cube goes while its feed still exists, so the feed's destructor must not reach for
    // it. The locals above cover the other order: live is declared after cube and is destroyed
    // first.
    first.reset();
    feed.reset();
    postgresExec(m_url, u"DROP TABLE live_values"_s);
}

TEST_F(LiveCubeTest, OpeningRefusesWhatCannotRun)
{
    createTable(m_url, u"live_open"_s, salesColumns, { { u"a"_s, u"b"_s, 1, 1 } });
    TUniCube definition;
    defineSales(definition);
    // A way of opening that must fail, with a part of the message that tells which step refused
    // it.
    struct Case {
        const char *what;
        QString url;
        QString query;
        QString expected;
    };
    const testsupport::PostgresServer server = testsupport::postgresServer();
    // The first case points at a port where no server is expected. The third query lacks the code
    // column the definition uses, and the fourth passes the text column city off as amount, which
    // cannot be summed.
    const Case cases[] = {
        { "server unreachable", u"postgresql://zyr@127.0.0.1:1/postgres"_s, u"SELECT * FROM live_open"_s,
            u"connecting"_s },
        { "two statements", m_url, u"SELECT * FROM live_open; SELECT 1"_s, u"preparing the query"_s },
        { "no such column", m_url, u"SELECT region, city, amount FROM live_open"_s, u"code"_s },
        { "text summary", m_url, u"SELECT region, city, code, city AS amount FROM live_open"_s,
            u"sums numbers"_s },
        { "not PostgreSQL", u"sqlite:/tmp/x.db"_s, u"SELECT 1"_s, u"PostgreSQL"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TUniCube cube;
        try {
            // Construction alone has to throw; no build is started, so a bad URL or query is
            // reported when the cube is opened.
            TLiveCube live(liveCubeFileOf(definition, c.url, c.query), cube, u"x.qmc"_s);
            ADD_FAILURE() << "opened";
        } catch (const EZyrError &e) {
            EXPECT_TRUE(e.message().contains(c.expected)) << qPrintable(e.message());
        }
        // A constructor that threw must not leave itself registered as the cube's feed, which
        // would point to an object that never came to be.
        EXPECT_EQ(cube.Feed(), nullptr);
    }
    TUniCube cube;
    const TLiveCubeFile file = liveCubeFileOf(definition, server.passwordUrl, u"SELECT * FROM live_open"_s);
    // A missing password has an exception type of its own, so a caller can tell it from other
    // failures, ask for the password and try again.
    EXPECT_THROW(TLiveCube(file, cube, u"x.qmc"_s), EPasswordNeeded);
    // The table belongs to the user of m_url; the user who logs in with a password can read it
    // only after this grant.
    postgresExec(m_url, u"GRANT SELECT ON live_open TO zyr_pw"_s);
    TUniCube withPassword;
    // The password is handed over apart from the file, whose URL does not change.
    TLiveCube live(file, withPassword, u"x.qmc"_s, server.password);
    withPassword.BuildCube();
    // The row, its region's and code's subtotals and the total.
    EXPECT_EQ(rowTexts(*withPassword.DataSet(), { u"amount"_s }), QStringList(4, u"1"_s));
    postgresExec(m_url, u"DROP TABLE live_open"_s);
}

// A build that is cancelled, and one whose server went away: each fails
// with a clear message and the cube keeps the result it had.
TEST_F(LiveCubeTest, CancelledBuildAndStoppedServerKeepTheLastResult)
{
    const std::vector<std::vector<QVariant>> rows = { { u"a"_s, u"b"_s, 1, 1 }, { u"a"_s, u"c"_s, 1, 2 } };
    createTable(m_url, u"live_slow"_s, salesColumns, rows);
    // The delay sits in a table the query reads, so the same open cube can be made slow or fast by
    // an UPDATE, with no change to its query.
    postgresExec(m_url,
        u"DROP TABLE IF EXISTS live_delay; CREATE TABLE live_delay (seconds float); "
        "INSERT INTO live_delay VALUES (0)"_s);
    TUniCube definition;
    defineSales(definition);
    TUniCube cube;
    TLiveCube live(liveCubeFileOf(definition, m_url,
                       u"SELECT s.* FROM live_slow s, (SELECT pg_sleep(seconds) FROM live_delay) AS d"_s),
        cube, u"slow.qmc"_s);
    // With a delay of 0 this build finishes at once and provides the result that must survive the
    // failures below.
    cube.BuildCube();
    const QStringList before = rowTexts(*cube.DataSet());
    ASSERT_FALSE(before.isEmpty());

    postgresExec(m_url, u"UPDATE live_delay SET seconds = 60"_s);
    int calls = 0;
    TReadControl control;
    // Returning false asks for the cancel. The first two calls return true and the third false, so
    // the build is stopped while it is under way and not before it starts.
    control.onProgress = [&calls](qint64) { return ++calls < 3; };
    live.setReadControl(control);
    QElapsedTimer clock;
    clock.start();
    int failed = 0;
    // Counts the signal, because a failed build must both throw and report itself to listeners,
    // once.
    QObject::connect(&cube, &TUniCube::buildFailed, [&failed] { ++failed; });
    EXPECT_THROW(cube.BuildCube(), ESourceCancelled);
    // The query alone would sleep for 60 seconds, so staying under 20 shows that the cancel cut
    // the wait short.
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(rowTexts(*cube.DataSet()), before);
    postgresExec(m_url, u"UPDATE live_delay SET seconds = 0"_s);
    // Takes away the callback, which holds a reference to the local calls.
    live.setReadControl({});

    // A server of its own, stopped while the cube is open.
    QTemporaryDir state;
    const QString script = testsupport::sourceDir() + u"/tests/source/postgres-server"_s;
    // The script keeps its server in the directory it is given. execute() waits for it to end, and
    // an exit code of 0 means the server is up.
    ASSERT_EQ(QProcess::execute(script, { u"start"_s, state.path() }), 0);
    // The script leaves the server's URL in a file named url in that directory; if it cannot be
    // opened the URL stays empty.
    const QString ownUrl = [&] {
        QFile f(state.filePath(u"url"_s));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }();
    createTable(ownUrl, u"live_own"_s, salesColumns, rows);
    TUniCube own;
    TLiveCube ownLive(liveCubeFileOf(definition, ownUrl, u"SELECT * FROM live_own"_s), own, u"own.qmc"_s);
    own.BuildCube();
    const QStringList ownBefore = rowTexts(*own.DataSet());
    ASSERT_EQ(QProcess::execute(script, { u"stop"_s, state.path() }), 0);
    // Hiding a dimension changes what a successful build would give. That the rows are the same
    // afterwards therefore shows that the old result was kept, not built anew.
    own.Dimensions()->Dimension(0)->SetShow(false);
    try {
        own.BuildCube();
        ADD_FAILURE() << "built without a server";
    } catch (const EZyrError &e) {
        // The message has to name both the step that failed and the server concerned.
        EXPECT_TRUE(e.message().contains(u"connecting"_s)) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(ownUrl)) << qPrintable(e.message());
    }
    EXPECT_EQ(rowTexts(*own.DataSet()), ownBefore);
    postgresExec(m_url, u"DROP TABLE live_slow; DROP TABLE live_delay"_s);
}

// The first server as a coordinator over the two shards: the table is
// partitioned by region, each partition a foreign table on a shard.
TEST_F(LiveCubeTest, ShardedTableGivesTheResultsOfOneServer)
{
    const QString shard[2]
        = { testsupport::postgresServer(u"pgshard1"_s).url, testsupport::postgresServer(u"pgshard2"_s).url };
    // Both shards are needed; the coordinator is the server SetUp has already checked.
    ASSERT_FALSE(shard[0].isEmpty() || shard[1].isEmpty()) << "no shard servers (fixture \"postgres\")";
    // A fixed seed: the same 3000 rows in each run.
    Random rnd { std::mt19937(7) };
    std::vector<std::vector<QVariant>> rows, part[2];
    static const QStringList regions = { u"Ήπειρος"_s, u"Θεσσαλία"_s, u"Κρήτη"_s, u"Αττική"_s, u"Νησιά"_s };
    for (int i = 0; i < 3000; ++i) {
        const int region = rnd.below(int(regions.size()));
        std::vector<QVariant> row
            = { regions[region], u"city %1"_s.arg(rnd.below(40)), rnd.below(9) + 1, rnd.below(1000) + 1 };
        // The parity of the region's index picks the shard: 0, 2 and 4 go to the first, 1 and 3 to
        // the second. The partition lists further down must follow the same rule. The row is
        // copied here first, since the next line moves it away.
        part[region % 2].push_back(row);
        rows.push_back(std::move(row));
    }
    createTable(m_url, u"live_whole"_s, salesColumns, rows);
    for (int k = 0; k < 2; ++k)
        createTable(shard[k], u"sales_part%1"_s.arg(k), salesColumns, part[k]);
    // The order matters: the old partitioned table goes first, together with its foreign
    // partitions, and the extension must exist before the servers that use it.
    QStringList setup
        = { u"DROP TABLE IF EXISTS live_sharded"_s, u"CREATE EXTENSION IF NOT EXISTS postgres_fdw"_s,
              u"CREATE TABLE live_sharded (region text, city text, code integer, amount integer) "
              "PARTITION BY LIST (region)"_s };
    for (int k = 0; k < 2; ++k) {
        // Parsed because the foreign server takes host and port as separate options.
        const QUrl url(shard[k]);
        QStringList inList;
        // Steps through the same indexes as the parity rule above: 0, 2, 4 for the first shard and
        // 1, 3 for the second. postgres_fdw does not check that the remote rows fit the
        // partition's list, so a mismatch would go unnoticed here.
        for (int r = k; r < regions.size(); r += 2)
            inList << u'\'' + regions[r] + u'\'';
        // CASCADE also removes the user mapping and whatever else an earlier run left hanging on
        // this server entry.
        setup << u"DROP SERVER IF EXISTS shard%1 CASCADE"_s.arg(k)
              << u"CREATE SERVER shard%1 FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host '%2', port '%3', "
                 "dbname 'postgres')"_s.arg(k)
                     .arg(url.host())
                     .arg(url.port())
              << u"CREATE USER MAPPING FOR CURRENT_USER SERVER shard%1 OPTIONS (user 'zyr')"_s.arg(k)
              << u"CREATE FOREIGN TABLE live_sharded_%1 PARTITION OF live_sharded FOR VALUES IN (%2) "
                 "SERVER shard%1 OPTIONS (table_name 'sales_part%1')"_s.arg(k)
                     .arg(inList.join(u", "_s));
    }
    postgresExec(m_url, setup.join(u";\n"_s));
    // Checks the setup itself: all rows are reachable through the two partitions before any cube
    // is compared.
    EXPECT_EQ(postgresValue(m_url, u"SELECT count(*) FROM live_sharded"_s), u"3000"_s);

    // Regions and cities, the sum of amounts and the highest code; then
    // cities alone, a region filtered out.
    for (const bool regionShown : { true, false }) {
        SCOPED_TRACE(regionShown ? "regions and cities" : "cities");
        TUniCube definition;
        for (const QString &name : { u"region"_s, u"city"_s }) {
            auto *d = static_cast<TDimensionField *>(definition.Dimensions()->Add());
            d->SetCubeFieldName(name);
            d->SetSubTotal(true);
        }
        definition.Dimensions()->Dimension(0)->SetShow(regionShown);
        // The second round hides region but keeps it as a filter, so rows must be dropped by a
        // column the result does not show.
        if (!regionShown)
            definition.Dimensions()->Dimension(0)->setFilterOnly(true);
        // The region in the data is "Κρήτη"; the filter has it in capitals.
        definition.Dimensions()->Dimension(0)->SavedFilters().SetTexts({ u"ΚΡΉΤΗ"_s });
        // A sum and a maximum: both have to be put together correctly from rows that lie on two
        // servers.
        for (const auto &[name, type] :
            { std::pair { u"amount"_s, stSummary }, std::pair { u"code"_s, stMaximum } }) {
            auto *f = static_cast<TSummaryField *>(definition.Summaries()->Add());
            f->SetCubeFieldName(name);
            f->SetSummaryType(type);
        }
        definition.SetShowSummaries(true);
        TUniCube one, sharded;
        TLiveCube oneLive(
            liveCubeFileOf(definition, m_url, u"SELECT * FROM live_whole"_s), one, u"one.qmc"_s);
        TLiveCube shardedLive(
            liveCubeFileOf(definition, m_url, u"SELECT * FROM live_sharded"_s), sharded, u"sharded.qmc"_s);
        one.BuildCube();
        sharded.BuildCube();
        // Two empty results would compare as equal, so the result must have a fair size first;
        // there are 40 different cities.
        EXPECT_GE(one.DataSet()->rowCount(), 40);
        EXPECT_EQ(compareResults(*one.DataSet(), *sharded.DataSet()).toStdString(), "");
        EXPECT_FALSE(rowTexts(*sharded.DataSet()).join(u'\n').contains(u"Κρήτη"_s));
    }
    postgresExec(m_url, u"DROP TABLE live_sharded; DROP TABLE live_whole"_s);
}

namespace {

// Texts that SQL's LIKE, quoting or a case-blind match would treat
// otherwise than the builder: put into text dimensions, and (in another
// case) into their filters.
const QStringList awkwardValues
    = { u"it's"_s, u"a;b"_s, u"50%"_s, u"a_b"_s, u"axb"_s, u"x\\y"_s, u"Αθήνα"_s, u"αθήνα"_s };
// There is no "AXB" among them: "axb" must survive a filter on "A_B", where an underscore read as
// a wildcard would take it.
const QStringList awkwardFilters = { u"IT'S"_s, u"A;B"_s, u"50%"_s, u"A_B"_s, u"X\\Y"_s, u"ΑΘΉΝΑ"_s };

// Empty when, for every plain sum of the cube, the drilled rows of result
// row add up to its cell.
QString sumsOfDrilledRows(const TUniCube &cube, int row, const TCubeDrillRows &drilled)
{
    const TMemTable &result = *cube.DataSet();
    const TMemTable &rows = *drilled.owned;
    // The kind of a result row: 0 for a detail row, which is also assumed when the column is
    // missing or null, and other values for total rows.
    const int kindColumn = result.fieldIndex(u"UniInternalSummaryType"_s);
    const int kind = kindColumn < 0 || result.column(kindColumn).isNull(row)
        ? 0
        : int(result.column(kindColumn).integer(row));
    for (int i = 0; i < cube.Summaries()->Count(); ++i) {
        const TSummaryField *f = cube.Summaries()->Summary(i);
        // Leaves out what the drilled rows cannot be added up to: inactive fields, other kinds of
        // summary and summaries computed by an expression. On total rows, fields without Summary()
        // are left out as well.
        if (!f->Active() || f->SummaryType() != stSummary || (f->Summary() && !f->Expression().isEmpty())
            || (kind != 0 && !f->Summary()))
            continue;
        // The same field name is looked up twice: in the result for the cell, and in the drilled
        // table for the values behind it. A column missing in either is reported as a failure.
        const int cell = result.fieldIndex(f->CubeFieldName());
        const int from = rows.fieldIndex(f->CubeFieldName());
        if (cell < 0 || from < 0)
            return u"no column %1"_s.arg(f->CubeFieldName());
        const TMemColumn &column = rows.column(from);
        double sum = 0;
        // drilled.rows holds row numbers within the drilled table. A null adds nothing, and a null
        // cell counts as 0 below, so a group of nulls alone agrees.
        for (int r : drilled.rows)
            sum += column.isNull(r) ? 0.0 : column.number(r);
        const double value = result.column(cell).isNull(row) ? 0.0 : result.column(cell).number(row);
        // Below a sum of 1 the allowance is a fixed 1e-9, above it grows with the sum: 5e-6 for
        // 5000. Values that cancel out to nearly 0 thus still pass, unlike in compareResults.
        if (std::abs(value - sum) > 1e-9 * std::max(1.0, std::abs(sum)))
            return u"row %1 (kind %2), %3: the cell %4, the drilled rows %5 (%6 rows)"_s.arg(row)
                .arg(kind)
                .arg(f->CubeFieldName())
                .arg(value, 0, 'g', 17)
                .arg(sum, 0, 'g', 17)
                .arg(drilled.rows.size());
    }
    return {};
}

} // namespace

// For random cubes (nulls, empty texts and awkward texts in the dimensions,
// filters of such texts in another case) every plain sum's cell equals the
// sum of the rows a drill reads: detail rows, subtotals and the grand total.
// The detail rows share the source rows out between them.
TEST_F(LiveCubeTest, DrilledRowsAddUpToTheirCells)
{
    const std::uint32_t seed = qEnvironmentVariableIsSet("ZYR_CUBE_SEED")
        ? std::uint32_t(qEnvironmentVariableIntValue("ZYR_CUBE_SEED"))
        : 20261219u;
    const int count = qEnvironmentVariableIsSet("ZYR_LIVE_DRILL_COUNT")
        ? qEnvironmentVariableIntValue("ZYR_LIVE_DRILL_COUNT")
        : 30;
    const Limits limits { true };
    Random rnd { std::mt19937(seed) };
    int drilledCubes = 0, totals = 0;
    for (int iteration = 0; iteration < count; ++iteration) {
        const std::uint32_t cubeSeed = rnd.engine();
        Random local { std::mt19937(cubeSeed) };
        Scenario s = randomScenario(local, limits);
        const std::uint32_t definitionSeed = local.engine();
        SCOPED_TRACE(
            "cube seed " + std::to_string(cubeSeed) + " (iteration " + std::to_string(iteration) + ")");
        // Nulls and empty or awkward texts in the dimensions.
        for (int c = 0; c < s.dimensionColumns; ++c)
            for (std::vector<QVariant> &row : s.rows) {
                // One draw decides for each cell: 0 to 9 makes it null, 10 to 17 an empty text, 18
                // to 39 an awkward text, and the rest keep their value. In columns that are not
                // text only the null applies; a 15 there changes nothing.
                const int draw = local.below(100);
                if (draw < 10)
                    row[size_t(c)] = QVariant();
                else if (s.columns[size_t(c)].column.type == ftString && draw < 18)
                    row[size_t(c)] = u""_s;
                else if (s.columns[size_t(c)].column.type == ftString && draw < 40)
                    row[size_t(c)] = local.pick(awkwardValues);
            }
        // Created after the cells were replaced, so that the server holds the nulls and awkward
        // texts too.
        createTable(m_url, u"live_drill"_s, scenarioColumns(s), s.rows);
        TUniCube definition;
        defineCube(definition, s, definitionSeed, limits);
        if (definition.Dimensions()->Count() + definition.Summaries()->Count() == 0)
            continue;
        for (int i = 0; i < definition.Dimensions()->Count(); ++i)
            if (local.chance(40)) {
                TDimensionField *d = definition.Dimensions()->Dimension(i);
                // SetTexts replaces the whole list, so the filters the definition already has are
                // read first and sent back with the new ones.
                QStringList filters = d->SavedFilters().Texts();
                filters << local.pick(awkwardFilters) << local.pick(awkwardFilters);
                d->SavedFilters().SetTexts(filters);
            }
        TUniCube cube;
        std::unique_ptr<TLiveCube> live;
        // Definitions that cannot be built are passed over here; the count at the end makes sure
        // that enough of them remain.
        try {
            live = std::make_unique<TLiveCube>(
                liveCubeFileOf(definition, m_url, u"SELECT * FROM live_drill"_s), cube, u"drill.qmc"_s);
            cube.SetBuildMode(definition.BuildMode());
            cube.BuildCube();
        } catch (const EZyrError &) {
            continue;
        }
        const TMemTable &result = *cube.DataSet();
        if (!result.active() || result.rowCount() == 0)
            continue;
        const int kindColumn = result.fieldIndex(u"UniInternalSummaryType"_s);
        // -1 stands for "no grand total seen". A 0 could not serve, since a total over no rows is
        // a count as well.
        qint64 detailRows = 0, allRows = -1;
        for (int row = 0; row < result.rowCount(); ++row) {
            const int kind = kindColumn < 0 || result.column(kindColumn).isNull(row)
                ? 0
                : int(result.column(kindColumn).integer(row));
            const TCubeDrillRows drilled = live->drillRows(row);
            // sumsOfDrilledRows reads this table without a check of its own, so it has to exist.
            ASSERT_TRUE(drilled.owned);
            // If the limit had cut rows off, their sum could not match the cell.
            ASSERT_FALSE(drilled.more);
            ASSERT_EQ(sumsOfDrilledRows(cube, row, drilled).toStdString(), "");
            if (kind == 0)
                detailRows += qint64(drilled.rows.size());
            // Kind 2 is the grand total; the rows behind it are the ones the detail rows must
            // share out.
            if (kind == 2) {
                allRows = qint64(drilled.rows.size());
                ++totals;
            }
            // No value, nor any filter's text, is part of the statement.
            for (const QString &text : awkwardValues + awkwardFilters)
                ASSERT_FALSE(live->lastDrillQuery().contains(text)) << qPrintable(live->lastDrillQuery());
        }
        // Not each cube has a grand total row. Where there is one, a row drilled twice or lost
        // between the groups makes the two counts differ.
        if (allRows >= 0) {
            EXPECT_EQ(detailRows, allRows) << "each row not filtered out under one detail row";
        }
        ++drilledCubes;
    }
    EXPECT_GT(drilledCubes, count / 2);
    // Without this the comparison with the grand total might never have run and the test would
    // still pass.
    EXPECT_GT(totals, 0);
    postgresExec(m_url, u"DROP TABLE live_drill"_s);
}

// The rows of one detail row: a hidden sort partner splits "Βόλος" into two
// runs, each its own rows; the filters drop texts in another case and keep
// "axb" (which LIKE 'a_b' would take); a null and an empty text are each
// their own row. Then the limit, and a drill that fails or is cancelled.
TEST_F(LiveCubeTest, DrillTakesTheRowsOfItsGroupsUpToTheLimit)
{
    const std::vector<std::vector<QVariant>> rows = {
        { u"Βόρεια"_s, u"Βόλος"_s, 3, 10 },
        { u"Βόρεια"_s, u"Άρτα"_s, 2, 5 },
        { u"Βόρεια"_s, u"Βόλος"_s, 1, 7 },
        { u"Βόρεια"_s, u"Βόλος"_s, 3, 1 },
        { u"it's"_s, u"a_b"_s, 1, 4 },
        { u"it's"_s, u"axb"_s, 1, 40 },
        { u"it's"_s, u"ΑΘΉΝΑ"_s, 1, 9 },
        { u"it's"_s, QVariant(), 1, 100 },
        { u"it's"_s, u""_s, 1, 200 },
        { u"it's"_s, QVariant(), 1, 300 },
    };
    createTable(m_url, u"live_drill_rows"_s, salesColumns, rows);
    TUniCube definition;
    defineSales(definition);
    definition.Dimensions()->Dimension(1)->SetShow(false);
    definition.Dimensions()->Dimension(2)->SetSortBy(u"code"_s);
    definition.Dimensions()->Dimension(2)->SavedFilters().SetTexts({ u"A_B"_s, u"αθήνα"_s });
    TUniCube cube;
    TLiveCube live(
        liveCubeFileOf(definition, m_url, u"SELECT region, city, code, amount FROM live_drill_rows"_s), cube,
        u"rows.qmc"_s);
    cube.BuildCube();
    // One line for each result row, in order, so a position in this list is also the row number to
    // drill.
    const QStringList shown = rowTexts(*cube.DataSet(), { u"region"_s, u"city"_s, u"amount"_s });
    // Drills one result row and joins the amounts it finds with spaces. When the limit left rows
    // out, " …" is added, which counts as one more part when the text is split.
    const auto drilledAmounts = [&](int row, qint64 limit = TLiveCube::drillLimit) {
        const TCubeDrillRows drilled = live.drillRows(row, limit);
        QStringList amounts;
        for (int r : drilled.rows)
            amounts << cellText(*drilled.owned, drilled.owned->fieldIndex(u"amount"_s), r);
        return amounts.join(u' ') + (drilled.more ? u" …"_s : u""_s);
    };
    // A line as it appears in the result, and the amounts of the source rows expected behind it.
    struct Case {
        QString line;
        QString amounts;
    };
    // A region repeated from the row above shows as <null>. "Βόλος" with 11 stands for the source
    // rows 10 and 1 under code 3, while the 7 under code 1 is a row of its own; 400 is the sum of
    // the two null cities, 100 + 300.
    const Case cases[] = {
        { u"Βόρεια | Βόλος | 7"_s, u"7"_s },
        { u"<null> | Άρτα | 5"_s, u"5"_s },
        { u"<null> | Βόλος | 11"_s, u"10 1"_s },
        { u"it's | <null> | 400"_s, u"100 300"_s },
        { u"<null> |  | 200"_s, u"200"_s },
        { u"<null> | axb | 40"_s, u"40"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const int row = int(shown.indexOf(c.line));
        // indexOf gives -1 for a line that is missing, which must not be used as a row number.
        ASSERT_GE(row, 0) << qPrintable(shown.join(u'\n'));
        QStringList expected = c.amounts.split(u' '), got = drilledAmounts(row).split(u' ');
        // The order in which the server returns the rows is not part of the check, so both lists
        // are sorted.
        expected.sort();
        got.sort();
        EXPECT_EQ(got, expected);
        // The Greek capital "Β" begins both "Βόρεια" and "Βόλος"; if it is not in the statement,
        // neither value was written into it.
        EXPECT_FALSE(live.lastDrillQuery().contains(u"Β"_s)) << qPrintable(live.lastDrillQuery());
    }
    // The grand total: every row but the filtered ones, up to the limit.
    const int total = int(shown.size()) - 1;
    // 10 + 5 + 7 + 1 + 40 + 100 + 200 + 300 = 663. The 4 of "a_b" and the 9 of "ΑΘΉΝΑ" are
    // filtered out, which leaves 8 of the 10 rows.
    ASSERT_TRUE(shown[total].endsWith(u"| 663"_s)) << qPrintable(shown.join(u'\n'));
    EXPECT_EQ(drilledAmounts(total).split(u' ').size(), 8);
    EXPECT_FALSE(drilledAmounts(total).endsWith(u"…"_s));
    EXPECT_TRUE(drilledAmounts(total, 7).endsWith(u" …"_s));
    // Seven amounts and the mark for the rest make 8 parts.
    EXPECT_EQ(drilledAmounts(total, 7).split(u' ').size(), 8);
    // A limit equal to the number of rows leaves nothing out, so there is no mark.
    EXPECT_FALSE(drilledAmounts(total, 8).endsWith(u"…"_s));
    // A row outside the result.
    EXPECT_THROW(live.drillRows(total + 1), EZyrError);

    // A query error and a cancel: thrown, the cube as it was.
    const QStringList before = rowTexts(*cube.DataSet());
    // The cube stays open while its table vanishes under that name, so the next drill fails on the
    // server.
    postgresExec(m_url, u"ALTER TABLE live_drill_rows RENAME TO live_drill_gone"_s);
    try {
        live.drillRows(0);
        ADD_FAILURE() << "drilled a table that is gone";
    } catch (const EZyrError &e) {
        EXPECT_TRUE(e.message().contains(u"live_drill_rows"_s)) << qPrintable(e.message());
    }
    EXPECT_EQ(rowTexts(*cube.DataSet()), before);
    // The slow cube below reads the table under its old name.
    postgresExec(m_url, u"ALTER TABLE live_drill_gone RENAME TO live_drill_rows"_s);
    postgresExec(m_url,
        u"DROP TABLE IF EXISTS live_drill_delay; CREATE TABLE live_drill_delay (seconds float); "
        "INSERT INTO live_drill_delay VALUES (0)"_s);
    TUniCube slowCube;
    // Has the same definition and the same rows, so its result has the same layout and total is
    // its grand total row as well.
    TLiveCube slow(
        liveCubeFileOf(definition, m_url,
            u"SELECT r.* FROM live_drill_rows r, (SELECT pg_sleep(seconds) FROM live_drill_delay) d"_s),
        slowCube, u"slow.qmc"_s);
    slowCube.BuildCube();
    // Set after the build, so that only the drill runs into the delay.
    postgresExec(m_url, u"UPDATE live_drill_delay SET seconds = 60"_s);
    const QStringList slowBefore = rowTexts(*slowCube.DataSet());
    int calls = 0;
    TReadControl control;
    control.onProgress = [&calls](qint64) { return ++calls < 3; };
    slow.setReadControl(control);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(slow.drillRows(total), ESourceCancelled);
    // Far below the 60 seconds of the delay: the cancel has to reach a statement that is still
    // waiting on the server.
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(rowTexts(*slowCube.DataSet()), slowBefore);
    postgresExec(m_url, u"DROP TABLE live_drill_rows; DROP TABLE live_drill_delay"_s);
}
