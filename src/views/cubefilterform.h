#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class QAction;
class QListWidget;
class QMenu;
class QToolButton;
class TDimensionField;
class TPivotButton;
class TUniCube;

// The value filter of one dimension: a frameless, sizable window under the
// dimension's pivot button with a check list of the dimension's values
// (checked: included). Confirming stores the unchecked ones as the
// dimension's filters and rebuilds; Shift confirms without rebuilding.
// Clicking elsewhere closes it without applying. It frees itself on close.
class TCubeFiltersFRM : public QWidget
{
    Q_OBJECT
public:
    // Outer size as designed: a 292 x 173 client inside a 4-pixel sizing frame.
    static constexpr int FrameWidth = 4;
    static constexpr QSize DesignSize { 292 + 2 * FrameWidth, 173 + 2 * FrameWidth };
    static constexpr int ButtonPanelHeight = 29;
    static constexpr int ItemHeight = 13;
    // Rows the size rule counts per value.
    static constexpr int RowAllowance = 15;

    // Makes, fills, places and shows the window for a pivot button (which
    // must be on); the window then lives on its own.
    static TCubeFiltersFRM *ShowFilterWindow(TPivotButton *PivotButton);

    // The size of a window for a button of that width and that many values:
    // the button's width when it is narrower than the design width; the
    // height the values need when that is below 200, else the design height.
    static QSize filterWindowSize(int buttonWidth, qsizetype valueCount);
    // Top-left corner for a window of that size under a button (both in
    // screen coordinates), above it when it would reach into the bottom 30
    // pixels, pulled left when it would pass the screen's right edge.
    static QPoint filterWindowPosition(const QRect &button, const QSize &window, const QRect &screen);

    explicit TCubeFiltersFRM(TPivotButton *PivotButton);
    ~TCubeFiltersFRM() override;

    TPivotButton *PivotButton() const { return m_button; }
    TDimensionField *Dimension() const;

    QListWidget *chbDimFilter() const { return m_list; }
    QWidget *panel_buttons() const { return m_panel; }
    QToolButton *btnSelect() const { return m_select; }
    QToolButton *btnCancel() const { return m_cancel; }
    QMenu *PopupMenu() const { return m_menu; }
    QAction *SelectAll() const { return m_selectAll; }
    QAction *CancelAll() const { return m_cancelAll; }
    QAction *mnMask() const { return m_mask; }

    // Lists the dimension's values in the order of its type, checked unless
    // filtered out; sizes the window for them.
    void FillFilter();
    // Puts the window under (or above) its button.
    void PlaceWindow();

    // Stores the unchecked values as the dimension's filters, closes, and
    // rebuilds the cube unless Shift is in modifiers.
    void ApplyFilter(Qt::KeyboardModifiers modifiers);
    // The mask window over List; its OK sets every check of the list.
    void ShowMaskWindow(QListWidget *List);
    bool maskWindowOpen() const { return m_maskOpen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setAllChecks(bool checked);
    Qt::Edges edgesAt(const QPoint &pos) const;
    void layoutContents();

    QPointer<TPivotButton> m_button;
    QListWidget *m_list;
    QWidget *m_panel;
    QToolButton *m_select;
    QToolButton *m_cancel;
    QMenu *m_menu;
    QAction *m_selectAll;
    QAction *m_cancelAll;
    QAction *m_mask;
    bool m_wasActive = false;
    bool m_maskOpen = false;
    bool m_closing = false;
    // Sizing by the frame when the window system does not do it.
    Qt::Edges m_sizing;
    QPoint m_sizingFrom;
    QRect m_sizingStart;
};
