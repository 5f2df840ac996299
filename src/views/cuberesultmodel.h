#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QMetaObject>
#include <QStringList>

class TMemTable;

// The cube's result table as a read-only item model. Cells are read from
// the table's columns on demand, by row position in the table's index order;
// nothing is copied. The model resets when the table opens, closes or
// changes its rows (never per row).
class TCubeResultModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TCubeResultModel(QObject *parent = nullptr);
    ~TCubeResultModel() override;

    TMemTable *table() const { return m_table; }
    // Follows table from now on (none: the model is empty).
    void setTable(TMemTable *table);

    // Field names of the columns, in table order.
    const QStringList &fieldNames() const { return m_fieldNames; }
    // The result table's column "UniInternalSummaryType", -1 when absent.
    int rowKindColumn() const { return m_rowKindColumn; }
    // The kind of the row at a position (0 data, 1 subtotal, 2 total); 0
    // when the table has no row-kind column or no such row.
    int rowKind(int row) const;
    // The physical table row at a position, -1 when none (also while the
    // table is being rebuilt and the model has not caught up yet).
    int tableRow(int row) const;

    // Column titles and their alignment, kept until the columns change.
    QString title(int column) const;
    void setTitle(int column, const QString &title);
    Qt::Alignment titleAlignment(int column) const;
    void setTitleAlignment(int column, Qt::Alignment alignment);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // During a reset in which the set or order of columns changed (before
    // modelReset): titles are the field names again and every column's
    // settings start anew.
    void columnsRemade();

private:
    void tableChanged();
    void tableDestroyed();
    // Reads the column list; true when it differs from the one before.
    bool readColumns();

    TMemTable *m_table = nullptr;
    QList<QMetaObject::Connection> m_links;
    int m_rows = 0;
    QStringList m_fieldNames;
    QStringList m_titles;
    QList<Qt::Alignment> m_titleAlignments;
    QList<Qt::Alignment> m_cellAlignments;
    int m_rowKindColumn = -1;
};
