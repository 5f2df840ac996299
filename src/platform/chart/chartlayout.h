#pragma once

// Where the parts of a chart were placed by the last paint: the plot, the
// axes' ranges, the labels, the lanes and bar slots, the legend. The painter
// fills it and draws from it; hit-testing and tests read it.

#include "platform/chart/chartaxis.h"
#include "platform/chart/chartshapes.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class TChartLayout
{
public:
    struct TLegendEntry {
        QColor color;
        QString text;
    };
    struct TCategory {
        double x = 0;
        QString label;
    };
    // A mark as it was drawn: its box and its text.
    struct TMarkBox {
        QRectF rect;
        QString text;
    };

    bool PieMode() const { return m_pieMode; }
    QRectF PlotRect() const { return m_plot; } // the front plane of the plot
    QPointF DepthOffset() const { return { m_proj.dx, -m_proj.dy }; } // where the back wall is
    const TAxisScale &LeftScale() const { return m_yScale; }
    double XMinimum() const { return m_xMin; }
    double XMaximum() const { return m_xMax; }
    const TLabelLayout &BottomLabels() const { return m_labelLayout; }
    int BottomLabelsDrawn() const { return m_labelsDrawn; }
    QRectF LegendRect() const { return m_legendRect; }
    // The marks drawn, none of them over another or over the legend.
    const std::vector<TMarkBox> &Marks() const { return m_markBoxes; }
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

    // Device coordinates of data values on the front plane.
    double mapX(double x) const;
    double mapY(double y) const;
    // Bars and areas grow from zero, or from the nearer end of an axis that
    // does not reach zero.
    double originY() const;
    // The width in pixels of the distance between neighbouring X values.
    double slotPixels() const;
    // The depth a lane takes, from front (0) to back (1).
    void laneDepth(int lane, double &z0, double &z1) const;

private:
    friend class TChartPainter;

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
    std::vector<TMarkBox> m_markBoxes;
};
