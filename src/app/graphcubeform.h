#pragma once

#include "platform/docking/dockable.h"

#include <QString>

class TUniCube;

// The chart window of a cube document. Until the chart view is in it, the
// window shows the chart's empty area in the theme's gradient and keeps the
// settings the document gives the chart view.
class TGraphCubeFRM : public TDockableFRM
{
    Q_OBJECT
public:
    explicit TGraphCubeFRM(QWidget *owner = nullptr);

    // The chart area (the chart control's place).
    QWidget *SDBChart() const { return m_chart; }

    // What the document sets on the chart view.
    TUniCube *UniCube() const { return m_cube; }
    void SetUniCube(TUniCube *cube) { m_cube = cube; }
    // CubeFieldName of the summary charted on the Y axis.
    const QString &YSummary() const { return m_ySummary; }
    void SetYSummary(const QString &value) { m_ySummary = value; }
    bool ChartActive() const { return m_chartActive; }
    void SetChartActive(bool value) { m_chartActive = value; }

    // The background gradient from the theme's window colour to the accent
    // (or, for a document that is not the active one, the inactive accent).
    void ApplyTheme(bool Active) override;
    QColor GradientStartColor() const { return m_start; }
    QColor GradientEndColor() const { return m_end; }

private:
    QWidget *m_chart;
    TUniCube *m_cube = nullptr;
    QString m_ySummary;
    bool m_chartActive = false;
    QColor m_start;
    QColor m_end;
};
