// TChartLayout: where the parts of a chart were placed, and the mapping
// between data values and device points that follows from it.

#include "platform/chart/chartlayout.h"

#include <algorithm>

// XValueAt is the inverse. Without a span, everything lands in the middle of the plot.
double TChartLayout::mapX(double x) const
{
    const double span = m_xMax - m_xMin;
    return m_plot.left() + (span > 0 ? (x - m_xMin) / span : 0.5) * m_plot.width();
}

// Device Y grows downwards, so values are measured up from the bottom: 25 on a 0 to 100 axis is a
// quarter of the height above it.
double TChartLayout::mapY(double y) const
{
    const double span = m_yScale.maximum - m_yScale.minimum;
    return m_plot.bottom() - (span > 0 ? (y - m_yScale.minimum) / span : 0) * m_plot.height();
}

double TChartLayout::XValueAt(double x) const
{
    if (m_plot.width() <= 0)
        return m_xMin;
    return m_xMin + (x - m_plot.left()) / m_plot.width() * (m_xMax - m_xMin);
}

double TChartLayout::YValueAt(double y) const
{
    if (m_plot.height() <= 0)
        return m_yScale.minimum;
    return m_yScale.minimum + (m_plot.bottom() - y) / m_plot.height() * (m_yScale.maximum - m_yScale.minimum);
}

// An axis from 20 to 80 gives 20, one from -80 to -20 gives -20.
double TChartLayout::originY() const
{
    return mapY(std::clamp(0.0, m_yScale.minimum, m_yScale.maximum));
}

double TChartLayout::slotPixels() const
{
    const double span = m_xMax - m_xMin;
    // A single X value has the whole width to itself.
    if (span <= 0)
        return m_plot.width();
    return m_slot / span * m_plot.width();
}

// Leaves 12% of the lane free at either side: lane 1 of 2 runs from 0.56 to 0.94.
void TChartLayout::laneDepth(int lane, double &z0, double &z1) const
{
    const double lanes = std::max(1, m_laneCount);
    z0 = (lane + 0.12) / lanes;
    z1 = (lane + 0.88) / lanes;
}
