#include "browser/ui/brgridmodel.h"

#include "browser/ui/brstyles.h"
#include "platform/base/error.h"
#include "platform/table/tablevalues.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// A double as an unsigned key that orders like the double.
quint64 orderedBits(double value)
{
    const auto bits = std::bit_cast<quint64>(value);
    return (bits & (quint64(1) << 63)) ? ~bits : bits | (quint64(1) << 63);
}

// Case-insensitive collation ranks of a text column's distinct values: the
// texts are case-folded first, so that no locale's collator can tell
// "a" from "A".
std::vector<quint32> foldedRanks(const TMemColumn &column)
{
    QCollator collator { QLocale() };
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const TStringDictionary &dictionary = column.dictionary();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(dictionary.size()));
    for (qsizetype i = 0; i < dictionary.size(); ++i)
        keys.push_back(collator.sortKey(dictionary.view(i).toString().toCaseFolded()));
    std::vector<quint32> sorted(keys.size());
    std::iota(sorted.begin(), sorted.end(), 0u);
    std::sort(
        sorted.begin(), sorted.end(), [&](quint32 a, quint32 b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<quint32> ranks(keys.size(), 0);
    quint32 rank = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && keys[sorted[i - 1]].compare(keys[sorted[i]]) != 0)
            ++rank;
        ranks[sorted[i]] = rank;
    }
    return ranks;
}

QString quoted(const QString &text)
{
    QString q = text;
    q.replace(u"'"_s, u"''"_s);
    return u'\'' + q + u'\'';
}

} // namespace

TBrGridModel::TBrGridModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<TBrNode>())
{
}

TBrGridModel::~TBrGridModel() = default;

void TBrGridModel::setReport(TBrowserReport *report)
{
    m_report = report;
    m_states.clear();
    m_groupColumns.clear();
    m_groupOrders.clear();
    m_keys.clear();
    if (m_report) {
        for (int k = 0; k < m_report->LevelCount(); ++k) {
            TBrLevelState s;
            const qsizetype n = m_report->Level(k).Columns().size();
            s.filters = QStringList(n, QString());
            s.hidden.assign(size_t(n), false);
            s.merged.assign(size_t(n), false);
            m_states.push_back(std::move(s));
        }
    }
    rebuild();
}

// ---- View state --------------------------------------------------------

void TBrGridModel::setSort(int level, int column, Qt::SortOrder order)
{
    if (level < 0 || level >= levelCount())
        return;
    state(level).sortColumn = column;
    state(level).sortOrder = order;
    rebuild();
}

void TBrGridModel::toggleSort(int level, int column)
{
    if (level < 0 || level >= levelCount())
        return;
    const TBrLevelState &s = state(level);
    Qt::SortOrder order = Qt::AscendingOrder;
    if (s.sortColumn == column && s.sortOrder == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    setSort(level, column, order);
}

QString TBrGridModel::filterExpression(int level, const QStringList &texts) const
{
    const TBrowserLevel &l = m_report->Level(level);
    QStringList terms;
    for (qsizetype i = 0; i < texts.size() && i < l.Columns().size(); ++i) {
        const QString text = texts[i];
        if (text.isEmpty())
            continue;
        // A "]" in the name is doubled, as the filter language wants it.
        const QString field = u'[' + QString(l.Columns()[i].fieldName).replace(u"]"_s, u"]]"_s) + u']';
        const TMemColumn &column = l.DataSet().column(l.Columns()[i].fieldIndex());
        const bool wild = text.contains(u'*') || text.contains(u'?');
        if (column.kind() == TColumnKind::String)
            terms << field + u" LIKE "_s + quoted(FormatFilterValue(text) + (wild ? QString() : u"%"_s));
        else if (wild)
            terms << field + u" LIKE "_s + quoted(FormatFilterValue(text));
        else
            terms << field + u" = "_s + quoted(text);
    }
    return terms.join(u" AND "_s);
}

bool TBrGridModel::setFilterText(int level, int column, const QString &text)
{
    if (level < 0 || level >= levelCount() || column < 0 || column >= state(level).filters.size())
        return false;
    TBrLevelState &s = state(level);
    QStringList texts = s.filters;
    texts[column] = text;
    TMemTable &table = m_report->Level(level).DataSet();
    try {
        table.setFilterOptions(foCaseInsensitive);
        table.setFilter(filterExpression(level, texts));
        table.setFiltered(!table.filter().isEmpty());
    } catch (const EZyrError &error) {
        s.filterError = error.message();
        return false;
    }
    s.filters = texts;
    s.filterError.clear();
    rebuild();
    return true;
}

void TBrGridModel::setColumnHidden(int level, int column, bool hidden)
{
    if (level < 0 || level >= levelCount() || column < 0 || size_t(column) >= state(level).hidden.size())
        return;
    state(level).hidden[size_t(column)] = hidden;
    // Only painting changes; the lines stay.
    emit layoutChanged();
}

void TBrGridModel::setColumnMerged(int level, int column, bool merged)
{
    if (level < 0 || level >= levelCount() || column < 0 || size_t(column) >= state(level).merged.size())
        return;
    state(level).merged[size_t(column)] = merged;
}

void TBrGridModel::groupBy(int column, int position)
{
    if (levelCount() == 0 || column < 0 || column >= level(0).Columns().size())
        return;
    const qsizetype old = m_groupColumns.indexOf(column);
    Qt::SortOrder order = Qt::AscendingOrder;
    if (old >= 0) {
        order = m_groupOrders[old];
        m_groupColumns.removeAt(old);
        m_groupOrders.removeAt(old);
        if (position > old)
            --position;
    }
    if (position < 0 || position > m_groupColumns.size())
        position = int(m_groupColumns.size());
    m_groupColumns.insert(position, column);
    m_groupOrders.insert(position, order);
    rebuild();
}

void TBrGridModel::ungroup(int column)
{
    const qsizetype i = m_groupColumns.indexOf(column);
    if (i < 0)
        return;
    m_groupColumns.removeAt(i);
    m_groupOrders.removeAt(i);
    rebuild();
}

Qt::SortOrder TBrGridModel::groupOrder(int column) const
{
    const qsizetype i = m_groupColumns.indexOf(column);
    return i < 0 ? Qt::AscendingOrder : m_groupOrders[i];
}

void TBrGridModel::toggleGroupOrder(int column)
{
    const qsizetype i = m_groupColumns.indexOf(column);
    if (i < 0)
        return;
    m_groupOrders[i] = m_groupOrders[i] == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    rebuild();
}

bool TBrGridModel::isColumnSorted(int level, int column) const
{
    if (level < 0 || level >= levelCount())
        return false;
    if (state(level).sortColumn == column)
        return true;
    return level == 0 && m_groupColumns.contains(column);
}

// ---- Ordering and grouping ---------------------------------------------

const std::vector<quint64> &TBrGridModel::sortKeys(int level, int column) const
{
    const qint64 id = (qint64(level) << 32) | quint32(column);
    auto found = m_keys.find(id);
    if (found != m_keys.end())
        return found->second;
    const TBrowserLevel &l = m_report->Level(level);
    const TMemColumn &c = l.DataSet().column(l.Columns()[column].fieldIndex());
    std::vector<quint64> keys(size_t(c.rowCount()), 0);
    if (c.kind() == TColumnKind::String) {
        const std::vector<quint32> ranks = foldedRanks(c);
        for (int r = 0; r < c.rowCount(); ++r)
            if (!c.isNull(r))
                keys[size_t(r)] = quint64(ranks[c.stringCode(r)]) + 1;
    } else {
        for (int r = 0; r < c.rowCount(); ++r)
            if (!c.isNull(r))
                keys[size_t(r)] = std::max<quint64>(1, orderedBits(c.number(r)));
    }
    return m_keys.emplace(id, std::move(keys)).first->second;
}

void TBrGridModel::orderLevel(int k)
{
    TBrLevelState &s = state(k);
    const TMemTable &table = m_report->Level(k).DataSet();
    s.order = table.order();
    // The keys: level 0's grouping columns first, then the sort column.
    struct Key {
        const std::vector<quint64> *keys;
        bool descending;
    };
    std::vector<Key> keys;
    if (k == 0)
        for (qsizetype i = 0; i < m_groupColumns.size(); ++i)
            keys.push_back({ &sortKeys(0, m_groupColumns[i]), m_groupOrders[i] == Qt::DescendingOrder });
    if (s.sortColumn >= 0 && s.sortColumn < m_report->Level(k).Columns().size())
        keys.push_back({ &sortKeys(k, s.sortColumn), s.sortOrder == Qt::DescendingOrder });
    if (keys.size() == 1) {
        // One key: sort (key, row) pairs, which is much quicker than a
        // comparison through the key vectors.
        const std::vector<quint64> &v = *keys[0].keys;
        const bool desc = keys[0].descending;
        std::vector<std::pair<quint64, int>> pairs;
        pairs.reserve(s.order.size());
        for (int row : s.order)
            pairs.emplace_back(desc ? ~v[size_t(row)] : v[size_t(row)], row);
        std::stable_sort(pairs.begin(), pairs.end(),
            [](const std::pair<quint64, int> &a, const std::pair<quint64, int> &b) {
                return a.first < b.first;
            });
        for (size_t i = 0; i < pairs.size(); ++i)
            s.order[i] = pairs[i].second;
    } else if (!keys.empty()) {
        std::stable_sort(s.order.begin(), s.order.end(), [&keys](int a, int b) {
            for (const Key &key : keys) {
                const quint64 x = (*key.keys)[size_t(a)];
                const quint64 y = (*key.keys)[size_t(b)];
                if (x != y)
                    return key.descending ? x > y : x < y;
            }
            return false;
        });
    }
    s.positionOf.assign(size_t(table.rowCount()), -1);
    for (size_t i = 0; i < s.order.size(); ++i)
        s.positionOf[size_t(s.order[i])] = int(i);
}

bool TBrGridModel::sameGroup(int a, int b, int groupDepth) const
{
    const std::vector<quint64> &keys = sortKeys(0, m_groupColumns[groupDepth]);
    return keys[size_t(a)] == keys[size_t(b)];
}

void TBrGridModel::buildGroups(TBrNode *node, int groupDepth)
{
    if (groupDepth >= m_groupColumns.size())
        return;
    int start = node->begin;
    while (start < node->end) {
        int stop = start + 1;
        while (stop < node->end && sameGroup(m_topRows[size_t(start)], m_topRows[size_t(stop)], groupDepth))
            ++stop;
        auto group = std::make_unique<TBrNode>();
        group->kind = TBrNode::Group;
        group->parent = node;
        group->rowInParent = int(node->groups.size());
        group->depth = node->depth + 1;
        group->level = 0;
        group->groupDepth = groupDepth;
        group->begin = start;
        group->end = stop;
        buildGroups(group.get(), groupDepth + 1);
        node->groups.push_back(std::move(group));
        start = stop;
    }
}

void TBrGridModel::rebuild()
{
    beginResetModel();
    m_root = std::make_unique<TBrNode>();
    m_topRows.clear();
    m_topFooter.clear();
    m_topFooterDone = false;
    for (int k = 0; k < levelCount(); ++k)
        orderLevel(k);
    if (levelCount() > 0) {
        m_topRows = state(0).order;
        m_root->end = int(m_topRows.size());
        buildGroups(m_root.get(), 0);
    }
    endResetModel();
    emit rebuilt();
}

// ---- Lines -------------------------------------------------------------

std::span<const int> TBrGridModel::groupRows(const TBrNode *group) const
{
    if (!group || group->kind == TBrNode::Detail)
        return {};
    return std::span<const int>(m_topRows.data() + group->begin, m_topRows.data() + group->end);
}

std::vector<int> TBrGridModel::detailRows(int level, int masterRow) const
{
    std::vector<int> rows;
    if (!m_report || level + 1 >= levelCount())
        return rows;
    const std::vector<int> &position = state(level + 1).positionOf;
    for (int row : m_report->DetailRows(level, masterRow))
        if (position[size_t(row)] >= 0)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end(),
        [&position](int a, int b) { return position[size_t(a)] < position[size_t(b)]; });
    return rows;
}

bool TBrGridModel::hasDetails(int level, int masterRow) const
{
    return m_report && level + 1 < levelCount() && m_report->HasDetails(level, masterRow);
}

int TBrGridModel::lineCount(const TBrNode *node) const
{
    if (!m_report || levelCount() == 0)
        return 0;
    const bool footer = level(node->level).FooterVisible();
    switch (node->kind) {
    case TBrNode::Root:
        return node->groups.empty() ? node->end - node->begin : int(node->groups.size());
    case TBrNode::Group:
        return (node->groups.empty() ? node->end - node->begin : int(node->groups.size())) + (footer ? 1 : 0);
    case TBrNode::Detail:
        return 1 + std::max<int>(1, int(node->rows.size())) + (footer && !node->rows.empty() ? 1 : 0);
    }
    return 0;
}

TBrLine TBrGridModel::lineOf(const TBrNode *node, int line) const
{
    TBrLine l;
    l.node = node;
    l.level = node->level;
    if (line < 0)
        return l;
    switch (node->kind) {
    case TBrNode::Root:
    case TBrNode::Group: {
        const int inner = node->groups.empty() ? node->end - node->begin : int(node->groups.size());
        if (line < inner) {
            if (node->groups.empty()) {
                l.kind = TBrLineKind::Data;
                l.row = m_topRows[size_t(node->begin + line)];
            } else {
                l.kind = TBrLineKind::Group;
                l.group = node->groups[size_t(line)].get();
            }
        } else if (node->kind == TBrNode::Group && line == inner) {
            l.kind = TBrLineKind::GroupFooter;
        }
        break;
    }
    case TBrNode::Detail:
        if (line == 0) {
            l.kind = TBrLineKind::Captions;
        } else if (node->rows.empty()) {
            if (line == 1)
                l.kind = TBrLineKind::Empty;
        } else if (line <= int(node->rows.size())) {
            l.kind = TBrLineKind::Data;
            l.row = node->rows[size_t(line - 1)];
        } else if (line == int(node->rows.size()) + 1) {
            l.kind = TBrLineKind::Footer;
        }
        break;
    }
    return l;
}

TBrLine TBrGridModel::lineAt(const QModelIndex &index) const
{
    if (!index.isValid() || !m_report)
        return {};
    return lineOf(static_cast<const TBrNode *>(index.internalPointer()), index.row());
}

TBrNode *TBrGridModel::childNode(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_root.get();
    auto *node = static_cast<TBrNode *>(parent.internalPointer());
    const TBrLine line = lineOf(node, parent.row());
    if (line.kind == TBrLineKind::Group)
        return const_cast<TBrNode *>(line.group);
    if (line.kind != TBrLineKind::Data || !hasDetails(line.level, line.row))
        return nullptr;
    auto found = node->details.find(parent.row());
    if (found != node->details.end())
        return found->second.get();
    auto detail = std::make_unique<TBrNode>();
    detail->kind = TBrNode::Detail;
    detail->parent = node;
    detail->rowInParent = parent.row();
    detail->depth = node->depth + 1;
    detail->level = line.level + 1;
    detail->rows = detailRows(line.level, line.row);
    return node->details.emplace(parent.row(), std::move(detail)).first->second.get();
}

QString TBrGridModel::cellText(int level, int column, int row) const
{
    const TBrowserLevel &l = m_report->Level(level);
    return l.DataSet().column(l.Columns()[column].fieldIndex()).displayText(row);
}

QString TBrGridModel::groupText(const TBrNode *group) const
{
    if (!group || group->kind != TBrNode::Group || group->begin >= group->end)
        return {};
    const int column = m_groupColumns[group->groupDepth];
    return level(0).Columns()[column].caption() + u": "_s
        + cellText(0, column, m_topRows[size_t(group->begin)]);
}

QVariant TBrGridModel::summaryValue(int level, int column, std::span<const int> rows) const
{
    const TBrowserLevel &l = m_report->Level(level);
    const TBrowserColumn &c = l.Columns()[column];
    if (c.summary == skNone)
        return {};
    return l.Summary(c, rows);
}

QStringList TBrGridModel::summaryTexts(int level, std::span<const int> rows) const
{
    QStringList texts;
    const TBrowserLevel &l = m_report->Level(level);
    for (qsizetype i = 0; i < l.Columns().size(); ++i) {
        const QVariant v = summaryValue(level, int(i), rows);
        texts << (v.isNull() ? QString()
                             : tablevalues::formatPicture(v.toDouble(), l.Columns()[i].summaryFormat));
    }
    return texts;
}

const QStringList &TBrGridModel::footerTexts(const TBrNode *node) const
{
    if (!node->footerDone) {
        node->footerTexts = node->kind == TBrNode::Detail ? summaryTexts(node->level, node->rows)
                                                          : summaryTexts(0, groupRows(node));
        node->footerDone = true;
    }
    return node->footerTexts;
}

const QStringList &TBrGridModel::topFooterTexts() const
{
    if (!m_topFooterDone && levelCount() > 0) {
        m_topFooter = summaryTexts(0, m_topRows);
        m_topFooterDone = true;
    }
    return m_topFooter;
}

bool TBrGridModel::mergedWithAbove(const QModelIndex &index, int column) const
{
    const TBrLine line = lineAt(index);
    if (line.kind != TBrLineKind::Data || column < 0 || size_t(column) >= state(line.level).merged.size()
        || !state(line.level).merged[size_t(column)] || index.row() == 0)
        return false;
    const TBrLine above = lineOf(line.node, index.row() - 1);
    if (above.kind != TBrLineKind::Data)
        return false;
    return cellText(line.level, column, line.row) == cellText(line.level, column, above.row);
}

// ---- QAbstractItemModel ------------------------------------------------

QModelIndex TBrGridModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    TBrNode *node = childNode(parent);
    if (!node || row >= lineCount(node))
        return {};
    return createIndex(row, column, node);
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
    return node ? lineCount(node) : 0;
}

int TBrGridModel::columnCount(const QModelIndex &) const
{
    return levelCount() > 0 ? std::max<int>(1, int(level(0).Columns().size())) : 1;
}

bool TBrGridModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return levelCount() > 0 && lineCount(m_root.get()) > 0;
    if (parent.column() > 0)
        return false;
    const TBrLine line = lineAt(parent);
    if (line.kind == TBrLineKind::Group)
        return true;
    return line.kind == TBrLineKind::Data && hasDetails(line.level, line.row);
}

QVariant TBrGridModel::data(const QModelIndex &index, int role) const
{
    const TBrLine line = lineAt(index);
    if (line.kind == TBrLineKind::None)
        return {};
    if (role == Qt::DisplayRole) {
        switch (line.kind) {
        case TBrLineKind::Data:
            if (line.level == 0 && index.column() < level(0).Columns().size())
                return cellText(0, index.column(), line.row);
            return index.column() == 0 ? cellText(line.level, 0, line.row) : QVariant();
        case TBrLineKind::Group:
            return index.column() == 0 ? groupText(line.group) : QVariant();
        case TBrLineKind::Empty:
            return index.column() == 0 ? tr("Τίποτα") : QVariant();
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole && line.kind == TBrLineKind::Data && line.level == 0
        && index.column() < level(0).Columns().size()) {
        const TMemColumn &c = level(0).DataSet().column(level(0).Columns()[index.column()].fieldIndex());
        const bool number = c.kind() == TColumnKind::Integer || c.kind() == TColumnKind::Real;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant TBrGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || levelCount() == 0 || section >= level(0).Columns().size())
        return {};
    if (role == Qt::DisplayRole)
        return level(0).Columns()[section].caption();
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
