/*
 * Drives a chart view over small cubes and checks the series, labels, axes and menu it produces. A
 * fixture joins a table in memory, a cube, a chart and the view; a test then sets the options it
 * needs and calls SetActive(true), which loads and draws. Much of the checking turns on
 * ReloadCount(), which tells a change that loads rows again from one that redraws from the rows
 * already loaded. The popup menu exists only after the first drawing, so tests activate the view
 * before they look for an action.
 */
#include "views/chartview.h"

#include "cube/cubefields.h"
#include "cube/unicube.h"
#include "platform/base/error.h"
#include "platform/chart/chartwidget.h"
#include "platform/table/memtable.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The rows further down are written as plain brace lists, so the order of these members is part of
// how they read.
struct SaleRow {
    QString region;
    QString product;
    double amount;
    int qty;
};

// A cube over Region, Product, Amount and Qty. Region ("Περιοχή") is the
// first dimension and so the X of the chart; Product ("Προϊόν") the Z.
struct ChartCube {
    // Declared before the cube, which is given its address. Members are destroyed in reverse
    // order, so the table outlives the cube.
    TMemTable source;
    TUniCube cube;

    explicit ChartCube(const std::vector<SaleRow> &rows, bool productActive = true)
    {
        source.addField(u"Region"_s, ftString, 40);
        source.addField(u"Product"_s, ftString, 40);
        source.addField(u"Amount"_s, ftFloat);
        source.addField(u"Qty"_s, ftInteger);
        source.createDataSet();
        // beginBulk() gives the index of the first new row, and the rows are then written by
        // index. The column numbers 0 to 3 follow the order of the addField() calls above and must
        // change with it.
        const int first = source.beginBulk(int(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const int row = first + int(i);
            source.setString(0, row, rows[i].region);
            source.setString(1, row, rows[i].product);
            source.setReal(2, row, rows[i].amount);
            source.setInteger(3, row, rows[i].qty);
        }
        source.endBulk();

        addDimension(u"Region"_s, u"Περιοχή"_s, true);
        addDimension(u"Product"_s, u"Προϊόν"_s, productActive);
        // The two decimals are what later tests see in labels such as "20,00".
        addSummary(u"Amount"_s, u"Ποσό"_s)->SetDecimals(2);
        addSummary(u"Qty"_s, u"Τεμάχια"_s);
        cube.SetDecisionDataset(&source);
    }

    void addDimension(const QString &name, const QString &display, bool active)
    {
        // The new entry is looked up again by its index, to reach it through the pointer that
        // Dimension() returns.
        auto *d = cube.Dimensions()->Dimension(cube.Dimensions()->IndexOf(cube.Dimensions()->Add()));
        d->SetCubeFieldName(name);
        d->SetCubeFieldDisplay(display);
        d->SetActive(active);
    }
    // Returns the new summary so that the caller can set more on it, as the constructor does with
    // SetDecimals(2) for the amount.
    TSummaryField *addSummary(const QString &name, const QString &display)
    {
        auto *s = cube.Summaries()->Summary(cube.Summaries()->IndexOf(cube.Summaries()->Add()));
        s->SetCubeFieldName(name);
        s->SetCubeFieldDisplay(display);
        return s;
    }
};

// Four regions, each sold once (Product switched off: two dimensions only).
std::vector<SaleRow> fourRegions()
{
    // Αθήνα has two rows, so its amount is 10 + 10 = 20 and its quantity 1 + 2 = 3. Πάτρα comes
    // first here but last on the chart, so tests that use these rows see grouping as well as
    // sorting.
    return {
        { u"Πάτρα"_s, u"Λάδι"_s, 30, 3 },
        { u"Αθήνα"_s, u"Λάδι"_s, 10, 1 },
        { u"Βόλος"_s, u"Κρασί"_s, 2.5, 7 },
        { u"Αθήνα"_s, u"Κρασί"_s, 10, 2 },
        { u"Δράμα"_s, u"Λάδι"_s, 37.5, 4 },
    };
}

// Three regions and two products; Πάτρα sells only oil.
std::vector<SaleRow> regionsByProduct()
{
    // The amounts per region are 10 + 20 = 30 for Αθήνα, 5 + 1.5 = 6.5 for Βόλος and 7 for Πάτρα.
    // The missing pair of Πάτρα and Κρασί leaves a gap in one Z series.
    return {
        { u"Αθήνα"_s, u"Λάδι"_s, 10, 1 },
        { u"Αθήνα"_s, u"Κρασί"_s, 20, 2 },
        { u"Βόλος"_s, u"Κρασί"_s, 5, 3 },
        { u"Βόλος"_s, u"Λάδι"_s, 1.5, 4 },
        { u"Πάτρα"_s, u"Λάδι"_s, 7, 5 },
    };
}

// The part of a chart point that the tests compare; whether a point carries a mark is checked
// separately.
struct Point {
    double x;
    double y;
    QString label;
};

std::vector<Point> pointsOf(const TChartSeries *series)
{
    std::vector<Point> points;
    for (const TChartPoint &p : series->Points())
        points.push_back({ p.x, p.y, p.label });
    return points;
}

// The ASSERT on the size protects the indexing below it. A failed ASSERT leaves this helper only,
// so the calling test runs on.
void expectPoints(const TChartSeries *series, const std::vector<Point> &expected)
{
    ASSERT_NE(series, nullptr);
    const std::vector<Point> actual = pointsOf(series);
    ASSERT_EQ(actual.size(), expected.size()) << series->Name().toStdString();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(actual[i].x, expected[i].x) << "point " << i;
        EXPECT_DOUBLE_EQ(actual[i].y, expected[i].y) << "point " << i;
        EXPECT_EQ(actual[i].label, expected[i].label) << "point " << i;
    }
}

// Searches depth first and returns the first match in menu order. An action without a submenu
// passes a null menu to the inner call, which ends the recursion there.
QAction *findAction(QMenu *menu, const QString &text)
{
    if (!menu)
        return nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (QAction *inner = findAction(action->menu(), text))
            return inner;
    }
    return nullptr;
}

// Looks the action up anew on each call, so no pointer is kept across a redraw. Before the first
// drawing the menu is null, the search finds nothing and the ASSERT fails.
void trigger(TChartView &view, const QString &text)
{
    QAction *action = findAction(view.PopupMenu(), text);
    ASSERT_NE(action, nullptr) << text.toStdString();
    action->trigger();
}

// The view comes last and is therefore destroyed first, while its chart and cube still exist. The
// constructor leaves the view inactive, so a test can set style and form before the first drawing.
struct Fixture {
    ChartCube data;
    TChart chart;
    TChartView view;

    explicit Fixture(const std::vector<SaleRow> &rows, bool productActive = true)
        : data(rows, productActive)
    {
        view.SetMasterChart(&chart);
        view.SetUniCube(&data.cube);
        view.SetYSummary(u"Amount"_s);
    }
};

// Bars in two dimensions give each region a series of its own with a single point. The points
// still take the positions 1 to 4, so the bars stand side by side.
TEST(ChartView, TwoDimsBarsOneSeriesPerMember)
{
    Fixture f(fourRegions(), false);
    f.view.SetDefSeriesStyle(gsBar);
    f.view.SetActive(true);

    const TChartModel &m = f.chart.Model();
    const std::vector<Point> expected
        = { { 1, 20, u"Αθήνα"_s }, { 2, 2.5, u"Βόλος"_s }, { 3, 37.5, u"Δράμα"_s }, { 4, 30, u"Πάτρα"_s } };
    ASSERT_EQ(m.SeriesCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const TChartSeries *s = m.Series(i);
        EXPECT_EQ(s->Kind(), skBar);
        EXPECT_EQ(s->Title(), expected[size_t(i)].label);
        expectPoints(s, { expected[size_t(i)] });
    }
    EXPECT_EQ(m.LegendStyle(), lsValues);
    EXPECT_FALSE(m.LegendVisible());
    EXPECT_TRUE(m.LeftAxisAutomatic());
    // The style was set before the view became active, so the one load belongs to SetActive(true).
    EXPECT_EQ(f.view.ReloadCount(), 1);
}

// The same data as for the bars, but a line or an area has to join its points, so the four of them
// share one series. With no single region to name it, the series takes the caption of the summary.
TEST(ChartView, TwoDimsLinesAndAreasJoinTheirPoints)
{
    const struct {
        TGraphStyle style;
        TChartSeriesKind kind;
    } cases[] = { { gsLine, skLine }, { gsArea, skArea } };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.style));
        Fixture f(fourRegions(), false);
        f.view.SetDefSeriesStyle(c.style);
        f.view.SetActive(true);
        ASSERT_EQ(f.chart.SeriesCount(), 1);
        const TChartSeries *s = f.chart.Series(0);
        EXPECT_EQ(s->Kind(), c.kind);
        EXPECT_EQ(s->Title(), u"Ποσό"_s) << "named after the summary";
        expectPoints(s,
            { { 1, 20, u"Αθήνα"_s }, { 2, 2.5, u"Βόλος"_s }, { 3, 37.5, u"Δράμα"_s },
                { 4, 30, u"Πάτρα"_s } });
        EXPECT_EQ(f.chart.Model().LegendStyle(), lsValues);
    }
}

TEST(ChartView, UnopenedDimensionIsNoThirdDimension)
{
    // Product is shown but not opened: it takes no part in the build, so the
    // chart keeps to two dimensions rather than drawing empty Z series.
    Fixture f(regionsByProduct());
    // The change is made before the build and before the first drawing, so the view never sees
    // Product opened.
    f.data.cube.FindDimension(u"Product"_s)->SetOpenActive(false);
    f.data.cube.BuildCube();
    f.view.SetThreeDims(true);
    f.view.SetDefSeriesStyle(gsBar);
    f.view.SetActive(true);
    // The count alone proves little: three dimensions would also give three series, namely the
    // totals, Κρασί and Λάδι. The name and the single point of the first series decide it.
    ASSERT_EQ(f.chart.SeriesCount(), 3);
    EXPECT_NE(f.chart.Series(0)->Name(), u"TotSeries"_s);
    expectPoints(f.chart.Series(0), { { 1, 30, u"Αθήνα"_s } });
}

// Checks the label and the title of each bar. The last case shows the order of the two steps: the
// handler gets the bare "Αθήνα" and returns "<Αθήνα>", and the value is added after that, giving
// "<Αθήνα> :20,00".
TEST(ChartView, TwoDimsLabels)
{
    struct Case {
        const char *name;
        bool seeSubTotals;
        bool rewrite;
        std::vector<QString> labels;
    };
    const std::vector<Case> cases = {
        { "plain", false, false, { u"Αθήνα"_s, u"Βόλος"_s, u"Δράμα"_s, u"Πάτρα"_s } },
        { "subtotals", true, false,
            { u"Αθήνα :20,00"_s, u"Βόλος :2,50"_s, u"Δράμα :37,50"_s, u"Πάτρα :30,00"_s } },
        { "rewritten then subtotals", true, true,
            { u"<Αθήνα> :20,00"_s, u"<Βόλος> :2,50"_s, u"<Δράμα> :37,50"_s, u"<Πάτρα> :30,00"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(fourRegions(), false);
        f.view.SetDefSeriesStyle(gsBar);
        f.view.SetSeeSubTotals(c.seeSubTotals);
        // Collects the field name of each call of the handler, to count the calls afterwards.
        QStringList fields;
        if (c.rewrite)
            f.view.OnGetLabel = [&](QObject *sender, const QString &field, QString &label) {
                EXPECT_EQ(sender, &f.view);
                fields << field;
                label = u'<' + label + u'>';
            };
        f.view.SetActive(true);
        ASSERT_EQ(f.chart.SeriesCount(), int(c.labels.size()));
        for (int i = 0; i < f.chart.SeriesCount(); ++i) {
            EXPECT_EQ(f.chart.Series(i)->XLabel(0), c.labels[size_t(i)]);
            EXPECT_EQ(f.chart.Series(i)->Title(), c.labels[size_t(i)]);
        }
        if (c.rewrite) {
            // One call for each of the four regions, each with the name of the X field and not its
            // caption.
            EXPECT_EQ(fields, QStringList(4, u"Region"_s));
        }
    }
}

TEST(ChartView, PieInThreeDimsDrawsTwoDimsWithPercentages)
{
    // The amounts add up to 90, so 10 is 11,11%, 20 is 22,22% and each 30 is 33,33%.
    Fixture f({ { u"Α"_s, u"x"_s, 10, 1 }, { u"Β"_s, u"x"_s, 20, 1 }, { u"Γ"_s, u"y"_s, 30, 1 },
        { u"Δ"_s, u"y"_s, 30, 1 } });
    f.view.SetThreeDims(true);
    // The view is activated before the style is set and the menu used, since trigger() needs the
    // menu that the first drawing makes.
    f.view.SetActive(true);
    f.view.SetDefSeriesStyle(gsPie);
    trigger(f.view, u"Ένδειξη %"_s);
    EXPECT_TRUE(f.view.Percent());

    ASSERT_EQ(f.chart.SeriesCount(), 1);
    const TChartSeries *pie = f.chart.Series(0);
    EXPECT_EQ(pie->Kind(), skPie);
    // The positions of a pie start at 0, while those of the other styles start at 1. The values
    // stay the plain amounts; the percentages appear only in the labels.
    expectPoints(pie,
        { { 0, 10, u"Α 11,11%"_s }, { 1, 20, u"Β 22,22%"_s }, { 2, 30, u"Γ 33,33%"_s },
            { 3, 30, u"Δ 33,33%"_s } });
}

// Sums that floating point cannot hold exactly show as the grid shows
// them: the summary's number format in the user's locale, no noise.
TEST(ChartView, LabelsShowValuesAsTheGridDoes)
{
    // In binary floating point 0.1 + 0.2 is slightly more than 0.3, and Βόλος must still read
    // "0,30". The sum for Αθήνα is 5182094.8 + 0.02 = 5182094.82.
    Fixture f({ { u"Αθήνα"_s, u"Λάδι"_s, 5182094.8, 1 }, { u"Αθήνα"_s, u"Κρασί"_s, 0.02, 1 },
                  { u"Βόλος"_s, u"Λάδι"_s, 0.1, 1 }, { u"Βόλος"_s, u"Κρασί"_s, 0.2, 1 } },
        false);
    f.view.SetDefSeriesStyle(gsBar);
    f.view.SetSeeSubTotals(true);
    f.view.SetActive(true);
    ASSERT_EQ(f.chart.SeriesCount(), 2);
    EXPECT_EQ(f.chart.Series(0)->XLabel(0), u"Αθήνα :5.182.094,82"_s);
    EXPECT_EQ(f.chart.Series(1)->XLabel(0), u"Βόλος :0,30"_s);
    {
        // The default locale is shared by the whole process, so it is saved and put back for the
        // tests that follow. The check in between is an EXPECT, because a failing ASSERT would
        // return before the locale is restored.
        const QLocale greek = QLocale();
        QLocale::setDefault(QLocale::c());
        // A redraw is enough to pick up the new locale, so the label is written again from the
        // value at each drawing.
        f.view.Redraw();
        EXPECT_EQ(f.chart.Series(0)->XLabel(0), u"Αθήνα :5,182,094.82"_s);
        QLocale::setDefault(greek);
    }
}

// The chart counts the rows the grid counts: a filter on another shown
// dimension drops rows from the chart too, without splitting its bars.
TEST(ChartView, OtherShownDimensionsFilterTheChartAsTheGrid)
{
    Fixture f(fourRegions(), true);
    // The saved filter takes the rows of Κρασί out. Αθήνα falls from 20 to 10, and Βόλος, which
    // sold nothing else, disappears from the chart.
    f.data.cube.FindDimension(u"Product"_s)->SavedFilters().Add(u"Κρασί"_s);
    f.data.cube.BuildCube();
    f.view.SetDefSeriesStyle(gsBar);
    f.view.SetActive(true);
    QStringList bars;
    for (int i = 0; i < f.chart.SeriesCount(); ++i)
        bars << f.chart.Series(i)->XLabel(0) + u'=' + QString::number(f.chart.Series(i)->YValue(0));
    EXPECT_EQ(bars, (QStringList { u"Αθήνα=10"_s, u"Δράμα=37.5"_s, u"Πάτρα=30"_s }));
    // The working cube shows only X; Product only filtered.
    const TMemTable *table = f.view.ChartTable();
    // One record for each remaining region. If Product were a shown dimension of the working cube,
    // it could split the regions into more rows.
    EXPECT_EQ(table->recordCount(), 3);
}

TEST(ChartView, ThreeDimsTotalsAndZSeries)
{
    Fixture f(regionsByProduct());
    f.view.SetThreeDims(true);
    f.view.SetDefSeriesStyle(gsBar);
    f.view.SetShowAutoTitle(true);
    f.view.SetActive(true);

    // The total series and one series for each of the two products.
    ASSERT_EQ(f.chart.SeriesCount(), 3);
    const TChartSeries *total = f.chart.Series(0);
    EXPECT_EQ(total->Name(), u"TotSeries"_s);
    EXPECT_EQ(total->Kind(), skBar);
    EXPECT_EQ(total->BarStyle(), bsArrow);
    EXPECT_EQ(total->Title(), u"Σύνολο: "_s);
    // The total series holds two points at each position: first one of height 0 that names the
    // region, then one with the region's sum. The last sum is labelled "Total 7,00" while the
    // others begin with "Σύνολο: ", and the comparison is exact, so both spellings matter.
    expectPoints(total,
        { { 1, 0, u"Αθήνα"_s }, { 2, 0, u"Βόλος"_s }, { 3, 0, u"Πάτρα"_s }, { 1, 30, u"Σύνολο: 30,00"_s },
            { 2, 6.5, u"Σύνολο: 6,50"_s }, { 3, 7, u"Total 7,00"_s } });

    // Z series follow the saved values of Product, in their order.
    const QStringList saved = f.data.cube.FindDimension(u"Product"_s)->SavedValues().Texts();
    ASSERT_EQ(saved, (QStringList { u"Κρασί"_s, u"Λάδι"_s }));
    const TChartSeries *wine = f.chart.Series(1);
    const TChartSeries *oil = f.chart.Series(2);
    EXPECT_EQ(wine->Name(), u"Κρασί"_s);
    EXPECT_EQ(oil->Name(), u"Λάδι"_s);
    // Πάτρα has no Κρασί, so this series ends at position 2. Each point keeps the position of its
    // region, as the oil series shows with its point at 3.
    expectPoints(wine, { { 1, 20, u"Κρασί"_s }, { 2, 5, u"Κρασί"_s } });
    expectPoints(oil, { { 1, 10, u"Λάδι"_s }, { 2, 1.5, u"Λάδι"_s }, { 3, 7, u"Λάδι"_s } });
    EXPECT_EQ(f.chart.Model().LegendStyle(), lsSeries);

    EXPECT_EQ(f.chart.Model().TitleText(), u"X: Περιοχή Y: Ποσό Z: Προϊόν"_s);
    EXPECT_EQ(f.chart.Model().TitleAlignment(), Qt::AlignLeft);
}

// The cube finds a field by its name with the ASCII letters folded only,
// the source a column with every letter folded: a dimension named in Greek
// capitals over its column is X for the chart as for the build, and its
// caption titles the chart (the cube's FindDimension does not take the
// column's name for it).
TEST(ChartView, ChartAndCubeAgreeOnWhichFieldANameMeans)
{
    // Built by hand and not with ChartCube, because the names of the columns and of the dimensions
    // have to differ in case.
    TMemTable source;
    source.addField(u"Περιοχή"_s, ftString, 40);
    source.addField(u"Προϊόν"_s, ftString, 40);
    source.addField(u"Ποσό"_s, ftFloat);
    source.createDataSet();
    for (const SaleRow &r : regionsByProduct()) {
        source.append();
        source.fieldByName(u"Περιοχή"_s)->setAsString(r.region);
        source.fieldByName(u"Προϊόν"_s)->setAsString(r.product);
        source.fieldByName(u"Ποσό"_s)->setAsFloat(r.amount);
        source.post();
    }
    TUniCube cube;
    // Each pair holds the dimension's name in capitals and its caption. The captions are plurals,
    // unlike the column names, so the title shows which of the two was used.
    for (const auto &[name, caption] :
        { std::pair { u"ΠΕΡΙΟΧΉ"_s, u"Περιοχές"_s }, std::pair { u"ΠΡΟΪΌΝ"_s, u"Προϊόντα"_s } }) {
        TCubeField *d = cube.Dimensions()->Add();
        d->SetCubeFieldName(name);
        d->SetCubeFieldDisplay(caption);
    }
    TCubeField *amount = cube.Summaries()->Add();
    amount->SetCubeFieldName(u"Ποσό"_s);
    amount->SetCubeFieldDisplay(u"Αξία"_s);
    cube.SetDecisionDataset(&source);
    // Checks the premise of the test: the name of the source column does not lead back to the
    // dimension through FindDimension(). If it did, the rest would prove nothing.
    ASSERT_EQ(cube.FindDimension(cube.FirstDimensionField()->fieldName()), nullptr);

    TChart chart;
    TChartView view;
    view.SetMasterChart(&chart);
    view.SetUniCube(&cube);
    view.SetYSummary(u"Ποσό"_s);
    view.SetThreeDims(true);
    view.SetDefSeriesStyle(gsBar);
    view.SetShowAutoTitle(true);
    view.SetActive(true);
    EXPECT_EQ(chart.Model().TitleText(), u"X: Περιοχές Y: Αξία Z: Προϊόντα"_s);
    ASSERT_EQ(chart.SeriesCount(), 3);
    EXPECT_EQ(chart.Series(1)->Name(), u"Κρασί"_s);
    EXPECT_EQ(chart.Series(2)->Name(), u"Λάδι"_s);
    expectPoints(chart.Series(2), { { 1, 10, u"Λάδι"_s }, { 2, 1.5, u"Λάδι"_s }, { 3, 7, u"Λάδι"_s } });
}

// In three dimensions the marks write values in the summary's display
// format, as the grid does; a group's zero-height total point names its
// group on the axis and carries no "0" mark; no mark covers another.
TEST(ChartView, ThreeDimsMarksUseTheDisplayFormatAndNeverOverlap)
{
    // Αθήνα adds up to 279379.8 + 633111.05 = 912490.85, a value looked for among the marks below.
    // The single sale of Πάτρα is 0, so that group has a sum of zero as well as a naming point of
    // zero height.
    Fixture f({ { u"Αθήνα"_s, u"Λάδι"_s, 279379.8, 1 }, { u"Αθήνα"_s, u"Κρασί"_s, 633111.05, 2 },
        { u"Βόλος"_s, u"Κρασί"_s, 5, 3 }, { u"Βόλος"_s, u"Λάδι"_s, 1.5, 4 },
        { u"Πάτρα"_s, u"Λάδι"_s, 0, 5 } });
    f.view.SetThreeDims(true);
    f.view.SetDefSeriesStyle(gsBar);
    f.view.SetActive(true);
    trigger(f.view, u"Ετικέτες"_s);
    ASSERT_EQ(f.chart.SeriesCount(), 3);
    for (int i = 0; i < f.chart.SeriesCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(f.chart.Series(i)->MarksVisible());
        EXPECT_EQ(f.chart.Series(i)->ValueText(279379.8), u"279.379,80"_s);
        EXPECT_EQ(f.chart.Series(i)->ValueText(912490.85), u"912.490,85"_s);
    }
    // The total series: three zero-height points that only name their
    // groups, then the groups' sums, which keep their marks.
    const TChartSeries *total = f.chart.Series(0);
    // Guards the access to points 3 to 5 in the loop below.
    ASSERT_EQ(total->Count(), 6);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(total->YValue(i), 0);
        EXPECT_FALSE(total->Point(i).mark) << i;
        // This includes the sum of Πάτρα at index 5: it is 0, yet it keeps its mark. Height alone
        // therefore does not decide whether a point is marked.
        EXPECT_TRUE(total->Point(i + 3).mark) << i;
    }

    // The marks are read from the layout of the last painting, so the chart has to be rendered
    // first. The fixed size keeps the overlap check from depending on a default window size.
    f.chart.resize(700, 450);
    QImage image(f.chart.size(), QImage::Format_ARGB32);
    f.chart.render(&image);
    const auto &marks = f.chart.LastLayout().Marks();
    QStringList texts;
    for (const auto &m : marks)
        texts << m.text;
    EXPECT_TRUE(texts.contains(u"279.379,80"_s)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"912.490,85"_s)) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(u"0"_s)) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(u"279379,8"_s));
    // The inner loop starts at a + 1, so each pair is compared once and no mark is compared with
    // itself.
    for (size_t a = 0; a < marks.size(); ++a)
        for (size_t b = a + 1; b < marks.size(); ++b)
            EXPECT_FALSE(marks[a].rect.intersects(marks[b].rect))
                << marks[a].text.toStdString() << " / " << marks[b].text.toStdString();
}

// "Πεδίο συνόλου" ticks the summary the chart shows.
TEST(ChartView, SummaryMenuTicksTheChartedSummary)
{
    Fixture f(fourRegions(), false);
    f.view.SetDefSeriesStyle(gsBar);
    f.view.SetActive(true);
    QAction *amount = findAction(f.view.PopupMenu(), u"Ποσό"_s);
    QAction *qty = findAction(f.view.PopupMenu(), u"Τεμάχια"_s);
    ASSERT_TRUE(amount && qty);
    // Captures the two pointers by reference, so it reads whichever actions they point to at the
    // time of the call.
    auto ticked = [&] {
        QStringList names;
        for (const QAction *a : { amount, qty })
            if (a->isChecked())
                names << a->text();
        return names.join(u',');
    };
    EXPECT_TRUE(amount->isCheckable());
    EXPECT_EQ(ticked(), u"Ποσό"_s);
    trigger(f.view, u"Τεμάχια"_s);
    // The drawing caused by the trigger fills the summary submenu again, so the earlier action
    // pointers must not be used any more.
    amount = findAction(f.view.PopupMenu(), u"Ποσό"_s);
    qty = findAction(f.view.PopupMenu(), u"Τεμάχια"_s);
    EXPECT_EQ(ticked(), u"Τεμάχια"_s);
    // Written without a redraw: the tick follows when the submenu opens.
    f.view.SetYSummary(u"amount"_s);
    QAction *submenu = findAction(f.view.PopupMenu(), u"Πεδίο συνόλου"_s);
    ASSERT_TRUE(submenu && submenu->menu());
    // The signal is sent by hand, which runs what is tied to the opening of the submenu without
    // showing a menu on the screen.
    emit submenu->menu()->aboutToShow();
    EXPECT_EQ(ticked(), u"Ποσό"_s);
}

TEST(ChartView, ZValueOutsideSavedListCountsInTotalOnly)
{
    Fixture f(regionsByProduct());
    TDimensionField *product = f.data.cube.FindDimension(u"Product"_s);
    // Removes Κρασί from the saved list alone; the rows of the source stay as they are.
    product->SavedValues().Delete(product->SavedValues().IndexOf(u"Κρασί"_s));
    f.view.SetThreeDims(true);
    f.view.SetActive(true);

    ASSERT_EQ(f.chart.SeriesCount(), 2);
    EXPECT_EQ(f.chart.Series(1)->Name(), u"Λάδι"_s);
    expectPoints(f.chart.Series(1), { { 1, 10, u"Λάδι"_s }, { 2, 1.5, u"Λάδι"_s }, { 3, 7, u"Λάδι"_s } });
    const TChartSeries *total = f.chart.Series(0);
    ASSERT_EQ(total->Count(), 6);
    // Points 0 to 2 name the regions and the sums follow. 30 and 6.5 still include the 20 and 5 of
    // Κρασί, so a chart may show totals higher than the sum of its Z series.
    EXPECT_DOUBLE_EQ(total->YValue(3), 30);
    EXPECT_DOUBLE_EQ(total->YValue(4), 6.5);
    EXPECT_DOUBLE_EQ(total->YValue(5), 7);
}

TEST(ChartView, SummaryChangeRedrawsFromLoadedTable)
{
    Fixture f(fourRegions(), false);
    f.view.SetDefSeriesStyle(gsBar);
    f.view.SetActive(true);
    ASSERT_EQ(f.view.ReloadCount(), 1);

    // A change of the source the cube was not rebuilt for: only a reload sees it.
    f.data.source.first();
    f.data.source.edit();
    f.data.source.fieldByName(u"Amount"_s)->setAsFloat(1000);
    f.data.source.fieldByName(u"Qty"_s)->setAsInteger(100);
    f.data.source.post();

    auto ys = [&] {
        std::vector<double> values;
        for (int i = 0; i < f.chart.SeriesCount(); ++i)
            values.push_back(f.chart.Series(i)->YValue(0));
        return values;
    };
    trigger(f.view, u"Τεμάχια"_s);
    EXPECT_EQ(f.view.YSummary(), u"Qty"_s);
    // The quantities by region are 1 + 2 = 3, 7, 4 and 3. The final 3 is the old quantity of
    // Πάτρα, so the redraw used the loaded table, which holds both summaries.
    EXPECT_EQ(ys(), (std::vector<double> { 3, 7, 4, 3 }));
    trigger(f.view, u"Ποσό"_s);
    EXPECT_EQ(ys(), (std::vector<double> { 20, 2.5, 37.5, 30 }));
    EXPECT_EQ(f.view.ReloadCount(), 1);

    // Writing YSummary alone neither reloads nor redraws.
    f.view.SetYSummary(u"Qty"_s);
    EXPECT_EQ(ys(), (std::vector<double> { 20, 2.5, 37.5, 30 }));

    // Switching the view off and on loads the rows again, and now the 100 appears. The summary
    // written a moment earlier takes effect in the same drawing.
    f.view.SetActive(false);
    f.view.SetActive(true);
    EXPECT_EQ(f.view.ReloadCount(), 2);
    EXPECT_EQ(ys(), (std::vector<double> { 3, 7, 4, 100 }));
}

TEST(ChartView, DrawingNeedsChartAndCube)
{
    struct Case {
        bool chart;
        bool cube;
        QString message;
    };
    const std::vector<Case> cases = {
        { false, true, u"***You must set Chart***"_s },
        { true, false, u"***You must set UniCube***"_s },
        { false, false, u"***You must set Chart***"_s },
    };
    for (const Case &c : cases) {
        Fixture f(fourRegions(), false);
        // A series put there beforehand shows how far the drawing got before it failed.
        f.chart.AddSeries(skLine, u"kept"_s);
        f.view.SetMasterChart(c.chart ? &f.chart : nullptr);
        f.view.SetUniCube(c.cube ? &f.data.cube : nullptr);
        try {
            f.view.SetActive(true);
            ADD_FAILURE() << "no error for " << c.message.toStdString();
        } catch (const EZyrError &error) {
            EXPECT_EQ(error.message(), c.message);
        }
        // A drawing that fails on a missing chart or cube does not make the menu either.
        EXPECT_EQ(f.view.PopupMenu(), nullptr);
        if (c.chart) {
            EXPECT_EQ(f.chart.SeriesCount(), 0); // cleared, nothing drawn
        } else {
            // The view no longer held this chart, so its series must still be there.
            EXPECT_EQ(f.chart.SeriesCount(), 1);
        }
    }
}

TEST(ChartView, DestroyedChartOrCubeIsForgotten)
{
    // Held by pointer so that the chart can be destroyed while the view lives on. The view is
    // declared last and so goes before the cube at the end of the test.
    auto data = std::make_unique<ChartCube>(fourRegions(), false);
    auto chart = std::make_unique<TChart>();
    TChartView view;
    view.SetMasterChart(chart.get());
    view.SetUniCube(&data->cube);
    view.SetYSummary(u"Amount"_s);
    view.SetActive(true);
    chart.reset();
    EXPECT_EQ(view.MasterChart(), nullptr);
    // A view without its chart has nothing to draw: the cube still builds.
    EXPECT_NO_THROW(data->cube.BuildCube());
    // Still the one load of SetActive(true): the build after the chart was gone added none.
    EXPECT_EQ(view.ReloadCount(), 1);
}

TEST(ChartView, ReloadsOnceAfterEveryBuildOnceItHasDrawn)
{
    Fixture f(fourRegions(), false);
    std::vector<int> reloadsSeen;
    // Records the load count at the moment the handler runs, which shows whether the view had
    // already followed the build.
    f.data.cube.OnAfterBuilding = [&](QObject *sender) {
        EXPECT_EQ(sender, &f.data.cube);
        reloadsSeen.push_back(f.view.ReloadCount());
    };
    f.data.cube.BuildCube();
    EXPECT_EQ(reloadsSeen, (std::vector<int> { 0 })) << "a view that never drew takes no part";

    f.view.SetDefSeriesStyle(gsBar);
    f.view.SetActive(true);
    EXPECT_EQ(f.view.ReloadCount(), 1);
    f.data.cube.BuildCube();
    // The view follows the build before the cube's own handler runs.
    EXPECT_EQ(reloadsSeen, (std::vector<int> { 0, 2 }));
    EXPECT_EQ(f.view.ReloadCount(), 2);
    EXPECT_EQ(f.chart.SeriesCount(), 4);

    // Another view on the same cube, gone again, leaves this one and the
    // cube's handler as they were.
    {
        // The inner block destroys the second view and its chart before the next build.
        TChart otherChart;
        TChartView other;
        other.SetMasterChart(&otherChart);
        other.SetUniCube(&f.data.cube);
        other.SetYSummary(u"Amount"_s);
        other.SetActive(true);
    }
    f.data.cube.BuildCube();
    // A single new entry, with the count one higher: activating the second view did not build the
    // cube, and its destruction did not cut the first view off from it.
    EXPECT_EQ(reloadsSeen, (std::vector<int> { 0, 2, 3 }));
    EXPECT_EQ(f.view.ReloadCount(), 3);
    EXPECT_TRUE(f.data.cube.OnAfterBuilding);
}

TEST(ChartView, DoubleClickOpensMenuOnlyAfterFirstDrawing)
{
    Fixture f(fourRegions(), false);
    int previous = 0;
    // Set before the view has drawn. The count must rise with both double clicks, so the view has
    // to add its menu without replacing this handler.
    f.chart.OnDblClick = [&](QObject *) { ++previous; };
    f.chart.resize(300, 200);

    QTest::mouseDClick(&f.chart, Qt::LeftButton);
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(f.view.PopupMenu(), nullptr);

    f.view.SetActive(true);
    ASSERT_NE(f.view.PopupMenu(), nullptr);
    // The first drawing makes the menu but does not open it.
    EXPECT_FALSE(f.view.PopupMenu()->isVisible());
    QTest::mouseDClick(&f.chart, Qt::LeftButton);
    EXPECT_EQ(previous, 2);
    EXPECT_TRUE(f.view.PopupMenu()->isVisible());
    // Closes the popup before the fixture is destroyed.
    f.view.PopupMenu()->hide();
}

TEST(ChartView, MenuOpensWithTheRightButtonAndTheMenuKey)
{
    Fixture f(fourRegions(), false);
    f.chart.resize(300, 200);
    f.view.SetActive(true);
    ASSERT_NE(f.view.PopupMenu(), nullptr);
    const QPoint at(40, 30);
    const struct {
        const char *name;
        QContextMenuEvent::Reason reason;
    } ways[] = { { "right-click", QContextMenuEvent::Mouse }, { "menu key", QContextMenuEvent::Keyboard } };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // Both ways arrive as the same kind of event and differ only in the reason. sendEvent()
        // delivers it before returning, so the menu can be checked on the next line.
        QContextMenuEvent event(way.reason, at, f.chart.mapToGlobal(at));
        QApplication::sendEvent(&f.chart, &event);
        EXPECT_TRUE(f.view.PopupMenu()->isVisible());
        // The menu must be closed again, or the second way would pass on the menu left open by the
        // first.
        f.view.PopupMenu()->hide();
    }
    EXPECT_NE(f.chart.focusPolicy(), Qt::NoFocus) << "the menu key needs the focus";
}

TEST(ChartView, MenuItems)
{
    Fixture f(fourRegions(), false);
    f.view.SetActive(true);
    QMenu *menu = f.view.PopupMenu();
    ASSERT_NE(menu, nullptr);
    // Separators have no text of their own here, so they are written as "-" to make their place in
    // the order part of the check.
    QStringList top;
    for (QAction *a : menu->actions())
        top << (a->isSeparator() ? u"-"_s : a->text());
    EXPECT_EQ(top,
        (QStringList { u"Τύποι γραφήματος"_s, u"Πεδίο συνόλου"_s, u"Ρύθμιση 3D"_s, u"-"_s, u"Ένδειξη %"_s,
            u"Δύο διαστάσεις"_s, u"Ετικέτες"_s, u"Σύνολα τρίτης διάστασης"_s, u"Λεζάντα"_s, u"Εκτύπωση"_s }));

    struct Check {
        QString text;
        bool checked;
    };
    // "Δύο διαστάσεις" is ticked because the form has not been changed from its default, which is
    // two dimensions.
    for (const Check &c : std::vector<Check> { { u"Ένδειξη %"_s, false }, { u"Δύο διαστάσεις"_s, true },
             { u"Ετικέτες"_s, false }, { u"Σύνολα τρίτης διάστασης"_s, false }, { u"Λεζάντα"_s, false } }) {
        QAction *a = findAction(menu, c.text);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isCheckable()) << c.text.toStdString();
        EXPECT_EQ(a->isChecked(), c.checked) << c.text.toStdString();
    }

    struct Tagged {
        QString text;
        int tag;
    };
    // The numbers repeat: Line and Rectangle both carry 0, Pie and Ellipse both 4. A number
    // therefore means something only together with the group of items it belongs to.
    for (const Tagged &t : std::vector<Tagged> { { u"Line"_s, 0 }, { u"Area"_s, 1 }, { u"Bar"_s, 2 },
             { u"Point"_s, 3 }, { u"Pie"_s, 4 }, { u"Arrow"_s, 5 }, { u"Cilinder"_s, 3 }, { u"Ellipse"_s, 4 },
             { u"InvPyramid"_s, 2 }, { u"Pyramid"_s, 1 }, { u"Rectangle"_s, 0 } }) {
        QAction *a = findAction(menu, t.text);
        ASSERT_NE(a, nullptr) << t.text.toStdString();
        EXPECT_EQ(a->data().toInt(), t.tag) << t.text.toStdString();
    }
    // The summaries, refilled at every drawing.
    QAction *summaries = findAction(menu, u"Πεδίο συνόλου"_s);
    QStringList names;
    for (QAction *a : summaries->menu()->actions())
        names << a->text();
    EXPECT_EQ(names, (QStringList { u"Ποσό"_s, u"Τεμάχια"_s }));
    f.view.Redraw();
    // Still two after another drawing, so the submenu is emptied before it is filled and does not
    // grow.
    EXPECT_EQ(summaries->menu()->actions().size(), 2);

    // Dimension order item only with a handler at the first drawing.
    EXPECT_EQ(findAction(menu, u"Αλλαγή σειράς διαστάσεων"_s), nullptr);
}

TEST(ChartView, ChangeDimOrderItem)
{
    Fixture f(fourRegions(), false);
    QObject *sender = nullptr;
    // The handler has to be set before the first drawing, since the menu receives this item only
    // if a handler is present then.
    f.view.OnChangeDimOrder = [&](QObject *s) { sender = s; };
    f.view.SetActive(true);
    QAction *item = findAction(f.view.PopupMenu(), u"Αλλαγή σειράς διαστάσεων"_s);
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The handler is passed the menu action as sender, not the view.
    EXPECT_EQ(sender, item);
    // One load from the activation and one from the item, because a new order of dimensions needs
    // other rows.
    EXPECT_EQ(f.view.ReloadCount(), 2);
}

TEST(ChartView, DepthItems)
{
    Fixture f(fourRegions(), false);
    f.view.SetActive(true);
    struct Case {
        QString text;
        int percent;
    };
    // The item "0%" sets 1 and not 0; the other three set the number they show.
    for (const Case &c :
        std::vector<Case> { { u"50%"_s, 50 }, { u"0%"_s, 1 }, { u"100%"_s, 100 }, { u"10%"_s, 10 } }) {
        trigger(f.view, c.text);
        EXPECT_EQ(f.chart.Model().Chart3DPercent(), c.percent) << c.text.toStdString();
    }
}

TEST(ChartView, BarShapesAndLabelsInBothForms)
{
    for (bool threeDims : { false, true }) {
        SCOPED_TRACE(threeDims ? "three dims" : "two dims");
        Fixture f(regionsByProduct());
        f.view.SetThreeDims(threeDims);
        f.view.SetDefSeriesStyle(gsLine);
        f.view.SetActive(true);
        // Remembered so that the check below covers just the two menu items.
        const int reloads = f.view.ReloadCount();

        QAction *bar = findAction(f.view.PopupMenu(), u"Bar"_s);
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->menu(), nullptr);
        // Stands for opening the Bar submenu without choosing from it, which must leave the line
        // style as it is.
        emit bar->menu()->aboutToShow();
        EXPECT_EQ(f.view.DefSeriesStyle(), gsLine);

        // Choosing a shape also turns the chart from lines to bars. Neither that nor the labels
        // needs other rows, so the load count must not move.
        trigger(f.view, u"Pyramid"_s);
        trigger(f.view, u"Ετικέτες"_s);
        EXPECT_EQ(f.view.DefSeriesStyle(), gsBar);
        EXPECT_EQ(f.view.BarStyle(), bsPyramid);
        EXPECT_EQ(f.view.ReloadCount(), reloads);
        ASSERT_GT(f.chart.SeriesCount(), 1);
        // In three dimensions series 0 holds the totals and is left out of the check; the shape is
        // expected on the series of the products.
        for (int i = threeDims ? 1 : 0; i < f.chart.SeriesCount(); ++i) {
            EXPECT_EQ(f.chart.Series(i)->Kind(), skBar);
            EXPECT_EQ(f.chart.Series(i)->BarStyle(), bsPyramid);
            EXPECT_TRUE(f.chart.Series(i)->MarksVisible());
        }
    }
}

TEST(ChartView, TwoDimsItemSwitchesFormAndReloads)
{
    Fixture f(regionsByProduct());
    f.view.SetDefSeriesStyle(gsBar);
    f.view.SetActive(true);
    EXPECT_EQ(f.chart.SeriesCount(), 3); // one per region
    // The item is ticked in two dimensions, so triggering it switches to three. The number of
    // series is 3 in both forms, which is why the name of the first one is checked.
    trigger(f.view, u"Δύο διαστάσεις"_s);
    EXPECT_TRUE(f.view.ThreeDims());
    EXPECT_EQ(f.view.ReloadCount(), 2);
    ASSERT_EQ(f.chart.SeriesCount(), 3);
    EXPECT_EQ(f.chart.Series(0)->Name(), u"TotSeries"_s);

    // Into the pie and back out of it needs other rows each time.
    f.view.SetDefSeriesStyle(gsPie);
    EXPECT_EQ(f.view.ReloadCount(), 3);
    EXPECT_EQ(f.chart.SeriesCount(), 1);
    f.view.SetDefSeriesStyle(gsBar);
    EXPECT_EQ(f.view.ReloadCount(), 4);
    EXPECT_EQ(f.chart.Series(0)->Name(), u"TotSeries"_s);
}

TEST(ChartView, OneRowFixesLeftAxisForThatDrawing)
{
    struct Case {
        double value;
        double minimum;
        double maximum;
    };
    // With a single row the axis runs between zero and the value: from -5 to 0 for -5, and from 0
    // to 8 for 8.
    for (const Case &c : std::vector<Case> { { -5, -5, 0 }, { 8, 0, 8 } }) {
        Fixture f({ { u"Α"_s, u"x"_s, c.value, 1 } }, false);
        f.view.SetDefSeriesStyle(gsPoint);
        f.view.SetActive(true);
        const TChartModel &m = f.chart.Model();
        EXPECT_FALSE(m.LeftAxisAutomatic());
        EXPECT_DOUBLE_EQ(m.LeftAxisMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ(m.LeftAxisMaximum(), c.maximum);

        f.data.source.append();
        f.data.source.fieldByName(u"Region"_s)->setAsString(u"Β"_s);
        f.data.source.fieldByName(u"Amount"_s)->setAsFloat(3);
        f.data.source.post();
        // The view has drawn before, so the build makes it load and draw again without a further
        // call.
        f.data.cube.BuildCube();
        EXPECT_EQ(f.chart.SeriesCount(), 2);
        // m refers to the chart's own model and shows the new state: with two rows the fixed
        // limits are gone.
        EXPECT_TRUE(m.LeftAxisAutomatic());
    }
}

TEST(ChartView, UnknownSummaryFailsTheDrawing)
{
    Fixture f(fourRegions(), false);
    f.view.SetDefSeriesStyle(gsBar);
    f.view.SetYSummary(u"Missing"_s);
    // The exception leaves SetActive(), yet the view counts as active afterwards: with a valid
    // summary, Redraw() alone is enough to draw the four bars.
    EXPECT_THROW(f.view.SetActive(true), EZyrError);
    f.view.SetYSummary(u"Amount"_s);
    f.view.Redraw();
    EXPECT_EQ(f.chart.SeriesCount(), 4);
}

TEST(ChartView, InactiveViewStopsAfterClearing)
{
    Fixture f(fourRegions(), false);
    f.view.SetDefSeriesStyle(gsBar);
    f.view.SetActive(true);
    ASSERT_EQ(f.chart.SeriesCount(), 4);
    f.view.SetActive(false);
    EXPECT_EQ(f.chart.SeriesCount(), 4); // kept until the next redraw
    // Redraw() clears the chart before it looks at whether the view is active, so an inactive view
    // ends with an empty chart.
    f.view.Redraw();
    EXPECT_EQ(f.chart.SeriesCount(), 0);
}

} // namespace
