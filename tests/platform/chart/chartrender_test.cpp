/*
 * Paints chart models into images and checks the outcome in two ways: by counting pixels of given
 * colours and by reading the painter's Layout. A test fills a TChartModel, makes a TChartPainter
 * on it, calls render and only then reads the layout, which the painted picture is compared with.
 * Tables of cases run through chart kinds, bar shapes, flat and 3D views, sizes and difficult
 * values. One test works below the painter and holds the bar drawing routine against the check
 * that lets bars be left out.
 */
#include "chart_fixture.h"

#include "platform/chart/chartpainter.h"
#include "platform/chart/chartshapes.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace charttest;

namespace {

// One look to be tested. The bar shape is set on the series whatever its kind, so kinds other than
// bars carry the plain rectangle.
struct Style {
    const char *name;
    TChartSeriesKind kind;
    TBarStyle bar;
};

const std::vector<Style> &allStyles()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Style> styles = {
        { "line", skLine, bsRectangle },
        { "area", skArea, bsRectangle },
        { "point", skPoint, bsRectangle },
        { "pie", skPie, bsRectangle },
        { "bar", skBar, bsRectangle },
        { "pyramid", skBar, bsPyramid },
        { "inverted pyramid", skBar, bsInvPyramid },
        { "cylinder", skBar, bsCylinder },
        { "ellipse", skBar, bsEllipse },
        { "arrow", skBar, bsArrow },
    };
    return styles;
}

// Values in thousands with Greek labels; every seventh one negative.
void fill(TChartSeries *series, int count)
{
    for (int i = 0; i < count; ++i) {
        // The remainder runs from 0 to 22, so sizes lie between 5000 and 27000 and no value is
        // zero. For i = 1 it is 37 % 23 = 14, giving 19000; for i = 6 it is 222 % 23 = 15, giving
        // 20000 * -0.4 = -8000.
        const double value = 1000.0 * (5 + (i * 37) % 23) * (i % 7 == 6 ? -0.4 : 1);
        series->AddXY(i + 1, value, greekLabel(i));
    }
}

// The plot's front plane together with its back wall.
QRect plotBox(const TChartPainter &painter)
{
    const QRectF front = painter.Layout().PlotRect();
    // The depth offset points upwards, so the back wall sticks out above the front plane, and the
    // union covers both. In a flat chart the offset is zero and the union is the plot itself.
    // Rounding outwards keeps pixels that are only partly covered.
    return front.united(front.translated(painter.Layout().DepthOffset())).toAlignedRect();
}

QColor firstColor(const TChartSeries &series)
{
    // A pie colours its points one by one, so the first point's colour is the one to look for. An
    // empty series has no point to ask and falls back to the series colour.
    return series.Count() > 0 ? series.PointColor(0) : series.SeriesColor();
}

TEST(ChartRender, EveryStyleFlatAnd3DWithZeroOneAndManyPoints)
{
    // Ten styles, two views and three point counts make 60 charts, each with a model and painter
    // of its own so that nothing carries over.
    for (const Style &style : allStyles())
        for (bool view3D : { false, true })
            for (int count : { 0, 1, 25 }) {
                const std::string what
                    = std::string(style.name) + (view3D ? " 3D " : " flat ") + std::to_string(count);
                TChartModel model;
                model.SetView3D(view3D);
                TChartSeries *series = model.AddSeries(style.kind, QStringLiteral("Πωλήσεις"));
                series->SetBarStyle(style.bar);
                series->SetMarksVisible(true);
                fill(series, count);
                TChartPainter painter(model);
                const QImage image = render(painter);

                // Magenta marks pixels the painter did not touch. The tolerance is 0, so only that
                // exact colour counts.
                EXPECT_EQ(pixelsNear(image, image.rect(), Qt::magenta, 0), 0) << what << ": left unpainted";
                // Asserted, because the pixel counts below look inside this rectangle and mean
                // nothing without it.
                ASSERT_TRUE(painter.Layout().PlotRect().isValid()) << what;
                EXPECT_EQ(painter.Layout().PieMode(), style.kind == skPie) << what;
                // Required for zero points as well, so the plot must show something besides the
                // data.
                EXPECT_GT(pixelsDiffering(image, plotBox(painter), Qt::white), 30)
                    << what << ": nothing drawn";
                if (count > 0) {
                    EXPECT_GT(pixelsNear(image, plotBox(painter), firstColor(*series)), 20)
                        << what << ": the series colour is missing";
                }
            }
}

TEST(ChartRender, TinyAndOddRectanglesAreStillPainted)
{
    // The sizes go from 5 by 5, which has no room for the title or labels, to strips that are very
    // wide or very tall. Only full painting is asked for here; whether a usable plot is left is
    // not checked.
    for (const Style &style : allStyles())
        for (QSize size : { QSize(5, 5), QSize(40, 30), QSize(120, 80), QSize(1500, 60), QSize(60, 900) }) {
            TChartModel model;
            model.SetTitleText(QStringLiteral("Πωλήσεις ανά περιφέρεια και μήνα"));
            TChartSeries *series = model.AddSeries(style.kind);
            series->SetBarStyle(style.bar);
            fill(series, 12);
            TChartPainter painter(model);
            const QImage image = render(painter, size);
            EXPECT_EQ(pixelsNear(image, image.rect(), Qt::magenta, 0), 0)
                << style.name << " " << size.width() << "x" << size.height();
        }
}

// The painter leaves out a bar that barLeavesNoTrace calls invisible: such
// a bar, drawn as before, must change no pixel, and a bar that changes any
// must not be called invisible. Thin and flat bars around the size where
// their faces stop being painted, flat and at several depths.
TEST(ChartRender, ABarLeftOutWouldHavePaintedNothing)
{
    // The first projection is flat, the fourth leans to the left and the last rises far more than
    // it shifts sideways.
    const TProjection projections[] = { { 0, 0 }, { 12, 8 }, { 40, 25 }, { -10, 6 }, { 3, 30 } };
    const double widths[] = { 0.0005, 0.004, 0.02, 0.1, 0.26, 0.5, 1.2 };
    const double heights[] = { 0.3, 0.6, 2, 12.4, 60, 400, 700 };
    const double depths[] = { 0.0004, 0.01, 0.1, 1 };
    int leftOut = 0, painted = 0;
    QImage image(140, 760, QImage::Format_ARGB32_Premultiplied);
    for (const Style &style : allStyles()) {
        if (style.kind != skBar)
            continue;
        // Six bar shapes, five projections, seven widths, seven heights and four depths give 5880
        // bars.
        for (const TProjection &proj : projections)
            for (double width : widths)
                for (double height : heights)
                    for (double depth : depths) {
                        // The fractions put the edges between pixel borders, where antialiasing
                        // paints faint partial coverage. The tallest front reaches up to 740.2 -
                        // 700 = 40.2 and so stays inside the image.
                        const double x0 = 50.3, yOrigin = 740.2, z0 = 0.35;
                        // The image is shared by all the bars, so it is cleared for each one. From
                        // then on a pixel other than 0 is paint from this bar.
                        image.fill(Qt::transparent);
                        QPainter painter(&image);
                        painter.setRenderHints(QPainter::Antialiasing);
                        drawBarShape(&painter, proj, style.bar, x0, x0 + width, yOrigin - height, yOrigin, z0,
                            z0 + depth, QColor(200, 40, 60), 1.0);
                        // Painting has to be finished before the pixels are read.
                        painter.end();
                        bool changed = false;
                        for (int y = 0; y < image.height() && !changed; ++y) {
                            // The image format holds 32 bits per pixel, which matches QRgb. Any
                            // value other than 0 counts, however faint, and both loops stop at the
                            // first one found.
                            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                            for (int x = 0; x < image.width() && !changed; ++x)
                                changed = line[x] != 0;
                        }
                        // The check must get the same geometry as the drawing call above,
                        // otherwise the two results are about different bars.
                        const bool noTrace = barLeavesNoTrace(
                            proj, style.bar, x0, x0 + width, yOrigin - height, yOrigin, z0, z0 + depth);
                        // Only this direction is required. A bar that paints nothing and is still
                        // not called invisible costs a needless drawing call but leaves the
                        // picture right.
                        if (noTrace) {
                            EXPECT_FALSE(changed) << style.name << " " << proj.dx << "," << proj.dy << " w "
                                                  << width << " h " << height << " d " << depth;
                        }
                        leftOut += noTrace;
                        painted += changed;
                    }
    }
    // The table reaches both sides of the threshold.
    EXPECT_GT(leftOut, 200);
    EXPECT_GT(painted, 200);
}

// Where a data point lands on the front plane, from the painter's layout.
QPoint pixelOf(const TChartPainter &painter, double x, double y)
{
    // The layout must come from a finished render, and both axis ranges must be wider than zero
    // because they are divisors. The result lies on the front plane, without any shift for depth.
    const QRectF p = painter.Layout().PlotRect();
    const TAxisScale &s = painter.Layout().LeftScale();
    const double px = p.left()
        + (x - painter.Layout().XMinimum()) / (painter.Layout().XMaximum() - painter.Layout().XMinimum())
            * p.width();
    // Image rows grow downwards and values upwards, so the share of the range is taken off the
    // bottom. On an axis from 0 to 4000 with the bottom at 300 and a height of 200, the value 1000
    // lands on 300 - 0.25 * 200 = 250.
    const double py = p.bottom() - (y - s.minimum) / (s.maximum - s.minimum) * p.height();
    return QPointF(px, py).toPoint();
}

TEST(ChartRender, FlatBarsGrowFromZeroUpOrDown)
{
    TChartModel model;
    model.SetView3D(false);
    // Legend and marks are switched off so that a colour sample or a text cannot fall under one of
    // the probes.
    model.SetLegendVisible(false);
    TChartSeries *series = model.AddSeries(skBar);
    series->SetMarksVisible(false);
    series->AddXY(1, 3000, QStringLiteral("Αθήνα"));
    series->AddXY(2, -1500, QStringLiteral("Πάτρα"));
    TChartPainter painter(model);
    const QImage image = render(painter);
    const QColor color = series->SeriesColor();
    // The rectangle holds a single pixel, so the count is 1 for the bar's colour, within the
    // tolerance of 40, and 0 for anything else.
    auto isBar = [&](QPoint p) { return pixelsNear(image, QRect(p, QSize(1, 1)), color, 40) == 1; };

    struct Probe {
        const char *name;
        double x;
        double y;
        bool bar;
    };
    // The probes lie in the middle of each bar, just past its end, on the other side of zero and
    // in the gap between the two. A bar drawn from the bottom of the plot instead of from zero
    // would fail the probe at -700.
    const std::vector<Probe> probes = {
        { "inside the positive bar", 1, 1500, true },
        { "above the positive bar", 1, 3300, false },
        { "below zero under it", 1, -700, false },
        { "inside the negative bar", 2, -750, true },
        { "above zero over it", 2, 700, false },
        { "below the negative bar", 2, -1650, false },
        { "between the bars", 1.5, 500, false },
    };
    for (const Probe &p : probes)
        EXPECT_EQ(isBar(pixelOf(painter, p.x, p.y)), p.bar) << p.name;
}

// In 3D every shape has depth: its top or back rises above the front plane's
// value line; flat, nothing of it does.
TEST(ChartRender, DepthLiftsShapesAboveTheirValue)
{
    for (const Style &style : allStyles()) {
        if (style.kind == skPoint || style.kind == skPie)
            continue; // markers stand around their value either way; pies have no value line
        for (bool view3D : { false, true }) {
            TChartModel model;
            model.SetView3D(view3D);
            model.SetChart3DPercent(30);
            model.SetLegendVisible(false);
            TChartSeries *series = model.AddSeries(style.kind);
            series->SetBarStyle(style.bar);
            series->SetMarksVisible(false);
            // The values rise from 2000 to 5000, so the last point, at X 4, is the highest and its
            // row is the limit for the whole series.
            for (int i = 0; i < 4; ++i)
                series->AddXY(i + 1, 2000 + 1000 * i);
            TChartPainter painter(model);
            const QImage image = render(painter);
            const int top = pixelOf(painter, 4, 5000).y();
            // The area stops eight rows above the highest value, which leaves room for the
            // thickness of a line and its soft edge. Colour found higher up can then come only
            // from depth.
            const int above = pixelsOfHue(image, QRect(0, 0, image.width(), top - 8), series->SeriesColor());
            if (view3D)
                EXPECT_GT(above, 15) << style.name;
            else
                EXPECT_EQ(above, 0) << style.name;
        }
    }
}

TEST(ChartRender, DepthFollowsTheSwitchAndThePercentage)
{
    struct Case {
        bool view3D;
        int percent;
        double minDx;
        double maxDx;
    };
    // A flat chart has exactly no offset, whatever the percentage. At 1 percent the offset may
    // still be zero, while 15 and 100 percent must give clearly growing ones.
    const std::vector<Case> cases = {
        { false, 15, 0, 0 },
        { false, 100, 0, 0 },
        { true, 1, 0, 3 },
        { true, 15, 10, 60 },
        { true, 100, 60, 400 },
    };
    for (const Case &c : cases) {
        TChartModel model;
        model.SetView3D(c.view3D);
        model.SetChart3DPercent(c.percent);
        fill(model.AddSeries(skBar), 5);
        TChartPainter painter(model);
        render(painter);
        const QPointF depth = painter.Layout().DepthOffset();
        EXPECT_GE(depth.x(), c.minDx) << c.view3D << " " << c.percent;
        EXPECT_LE(depth.x(), c.maxDx) << c.view3D << " " << c.percent;
        EXPECT_LE(depth.y(), 0) << "the back wall lies up, not down";
        // Depth goes both sideways and up or not at all; an offset along one direction alone is
        // wrong.
        EXPECT_EQ(depth.x() == 0, depth.y() == 0);
    }
}

TEST(ChartRender, SeriesSharingNoXValueShareALane)
{
    struct Case {
        const char *name;
        bool view3D;
        std::vector<std::pair<TChartSeriesKind, std::vector<double>>> series;
        std::vector<int> lanes; // one behind the other, in 3D
        int laneCount;
        std::vector<int> barSlots; // side by side, bars only
        int barSlotCount;
        // The last case sets 1 instead, which is treated like a flat view.
        int percent = 15;
    };
    // A bar series takes the first slot in which no earlier series shares an X with it. In "first
    // free slot" the X values 1, 2 and 3, 4 do not meet and share slot 0, while 1, 3 meets both
    // and goes to slot 1. In 3D the bars stay in the front lane even when they stand side by side,
    // and other kinds that share X values line up behind them. Series that are not bars report
    // slot 0, and the slot count is 1 even without bars.
    const std::vector<Case> cases = {
        { "one bar per row", true, { { skBar, { 1 } }, { skBar, { 2 } }, { skBar, { 3 } }, { skBar, { 4 } } },
            { 0, 0, 0, 0 }, 1, { 0, 0, 0, 0 }, 1 },
        { "bars in front, other kinds behind", true,
            { { skBar, { 1, 2, 3 } }, { skLine, { 1, 2, 3 } }, { skArea, { 1, 2, 3 } } }, { 0, 1, 2 }, 3,
            { 0, 0, 0 }, 1 },
        { "no bars: lines from the front", true, { { skLine, { 1, 2 } }, { skPoint, { 1, 2 } } }, { 0, 1 }, 2,
            { 0, 0 }, 1 },
        { "first free slot", true, { { skBar, { 1, 2 } }, { skBar, { 3, 4 } }, { skBar, { 1, 3 } } },
            { 0, 0, 0 }, 1, { 0, 0, 1 }, 2 },
        { "totals then members", true, { { skBar, { 1, 1, 2, 2 } }, { skBar, { 1, 2 } }, { skBar, { 2 } } },
            { 0, 0, 0 }, 1, { 0, 1, 2 }, 3 },
        { "flat: bars side by side, lines on top", false,
            { { skBar, { 1, 2 } }, { skBar, { 1, 2 } }, { skLine, { 1, 2 } } }, { 0, 0, 0 }, 1, { 0, 1, 0 },
            2 },
        { "too shallow to show depth: flat", true,
            { { skBar, { 1, 2 } }, { skBar, { 1, 2 } }, { skLine, { 1, 2 } } }, { 0, 0, 0 }, 1, { 0, 1, 0 },
            2, 1 },
    };
    for (const Case &c : cases) {
        TChartModel model;
        model.SetView3D(c.view3D);
        model.SetChart3DPercent(c.percent);
        for (const auto &[kind, xs] : c.series) {
            TChartSeries *s = model.AddSeries(kind);
            for (double x : xs)
                s->AddXY(x, 100 * x);
        }
        TChartPainter painter(model);
        render(painter);
        EXPECT_EQ(painter.Layout().Lanes(), c.lanes) << c.name;
        EXPECT_EQ(painter.Layout().LaneCount(), c.laneCount) << c.name;
        EXPECT_EQ(painter.Layout().BarSlots(), c.barSlots) << c.name;
        EXPECT_EQ(painter.Layout().BarSlotCount(), c.barSlotCount) << c.name;
    }
}

TEST(ChartRender, LeftAxisRange)
{
    struct Case {
        const char *name;
        TChartSeriesKind kind;
        std::vector<double> values;
        bool fixed;
        double fixedMin;
        double fixedMax;
        // These two are limits and not exact values, because an automatic axis may reach past the
        // data.
        double expectMin; // the axis reaches at least this far down...
        double expectMax; // ...and this far up
        bool zeroTick;
    };
    // Bars grow from zero, so zero belongs to their axis even when the values are all above or all
    // below it: -300 and -100 still need an axis that reaches up to 0.
    const std::vector<Case> cases = {
        { "bars include zero", skBar, { 5000, 7000 }, false, 0, 0, 0, 7000, true },
        { "negative bars", skBar, { -8533, 26231 }, false, 0, 0, -8533, 26231, true },
        { "all negative bars", skBar, { -300, -100 }, false, 0, 0, -300, 0, true },
        { "fixed to one value", skBar, { 54321 }, true, 0, 54321, 0, 54321, true },
        { "fixed below zero", skBar, { -1234.5 }, true, -1234.5, 0, -1234.5, 0, true },
    };
    for (const Case &c : cases) {
        TChartModel model;
        TChartSeries *s = model.AddSeries(c.kind);
        for (double v : c.values)
            s->Add(v);
        if (c.fixed)
            model.SetLeftAxisMinMax(c.fixedMin, c.fixedMax);
        TChartPainter painter(model);
        render(painter);
        const TAxisScale &scale = painter.Layout().LeftScale();
        // A fixed range is used as given and is not widened to a round number: 54321 stays the
        // maximum.
        if (c.fixed) {
            EXPECT_DOUBLE_EQ(scale.minimum, c.fixedMin) << c.name;
            EXPECT_DOUBLE_EQ(scale.maximum, c.fixedMax) << c.name;
        }
        EXPECT_LE(scale.minimum, c.expectMin) << c.name;
        EXPECT_GE(scale.maximum, c.expectMax) << c.name;
        // The comparison is exact, so the tick at zero must be 0 itself and not a tiny remainder
        // from adding up steps.
        EXPECT_EQ(scale.ticks.contains(0.0), c.zeroTick) << c.name;
    }

    // Lines and points float: the axis hugs their values instead of zero.
    TChartModel model;
    TChartSeries *line = model.AddSeries(skLine);
    line->Add(5000);
    line->Add(7000);
    TChartPainter painter(model);
    render(painter);
    // With values of 5000 and 7000 the minimum must lie above 0 but no higher than 5000, or the
    // lower point would fall off the axis.
    EXPECT_GT(painter.Layout().LeftScale().minimum, 0);
    EXPECT_LE(painter.Layout().LeftScale().minimum, 5000);
}

TEST(ChartRender, CrowdedLabelsAreThinnedOrTurned)
{
    struct Case {
        const char *name;
        int count;
        QSize size;
        bool allDrawn;
        bool turned;
    };
    // The labels are turned before any are dropped: twelve in 500 pixels all fit once turned,
    // while 120 are turned and still have to be thinned.
    const std::vector<Case> cases = {
        { "four wide", 4, { 800, 400 }, true, false },
        { "twelve months narrow", 12, { 500, 400 }, true, true },
        { "hundred and twenty", 120, { 640, 400 }, false, true },
        { "hundred and twenty tiny", 120, { 200, 150 }, false, true },
    };
    for (const Case &c : cases) {
        TChartModel model;
        model.SetLegendVisible(false);
        TChartSeries *s = model.AddSeries(skLine);
        for (int i = 0; i < c.count; ++i)
            s->AddXY(i, 1000 + i, greekLabel(i) + QStringLiteral(" ") + QString::number(2000 + i));
        TChartPainter painter(model);
        render(painter, c.size);
        const int drawn = painter.Layout().BottomLabelsDrawn();
        EXPECT_GT(drawn, 0) << c.name;
        EXPECT_EQ(drawn == c.count, c.allDrawn) << c.name << ": " << drawn;
        EXPECT_EQ(painter.Layout().BottomLabels().angle != 0, c.turned) << c.name;
        if (!c.allDrawn) {
            // Every step-th label is drawn, starting with the first, so the number drawn is the
            // count divided by the step and rounded up. With 120 labels and a step of 7 that is
            // 126 / 7 = 18, at the indexes 0, 7 and so on up to 119.
            EXPECT_EQ(drawn,
                (c.count + painter.Layout().BottomLabels().step - 1) / painter.Layout().BottomLabels().step)
                << c.name;
        }
    }
}

TEST(ChartRender, LegendAndTitleTakeTheirRoom)
{
    // Paints one chart and returns its plot and legend rectangles. They are returned as copies,
    // because the model and the painter end with the call.
    auto layout = [](bool legend, TLegendStyle style, const QString &title) {
        TChartModel model;
        model.SetLegendVisible(legend);
        model.SetLegendStyle(style);
        model.SetTitleText(title);
        TChartSeries *s = model.AddSeries(skBar, QStringLiteral("Θεσσαλονίκη"));
        fill(s, 6);
        auto painter = std::make_unique<TChartPainter>(model);
        render(*painter);
        return std::make_pair(painter->Layout().PlotRect(), painter->Layout().LegendRect());
    };
    // The chart with neither legend nor title is the measure for the others.
    const auto [plain, noLegend] = layout(false, lsSeries, QString());
    const auto [bySeriesPlot, bySeries] = layout(true, lsSeries, QString());
    const auto [byValuesPlot, byValues] = layout(true, lsValues, QString());
    const auto [titledPlot, titledLegend] = layout(false, lsSeries, QStringLiteral("Πωλήσεις 2024"));
    EXPECT_TRUE(noLegend.isEmpty());
    EXPECT_FALSE(bySeries.isEmpty());
    // The legend stands to the right of the plot and takes its width from it, so the plot must get
    // narrower and the two must not overlap.
    EXPECT_GE(bySeries.left(), bySeriesPlot.right());
    EXPECT_LT(bySeriesPlot.width(), plain.width());
    // Six rows against one; asking for just over three times the height leaves room for margins
    // that do not grow with the rows.
    EXPECT_GT(byValues.height(), bySeries.height() * 3) << "six values against one series";
    // The title sits above the plot and pushes its top edge down.
    EXPECT_GT(titledPlot.top(), plain.top());
    EXPECT_TRUE(titledLegend.isEmpty());
}

TEST(ChartRender, ClippingKeepsBarsInsideAFixedAxis)
{
    for (bool clip : { true, false }) {
        TChartModel model;
        model.SetView3D(false);
        model.SetLegendVisible(false);
        model.SetClipPoints(clip);
        // The bar's value of 1000 is ten times the fixed maximum, so unclipped it would run far
        // above the plot.
        model.SetLeftAxisMinMax(0, 100);
        TChartSeries *s = model.AddSeries(skBar);
        s->SetMarksVisible(false);
        s->Add(1000);
        TChartPainter painter(model);
        const QImage image = render(painter);
        // The area ends two rows short of the plot so that a soft edge at its border is not
        // counted as outside.
        const QRect above(0, 0, image.width(), int(painter.Layout().PlotRect().top()) - 2);
        const int outside = pixelsNear(image, above, s->SeriesColor(), 30);
        if (clip)
            EXPECT_EQ(outside, 0);
        else
            EXPECT_GT(outside, 100);
    }
}

TEST(ChartRender, PieSlicesShareOutAbsoluteValues)
{
    for (bool view3D : { false, true }) {
        TChartModel model;
        model.SetView3D(view3D);
        model.SetLegendVisible(false);
        TChartSeries *pie = model.AddSeries(skPie);
        pie->SetMarksVisible(false);
        // The sizes 30 and 10 share out the circle as 270 and 90 degrees, a ratio of 3. The limits
        // of 2.2 and 4.0 below allow for slice edges and, in 3D, for the visible rim.
        pie->Add(-30); // negative values count by their size
        pie->Add(10);
        TChartPainter painter(model);
        const QImage image = render(painter);
        const QRect box = painter.Layout().PlotRect().toAlignedRect();
        const int big = pixelsOfHue(image, box, pie->PointColor(0));
        const int small = pixelsOfHue(image, box, pie->PointColor(1));
        // Asserted before the division: a slice of no pixels would divide by zero, and a tiny one
        // would make the ratio meaningless.
        ASSERT_GT(small, 100) << view3D;
        EXPECT_GT(double(big) / small, 2.2) << view3D;
        EXPECT_LT(double(big) / small, 4.0) << view3D;
    }
}

TEST(ChartRender, HiddenSeriesAreNotDrawn)
{
    TChartModel model;
    model.SetLegendVisible(false);
    TChartSeries *shown = model.AddSeries(skBar);
    TChartSeries *hidden = model.AddSeries(skBar);
    shown->Add(100);
    hidden->Add(50000);
    // The hidden value is 500 times the shown one, so if it still counted for the axis, the
    // maximum would be far above the 1000 allowed below.
    hidden->SetVisible(false);
    TChartPainter painter(model);
    const QImage image = render(painter);
    EXPECT_EQ(pixelsNear(image, image.rect(), hidden->SeriesColor(), 20), 0);
    EXPECT_LT(painter.Layout().LeftScale().maximum, 1000) << "a hidden series does not scale the axis";
}

} // namespace

namespace {

// Far more points than pixels: every peak still shows.
TEST(ChartRender, DenseLinesKeepTheirPeaks)
{
    for (bool view3D : { false, true }) {
        TChartModel model;
        model.SetView3D(view3D);
        model.SetLegendVisible(false);
        // The fixed range keeps the spikes at 1000 and -1000 inside the plot, with some room
        // beyond them.
        model.SetLeftAxisMinMax(-1200, 1200);
        TChartSeries *line = model.AddSeries(skLine);
        // Sharp single-point spikes up and down among small values.
        for (int i = 0; i < 20000; ++i)
            line->AddXY(i, i % 997 == 0 ? 1000 : (i % 991 == 0 ? -1000 : (i % 2 ? 50 : -50)));
        TChartPainter painter(model);
        const QImage image = render(painter);
        const QColor color = line->SeriesColor();
        int spikesUp = 0;
        int spikesDown = 0;
        // Multiples of 997 below 20000 run from 0 to 19940, which makes 21 spikes up.
        for (int i = 0; i < 20000; i += 997) {
            // The probe sits at 950, just short of the tip, and looks at 7 by 7 pixels around it,
            // so a rounding error of a pixel or so does not matter. The comparison adds 1 for each
            // spike found.
            const QPoint top = pixelOf(painter, i, 950);
            spikesUp += pixelsOfHue(image, QRect(top - QPoint(3, 3), QSize(7, 7)), color) > 0;
        }
        // Index 0 is a multiple of both numbers and already counts as a spike up, so this loop
        // starts at 991. It ends at 19820, which makes 20 spikes.
        for (int i = 991; i < 20000; i += 991) {
            const QPoint bottom = pixelOf(painter, i, -950);
            spikesDown += pixelsOfHue(image, QRect(bottom - QPoint(3, 3), QSize(7, 7)), color) > 0;
        }
        EXPECT_EQ(spikesUp, 21) << view3D;
        EXPECT_EQ(spikesDown, 20) << view3D;
    }
}

} // namespace

namespace {

TEST(ChartRender, ExtremeAndMissingValuesNeitherCrashNorHang)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Each set attacks a different step of the scaling. The span from -1e308 to 1e308 is too large
    // for a double and becomes infinite, equal X values give a range of zero width, and NaN or
    // infinity in X or Y leaves no position to draw at.
    const std::vector<std::pair<const char *, std::vector<std::pair<double, double>>>> sets = {
        { "huge both ways", { { 1, 1e308 }, { 2, -1e308 }, { 3, 5 } } },
        { "tiny differences", { { 1, 1e-300 }, { 2, 2e-300 } } },
        { "no values at all", { { 1, nan }, { 2, nan } } },
        { "infinite values", { { 1, inf }, { 2, -inf }, { 3, 10 } } },
        { "infinite and missing X", { { inf, 1 }, { nan, 2 }, { 4, 3 } } },
        { "X far apart", { { -1e300, 1 }, { 1e300, 2 } } },
        { "same X many times", { { 7, 1 }, { 7, 2 }, { 7, 3 } } },
    };
    for (const Style &style : allStyles())
        for (bool view3D : { false, true })
            for (const auto &[name, points] : sets) {
                TChartModel model;
                model.SetView3D(view3D);
                TChartSeries *s = model.AddSeries(style.kind);
                s->SetBarStyle(style.bar);
                s->SetMarksVisible(true);
                for (const auto &[x, y] : points)
                    s->AddXY(x, y);
                TChartPainter painter(model);
                const QImage image = render(painter, { 320, 200 });
                EXPECT_EQ(pixelsNear(image, image.rect(), Qt::magenta, 0), 0) << style.name << " " << name;
                // The limit on ticks also holds for the extreme ranges, where a tick step lost in
                // rounding could otherwise go on without end.
                EXPECT_LE(painter.Layout().LeftScale().ticks.size(), 1001) << style.name << " " << name;
            }
}

} // namespace

namespace {

TEST(ChartRender, TheFirstVisibleSeriesDecidesBetweenPieAndAxes)
{
    struct Case {
        const char *name;
        std::vector<TChartSeriesKind> kinds;
        int hidden; // index of a hidden series, or -1
        bool pie;
    };
    // Hidden series are passed over: with the bar at index 0 hidden, the pie behind it decides. A
    // chart without series counts as one with axes.
    const std::vector<Case> cases = {
        { "pie alone", { skPie }, -1, true },
        { "pie first", { skPie, skBar }, -1, true },
        { "bar first", { skBar, skPie }, -1, false },
        { "hidden bar before a pie", { skBar, skPie }, 0, true },
        { "no series", {}, -1, false },
    };
    for (const Case &c : cases) {
        TChartModel model;
        for (TChartSeriesKind kind : c.kinds) {
            TChartSeries *s = model.AddSeries(kind);
            s->Add(10, QStringLiteral("Αθήνα"));
            s->Add(30, QStringLiteral("Πάτρα"));
        }
        if (c.hidden >= 0)
            model.Series(c.hidden)->SetVisible(false);
        TChartPainter painter(model);
        render(painter);
        EXPECT_EQ(painter.Layout().PieMode(), c.pie) << c.name;
        // A pie has no left axis and so no ticks; in the other mode there must be some, even for a
        // chart without series.
        EXPECT_EQ(painter.Layout().LeftScale().ticks.isEmpty(), c.pie) << c.name;
    }
}

} // namespace
