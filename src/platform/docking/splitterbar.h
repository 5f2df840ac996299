#pragma once

#include <QWidget>

#include <functional>

// The bar between a main window panel and the rest, by which the user
// resizes the panel. It reports how far it has been dragged since the press;
// the window decides the panel's new size.
class TSplitterBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Thickness = 4;
    // Qt::Vertical: a horizontal bar that moves up and down (under a top
    // panel); Qt::Horizontal: an upright bar that moves left and right.
    explicit TSplitterBar(Qt::Orientation movement, QWidget *parent = nullptr);

    Qt::Orientation movement() const { return m_movement; }

    std::function<void()> OnPressed;
    std::function<void(int delta)> OnDragged;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Qt::Orientation m_movement;
    bool m_pressed = false;
    QPoint m_pressGlobal;
};
