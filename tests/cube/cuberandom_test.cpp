// Many small random cubes, each built by the builder and by the literal
// reference build (cubereference_fixture.cpp); results, errors, saved lists
// and events must agree exactly. ZYR_CUBE_SEED picks another seed and
// ZYR_CUBE_COUNT another number of cubes.

#include "cubebuild_fixture.h"

#include "cube/cubebuilderorder.h"
#include "cube/cubedrill.h"
#include "cube/unicube.h"
#include "platform/base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace Qt::StringLiterals;
using namespace cubetest;

namespace {

// Texts that collate in interesting ways: case pairs, an empty text, a
// precomposed and a decomposed letter that collate equal.
const QStringList textPool = { u"a"_s, u"A"_s, u"b"_s, u"B"_s, u""_s, u"ab"_s, u"Άλφα"_s, u"άλφα"_s,
    u"\u00e9"_s, u"e\u0301"_s, u"z"_s };
const QStringList formulaPool = { u"S0+S1"_s, u"S0/S1"_s, u"S1*2"_s, u"sqrt(S0)"_s, u"ln(S1)"_s, u"S0^2"_s,
    u"(S0"_s, u"Nope+1"_s, u"S0*S0-S2"_s, u"-S2/(S0-S1)"_s, u"S3+1"_s, u"abs(S2)^0,5"_s };

struct Random {
    std::mt19937 engine;
    int below(int n) { return int(engine() % unsigned(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T> const T &pick(const QList<T> &list) { return list[below(int(list.size()))]; }
};

enum class Spread { Few, Wide, Huge };

struct Column {
    SourceColumn column;
    Spread spread = Spread::Few;
};

QVariant randomValue(Random &rnd, const Column &c)
{
    if (rnd.chance(8))
        return {};
    switch (c.column.type) {
    case ftString:
        return rnd.pick(textPool);
    case ftInteger:
        if (c.spread == Spread::Wide)
            return qlonglong(rnd.below(1000000));
        if (c.spread == Spread::Huge)
            return qlonglong(rnd.below(2000000000)) - 1000000000;
        return qlonglong(rnd.below(5) - 1);
    case ftLargeint: {
        if (c.spread == Spread::Few)
            return qlonglong(rnd.below(3)) * 10000000000LL;
        // Summaries: sums past 2^53, where doubles lose units, and values
        // next to the limits, whose sums overflow.
        if (c.spread == Spread::Wide)
            return qlonglong(rnd.below(7) - 2) * 3000000000000001LL;
        static const qlonglong extremes[] = { 0, 1, -1, 9007199254740993LL, -9007199254740993LL,
            4611686018427387904LL, -4611686018427387904LL, std::numeric_limits<qint64>::max(),
            std::numeric_limits<qint64>::max() - 1, std::numeric_limits<qint64>::min() };
        return extremes[rnd.below(10)];
    }
    case ftBoolean:
        return rnd.chance(50);
    case ftDate:
        return QDate(2020, 1, 1).addDays(rnd.below(4) - 1);
    case ftDateTime:
        return QDateTime(QDate(1899, 12, 30).addDays(rnd.below(3)), QTime(rnd.below(2) * 12, 0), Qt::UTC);
    case ftFloat: {
        if (c.spread == Spread::Huge)
            return double(rnd.below(1000000)) / 7.0 - 50000;
        static const double values[] = { 0.0, -0.0, 1.5, -2.25, 3.0, 0.1, 1e6, 7.0 };
        return values[rnd.below(8)];
    }
    default:
        return {};
    }
}

struct Scenario {
    std::vector<Column> columns;
    std::vector<std::vector<QVariant>> rows;
    int dimensionColumns = 0;
    int abortAt = 0;
    bool watchRows = false; // OnBuilding assigned
};

Scenario randomScenario(Random &rnd)
{
    Scenario s;
    static const QList<TFieldType> dimTypes = { ftString, ftString, ftString, ftInteger, ftInteger, ftFloat,
        ftDate, ftBoolean, ftLargeint, ftDateTime };
    s.dimensionColumns = 1 + rnd.below(5);
    // Some cubes have numbers spread so wide that their keys need more than
    // 32 or 64 bits.
    const bool wide = rnd.chance(12);
    for (int i = 0; i < s.dimensionColumns; ++i) {
        Column c;
        c.column = { u"D%1"_s.arg(i), wide && rnd.chance(80) ? ftInteger : rnd.pick(dimTypes), 0 };
        if (c.column.type == ftString)
            c.column.size = rnd.chance(20) ? 3 : 20;
        if (c.column.type == ftInteger || c.column.type == ftFloat)
            c.spread = wide || rnd.chance(20) ? (rnd.chance(60) ? Spread::Wide : Spread::Huge) : Spread::Few;
        s.columns.push_back(c);
    }
    const int summaries = 1 + rnd.below(4);
    for (int i = 0; i < summaries; ++i) {
        Column c;
        const int kind = rnd.below(100);
        c.column = { u"S%1"_s.arg(i), kind < 25 ? ftInteger : (kind < 40 ? ftLargeint : ftFloat), 0 };
        c.spread = Spread::Huge;
        if (c.column.type == ftInteger)
            c.spread = Spread::Few;
        if (c.column.type == ftLargeint)
            c.spread = rnd.chance(60) ? Spread::Wide : Spread::Huge;
        s.columns.push_back(c);
    }
    const int rows = rnd.chance(5) ? 0 : 1 + rnd.below(rnd.chance(30) ? 200 : 40);
    for (int r = 0; r < rows; ++r) {
        std::vector<QVariant> row;
        for (const Column &c : s.columns)
            row.push_back(randomValue(rnd, c));
        s.rows.push_back(std::move(row));
    }
    if (rnd.chance(5) && rows > 0)
        s.abortAt = 1 + rnd.below(rows);
    s.watchRows = s.abortAt > 0 || rnd.chance(50);
    return s;
}

// The same random definition into both cubes: the generator is replayed.
void defineCube(TUniCube &cube, const Scenario &s, std::uint32_t seed)
{
    Random rnd { std::mt19937(seed) };
    std::vector<int> order;
    for (int i = 0; i < s.dimensionColumns; ++i)
        order.push_back(i);
    std::shuffle(order.begin(), order.end(), rnd.engine);
    const int dims = rnd.chance(10) ? 0 : 1 + rnd.below(s.dimensionColumns);
    for (int k = 0; k < dims; ++k) {
        auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
        // Now and then a dimension that names no column.
        d->SetCubeFieldName(rnd.chance(3) ? u"Nope"_s : u"D%1"_s.arg(order[size_t(k)]));
        d->SetActive(rnd.chance(85));
        d->SetShow(rnd.chance(80));
        d->SetOpenActive(rnd.chance(90));
        d->SetSubTotal(rnd.chance(70));
        d->SetOrderOption(rnd.chance(30) ? ooDescending : ooAscending);
        if (k > 0 && rnd.chance(25))
            d->SetSortBy(cube.Dimensions()->GetCubeField(k - 1)->CubeFieldName());
        QStringList filters;
        static const QStringList filterTexts
            = { u"a"_s, u"b"_s, u"1"_s, u"0"_s, u"1,5"_s, u"True"_s, u""_s, u"A"_s, u"\u00e9"_s, u"ab"_s };
        if (rnd.chance(40))
            for (int f = rnd.below(3); f >= 0; --f)
                filters << rnd.pick(filterTexts);
        d->SavedFilters().SetTexts(filters);
        if (rnd.chance(30))
            d->SavedValues().SetTexts({ u"old"_s, u"Old"_s, u"x"_s });
    }
    const int summaryColumns = int(s.columns.size()) - s.dimensionColumns;
    for (int i = 0; i < summaryColumns; ++i) {
        if (rnd.chance(10))
            continue;
        auto *f = static_cast<TSummaryField *>(cube.Summaries()->Add());
        f->SetCubeFieldName(rnd.chance(2) ? u"Gone"_s : u"S%1"_s.arg(i));
        f->SetActive(rnd.chance(85));
        f->SetSummary(rnd.chance(80));
        f->SetSummaryType(TSummaryType(rnd.below(summaryTypeCount)));
        f->SetDecimals(qint16(rnd.below(3)));
        if (rnd.chance(35))
            f->SetExpression(rnd.pick(formulaPool));
    }
    cube.SetShowSummaries(rnd.chance(70));
    static const QStringList labels
        = { u""_s, u"Σύνολο"_s, u"Total of"_s, u"a very long label for a column"_s };
    cube.SetTotalString(rnd.pick(labels));
    cube.SetFinalTotalString(rnd.pick(labels));
    cube.SetBuildMode(rnd.chance(40) ? bmFull : bmNormal);
}

struct Events {
    int before = 0, building = 0, layout = 0, after = 0;
    std::vector<int> positions;
};

void install(TUniCube &cube, Events &events, const Scenario &s)
{
    cube.OnBeforeBuilding = [&events](QObject *) { ++events.before; };
    // Without a watcher the builder may leave excluded rows out before sorting.
    if (s.watchRows)
        cube.OnBuilding = [&events, abortAt = s.abortAt](QObject *, int position) {
            events.positions.push_back(position);
            if (position == abortAt)
                throw EZyrError(u"stop"_s);
        };
    cube.OnGridLayout = [&events](QObject *) { ++events.layout; };
    cube.OnAfterBuilding = [&events](QObject *) { ++events.after; };
}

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

} // namespace

TEST(CubeRandom, BuilderAgreesWithTheReferenceBuild)
{
    const std::uint32_t seed = qEnvironmentVariableIsSet("ZYR_CUBE_SEED")
        ? std::uint32_t(qEnvironmentVariableIntValue("ZYR_CUBE_SEED"))
        : 20240611u;
    const int count
        = qEnvironmentVariableIsSet("ZYR_CUBE_COUNT") ? qEnvironmentVariableIntValue("ZYR_CUBE_COUNT") : 1500;
    Random rnd { std::mt19937(seed) };
    int built = 0, failed = 0;
    for (int iteration = 0; iteration < count; ++iteration) {
        const std::uint32_t cubeSeed = rnd.engine();
        Random local { std::mt19937(cubeSeed) };
        const Scenario s = randomScenario(local);
        const std::uint32_t definitionSeed = local.engine();
        SCOPED_TRACE(
            "cube seed " + std::to_string(cubeSeed) + " (iteration " + std::to_string(iteration) + ")");

        auto source = makeTable(
            [&] {
                std::vector<SourceColumn> columns;
                for (const Column &c : s.columns)
                    columns.push_back(c.column);
                return columns;
            }(),
            s.rows);

        TUniCube cube;
        defineCube(cube, s, definitionSeed);
        Events events;
        install(cube, events, s);
        QString error;
        // Now and then rows are placed in many small slabs, as big cubes are.
        setMinimumSlabRows(iteration % 3 == 0 ? size_t(1 + iteration % 7) : 0);
        // And now and then ordered by several threads, as on big cubes.
        if (iteration % 2 == 1) {
            qputenv("ZYR_THREADS", QByteArray::number(2 + iteration % 3));
            setMinimumPartRows(size_t(1 + iteration % 5));
        }
        try {
            cube.SetDecisionDataset(source.get());
        } catch (const EZyrError &e) {
            error = e.message();
        }
        setMinimumSlabRows(0);
        setMinimumPartRows(0);
        qunsetenv("ZYR_THREADS");

        TUniCube reference;
        defineCube(reference, s, definitionSeed);
        Events referenceEvents;
        install(reference, referenceEvents, s);
        TMemTable referenceResult;
        QString referenceError, referenceFirst;
        try {
            referenceBuild(reference, source.get(), referenceResult, &referenceFirst);
        } catch (const EZyrError &e) {
            referenceError = e.message();
        }

        ASSERT_EQ(error.toStdString(), referenceError.toStdString());
        ASSERT_EQ(compareTables(referenceResult, *cube.DataSet()).toStdString(), "");
        ASSERT_EQ(listTexts(cube).toStdString(), listTexts(reference).toStdString());
        ASSERT_EQ(
            (cube.FirstDimensionField() ? cube.FirstDimensionField()->fieldName() : QString()).toStdString(),
            referenceFirst.toStdString());
        ASSERT_EQ(events.positions, referenceEvents.positions);
        ASSERT_EQ(events.before, referenceEvents.before);
        ASSERT_EQ(events.layout, referenceEvents.layout);
        ASSERT_EQ(events.after, referenceEvents.after);
        ASSERT_EQ(cube.BuildMode(), reference.BuildMode());
        ++(error.isEmpty() ? built : failed);
    }
    // Both kinds of outcome must have been exercised for the run to mean much.
    EXPECT_GT(built, count / 3);
    EXPECT_GT(failed, 0);
}

// Over the same random cubes: the source rows a drill-down gives for any
// result row add up to the row's cell in every plain sum (the merge and the
// accumulators add in the order the drill index keeps), and the detail
// rows share the processed rows among them, each row once.
TEST(CubeRandom, DrilledRowsAddUpToTheirCells)
{
    Random rnd { std::mt19937(20261218u) };
    const int count = 700;
    int checkedCells = 0, checkedTotals = 0;
    for (int iteration = 0; iteration < count; ++iteration) {
        const std::uint32_t cubeSeed = rnd.engine();
        Random local { std::mt19937(cubeSeed) };
        Scenario s = randomScenario(local);
        s.abortAt = 0;
        const std::uint32_t definitionSeed = local.engine();
        SCOPED_TRACE("cube seed " + std::to_string(cubeSeed));
        auto source = makeTable(
            [&] {
                std::vector<SourceColumn> columns;
                for (const Column &c : s.columns)
                    columns.push_back(c.column);
                return columns;
            }(),
            s.rows);
        TUniCube cube;
        defineCube(cube, s, definitionSeed);
        setMinimumSlabRows(iteration % 3 == 0 ? size_t(1 + iteration % 7) : 0);
        try {
            cube.SetDecisionDataset(source.get());
        } catch (const EZyrError &) {
            setMinimumSlabRows(0);
            continue;
        }
        setMinimumSlabRows(0);
        const TMemTable &result = *cube.DataSet();
        if (!result.active())
            continue;
        const TCubeDrillIndex *index = cube.DrillIndex();
        ASSERT_NE(index, nullptr);
        ASSERT_EQ(index->resultRows(), result.rowCount());
        const int kindColumn = result.fieldIndex(u"UniInternalSummaryType"_s);

        std::vector<int> seen(size_t(source->rowCount()), 0);
        size_t detailRows = 0;
        for (int row = 0; row < result.rowCount(); ++row) {
            const int kind
                = result.column(kindColumn).isNull(row) ? 0 : int(result.column(kindColumn).integer(row));
            const TCubeDrillRows drilled = TCubeDrill::rowsOf(cube, row);
            if (kind == 0) {
                for (int r : drilled.rows)
                    ++seen[size_t(r)];
                detailRows += drilled.rows.size();
            }
            for (int i = 0; i < cube.Summaries()->Count(); ++i) {
                const TSummaryField *f = cube.Summaries()->Summary(i);
                // Plain sums only: a formula's cell is its result, and
                // total rows leave unflagged summaries empty.
                if (!f->Active() || f->SummaryType() != stSummary
                    || (f->Summary() && !f->Expression().isEmpty()) || (kind != 0 && !f->Summary()))
                    continue;
                const int cell = result.fieldIndex(f->CubeFieldName());
                const int from = source->fieldIndex(f->CubeFieldName());
                if (cell < 0 || from < 0)
                    continue;
                const TMemColumn &sourceColumn = source->column(from);
                const TMemColumn &resultColumn = result.column(cell);
                if (sourceColumn.kind() == TColumnKind::Integer && sourceColumn.dataType() == ftLargeint) {
                    qint64 sum = 0;
                    for (int r : drilled.rows)
                        sum += sourceColumn.isNull(r) ? 0 : sourceColumn.integer(r);
                    ASSERT_EQ(resultColumn.isNull(row) ? 0 : resultColumn.integer(row), sum)
                        << "row " << row << " summary " << f->CubeFieldName().toStdString();
                } else {
                    double sum = 0;
                    for (int r : drilled.rows)
                        sum = columnNumber(sourceColumn, r) + sum;
                    const double value = resultColumn.isNull(row) ? 0.0 : resultColumn.number(row);
                    ASSERT_NEAR(value, sum, 1e-9 * std::max(1.0, std::abs(sum)))
                        << "row " << row << " summary " << f->CubeFieldName().toStdString();
                }
                ++(kind == 0 ? checkedCells : checkedTotals);
            }
        }
        ASSERT_EQ(detailRows, index->processedRows().size());
        for (quint32 r : index->processedRows())
            ASSERT_EQ(seen[r], 1) << "source row " << r;
    }
    EXPECT_GT(checkedCells, 1000);
    EXPECT_GT(checkedTotals, 100);
}
