/*
 * Turns a left-button drag on the bar into one signed distance along its axis, handed to the
 * owner's callbacks.
 */
#include "platform/docking/splitterbar.h"

#include <QMouseEvent>

TSplitterBar::TSplitterBar(Qt::Orientation movement, QWidget *parent)
    : QWidget(parent)
    , m_movement(movement)
{
    setCursor(movement == Qt::Vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    setAutoFillBackground(true);
}

void TSplitterBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressGlobal = event->globalPosition().toPoint();
    if (OnPressed)
        OnPressed();
}

void TSplitterBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    // Taken in global coordinates, because the bar itself may move under the mouse while its owner
    // resizes the panel.
    const QPoint d = event->globalPosition().toPoint() - m_pressGlobal;
    if (OnDragged)
        OnDragged(m_movement == Qt::Vertical ? d.y() : d.x());
}

void TSplitterBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
}
