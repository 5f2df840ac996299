/*
 * Answers a report's questions about records and fields from a table it does not own. Both value
 * getters go through rowOf, which checks the indexes and turns a record's position into the
 * table's physical row. A null or inactive table counts as having no records and no fields.
 */
#include "report/memtablereportdata.h"

#include "platform/table/memtable.h"

#include <cmath>

TMemTableReportData::TMemTableReportData(const TMemTable *table)
    : m_table(table)
{
}

int TMemTableReportData::RecordCount() const
{
    return m_table && m_table->active() ? int(m_table->order().size()) : 0;
}

int TMemTableReportData::FieldIndex(const QString &name) const
{
    return m_table && m_table->active() ? m_table->fieldIndex(name) : -1;
}

int TMemTableReportData::rowOf(int record, int field) const
{
    // RecordCount() is 0 without an active table, so the record test already returns before
    // m_table is used for its field count.
    if (record < 0 || record >= RecordCount() || field < 0 || field >= m_table->fieldCount())
        return -1;
    return m_table->physicalRow(record);
}

QString TMemTableReportData::FieldText(int record, int field) const
{
    const int row = rowOf(record, field);
    return row < 0 ? QString() : m_table->column(field).displayText(row);
}

qint64 TMemTableReportData::FieldInteger(int record, int field) const
{
    const int row = rowOf(record, field);
    if (row < 0)
        return 0;
    const TMemColumn &column = m_table->column(field);
    if (column.isNull(row))
        return 0;
    switch (column.kind()) {
    case TColumnKind::Integer:
    case TColumnKind::Boolean:
        return column.integer(row);
    case TColumnKind::Real: {
        const double value = column.real(row);
        // Casting a NaN or a double beyond the qint64 range is undefined in C++, so only finite
        // values below 9e18 are cast; the type itself ends near 9.22e18.
        return std::isfinite(value) && std::abs(value) < 9e18 ? qint64(value) : 0;
    }
    default:
        return 0;
    }
}
