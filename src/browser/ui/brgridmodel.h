#pragma once

#include "browser/model/browserview.h"

#include <QAbstractItemModel>

// The lines of a browser view (TBrowserView) as an item model: an index's
// internal pointer is the container its line is in, its row the line's
// place there. Every change of the view's lines resets the model; what the
// lines are and hold is the view's business.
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
    bool mergedWithAbove(const QModelIndex &index, int column) const;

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

private:
    // The container whose lines an index's children are; made when missing.
    const TBrNode *childNode(const QModelIndex &parent) const;

    TBrowserView m_view;
};
