#pragma once

#include "platform/chart/chartaxis.h"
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
class TChartPainter
{
public:
    explicit TChartPainter(const TChartModel &model);

    void SetViewport(const TChartViewport &viewport) { m_viewport = viewport; }
    void Paint(QPainter *painter, const QRectF &rect);

    // The layout of the last Paint.
    bool PieMode() const { return m_pieMode; }
    QRectF PlotRect() const { return m_plot; } // the front plane of the plot
    QPointF DepthOffset() const { return { m_proj.dx, -m_proj.dy }; } // where the back wall is
    const TAxisScale &LeftScale() const { return m_yScale; }
    double XMinimum() const { return m_xMin; }
    double XMaximum() const { return m_xMax; }
    const TLabelLayout &BottomLabels() const { return m_labelLayout; }
    int BottomLabelsDrawn() const { return m_labelsDrawn; }
    QRectF LegendRect() const { return m_legendRect; }
    // In 3D the series sit in lanes one behind the other, 0 at the front:
    // the bars share the front lane, the other kinds stand behind them.
    const std::vector<int> &Lanes() const { return m_lane; }
    int LaneCount() const { return m_laneCount; }
    // Bars stand side by side in their X slot, flat and in 3D: the place of
    // each bar series in the slot, 0 at the left.
    const std::vector<int> &BarSlots() const { return m_barSlot; }
    int BarSlotCount() const { return m_barLaneCount; }

    // Data values under a device point of the front plane (zoom, panning).
    double XValueAt(double x) const;
    double YValueAt(double y) const;

private:
    struct TLegendEntry {
        QColor color;
        QString text;
    };
    struct TMark {
        QPointF anchor;
        const TChartSeries *series = nullptr; // the text is made only for marks that find room
        int index = 0;
        bool below = false;
    };
    struct TCategory {
        double x = 0;
        QString label;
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
    double widestLabel(const QFontMetricsF &fm, const std::vector<TCategory> &categories) const;

    double mapX(double x) const;
    double mapY(double y) const;
    double originY() const;
    double slotPixels() const;
    double markerRadius() const;
    void laneDepth(int lane, double &z0, double &z1) const;
    std::vector<const TChartSeries *> visibleSeries() const;

    const TChartModel &m_model;
    TChartViewport m_viewport;

    QPainter *m_painter = nullptr;
    QRectF m_rect;
    double m_unit = 1; // one pixel of a 96 dpi screen, on this device
    QFont m_font;
    QFont m_markFont;

    bool m_pieMode = false;
    bool m_view3D = false; // drawn in depth (the setting, unless too shallow to show)
    QRectF m_plot;
    TProjection m_proj;
    TAxisScale m_yScale;
    bool m_hasData = false;
    double m_xMin = 0;
    double m_xMax = 1;
    double m_slot = 1; // data distance between neighbouring X values
    std::vector<TCategory> m_categories;
    TLabelLayout m_labelLayout;
    int m_labelsDrawn = 0;
    double m_leftLabelWidth = 0;
    std::vector<int> m_lane;
    int m_laneCount = 1;
    std::vector<int> m_barSlot;
    int m_barLaneCount = 1;
    std::vector<TLegendEntry> m_legend;
    QRectF m_legendRect;
    std::vector<TMark> m_marks;
};
