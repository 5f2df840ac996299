/*
 * Checks the chart's data side without painting anything: the points, labels and totals of a
 * series, then the colours, change reports, batches, axis limits and depth of the model that holds
 * several series, and last the text a value is shown as. A series made on the stack stands alone,
 * while one made by AddSeries is held by its model and reached through the returned pointer. The
 * report tests count calls of OnChange, and the free-colour test compares the model's choice with
 * a plain search over its series.
 */
#include "platform/base/error.h"
#include "platform/chart/chartmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A point without a value carries NaN. NaN equals nothing, itself included, so a result that
// should be NaN is tested with std::isnan and not with EXPECT_EQ.
const double kNull = std::numeric_limits<double>::quiet_NaN();

TEST(ChartSeries, TotalsSkipPointsWithoutValue)
{
    struct Case {
        const char *name;
        std::vector<double> values;
        double total;
        double absTotal;
    };
    // YTotal keeps the signs and YAbsTotal drops them: 1000 - 250 + 40.25 gives 790.25, while 1000
    // + 250 + 40.25 gives 1290.25. One NaN added into a sum would turn the whole sum into NaN, so
    // null cells have to be skipped, and a series of nulls alone totals 0 like an empty one.
    const std::vector<Case> cases = {
        { "empty", {}, 0, 0 },
        { "one", { 1234.5 }, 1234.5, 1234.5 },
        { "mixed signs", { 1000, -250, 40.25 }, 790.25, 1290.25 },
        { "null cell", { 10, kNull, 5 }, 15, 15 },
        { "only nulls", { kNull, kNull }, 0, 0 },
    };
    for (const Case &c : cases) {
        TChartSeries series(skBar);
        for (double v : c.values)
            series.Add(v);
        EXPECT_DOUBLE_EQ(series.YTotal(), c.total) << c.name;
        EXPECT_DOUBLE_EQ(series.YAbsTotal(), c.absTotal) << c.name;
    }
}

TEST(ChartSeries, RangesIgnoreNullsAndAreNaNWhenEmpty)
{
    TChartSeries series(skLine);
    EXPECT_TRUE(std::isnan(series.MinY()));
    EXPECT_TRUE(std::isnan(series.MaxX()));
    // The largest X comes first, so the range has to come from comparing the points and not from
    // taking the first and the last. Counting the null point would make MinX 1 instead of 2.
    series.AddXY(3, 70);
    series.AddXY(1, kNull);
    series.AddXY(2, -20);
    EXPECT_EQ(series.MinY(), -20);
    EXPECT_EQ(series.MaxY(), 70);
    // The point without a value does not widen the X range either.
    EXPECT_EQ(series.MinX(), 2);
    EXPECT_EQ(series.MaxX(), 3);
}

TEST(ChartSeries, AddPlacesPointsAtTheirIndexAndAddXYWhereAsked)
{
    TChartSeries series(skPie);
    EXPECT_EQ(series.Add(5, QStringLiteral("Αθήνα")), 0);
    EXPECT_EQ(series.Add(7, QStringLiteral("Πάτρα")), 1);
    // Add uses the new point's index as its X, while AddXY takes the X it is given; both return
    // the index. The explicit X of 10 has no effect on the next Add, which gets X 3 from its index
    // and not 11.
    EXPECT_EQ(series.AddXY(10, 1, QStringLiteral("Λάρισα")), 2);
    EXPECT_EQ(series.Add(3), 3);
    EXPECT_EQ(series.XValue(0), 0);
    EXPECT_EQ(series.XValue(1), 1);
    EXPECT_EQ(series.XValue(2), 10);
    EXPECT_EQ(series.XValue(3), 3);
    EXPECT_EQ(series.YValue(1), 7);
}

TEST(ChartSeries, LabelsAreReadAndWrittenByIndex)
{
    TChartSeries series(skBar);
    series.AddXY(1, 100, QStringLiteral("Ιανουάριος"));
    series.AddXY(2, 200, QStringLiteral("Φεβρουάριος"));
    series.AddXY(3, 300);
    EXPECT_EQ(series.XLabel(0), QStringLiteral("Ιανουάριος"));
    // Qt compares null and empty strings as equal, so this accepts either for a point added
    // without a label.
    EXPECT_EQ(series.XLabel(2), QString());
    series.SetXLabel(1, series.XLabel(1) + QStringLiteral(" 25,5%"));
    series.SetXLabel(2, QStringLiteral("Μάρτιος"));
    EXPECT_EQ(series.XLabel(1), QStringLiteral("Φεβρουάριος 25,5%"));
    EXPECT_EQ(series.XLabel(2), QStringLiteral("Μάρτιος"));
    EXPECT_EQ(series.XLabel(0), QStringLiteral("Ιανουάριος"));
}

TEST(ChartSeries, BadPointIndexIsAClearErrorAndChangesNothing)
{
    TChartSeries series(skLine);
    series.SetTitle(QStringLiteral("Πωλήσεις"));
    series.AddXY(1, 10, QStringLiteral("α"));
    // With one point only index 0 exists: -1 lies before it, 1 is the first index past the end and
    // 1000 is far beyond.
    for (int index : { -1, 1, 1000 }) {
        try {
            series.SetXLabel(index, QStringLiteral("x"));
            // FAIL returns from the test body, so a call that raises no error ends the test here.
            FAIL() << "no error for index " << index;
        } catch (const EZyrError &e) {
            // The text must carry both the index and the series title, which together tell which
            // point of which series was asked for.
            EXPECT_TRUE(e.message().contains(QString::number(index))) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("Πωλήσεις"))) << e.what();
        }
        EXPECT_THROW(series.XLabel(index), EZyrError);
        EXPECT_THROW(series.Delete(index), EZyrError);
    }
    // Looked at after the loop: none of the nine rejected calls may have removed or relabelled the
    // one point.
    EXPECT_EQ(series.Count(), 1);
    EXPECT_EQ(series.XLabel(0), QStringLiteral("α"));
}

TEST(ChartSeries, DeleteAndClearRemovePoints)
{
    TChartSeries series(skArea);
    for (int i = 0; i < 4; ++i)
        series.AddXY(i, i * 10, QString::number(i));
    series.Delete(1);
    // Deleting index 1 takes away the value 10 and leaves 0, 20 and 30, which sum to 50, and the
    // point labelled "2" moves down to index 1. The count is asserted because XLabel throws for an
    // index that does not exist.
    ASSERT_EQ(series.Count(), 3);
    EXPECT_EQ(series.XLabel(1), QStringLiteral("2"));
    EXPECT_EQ(series.YTotal(), 50);
    series.Clear();
    EXPECT_EQ(series.Count(), 0);
    EXPECT_EQ(series.YTotal(), 0);
}

TEST(ChartSeries, DefaultsFollowTheKind)
{
    struct Case {
        TChartSeriesKind kind;
        bool marks;
        bool eachPoint;
        TMarksStyle style;
    };
    // Bars and pies show marks from the start, and only a pie colours its points one by one and
    // marks them with labels instead of values.
    const std::vector<Case> cases = {
        { skLine, false, false, msValue },
        { skArea, false, false, msValue },
        { skBar, true, false, msValue },
        { skPoint, false, false, msValue },
        { skPie, true, true, msLabel },
    };
    for (const Case &c : cases) {
        const TChartSeries series(c.kind);
        EXPECT_EQ(series.MarksVisible(), c.marks) << c.kind;
        EXPECT_EQ(series.ColorEachPoint(), c.eachPoint) << c.kind;
        EXPECT_EQ(series.MarksStyle(), c.style) << c.kind;
        EXPECT_EQ(series.BarStyle(), bsRectangle) << c.kind;
    }
}

TEST(ChartSeries, BarStyleKeepsTheMenuNumbering)
{
    // The chart view's menu stores these numbers in its items.
    struct Case {
        int tag;
        TBarStyle style;
    };
    const std::vector<Case> cases = { { 0, bsRectangle }, { 1, bsPyramid }, { 2, bsInvPyramid },
        { 3, bsCylinder }, { 4, bsEllipse }, { 5, bsArrow } };
    for (const Case &c : cases) {
        TChartSeries series(skBar);
        series.SetBarStyle(static_cast<TBarStyle>(c.tag));
        EXPECT_EQ(series.BarStyle(), c.style) << c.tag;
    }
    TChartSeries series(skBar);
    // A number that belongs to no shape leaves the series with rectangles, which is also what a
    // new series starts with.
    series.SetBarStyle(static_cast<TBarStyle>(17));
    EXPECT_EQ(series.BarStyle(), bsRectangle);
}

TEST(ChartModel, SeriesTakeFreePaletteColoursInTurn)
{
    const QList<QColor> &palette = chartPalette();
    TChartModel model;
    TChartSeries *a = model.AddSeries(skBar, QStringLiteral("a"));
    TChartSeries *b = model.AddSeries(skLine, QStringLiteral("b"));
    TChartSeries *c = model.AddSeries(skArea, QStringLiteral("c"));
    EXPECT_EQ(a->SeriesColor(), palette.at(0));
    EXPECT_EQ(b->SeriesColor(), palette.at(1));
    EXPECT_EQ(c->SeriesColor(), palette.at(2));

    // A removed series frees its colour for the next one; the others keep theirs.
    model.RemoveSeries(1);
    EXPECT_EQ(c->SeriesColor(), palette.at(2));
    // The new series takes entry 1, left by the removed one, and not entry 3, which would be next
    // in turn.
    TChartSeries *d = model.AddSeries(skBar);
    EXPECT_EQ(d->SeriesColor(), palette.at(1));

    // A colour set before adding is kept and counts as taken.
    auto own = std::make_unique<TChartSeries>(skBar);
    own->SetSeriesColor(palette.at(3));
    // The model takes ownership and own is empty afterwards. Entries 0 to 3 are now in use, so the
    // next free one is 4.
    model.AddSeries(std::move(own));
    EXPECT_EQ(model.AddSeries(skBar)->SeriesColor(), palette.at(4));
}

TEST(ChartModel, MoreSeriesThanColoursStillGetColours)
{
    TChartModel model;
    const int n = int(chartPalette().size()) + 3;
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(model.AddSeries(skBar)->SeriesColor().isValid()) << i;
}

// The new series' colour is kept by counts, not found by a search over all
// series: after any mix of additions, removals and recolourings it must be
// what the search gives.
TEST(ChartModel, FreeColourAfterAnyChangesIsTheFirstUnusedOne)
{
    const QList<QColor> &palette = chartPalette();
    // The reference answer: the first palette entry that no series uses or, when none is free, the
    // entry at the series count modulo the palette size. With 10 entries all in use by 12 series,
    // that is entry 2.
    const auto searched = [&](const TChartModel &model) {
        for (const QColor &candidate : palette) {
            bool used = false;
            for (int i = 0; i < model.SeriesCount() && !used; ++i)
                used = model.Series(i)->SeriesColor() == candidate;
            if (!used)
                return candidate;
        }
        return palette.at(model.SeriesCount() % palette.size());
    };
    TChartModel model;
    unsigned seed = 12345;
    const auto next = [&](unsigned n) {
        // A small generator with a fixed start value, so each run makes the same changes and a
        // failing step can be repeated. The unsigned product wraps on overflow, as the language
        // defines. The result comes from the upper bits because the low bits of such a generator
        // repeat after few steps. n must not be 0.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 3000; ++step) {
        // Searched before the change, because adding a series alters which colours are free.
        const QColor expected = searched(model);
        // Five of the ten outcomes add a plain series and one adds a coloured one, against two
        // that remove at most one, so the model tends to grow past the palette size.
        switch (next(10)) {
        case 0: // a colour of its own, in or out of the palette
        {
            auto own = std::make_unique<TChartSeries>(skBar);
            own->SetSeriesColor(
                next(2) ? palette.at(qsizetype(next(unsigned(palette.size())))) : QColor(Qt::black));
            model.AddSeries(std::move(own));
            break;
        }
        case 1:
        case 2:
            // The index may equal the count, which removes nothing. The added 1 also keeps the
            // divisor above 0 for an empty model.
            model.RemoveSeries(int(next(unsigned(model.SeriesCount() + 1))));
            break;
        case 3:
            // The colour is changed through the series and not through the model, so the model's
            // counts must follow such changes too. Series returns null for the index just past the
            // end.
            if (TChartSeries *s = model.Series(int(next(unsigned(model.SeriesCount() + 1)))))
                s->SetSeriesColor(next(3) ? palette.at(qsizetype(next(unsigned(palette.size())))) : QColor());
            break;
        case 4:
            if (next(40) == 0)
                model.RemoveAllSeries();
            break;
        default:
            // An assertion, since after one wrong colour the later steps would only repeat the
            // failure.
            ASSERT_EQ(model.AddSeries(skBar)->SeriesColor(), expected) << "step " << step;
        }
    }
    EXPECT_GT(model.SeriesCount(), palette.size()); // the wrap-around was reached too
}

TEST(ChartModel, PointColoursAreOwnEachPointOrSeries)
{
    const QList<QColor> &palette = chartPalette();
    TChartModel model;
    TChartSeries *pie = model.AddSeries(skPie);
    TChartSeries *bar = model.AddSeries(skBar);
    for (int i = 0; i < 3; ++i) {
        pie->Add(i + 1);
        bar->Add(i + 1);
    }
    // A colour given with the point goes before both the palette entry of a pie's point and the
    // series colour of a bar.
    pie->Add(9, QString(), Qt::black);
    bar->Add(9, QString(), Qt::black);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pie->PointColor(i), palette.at(i));
        EXPECT_EQ(bar->PointColor(i), bar->SeriesColor());
    }
    EXPECT_EQ(pie->PointColor(3), QColor(Qt::black));
    EXPECT_EQ(bar->PointColor(3), QColor(Qt::black));
}

TEST(ChartModel, SeriesListByIndexRemovalAndClear)
{
    TChartModel model;
    TChartSeries *tot = model.AddSeries(skBar, QStringLiteral("TotSeries"));
    TChartSeries *z = model.AddSeries(skBar, QStringLiteral("Αθήνα"));
    EXPECT_EQ(model.SeriesCount(), 2);
    EXPECT_EQ(model.Series(0), tot);
    EXPECT_EQ(model.Series(1), z);
    EXPECT_EQ(model.Series(2), nullptr);
    EXPECT_EQ(model.Series(-1), nullptr);
    EXPECT_EQ(model.IndexOfSeries(z), 1);
    model.RemoveSeries(5); // out of range: nothing happens
    EXPECT_EQ(model.SeriesCount(), 2);
    // The series behind the removed one move down, so z goes from index 1 to 0.
    model.RemoveSeries(0);
    EXPECT_EQ(model.Series(0), z);
    EXPECT_EQ(model.IndexOfSeries(tot), -1);
    model.RemoveAllSeries();
    EXPECT_EQ(model.SeriesCount(), 0);
}

TEST(ChartModel, ChangesOfSeriesAndSettingsAreReported)
{
    TChartModel model;
    int changes = 0;
    // The counter is read straight after each call, so a report has to arrive before the setter
    // returns. Delayed or merged reports would break the counts below.
    model.OnChange = [&] { ++changes; };
    TChartSeries *s = model.AddSeries(skLine);
    EXPECT_EQ(changes, 1);
    s->AddXY(1, 2);
    s->SetXLabel(0, QStringLiteral("α"));
    s->SetTitle(QStringLiteral("β"));
    EXPECT_EQ(changes, 4);
    model.SetLegendVisible(false);
    model.SetChart3DPercent(40);
    EXPECT_EQ(changes, 6);
    // A series outside the chart reports to no chart.
    auto loose = std::make_unique<TChartSeries>(skBar);
    loose->Add(1);
    EXPECT_EQ(changes, 6);
    model.RemoveAllSeries();
    EXPECT_EQ(changes, 7);
}

// A batch reports its changes once, when the outermost batch ends; a batch
// without changes reports nothing.
TEST(ChartModel, ABatchOfChangesIsReportedOnceAtItsEnd)
{
    TChartModel model;
    int changes = 0;
    model.OnChange = [&] { ++changes; };
    model.BeginBatch();
    model.EndBatch();
    EXPECT_EQ(changes, 0);
    // Four changes fall into this batch: the new series, its point, its title and the legend
    // switch. They add up to one report.
    model.BeginBatch();
    TChartSeries *s = model.AddSeries(skBar);
    model.BeginBatch();
    s->AddXY(1, 2);
    s->SetTitle(QStringLiteral("α"));
    model.EndBatch();
    EXPECT_EQ(changes, 0) << "an inner batch ends inside the outer one";
    model.SetLegendVisible(false);
    model.EndBatch();
    EXPECT_EQ(changes, 1);
    s->AddXY(2, 3);
    EXPECT_EQ(changes, 2) << "after the batch every change is reported again";
}

TEST(ChartModel, LeftAxisFixedRangeInEitherOrder)
{
    TChartModel model;
    EXPECT_TRUE(model.LeftAxisAutomatic());
    // The bounds come in descending order and are stored as minimum -1234.5 and maximum 0. Setting
    // them also ends the automatic range.
    model.SetLeftAxisMinMax(0, -1234.5); // a negative single value: from it to zero
    EXPECT_FALSE(model.LeftAxisAutomatic());
    EXPECT_EQ(model.LeftAxisMinimum(), -1234.5);
    EXPECT_EQ(model.LeftAxisMaximum(), 0);
    model.SetLeftAxisAutomatic(true);
    EXPECT_TRUE(model.LeftAxisAutomatic());

    model.SetLeftAxisMinMax(10, 20);
    // NaN cannot be ordered against the other bound, so it is refused, and the earlier range of 10
    // to 20 must survive the failed call.
    EXPECT_THROW(model.SetLeftAxisMinMax(std::nan(""), 5), EZyrError);
    EXPECT_EQ(model.LeftAxisMinimum(), 10);
    EXPECT_EQ(model.LeftAxisMaximum(), 20);
}

TEST(ChartModel, DepthPercentStaysBetweenOneAndHundred)
{
    struct Case {
        int in;
        int out;
    };
    // Values outside the range are moved to the nearer end and raise no error: -7 and 0 become 1,
    // 250 becomes 100.
    const std::vector<Case> cases = { { 0, 1 }, { 1, 1 }, { 15, 15 }, { 100, 100 }, { 250, 100 }, { -7, 1 } };
    for (const Case &c : cases) {
        TChartModel model;
        model.SetChart3DPercent(c.in);
        EXPECT_EQ(model.Chart3DPercent(), c.out) << c.in;
    }
}

TEST(ChartValueText, UsesTheUsersNumberFormat)
{
    // Tests run with the Greek locale: comma for decimals, dot for thousands.
    struct Case {
        double value;
        const char16_t *text;
    };
    // At most three decimals are shown, without trailing zeros: 0.1234 becomes 0,123. A value that
    // rounds to zero loses its minus sign, and 1e15 is written out in full without an exponent.
    const std::vector<Case> cases = {
        { 0, u"0" },
        { 12, u"12" },
        { 1234, u"1.234" },
        { 1234567.5, u"1.234.567,5" },
        { -2500.25, u"-2.500,25" },
        { 0.1234, u"0,123" },
        { -0.0001, u"0" },
        { 1e15, u"1.000.000.000.000.000" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatChartValue(c.value), QString::fromUtf16(c.text)) << c.value;
    // A missing value gives empty text, not a zero or the word nan.
    EXPECT_EQ(formatChartValue(kNull), QString());
}

} // namespace
