#pragma once

#include "browser/ui/brstyles.h"

#include <QTreeView>

#include <utility>
#include <vector>

class QLineEdit;
class TBrGridHeader;
class TBrGridModel;
struct TBrLine;

// The lines of the grid. Level 0's rows are drawn cell by cell under the
// header; every other line (group rows, group footers, and a master row's
// detail captions, rows and footer, which have their own columns) spans
// the width and is drawn here with its level's column widths, indented
// under its master row.
class TBrGridView : public QTreeView
{
    Q_OBJECT
public:
    explicit TBrGridView(TBrGridModel *model, const TBrStyles *styles, QWidget *parent = nullptr);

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
    // A detail filter cell's text was entered (Enter or leaving the cell).
    void detailFilterEdited(int level, int column, const QString &text);
    void detailDropDownRequested(int level, int column, const QPoint &globalPos);

protected:
    void drawRow(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The gutter in the content colour, and the expand arrow of a row that
    // has lines under it in the text colour that reads there.
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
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
