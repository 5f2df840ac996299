#pragma once

#include "browser/model/browserfile.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TFilterPlan;

// What the browser grid shows of a report, without any widget: each
// level's sort, filter row and hidden and merged columns, level 0's
// grouping, and the lines that come of them: level 0's rows (grouped by the
// grouping columns), and under each master row its detail level's
// captions, its detail rows (recursively) and that level's footer. Nothing
// is copied out of the tables: a line is a physical row number, and the
// containers of lines are made when they are first asked for.
//
// The grid's item model (TBrGridModel) shows these lines; the tool and
// the exports read them as they are.

enum class TBrLineKind {
    None,
    Data, // a row of a level's table
    Group, // a group row of level 0: "caption: value"
    GroupFooter, // the summaries of a group, under its rows
    Captions, // a detail level's column captions, above its rows
    Filters, // a detail level's filter row, under its captions
    Footer, // a detail level's summaries over the rows shown above it
    Empty, // "Τίποτα": a detail level with no rows to show
};

// A container of lines: the top of the grid, a group, or the detail lines
// of one master row.
struct TBrNode {
    enum Kind { Root, Group, Detail };
    Kind kind = Root;
    TBrNode *parent = nullptr;
    int rowInParent = 0; // the line of this node in its parent
    int depth = 0; // tree depth of this node's lines (0 at the top)
    int level = 0; // the level of the data lines inside
    int groupDepth = -1; // Group: 0 for the outermost grouping column
    int begin = 0; // Root, Group: range of level 0's shown rows
    int end = 0;
    std::vector<int> rows; // Detail: the detail rows shown
    std::vector<std::unique_ptr<TBrNode>> groups; // Root, Group: the groups inside
    std::unordered_map<int, std::unique_ptr<TBrNode>> details; // by the master's line
    std::string key; // Group: what the group is, whatever its place (its columns' keys from the top)
    mutable QStringList footerTexts; // computed when first asked for
    mutable bool footerDone = false;
    // The first line number under each line, counting the open lines in
    // between, and the total at the end; made anew when what is open changes.
    mutable std::vector<qint64> starts;
    mutable quint64 startsMade = 0;
};

// A line by its number among every open line of the grid.
struct TBrFlatLine {
    const TBrNode *node = nullptr; // the container, null past the end
    int line = -1; // the place in it
};

struct TBrLine {
    TBrLineKind kind = TBrLineKind::None;
    int level = 0;
    int row = -1; // Data: the physical row
    const TBrNode *node = nullptr; // the container the line is in
    const TBrNode *group = nullptr; // Group: the group itself
};

// The view state of one level.
struct TBrLevelState {
    int sortColumn = -1; // index into the level's columns
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    QStringList filters; // the filter row's texts, per column
    QString filterError; // why the last filter text could not be applied
    std::vector<bool> hidden; // per column
    std::vector<bool> merged; // per column
    std::vector<int> order; // the rows shown, in shown order
    std::vector<int> positionOf; // physical row -> place in order, -1 when filtered out
};

// The user's filter-row wildcards "*" and "?" as the table's LIKE wants
// them: "%" and "_".
QString FormatFilterValue(const QString &value);

class TBrowserView
{
    Q_DECLARE_TR_FUNCTIONS(TBrowserView)
public:
    TBrowserView();
    ~TBrowserView();
    TBrowserView(const TBrowserView &) = delete;
    TBrowserView &operator=(const TBrowserView &) = delete;

    // Shows a report (not owned; it must outlive its use here); the view
    // state starts anew. Null shows nothing.
    void setReport(TBrowserReport *report);
    TBrowserReport *report() const { return m_report; }
    int levelCount() const { return m_report ? m_report->LevelCount() : 0; }
    const TBrowserLevel &level(int k) const { return m_report->Level(k); }
    const TBrLevelState &state(int k) const { return m_states[size_t(k)]; }

    // Around every change that makes the lines anew (sort, filter,
    // grouping, a new report), so that a view can reset.
    std::function<void()> OnAboutToRebuild;
    std::function<void()> OnRebuilt;

    // ---- View state. Each change but hiding and merging makes the lines anew.
    // Sorts a level by one of its columns; -1 keeps the table's own order.
    void setSort(int level, int column, Qt::SortOrder order);
    // Clicking a column: ascending first, then it turns.
    void toggleSort(int level, int column);
    // A filter row text. The text goes to the level's table as part of its
    // filter expression (FormatFilterValue turns "*" and "?" into "%" and
    // "_"; a text without them matches the values that begin with it).
    // False when the table refused it: the previous filter stays, and
    // state().filterError says why.
    bool setFilterText(int level, int column, const QString &text);
    // The filter expression made of a level's filter texts.
    QString filterExpression(int level, const QStringList &texts) const;
    // The distinct texts of a column among the rows that the filters of the
    // level's OTHER columns leave, in the column's sort order, at most
    // limit of them (*more tells whether there were more). Its own filter
    // does not narrow the list, so another value can be picked at once.
    QStringList filterValues(int level, int column, int limit, bool *more = nullptr) const;
    void setColumnHidden(int level, int column, bool hidden);
    void setColumnMerged(int level, int column, bool merged);
    // The columns of a level not hidden, in order.
    std::vector<int> shownColumns(int level) const;

    // Level 0's grouping: columns in nesting order.
    const QList<int> &groupColumns() const { return m_groupColumns; }
    void groupBy(int column, int position = -1);
    void ungroup(int column);
    bool isGrouped() const { return !m_groupColumns.isEmpty(); }
    Qt::SortOrder groupOrder(int column) const;
    void toggleGroupOrder(int column);
    // A column is sorted when it is the sort column or a grouping column.
    bool isColumnSorted(int level, int column) const;

    // ---- The lines.
    const TBrNode *root() const { return m_root.get(); }
    // The number of lines in a container, and one of them.
    int lineCount(const TBrNode *node) const;
    TBrLine lineOf(const TBrNode *node, int line) const;
    // The container of the lines under a line (a group's lines or a master
    // row's detail lines); made when missing. Null when the line has none.
    const TBrNode *childNode(const TBrNode *node, int line) const;
    bool hasChildLines(const TBrNode *node, int line) const;
    // The text of a cell as the grid shows it.
    QString cellText(int level, int column, int row) const;
    // "caption: value" of a group.
    QString groupText(const TBrNode *group) const;
    // Level 0's shown rows in order (grouped when grouped).
    const std::vector<int> &topRows() const { return m_topRows; }
    // The rows of a group (physical rows of level 0).
    std::span<const int> groupRows(const TBrNode *group) const;
    // The detail rows of level + 1 shown under a master row of level.
    std::vector<int> shownDetailRows(int level, int masterRow) const;
    bool hasDetails(int level, int masterRow) const;
    // Summary texts per column of a level over some of its rows; an empty
    // text where the column has no summary.
    QStringList summaryTexts(int level, std::span<const int> rows) const;
    QVariant summaryValue(int level, int column, std::span<const int> rows) const;
    // The summaries of a group footer or a detail footer, computed once.
    const QStringList &footerTexts(const TBrNode *node) const;
    // Level 0's footer over every shown row, computed once per rebuild.
    const QStringList &topFooterTexts() const;
    // Whether a data line shows the same text in a column as the data line
    // above it in the same container, with merging on for that column.
    bool mergedWithAbove(const TBrNode *node, int line, int column) const;

    // ---- What is open, and the lines by number.
    // Open is a state of the view, not of the lines: a master row stays
    // open (or shut) across sorting and filtering, and "all open" costs
    // nothing until lines are counted. The counts come from the report's
    // detail index; no container is made for a master row until one of
    // its lines is asked for by number.
    bool isExpanded(const TBrNode *node, int line) const;
    // Opens or shuts a line that has lines under it; false when it has none.
    bool setExpanded(const TBrNode *node, int line, bool expanded);
    // Every group and master row open (at every level) or shut; a line
    // opened or shut on its own afterwards is an exception to that.
    void expandAll();
    void collapseAll();
    bool allExpanded() const { return m_allExpanded; }
    // The open lines of the whole grid, in the order they are shown.
    qint64 flatLineCount() const;
    TBrFlatLine flatLine(qint64 number) const;
    // The number of a line, -1 when it is under a shut line.
    qint64 flatNumber(const TBrNode *node, int line) const;
    // How many lines a line's opening shows (its own and those open inside).
    qint64 openLineCount(const TBrNode *node, int line) const;

private:
    void rebuild();
    void orderLevel(int k);
    void buildGroups(TBrNode *node, int groupDepth);
    // Sort keys of a column: nulls 0, then values in order (texts by the
    // collation, case-insensitive); made once per report.
    const std::vector<quint64> &sortKeys(int level, int column) const;
    bool sameGroup(int a, int b, int groupDepth) const;
    // Binds one column's filter text alone, for the drop-down lists; null
    // for an empty text. Throws EZyrError when the table refuses it.
    std::unique_ptr<TFilterPlan> columnPlan(int level, int column, const QString &text) const;
    bool dataOpen(int level, int row) const
    {
        return m_allExpanded != bool(m_flipped[size_t(level)][size_t(row)]);
    }
    // The open lines under a master row, without making its container.
    qint64 detailLineCount(int level, int masterRow) const;
    // The open lines under a row as it is (0 when shut or without details).
    qint64 openLinesUnder(int level, int row) const;
    const std::vector<qint64> &lineStarts(const TBrNode *node) const;

    TBrowserReport *m_report = nullptr;
    std::vector<TBrLevelState> m_states;
    QList<int> m_groupColumns;
    QList<Qt::SortOrder> m_groupOrders;
    std::vector<int> m_topRows;
    std::unique_ptr<TBrNode> m_root;
    mutable QStringList m_topFooter;
    mutable bool m_topFooterDone = false;
    mutable std::unordered_map<qint64, std::vector<quint64>> m_keys; // level << 32 | column
    // Open lines: all or none, and the exceptions: per level and row for
    // data lines, by key for groups.
    bool m_allExpanded = false;
    std::vector<std::vector<char>> m_flipped;
    std::unordered_set<std::string> m_flippedGroups;
    quint64 m_openState = 1; // changes with every change of what is open
    // With all open: the open lines under every row of every level but the
    // last, counted level by level from the bottom in physical order.
    mutable std::vector<std::vector<qint64>> m_openUnder;
    mutable quint64 m_openUnderMade = 0;
};
