#pragma once

#include "report/report.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>
#include <vector>

struct TBrNode;
class TBrowserView;

// What a browser view shows as a printed report: level 0's captions on
// every page, then every line of the view with every group and detail
// expanded (groups, detail captions, rows and footers, each level's
// columns at their widths under its master row, scaled to the page), level
// 0's footer, and the page number. No text is kept: a line is a few
// numbers, and its texts are read from the view when it is painted, so a
// report of millions of lines holds a few bytes a line. The view and its
// report must not change while the report is used.
class TBrGridReport : public TReportDataSet
{
    Q_DECLARE_TR_FUNCTIONS(TBrGridReport)
public:
    // progress(linesMade, rowsTotal) is called now and then; when it returns
    // false, making the lines stops and Cancelled() is true.
    TBrGridReport(const TBrowserView &view, const QString &title,
        const std::function<bool(qint64 done, qint64 total)> &progress = {});
    ~TBrGridReport() override;

    TReport &Report() { return m_report; }
    const TReport &Report() const { return m_report; }
    bool Cancelled() const { return m_cancelled; }

    // TReportDataSet: one record per line.
    int RecordCount() const override { return int(m_lines.size()); }
    int FieldIndex(const QString &name) const override;
    QString FieldText(int record, int field) const override;
    qint64 FieldInteger(int, int) const override { return 0; }

    // A line: its kind (TBrLineKind), level, and what it refers to (the
    // physical row of a data line, the master row of a detail footer, the
    // group of a group line or footer).
    struct Line {
        qint32 ref;
        quint16 level;
        quint8 kind;
    };
    const std::vector<Line> &Lines() const { return m_lines; }
    // The texts of a line in its level's shown columns (a group line: one).
    QStringList LineTexts(int record) const;

private:
    class Walk;
    void layOut(const QString &title);
    // The texts of the line last asked for, so that its fields are read once.
    const QStringList &texts(int record) const;

    const TBrowserView &m_view;
    TReport m_report;
    std::vector<Line> m_lines;
    std::vector<const TBrNode *> m_groups;
    std::vector<std::vector<int>> m_shown; // per level, the columns not hidden
    bool m_cancelled = false;
    mutable int m_cachedRecord = -1;
    mutable QStringList m_cachedTexts;
};
