#include "cube/cubebuilderorder.h"

#include "platform/table/tablevalues.h"

#include <algorithm>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

constexpr size_t hugePage = size_t(2) << 20;
// Keys of at most this many bits are counted directly; wider ones through
// the keys in use, while these are not more than that many.
constexpr int directBits = 22;
constexpr size_t maxDenseKeys = size_t(1) << 22;
constexpr size_t keyChunk = 4096;
// Places are filled in at most this many slabs, none smaller than that.
constexpr size_t maxSlabs = 4;
constexpr size_t defaultSlabRows = size_t(1) << 21;
size_t minSlabRows = defaultSlabRows;

quint64 mixKey(quint64 x)
{
    x ^= x >> 31;
    x *= 0x9E3779B97F4A7C15ULL;
    x ^= x >> 29;
    return x;
}

// The rows of [start, start + n) and their packed keys.
struct KeyChunk {
    std::vector<quint32> rows = std::vector<quint32>(keyChunk);
    std::vector<quint64> keys = std::vector<quint64>(keyChunk);

    void fill(const std::vector<const TDimensionIds *> &dims, const std::vector<quint32> *order, size_t start,
        size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            rows[i] = order ? (*order)[start + i] : quint32(start + i);
        std::fill(keys.begin(), keys.begin() + qsizetype(n), 0);
        for (const TDimensionIds *d : dims)
            d->appendKeys(keys.data(), int(n), rows.data());
    }
};

} // namespace

void setMinimumSlabRows(size_t rows)
{
    minSlabRows = rows ? rows : defaultSlabRows;
}

void *allocateBig(size_t bytes)
{
    void *p = nullptr;
    if (bytes >= 2 * hugePage) {
        const size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
        p = std::aligned_alloc(hugePage, rounded);
#ifdef __linux__
        if (p)
            madvise(p, rounded, MADV_HUGEPAGE);
#endif
    } else {
        p = std::malloc(bytes);
    }
    if (!p)
        throw std::bad_alloc();
    return p;
}

double columnNumber(const TMemColumn &column, int row)
{
    if (column.isNull(row))
        return 0.0;
    switch (column.kind()) {
    case TColumnKind::Real:
        return column.real(row);
    case TColumnKind::Integer:
    case TColumnKind::Boolean:
        return double(column.integer(row));
    case TColumnKind::DateTime:
        return tablevalues::stampToSerial(column.dateTime(row));
    case TColumnKind::String:
        break;
    }
    return 0.0;
}

bool holdsLargeInts(const TMemColumn &column)
{
    return column.kind() == TColumnKind::Integer && column.definition().dataType == ftLargeint;
}

namespace {

// Numbers of one column for some rows; out[i * stride] gets row rows[i]'s.
void readNumbers(const TMemColumn *column, const quint32 *rows, size_t n, quint64 *out, size_t stride)
{
    if (!column) {
        for (size_t i = 0; i < n; ++i)
            out[i * stride] = 0;
        return;
    }
    if (holdsLargeInts(*column)) {
        // As they are: a double holds them only up to 2^53.
        for (size_t i = 0; i < n; ++i)
            out[i * stride] = column->isNull(int(rows[i])) ? 0 : quint64(column->integer(int(rows[i])));
    } else if (column->kind() == TColumnKind::Real && !column->hasNulls()) {
        for (size_t i = 0; i < n; ++i)
            out[i * stride] = std::bit_cast<quint64>(column->real(int(rows[i])));
    } else if (column->kind() == TColumnKind::Integer && !column->hasNulls()) {
        for (size_t i = 0; i < n; ++i)
            out[i * stride] = std::bit_cast<quint64>(double(column->integer(int(rows[i]))));
    } else {
        for (size_t i = 0; i < n; ++i)
            out[i * stride] = std::bit_cast<quint64>(columnNumber(*column, int(rows[i])));
    }
}

} // namespace

void TSortedRows::release()
{
    m_keyOf.release();
    m_records.release();
    m_input = {};
    m_keys.release();
    m_rows.release();
    m_starts = {};
    m_denseKeys = {};
    m_slabKeys = {};
    m_chunk = {};
}

void TSortedRows::build(const std::vector<const TDimensionIds *> &dims,
    const std::vector<const TMemColumn *> &numbers, std::vector<quint32> &&rows, bool filtered, int rowCount)
{
    m_numbers = numbers;
    m_filtered = filtered;
    m_input = std::move(rows);
    m_count = filtered ? m_input.size() : size_t(rowCount);
    m_stride = 1 + numbers.size();

    // The first dimensions whose ids fit in 64 bits make the key.
    int bits = 0;
    m_keyDims = 0;
    while (m_keyDims < dims.size() && bits + dims[m_keyDims]->bits() <= 64)
        bits += dims[m_keyDims++]->bits();
    m_allDimsInKey = m_keyDims == dims.size();
    m_shifts.assign(m_keyDims, 0);
    for (size_t d = m_keyDims; d-- > 0;)
        m_shifts[d] = d + 1 < m_keyDims ? m_shifts[d + 1] + dims[d + 1]->bits() : 0;

    m_counted = m_allDimsInKey && count(dims, bits);
    if (!m_counted)
        buildSorted(dims);
}

bool TSortedRows::count(const std::vector<const TDimensionIds *> &dims, int bits)
{
    const bool dense = bits > directBits;
    KeyChunk chunk;

    // Each row's key, and how many rows each key has. Wide keys are
    // numbered in the order met (their ordinals) and counted by those.
    m_keyOf.allocate(m_count);
    std::vector<size_t> counts;
    if (!dense)
        counts.assign(size_t(1) << bits, 0);
    std::vector<quint64> ordinalKeys;
    std::vector<quint64> slotKey;
    std::vector<quint32> slotOrdinal; // ordinal + 1; 0 marks an empty slot
    quint64 slotMask = 0;
    auto slotOf = [&](quint64 key) {
        quint64 slot = mixKey(key) & slotMask;
        while (slotOrdinal[slot] != 0 && slotKey[slot] != key)
            slot = (slot + 1) & slotMask;
        return slot;
    };
    auto grow = [&](size_t capacity) {
        slotKey.assign(capacity, 0);
        slotOrdinal.assign(capacity, 0);
        slotMask = capacity - 1;
        for (size_t o = 0; o < ordinalKeys.size(); ++o) {
            const quint64 slot = slotOf(ordinalKeys[o]);
            slotKey[slot] = ordinalKeys[o];
            slotOrdinal[slot] = quint32(o) + 1;
        }
    };
    if (dense)
        grow(4096);
    for (size_t start = 0; start < m_count; start += keyChunk) {
        const size_t n = std::min(keyChunk, m_count - start);
        chunk.fill(dims, m_filtered ? &m_input : nullptr, start, n);
        if (!dense) {
            for (size_t i = 0; i < n; ++i) {
                m_keyOf[start + i] = quint32(chunk.keys[i]);
                ++counts[chunk.keys[i]];
            }
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            const quint64 key = chunk.keys[i];
            quint64 slot = slotOf(key);
            if (!slotOrdinal[slot]) {
                if (ordinalKeys.size() >= maxDenseKeys) {
                    m_keyOf.release();
                    return false; // too many keys in use: sort instead
                }
                ordinalKeys.push_back(key);
                counts.push_back(0);
                slotKey[slot] = key;
                slotOrdinal[slot] = quint32(ordinalKeys.size());
                if (ordinalKeys.size() * 2 > slotKey.size()) {
                    grow(slotKey.size() * 2);
                    slot = slotOf(key);
                }
            }
            const quint32 ordinal = slotOrdinal[slot] - 1;
            m_keyOf[start + i] = ordinal;
            ++counts[ordinal];
        }
    }
    if (dense) {
        // Number the keys in their order instead of the order met.
        std::vector<quint32> byKey(ordinalKeys.size());
        for (size_t o = 0; o < byKey.size(); ++o)
            byKey[o] = quint32(o);
        std::sort(byKey.begin(), byKey.end(),
            [&](quint32 a, quint32 b) { return ordinalKeys[a] < ordinalKeys[b]; });
        std::vector<quint32> indexOf(byKey.size());
        std::vector<size_t> sortedCounts(byKey.size());
        m_denseKeys.resize(byKey.size());
        for (size_t k = 0; k < byKey.size(); ++k) {
            indexOf[byKey[k]] = quint32(k);
            m_denseKeys[k] = ordinalKeys[byKey[k]];
            sortedCounts[k] = counts[byKey[k]];
        }
        for (size_t i = 0; i < m_count; ++i)
            m_keyOf[i] = indexOf[m_keyOf[i]];
        counts = std::move(sortedCounts);
    }

    // Where each key's rows start, and slabs of whole keys.
    const size_t keys = counts.size();
    m_starts.resize(keys + 1);
    m_starts[0] = 0;
    for (size_t k = 0; k < keys; ++k)
        m_starts[k + 1] = m_starts[k] + quint32(counts[k]);
    const size_t target = std::max(minSlabRows, (m_count + maxSlabs - 1) / maxSlabs);
    m_slabKeys.assign(1, 0);
    size_t slabRows = 0, largest = 0;
    for (size_t k = 0; k < keys; ++k) {
        slabRows += counts[k];
        if (slabRows >= target || k + 1 == keys) {
            m_slabKeys.push_back(k + 1);
            largest = std::max(largest, slabRows);
            slabRows = 0;
        }
    }
    m_records.allocate(largest * m_stride);
    m_slab = 0;
    m_slabBegin = m_slabEnd = 0;
    m_cursor = 0;
    return true;
}

void TSortedRows::seek(size_t i) const
{
    // The last key starting at or before i: keys without rows share the
    // start of the key after them.
    m_cursor = size_t(std::upper_bound(m_starts.begin(), m_starts.end(), quint32(i)) - m_starts.begin()) - 1;
}

void TSortedRows::loadSlab(size_t i)
{
    size_t s = 0;
    while (s + 2 < m_slabKeys.size() && m_starts[m_slabKeys[s + 1]] <= i)
        ++s;
    const size_t first = m_slabKeys[s], last = m_slabKeys[s + 1];
    m_slab = s;
    m_slabBegin = m_starts[first];
    m_slabEnd = m_starts[last];
    // The next place of each of the slab's keys, and one more that rows of
    // other keys count into, so that picking rows needs no branch.
    const size_t span = last - first;
    std::vector<quint32> next(m_starts.begin() + qptrdiff(first), m_starts.begin() + qptrdiff(last));
    next.push_back(0);

    // The whole input in order; the rows of the slab's keys go to their places.
    const size_t m = m_numbers.size();
    std::vector<quint32> rows(keyChunk);
    std::vector<size_t> places(keyChunk);
    std::vector<quint64> values(keyChunk * m);
    for (size_t start = 0; start < m_count; start += keyChunk) {
        const size_t end = std::min(m_count, start + keyChunk);
        size_t n = 0;
        for (size_t j = start; j < end; ++j) {
            const size_t key = size_t(m_keyOf[j]) - first; // wraps below first
            const bool in = key < span;
            const size_t k = in ? key : span;
            places[n] = next[k] - m_slabBegin;
            next[k] += in;
            rows[n] = inputRow(j);
            n += in;
        }
        // Numbers read in row order, then each record written whole.
        for (size_t r = 0; r < m; ++r)
            readNumbers(m_numbers[r], rows.data(), n, values.data() + r, m);
        for (size_t k = 0; k < n; ++k) {
            quint64 *record = m_records.data() + places[k] * m_stride;
            record[0] = rows[k];
            for (size_t r = 0; r < m; ++r)
                record[1 + r] = values[k * m + r];
        }
    }
}

void TSortedRows::buildSorted(const std::vector<const TDimensionIds *> &dims)
{
    std::vector<quint32> order(m_count);
    for (size_t i = 0; i < m_count; ++i)
        order[i] = inputRow(i);
    // Groups of dimensions of at most 64 bits, the last sorted first.
    std::vector<std::pair<size_t, size_t>> groups;
    size_t begin = 0;
    int bits = 0;
    for (size_t d = 0; d < dims.size(); ++d) {
        if (bits + dims[d]->bits() > 64) {
            groups.emplace_back(begin, d);
            begin = d;
            bits = 0;
        }
        bits += dims[d]->bits();
    }
    groups.emplace_back(begin, dims.size());
    std::vector<quint64> keys;
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
        keys.assign(m_count, 0);
        int groupBits = 0;
        for (size_t d = g->first; d < g->second; ++d) {
            dims[d]->appendKeys(keys.data(), int(m_count), order.data());
            groupBits += dims[d]->bits();
        }
        radixSortKeys(keys, order, groupBits);
    }
    m_keys.allocate(m_count);
    m_rows.allocate(m_count);
    std::copy(keys.begin(), keys.end(), m_keys.data());
    std::copy(order.begin(), order.end(), m_rows.data());
    m_chunkStart = m_chunkEnd = 0;
}

void TSortedRows::gather(size_t i)
{
    m_chunkStart = i;
    m_chunkEnd = std::min(m_count, i + chunkRows);
    const size_t n = m_chunkEnd - m_chunkStart;
    m_chunk.resize(m_numbers.size() * chunkRows);
    for (size_t r = 0; r < m_numbers.size(); ++r)
        readNumbers(m_numbers[r], m_rows.data() + m_chunkStart, n, m_chunk.data() + r * chunkRows, 1);
}
