// TMemTable: bulk writing of physical rows without the cursor.

#include "platform/table/memtable.h"

#include "platform/base/error.h"
#include "platform/table/tablevalues.h"

#include <limits>

using namespace tablevalues;

// ---- Bulk writing

int TMemTable::beginBulk(int rowCount)
{
    requireActive();
    // An open edit is posted or cancelled first. A post can add a row, so m_rowCount must not be
    // read before this.
    checkBrowseMode();
    // The sum is taken in 64 bits because row numbers are int: 2,000,000,000 rows plus 200,000,000
    // would wrap in int, but here it exceeds 2,147,483,647 and raises before any column grows.
    if (rowCount < 0 || qint64(m_rowCount) + rowCount > std::numeric_limits<int>::max())
        throw EZyrError(QStringLiteral("Cannot add %1 rows to a table of %2").arg(rowCount).arg(m_rowCount));
    const int first = m_rowCount;
    // Every column must have the same length as m_rowCount. m_order is left alone, so the new rows
    // are not visible until endBulk rebuilds it.
    for (auto &c : m_columns)
        c->resize(m_rowCount + rowCount);
    m_rowCount += rowCount;
    m_bulk = true;
    return first;
}

void TMemTable::setInteger(int column, int row, qint64 value)
{
    // The column's kind picks the storage. Text and date columns take the default branch, where
    // setCell converts the number.
    checkCell(column, row);
    TMemColumn &col = *m_columns[size_t(column)];
    switch (col.kind()) {
    case TColumnKind::Integer:
        // m_wide says which of the two arrays holds the values, so every write to an Integer
        // column has to test it.
        if (col.m_wide)
            col.m_int64[size_t(row)] = value;
        else
            col.m_int32[size_t(row)] = qint32(value);
        col.setNullFlag(row, false);
        return;
    case TColumnKind::Boolean:
        // Stored as 0 or 1, so 5 becomes 1 and compares equal to any other true value in an index.
        col.m_int32[size_t(row)] = value != 0;
        // The null flag is kept apart from the value: without this a row from beginBulk would
        // still read as null.
        col.setNullFlag(row, false);
        return;
    case TColumnKind::Real:
        col.m_real[size_t(row)] = double(value);
        col.setNullFlag(row, false);
        return;
    default:
        setCell(column, row, QVariant::fromValue<qlonglong>(value));
    }
}

void TMemTable::setBoolean(int column, int row, bool value)
{
    setInteger(column, row, value ? 1 : 0);
}

void TMemTable::setReal(int column, int row, double value)
{
    checkCell(column, row);
    TMemColumn &col = *m_columns[size_t(column)];
    if (col.kind() == TColumnKind::Real) {
        col.m_real[size_t(row)] = value;
        col.setNullFlag(row, false);
        return;
    }
    setCell(column, row, value);
}

void TMemTable::setDateTime(int column, int row, qint64 stamp)
{
    checkCell(column, row);
    TMemColumn &col = *m_columns[size_t(column)];
    if (col.kind() != TColumnKind::DateTime) {
        setCell(column, row, stampToDateTime(stamp));
        return;
    }
    // A date column drops the time of day and a time column drops the day by a round trip, so two
    // stamps on one day become equal in a date column.
    if (col.dataType() == ftDate)
        stamp = dateToStamp(stampToDate(stamp));
    else if (col.dataType() == ftTime)
        stamp = timeToStamp(stampToTime(stamp));
    col.m_int64[size_t(row)] = stamp;
    col.setNullFlag(row, false);
}

void TMemTable::setString(int column, int row, const QString &value)
{
    checkCell(column, row);
    TMemColumn &col = *m_columns[size_t(column)];
    if (col.kind() != TColumnKind::String) {
        setCell(column, row, value);
        return;
    }
    // The cut comes before the look-up: in a column of size 3, "abcd" and "abce" both become "abc"
    // and share one code.
    col.m_codes[size_t(row)] = col.intern(col.cut(value));
    col.setNullFlag(row, false);
}

void TMemTable::reserveStrings(int column, int more, qsizetype chars)
{
    checkColumn(column);
    TMemColumn &col = *m_columns[size_t(column)];
    // This just makes room, so another column kind or a count of zero or less is ignored, where
    // stringCode raises.
    if (col.kind() == TColumnKind::String && more > 0)
        col.reserveStrings(more, chars);
}

quint32 TMemTable::stringCode(int column, const QString &value)
{
    checkColumn(column);
    TMemColumn &col = *m_columns[size_t(column)];
    if (col.kind() != TColumnKind::String)
        throw EZyrError(QStringLiteral("Field '%1' does not hold text").arg(col.name()));
    // A caller can keep the code and pass it to setStringCode for many rows, paying for one
    // look-up.
    return col.intern(col.cut(value));
}

quint32 TMemTable::appendNewString(int column, QStringView value)
{
    checkColumn(column);
    TMemColumn &col = *m_columns[size_t(column)];
    if (col.kind() != TColumnKind::String)
        throw EZyrError(QStringLiteral("Field '%1' does not hold text").arg(col.name()));
    return col.appendNew(col.cut(value));
}

quint32 TMemTable::appendStringsFrom(
    int column, const TStringDictionary &source, const quint32 *codes, qsizetype count)
{
    checkColumn(column);
    TMemColumn &col = *m_columns[size_t(column)];
    if (col.kind() != TColumnKind::String)
        throw EZyrError(QStringLiteral("Field '%1' does not hold text").arg(col.name()));
    return col.appendFrom(source, codes, count);
}

void TMemTable::setStringCode(int column, int row, quint32 code)
{
    checkCell(column, row);
    TMemColumn &col = *m_columns[size_t(column)];
    // With three texts in the dictionary, codes 0 to 2 pass. A code has meaning only for the
    // column that gave it, since each column numbers its own texts.
    if (col.kind() != TColumnKind::String || code >= quint32(col.m_dictionary.size()))
        throw EZyrError(QStringLiteral("Field '%1': invalid text code %2").arg(col.name()).arg(code));
    col.m_codes[size_t(row)] = code;
    col.setNullFlag(row, false);
}

void TMemTable::setCellNull(int column, int row)
{
    checkCell(column, row);
    // The old value stays in the storage array; readers must test the flag before they use it.
    m_columns[size_t(column)]->setNullFlag(row, true);
}

void TMemTable::setCell(int column, int row, const QVariant &value)
{
    checkCell(column, row);
    const TMemColumn &col = *m_columns[size_t(column)];
    // The general route for values of any type: the value is brought to the column's stored form,
    // then written the same way post writes the edit buffer.
    writeStored(column, row, convertForColumn(col.definition(), col.kind(), value));
}

void TMemTable::endBulk()
{
    if (!m_bulk)
        return;
    m_bulk = false;
    // Bulk rows are added behind the existing ones, so this physical row number still names the
    // same row, though its position may change.
    const int row = m_currentRow;
    // Key or filter values may have changed in any row, so the whole order is rebuilt, and before
    // positionOfRow searches it.
    rebuildOrder();
    const int position = row >= 0 ? positionOfRow(row) : -1;
    moveToPosition(position >= 0 ? position : 0);
    // There was no current row, or the filter now hides it: the cursor goes to the first visible
    // row and is marked as after first().
    if (position < 0) {
        m_bof = true;
        m_eof = m_order.empty();
    }
    notifyData();
}
