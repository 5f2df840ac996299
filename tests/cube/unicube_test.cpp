/*
 * Checks when a cube builds from its source and what it builds after a trip through a cube file.
 * Each test starts with a new open table and a cube that is defined but not yet attached, and a
 * handler counts the finished builds. The tests attach the table, then close, reopen or change
 * something and compare the count; the last one writes the cube to bytes and builds from a second
 * cube and table read from them.
 */
#include "cube/cubefile.h"
#include "cube/cubefilewriter.h"
#include "cube/unicube.h"
#include "platform/table/memtable.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An open source of three rows and a cube over it that counts its builds.
class CubeSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        source.addField(u"Region"_s, ftString, 40);
        source.addField(u"Amount"_s, ftFloat);
        source.createDataSet();
        // Αττική comes twice so that a build has rows to merge: 1 + 4 gives the 5 expected in the
        // last test.
        for (const auto &[region, amount] :
            { std::pair { u"Αττική"_s, 1.0 }, { u"Κρήτη"_s, 2.0 }, { u"Αττική"_s, 4.0 } }) {
            source.append();
            source.fieldByName(u"Region"_s)->setAsString(region);
            source.fieldByName(u"Amount"_s)->setAsFloat(amount);
            source.post();
        }
        cube.Dimensions()->Add()->SetCubeFieldName(u"Region"_s);
        cube.Summaries()->Add()->SetCubeFieldName(u"Amount"_s);
        cube.OnAfterBuilding = [this](QObject *) { ++builds; };
    }

    // Declared before the cube, so destroyed after it: a cube still attached at the end of a test
    // does not outlive its table.
    TMemTable source;
    TUniCube cube;
    int builds = 0;
};

} // namespace

TEST_F(CubeSourceTest, AttachingAnOpenSourceBuildsOnce)
{
    cube.SetDecisionDataset(&source);
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(cube.DataSet()->active());
    EXPECT_EQ(cube.Dimensions()->GetCubeField(0)->DataType(), ftString);
    cube.SetDecisionDataset(&source); // the same source: nothing
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(cube.BuildMode(), bmNormal);
}

TEST_F(CubeSourceTest, TheCubeFollowsTheSourcesOpenState)
{
    cube.SetDecisionDataset(&source);
    // Taken while the table is open; setData later opens it again with the same rows, which is
    // what sets off the second build.
    const QByteArray packet = source.data();
    source.close();
    // Closing the source closes the result too, without a build.
    EXPECT_FALSE(cube.DataSet()->active());
    EXPECT_EQ(builds, 1);
    source.setData(packet);
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(cube.DataSet()->active());

    // Detached, the cube no longer follows.
    cube.SetDecisionDataset(nullptr);
    source.close();
    source.setData(packet);
    EXPECT_EQ(builds, 2);
}

TEST_F(CubeSourceTest, ShowSummariesRebuildsOnlyWhenItChangesOnAnOpenSource)
{
    cube.SetDecisionDataset(&source);
    cube.SetShowSummaries(true);
    EXPECT_EQ(builds, 2);
    cube.SetShowSummaries(true);
    EXPECT_EQ(builds, 2);
    cube.SetShowSummaries(false);
    EXPECT_EQ(builds, 3);
}

// The road of a cube file: read, then given the source, the cube builds with
// the saved lists of the file.
TEST_F(CubeSourceTest, AReadFileBuildsWithItsSavedFilters)
{
    auto *region = static_cast<TDimensionField *>(cube.Dimensions()->GetCubeField(0));
    region->SavedValues().SetTexts({ u"Αττική"_s, u"Κρήτη"_s });
    region->SavedFilters().SetTexts({ u"κρήτη"_s }); // compared without case
    cube.SetShowSummaries(true);
    // The cube was never attached here, so the file carries the definition, the saved lists and
    // the table's rows without a build before it.
    const QByteArray file = cubeFileBytes(cube, &source);

    TUniCube read;
    TMemTable table;
    readCubeFileBytes(file, u"road.qmx"_s, read, table);
    ASSERT_EQ(read.BuildMode(), bmNormal);
    read.SetDecisionDataset(&table);
    TMemTable *result = read.DataSet();
    ASSERT_TRUE(result->active());
    // One merged Αττική row and the grand total; Κρήτη is filtered out.
    ASSERT_EQ(result->rowCount(), 2);
    result->first();
    EXPECT_EQ(result->fieldByName(u"Region"_s)->asString(), u"Αττική"_s);
    EXPECT_DOUBLE_EQ(result->fieldByName(u"Amount"_s)->asFloat(), 5.0);
    const auto *readRegion = static_cast<TDimensionField *>(read.Dimensions()->GetCubeField(0));
    EXPECT_EQ(readRegion->SavedValues().Texts(), (QStringList { u"Αττική"_s, u"Κρήτη"_s }));
    // The filter keeps its own lower-case spelling through writing, reading and building, though
    // it matched Κρήτη.
    EXPECT_EQ(readRegion->SavedFilters().Texts(), QStringList { u"κρήτη"_s });
}
