#pragma once

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class QToolButton;

// The bar by which a dock window is dragged: a caption with a close button
// across the top, or a narrow grip with the close button down the left side
// (for windows in a wide, low panel).
class TDockCaptionBar : public QWidget
{
    Q_OBJECT
public:
    explicit TDockCaptionBar(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setVertical(bool vertical);
    bool isVertical() const { return m_vertical; }
    void setColors(const QColor &background, const QColor &text);
    QToolButton *closeButton() const { return m_close; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    std::function<void()> OnClose;
    // A drag begins once the mouse has moved the start distance from the press.
    std::function<void(const QPoint &globalPress)> OnDragStart;
    std::function<void(const QPoint &global)> OnDragMove;
    std::function<void(const QPoint &global)> OnDragEnd;
    std::function<void()> OnDragCancel;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeCloseButton();
    void endDrag();

    QString m_text;
    bool m_vertical = false;
    QColor m_background;
    QColor m_textColor;
    QToolButton *m_close;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressGlobal;
};

// Lets the user resize a frameless top-level window by its edges.
class TFrameResizer : public QObject
{
    Q_OBJECT
public:
    static constexpr int Border = 4;
    explicit TFrameResizer(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Qt::Edges edgesAt(const QPoint &pos) const;
    QWidget *m_window;
    Qt::Edges m_edges;
    QRect m_startGeometry;
    QPoint m_startGlobal;
};
