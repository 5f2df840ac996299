#include "browser/model/browserexport.h"

#include "platform/table/tablevalues.h"

namespace {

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
        for (int k = 0; k < report.LevelCount(); ++k)
            m_total += report.Level(k).DataSet().rowCount();
    }

    bool run()
    {
        if (m_report.LevelCount() == 0)
            return true;
        const TBrowserLevel &top = m_report.Level(0);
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
                footer(f.level, f.rows);
                stack.pop_back();
                continue;
            }
            const int row = f.rows[f.next++];
            const int level = f.level;
            data(level, row);
            if (++m_done % 4096 == 0 && m_progress && !m_progress(m_done, m_total))
                return false;
            const std::span<const int> details = m_report.DetailRows(level, row);
            if (!details.empty()) {
                captions(level + 1);
                stack.push_back({ level + 1, details, 0 }); // f is not used after this
            }
        }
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
    if (!exportBrowserReport(report, *writer, progress))
        return false; // the writer goes unfinished: no file
    writer->finish();
    return true;
}
