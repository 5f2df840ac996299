#pragma once

#include "report/report.h"

class TMemTable;

// A table's visible rows, in its index order, as a report's records; values
// as the grid shows them (display formats, the user's locale).
class TMemTableReportData : public TReportDataSet
{
public:
    explicit TMemTableReportData(const TMemTable *table = nullptr);

    const TMemTable *Table() const { return m_table; }

    int RecordCount() const override;
    int FieldIndex(const QString &name) const override;
    QString FieldText(int record, int field) const override;
    qint64 FieldInteger(int record, int field) const override;

private:
    // The physical row of a record, -1 when there is none.
    int rowOf(int record, int field) const;

    const TMemTable *m_table;
};
