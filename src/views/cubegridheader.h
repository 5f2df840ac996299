#pragma once

#include <QHeaderView>

class TCubeGrid;

// The titles (horizontal) and the row indicator (vertical) of the cube
// grid, painted flat in the grid's FixedColor. The title header refuses a
// drag that starts on a summary's column and tells the grid when the user
// has finished resizing or moving a column.
class TCubeGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    static constexpr int IndicatorWidth = 12;

    TCubeGridHeader(Qt::Orientation orientation, TCubeGrid *grid);

    // A resize seen while a mouse button is down counts as the user's.
    void noteResize() { m_resized = m_resized || m_pressed; }
    void noteMove() { m_moved = m_moved || m_pressed; }

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintTitle(QPainter *painter, const QRect &rect, int logicalIndex) const;
    void paintIndicator(QPainter *painter, const QRect &rect, int logicalIndex) const;

    TCubeGrid *m_grid;
    bool m_pressed = false;
    bool m_resized = false;
    bool m_moved = false;
};
