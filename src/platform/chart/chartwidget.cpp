/*
 * Ties a chart model to a Qt widget: a change in the model schedules a repaint, and paintEvent
 * hands the current viewport to the member painter. The mouse handlers read the layout which that
 * painter left behind to turn pixels into axis values, so they work with the chart as last
 * painted. Zooming and panning both end in m_viewport, which screen and print share. Drawing to
 * other devices goes through a separate painter and leaves the screen layout alone.
 */
#include "platform/chart/chartwidget.h"

#include "platform/base/error.h"

#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <cmath>

TChart::TChart(QWidget *parent)
    : QWidget(parent)
    , m_painter(m_model)
{
    // Qt no longer clears the background before painting, so the chart painter has to cover the
    // whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive just while a button is held, which is all that dragging
    // needs.
    setMouseTracking(false);
    m_model.OnChange = [this] { update(); };
}

TChart::~TChart()
{
    // Cleared before the members are destroyed, so that a late change notice cannot call update()
    // on a widget that is going away.
    m_model.OnChange = nullptr;
}

QSize TChart::sizeHint() const
{
    return { 480, 320 };
}

QSize TChart::minimumSizeHint() const
{
    return { 120, 80 };
}

void TChart::Repaint()
{
    update();
}

void TChart::Draw(QPainter *painter, const QRect &rect) const
{
    if (!painter)
        return;
    // Using m_painter here would replace the layout that the mouse handlers rely on with one
    // measured for another device.
    TChartPainter chartPainter(m_model);
    chartPainter.SetViewport(m_viewport);
    chartPainter.Paint(painter, rect);
}

bool TChart::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(width() >= height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Εκτύπωση γραφήματος"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    PrintTo(&printer);
    return true;
}

void TChart::PrintTo(QPrinter *printer) const
{
    if (!printer)
        return;
    QPainter painter;
    if (!painter.begin(printer))
        throw EZyrError(
            tr("Το γράφημα δεν τυπώθηκε: ο εκτυπωτής «%1» δεν ξεκίνησε.")
                .arg(printer->printerName().isEmpty() ? printer->outputFileName() : printer->printerName()));
    // The painter's origin is the corner of the printable area, so the page starts at 0, 0 and
    // just its size is taken.
    const QRect page(QPoint(0, 0), printer->pageLayout().paintRectPixels(printer->resolution()).size());
    // Margins are percentages of the printable area: on 4000 pixels, 5 left and 10 right give a
    // chart that starts at 200 and is 3400 wide.
    const QMarginsF m = m_model.PrintMargins();
    const QRect inner = QRectF(page.left() + page.width() * m.left() / 100,
        page.top() + page.height() * m.top() / 100, page.width() * (100 - m.left() - m.right()) / 100,
        page.height() * (100 - m.top() - m.bottom()) / 100)
                            .toRect();
    Draw(&painter, inner);
    painter.end();
}

// Limits may come in either order. Non-finite values and empty ranges are ignored and leave the
// current zoom as it was, since a range of zero width cannot be scaled.
void TChart::ZoomTo(double xMin, double xMax, double yMin, double yMax)
{
    if (!std::isfinite(xMin) || !std::isfinite(xMax) || !std::isfinite(yMin) || !std::isfinite(yMax))
        return;
    if (xMin > xMax)
        std::swap(xMin, xMax);
    if (yMin > yMax)
        std::swap(yMin, yMax);
    if (xMax - xMin <= 0 || yMax - yMin <= 0)
        return;
    m_viewport = { true, xMin, xMax, yMin, yMax };
    update();
}

void TChart::UndoZoom()
{
    m_viewport = TChartViewport();
    update();
}

void TChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painter.SetViewport(m_viewport);
    m_painter.Paint(&painter, rect());
    if (m_drag == dgZoom) {
        const QRect band = QRect(m_dragStart, m_dragNow).normalized();
        QColor fill = palette().color(QPalette::Highlight);
        fill.setAlpha(40);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        painter.setBrush(fill);
        painter.drawRect(band);
    }
}

void TChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click of the pair may have begun a drag; ending it here keeps the release that
    // follows from zooming.
    m_drag = dgNone;
    if (OnDblClick)
        OnDblClick(this);
    emit doubleClicked(event->globalPosition().toPoint());
}

void TChart::mousePressEvent(QMouseEvent *event)
{
    m_drag = dgNone;
    if (m_painter.Layout().PieMode() || !m_painter.Layout().PlotRect().isValid())
        return;
    if (event->button() == Qt::LeftButton && m_model.AllowZoom())
        m_drag = dgZoom;
    else if (event->button() == Qt::RightButton && m_model.AllowPanning() != pmNone) {
        m_drag = dgPan;
        // Starts from the limits on screen, so panning also works on a chart that was not zoomed
        // before. The snapshot stays fixed during the drag.
        m_panStart = { true, m_painter.Layout().XMinimum(), m_painter.Layout().XMaximum(),
            m_painter.Layout().LeftScale().minimum, m_painter.Layout().LeftScale().maximum };
    }
    m_dragStart = m_dragNow = event->position().toPoint();
}

void TChart::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == dgNone)
        return;
    m_dragNow = event->position().toPoint();
    if (m_drag == dgPan) {
        const QRectF plot = m_painter.Layout().PlotRect();
        const QPoint delta = m_dragNow - m_dragStart;
        // Each move is computed from the snapshot and the whole distance, so rounding does not add
        // up. Dragging 50 of 500 pixels to the right over 0 to 100 gives -10 to 90: the content
        // follows the pointer.
        TChartViewport v = m_panStart;
        const TPanningMode mode = m_model.AllowPanning();
        if ((mode == pmHorizontal || mode == pmBoth) && plot.width() > 0) {
            const double shift = -delta.x() / plot.width() * (v.xMax - v.xMin);
            v.xMin += shift;
            v.xMax += shift;
        }
        if ((mode == pmVertical || mode == pmBoth) && plot.height() > 0) {
            // The sign differs from the horizontal case because pixel y grows downwards: dragging
            // 30 of 300 pixels down over 0 to 50 gives 5 to 55.
            const double shift = delta.y() / plot.height() * (v.yMax - v.yMin);
            v.yMin += shift;
            v.yMax += shift;
        }
        m_viewport = v;
    }
    update();
}

// A box dragged down and to the right zooms into it; one dragged up or to
// the left goes back to the whole chart.
void TChart::mouseReleaseEvent(QMouseEvent *event)
{
    // The state is reset first, so the next repaint no longer shows the selection band.
    const TDrag drag = m_drag;
    m_drag = dgNone;
    if (drag != dgZoom) {
        update();
        return;
    }
    const QPoint end = event->position().toPoint();
    const QPoint delta = end - m_dragStart;
    // A movement under 6 pixels both ways counts as a click and changes nothing.
    if (std::abs(delta.x()) < 6 && std::abs(delta.y()) < 6) {
        update();
        return;
    }
    if (delta.x() < 0 || delta.y() < 0) {
        UndoZoom();
        return;
    }
    // The lower end of the box has the larger pixel y and the smaller value, so the end point
    // supplies yMin and the start point yMax.
    ZoomTo(m_painter.Layout().XValueAt(m_dragStart.x()), m_painter.Layout().XValueAt(end.x()),
        m_painter.Layout().YValueAt(end.y()), m_painter.Layout().YValueAt(m_dragStart.y()));
}
