// Many small random cubes, each built by the builder and by the literal
// reference build (cubereference_fixture.cpp); results, errors, saved lists
// and events must agree exactly. ZYR_CUBE_SEED picks another seed and
// ZYR_CUBE_COUNT another number of cubes.

#include "cubebuild_fixture.h"
#include "cuberandom_fixture.h"

#include "cube/chartcube.h"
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
        const RandomCube next = nextRandomCube(rnd);
        const Scenario &s = next.scenario;
        const std::uint32_t definitionSeed = next.definitionSeed;
        const auto &source = next.source;
        SCOPED_TRACE(
            "cube seed " + std::to_string(next.seed) + " (iteration " + std::to_string(iteration) + ")");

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
        const RandomCube next = nextRandomCube(rnd, false);
        const Scenario &s = next.scenario;
        const std::uint32_t definitionSeed = next.definitionSeed;
        const auto &source = next.source;
        SCOPED_TRACE("cube seed " + std::to_string(next.seed));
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

// Over the same random cubes: a chart whose rows are taken from the cube's
// result holds exactly what its own build over the source gives, in two and
// three dimensions; a definition changed since the cube's build is never
// taken from the stale result.
TEST(CubeRandom, ChartRowsTakenFromTheResultEqualTheChartsOwnBuild)
{
    Random rnd { std::mt19937(20261219u) };
    const int count = 900;
    int taken = 0, scanned = 0;
    for (int iteration = 0; iteration < count; ++iteration) {
        const RandomCube next = nextRandomCube(rnd, false);
        const Scenario &s = next.scenario;
        const std::uint32_t definitionSeed = next.definitionSeed;
        const auto &source = next.source;
        SCOPED_TRACE("cube seed " + std::to_string(next.seed));
        TUniCube cube;
        defineCube(cube, s, definitionSeed);
        Events events;
        install(cube, events, s);
        try {
            cube.SetDecisionDataset(source.get());
        } catch (const EZyrError &) {
            continue;
        }
        const TChartAxes axes = chartAxes(cube);
        if (!axes.x)
            continue;
        // Now and then the grid's first dimension gains a filter after the
        // build: the result no longer stands for the definition.
        bool stale = false;
        if (iteration % 7 == 0) {
            const int filters = axes.x->SavedFilters().Count();
            for (const QString &value : axes.x->SavedValues().Texts())
                if (axes.x->SavedFilters().IndexOf(value) < 0) {
                    axes.x->SavedFilters().Add(value);
                    break;
                }
            stale = axes.x->SavedFilters().Count() > filters;
        }
        for (const bool threeDims : { false, true }) {
            SCOPED_TRACE(threeDims ? "three dimensions" : "two dimensions");
            TUniCube fromResult, fromSource;
            QString error, sourceError;
            bool wasTaken = false;
            try {
                wasTaken = buildChartCube(fromResult, cube, axes, threeDims);
            } catch (const EZyrError &e) {
                error = e.message();
            }
            defineChartCube(fromSource, cube, axes, threeDims);
            fromSource.SetKeepsDrillIndex(false);
            try {
                fromSource.SetDecisionDataset(source.get());
            } catch (const EZyrError &e) {
                sourceError = e.message();
            }
            ASSERT_EQ(error.toStdString(), sourceError.toStdString());
            ASSERT_EQ(compareTables(*fromSource.DataSet(), *fromResult.DataSet()).toStdString(), "");
            const auto firstName = [](const TUniCube &c) {
                return (c.FirstDimensionField() ? c.FirstDimensionField()->fieldName() : QString())
                    .toStdString();
            };
            ASSERT_EQ(firstName(fromResult), firstName(fromSource));
            ASSERT_EQ(fromResult.DecisionDataset(), nullptr);
            if (stale) {
                ASSERT_FALSE(wasTaken);
            }
            ++(wasTaken ? taken : scanned);
        }
    }
    // Both roads must have been taken often for the run to mean much.
    EXPECT_GT(taken, count / 10);
    EXPECT_GT(scanned, count / 10);
}
