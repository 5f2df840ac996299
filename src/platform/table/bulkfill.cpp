/*
 * Grows every column once, in the constructor, so that the arrays then stay in place while parts
 * hold raw pointers into them. Threads can write different rows without a lock because whatever
 * they would share, the words of null bits and the dictionary, is kept per part. finish() merges
 * these on one thread and must wait until all parts are written. The destructor closes the bulk
 * when finish() was never reached.
 */
#include "platform/table/bulkfill.h"

#include "platform/base/error.h"
#include "platform/table/memtable.h"

#include <bit>
#include <limits>

TBulkFill::TBulkFill(TMemTable &table, int rowCount)
    : m_table(table)
    , m_count(rowCount)
{
    table.requireActive();
    table.checkBrowseMode();
    // All checks come before the first change, so a refused fill leaves the table's rows as they
    // were.
    if (table.m_bulk)
        throw EZyrError(QStringLiteral("The table is already being filled"));
    // Added in 64 bits: 2,000,000,000 rows plus 200,000,000 would overflow an int before the
    // comparison.
    if (rowCount < 0 || qint64(table.m_rowCount) + rowCount > std::numeric_limits<int>::max())
        throw EZyrError(
            QStringLiteral("Cannot add %1 rows to a table of %2").arg(rowCount).arg(table.m_rowCount));
    m_first = table.m_rowCount;
    const size_t rows = size_t(m_first) + size_t(rowCount);
    for (auto &column : table.m_columns) {
        TMemColumn &c = *column;
        // Default-initialised: the parts write every value, and touch the
        // pages first.
        switch (c.m_kind) {
        case TColumnKind::String:
            c.m_codes.resize(rows);
            break;
        case TColumnKind::Integer:
        case TColumnKind::Boolean:
            if (c.m_wide)
                c.m_int64.resize(rows);
            else
                c.m_int32.resize(rows);
            break;
        case TColumnKind::Real:
            c.m_real.resize(rows);
            break;
        case TColumnKind::DateTime:
            c.m_int64.resize(rows);
            break;
        }
        // Not null until finish() says otherwise; bits past the end stay 0.
        c.m_nulls.resize((rows + 63) / 64, 0);
        c.m_rowCount = int(rows);
        m_columns.push_back(&c);
    }
    table.m_rowCount = int(rows);
    table.m_bulk = true;
}

TBulkFill::~TBulkFill()
{
    if (!m_finished && m_table.m_bulk)
        m_table.endBulk();
}

TBulkFill::TPart &TBulkFill::addPart(int offset, int rowCount)
{
    // Only the range is checked here; the parts must not overlap, since finish() counts the nulls
    // of each part separately.
    if (offset < 0 || rowCount < 0 || qint64(offset) + rowCount > m_count)
        throw EZyrError(QStringLiteral("Rows %1 to %2 are not among the rows being filled")
                            .arg(offset)
                            .arg(qint64(offset) + rowCount - 1));
    auto part = std::make_unique<TPart>();
    part->m_first = m_first + offset;
    part->m_count = rowCount;
    part->m_nulls.assign(m_columns.size(), std::vector<quint64>((size_t(rowCount) + 63) / 64, 0));
    part->m_texts.resize(m_columns.size());
    // One pointer is pushed for each column, so a column has the same index in m_data, m_nulls and
    // m_texts.
    for (TMemColumn *c : m_columns) {
        switch (c->m_kind) {
        case TColumnKind::String:
            part->m_data.push_back(c->m_codes.data());
            break;
        case TColumnKind::Integer:
        case TColumnKind::Boolean:
            part->m_data.push_back(c->m_wide ? static_cast<void *>(c->m_int64.data()) : c->m_int32.data());
            break;
        case TColumnKind::Real:
            part->m_data.push_back(c->m_real.data());
            break;
        case TColumnKind::DateTime:
            part->m_data.push_back(c->m_int64.data());
            break;
        }
    }
    // Parts are held by pointer, so the returned reference stays good when m_parts grows.
    m_parts.push_back(std::move(part));
    return *m_parts.back();
}

void TBulkFill::finish()
{
    if (m_finished)
        return;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        TMemColumn &column = *m_columns[c];
        for (const auto &part : m_parts) {
            // Null bits, shifted from the part's first row to the table's.
            const std::vector<quint64> &bits = part->m_nulls[c];
            for (size_t w = 0; w < bits.size(); ++w) {
                quint64 word = bits[w];
                while (word) {
                    const int bit = std::countr_zero(word);
                    // Clears the lowest set bit, so the loop runs once for each null.
                    word &= word - 1;
                    // For a part starting at row 100, bit 5 of word 1 is row 100 + 64 + 5 = 169,
                    // which is bit 41 of the column's word 2.
                    const size_t row = size_t(part->m_first) + w * 64 + size_t(bit);
                    column.m_nulls[row >> 6] |= quint64(1) << (row & 63);
                    ++column.m_nullCount;
                }
            }
            // The part's texts join the dictionary in the order the part met
            // them; its rows' codes move to the dictionary's.
            if (column.m_kind != TColumnKind::String)
                continue;
            const std::vector<QString> &texts = part->m_texts[c];
            if (texts.empty())
                continue;
            column.reserveStrings(qsizetype(texts.size()));
            // If the part met "b" and then "a", and the dictionary gives them codes 7 and 3, row
            // codes 0, 1, 1 become 7, 3, 3.
            std::vector<quint32> codeOf(texts.size());
            for (size_t i = 0; i < texts.size(); ++i)
                codeOf[i] = column.intern(texts[i]);
            quint32 *codes = column.m_codes.data() + part->m_first;
            for (int r = 0; r < part->m_count; ++r)
                if (!column.isNull(part->m_first + r))
                    codes[r] = codeOf[codes[r]];
        }
    }
    // Set before endBulk(), so the destructor does not end the bulk a second time.
    m_finished = true;
    m_table.endBulk();
}
