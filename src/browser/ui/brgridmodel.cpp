/*
 * Presents the open lines of a TBrowserView to Qt's item views as one flat list without parents.
 * Queries turn an index into a container and a place in it through flatLineAt(), then ask the view
 * about that line. Changes run the other way: opening or shutting one line is announced as
 * inserted or removed rows, while rebuilds and the expand-all and collapse-all calls are wrapped
 * in a model reset.
 */
#include "browser/ui/brgridmodel.h"

#include "browser/model/browserview.h"
#include "platform/table/memtable.h"

#include <limits>

using namespace Qt::StringLiterals;

TBrGridModel::TBrGridModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    // The view must call these two as a pair around each rebuild, because Qt wants
    // beginResetModel() before the data changes. rebuilt is emitted after the reset ends, so its
    // receivers already see the new lines.
    m_view.OnAboutToRebuild = [this] { beginResetModel(); };
    m_view.OnRebuilt = [this] {
        endResetModel();
        emit rebuilt();
    };
}

TBrGridModel::~TBrGridModel() = default;

void TBrGridModel::setColumnHidden(int level, int column, bool hidden)
{
    m_view.setColumnHidden(level, column, hidden);
    emit layoutChanged();
}

// Gives an empty result for an invalid index, an index of another model or a view without a
// report; the callers test its node before going on.
TBrFlatLine TBrGridModel::flatLineAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || !m_view.report())
        return {};
    return m_view.flatLine(index.row());
}

TBrLine TBrGridModel::lineAt(const QModelIndex &index) const
{
    const TBrFlatLine f = flatLineAt(index);
    return f.node ? m_view.lineOf(f.node, f.line) : TBrLine {};
}

bool TBrGridModel::mergedWithAbove(const QModelIndex &index, int column) const
{
    const TBrFlatLine f = flatLineAt(index);
    return f.node && m_view.mergedWithAbove(f.node, f.line, column);
}

int TBrGridModel::depth(const QModelIndex &index) const
{
    const TBrFlatLine f = flatLineAt(index);
    return f.node ? f.node->depth : 0;
}

bool TBrGridModel::isExpandable(const QModelIndex &index) const
{
    const TBrFlatLine f = flatLineAt(index);
    return f.node && m_view.hasChildLines(f.node, f.line);
}

bool TBrGridModel::isExpanded(const QModelIndex &index) const
{
    const TBrFlatLine f = flatLineAt(index);
    return f.node && m_view.isExpanded(f.node, f.line);
}

// Does nothing for a line without children or one already in the wanted state.
void TBrGridModel::setExpanded(const QModelIndex &index, bool expanded)
{
    const TBrFlatLine f = flatLineAt(index);
    if (!f.node || !m_view.hasChildLines(f.node, f.line) || m_view.isExpanded(f.node, f.line) == expanded)
        return;
    const int row = index.row();
    // Must be read before the change, since the begin calls need the exact range in advance. For
    // row 4 with 3 lines the rows 5 to 7 are inserted or removed.
    const qint64 lines = m_view.openLineCount(f.node, f.line);
    // Model rows are int and rowCount() caps there, so near that limit a row range could not be
    // stated correctly and the model is reset instead.
    if (lines <= 0 || m_view.flatLineCount() + lines > std::numeric_limits<int>::max()) {
        beginResetModel();
        m_view.setExpanded(f.node, f.line, expanded);
        endResetModel();
    } else if (expanded) {
        beginInsertRows({}, row + 1, int(row + lines));
        m_view.setExpanded(f.node, f.line, expanded);
        endInsertRows();
    } else {
        beginRemoveRows({}, row + 1, int(row + lines));
        m_view.setExpanded(f.node, f.line, expanded);
        endRemoveRows();
    }
    // The line itself keeps its row, as only lines below it moved; it is repainted because its
    // open state changed.
    const QModelIndex line = this->index(row, 0);
    emit dataChanged(line, this->index(row, columnCount() - 1));
    emit expandedChanged(line, expanded);
}

void TBrGridModel::expandAll()
{
    // One reset stands for what could be a huge number of separate insertions. expandedChanged is
    // not emitted from here for the lines concerned.
    beginResetModel();
    m_view.expandAll();
    endResetModel();
}

void TBrGridModel::collapseAll()
{
    beginResetModel();
    m_view.collapseAll();
    endResetModel();
}

// ---- QAbstractItemModel ------------------------------------------------

QModelIndex TBrGridModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || column >= columnCount() || row >= rowCount())
        return {};
    return createIndex(row, column);
}

QModelIndex TBrGridModel::parent(const QModelIndex &) const
{
    return {};
}

int TBrGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // The view counts in 64 bits, Qt in int, so lines beyond the int range are cut off.
    return int(std::min<qint64>(m_view.flatLineCount(), std::numeric_limits<int>::max()));
}

int TBrGridModel::columnCount(const QModelIndex &) const
{
    // At least one column is kept so that the text of a group or empty line, which sits in column
    // 0, has a cell.
    return levelCount() > 0 ? std::max<int>(1, int(m_view.level(0).Columns().size())) : 1;
}

bool TBrGridModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0;
}

// Level 0 data lines answer for each of their columns. A detail line gives just its level's first
// cell, in column 0, and group and empty lines also speak through column 0 alone.
QVariant TBrGridModel::data(const QModelIndex &index, int role) const
{
    const TBrLine line = lineAt(index);
    if (line.kind == TBrLineKind::None)
        return {};
    if (role == Qt::DisplayRole) {
        switch (line.kind) {
        case TBrLineKind::Data:
            if (line.level == 0 && index.column() < m_view.level(0).Columns().size())
                return m_view.cellText(0, index.column(), line.row);
            return index.column() == 0 ? m_view.cellText(line.level, 0, line.row) : QVariant();
        case TBrLineKind::Group:
            return index.column() == 0 ? m_view.groupText(line.group) : QVariant();
        case TBrLineKind::Empty:
            return index.column() == 0 ? tr("Τίποτα") : QVariant();
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole && line.kind == TBrLineKind::Data && line.level == 0
        && index.column() < m_view.level(0).Columns().size()) {
        const TMemColumn &c
            = m_view.level(0).DataSet().column(m_view.level(0).Columns()[index.column()].fieldIndex());
        // Numbers go to the right, all other kinds to the left.
        const bool number = c.kind() == TColumnKind::Integer || c.kind() == TColumnKind::Real;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant TBrGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || levelCount() == 0 || section >= m_view.level(0).Columns().size())
        return {};
    if (role == Qt::DisplayRole)
        return m_view.level(0).Columns()[section].caption();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags TBrGridModel::flags(const QModelIndex &index) const
{
    // Read-only: cells are selected, never edited.
    const TBrLine line = lineAt(index);
    // Group and empty lines stay enabled but cannot be selected. ItemNeverHasChildren fits the
    // flat list and spares views from asking for children.
    if (line.kind == TBrLineKind::Data)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}
