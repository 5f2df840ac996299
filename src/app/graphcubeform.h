#pragma once

#include "platform/docking/dockable.h"

#include <QColor>

class TChart;
class TChartView;

// The chart window of a cube document: a chart control filling the window
// and the chart view that draws the document's cube into it.
class TGraphCubeFRM : public TDockableFRM
{
    Q_OBJECT
public:
    explicit TGraphCubeFRM(QWidget *owner = nullptr);

    TChart *SDBChart() const { return m_chart; }
    TChartView *ChartView() const { return m_view; }

    // The background gradient runs from the theme's window colour to the
    // accent (or, for a document that is not the active one, the inactive
    // accent).
    void ApplyTheme(bool Active) override;
    QColor GradientStartColor() const;
    QColor GradientEndColor() const;

private:
    TChart *m_chart;
    TChartView *m_view;
};
