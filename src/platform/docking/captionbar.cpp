/*
 * Provides a caption bar that turns mouse input into drag and close callbacks, and an event filter
 * that lets a window be resized by its border. A left press arms the bar, and moving far enough
 * starts the drag with OnDragStart, followed by OnDragMove calls and then either OnDragEnd or, on
 * Esc, OnDragCancel. Each callback is optional and is checked before it is called. The filter
 * keeps the edges grabbed at the press and sets the geometry from the starting one until the
 * button is released.
 */
#include "platform/docking/captionbar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int CloseSize = 16;

// A small cross in the caption's text colour.
QIcon crossIcon(const QColor &color)
{
    // The pixmap is made in device pixels but drawn in logical ones: at a ratio of 2 it has 32 by
    // 32 pixels while the cross still runs from 4.5 to 11.5, centred in 16.
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(CloseSize, CloseSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
    return QIcon(pixmap);
}

} // namespace

TDockCaptionBar::TDockCaptionBar(QWidget *parent)
    : QWidget(parent)
    , m_background(palette().color(QPalette::Highlight))
    , m_textColor(palette().color(QPalette::HighlightedText))
    , m_close(new QToolButton(this))
{
    m_close->setAutoRaise(true);
    // Closing by mouse should not pull the keyboard focus away from the widget that has it.
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setFixedSize(CloseSize + 2, CloseSize + 2);
    m_close->setIconSize(QSize(CloseSize, CloseSize));
    m_close->setIcon(crossIcon(m_textColor));
    m_close->setToolTip(tr("Κλείσιμο"));
    // OnClose is looked up at the click, so it may be set or replaced at any time after
    // construction.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (OnClose)
            OnClose();
    });
    // Holds because paintEvent fills the whole rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

void TDockCaptionBar::setText(const QString &text)
{
    m_text = text;
    update();
}

void TDockCaptionBar::setVertical(bool vertical)
{
    if (m_vertical == vertical)
        return;
    m_vertical = vertical;
    // The size hints depend on the orientation, so the layout has to ask again. The button is
    // placed directly as well, because no resize event comes if the size stays the same.
    updateGeometry();
    placeCloseButton();
    update();
}

void TDockCaptionBar::setColors(const QColor &background, const QColor &text)
{
    m_background = background;
    m_textColor = text;
    // The colour is baked into the icon's pixmap, so a new text colour needs a new icon.
    m_close->setIcon(crossIcon(text));
    update();
}

QSize TDockCaptionBar::sizeHint() const
{
    // The bar is as thick as the font needs but leaves room for the button: a font height of 17
    // gives 23, one of 13 gives the minimum of 20.
    const int thickness = qMax(fontMetrics().height() + 6, CloseSize + 4);
    return m_vertical ? QSize(CloseSize + 4, 60) : QSize(120, thickness);
}

QSize TDockCaptionBar::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    return m_vertical ? QSize(hint.width(), CloseSize + 4) : QSize(CloseSize + 8, hint.height());
}

void TDockCaptionBar::resizeEvent(QResizeEvent *)
{
    placeCloseButton();
}

void TDockCaptionBar::placeCloseButton()
{
    // The button goes to the top of a vertical bar and to the right end of a horizontal one. At 18
    // pixels in a bar 120 wide it sits at x = 100.
    const QSize s = m_close->size();
    if (m_vertical)
        m_close->move((width() - s.width()) / 2, 2);
    else
        m_close->move(width() - s.width() - 2, (height() - s.height()) / 2);
}

void TDockCaptionBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    p.setPen(m_textColor);
    if (m_vertical) {
        // A grip of two lines under the close button.
        const int top = m_close->geometry().bottom() + 6;
        const int x = width() / 2;
        QColor grip = m_textColor;
        grip.setAlpha(140);
        p.setPen(grip);
        // On a bar too short for the grip the lines would run backwards over the button, so they
        // are left out.
        if (height() - 4 > top) {
            p.drawLine(x - 2, top, x - 2, height() - 5);
            p.drawLine(x + 1, top, x + 1, height() - 5);
        }
        return;
    }
    // Leaves 6 pixels on the left and stops 4 pixels before the button, which itself keeps 2 from
    // the edge.
    const QRect textRect = rect().adjusted(6, 0, -(m_close->width() + 6), 0);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    // Measured with the same bold font that draws it; the regular font would give too small a
    // width. Cutting in the middle keeps both ends of the title readable.
    const QString shown = QFontMetrics(f).elidedText(m_text, Qt::ElideMiddle, textRect.width());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

void TDockCaptionBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragging = false;
    // Kept in screen coordinates, since local ones would shift if the bar itself moves during the
    // drag.
    m_pressGlobal = event->globalPosition().toPoint();
}

void TDockCaptionBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPoint global = event->globalPosition().toPoint();
    if (!m_dragging) {
        // Small jitters during a click stay below the system's drag distance and start nothing.
        if ((global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        grabKeyboard(); // for Esc
        // Handlers get the place of the press, not the current one, so they can work out where the
        // bar was grabbed. The same event then goes on to OnDragMove, which catches up with the
        // distance already covered.
        if (OnDragStart)
            OnDragStart(m_pressGlobal);
    }
    if (OnDragMove)
        OnDragMove(global);
}

void TDockCaptionBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // endDrag clears the flag, so it is copied first. The keyboard is released before the handler
    // runs, and a press without a drag reports nothing.
    const bool dragged = m_dragging;
    endDrag();
    if (dragged && OnDragEnd)
        OnDragEnd(event->globalPosition().toPoint());
}

void TDockCaptionBar::keyPressEvent(QKeyEvent *event)
{
    if (m_dragging && event->key() == Qt::Key_Escape) {
        // This also clears m_pressed, so moves with the button still down are ignored and the
        // later release does not report a drop.
        endDrag();
        if (OnDragCancel)
            OnDragCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TDockCaptionBar::endDrag()
{
    // The keyboard is grabbed when a drag starts, not at the press, so it is given back under the
    // same condition.
    if (m_dragging)
        releaseKeyboard();
    m_pressed = false;
    m_dragging = false;
}

TFrameResizer::TFrameResizer(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    // Tracking brings move events without a pressed button, which the cursor change over the
    // border needs. The window is also the parent and so deletes the resizer.
    window->setMouseTracking(true);
    window->installEventFilter(this);
}

// Sides are tested independently, so a point near a corner yields two edges and the window then
// resizes in both directions.
Qt::Edges TFrameResizer::edgesAt(const QPoint &pos) const
{
    Qt::Edges edges;
    if (pos.x() < Border)
        edges |= Qt::LeftEdge;
    if (pos.x() >= m_window->width() - Border)
        edges |= Qt::RightEdge;
    if (pos.y() < Border)
        edges |= Qt::TopEdge;
    if (pos.y() >= m_window->height() - Border)
        edges |= Qt::BottomEdge;
    return edges;
}

bool TFrameResizer::eventFilter(QObject *watched, QEvent *event)
{
    // Checked at every event, because the same widget can be a window of its own at one time and
    // embedded at another; embedded, it is left to its layout.
    if (watched != m_window || !m_window->isWindow())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        m_edges = edgesAt(me->position().toPoint());
        if (me->button() != Qt::LeftButton || !m_edges)
            return false;
        m_startGeometry = m_window->geometry();
        m_startGlobal = me->globalPosition().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (!(me->buttons() & Qt::LeftButton) || !m_edges) {
            const Qt::Edges e = edgesAt(me->position().toPoint());
            // Left with top, or right with bottom, makes both flags equal and takes the falling
            // diagonal; the other two corners take the rising one.
            if ((e & (Qt::LeftEdge | Qt::RightEdge)) && (e & (Qt::TopEdge | Qt::BottomEdge)))
                m_window->setCursor((e.testFlag(Qt::LeftEdge) == e.testFlag(Qt::TopEdge))
                        ? Qt::SizeFDiagCursor
                        : Qt::SizeBDiagCursor);
            else if (e & (Qt::LeftEdge | Qt::RightEdge))
                m_window->setCursor(Qt::SizeHorCursor);
            else if (e)
                m_window->setCursor(Qt::SizeVerCursor);
            else
                m_window->unsetCursor();
            return false;
        }
        // The whole distance from the press is applied to the starting geometry. A window stopped
        // at its smallest size thus picks up the pointer again at the right place when it comes
        // back.
        const QPoint d = me->globalPosition().toPoint() - m_startGlobal;
        QRect g = m_startGeometry;
        const QSize min = m_window->minimumSizeHint().expandedTo(QSize(120, 60));
        // The opposite side stays where it is and the moving one is capped. For a window from 100
        // to 399 with a minimum width of 120, dragging the left edge 250 to the right would give
        // 350 but stops at 279.
        if (m_edges & Qt::LeftEdge)
            g.setLeft(qMin(g.left() + d.x(), g.right() - min.width()));
        if (m_edges & Qt::RightEdge)
            g.setRight(qMax(g.right() + d.x(), g.left() + min.width()));
        if (m_edges & Qt::TopEdge)
            g.setTop(qMin(g.top() + d.y(), g.bottom() - min.height()));
        if (m_edges & Qt::BottomEdge)
            g.setBottom(qMax(g.bottom() + d.y(), g.top() + min.height()));
        m_window->setGeometry(g);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_edges) {
            // Clearing the edges ends the resize, so later moves are treated as hovering again.
            m_edges = {};
            return true;
        }
        return false;
    default:
        return false;
    }
}
