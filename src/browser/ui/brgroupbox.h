#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QWidget>

class TBrGridModel;

// The grouping box above level 0: one button per grouping column, in
// nesting order, or the hint "Σύρετε στήλες εδώ για ομαδοποίηση". A column
// header dropped here groups by it (at the place it is dropped); a button
// dragged out of the box ends that grouping; a click on a button turns the
// group order.
class TBrGroupBox : public QWidget
{
    Q_OBJECT
public:
    explicit TBrGroupBox(TBrGridModel *model, QWidget *parent = nullptr);

    static QString groupMimeType();
    static QString emptyText();

    void setColors(const QColor &background, const QColor &text);
    // The buttons' rectangles, in grouping order.
    QList<QRect> buttonRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Where a column dropped at x goes among the grouping columns.
    int dropPosition(int x) const;

    TBrGridModel *m_model;
    QColor m_background;
    QColor m_text;
    int m_pressed = -1; // index into the grouping columns
    QPoint m_pressPos;
    bool m_droppedInside = false;
};
