#include "browser/ui/brgridmodel.h"

#include "browser/model/browserview.h"
#include "platform/table/memtable.h"

using namespace Qt::StringLiterals;

TBrGridModel::TBrGridModel(QObject *parent)
    : QAbstractItemModel(parent)
{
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

TBrLine TBrGridModel::lineAt(const QModelIndex &index) const
{
    if (!index.isValid() || !m_view.report())
        return {};
    return m_view.lineOf(static_cast<const TBrNode *>(index.internalPointer()), index.row());
}

const TBrNode *TBrGridModel::childNode(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_view.root();
    return m_view.childNode(static_cast<const TBrNode *>(parent.internalPointer()), parent.row());
}

bool TBrGridModel::mergedWithAbove(const QModelIndex &index, int column) const
{
    return index.isValid()
        && m_view.mergedWithAbove(static_cast<const TBrNode *>(index.internalPointer()), index.row(), column);
}

// ---- QAbstractItemModel ------------------------------------------------

QModelIndex TBrGridModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    const TBrNode *node = childNode(parent);
    if (!node || row >= m_view.lineCount(node))
        return {};
    return createIndex(row, column, const_cast<TBrNode *>(node));
}

QModelIndex TBrGridModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const auto *node = static_cast<const TBrNode *>(child.internalPointer());
    if (node->kind == TBrNode::Root || !node->parent)
        return {};
    return createIndex(node->rowInParent, 0, node->parent);
}

int TBrGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const TBrNode *node = childNode(parent);
    return node ? m_view.lineCount(node) : 0;
}

int TBrGridModel::columnCount(const QModelIndex &) const
{
    return levelCount() > 0 ? std::max<int>(1, int(m_view.level(0).Columns().size())) : 1;
}

bool TBrGridModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return levelCount() > 0 && m_view.lineCount(m_view.root()) > 0;
    if (parent.column() > 0)
        return false;
    return m_view.hasChildLines(static_cast<const TBrNode *>(parent.internalPointer()), parent.row());
}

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
    if (line.kind == TBrLineKind::Data)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled;
}
