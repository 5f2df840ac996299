/*
 * Turns a report into the lines a browser shows, with rows filtered, sorted and grouped and
 * details opening under their masters. A change of sort, filter or grouping ends in rebuild(),
 * which orders the rows of each level by cached sort keys and makes a new tree of group nodes over
 * level 0; childNode adds detail nodes on demand. Opening and closing leaves the tree alone and
 * records only what differs from the overall state. Both kinds of change raise m_openState, the
 * stamp by which cached line counts are known to be stale. Those counts translate between flat
 * line numbers and a node with a line.
 */
#include "browser/model/browserview.h"

#include "platform/base/error.h"
#include "platform/base/errortext.h"
#include "platform/table/tablefilterplan.h"
#include "platform/table/tablevalues.h"
#include "platform/text/textcompare.h"

#include <QLocale>

#include <algorithm>
#include <bit>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// A text column's sort keys: case-insensitive collation ranks of its
// distinct values, by the program's one rule for comparing texts.
std::vector<quint32> foldedRanks(const TMemColumn &column)
{
    // Ranks are made per distinct dictionary entry, not per row: a million rows with ten different
    // names collate ten texts. Rows then compare by integer through their string codes.
    const TStringDictionary &dictionary = column.dictionary();
    return collationRanks(
        dictionary.size(), [&](qsizetype i) { return dictionary.view(i).toString(); }, Qt::CaseInsensitive);
}

// A detail container starts with its level's captions and filter row.
constexpr int DetailHeadLines = 2;

// Makes a literal for the filter language, with inner quotes doubled: it's becomes 'it''s'.
QString quoted(const QString &text)
{
    QString q = text;
    q.replace(u"'"_s, u"''"_s);
    return u'\'' + q + u'\'';
}

} // namespace

// Turns the wildcards a user types into those of LIKE: a*b?c becomes a%b_c. A % or _ already in
// the text stays and so acts as a wildcard too.
QString FormatFilterValue(const QString &value)
{
    QString result = value;
    result.replace(u'*', u'%');
    result.replace(u'?', u'_');
    return result;
}

TBrowserView::TBrowserView()
    : m_root(std::make_unique<TBrNode>())
{
}

TBrowserView::~TBrowserView() = default;

// Drops all view state, as column numbers, sort keys and open rows mean nothing for another
// report. The report is used by later calls and must stay alive while it is set. After its levels
// are replaced this has to be called again, since the per-level vectors are sized here.
void TBrowserView::setReport(TBrowserReport *report)
{
    m_report = report;
    m_states.clear();
    m_groupColumns.clear();
    m_groupOrders.clear();
    m_keys.clear();
    m_allExpanded = false;
    m_flipped.clear();
    m_flippedGroups.clear();
    m_openUnder = {};
    ++m_openState;
    if (m_report) {
        for (int k = 0; k < m_report->LevelCount(); ++k) {
            // One flag per physical row, so a row's open state follows it through sorting and
            // filtering.
            m_flipped.emplace_back(size_t(m_report->Level(k).DataSet().rowCount()), char(0));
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

void TBrowserView::setSort(int level, int column, Qt::SortOrder order)
{
    if (level < 0 || level >= levelCount())
        return;
    // The column is not checked here; one outside the level's columns means no sort, because
    // orderLevel skips it.
    m_states[size_t(level)].sortColumn = column;
    m_states[size_t(level)].sortOrder = order;
    rebuild();
}

void TBrowserView::toggleSort(int level, int column)
{
    if (level < 0 || level >= levelCount())
        return;
    const TBrLevelState &s = state(level);
    // Ascending is the start for a newly chosen column and also the step after descending, so
    // repeated calls on one column alternate between the two.
    Qt::SortOrder order = Qt::AscendingOrder;
    if (s.sortColumn == column && s.sortOrder == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    setSort(level, column, order);
}

// Joins the non-empty texts with AND. For a text column ab becomes [NAME] LIKE 'ab%', a match on
// the beginning, while *ab becomes LIKE '%ab' with nothing added. For other columns 12 becomes
// [QTY] = '12', and only a wildcard, as in 1*, makes it a LIKE. No texts give an empty expression.
QString TBrowserView::filterExpression(int level, const QStringList &texts) const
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

// Tries the new text on the table first and stores it only when the table accepts it. On an error
// the stored texts stay, the message goes to filterError, and false is returned without a rebuild.
bool TBrowserView::setFilterText(int level, int column, const QString &text)
{
    if (level < 0 || level >= levelCount() || column < 0 || column >= state(level).filters.size())
        return false;
    TBrLevelState &s = m_states[size_t(level)];
    QStringList texts = s.filters;
    texts[column] = text;
    TMemTable &table = m_report->Level(level).DataSet();
    try {
        table.setFilterOptions(foCaseInsensitive);
        table.setFilter(filterExpression(level, texts));
        // An empty expression switches filtering off altogether.
        table.setFiltered(!table.filter().isEmpty());
    } catch (const EZyrError &error) {
        s.filterError = interfaceMessage(error);
        return false;
    }
    s.filters = texts;
    s.filterError.clear();
    // The table's order has changed, so order, positionOf and the nodes have to be made again
    // before anyone asks for lines.
    rebuild();
    return true;
}

void TBrowserView::setColumnHidden(int level, int column, bool hidden)
{
    if (level < 0 || level >= levelCount() || column < 0 || size_t(column) >= state(level).hidden.size())
        return;
    // Only painting changes; the lines stay.
    m_states[size_t(level)].hidden[size_t(column)] = hidden;
}

void TBrowserView::setColumnMerged(int level, int column, bool merged)
{
    if (level < 0 || level >= levelCount() || column < 0 || size_t(column) >= state(level).merged.size())
        return;
    m_states[size_t(level)].merged[size_t(column)] = merged;
}

std::vector<int> TBrowserView::shownColumns(int level) const
{
    std::vector<int> columns;
    if (level < 0 || level >= levelCount())
        return columns;
    const TBrLevelState &s = state(level);
    for (size_t c = 0; c < s.hidden.size(); ++c)
        if (!s.hidden[c])
            columns.push_back(int(c));
    return columns;
}

// Builds the condition of a single column, as if the others had no filter text. Gives null for an
// empty text, and lets errors from parsing or binding reach the caller.
std::unique_ptr<TFilterPlan> TBrowserView::columnPlan(int level, int column, const QString &text) const
{
    QStringList texts(state(level).filters.size(), QString());
    texts[column] = text;
    const QString expression = filterExpression(level, texts);
    if (expression.isEmpty())
        return nullptr;
    return TFilterPlan::bind(
        *TFilterNode::parse(expression), this->level(level).DataSet(), foCaseInsensitive);
}

// Lists the values a column can still be filtered by, in ascending key order. The column's own
// filter is left out, so values it currently hides are offered too, while the other columns'
// filters apply. A negative limit means no limit; more is set when keys remain after the limit was
// reached.
QStringList TBrowserView::filterValues(int level, int column, int limit, bool *more) const
{
    if (more)
        *more = false;
    if (level < 0 || level >= levelCount() || column < 0 || column >= state(level).filters.size())
        return {};
    const TBrowserLevel &l = this->level(level);
    const TMemTable &table = l.DataSet();
    // The other columns' filters, each as the table took it.
    std::vector<std::unique_ptr<TFilterPlan>> others;
    const QStringList &texts = state(level).filters;
    for (qsizetype c = 0; c < texts.size(); ++c) {
        if (c == column || texts[c].isEmpty())
            continue;
        try {
            if (auto plan = columnPlan(level, int(c), texts[c]))
                others.push_back(std::move(plan));
        } catch (const EZyrError &) {
            // A text the table refused is not in its filter either.
        }
    }
    // One row per distinct key, the first in the table's order.
    const std::vector<quint64> &keys = sortKeys(level, column);
    std::unordered_map<quint64, int> firstRow;
    for (int row = 0; row < table.rowCount(); ++row) {
        // Key 0 marks a null, which is not offered. Rows whose key is already found skip the
        // filter plans, which are the costly part.
        if (keys[size_t(row)] == 0 || firstRow.contains(keys[size_t(row)]))
            continue;
        bool kept = true;
        for (const auto &plan : others)
            if (!plan->matches(table, row)) {
                kept = false;
                break;
            }
        // Only a row that passes takes the key, so a later row with the same value still gets its
        // chance. Texts that differ only in case share a key and show as the first such row writes
        // them.
        if (kept)
            firstRow.emplace(keys[size_t(row)], row);
    }
    std::vector<std::pair<quint64, int>> found(firstRow.begin(), firstRow.end());
    std::sort(found.begin(), found.end());
    QStringList values;
    const TMemColumn &cells = table.column(l.Columns()[column].fieldIndex());
    for (const auto &[key, row] : found) {
        if (limit >= 0 && values.size() >= limit) {
            if (more)
                *more = true;
            break;
        }
        const QString text = cells.displayText(row);
        // Different keys can display alike, such as two numbers rounded to the same decimals. They
        // are neighbours after the sort, so comparing with the last text is enough.
        if (!text.isEmpty() && (values.isEmpty() || values.last() != text))
            values << text;
    }
    return values;
}

// Adds a grouping column or moves an existing one, which keeps its direction. A position outside
// the list means the end.
void TBrowserView::groupBy(int column, int position)
{
    if (levelCount() == 0 || column < 0 || column >= level(0).Columns().size())
        return;
    const qsizetype old = m_groupColumns.indexOf(column);
    Qt::SortOrder order = Qt::AscendingOrder;
    if (old >= 0) {
        order = m_groupOrders[old];
        m_groupColumns.removeAt(old);
        m_groupOrders.removeAt(old);
        // Removing the old entry shifts those after it. Moving A in A, B, C to position 2 leaves
        // B, C, so the target becomes 1 and the result is B, A, C.
        if (position > old)
            --position;
    }
    if (position < 0 || position > m_groupColumns.size())
        position = int(m_groupColumns.size());
    m_groupColumns.insert(position, column);
    m_groupOrders.insert(position, order);
    rebuild();
}

void TBrowserView::ungroup(int column)
{
    const qsizetype i = m_groupColumns.indexOf(column);
    if (i < 0)
        return;
    m_groupColumns.removeAt(i);
    m_groupOrders.removeAt(i);
    rebuild();
}

Qt::SortOrder TBrowserView::groupOrder(int column) const
{
    const qsizetype i = m_groupColumns.indexOf(column);
    return i < 0 ? Qt::AscendingOrder : m_groupOrders[i];
}

void TBrowserView::toggleGroupOrder(int column)
{
    const qsizetype i = m_groupColumns.indexOf(column);
    if (i < 0)
        return;
    m_groupOrders[i] = m_groupOrders[i] == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    rebuild();
}

bool TBrowserView::isColumnSorted(int level, int column) const
{
    if (level < 0 || level >= levelCount())
        return false;
    if (state(level).sortColumn == column)
        return true;
    return level == 0 && m_groupColumns.contains(column);
}

// ---- Ordering and grouping ---------------------------------------------

const std::vector<quint64> &TBrowserView::sortKeys(int level, int column) const
{
    // Level and column packed into one number, so that one map serves all levels. Keys cover every
    // physical row, filtered or not, and stay valid until setReport clears them; a sort or a
    // filter does not touch them.
    const qint64 id = (qint64(level) << 32) | quint32(column);
    auto found = m_keys.find(id);
    if (found != m_keys.end())
        return found->second;
    const TBrowserLevel &l = m_report->Level(level);
    const TMemColumn &c = l.DataSet().column(l.Columns()[column].fieldIndex());
    std::vector<quint64> keys(size_t(c.rowCount()), 0);
    if (c.kind() == TColumnKind::String) {
        const std::vector<quint32> ranks = foldedRanks(c);
        // Ranks are moved up by one to leave 0 for nulls, which therefore come first in ascending
        // order and last in descending order.
        for (int r = 0; r < c.rowCount(); ++r)
            if (!c.isNull(r))
                keys[size_t(r)] = quint64(ranks[c.stringCode(r)]) + 1;
    } else {
        for (int r = 0; r < c.rowCount(); ++r)
            if (!c.isNull(r))
                keys[size_t(r)] = std::max<quint64>(1, realSortBits(c.number(r)));
    }
    return m_keys.emplace(id, std::move(keys)).first->second;
}

// Fills order, the shown physical rows in display order, and its inverse positionOf. It starts
// from the table's own order, and both sorts are stable, so rows with equal keys stay as the table
// has them.
void TBrowserView::orderLevel(int k)
{
    TBrLevelState &s = m_states[size_t(k)];
    const TMemTable &table = m_report->Level(k).DataSet();
    s.order = table.order();
    // The keys: level 0's grouping columns first, then the sort column.
    struct Key {
        // Points into m_keys, so an entry there must stay where it is while sortKeys adds the next
        // one.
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
        // Inverting all bits reverses the order of unsigned keys, so one ascending sort serves
        // both directions. The keys 0, 5, 9 become the largest, middle and smallest value.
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
    // Rows absent from the order keep -1, which is how the detail code below recognises a row that
    // is not shown.
    s.positionOf.assign(size_t(table.rowCount()), -1);
    for (size_t i = 0; i < s.order.size(); ++i)
        s.positionOf[size_t(s.order[i])] = int(i);
}

bool TBrowserView::sameGroup(int a, int b, int groupDepth) const
{
    const std::vector<quint64> &keys = sortKeys(0, m_groupColumns[groupDepth]);
    return keys[size_t(a)] == keys[size_t(b)];
}

// Cuts a node's stretch of m_topRows into runs of equal keys and does the same inside each run for
// the next grouping column. This works because orderLevel sorts by the grouping columns first, in
// the same sequence, so equal values are adjacent. With keys 5, 5, 7 the groups are [0, 2) and [2,
// 3); begin and end count from the start of m_topRows at every depth.
void TBrowserView::buildGroups(TBrNode *node, int groupDepth)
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
        // The grouping column and its value's sort key: the same group
        // after a sort or a filter has the same key.
        const quint64 value = sortKeys(0, m_groupColumns[groupDepth])[size_t(m_topRows[size_t(start)])];
        // Beginning with the parent's key keeps equal values under different parents apart, so
        // opening one does not open the other.
        group->key = node->key;
        group->key.append(reinterpret_cast<const char *>(&m_groupColumns[groupDepth]), sizeof(int));
        group->key.append(reinterpret_cast<const char *>(&value), sizeof value);
        buildGroups(group.get(), groupDepth + 1);
        node->groups.push_back(std::move(group));
        start = stop;
    }
}

// Replaces the whole tree, so every TBrNode pointer handed out before is dead afterwards.
// OnAboutToRebuild runs while the old nodes still exist, and OnRebuilt when the new ones can be
// asked for lines. Sort keys and open state survive.
void TBrowserView::rebuild()
{
    if (OnAboutToRebuild)
        OnAboutToRebuild();
    m_root = std::make_unique<TBrNode>();
    m_topRows.clear();
    m_topFooter.clear();
    m_topFooterDone = false;
    ++m_openState;
    // All levels are ordered, not only the top one, because detail nodes read positionOf of the
    // level below.
    for (int k = 0; k < levelCount(); ++k)
        orderLevel(k);
    if (levelCount() > 0) {
        m_topRows = state(0).order;
        m_root->end = int(m_topRows.size());
        buildGroups(m_root.get(), 0);
    }
    if (OnRebuilt)
        OnRebuilt();
}

// ---- Lines -------------------------------------------------------------

std::span<const int> TBrowserView::groupRows(const TBrNode *group) const
{
    // The span points into m_topRows and is valid until the next rebuild. The root is accepted as
    // well and gives all top rows.
    if (!group || group->kind == TBrNode::Detail)
        return {};
    return std::span<const int>(m_topRows.data() + group->begin, m_topRows.data() + group->end);
}

// Takes the detail rows from the index, which knows no filter or sort, drops those without a
// position and puts the rest in the order of their level.
std::vector<int> TBrowserView::shownDetailRows(int level, int masterRow) const
{
    std::vector<int> rows;
    if (!m_report || level + 1 >= levelCount())
        return rows;
    const std::vector<int> &position = state(level + 1).positionOf;
    for (int row : m_report->detailRows(level, masterRow))
        if (position[size_t(row)] >= 0)
            rows.push_back(row);
    std::sort(rows.begin(), rows.end(),
        [&position](int a, int b) { return position[size_t(a)] < position[size_t(b)]; });
    return rows;
}

// Asks the unfiltered index, so a master whose details are all filtered out still opens, onto
// captions, filter row and an empty line.
bool TBrowserView::hasDetails(int level, int masterRow) const
{
    return m_report && level + 1 < levelCount() && m_report->hasDetails(level, masterRow);
}

// Counts a node's direct lines, not those under open ones. The root has no footer line here, while
// a group does when its level has a summary.
int TBrowserView::lineCount(const TBrNode *node) const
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
        // Three rows with a footer make 2 + 3 + 1 = 6 lines. With no rows it is 2 + 1 = 3: the one
        // line stands for the empty list, and the footer is left out.
        return DetailHeadLines + std::max<int>(1, int(node->rows.size()))
            + (footer && !node->rows.empty() ? 1 : 0);
    }
    return 0;
}

// Tells what a line of a node is; it must agree with lineCount about how many lines there are and
// in which order. A line outside the node returns with its kind as TBrLine starts out, without row
// or group.
TBrLine TBrowserView::lineOf(const TBrNode *node, int line) const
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
        } else if (line == 1) {
            l.kind = TBrLineKind::Filters;
        } else if (node->rows.empty()) {
            if (line == DetailHeadLines)
                l.kind = TBrLineKind::Empty;
        } else if (line < DetailHeadLines + int(node->rows.size())) {
            l.kind = TBrLineKind::Data;
            l.row = node->rows[size_t(line - DetailHeadLines)];
        } else if (line == DetailHeadLines + int(node->rows.size())) {
            l.kind = TBrLineKind::Footer;
        }
        break;
    }
    return l;
}

bool TBrowserView::hasChildLines(const TBrNode *node, int line) const
{
    const TBrLine l = lineOf(node, line);
    return l.kind == TBrLineKind::Group || (l.kind == TBrLineKind::Data && hasDetails(l.level, l.row));
}

// Returns the node under a line, or null when it can have none. It does not matter whether the
// line is open. Group nodes exist since the rebuild, while a detail node is made on first use.
const TBrNode *TBrowserView::childNode(const TBrNode *node, int line) const
{
    const TBrLine l = lineOf(node, line);
    if (l.kind == TBrLineKind::Group)
        return l.group;
    if (l.kind != TBrLineKind::Data || !hasDetails(l.level, l.row))
        return nullptr;
    // The node is const to callers, but its details serve as a cache, hence the cast. Keying by
    // line is enough because a line keeps its row until the next rebuild, which discards the node
    // and the cache together.
    auto &details = const_cast<TBrNode *>(node)->details;
    auto found = details.find(line);
    if (found != details.end())
        return found->second.get();
    auto detail = std::make_unique<TBrNode>();
    detail->kind = TBrNode::Detail;
    detail->parent = const_cast<TBrNode *>(node);
    detail->rowInParent = line;
    detail->depth = node->depth + 1;
    detail->level = l.level + 1;
    detail->rows = shownDetailRows(l.level, l.row);
    return details.emplace(line, std::move(detail)).first->second.get();
}

QString TBrowserView::cellText(int level, int column, int row) const
{
    const TBrowserLevel &l = m_report->Level(level);
    return l.DataSet().column(l.Columns()[column].fieldIndex()).displayText(row);
}

// The rows of a group share its key, so the first one supplies the value. A group of texts
// differing only in case is named by whichever row sorts first.
QString TBrowserView::groupText(const TBrNode *group) const
{
    if (!group || group->kind != TBrNode::Group || group->begin >= group->end)
        return {};
    const int column = m_groupColumns[group->groupDepth];
    return level(0).Columns()[column].caption() + u": "_s
        + cellText(0, column, m_topRows[size_t(group->begin)]);
}

QVariant TBrowserView::summaryValue(int level, int column, std::span<const int> rows) const
{
    const TBrowserLevel &l = m_report->Level(level);
    const TBrowserColumn &c = l.Columns()[column];
    if (c.summary == skNone)
        return {};
    return l.Summary(c, rows);
}

// Gives one text per column, hidden ones included, so positions match the column numbers; a column
// without a result gets an empty text.
QStringList TBrowserView::summaryTexts(int level, std::span<const int> rows) const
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

// Computed on first request and kept in the node. The rows of a node do not change during its
// life, so nothing has to reset it.
const QStringList &TBrowserView::footerTexts(const TBrNode *node) const
{
    if (!node->footerDone) {
        node->footerTexts = node->kind == TBrNode::Detail ? summaryTexts(node->level, node->rows)
                                                          : summaryTexts(0, groupRows(node));
        node->footerDone = true;
    }
    return node->footerTexts;
}

const QStringList &TBrowserView::topFooterTexts() const
{
    if (!m_topFooterDone && levelCount() > 0) {
        // Summed over m_topRows, so rows hidden by the filter do not count. rebuild clears the
        // flag.
        m_topFooter = summaryTexts(0, m_topRows);
        m_topFooterDone = true;
    }
    return m_topFooter;
}

// Compares what the cells display, not their values. The first row of a group or detail is not
// merged, as the line above it is absent or is no data line.
bool TBrowserView::mergedWithAbove(const TBrNode *node, int line, int column) const
{
    const TBrLine l = lineOf(node, line);
    if (l.kind != TBrLineKind::Data || column < 0 || size_t(column) >= state(l.level).merged.size()
        || !state(l.level).merged[size_t(column)] || line == 0)
        return false;
    const TBrLine above = lineOf(node, line - 1);
    if (above.kind != TBrLineKind::Data)
        return false;
    return cellText(l.level, column, l.row) == cellText(l.level, column, above.row);
}

// ---- Open lines --------------------------------------------------------

bool TBrowserView::isExpanded(const TBrNode *node, int line) const
{
    if (!node || !m_report)
        return false;
    const TBrLine l = lineOf(node, line);
    // What is stored is the exception to m_allExpanded: in a flipped group the state is the
    // opposite. After expandAll a flipped group is closed, after collapseAll it is open.
    if (l.kind == TBrLineKind::Group)
        return m_allExpanded != m_flippedGroups.contains(l.group->key);
    if (l.kind == TBrLineKind::Data && hasDetails(l.level, l.row))
        return dataOpen(l.level, l.row);
    return false;
}

// Returns false only when the line has nothing to open; a line already in the wanted state gives
// true and leaves the counts valid. No node is rebuilt, so pointers stay good.
bool TBrowserView::setExpanded(const TBrNode *node, int line, bool expanded)
{
    if (!node || !hasChildLines(node, line))
        return false;
    if (isExpanded(node, line) == expanded)
        return true;
    const TBrLine l = lineOf(node, line);
    if (l.kind == TBrLineKind::Group) {
        // erase returns how many keys it removed, so this toggles: a key that was there goes,
        // otherwise it is put in.
        if (!m_flippedGroups.erase(l.group->key))
            m_flippedGroups.insert(l.group->key);
    } else {
        char &flipped = m_flipped[size_t(l.level)][size_t(l.row)];
        flipped = char(!flipped);
    }
    ++m_openState;
    return true;
}

// Sets the overall state and forgets the exceptions, so no line has to be visited, however many
// there are. The new stamp makes the counts follow.
void TBrowserView::expandAll()
{
    m_allExpanded = true;
    for (std::vector<char> &level : m_flipped)
        std::fill(level.begin(), level.end(), char(0));
    m_flippedGroups.clear();
    ++m_openState;
}

void TBrowserView::collapseAll()
{
    m_allExpanded = false;
    // Frees the per-row counts, which openLinesUnder reads only while everything is expanded.
    m_openUnder = {};
    for (std::vector<char> &level : m_flipped)
        std::fill(level.begin(), level.end(), char(0));
    m_flippedGroups.clear();
    ++m_openState;
}

// Counts without creating nodes. The caller has made sure that level + 1 exists and that the row
// is open. The head, the empty line and the footer must be counted just as in lineCount, or flat
// numbers drift from the lines.
qint64 TBrowserView::detailLineCount(int level, int masterRow) const
{
    // The lines a detail container has (lineCount), and the open lines
    // under its rows, counted through the detail index alone.
    const std::vector<int> &position = state(level + 1).positionOf;
    const bool deeper = level + 2 < levelCount();
    qint64 shown = 0;
    qint64 inner = 0;
    for (int row : m_report->detailRows(level, masterRow)) {
        if (position[size_t(row)] < 0)
            continue;
        ++shown;
        // Rows that the filter hides were skipped above, so whatever is open under them is not
        // counted.
        if (deeper && dataOpen(level + 1, row) && m_report->hasDetails(level + 1, row))
            inner += detailLineCount(level + 1, row);
    }
    const bool footer = this->level(level + 1).FooterVisible() && shown > 0;
    return DetailHeadLines + std::max<qint64>(1, shown) + (footer ? 1 : 0) + inner;
}

qint64 TBrowserView::openLinesUnder(int level, int row) const
{
    if (level + 1 >= levelCount() || !dataOpen(level, row))
        return 0;
    if (!m_allExpanded)
        // Few lines are open: each is counted on its own.
        return m_report->hasDetails(level, row) ? detailLineCount(level, row) : 0;
    // All open: every row is counted once, level by level from the bottom,
    // going through the rows in their physical order rather than jumping
    // from each master to its details and theirs.
    if (m_openUnderMade != m_openState) {
        // Made once per stamp for all rows of all levels; later calls with the same stamp only
        // look a number up. The last level keeps an empty vector, as nothing can open under it.
        m_openUnder.assign(size_t(levelCount()), {});
        // Goes from the bottom up because a level adds the finished counts of the one below it.
        for (int k = levelCount() - 2; k >= 0; --k) {
            const int rows = this->level(k).DataSet().rowCount();
            std::vector<qint64> &under = m_openUnder[size_t(k)];
            under.assign(size_t(rows), 0);
            const TBrLevelState &next = state(k + 1);
            const bool unfiltered = next.order.size() == next.positionOf.size();
            const std::vector<qint64> *inner = k + 2 < levelCount() ? &m_openUnder[size_t(k) + 1] : nullptr;
            const bool footer = this->level(k + 1).FooterVisible();
            for (int r = 0; r < rows; ++r) {
                if (!dataOpen(k, r))
                    continue;
                const std::span<const int> details = m_report->detailRows(k, r);
                if (details.empty())
                    continue;
                qint64 shown = 0;
                qint64 nested = 0;
                // With no row filtered out and no level further down, the number of details is the
                // answer and their rows need not be visited.
                if (unfiltered && !inner) {
                    shown = qint64(details.size());
                } else {
                    for (int d : details) {
                        if (next.positionOf[size_t(d)] < 0)
                            continue;
                        ++shown;
                        if (inner)
                            nested += (*inner)[size_t(d)];
                    }
                }
                under[size_t(r)]
                    = DetailHeadLines + std::max<qint64>(1, shown) + (footer && shown > 0 ? 1 : 0) + nested;
            }
        }
        m_openUnderMade = m_openState;
    }
    return m_openUnder[size_t(level)][size_t(row)];
}

qint64 TBrowserView::openLineCount(const TBrNode *node, int line) const
{
    const TBrLine l = lineOf(node, line);
    // For a group the last entry of its own starts is the total with everything open inside it,
    // which recurses through nested groups and is cached in each.
    if (l.kind == TBrLineKind::Group)
        return lineStarts(l.group).back();
    if (l.kind == TBrLineKind::Data && hasDetails(l.level, l.row))
        return detailLineCount(l.level, l.row);
    return 0;
}

const std::vector<qint64> &TBrowserView::lineStarts(const TBrNode *node) const
{
    // The stamp tells whether a line was opened or closed, or the view rebuilt, since these were
    // made. The returned reference is refilled in place when it is stale.
    if (node->startsMade == m_openState)
        return node->starts;
    const int n = lineCount(node);
    std::vector<qint64> &starts = node->starts;
    // Entry i is the number of line i within the node, and one more entry holds the total. Three
    // lines with four open ones under the second give 0, 1, 6, 7.
    starts.assign(size_t(n) + 1, 0);
    // Level 0's rows straight from the order: a million of them are counted
    // without a line each.
    const bool topRows = node->kind != TBrNode::Detail && node->groups.empty();
    const bool details = m_report && node->level + 1 < levelCount();
    qint64 at = 0;
    for (int i = 0; i < n; ++i) {
        starts[size_t(i)] = at;
        ++at;
        // A group's footer line has i beyond its rows, so it takes the other branch, where
        // isExpanded says false.
        if (topRows && i < node->end - node->begin) {
            if (details)
                at += openLinesUnder(0, m_topRows[size_t(node->begin + i)]);
        } else if (isExpanded(node, i)) {
            at += openLineCount(node, i);
        }
    }
    starts[size_t(n)] = at;
    node->startsMade = m_openState;
    return starts;
}

qint64 TBrowserView::flatLineCount() const
{
    if (!m_report || levelCount() == 0)
        return 0;
    return lineStarts(m_root.get()).back();
}

// Walks down from the root, choosing in each node the line whose stretch holds the number. Detail
// nodes are made only along this path.
TBrFlatLine TBrowserView::flatLine(qint64 number) const
{
    if (number < 0 || number >= flatLineCount())
        return {};
    const TBrNode *node = m_root.get();
    for (;;) {
        const std::vector<qint64> &starts = lineStarts(node);
        const int line = int(std::upper_bound(starts.begin(), starts.end(), number) - starts.begin()) - 1;
        if (number == starts[size_t(line)])
            return { node, line };
        // Leaves out the lines before and the line itself, which gives the number inside the
        // child: 3 - (1 + 1) = 1.
        number -= starts[size_t(line)] + 1;
        node = childNode(node, line);
        if (!node)
            return {};
    }
}

qint64 TBrowserView::flatNumber(const TBrNode *node, int line) const
{
    if (!node || line < 0 || line >= lineCount(node))
        return -1;
    qint64 number = lineStarts(node)[size_t(line)];
    for (const TBrNode *child = node; child->parent; child = child->parent) {
        if (!isExpanded(child->parent, child->rowInParent))
            return -1;
        number += lineStarts(child->parent)[size_t(child->rowInParent)] + 1;
    }
    return number;
}
