#include "printview/ui/prtpanel.h"

#include "printview/ui/prtviewerfrm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

TPrtPanel::TPrtPanel(TPrtViewerFRM &viewer, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_viewer(viewer)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // The paint box repaints every exposed pixel itself, so scrolling can move
    // the pixels already shown and repaint only the uncovered strip.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    QPalette white = viewport()->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    viewport()->setPalette(white);
    horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
}

void TPrtPanel::paintEvent(QPaintEvent *event)
{
    m_viewer.PntBoxPaint(event);
}

void TPrtPanel::mousePressEvent(QMouseEvent *event)
{
    m_viewer.PntBoxMouseDown(event);
}

void TPrtPanel::mouseMoveEvent(QMouseEvent *event)
{
    m_viewer.PntBoxMouseMove(event);
}

void TPrtPanel::mouseReleaseEvent(QMouseEvent *event)
{
    m_viewer.PntBoxMouseUp(event);
}

void TPrtPanel::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_viewer.PrtPanelResize();
}

void TPrtPanel::wheelEvent(QWheelEvent *event)
{
    // The whole page is shown: there is nothing to scroll.
    if (m_viewer.FitPage()) {
        event->ignore();
        return;
    }
    // A notch moves the system's number of lines (or characters, sideways
    // or with Shift), as the arrow keys do, not a few pixels; small steps of
    // fine-grained wheels add up to a notch.
    QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ShiftModifier && delta.x() == 0)
        delta = QPoint(delta.y(), 0);
    const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
    int &rest = sideways ? m_wheelRestX : m_wheelRestY;
    rest += sideways ? delta.x() : delta.y();
    const int notches = rest / QWheelEvent::DefaultDeltasPerStep;
    rest %= QWheelEvent::DefaultDeltasPerStep;
    QScrollBar *bar = sideways ? horizontalScrollBar() : verticalScrollBar();
    const int step = sideways ? m_viewer.CharWidth() : m_viewer.LineHeight();
    bar->setValue(bar->value() - notches * QApplication::wheelScrollLines() * step);
    event->accept();
}

void TPrtPanel::keyPressEvent(QKeyEvent *event)
{
    // Page keys belong to the viewer, not to this panel's scroll bars.
    event->ignore();
}

void TPrtPanel::scrollContentsBy(int dx, int dy)
{
    if (m_viewer.FitPage())
        viewport()->update();
    else
        viewport()->scroll(dx, dy);
}
