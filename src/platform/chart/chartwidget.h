#pragma once

#include "platform/chart/chartmodel.h"
#include "platform/chart/chartpainter.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class QPainter;
class QPrinter;

// The chart control: owns a chart model, paints it, repaints when it
// changes, zooms and pans with the mouse, prints, and reports double-clicks.
class TChart : public QWidget
{
    Q_OBJECT

public:
    explicit TChart(QWidget *parent = nullptr);
    ~TChart() override;

    TChartModel &Model() { return m_model; }
    const TChartModel &Model() const { return m_model; }

    // Shorthands for the model's series list.
    TChartSeries *AddSeries(TChartSeriesKind kind, const QString &name = {})
    {
        return m_model.AddSeries(kind, name);
    }
    int SeriesCount() const { return m_model.SeriesCount(); }
    TChartSeries *Series(int index) const { return m_model.Series(index); }
    void RemoveAllSeries() { m_model.RemoveAllSeries(); }

    // Schedules a repaint (changes to the model repaint by themselves).
    void Repaint();

    // Draws the chart as shown (zoom included) into a rectangle of any
    // device: used for printing, images and tests.
    void Draw(QPainter *painter, const QRect &rect) const;

    // Asks for a printer and prints on one page within the print margins.
    // False when the user cancels.
    bool Print();
    // Prints on the given printer without asking. Throws EZyrError when the
    // printer cannot be started.
    void PrintTo(QPrinter *printer) const;

    // Zoom and panning state.
    bool Zoomed() const { return m_viewport.zoomed; }
    const TChartViewport &Viewport() const { return m_viewport; }
    void ZoomTo(double xMin, double xMax, double yMin, double yMax);
    void UndoZoom();

    // The double-click event (Sender is the chart), called before the
    // doubleClicked signal; a host that takes it over calls the previous one.
    std::function<void(QObject *Sender)> OnDblClick;

    // Layout of the last paint on screen (hit tests, tests).
    const TChartLayout &LastLayout() const { return m_painter.Layout(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void doubleClicked(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum TDrag { dgNone, dgZoom, dgPan };

    TChartModel m_model;
    TChartPainter m_painter;
    TChartViewport m_viewport;
    TDrag m_drag = dgNone;
    QPoint m_dragStart;
    QPoint m_dragNow;
    TChartViewport m_panStart;
};
