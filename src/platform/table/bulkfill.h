#pragma once

#include "platform/table/memcolumn.h"

#include <QString>

#include <memory>
#include <vector>

class TMemTable;

// Fills many new rows of a table from several threads at once.
//
// The constructor appends the rows and opens the table's bulk like
// TMemTable::beginBulk, but leaves their values unwritten, so that the
// threads rather than the caller first touch that memory. The rows are then
// cut into parts, one a thread; a part writes every cell of its own rows
// through the raw arrays (0 in a null cell, as the table keeps them) and
// marks its null cells in bits of its own. Text cells take codes of the
// part's own dictionary. finish() merges the null bits into the columns,
// puts each part's texts into the column's dictionary in part order (so the
// codes come out as one thread filling the rows in order gives them) and
// ends the bulk. Until then the table must not be used.
class TBulkFill
{
public:
    class TPart
    {
    public:
        int firstRow() const { return m_first; }
        int rowCount() const { return m_count; }

        // The raw values of column c, indexed by table row; write only the
        // part's own rows, every one of them.
        double *reals(int c) { return static_cast<double *>(m_data[size_t(c)]); }
        qint32 *int32s(int c) { return static_cast<qint32 *>(m_data[size_t(c)]); }
        qint64 *int64s(int c) { return static_cast<qint64 *>(m_data[size_t(c)]); }
        quint32 *codes(int c) { return static_cast<quint32 *>(m_data[size_t(c)]); }
        // Marks the cell null; its value must be 0.
        void setNull(int c, int row)
        {
            const size_t r = size_t(row - m_first);
            m_nulls[size_t(c)][r >> 6] |= quint64(1) << (r & 63);
        }
        // The part's code of a text (already cut to the column's size): its
        // position among the part's distinct texts; the caller keeps the
        // texts distinct.
        quint32 addText(int c, const QString &text)
        {
            std::vector<QString> &texts = m_texts[size_t(c)];
            texts.push_back(text);
            return quint32(texts.size() - 1);
        }

    private:
        friend class TBulkFill;
        std::vector<void *> m_data; // a column's value array (of its kind's type)
        int m_first = 0;
        int m_count = 0;
        std::vector<std::vector<quint64>> m_nulls; // a column's null bits, from m_first
        std::vector<std::vector<QString>> m_texts; // a column's texts by part code
    };

    // table: active, browsing, no bulk open.
    TBulkFill(TMemTable &table, int rowCount);
    // Ends the bulk if finish() was not reached; the rows' values are then
    // whatever was written (the caller drops the data).
    ~TBulkFill();
    TBulkFill(const TBulkFill &) = delete;
    TBulkFill &operator=(const TBulkFill &) = delete;

    int firstRow() const { return m_first; }
    int rowCount() const { return m_count; }
    // The next part: rows [firstRow, firstRow + rowCount) of the new rows,
    // relative to the table (firstRow() + offset).
    TPart &addPart(int offset, int rowCount);

    void finish();

private:
    TMemTable &m_table;
    std::vector<TMemColumn *> m_columns;
    int m_first = 0;
    int m_count = 0;
    bool m_finished = false;
    std::vector<std::unique_ptr<TPart>> m_parts;
};
