#pragma once

#include <QDialog>

#include <memory>

class QListWidget;
class QToolButton;
class TCubeFields;
class TCubeGrid;

// The small window in which the user drags the names of the cube's shown
// dimensions up and down; OK reorders the cube and rebuilds it, Cancel
// leaves the cube as it was. It works on copies of the dimensions.
class TDimOrderFRM : public QDialog
{
    Q_OBJECT
public:
    static constexpr QSize DesignedClientSize { 207, 122 };

    // The whole use of the window: made over the grid's window, shown
    // modally, applied on OK. A failed rebuild is shown in a message box.
    static void EditDimensionOrder(TCubeGrid *Grid);

    // Lists the shown dimensions of the grid's cube (copies in WorkFields).
    explicit TDimOrderFRM(TCubeGrid *grid, QWidget *owner = nullptr);
    ~TDimOrderFRM() override;

    QListWidget *Dim_Fields() const { return m_list; }
    QToolButton *btnSelect() const { return m_btnSelect; }
    QToolButton *btnCancel() const { return m_btnCancel; }
    const TCubeFields &WorkFields() const { return *m_workFields; }
    int DragIndex() const { return m_dragIndex; }

    // The drag of a list item, at points of the list's viewport.
    void Dim_FieldsStartDrag(const QPoint &pos);
    bool Dim_FieldsDragOver(const QPoint &pos) const;
    void Dim_FieldsDragDrop(const QPoint &pos);
    // Moves the selected item one place up (-1) or down (+1).
    void MoveSelected(int Delta);

    // After the window closed: on OK the cube takes the list's order and
    // rebuilds; throws what the build throws.
    void applyResult();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormKeyDown(QKeyEvent *event, bool *handled);
    // True when the list's mouse event was the drag's.
    bool listMouseEvent(QEvent *event);
    void applyTheme();
    void updateDropMarker(const QPoint &pos);
    int targetAt(const QPoint &pos) const;

    TCubeGrid *m_grid;
    std::unique_ptr<TCubeFields> m_workFields;
    QListWidget *m_list;
    QToolButton *m_btnSelect;
    QToolButton *m_btnCancel;
    QWidget *m_dropMarker;
    int m_dragIndex = -1;
    QPoint m_pressPos;
    bool m_pressed = false;
    bool m_dragging = false;
};
