// TMemTable: the cursor, the edit buffer and the cell storage they read and write.

#include "platform/table/memtable.h"

#include "platform/base/error.h"

#include <algorithm>

// ---- Cursor

void TMemTable::resetCursor()
{
    // moveToPosition clears both end marks on a table with rows, so they are set after it.
    moveToPosition(0);
    m_bof = true;
    m_eof = m_order.empty();
}

void TMemTable::moveToPosition(int position)
{
    // With no visible rows there is nothing to clamp to; both marks are set, so loops on eof() or
    // bof() end at once.
    if (m_order.empty()) {
        m_position = -1;
        m_currentRow = -1;
        m_eof = m_bof = true;
        return;
    }
    // Out-of-range positions go to the nearest end: with 10 rows, setRecNo(0) lands on row 1 and
    // setRecNo(99) on row 10.
    m_position = std::clamp(position, 0, int(m_order.size()) - 1);
    // m_position and m_currentRow are set as a pair; code that changes m_order must come back here
    // to bring them in line.
    m_currentRow = m_order[size_t(m_position)];
    m_eof = m_bof = false;
}

void TMemTable::checkBrowseMode()
{
    // Settles an open edit before the cursor or the structure of the rows changes. A changed
    // buffer is posted, an untouched one dropped, so an append() without any value leaves no row.
    // If post() raises, the caller stops and the edit stays open.
    if (m_state == dsEdit || m_state == dsInsert) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

void TMemTable::first()
{
    requireActive();
    checkBrowseMode();
    moveToPosition(0);
    m_bof = true;
    m_eof = m_order.empty();
    notifyCursor();
}

void TMemTable::next()
{
    requireActive();
    checkBrowseMode();
    if (m_order.empty()) {
        // The cursor stays on the last row when it runs off the end. With three rows the third
        // next() leaves m_position at 2 and sets m_eof, so a loop on eof() visits each row once.
        m_eof = m_bof = true;
    } else if (m_position < int(m_order.size()) - 1) {
        moveToPosition(m_position + 1);
    } else {
        m_eof = true;
        m_bof = false;
    }
    notifyCursor();
}

void TMemTable::prior()
{
    requireActive();
    checkBrowseMode();
    if (m_order.empty()) {
        m_eof = m_bof = true;
    } else if (m_position > 0) {
        moveToPosition(m_position - 1);
    } else {
        // The mirror of next(): the cursor stays on the first row and just the mark tells that the
        // start was passed.
        m_bof = true;
        m_eof = false;
    }
    notifyCursor();
}

void TMemTable::last()
{
    requireActive();
    checkBrowseMode();
    moveToPosition(int(m_order.size()) - 1);
    // As after a next() past the end: a loop on eof() ends here.
    m_eof = true;
    m_bof = m_order.empty();
    notifyCursor();
}

int TMemTable::recNo() const
{
    // During an insert m_position still points at the row the cursor was on before, which is not
    // the new row, hence 0.
    if (!m_active || m_state == dsInsert || m_position < 0)
        return 0;
    return m_position + 1;
}

void TMemTable::setRecNo(int recNo)
{
    requireActive();
    checkBrowseMode();
    moveToPosition(recNo - 1);
    notifyCursor();
}

int TMemTable::recordCount() const
{
    return m_active ? int(m_order.size()) : 0;
}

int TMemTable::currentRow() const
{
    return m_active ? m_currentRow : -1;
}

int TMemTable::positionOfRow(int row) const
{
    // Without an index or an active filter m_order is 0, 1, 2 and so on, so the position equals
    // the row number. Rows added by beginBulk lie past its end until endBulk and give -1.
    if (m_keyColumns.empty() && !(m_filtered && m_filterPlan))
        return row >= 0 && row < int(m_order.size()) ? row : -1;
    // m_order is sorted by key, not by row number, so this search is linear in the visible rows.
    const auto it = std::find(m_order.begin(), m_order.end(), row);
    return it == m_order.end() ? -1 : int(it - m_order.begin());
}

TDataSetState TMemTable::state() const
{
    return m_active ? m_state : dsInactive;
}

void TMemTable::append()
{
    requireActive();
    checkBrowseMode();
    // The new row exists only in this buffer of nulls until post(); columns, m_order and the
    // cursor are untouched, so cancel() has nothing to undo there.
    m_buffer.assign(m_columns.size(), QVariant());
    m_modified = false;
    m_insertAppend = true;
    m_insertBefore = -1;
    m_state = dsInsert;
    notifyState();
}

void TMemTable::insert()
{
    requireActive();
    checkBrowseMode();
    m_buffer.assign(m_columns.size(), QVariant());
    m_modified = false;
    m_insertAppend = false;
    // A physical row, not a position. It is -1 on a table without visible rows, and post() then
    // adds the row at the end.
    m_insertBefore = m_currentRow;
    m_state = dsInsert;
    notifyState();
}

void TMemTable::edit()
{
    requireActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    // There is no row to edit, so an insert is started and post() will add a row.
    if (m_order.empty()) {
        insert();
        return;
    }
    m_buffer.resize(m_columns.size());
    // The whole row is copied, because post() writes every column back from the buffer.
    for (int c = 0; c < fieldCount(); ++c)
        m_buffer[size_t(c)] = storedAt(c, m_currentRow);
    m_modified = false;
    m_state = dsEdit;
    notifyState();
}

void TMemTable::post()
{
    requireActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // Checked before any storage is touched: when a required value is missing, the buffer and the
    // state stay as they are and the user's input is not lost.
    for (int c = 0; c < fieldCount(); ++c) {
        if (m_columns[size_t(c)]->required() && m_buffer[size_t(c)].isNull())
            throw EZyrError(QStringLiteral("Field '%1' must have a value").arg(m_columns[size_t(c)]->name()));
    }
    int row;
    int oldPosition = m_position;
    if (m_state == dsInsert) {
        // Without an index an inserted row goes before the current one;
        // otherwise rows are added at the end and the index places them.
        const bool middle
            = !m_insertAppend && m_keyColumns.empty() && m_insertBefore >= 0 && m_insertBefore < m_rowCount;
        if (middle) {
            row = m_insertBefore;
            // The rows from here on move up by one in each column, and m_order must follow.
            // Inserting before row 1 turns 0, 1, 2 into 0, 2, 3; placeRow then adds 1 and the
            // order is 0, 1, 2, 3.
            for (auto &c : m_columns)
                c->insertNullRow(row);
            for (int &r : m_order)
                if (r >= row)
                    ++r;
        } else {
            row = m_rowCount;
            for (auto &c : m_columns)
                c->resize(m_rowCount + 1);
        }
        ++m_rowCount;
    } else {
        row = m_currentRow;
        // The edit may change a key or hide the row, so it is taken out and placed anew. Left in
        // with changed values it would break the sorted order the search in placeRow depends on.
        m_order.erase(m_order.begin() + m_position);
    }
    // Must come before placeRow, which reads the filter and key values from the columns.
    for (int c = 0; c < fieldCount(); ++c)
        writeStored(c, row, m_buffer[size_t(c)]);
    m_buffer.clear();
    m_modified = false;
    // Set before the notifications: in an editing state currentStored would read the buffer, which
    // is now empty.
    m_state = dsBrowse;
    const int position = placeRow(row);
    // A row the filter hides leaves the cursor where it was.
    moveToPosition(position >= 0 ? position : oldPosition);
    notifyState();
    notifyData();
}

void TMemTable::cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // Starting an edit or insert did not move the cursor, so it is already on the right row and no
    // data notification is needed.
    m_buffer.clear();
    m_modified = false;
    m_state = dsBrowse;
    notifyState();
}

void TMemTable::deleteRecord()
{
    requireActive();
    // The new row was never stored, so deleting it is the same as cancelling; no existing row is
    // removed.
    if (m_state == dsInsert) {
        cancel();
        return;
    }
    if (m_state == dsEdit)
        cancel();
    if (m_order.empty())
        throw EZyrError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int row = m_currentRow;
    const int position = m_position;
    m_order.erase(m_order.begin() + position);
    // Physical rows behind the deleted one move down by one. Deleting row 1 from the order 2, 0, 1
    // leaves 2, 0 and then 1, 0. The relative order does not change, so no sort is needed.
    for (int &r : m_order)
        if (r > row)
            --r;
    for (auto &c : m_columns)
        c->eraseRow(row);
    --m_rowCount;
    // The next row takes the deleted one's place; after the last, the new last.
    moveToPosition(position);
    notifyData();
}

// ---- Cell storage

QVariant TMemTable::storedAt(int column, int row) const
{
    const TMemColumn &col = *m_columns[size_t(column)];
    // A null variant stands for a null cell and also for no current row (-1).
    if (row < 0 || col.isNull(row))
        return QVariant();
    switch (col.kind()) {
    case TColumnKind::String:
        return col.string(row);
    case TColumnKind::Integer:
        return QVariant::fromValue<qlonglong>(col.integer(row));
    case TColumnKind::Boolean:
        return col.integer(row) != 0;
    case TColumnKind::Real:
        return col.real(row);
    case TColumnKind::DateTime:
        // A date leaves as its stamp number, not as a QDateTime; writeStored expects the same form
        // back.
        return QVariant::fromValue<qlonglong>(col.dateTime(row));
    }
    return QVariant();
}

QVariant TMemTable::currentStored(int column) const
{
    requireActive();
    // While editing, reads come from the buffer, so values not yet posted are seen.
    if (m_state == dsEdit || m_state == dsInsert)
        return m_buffer[size_t(column)];
    return storedAt(column, m_currentRow);
}

void TMemTable::writeStored(int column, int row, const QVariant &stored)
{
    TMemColumn &col = *m_columns[size_t(column)];
    if (stored.isNull()) {
        col.setNullFlag(row, true);
        return;
    }
    const size_t r = size_t(row);
    switch (col.kind()) {
    case TColumnKind::String:
        // The cell gets the code of the new text; the dictionary entry of the old text is not
        // removed here, as other rows may use it.
        col.m_codes[r] = col.intern(stored.toString());
        break;
    case TColumnKind::Integer:
        if (col.m_wide)
            col.m_int64[r] = stored.toLongLong();
        else
            col.m_int32[r] = qint32(stored.toLongLong());
        break;
    case TColumnKind::Boolean:
        col.m_int32[r] = stored.toBool() ? 1 : 0;
        break;
    case TColumnKind::Real:
        col.m_real[r] = stored.toDouble();
        break;
    case TColumnKind::DateTime:
        col.m_int64[r] = stored.toLongLong();
        break;
    }
    col.setNullFlag(row, false);
}
