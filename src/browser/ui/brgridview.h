#pragma once

#include "browser/ui/brstyles.h"

#include <QAbstractItemView>

#include <utility>
#include <vector>

class QLineEdit;
class TBrGridHeader;
class TBrGridModel;
struct TBrLine;

// The lines of the grid, one line high each and drawn by their number
// among the open lines, so that a million open master rows cost no more
// than the few lines in sight. Level 0's rows are drawn cell by cell under
// the header; every other line (group rows, group footers, and a master
// row's detail captions, rows and footer, which have their own columns)
// spans the width and is drawn here with its level's column widths,
// indented under its master row. A line with lines under it has an arrow
// in the indentation that opens and shuts it.
class TBrGridView : public QAbstractItemView
{
    Q_OBJECT
public:
    explicit TBrGridView(TBrGridModel *model, const TBrStyles *styles, QWidget *parent = nullptr);

    // ---- Open lines, as the model keeps them.
    bool isExpanded(const QModelIndex &index) const;
    void expand(const QModelIndex &index) { setExpanded(index, true); }
    void collapse(const QModelIndex &index) { setExpanded(index, false); }
    void setExpanded(const QModelIndex &index, bool expanded);
    void collapseAll();
    int indentation() const { return m_indentation; }
    int lineHeight() const;

    // ---- QAbstractItemView
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;

    TBrGridModel *gridModel() const { return m_model; }
    TBrGridHeader *gridHeader() const { return m_header; }
    const TBrStyles &styles() const { return *m_styles; }

    // Where the cells of a detail line go: (column, x and width) in the
    // viewport, for the columns not hidden.
    std::vector<std::pair<int, QRect>> lineCells(const QModelIndex &index) const;
    // The column of a detail captions line under a viewport point, -1 when none.
    int captionColumnAt(const QPoint &pos) const;

    // The detail filter row's cell under a viewport point: (level, column),
    // and whether the point is on the cell's drop-down button; column -1
    // when the point is on no filter cell.
    struct FilterCell {
        int level = -1;
        int column = -1;
        bool dropDown = false;
        QRect rect;
    };
    FilterCell filterCellAt(const QPoint &pos) const;
    // Opens the editor of a detail filter cell (as a click on it does).
    QLineEdit *editDetailFilter(const QModelIndex &index, int column);
    QLineEdit *detailFilterEditor() const { return m_filterEditor; }

    // The background and text of a data line by its place (odd or even).
    std::pair<QColor, QColor> rowColors(int line) const;

signals:
    void expanded(const QModelIndex &index);
    void collapsed(const QModelIndex &index);
    // A detail filter cell's text was entered (Enter or leaving the cell).
    void detailFilterEdited(int level, int column, const QString &text);
    void detailDropDownRequested(int level, int column, const QPoint &globalPos);

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The gutter in the content colour, and the expand arrow of a row that
    // has lines under it in the text colour that reads there.
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
        const QList<int> &roles = QList<int>()) override;
    void reset() override;

private:
    // Whether a viewport point is on the arrow of a line that has lines under it.
    bool onArrow(const QModelIndex &index, const QPoint &pos) const;
    int visibleLines() const;

    int lineLeft(const QModelIndex &index) const;
    void drawSpannedLine(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
        const TBrLine &line) const;

    void commitFilterEditor();

    TBrGridModel *m_model;
    TBrGridHeader *m_header;
    QLineEdit *m_filterEditor = nullptr;
    int m_editLevel = -1;
    int m_editColumn = -1;
    const TBrStyles *m_styles;
    int m_indentation = 18;
};

// Level 0's footer row under the grid: each column's sum or average in
// its number format, under its column.
class TBrFooter : public QWidget
{
    Q_OBJECT
public:
    TBrFooter(TBrGridView *view, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TBrGridView *m_view;
};
