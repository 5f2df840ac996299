// TMemTable: the index and the filter, and the visible rows in index order.

#include "platform/table/memtable.h"

#include "platform/base/error.h"
#include "platform/table/tablefilter.h"
#include "platform/table/tablevalues.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

using namespace tablevalues;

// ---- Index

void TMemTable::setIndex(const QString &name, const QString &fields, const QString &descFields)
{
    // Kept so that an unknown field name can be undone completely below.
    const QString oldName = m_indexName, oldFields = m_indexFields, oldDesc = m_indexDesc;
    auto oldKeys = m_keyColumns;
    auto oldDescFlags = m_keyDesc;
    // A pending edit is placed by the old index, before names and keys change.
    if (m_active)
        checkBrowseMode();
    m_indexName = name;
    m_indexFields = fields;
    m_indexDesc = descFields;
    // A closed table has no columns to look names up in, so the names are just recorded and not
    // checked here.
    if (!m_active)
        return;
    try {
        bindIndex();
    } catch (...) {
        m_indexName = oldName;
        m_indexFields = oldFields;
        m_indexDesc = oldDesc;
        m_keyColumns = std::move(oldKeys);
        m_keyDesc = std::move(oldDescFlags);
        throw;
    }
    // The cursor follows the physical row, not the position. If that row is not among the visible
    // ones, it goes to the first.
    const int row = m_currentRow;
    rebuildOrder();
    auto it = std::find(m_order.begin(), m_order.end(), row);
    moveToPosition(it == m_order.end() ? 0 : int(it - m_order.begin()));
    notifyData();
}

void TMemTable::clearIndex()
{
    setIndex(QString(), QString(), QString());
}

void TMemTable::bindIndex()
{
    // Built in local lists and moved over at the end, so an unknown name raises with the old keys
    // intact.
    std::vector<int> keys;
    std::vector<bool> desc;
    const QStringList names = splitNames(m_indexFields);
    const QStringList descNames = splitNames(m_indexDesc);
    for (const QString &n : names) {
        const int i = fieldIndex(n);
        if (i < 0)
            throw EZyrError(QStringLiteral("Field '%1' not found").arg(n));
        keys.push_back(i);
        bool d = false;
        // m_keyDesc runs parallel to m_keyColumns: fields "A;B" with descending "B" give the flags
        // false, true.
        for (const QString &dn : descNames)
            if (sameFieldName(dn, n))
                d = true;
        desc.push_back(d);
    }
    // A descending name must be a field of the table; one that is not among the index fields
    // passes this test but has no effect on the order.
    for (const QString &dn : descNames) {
        if (fieldIndex(dn) < 0)
            throw EZyrError(QStringLiteral("Field '%1' not found").arg(dn));
    }
    m_keyColumns = std::move(keys);
    m_keyDesc = std::move(desc);
}

int TMemTable::compareRows(int a, int b) const
{
    // The first key field that differs decides; later ones count just for rows equal so far.
    for (size_t k = 0; k < m_keyColumns.size(); ++k) {
        const TMemColumn &col = *m_columns[size_t(m_keyColumns[k])];
        int c = 0;
        const bool na = col.isNull(a), nb = col.isNull(b);
        if (na || nb) {
            // A null sorts before any value and two nulls are equal. The sign change for a
            // descending field below then puts nulls last.
            c = na == nb ? 0 : (na ? -1 : 1);
        } else {
            switch (col.kind()) {
            case TColumnKind::String: {
                const quint32 ca = col.stringCode(a), cb = col.stringCode(b);
                // Equal codes mean the same text, which saves the costly collation. Different
                // codes are compared by rank when the ranks are valid, otherwise by collating the
                // two texts.
                if (ca == cb)
                    c = 0;
                else if (col.m_ranksValid)
                    c = compareOrdered(col.m_ranks[ca], col.m_ranks[cb]);
                else
                    c = compareTexts(col.m_dictionary.view(ca), col.m_dictionary.view(cb));
                break;
            }
            case TColumnKind::Integer:
            case TColumnKind::Boolean:
                c = compareOrdered(col.integer(a), col.integer(b));
                break;
            case TColumnKind::Real:
                c = compareReal(col.real(a), col.real(b));
                break;
            case TColumnKind::DateTime:
                c = compareOrdered(col.dateTime(a), col.dateTime(b));
                break;
            }
        }
        if (c != 0)
            return m_keyDesc[k] ? -c : c;
    }
    return 0;
}

// Equal keys keep their physical order, which is the order rows came in.
bool TMemTable::rowLess(int a, int b) const
{
    // The row number breaks ties, so no two rows compare equal. sortRows ends its comparison the
    // same way, and placeRow thus finds the place a full sort would give.
    const int c = compareRows(a, b);
    return c != 0 ? c < 0 : a < b;
}

// ---- Filter

void TMemTable::setFilter(const QString &text)
{
    // Parsing and binding come first because both can raise; nothing has been changed by then and
    // the old filter keeps working.
    std::shared_ptr<const TFilterNode> tree = TFilterNode::parse(text);
    std::unique_ptr<TFilterPlan> plan;
    if (tree && m_active)
        plan = TFilterPlan::bind(*tree, *this, m_filterOptions);
    // A pending edit is posted while the old filter still decides whether its row is visible.
    if (m_active)
        checkBrowseMode();
    m_filterText = text;
    m_filterTree = tree;
    m_filterPlan = std::move(plan);
    // With filtering switched off the new filter is kept but the rows and the cursor stay as they
    // are.
    if (m_active && m_filtered) {
        rebuildOrder();
        moveToPosition(0);
        notifyData();
    }
}

void TMemTable::setFilterOptions(TFilterOptions options)
{
    // The options are part of the bound plan, so it has to be made again. They are stored
    // afterwards, so a failing bind leaves the old ones in force.
    if (m_filterTree && m_active)
        m_filterPlan = TFilterPlan::bind(*m_filterTree, *this, options);
    m_filterOptions = options;
    if (m_active && m_filtered && m_filterTree) {
        checkBrowseMode();
        rebuildOrder();
        moveToPosition(0);
        notifyData();
    }
}

void TMemTable::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    // A pending edit is settled under the old setting; the rebuild below then treats its row like
    // the others.
    if (m_active)
        checkBrowseMode();
    m_filtered = on;
    if (m_active) {
        rebuildOrder();
        moveToPosition(0);
        notifyData();
    }
}

void TMemTable::bindFilter()
{
    // setFilter on a closed table keeps just the parsed tree; this ties it to the columns, and a
    // missing tree clears the plan.
    m_filterPlan = m_filterTree ? TFilterPlan::bind(*m_filterTree, *this, m_filterOptions) : nullptr;
}

bool TMemTable::rowPasses(int row) const
{
    return !m_filtered || !m_filterPlan || m_filterPlan->matches(*this, row);
}

namespace {

// An order-preserving unsigned image of a cell value (nulls aside).
inline quint64 orderedBits(const TMemColumn &col, int row, const std::vector<quint32> *ranks)
{
    // Comparing two of these numbers as unsigned gives the order compareRows finds for the values.
    // Text needs the ranks, since dictionary codes say nothing about collation.
    switch (col.kind()) {
    case TColumnKind::String:
        return (*ranks)[col.stringCode(row)];
    case TColumnKind::Integer:
    case TColumnKind::Boolean:
        return integerSortBits(col.integer(row));
    case TColumnKind::Real:
        return realSortBits(col.real(row));
    case TColumnKind::DateTime:
        return integerSortBits(col.dateTime(row));
    }
    return 0;
}

int bitsFor(quint64 values) // bits to hold 0 .. values-1; values 0 means 2^64
{
    if (values == 0)
        return 64;
    // The smallest width whose power of two reaches the count: 5 values need 3 bits, 1 value needs
    // none. The test on 64 keeps the shift defined.
    int bits = 0;
    while (bits < 64 && (quint64(1) << bits) < values)
        ++bits;
    return bits;
}

// Stable LSD radix sort of a on bits [low, high).
void radixSort(TColumnVector<quint64> &a, int low, int high)
{
    constexpr int digitBits = 11;
    TColumnVector<quint64> tmp(a.size());
    std::vector<size_t> count;
    for (int shift = low; shift < high; shift += digitBits) {
        // The last digit may be narrower: bits 20 to 45 are sorted in passes of 11, 11 and 3 bits.
        const int width = std::min(digitBits, high - shift);
        const quint64 mask = (quint64(1) << width) - 1;
        // Counts are kept one slot up, so that the running sum gives each digit's first place.
        // Digits 1, 0, 1 count as 0, 1, 2 and sum to 0, 1, 3: digit 0 starts at 0 and digit 1 at
        // 1.
        count.assign((size_t(1) << width) + 1, 0);
        for (quint64 v : a)
            ++count[((v >> shift) & mask) + 1];
        if (std::find(count.begin() + 1, count.end(), a.size()) != count.end())
            continue; // every element has this digit
        for (size_t i = 1; i < count.size(); ++i)
            count[i] += count[i - 1];
        // Going forward keeps elements with equal digits in their order; without that a pass would
        // destroy the work of the lower digits.
        for (quint64 v : a)
            tmp[count[(v >> shift) & mask]++] = v;
        a.swap(tmp);
    }
}

} // namespace

void TMemTable::rebuildOrder()
{
    std::vector<int> order;
    // Reserved before the advice so that it covers the real block; at most m_rowCount rows are
    // pushed, so the block is not reallocated.
    order.reserve(size_t(m_rowCount));
    adviseHugePages(order.data(), size_t(m_rowCount) * sizeof(int));
    if (m_filtered && m_filterPlan) {
        // Rows are collected in ascending order, which the radix sort in sortRows relies on for
        // equal keys.
        for (int r = 0; r < m_rowCount; ++r)
            if (m_filterPlan->matches(*this, r))
                order.push_back(r);
    } else {
        order.resize(size_t(m_rowCount));
        std::iota(order.begin(), order.end(), 0);
    }
    if (!m_keyColumns.empty() && order.size() > 1)
        sortRows(order);
    // m_order is replaced at the very end, so an exception while filtering or sorting leaves the
    // old order in place.
    m_order.swap(order);
}

// Sorts rows (given in physical order) by the index. When all key fields fit
// in 64 bits as offsets from their minimum, with the row number beside them,
// one stable radix sort does it; otherwise a comparison sort on
// precomputed images of the values.
void TMemTable::sortRows(std::vector<int> &rows) const
{
    struct Key {
        const TMemColumn *col;
        const std::vector<quint32> *ranks = nullptr;
        bool desc;
        bool nulls = false;
        // min starts at the top and max at the bottom, so min above max after the scan means that
        // no value was found.
        quint64 min = ~quint64(0);
        quint64 max = 0;
        quint64 range = 0; // distinct slots, nulls included
        int bits = 0;
    };
    std::vector<Key> keys;
    for (size_t k = 0; k < m_keyColumns.size(); ++k) {
        Key key { m_columns[size_t(m_keyColumns[k])].get(), nullptr, bool(m_keyDesc[k]) };
        // Text is sorted by its rank in the collation, which turns it into a small number like the
        // other kinds.
        if (key.col->kind() == TColumnKind::String)
            key.ranks = &key.col->collationRanks();
        keys.push_back(key);
    }
    const size_t n = rows.size();
    for (Key &key : keys) {
        const bool mayBeNull = key.col->hasNulls();
        for (int r : rows) {
            if (mayBeNull && key.col->isNull(r)) {
                key.nulls = true;
                continue;
            }
            const quint64 v = orderedBits(*key.col, r, key.ranks);
            key.min = std::min(key.min, v);
            key.max = std::max(key.max, v);
        }
        if (key.min > key.max)
            key.min = key.max = 0; // all null
        // A null takes one extra slot: values 10 to 13 with nulls need 13 - 10 + 1 + 1 = 5 slots,
        // hence 3 bits.
        key.range = key.max - key.min + 1 + (key.nulls ? 1 : 0); // may wrap to 0: 2^64
        // With the full span and nulls the sum wraps to 1, which would give the key no bits at
        // all. 0 makes bitsFor return 64.
        if (key.max - key.min == ~quint64(0))
            key.range = 0;
        key.bits = bitsFor(key.range);
    }
    int keyBits = 0;
    for (const Key &key : keys)
        keyBits += key.bits;
    // Taken from all physical rows, not from n: a filtered list may be short and still hold the
    // highest row number.
    const int rowBits = bitsFor(quint64(m_rowCount));

    // A 3-bit key over 1,000,000 rows needs 3 + 20 = 23 bits and is packed.
    if (keyBits + rowBits <= 64) {
        TColumnVector<quint64> packed(n);
        const quint64 rowMask = rowBits == 64 ? ~quint64(0) : (quint64(1) << rowBits) - 1;
        for (size_t i = 0; i < n; ++i) {
            const int r = rows[i];
            quint64 composite = 0;
            for (const Key &key : keys) {
                quint64 part;
                if (key.nulls && key.col->isNull(r))
                    part = 0;
                else
                    part = orderedBits(*key.col, r, key.ranks) - key.min + (key.nulls ? 1 : 0);
                // Mirrors the slots. In the example with 5 slots, 13 goes from 4 to 0 and a null
                // from 0 to 4, so nulls come last.
                if (key.desc)
                    part = key.range - 1 - part;
                // The first key field ends up in the highest bits and so weighs most. A 64-bit
                // part is taken as it is, because a shift by 64 is undefined.
                composite = key.bits == 64 ? part : ((composite << key.bits) | part);
            }
            packed[i] = (keyBits == 0 ? 0 : (composite << rowBits)) | quint64(r);
        }
        // The row bits are left out: rows come in ascending and the sort is stable, so equal keys
        // keep their physical order.
        radixSort(packed, rowBits, rowBits + keyBits);
        for (size_t i = 0; i < n; ++i)
            rows[i] = int(packed[i] & rowMask);
        return;
    }

    // Wide keys: compare precomputed images, nulls first (last descending).
    std::vector<TColumnVector<quint64>> images(keys.size());
    // Images are indexed by physical row, hence sized by m_rowCount even when fewer rows are
    // sorted. Entries of null cells are filled too, but the comparison does not read them.
    for (size_t k = 0; k < keys.size(); ++k) {
        images[k].resize(size_t(m_rowCount));
        for (int r : rows)
            images[k][size_t(r)] = orderedBits(*keys[k].col, r, keys[k].ranks);
    }
    std::sort(rows.begin(), rows.end(), [&](int a, int b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const Key &key = keys[k];
            int c = 0;
            const bool na = key.nulls && key.col->isNull(a), nb = key.nulls && key.col->isNull(b);
            if (na || nb) {
                c = na == nb ? 0 : (na ? -1 : 1);
            } else {
                const quint64 x = images[k][size_t(a)], y = images[k][size_t(b)];
                c = compareOrdered(x, y);
            }
            if (c != 0)
                return key.desc ? c > 0 : c < 0;
        }
        // std::sort is not stable, so the row number has to decide between equal keys.
        return a < b;
    });
}

int TMemTable::placeRow(int row)
{
    if (!rowPasses(row))
        return -1;
    // The binary search needs m_order sorted and without this row. With no index the row numbers
    // alone decide, and the row lands at its physical place.
    const auto it = std::lower_bound(
        m_order.begin(), m_order.end(), row, [this](int a, int b) { return rowLess(a, b); });
    const int position = int(it - m_order.begin());
    m_order.insert(it, row);
    return position;
}
