/*
 * Drives the chart widget as a user and a program would: mouse events sent straight to it, zoom
 * calls, drawing into an image and printing to PDF. The helpers build a small data series, lay the
 * chart out off screen and turn fractions of the plot area into widget points. Tests drag between
 * such points and compare the viewport with the axis limits of the last layout. Those points come
 * from LastLayout(), so a test that changes zoom or pan settings paints again before it drags.
 */
#include "platform/base/error.h"
#include "platform/chart/chartwidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

// Adds one series with points at x = 1 to 6 and values 3000 to 8000 in steps of 1000, so a zoom to
// 1.5 to 4.5 by 0 to 5000 cuts into the data.
void fillMonths(TChart &chart, TChartSeriesKind kind = skBar)
{
    TChartSeries *s = chart.AddSeries(kind, QStringLiteral("Πωλήσεις"));
    const QStringList months
        = { QStringLiteral("Ιανουάριος"), QStringLiteral("Φεβρουάριος"), QStringLiteral("Μάρτιος"),
              QStringLiteral("Απρίλιος"), QStringLiteral("Μάιος"), QStringLiteral("Ιούνιος") };
    for (int i = 0; i < months.size(); ++i)
        s->AddXY(i + 1, 1000.0 * (i + 3), months[i]);
}

void send(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button)
{
    // Qt keeps the button that caused an event apart from the buttons held: a press reports both,
    // a move has no causing button but still holds one, and a release names its button while none
    // is held.
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)),
        type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void drag(QWidget *w, QPoint from, QPoint to, Qt::MouseButton button)
{
    send(w, QEvent::MouseButtonPress, from, button);
    // The stop halfway gives the widget an intermediate position, as a real drag does.
    send(w, QEvent::MouseMove, (from + to) / 2, button);
    send(w, QEvent::MouseMove, to, button);
    send(w, QEvent::MouseButtonRelease, to, button);
}

// A chart laid out once at a known size, as on screen.
struct ShownChart {
    TChart chart;
    ShownChart()
    {
        chart.resize(640, 400);
        fillMonths(chart);
        // grab() paints the widget without showing it, so LastLayout() describes the 640 by 400
        // size before at() reads it.
        chart.grab();
    }
    // fy counts downwards from the top of the plot, so (0.25, 0.25) stands for a low x but a high
    // y value.
    QPoint at(double fx, double fy) const
    {
        const QRectF p = chart.LastLayout().PlotRect();
        return QPointF(p.left() + p.width() * fx, p.top() + p.height() * fy).toPoint();
    }
};

TEST(ChartWidget, DoubleClickCallsTheEventThenSignals)
{
    TChart chart;
    chart.resize(300, 200);
    QStringList order;
    QObject *sender = nullptr;
    chart.OnDblClick = [&](QObject *s) {
        sender = s;
        order << QStringLiteral("event");
    };
    QPoint reported;
    QObject::connect(&chart, &TChart::doubleClicked, [&](const QPoint &global) {
        order << QStringLiteral("signal");
        reported = global;
    });
    send(&chart, QEvent::MouseButtonDblClick, QPoint(40, 50), Qt::LeftButton);
    EXPECT_EQ(order, QStringList({ QStringLiteral("event"), QStringLiteral("signal") }));
    EXPECT_EQ(sender, &chart);
    EXPECT_EQ(reported, chart.mapToGlobal(QPoint(40, 50)));

    // Without a handler the signal still comes.
    chart.OnDblClick = nullptr;
    send(&chart, QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton);
    // Two entries from the first double click plus the signal alone from the second: 2 + 1 = 3.
    EXPECT_EQ(order.size(), 3);
}

TEST(ChartWidget, DrawShowsWhatTheWidgetShows)
{
    ShownChart shown;
    for (bool zoomed : { false, true }) {
        if (zoomed)
            shown.chart.ZoomTo(1.5, 4.5, 0, 5000);
        const QImage onScreen = shown.chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // A QImage made this way starts with undefined pixels, so the two images match only if
        // Draw() paints the whole rectangle.
        QImage drawn(shown.chart.size(), QImage::Format_RGB32);
        QPainter painter(&drawn);
        shown.chart.Draw(&painter, drawn.rect());
        painter.end();
        EXPECT_EQ(onScreen, drawn) << (zoomed ? "zoomed" : "whole");
    }
}

TEST(ChartWidget, DraggingABoxZoomsAndDraggingBackUndoes)
{
    ShownChart shown;
    const TAxisScale whole = shown.chart.LastLayout().LeftScale();
    const double xMin = shown.chart.LastLayout().XMinimum();
    const double xMax = shown.chart.LastLayout().XMaximum();

    drag(&shown.chart, shown.at(0.25, 0.25), shown.at(0.75, 0.75), Qt::LeftButton);
    ASSERT_TRUE(shown.chart.Zoomed());
    const TChartViewport v = shown.chart.Viewport();
    EXPECT_GT(v.xMin, xMin);
    EXPECT_LT(v.xMax, xMax);
    EXPECT_GT(v.yMin, whole.minimum);
    EXPECT_LT(v.yMax, whole.maximum);
    // The box spans 0.75 - 0.25, half the plot width, so the view should span half the x range;
    // the 2% allowance covers rounding to whole pixels.
    EXPECT_NEAR(v.xMax - v.xMin, (xMax - xMin) / 2, (xMax - xMin) * 0.02);
    shown.chart.grab();
    EXPECT_DOUBLE_EQ(shown.chart.LastLayout().XMinimum(), v.xMin);

    // A click without a drag leaves the zoom alone; a drag up and left undoes it.
    drag(&shown.chart, shown.at(0.5, 0.5), shown.at(0.5, 0.5) + QPoint(2, 2), Qt::LeftButton);
    EXPECT_TRUE(shown.chart.Zoomed());
    drag(&shown.chart, shown.at(0.75, 0.75), shown.at(0.25, 0.25), Qt::LeftButton);
    EXPECT_FALSE(shown.chart.Zoomed());

    shown.chart.Model().SetAllowZoom(false);
    shown.chart.grab();
    drag(&shown.chart, shown.at(0.25, 0.25), shown.at(0.75, 0.75), Qt::LeftButton);
    EXPECT_FALSE(shown.chart.Zoomed());
}

TEST(ChartWidget, PanningMovesTheViewAgainstTheDrag)
{
    struct Case {
        TPanningMode mode;
        bool movesX;
        bool movesY;
    };
    const std::vector<Case> cases = { { pmBoth, true, true }, { pmHorizontal, true, false },
        { pmVertical, false, true }, { pmNone, false, false } };
    for (const Case &c : cases) {
        ShownChart shown;
        shown.chart.Model().SetAllowPanning(c.mode);
        shown.chart.grab();
        const TChartLayout &layout = shown.chart.LastLayout();
        const double xMin = layout.XMinimum();
        const double yMin = layout.LeftScale().minimum;
        // Dragging right and down brings in what lies left and above.
        drag(&shown.chart, shown.at(0.3, 0.3), shown.at(0.6, 0.6), Qt::RightButton);
        const TChartViewport v = shown.chart.Viewport();
        // A panned view counts as zoomed. pmNone leaves Zoomed() false, and then there is no
        // viewport to compare.
        EXPECT_EQ(shown.chart.Zoomed(), c.movesX || c.movesY) << c.mode;
        if (!shown.chart.Zoomed())
            continue;
        // The 1e-9 margin keeps rounding noise on the axis that should stand still from counting
        // as movement.
        EXPECT_EQ(v.xMin < xMin - 1e-9, c.movesX) << c.mode;
        EXPECT_EQ(v.yMin > yMin + 1e-9, c.movesY) << c.mode;
    }
}

TEST(ChartWidget, PieChartsDoNotZoom)
{
    TChart chart;
    chart.resize(640, 400);
    fillMonths(chart, skPie);
    chart.grab();
    drag(&chart, QPoint(100, 100), QPoint(400, 300), Qt::LeftButton);
    EXPECT_FALSE(chart.Zoomed());
}

TEST(ChartWidget, BadZoomRequestsAreIgnored)
{
    ShownChart shown;
    // An empty x range (3 to 3) and a NaN limit are both refused and leave the whole chart in
    // view.
    shown.chart.ZoomTo(3, 3, 0, 10);
    EXPECT_FALSE(shown.chart.Zoomed());
    shown.chart.ZoomTo(0, 1, std::nan(""), 10);
    EXPECT_FALSE(shown.chart.Zoomed());
    shown.chart.ZoomTo(5, 2, 10, 0); // ends in either order
    ASSERT_TRUE(shown.chart.Zoomed());
    EXPECT_EQ(shown.chart.Viewport().xMin, 2);
    EXPECT_EQ(shown.chart.Viewport().yMax, 10);
}

TEST(ChartWidget, PrintsToAPdfPrinter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TChart chart;
    fillMonths(chart);
    chart.Model().SetTitleText(QStringLiteral("Πωλήσεις ανά μήνα"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("γράφημα.pdf")));
    // No resize or grab has gone before, so PrintTo() cannot count on an earlier layout. The file
    // must be complete when it returns, as it is read straight away.
    chart.PrintTo(&printer);
    QFile pdf(printer.outputFileName());
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 2000);
}

TEST(ChartWidget, APrinterThatCannotStartIsAnError)
{
    TChart chart;
    fillMonths(chart);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("/nonexistent-folder/chart.pdf"));
    try {
        // FAIL() is reached if PrintTo() returns normally; an exception of another type escapes
        // the catch and fails the test too.
        chart.PrintTo(&printer);
        FAIL() << "no error";
    } catch (const EZyrError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("/nonexistent-folder/chart.pdf"))) << e.what();
    }
}

TEST(ChartWidget, ShorthandsReachTheModel)
{
    TChart chart;
    TChartSeries *s = chart.AddSeries(skLine, QStringLiteral("Αθήνα"));
    EXPECT_EQ(chart.SeriesCount(), 1);
    EXPECT_EQ(chart.Series(0), s);
    EXPECT_EQ(chart.Model().Series(0), s);
    chart.RemoveAllSeries();
    EXPECT_EQ(chart.Model().SeriesCount(), 0);
}

} // namespace
