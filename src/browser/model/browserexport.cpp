/*
 * Writes a browser report to an export writer as a stream of caption, group, data and footer rows.
 * One walk follows the report itself, with the details of each row beneath it; the other follows
 * the grid's view, with its groups and its shown columns. Both send the column widths first, count
 * data rows for the progress callback, and stop with false when the callback asks. Finishing the
 * writer is left to the caller, except in the function that opens the file itself.
 */
#include "browser/model/browserexport.h"

#include "browser/model/browserview.h"

#include "platform/table/tablevalues.h"

namespace {

// Walks the whole report, hidden columns included. For a top row A with details a1 and a2,
// followed by a row B, the output is captions 0, A, captions 1, a1, a2, footer 1, B, footer 0.
class TExportWalk
{
public:
    TExportWalk(const TBrowserReport &report, TExportWriter &writer,
        const std::function<bool(qint64, qint64)> &progress)
        : m_report(report)
        , m_writer(writer)
        , m_progress(progress)
        , m_text(writer.wantsText())
    {
        // The total counts each level's rows once, whereas m_done counts rows reached through
        // their masters; nothing here forces the two to be equal.
        for (int k = 0; k < report.LevelCount(); ++k)
            m_total += report.Level(k).DataSet().rowCount();
    }

    bool run()
    {
        // A report without levels writes no rows and still counts as success.
        if (m_report.LevelCount() == 0)
            return true;
        const TBrowserLevel &top = m_report.Level(0);
        // Only the top level sets widths; deeper levels share the same columns of the output,
        // moved by their indent.
        QList<int> widths;
        for (const TBrowserColumn &c : top.Columns())
            widths << c.width();
        m_writer.setColumnWidths(widths);
        const std::vector<int> &order = top.DataSet().order();
        return walk(order);
    }

private:
    // A level's rows with their details; iterative, as a file may chain
    // very many levels.
    bool walk(std::span<const int> topRows)
    {
        // One open run of sibling rows. The span does not own its rows, so what it refers to must
        // outlive the frame.
        struct Frame {
            int level;
            std::span<const int> rows;
            size_t next;
        };
        std::vector<Frame> stack;
        stack.push_back({ 0, topRows, 0 });
        captions(0);
        while (!stack.empty()) {
            Frame &f = stack.back();
            if (f.next == f.rows.size()) {
                // The run is used up, and the details of its last row were popped before it, so
                // the footer follows everything it sums.
                footer(f.level, f.rows);
                stack.pop_back();
                continue;
            }
            const int row = f.rows[f.next++];
            // Copied out of the frame because the push_back below may reallocate the stack and
            // leave f dangling.
            const int level = f.level;
            data(level, row);
            // The callback runs once every 4096 rows to keep its cost low. With 10000 rows it is
            // called at 4096 and 8192, then once more at the end.
            if (++m_done % 4096 == 0 && m_progress && !m_progress(m_done, m_total))
                return false;
            const std::span<const int> details = m_report.detailRows(level, row);
            if (!details.empty()) {
                captions(level + 1);
                stack.push_back({ level + 1, details, 0 }); // f is not used after this
            }
        }
        // The final call can still cancel: its false is returned just like one from the middle of
        // the walk.
        if (m_progress)
            return m_progress(m_done, m_total);
        return true;
    }

    void captions(int level)
    {
        TExportRow row;
        row.kind = TExportRowKind::Captions;
        row.indent = level;
        for (const TBrowserColumn &c : m_report.Level(level).Columns())
            row.cells << textCell(c.caption());
        m_writer.writeRow(row);
    }

    // One row object serves every data row, so that its cells are not
    // allocated anew each time; a text file needs only the texts.
    void data(int level, int physicalRow)
    {
        const TMemTable &table = m_report.Level(level).DataSet();
        const QList<TBrowserColumn> &columns = m_report.Level(level).Columns();
        m_row.indent = level;
        // Levels may differ in their number of columns, so the shared row is resized for each data
        // row.
        m_row.cells.resize(columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            fillDataCell(m_row.cells[i], table.column(columns[i].fieldIndex()), physicalRow, m_text);
        }
        m_writer.writeRow(m_row);
    }

    void footer(int level, std::span<const int> rows)
    {
        const TBrowserLevel &l = m_report.Level(level);
        if (!l.FooterVisible())
            return;
        TExportRow row;
        row.kind = TExportRowKind::Footer;
        row.indent = level;
        // A column without a summary still adds an empty cell, which keeps later summaries under
        // their own columns.
        for (const TBrowserColumn &c : l.Columns())
            row.cells << (c.summary != skNone ? summaryCell(l.Summary(c, rows), c.summaryFormat, m_text)
                                              : TExportCell());
        m_writer.writeRow(row);
    }

    const TBrowserReport &m_report;
    TExportWriter &m_writer;
    const std::function<bool(qint64, qint64)> &m_progress;
    bool m_text;
    TExportRow m_row;
    qint64 m_done = 0;
    qint64 m_total = 0;
};

} // namespace

bool exportBrowserReport(
    const TBrowserReport &report, TExportWriter &writer, const std::function<bool(qint64, qint64)> &progress)
{
    return TExportWalk(report, writer, progress).run();
}

bool exportBrowserReportToFile(const TBrowserReport &report, const QString &fileName, TExportFormat format,
    const std::function<bool(qint64, qint64)> &progress)
{
    std::unique_ptr<TExportWriter> writer = openExportWriter(format, fileName);
    // Leaving here destroys the writer without finish(), which is what tells a cancelled export
    // from a complete one.
    if (!exportBrowserReport(report, *writer, progress))
        return false; // the writer goes unfinished: no file
    writer->finish();
    return true;
}

namespace {

// The grid's lines, every group and detail expanded.
class TGridWalk
{
public:
    // The view, the writer and the callback are held by reference and must outlive the walk, which
    // holds because the walk is a temporary used within one call.
    TGridWalk(
        const TBrowserView &view, TExportWriter &writer, const std::function<bool(qint64, qint64)> &progress)
        : m_view(view)
        , m_writer(writer)
        , m_progress(progress)
        , m_text(writer.wantsText())
    {
        // The shown columns are looked up once per level and kept, as indexes into that level's
        // Columns(), so captions, data and footers all use the same list.
        for (int k = 0; k < view.levelCount(); ++k) {
            m_total += qint64(view.state(k).order.size());
            m_shown.push_back(view.shownColumns(k));
        }
    }

    bool run()
    {
        if (m_view.levelCount() == 0)
            return true;
        QList<int> widths;
        for (int c : shown(0))
            widths << m_view.level(0).Columns()[c].width();
        m_writer.setColumnWidths(widths);
        captions(0);
        if (!node(m_view.root()))
            return false;
        // Closes the top level with a summary over all its rows, after the footers that the groups
        // wrote for themselves.
        footer(0, 0, m_view.topRows());
        return m_progress ? m_progress(m_done, m_total) : true;
    }

private:
    const std::vector<int> &shown(int level) const { return m_shown[size_t(level)]; }

    // A group container of level 0 (the top, or a group).
    bool node(const TBrNode *n)
    {
        // A container with groups writes only through them. Each group's footer comes after its
        // whole content, so a subgroup's footer precedes that of the group around it.
        if (!n->groups.empty()) {
            for (const auto &g : n->groups) {
                group(g.get());
                if (!node(g.get()))
                    return false;
                footer(0, 0, m_view.groupRows(g.get()));
            }
            return true;
        }
        // begin and end are positions in topRows(), end excluded, and not row numbers of the
        // table; the lookup gives the physical row.
        for (int i = n->begin; i < n->end; ++i)
            if (!row(0, m_view.topRows()[size_t(i)]))
                return false;
        return true;
    }

    // Writes a row and then its details, one recursion per level. False means cancelled and must
    // be passed up at once by every caller.
    bool row(int level, int physicalRow)
    {
        data(level, physicalRow);
        if (++m_done % 4096 == 0 && m_progress && !m_progress(m_done, m_total))
            return false;
        if (!m_view.hasDetails(level, physicalRow))
            return true;
        const std::vector<int> details = m_view.shownDetailRows(level, physicalRow);
        // Captions are written whenever the row has details, even if none of them is shown; the
        // footer below needs at least one shown row.
        captions(level + 1);
        for (int d : details)
            if (!row(level + 1, d))
                return false;
        if (!details.empty())
            footer(level + 1, level + 1, details);
        return true;
    }

    void captions(int level)
    {
        TExportRow r;
        r.kind = TExportRowKind::Captions;
        r.indent = level;
        for (int c : shown(level))
            r.cells << textCell(m_view.level(level).Columns()[c].caption());
        m_writer.writeRow(r);
    }

    // A group line is a single cell of text, not one cell per column.
    void group(const TBrNode *g)
    {
        TExportRow r;
        r.kind = TExportRowKind::Group;
        r.cells << textCell(m_view.groupText(g));
        m_writer.writeRow(r);
    }

    void data(int level, int physicalRow)
    {
        const TBrowserLevel &l = m_view.level(level);
        const std::vector<int> &columns = shown(level);
        m_row.indent = level;
        m_row.cells.resize(qsizetype(columns.size()));
        for (size_t i = 0; i < columns.size(); ++i) {
            fillDataCell(m_row.cells[qsizetype(i)], l.DataSet().column(l.Columns()[columns[i]].fieldIndex()),
                physicalRow, m_text);
        }
        m_writer.writeRow(m_row);
    }

    // The summary covers exactly the rows passed in, so the same code serves a group, the whole
    // top level and one row's details.
    void footer(int level, int indent, std::span<const int> rows)
    {
        const TBrowserLevel &l = m_view.level(level);
        if (!l.FooterVisible())
            return;
        TExportRow r;
        r.kind = TExportRowKind::Footer;
        r.indent = indent;
        for (int c : shown(level))
            r.cells << summaryCell(m_view.summaryValue(level, c, rows), l.Columns()[c].summaryFormat, m_text);
        m_writer.writeRow(r);
    }

    const TBrowserView &m_view;
    TExportWriter &m_writer;
    const std::function<bool(qint64, qint64)> &m_progress;
    bool m_text;
    TExportRow m_row;
    std::vector<std::vector<int>> m_shown; // per level, the columns not hidden
    qint64 m_done = 0;
    qint64 m_total = 0;
};

} // namespace

bool exportBrowserView(
    const TBrowserView &view, TExportWriter &writer, const std::function<bool(qint64, qint64)> &progress)
{
    return TGridWalk(view, writer, progress).run();
}
