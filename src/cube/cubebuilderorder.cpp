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

namespace {

// Numbers of one column for some rows; out[i * stride] gets row rows[i]'s.
void readNumbers(const TMemColumn *column, const quint32 *rows, size_t n, quint64 *out, size_t stride)
{
    if (!column) {
        for (size_t i = 0; i < n; ++i)
            out[i * stride] = 0;
        return;
    }
    if (column->kind() == TColumnKind::Real && !column->hasNulls()) {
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
    m_records.release();
    m_keys = {};
    m_rows = {};
    m_chunk = {};
    m_denseKeys = {};
}

void TSortedRows::build(const std::vector<const TDimensionIds *> &dims,
                        const std::vector<const TMemColumn *> &numbers, const std::vector<quint32> *rows,
                        int rowCount)
{
    m_numbers = numbers;
    m_count = rows ? rows->size() : size_t(rowCount);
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

    if (m_allDimsInKey && buildRecords(dims, rows, rowCount, bits))
        return;
    buildSorted(dims, rows, rowCount);
}

bool TSortedRows::buildRecords(const std::vector<const TDimensionIds *> &dims, const std::vector<quint32> *rows,
                               int rowCount, int bits)
{
    Q_UNUSED(rowCount);
    const bool dense = bits > directBits;
    KeyChunk chunk;
    auto rowAt = [rows](size_t i) { return rows ? (*rows)[i] : quint32(i); };

    // First pass: each row's key, and how many rows each key has. Wide keys
    // are numbered in the order met (their ordinals) and counted by those.
    TBigBuffer<quint32> keyOf(m_count);
    std::vector<size_t> next;
    std::vector<quint64> ordinalKeys;
    if (!dense)
        next.assign((size_t(1) << bits) + 1, 0);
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
    std::vector<size_t> ordinalCount;
    if (dense)
        grow(4096);
    for (size_t start = 0; start < m_count; start += keyChunk) {
        const size_t n = std::min(keyChunk, m_count - start);
        chunk.fill(dims, rows, start, n);
        if (!dense) {
            for (size_t i = 0; i < n; ++i) {
                keyOf[start + i] = quint32(chunk.keys[i]);
                ++next[chunk.keys[i] + 1];
            }
            continue;
        }
        for (size_t i = 0; i < n; ++i) {
            const quint64 key = chunk.keys[i];
            quint64 slot = slotOf(key);
            if (!slotOrdinal[slot]) {
                if (ordinalKeys.size() >= maxDenseKeys)
                    return false; // too many keys in use: sort instead
                ordinalKeys.push_back(key);
                ordinalCount.push_back(0);
                slotKey[slot] = key;
                slotOrdinal[slot] = quint32(ordinalKeys.size());
                if (ordinalKeys.size() * 2 > slotKey.size()) {
                    grow(slotKey.size() * 2);
                    slot = slotOf(key);
                }
            }
            const quint32 ordinal = slotOrdinal[slot] - 1;
            keyOf[start + i] = ordinal;
            ++ordinalCount[ordinal];
        }
    }
    std::vector<quint32> denseOf; // ordinal -> place of its key in key order
    if (dense) {
        std::vector<quint32> byKey(ordinalKeys.size());
        for (size_t o = 0; o < byKey.size(); ++o)
            byKey[o] = quint32(o);
        std::sort(byKey.begin(), byKey.end(), [&](quint32 a, quint32 b) { return ordinalKeys[a] < ordinalKeys[b]; });
        denseOf.resize(byKey.size());
        m_denseKeys.resize(byKey.size());
        next.assign(byKey.size() + 1, 0);
        for (size_t k = 0; k < byKey.size(); ++k) {
            denseOf[byKey[k]] = quint32(k);
            m_denseKeys[k] = ordinalKeys[byKey[k]];
            next[k + 1] = ordinalCount[byKey[k]];
        }
    }
    for (size_t k = 1; k < next.size(); ++k)
        next[k] += next[k - 1];

    // Second pass: each row with its numbers straight into its place.
    m_records.allocate(m_count * m_stride);
    std::vector<size_t> places(keyChunk);
    std::vector<quint64> values(keyChunk);
    for (size_t start = 0; start < m_count; start += keyChunk) {
        const size_t n = std::min(keyChunk, m_count - start);
        for (size_t i = 0; i < n; ++i) {
            const quint64 key = dense ? denseOf[keyOf[start + i]] : keyOf[start + i];
            const quint32 row = rowAt(start + i);
            const size_t place = next[key]++;
            places[i] = place;
            chunk.rows[i] = row;
            m_records[place * m_stride] = (key << 32) | row;
        }
        for (size_t r = 0; r < m_numbers.size(); ++r) {
            // Read in row order first, then scattered: each loop stays simple.
            readNumbers(m_numbers[r], chunk.rows.data(), n, values.data(), 1);
            for (size_t i = 0; i < n; ++i)
                m_records[places[i] * m_stride + 1 + r] = values[i];
        }
    }
    return true;
}

void TSortedRows::buildSorted(const std::vector<const TDimensionIds *> &dims, const std::vector<quint32> *rows,
                              int rowCount)
{
    Q_UNUSED(rowCount);
    std::vector<quint32> order(m_count);
    for (size_t i = 0; i < m_count; ++i)
        order[i] = rows ? (*rows)[i] : quint32(i);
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
    std::vector<quint64> values(n);
    for (size_t r = 0; r < m_numbers.size(); ++r) {
        readNumbers(m_numbers[r], m_rows.data() + m_chunkStart, n, values.data(), 1);
        for (size_t k = 0; k < n; ++k)
            m_chunk[r * chunkRows + k] = std::bit_cast<double>(values[k]);
    }
}
