#pragma once

#include <QPoint>
#include <QWidget>

class TDockCaptionBar;

// The frame shared by the two host windows: a frameless tool window above
// the main window with a caption bar (drag it to move the window, its cross
// closes it), edges to resize by, and the theme's accent colour round it.
class TDockHostWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TDockHostWindow(QWidget *owner = nullptr);

    TDockCaptionBar *captionBar() const { return m_captionBar; }
    // Where the host puts its docked windows.
    QWidget *hostArea() const { return m_area; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateColors();

    TDockCaptionBar *m_captionBar;
    QWidget *m_area;
    QPoint m_moveOffset;
};
