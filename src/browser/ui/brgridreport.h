#pragma once

#include "report/report.h"

#include <QCoreApplication>
#include <QStringList>

#include <vector>

class TBrGridModel;

// The grid as a printed report: level 0's captions on every page, then
// what the grid shows with every group and detail expanded (groups,
// detail captions, rows and footers, each level's columns at their widths
// under its master row, scaled to the page), the footer, and the page
// number. A grid of a million rows would make tens of thousands of pages;
// the report stops after maxLines lines and says so (Truncated()).
class TBrGridReport : public TReportDataSet
{
    Q_DECLARE_TR_FUNCTIONS(TBrGridReport)
public:
    // The lines a preview holds at most.
    static constexpr int DefaultMaxLines = 10000;

    TBrGridReport(const TBrGridModel &model, const QString &title, int maxLines = DefaultMaxLines);

    TReport &Report() { return m_report; }
    const TReport &Report() const { return m_report; }
    bool Truncated() const { return m_truncated; }
    // The rows of every level that the grid shows (the lines the whole grid
    // would print are more: captions, groups, footers).
    qint64 TotalRows() const { return m_total; }
    // The message that says where the report stops, empty when it does not.
    QString TruncationMessage() const;

    // TReportDataSet: one record per line.
    int RecordCount() const override { return int(m_lines.size()); }
    int FieldIndex(const QString &name) const override;
    QString FieldText(int record, int field) const override;
    qint64 FieldInteger(int, int) const override { return 0; }

    struct Line {
        int kind; // TExportRowKind
        int level;
        QStringList texts; // shown columns of the level, in order
    };
    const std::vector<Line> &Lines() const { return m_lines; }

private:
    void layOut(const TBrGridModel &model, const QString &title);

    TReport m_report;
    std::vector<Line> m_lines;
    std::vector<std::vector<int>> m_shown; // per level, the columns not hidden
    bool m_truncated = false;
    qint64 m_total = 0;
};
