#pragma once

#include "browser/model/exportwriter.h"
#include "platform/base/savefile.h"

#include <QCoreApplication>
#include <QHash>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A spreadsheet export (.xlsx, through libxlsxwriter): numbers as numbers in
// their column's number format, dates and times as dates, texts as texts;
// caption and footer rows bold. A sheet holds at most 1,048,576 rows: the
// rows after that continue on a further sheet, which starts again with the
// first caption row.
class TXlsxExportWriter : public TExportWriter
{
    Q_DECLARE_TR_FUNCTIONS(TXlsxExportWriter)
public:
    explicit TXlsxExportWriter(const QString &fileName);
    ~TXlsxExportWriter() override;

    bool wantsText() const override { return false; }
    void setColumnWidths(const QList<int> &pixels) override;
    void writeRow(const TExportRow &row) override;
    void finish() override;

    // Rows a sheet holds; a test may lower it to see the continuation.
    void setRowsPerSheet(int rows) { m_rowsPerSheet = rows; }
    // Keeps the first row (the captions) in sight on every sheet; before
    // the first row.
    void setFreezeCaptions(bool on);

private:
    void addSheet();
    void put(int column, const TExportCell &cell, bool bold, bool italic);
    lxw_format *format(const QString &numberFormat, bool bold, bool italic);
    void check(int error);

    TAtomicFile m_file;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    int m_sheets = 0;
    int m_row = 0;
    int m_rowsPerSheet;
    QList<int> m_widths;
    TExportRow m_header; // the first caption row, repeated on further sheets
    bool m_haveHeader = false;
    bool m_freeze = false;
    QHash<QString, lxw_format *> m_formats; // key: bold and italic flags + number format
};
