/*
 * Walks a grid model depth first and hands a writer its captions, group rows, data rows and
 * footers in reading order. The constructor settles the column lists and the row total, then run()
 * writes level 0's captions and goes through node() for groups, row() for masters and their
 * details, and footer() after each block. A false from the progress callback travels back up the
 * recursion as false, and nothing more is written.
 */
#include "browser/ui/brexportwalk.h"

#include "browser/ui/brgridmodel.h"
#include "platform/table/tablevalues.h"

namespace {

class TGridWalk
{
public:
    TGridWalk(
        const TBrGridModel &model, TExportWriter &writer, const std::function<bool(qint64, qint64)> &progress)
        : m_model(model)
        , m_writer(writer)
        , m_progress(progress)
        , m_text(writer.wantsText())
    {
        // The total adds up the row orders of all levels, while m_done counts data rows alone;
        // captions, groups and footers count in neither.
        for (int k = 0; k < model.levelCount(); ++k) {
            m_total += qint64(model.state(k).order.size());
            m_shown.push_back(shownColumns(k));
        }
    }

    bool run()
    {
        if (m_model.levelCount() == 0)
            return true;
        QList<int> widths;
        for (int c : shown(0))
            widths << m_model.level(0).Columns()[c].width();
        m_writer.setColumnWidths(widths);
        captions(0);
        if (!node(m_model.root()))
            return false;
        footer(0, 0, m_model.topRows());
        // The last call reports the end whatever the row count, and its answer becomes the result,
        // so a false here still fails a fully written export.
        return m_progress ? m_progress(m_done, m_total) : true;
    }

private:
    const std::vector<int> &shown(int level) const { return m_shown[size_t(level)]; }

    std::vector<int> shownColumns(int level) const
    {
        std::vector<int> columns;
        const TBrLevelState &s = m_model.state(level);
        for (size_t c = 0; c < s.hidden.size(); ++c)
            if (!s.hidden[c])
                columns.push_back(int(c));
        return columns;
    }

    // A group container of level 0 (the top, or a group).
    bool node(const TBrNode *n)
    {
        if (!n->groups.empty()) {
            for (const auto &g : n->groups) {
                group(g.get());
                if (!node(g.get()))
                    return false;
                footer(0, 0, m_model.groupRows(g.get()));
            }
            return true;
        }
        // begin and end are positions in topRows(), end excluded, and the values there are
        // physical rows: 3 and 5 write topRows()[3] and topRows()[4].
        for (int i = n->begin; i < n->end; ++i)
            if (!row(0, m_model.topRows()[size_t(i)]))
                return false;
        return true;
    }

    bool row(int level, int physicalRow)
    {
        data(level, physicalRow);
        // The callback is asked at data rows 4096, 8192 and so on, after the row is written but
        // before its details.
        if (++m_done % 4096 == 0 && m_progress && !m_progress(m_done, m_total))
            return false;
        if (!m_model.hasDetails(level, physicalRow))
            return true;
        const std::vector<int> details = m_model.detailRows(level, physicalRow);
        captions(level + 1);
        for (int d : details)
            if (!row(level + 1, d))
                return false;
        // A master whose detail list is empty still gets the detail captions, but no footer.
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
            r.cells << textCell(m_model.level(level).Columns()[c].caption());
        m_writer.writeRow(r);
    }

    void group(const TBrNode *g)
    {
        TExportRow r;
        r.kind = TExportRowKind::Group;
        r.cells << textCell(m_model.groupText(g));
        m_writer.writeRow(r);
    }

    void data(int level, int physicalRow)
    {
        const TBrowserLevel &l = m_model.level(level);
        const std::vector<int> &columns = shown(level);
        m_row.indent = level;
        // m_row is reused to spare an allocation per row. Its kind is not set here and keeps the
        // default of TExportRow; the recursion into details may overwrite it because the writer
        // has already been handed the row.
        m_row.cells.resize(qsizetype(columns.size()));
        for (size_t i = 0; i < columns.size(); ++i) {
            fillDataCell(m_row.cells[qsizetype(i)], l.DataSet().column(l.Columns()[columns[i]].fieldIndex()),
                physicalRow, m_text);
        }
        m_writer.writeRow(m_row);
    }

    void footer(int level, int indent, std::span<const int> rows)
    {
        const TBrowserLevel &l = m_model.level(level);
        if (!l.FooterVisible())
            return;
        TExportRow r;
        r.kind = TExportRowKind::Footer;
        r.indent = indent;
        for (int c : shown(level))
            r.cells << summaryCell(
                m_model.summaryValue(level, c, rows), l.Columns()[c].summaryFormat, m_text);
        m_writer.writeRow(r);
    }

    // The three references belong to the caller and must outlive the walk.
    const TBrGridModel &m_model;
    TExportWriter &m_writer;
    const std::function<bool(qint64, qint64)> &m_progress;
    bool m_text;
    TExportRow m_row;
    std::vector<std::vector<int>> m_shown; // per level, the columns not hidden
    qint64 m_done = 0;
    qint64 m_total = 0;
};

} // namespace

bool exportGridView(
    const TBrGridModel &model, TExportWriter &writer, const std::function<bool(qint64, qint64)> &progress)
{
    return TGridWalk(model, writer, progress).run();
}
