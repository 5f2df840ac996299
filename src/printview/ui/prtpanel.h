#pragma once

#include <QAbstractScrollArea>

class TPrtViewerFRM;

// The white panel that carries the viewer's scroll bars; its viewport is the
// paint box the page is drawn on. Paint, mouse and resize go to the viewer.
class TPrtPanel : public QAbstractScrollArea
{
public:
    TPrtPanel(TPrtViewerFRM &viewer, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    TPrtViewerFRM &m_viewer;
    // Wheel movement short of a notch, kept for the next event.
    int m_wheelRestX = 0;
    int m_wheelRestY = 0;
};
