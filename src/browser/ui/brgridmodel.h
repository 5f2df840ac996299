#pragma once

#include "browser/model/browserview.h"

#include <QAbstractItemModel>

// The open lines of a browser view (TBrowserView) as a flat item model: an
// index's row is the line's number among the open lines (the view finds it
// by counts, so a grid with every master row open makes no row object
// each). Opening or shutting a line inserts or removes the lines under it;
// every other change of the view's lines resets the model. What the lines
// are and hold is the view's business.
class TBrGridModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TBrGridModel(QObject *parent = nullptr);
    ~TBrGridModel() override;

    TBrowserView &view() { return m_view; }
    const TBrowserView &view() const { return m_view; }

    // Shows a report (not owned); the view state starts anew.
    void setReport(TBrowserReport *report) { m_view.setReport(report); }
    int levelCount() const { return m_view.levelCount(); }
    // Hiding a column changes only what is painted.
    void setColumnHidden(int level, int column, bool hidden);

    TBrLine lineAt(const QModelIndex &index) const;
    // The line's container and place in it.
    TBrFlatLine flatLineAt(const QModelIndex &index) const;
    bool mergedWithAbove(const QModelIndex &index, int column) const;
    // The indentation steps of a line: 0 at the top of the grid.
    int depth(const QModelIndex &index) const;

    // ---- Open lines
    bool isExpandable(const QModelIndex &index) const;
    bool isExpanded(const QModelIndex &index) const;
    void setExpanded(const QModelIndex &index, bool expanded);
    void expandAll();
    void collapseAll();

    // ---- QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // After the lines were made anew (sort, filter, grouping, a new report).
    void rebuilt();
    void expandedChanged(const QModelIndex &index, bool expanded);

private:
    TBrowserView m_view;
};
