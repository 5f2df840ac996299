/*
 * Numbers the values of a table column with small integers that sort as the values do, and packs
 * those numbers into 64-bit keys that a radix sort puts in order together with their row numbers.
 * Construction scans the column and builds the lookup tables; every later call reads them, so the
 * column must outlive the object and keep its values. Sort ids give the order, while equality ids
 * tell values apart; the two differ only where different texts collate equal. Keys are built by
 * calling appendKeys for one dimension after another, the most significant first, and are then
 * sorted over the sum of their bits. Texts and the way back from id to dictionary code are worked
 * out on first use and kept.
 */
#include "cube/cubebuilderkeys.h"

#include "platform/table/tablevalues.h"
#include "platform/text/textcompare.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace {

// Numbers whose values span at most this many ids are numbered by offset;
// wider ones through a hash table of their distinct values.
constexpr quint64 maxRangeIds = quint64(1) << 20;

// Ids run from 0 to count - 1, so 5 ids need the width of 4, which is 3 bits, and a single id
// needs none.
int bitsFor(quint32 count)
{
    return count <= 1 ? 0 : int(std::bit_width(count - 1));
}

// Doubles as signed integers that order like compareReal (the sort bits
// with the sign bit turned back), so that they share the integers' ranges.
qint64 orderedBits(double value)
{
    return qint64(realSortBits(value) ^ (quint64(1) << 63));
}

// Spreads neighbouring values over the low bits, which are the ones the slot mask keeps. Filling
// the table and looking up in it must both use this function.
quint64 mix(qint64 value)
{
    quint64 x = quint64(value);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    x ^= x >> 31;
    return x;
}

} // namespace

TDimensionIds::TDimensionIds(const TMemColumn &column, const TFieldDef &resultDef, bool descending)
    : m_column(&column)
    , m_resultDef(resultDef)
    , m_descending(descending)
{
    if (column.kind() == TColumnKind::String)
        buildStrings();
    else
        buildNumbers();
    // Must follow the build, which sets the count.
    m_bits = bitsFor(m_count);
}

// Null takes id 0 and a text its collation rank plus one: ranks 2, 0, 1 give ids 3, 1, 2 and a
// count of 4. Ranks 0, 1, 1 give three texts but two ranks, so the ids are not exact and equality
// falls back on dictionary codes.
void TDimensionIds::buildStrings()
{
    m_mapping = Mapping::Strings;
    const std::vector<quint32> &ranks = m_column->collationRanks();
    quint32 maxRank = 0;
    for (quint32 r : ranks)
        maxRank = std::max(maxRank, r);
    m_idOfCode.resize(ranks.size());
    for (size_t code = 0; code < ranks.size(); ++code)
        m_idOfCode[code] = ranks[code] + 1;
    m_count = ranks.empty() ? 1 : maxRank + 2;
    // Ranks are dense; fewer ranks than texts means texts that collate equal.
    m_exact = ranks.empty() || size_t(maxRank) + 1 == ranks.size();
    // The equality ids of empty texts, which the pass asks about row by row.
    m_emptyText.assign(equalityCount(), false);
    const auto &dictionary = m_column->dictionary();
    for (qsizetype code = 0; code < dictionary.size(); ++code) {
        if (!dictionary.view(code).isEmpty())
            continue;
        const quint32 asc = m_idOfCode[size_t(code)];
        // The index has to be the id equalityId gives for the same text: the sort id, flipped when
        // descending, if ids are exact, else the code plus one.
        m_emptyText[m_exact ? (m_descending ? m_count - 1 - asc : asc) : quint32(code) + 1] = true;
    }
}

// Puts each kind of number on one signed 64-bit scale. Nulls are not looked at here, so callers
// test for them first.
qint64 TDimensionIds::rawValue(int row) const
{
    switch (m_column->kind()) {
    case TColumnKind::Real:
        return orderedBits(m_column->real(row));
    case TColumnKind::DateTime:
        return m_column->dateTime(row);
    default:
        return m_column->integer(row);
    }
}

void TDimensionIds::buildNumbers()
{
    const int rows = m_column->rowCount();
    bool any = false;
    qint64 lo = 0, hi = 0;
    // The kind is chosen once outside the loop, and the null test is skipped for a column that has
    // none.
    auto scan = [&](auto value) {
        const bool nulls = m_column->hasNulls();
        for (int row = 0; row < rows; ++row) {
            if (nulls && m_column->isNull(row))
                continue;
            const qint64 v = value(row);
            if (!any) {
                lo = hi = v;
                any = true;
            } else {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    };
    switch (m_column->kind()) {
    case TColumnKind::Real:
        scan([this](int row) { return orderedBits(m_column->real(row)); });
        break;
    case TColumnKind::DateTime:
        scan([this](int row) { return m_column->dateTime(row); });
        break;
    default:
        scan([this](int row) { return m_column->integer(row); });
        break;
    }
    // No rows or only nulls: the null id is the only one, and the dimension takes no bits in the
    // keys.
    if (!any) {
        m_mapping = Mapping::Range;
        m_count = 1;
        return;
    }
    // Subtracting as unsigned gives the right distance even where the signed difference would
    // overflow.
    const quint64 span = quint64(hi) - quint64(lo);
    if (span < maxRangeIds) {
        m_mapping = Mapping::Range;
        m_min = lo;
        // Values 10 to 14 have a span of 4: five values with ids 1 to 5, and null makes a count of
        // 6. Values inside the range that no row holds get an id too.
        m_count = quint32(span) + 2;
        return;
    }

    // Collect the distinct values, then number them in order.
    m_mapping = Mapping::Hashed;
    // The capacity stays a power of two, because capacity - 1 serves as the mask.
    quint64 capacity = 1024;
    std::vector<qint64> slotValue(capacity);
    std::vector<quint8> slotUsed(capacity, 0);
    quint64 used = 0;
    // Returns true only for a value not met before. Probing ends because the table is never left
    // more than half full.
    auto insert = [](std::vector<qint64> &values, std::vector<quint8> &usedSlots, quint64 mask, qint64 v) {
        quint64 slot = mix(v) & mask;
        while (usedSlots[slot]) {
            if (values[slot] == v)
                return false;
            slot = (slot + 1) & mask;
        }
        values[slot] = v;
        usedSlots[slot] = 1;
        return true;
    };
    for (int row = 0; row < rows; ++row) {
        if (m_column->isNull(row))
            continue;
        // The count rises only for new values. The 513th distinct value in 1024 slots makes the
        // table double.
        if (insert(slotValue, slotUsed, capacity - 1, rawValue(row)) && ++used * 2 > capacity) {
            const quint64 grown = capacity * 2;
            std::vector<qint64> values(grown);
            std::vector<quint8> usedSlots(grown, 0);
            // A value's slot depends on the mask, so each one is entered again rather than copied
            // across.
            for (quint64 s = 0; s < capacity; ++s)
                if (slotUsed[s])
                    insert(values, usedSlots, grown - 1, slotValue[s]);
            slotValue.swap(values);
            slotUsed.swap(usedSlots);
            capacity = grown;
        }
    }
    m_distinct.clear();
    m_distinct.reserve(used);
    for (quint64 s = 0; s < capacity; ++s)
        if (slotUsed[s])
            m_distinct.push_back(slotValue[s]);
    std::sort(m_distinct.begin(), m_distinct.end());
    m_count = quint32(m_distinct.size()) + 1;
    m_slotMask = capacity - 1;
    m_slotValue = std::move(slotValue);
    // Real ids start at 1, so 0 marks a free slot and the lookup needs no separate flags.
    m_slotId.assign(capacity, 0);
    for (size_t i = 0; i < m_distinct.size(); ++i) {
        quint64 slot = mix(m_distinct[i]) & m_slotMask;
        // A free slot holds the value 0, so without the flag a real 0 could match a slot it was
        // never put in.
        while (!slotUsed[slot] || m_slotValue[slot] != m_distinct[i])
            slot = (slot + 1) & m_slotMask;
        m_slotId[slot] = quint32(i) + 1;
    }
}

// The id must not be null's, as ids count from 1 here: with a minimum of 10, id 3 is 12. Only for
// columns numbered by range or hash, not for texts.
qint64 TDimensionIds::rawOfAscending(quint32 asc) const
{
    return m_mapping == Mapping::Hashed ? m_distinct[asc - 1] : m_min + qint64(asc) - 1;
}

// Takes a sort id of a value that is not null; callers rule null out first.
QVariant TDimensionIds::valueOf(quint32 id) const
{
    const quint32 asc = m_descending ? m_count - 1 - id : id;
    const qint64 raw = rawOfAscending(asc);
    switch (m_column->kind()) {
    case TColumnKind::Real: {
        return realFromSortBits(quint64(raw) ^ (quint64(1) << 63));
    }
    case TColumnKind::DateTime:
        if (m_column->dataType() == ftDate)
            return stampToDate(raw);
        if (m_column->dataType() == ftTime)
            return stampToTime(raw);
        return stampToDateTime(raw);
    case TColumnKind::Boolean:
        return raw != 0;
    default:
        return QVariant::fromValue<qlonglong>(raw);
    }
}

// Null is 0 in every mapping, so it sorts before all values, and after them once sortId flips the
// order.
quint32 TDimensionIds::ascendingId(int row) const
{
    if (m_column->isNull(row))
        return 0;
    switch (m_mapping) {
    case Mapping::Strings:
        return m_idOfCode[m_column->stringCode(row)];
    case Mapping::Range:
        return quint32(rawValue(row) - m_min) + 1;
    case Mapping::Hashed: {
        const qint64 v = rawValue(row);
        quint64 slot = mix(v) & m_slotMask;
        // Ends only because each value of the column was entered at construction.
        while (m_slotId[slot] == 0 || m_slotValue[slot] != v)
            slot = (slot + 1) & m_slotMask;
        return m_slotId[slot];
    }
    }
    return 0;
}

// With 6 ids, descending turns 0 into 5 and 5 into 0, so the keys can always be sorted upwards.
quint32 TDimensionIds::sortId(int row) const
{
    const quint32 id = ascendingId(row);
    return m_descending ? m_count - 1 - id : id;
}

// Shifts each key left and puts this dimension's id in the freed low bits: key 5 with 3 bits and
// id 2 becomes 42. Bits pushed past 64 are lost, so the caller keeps the total within that.
// Without a row list, key i belongs to row i.
void TDimensionIds::appendKeys(quint64 *keys, int n, const quint32 *rows) const
{
    using K = quint64;
    if (m_bits == 0)
        return;
    const int shift = m_bits;
    const quint32 flip = m_descending ? m_count - 1 : 0;
    // The common cases get loops of their own; the rest ask per row.
    if (m_mapping == Mapping::Strings && !m_column->hasNulls()) {
        const quint32 *idOfCode = m_idOfCode.data();
        for (int i = 0; i < n; ++i) {
            const int row = rows ? int(rows[i]) : i;
            const quint32 id = idOfCode[m_column->stringCode(row)];
            keys[i] = K(keys[i] << shift) | K(m_descending ? flip - id : id);
        }
        return;
    }
    if (m_mapping == Mapping::Range && m_column->kind() == TColumnKind::Integer && !m_column->hasNulls()) {
        // One less than the minimum spares adding one per row: with a minimum of 10, value 12 gets
        // 12 - 9 = 3.
        const qint64 base = m_min - 1;
        for (int i = 0; i < n; ++i) {
            const int row = rows ? int(rows[i]) : i;
            const quint32 id = quint32(m_column->integer(row) - base);
            keys[i] = K(keys[i] << shift) | K(m_descending ? flip - id : id);
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int row = rows ? int(rows[i]) : i;
        const quint32 id = ascendingId(row);
        keys[i] = K(keys[i] << shift) | K(m_descending ? flip - id : id);
    }
}

// When ids are not exact, the code plus one tells apart texts that collate equal. Such ids follow
// no sort order and are not flipped when descending.
quint32 TDimensionIds::equalityId(int row) const
{
    if (m_exact)
        return sortId(row);
    return m_column->isNull(row) ? 0 : m_column->stringCode(row) + 1;
}

// Flags the ids that rows really hold, since a range or a dictionary can have ids no row uses.
std::vector<quint8> TDimensionIds::usedIds() const
{
    std::vector<quint8> used(equalityCount(), 0);
    for (int row = 0; row < m_column->rowCount(); ++row)
        used[equalityId(row)] = 1;
    return used;
}

// Exact ids are flipped when descending, which makes null the highest id; otherwise it stays 0.
bool TDimensionIds::isNull(quint32 id) const
{
    if (!m_exact)
        return id == 0;
    return (m_descending ? m_count - 1 - id : id) == 0;
}

bool TDimensionIds::isEmpty(quint32 id) const
{
    if (isNull(id))
        return true;
    return m_column->kind() == TColumnKind::String && textIsEmpty(id);
}

// Unlike isEmpty, null does not count here, while a number or date serial of zero does.
bool TDimensionIds::equalsBlank(quint32 id) const
{
    if (isNull(id))
        return false;
    switch (m_column->kind()) {
    case TColumnKind::String:
        return textIsEmpty(id);
    case TColumnKind::Boolean:
        return false;
    case TColumnKind::DateTime:
        return tablevalues::stampToSerial(rawOfAscending(m_descending ? m_count - 1 - id : id)) == 0;
    default:
        return valueOf(id).toDouble() == 0;
    }
}

// The id must not be null's, which belongs to no code.
quint32 TDimensionIds::codeOfId(quint32 id)
{
    if (!m_exact)
        return id - 1;
    // Exact: every ascending id but null's belongs to one code.
    if (m_codeOfId.empty()) {
        m_codeOfId.assign(m_count, 0);
        for (size_t c = 0; c < m_idOfCode.size(); ++c)
            m_codeOfId[m_idOfCode[c]] = quint32(c);
    }
    return m_codeOfId[m_descending ? m_count - 1 - id : id];
}

// True when texts reach the result uncut and unconverted. A source size of 40 into 30 fails, as
// cutting could make two texts equal, and so does a source without a size limit into a limited
// column.
bool TDimensionIds::textsAreDistinctViews() const
{
    const int sourceSize = m_column->definition().size;
    return m_column->kind() == TColumnKind::String
        && columnKindOf(m_resultDef.dataType) == TColumnKind::String
        && (m_resultDef.size <= 0 || (sourceSize > 0 && sourceSize <= m_resultDef.size));
}

bool TDimensionIds::textIsEmpty(quint32 id) const
{
    // The text of the result's cell is empty just when the source's is.
    return m_emptyText[id];
}

// Each id is converted once, at the first request. The list is sized before the first text is
// stored, so returned references are not moved by later calls.
const QString &TDimensionIds::text(quint32 id)
{
    if (m_texts.empty()) {
        m_texts.resize(equalityCount());
        m_textDone.assign(equalityCount(), false);
    }
    if (m_textDone[id])
        return m_texts[id];
    m_textDone[id] = true;
    if (isNull(id))
        return m_texts[id];
    const TColumnKind resultKind = columnKindOf(m_resultDef.dataType);
    if (m_column->kind() == TColumnKind::String && resultKind == TColumnKind::String) {
        // A text into a text column: cut to the column's size, as the
        // table's conversion does.
        QString text = m_column->dictionary()[qsizetype(codeOfId(id))];
        if (m_resultDef.size > 0 && text.size() > m_resultDef.size)
            text.truncate(m_resultDef.size);
        m_texts[id] = text;
    } else if (m_column->kind() == TColumnKind::String) {
        m_texts[id] = tablevalues::convertForColumn(
            m_resultDef, resultKind, m_column->dictionary()[qsizetype(codeOfId(id))])
                          .toString();
    } else {
        m_texts[id] = tablevalues::convertForColumn(m_resultDef, resultKind, valueOf(id)).toString();
    }
    return m_texts[id];
}

// ---- Sorting

// Least significant digit first, at most 11 bits a digit so that the
// scatter's write streams stay few. Stable, so equal keys keep row order.
void radixSortKeys(std::vector<quint64> &keys, std::vector<quint32> &rows, int bits)
{
    const size_t n = keys.size();
    if (bits <= 0 || n < 2)
        return;
    // Rounds up, then shares the bits evenly: 25 bits make 3 passes of 9 bits with 512 buckets
    // each. Key bits above the given number must be zero or they go unsorted.
    const int passes = (bits + 10) / 11;
    const int digit = (bits + passes - 1) / passes;
    const size_t buckets = size_t(1) << digit;
    const quint64 mask = buckets - 1;
    std::vector<quint64> keyTemp(n);
    std::vector<quint32> rowTemp(n);
    std::vector<size_t> count(buckets);
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * digit;
        std::fill(count.begin(), count.end(), 0);
        for (size_t i = 0; i < n; ++i)
            ++count[size_t((keys[i] >> shift) & mask)];
        if (count[size_t((keys[0] >> shift) & mask)] == n)
            continue; // every key has this digit
        // Turns counts into start positions: 2, 0, 3 become 0, 2, 2.
        size_t sum = 0;
        for (size_t &c : count) {
            const size_t here = c;
            c = sum;
            sum += here;
        }
        // Going forwards keeps rows with the same digit in their order, which the later passes
        // rely on to preserve the earlier ones' work.
        for (size_t i = 0; i < n; ++i) {
            const size_t at = count[size_t((keys[i] >> shift) & mask)]++;
            keyTemp[at] = keys[i];
            rowTemp[at] = rows[i];
        }
        // Swapping after each pass leaves the result in the caller's vectors however many passes
        // ran or were skipped.
        keys.swap(keyTemp);
        rows.swap(rowTemp);
    }
}
