#pragma once

#include "platform/chart/chartaxis.h"
#include "platform/chart/chartlayout.h"
#include "platform/chart/chartmodel.h"
#include "platform/chart/chartshapes.h"

#include <QFont>
#include <QRectF>

#include <functional>
#include <map>
#include <vector>

class QFontMetricsF;
class QPainter;

// A window into the data set by zooming or panning; when not zoomed the
// axes take their own ranges.
struct TChartViewport {
    bool zoomed = false;
    double xMin = 0;
    double xMax = 1;
    double yMin = 0;
    double yMax = 1;
};

// Lays out and draws a chart model into a rectangle of any paint device
// (widget, image, printer). Line widths and gaps follow the device's
// resolution, text the application's font. A chart whose first visible
// series is a pie is drawn as that pie; otherwise pie series are left out.
// Points whose X or Y is not a number are not drawn.
//
// chartpainter.cpp: the whole chart, background, title, legend;
// chartpainteraxes.cpp: lanes, X range, axes, labels, walls, grid;
// chartpainterseries.cpp: bars, lines, areas, points and their marks;
// chartpiepainter.cpp: the pie; chartlayout.h: what the layout decided;
// chartpoints.h, chartcolors.h: helpers the drawing files share.
class TChartPainter
{
public:
    explicit TChartPainter(const TChartModel &model);

    void SetViewport(const TChartViewport &viewport) { m_viewport = viewport; }
    void Paint(QPainter *painter, const QRectF &rect);

    // Where the last Paint placed everything.
    const TChartLayout &Layout() const { return m_layout; }

private:
    struct TMark {
        QPointF anchor;
        const TChartSeries *series = nullptr; // the text is made only for marks that find room
        int index = 0;
        bool below = false;
    };

    void paintBackground(const QRectF &rect);
    QRectF paintTitle(const QRectF &area);
    QRectF placeLegend(const QRectF &area);
    void paintLegend();
    void assignLanes(bool view3D);
    void computeXRange();
    void layoutAxes(const QRectF &area);
    void paintWalls();
    void paintGrid();
    void paintAxes();
    void paintBottomLabels();
    void paintSeries();
    void paintBarSeries(const TChartSeries &series, int lane, int barSlot,
        std::vector<std::pair<double, std::function<void()>>> &items);
    void paintLineOrArea(const TChartSeries &series, int lane);
    void paintPoints(const TChartSeries &series, int lane);
    void paintPie(const QRectF &area);
    void paintMarks();
    void collectMark(const TChartSeries &series, int index, const QPointF &anchor, bool below);
    QString markText(const TChartSeries &series, int index) const;
    QPolygonF plotSilhouette() const;
    double widestLabel(const QFontMetricsF &fm, const std::vector<TChartLayout::TCategory> &categories) const;

    double markerRadius() const;
    // The visible series, found once per Paint (a chart of a million
    // members asks for them several times).
    const std::vector<const TChartSeries *> &visibleSeries() const { return m_visible; }

    const TChartModel &m_model;
    TChartViewport m_viewport;

    QPainter *m_painter = nullptr;
    QRectF m_rect;
    double m_unit = 1; // one pixel of a 96 dpi screen, on this device
    QFont m_font;
    QFont m_markFont;

    TChartLayout m_layout;
    std::vector<TMark> m_marks;
    std::vector<const TChartSeries *> m_visible;
};
