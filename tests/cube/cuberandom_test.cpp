// Many small random cubes, each built by the builder and by the literal
// reference build (cubereference_fixture.cpp); results, errors, saved lists
// and events must agree exactly. ZYR_CUBE_SEED picks another seed and
// ZYR_CUBE_COUNT another number of cubes.

#include "cubebuild_fixture.h"
#include "cuberandom_fixture.h"

#include "cube/cubebuilderorder.h"
#include "cube/unicube.h"
#include "platform/base/error.h"

#include <gtest/gtest.h>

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
