// The chart's working cube, without a window: which dimensions a chart
// plots, the definition it re-aggregates the source with, and its build.

#include "cubebuild_fixture.h"

#include "cube/chartcube.h"
#include "cube/cubefields.h"
#include "cube/unicube.h"
#include "platform/base/error.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using cubetest::makeTable;
using cubetest::rowTexts;

namespace {

struct DimensionSpec {
    DimensionSpec(const QString &n, const QString &c, bool a = true, bool s = true, bool o = true,
        const QString &by = QString())
        : name(n)
        , caption(c)
        , active(a)
        , show(s)
        , opened(o)
        , sortBy(by)
    {
    }
    QString name;
    QString caption;
    bool active;
    bool show;
    bool opened;
    QString sortBy;
};

// A cube over a source of sales: Code, Region, Product, Amount.
struct SalesCube {
    std::unique_ptr<TMemTable> source;
    TUniCube cube;

    explicit SalesCube(const std::vector<DimensionSpec> &dimensions,
        const std::vector<cubetest::SourceColumn> &columns = { { u"Code"_s, ftInteger },
            { u"Region"_s, ftString, 40 }, { u"Product"_s, ftString, 40 }, { u"Amount"_s, ftFloat } })
    {
        source = makeTable(columns,
            {
                { 3, u"Πάτρα"_s, u"Λάδι"_s, 30.0 },
                { 1, u"Αθήνα"_s, u"Λάδι"_s, 10.0 },
                { 2, u"Βόλος"_s, u"Κρασί"_s, 2.5 },
                { 1, u"Αθήνα"_s, u"Κρασί"_s, 10.0 },
                { 4, u"Δράμα"_s, u"Λάδι"_s, 37.5 },
            });
        for (const DimensionSpec &spec : dimensions) {
            auto *d = static_cast<TDimensionField *>(cube.Dimensions()->Add());
            d->SetCubeFieldName(spec.name);
            d->SetCubeFieldDisplay(spec.caption);
            d->SetActive(spec.active);
            d->SetShow(spec.show);
            d->SetOpenActive(spec.opened);
            d->SetSortBy(spec.sortBy);
        }
        TCubeField *amount = cube.Summaries()->Add();
        amount->SetCubeFieldName(columns.back().name);
        amount->SetCubeFieldDisplay(u"Ποσό"_s);
        cube.SetDecisionDataset(source.get());
    }

    TDimensionField *dimension(int i) const { return cube.Dimensions()->Dimension(i); }
};

// The flags of the working cube's dimensions: A(ctive) S(how) O(pened)
// F(ilter only), one word per dimension.
QStringList flagsOf(const TUniCube &work)
{
    QStringList words;
    for (int i = 0; i < work.Dimensions()->Count(); ++i) {
        const TDimensionField *d = work.Dimensions()->Dimension(i);
        QString w;
        w += d->Active() ? u'A' : u'-';
        w += d->Show() ? u'S' : u'-';
        w += d->OpenActive() ? u'O' : u'-';
        w += d->filterOnly() ? u'F' : u'-';
        words << w;
    }
    return words;
}

} // namespace

TEST(ChartCube, AxesAreTheDimensionsTheLastBuildShows)
{
    struct Case {
        const char *name;
        std::vector<DimensionSpec> dims;
        int x, z; // positions, -1 for none
        bool third;
    };
    const std::vector<Case> cases = {
        { "X first shown, Z last shown", { { u"Region"_s, u"Περιοχή"_s }, { u"Product"_s, u"Προϊόν"_s } }, 0,
            1, true },
        { "a hidden or unopened dimension is no Z",
            { { u"Region"_s, u"Περιοχή"_s }, { u"Product"_s, u"Προϊόν"_s, true, true, false },
                { u"Code"_s, u"Κωδικός"_s, true, false } },
            0, 0, false },
        { "X alone is its own Z", { { u"Product"_s, u"Προϊόν"_s }, { u"Region"_s, u"Περιοχή"_s, false } }, 0,
            0, false },
        { "a caption equal to X's name is passed over",
            { { u"Region"_s, u"Περιοχή"_s }, { u"Product"_s, u"Προϊόν"_s }, { u"Code"_s, u"Region"_s } }, 0,
            1, true },
        { "X is the first shown, not the first listed",
            { { u"Code"_s, u"Κωδικός"_s, false }, { u"Product"_s, u"Προϊόν"_s },
                { u"Region"_s, u"Περιοχή"_s } },
            1, 2, true },
        { "no shown dimension, no axes", { { u"Region"_s, u"Περιοχή"_s, false } }, -1, -1, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SalesCube sales(c.dims);
        const TChartAxes axes = chartAxes(sales.cube);
        EXPECT_EQ(axes.x, c.x < 0 ? nullptr : sales.dimension(c.x));
        EXPECT_EQ(axes.z, c.z < 0 ? nullptr : sales.dimension(c.z));
        EXPECT_EQ(axes.xName, c.x < 0 ? QString() : sales.dimension(c.x)->CubeFieldName());
        EXPECT_EQ(axes.hasThirdDimension(), c.third);
    }
}

TEST(ChartCube, DefinitionShowsTheAxesKeepsTheGridsOrderAndFilters)
{
    // Region sorted by Code; Product shown in the grid; Amount's summary.
    SalesCube sales({ { u"Code"_s, u"Κωδικός"_s, true, false },
        { u"Region"_s, u"Περιοχή"_s, true, true, true, u"CODE"_s }, { u"Product"_s, u"Προϊόν"_s },
        { u"Unused"_s, u"Άλλο"_s, false } });
    const TChartAxes axes = chartAxes(sales.cube);
    ASSERT_EQ(axes.x, sales.dimension(1));
    ASSERT_EQ(axes.z, sales.dimension(2));

    TUniCube work;
    work.SetBuildMode(bmFull);
    work.SetShowSummaries(true);
    defineChartCube(work, sales.cube, axes, false);
    EXPECT_EQ(flagsOf(work), (QStringList { u"A-O-"_s, u"ASO-"_s, u"ASOF"_s, u"--O-"_s }));
    EXPECT_EQ(work.BuildMode(), bmNormal);
    EXPECT_FALSE(work.ShowSummaries());
    EXPECT_EQ(work.Summaries()->Count(), 1);
    EXPECT_EQ(work.DecisionDataset(), nullptr) << "defining builds nothing";

    defineChartCube(work, sales.cube, axes, true);
    EXPECT_EQ(flagsOf(work), (QStringList { u"A-O-"_s, u"ASO-"_s, u"ASO-"_s, u"--O-"_s }));
    // The definition is the cube's, copied: the cube itself is untouched.
    EXPECT_FALSE(sales.dimension(2)->filterOnly());
    EXPECT_TRUE(sales.dimension(2)->Show());
}

TEST(ChartCube, BuildCountsTheRowsTheGridCountsAndLetsTheSourceGo)
{
    SalesCube sales({ { u"Region"_s, u"Περιοχή"_s }, { u"Product"_s, u"Προϊόν"_s } });
    // Saved filters apply, also those of a dimension the chart does not plot.
    sales.dimension(1)->SavedFilters().Add(u"κρασί"_s);
    sales.cube.BuildCube();
    const TChartAxes axes = chartAxes(sales.cube);

    TUniCube work;
    buildChartCube(work, sales.cube, axes, false);
    EXPECT_EQ(rowTexts(*work.DataSet(), { u"Region"_s, u"Amount"_s }),
        (QStringList { u"Αθήνα | 10"_s, u"Δράμα | 37.5"_s, u"Πάτρα | 30"_s }));
    EXPECT_EQ(work.DecisionDataset(), nullptr);

    // Three dimensions: X only on the first row of its group.
    sales.dimension(1)->SavedFilters().Clear();
    sales.cube.BuildCube();
    buildChartCube(work, sales.cube, chartAxes(sales.cube), true);
    EXPECT_EQ(rowTexts(*work.DataSet(), { u"Region"_s, u"Product"_s, u"Amount"_s }),
        (QStringList { u"Αθήνα | Κρασί | 10"_s, u"<null> | Λάδι | 10"_s, u"Βόλος | Κρασί | 2.5"_s,
            u"Δράμα | Λάδι | 37.5"_s, u"Πάτρα | Λάδι | 30"_s }));

    // Detached: a change of the source's state leaves the chart's rows alone.
    const QByteArray packet = sales.source->data();
    sales.source->close();
    sales.source->setData(packet);
    EXPECT_EQ(work.DataSet()->rowCount(), 5);
}

TEST(ChartCube, FailedBuildPropagatesAndDetaches)
{
    SalesCube sales({ { u"Region"_s, u"Περιοχή"_s }, { u"Product"_s, u"Προϊόν"_s } });
    const TChartAxes axes = chartAxes(sales.cube);
    // Z names a column the source does not have (the file changed since).
    sales.dimension(1)->SetCubeFieldName(u"Missing"_s);
    TUniCube work;
    EXPECT_THROW(buildChartCube(work, sales.cube, axes, true), EZyrError);
    EXPECT_EQ(work.DecisionDataset(), nullptr);
    // The next one over a sound definition builds.
    sales.dimension(1)->SetCubeFieldName(u"Product"_s);
    EXPECT_NO_THROW(buildChartCube(work, sales.cube, axes, false));
    EXPECT_EQ(work.DataSet()->rowCount(), 4);
}

// The cube finds its fields by their names with the ASCII letters folded
// only; the source finds its columns with every letter folded. The chart
// follows both: X is the dimension the build made its first column from,
// and a SortBy names the dimension the cube's own look-up finds.
TEST(ChartCube, ChartAndCubeAgreeOnWhichFieldANameMeans)
{
    const std::vector<cubetest::SourceColumn> greekColumns = { { u"Κωδικός"_s, ftInteger },
        { u"Περιοχή"_s, ftString, 40 }, { u"Προϊόν"_s, ftString, 40 }, { u"Ποσό"_s, ftFloat } };
    {
        SCOPED_TRACE("a Greek name in capitals over its column");
        SalesCube sales({ { u"ΠΕΡΙΟΧΉ"_s, u"Περιοχές"_s }, { u"ΠΡΟΪΌΝ"_s, u"Προϊόντα"_s } }, greekColumns);
        ASSERT_NE(sales.cube.FirstDimensionField(), nullptr);
        EXPECT_EQ(sales.cube.FirstDimensionField()->fieldName(), u"Περιοχή"_s);
        EXPECT_EQ(sales.cube.FindDimension(u"Περιοχή"_s), nullptr) << "not the cube's name for it";
        const TChartAxes axes = chartAxes(sales.cube);
        EXPECT_EQ(axes.x, sales.dimension(0));
        EXPECT_EQ(axes.z, sales.dimension(1));
        TUniCube work;
        buildChartCube(work, sales.cube, axes, false);
        EXPECT_EQ(rowTexts(*work.DataSet(), { u"Περιοχή"_s, u"Ποσό"_s }),
            (QStringList { u"Αθήνα | 20"_s, u"Βόλος | 2.5"_s, u"Δράμα | 37.5"_s, u"Πάτρα | 30"_s }));
    }
    {
        SCOPED_TRACE("a SortBy the cube does not resolve orders neither the grid nor the chart");
        // "κωδικός" and "ΚΩΔΙΚΌΣ" differ outside the ASCII letters: for the
        // cube the SortBy names no dimension, so the switched-off code does
        // not order (or split) the regions.
        SalesCube sales({ { u"ΚΩΔΙΚΌΣ"_s, u"Κωδικός"_s, false, false },
                            { u"Περιοχή"_s, u"Περιοχή"_s, true, true, true, u"κωδικός"_s } },
            greekColumns);
        const QStringList grid = rowTexts(*sales.cube.DataSet(), { u"Περιοχή"_s, u"Ποσό"_s });
        TUniCube work;
        buildChartCube(work, sales.cube, chartAxes(sales.cube), false);
        EXPECT_EQ(flagsOf(work), (QStringList { u"--O-"_s, u"ASO-"_s }));
        EXPECT_EQ(rowTexts(*work.DataSet(), { u"Περιοχή"_s, u"Ποσό"_s }), grid);
    }
    {
        SCOPED_TRACE("a SortBy the cube resolves orders both");
        SalesCube sales({ { u"Code"_s, u"Κωδικός"_s, true, false },
            { u"Region"_s, u"Περιοχή"_s, true, true, true, u"CODE"_s } });
        const QStringList grid = rowTexts(*sales.cube.DataSet(), { u"Region"_s, u"Amount"_s });
        EXPECT_EQ(
            grid, (QStringList { u"Αθήνα | 20"_s, u"Βόλος | 2.5"_s, u"Πάτρα | 30"_s, u"Δράμα | 37.5"_s }));
        TUniCube work;
        buildChartCube(work, sales.cube, chartAxes(sales.cube), false);
        EXPECT_EQ(rowTexts(*work.DataSet(), { u"Region"_s, u"Amount"_s }), grid);
    }
}
