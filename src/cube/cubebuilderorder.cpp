#include "cube/cubebuilderorder.h"

#include "platform/base/parallel.h"
#include "platform/table/tablevalues.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace {

// Keys of at most this many bits are counted directly; wider ones through
// the keys in use, while these are not more than that many.
constexpr int directBits = 22;
constexpr size_t maxDenseKeys = size_t(1) << 22;
constexpr size_t keyChunk = 4096;
// Places are filled in at most this many slabs, none smaller than that.
constexpr size_t maxSlabs = 4;
constexpr size_t defaultSlabRows = size_t(1) << 21;
size_t minSlabRows = defaultSlabRows;
// Rows per thread below which counting or placing rows is not worth a
// thread of its own.
constexpr size_t defaultPartRows = size_t(1) << 17;
size_t minRowsPerPart = defaultPartRows;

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

void setMinimumPartRows(size_t rows)
{
    minRowsPerPart = rows ? rows : defaultPartRows;
}

size_t minimumPartRows()
{
    return minRowsPerPart;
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

TSortedRows::~TSortedRows()
{
    if (m_prefetch.valid())
        m_prefetch.wait();
}

void TSortedRows::release()
{
    if (m_prefetch.valid())
        m_prefetch.wait();
    m_prefetch = {};
    m_placed = nullptr;
    m_spare.release();
    m_keyOf.release();
    m_records.release();
    m_input = {};
    m_keys.release();
    m_rows.release();
    m_starts = {};
    m_denseKeys = {};
    m_slabKeys = {};
    m_partBounds = {};
    m_partStarts = {};
    m_chunk = {};
}

void TSortedRows::build(const std::vector<const TDimensionIds *> &dims,
    const std::vector<const TMemColumn *> &numbers, std::vector<quint32> &&rows, bool filtered, int rowCount,
    quint32 *placedRows)
{
    m_numbers = numbers;
    m_filtered = filtered;
    m_input = std::move(rows);
    m_count = filtered ? m_input.size() : size_t(rowCount);
    m_held.clear();
    m_slots.clear();
    for (const TMemColumn *column : numbers) {
        m_slots.push_back(column ? int(m_held.size()) : -1);
        if (column)
            m_held.push_back(column);
    }
    // Rows placed elsewhere leave the records their numbers only (at least
    // one word, so that a record has a place).
    m_placed = placedRows;
    m_rowWord = placedRows ? 0 : 1;
    m_stride = std::max<size_t>(1, m_rowWord + m_held.size());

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
    if (!m_counted) {
        m_placed = nullptr;
        buildSorted(dims);
    }
}

namespace {

// Parts of [0, count) for up to `parts` threads, of about equal size.
std::vector<size_t> partBounds(size_t count, int parts)
{
    parts = int(std::max<size_t>(1, std::min(size_t(parts), count / minRowsPerPart)));
    std::vector<size_t> bounds;
    for (int p = 0; p < parts; ++p)
        bounds.push_back(partRange(count, p, parts).first);
    bounds.push_back(count);
    return bounds;
}

} // namespace

bool TSortedRows::count(const std::vector<const TDimensionIds *> &dims, int bits)
{
    const bool dense = bits > directBits;
    m_keyOf.allocate(m_count);
    const std::vector<size_t> bounds = partBounds(m_count, parallelParts());
    const int parts = int(bounds.size()) - 1;

    // Each row's key and how many rows each key has, a range of rows a
    // thread. Narrow keys are counted directly.
    std::vector<size_t> counts;
    // Rows of each key in each part, by key index.
    std::vector<std::vector<quint32>> partCounts(static_cast<size_t>(parts));
    if (!dense) {
        runParallel(parts, [&](int p) {
            std::vector<quint32> &local = partCounts[size_t(p)];
            local.assign(size_t(1) << bits, 0);
            KeyChunk chunk;
            for (size_t start = bounds[size_t(p)]; start < bounds[size_t(p) + 1]; start += keyChunk) {
                const size_t n = std::min(keyChunk, bounds[size_t(p) + 1] - start);
                chunk.fill(dims, m_filtered ? &m_input : nullptr, start, n);
                for (size_t i = 0; i < n; ++i) {
                    m_keyOf[start + i] = quint32(chunk.keys[i]);
                    ++local[chunk.keys[i]];
                }
            }
        });
        counts.assign(size_t(1) << bits, 0);
        for (const std::vector<quint32> &local : partCounts)
            for (size_t k = 0; k < local.size(); ++k)
                counts[k] += local[k];
    } else {
        // Wide keys: each thread numbers the keys it meets (ordinals of its
        // own) and counts by those; then all keys met are put in order and
        // each thread's rows move to the keys' places in it.
        struct PartKeys {
            std::vector<quint64> ordinalKeys;
            std::vector<size_t> counts;
            bool tooMany = false;
        };
        std::vector<PartKeys> partKeys(static_cast<size_t>(parts));
        runParallel(parts, [&](int p) {
            PartKeys &mine = partKeys[size_t(p)];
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
                for (size_t o = 0; o < mine.ordinalKeys.size(); ++o) {
                    const quint64 slot = slotOf(mine.ordinalKeys[o]);
                    slotKey[slot] = mine.ordinalKeys[o];
                    slotOrdinal[slot] = quint32(o) + 1;
                }
            };
            grow(4096);
            KeyChunk chunk;
            for (size_t start = bounds[size_t(p)]; start < bounds[size_t(p) + 1]; start += keyChunk) {
                const size_t n = std::min(keyChunk, bounds[size_t(p) + 1] - start);
                chunk.fill(dims, m_filtered ? &m_input : nullptr, start, n);
                for (size_t i = 0; i < n; ++i) {
                    const quint64 key = chunk.keys[i];
                    quint64 slot = slotOf(key);
                    if (!slotOrdinal[slot]) {
                        if (mine.ordinalKeys.size() >= maxDenseKeys) {
                            mine.tooMany = true;
                            return; // too many keys in use: sort instead
                        }
                        mine.ordinalKeys.push_back(key);
                        mine.counts.push_back(0);
                        slotKey[slot] = key;
                        slotOrdinal[slot] = quint32(mine.ordinalKeys.size());
                        if (mine.ordinalKeys.size() * 2 > slotKey.size()) {
                            grow(slotKey.size() * 2);
                            slot = slotOf(key);
                        }
                    }
                    const quint32 ordinal = slotOrdinal[slot] - 1;
                    m_keyOf[start + i] = ordinal;
                    ++mine.counts[ordinal];
                }
            }
        });
        for (const PartKeys &mine : partKeys) {
            if (mine.tooMany) {
                m_keyOf.release();
                return false;
            }
        }
        // Every key met, in order, once.
        std::vector<quint64> allKeys;
        for (const PartKeys &mine : partKeys)
            allKeys.insert(allKeys.end(), mine.ordinalKeys.begin(), mine.ordinalKeys.end());
        std::sort(allKeys.begin(), allKeys.end());
        allKeys.erase(std::unique(allKeys.begin(), allKeys.end()), allKeys.end());
        if (allKeys.size() > maxDenseKeys) {
            m_keyOf.release();
            return false;
        }
        m_denseKeys = allKeys;
        counts.assign(allKeys.size(), 0);
        std::vector<std::vector<quint32>> indexOf(static_cast<size_t>(parts));
        for (int p = 0; p < parts; ++p) {
            const PartKeys &mine = partKeys[size_t(p)];
            std::vector<quint32> &index = indexOf[size_t(p)];
            index.resize(mine.ordinalKeys.size());
            partCounts[size_t(p)].assign(allKeys.size(), 0);
            for (size_t o = 0; o < index.size(); ++o) {
                index[o] = quint32(
                    std::lower_bound(allKeys.begin(), allKeys.end(), mine.ordinalKeys[o]) - allKeys.begin());
                counts[index[o]] += mine.counts[o];
                partCounts[size_t(p)][index[o]] = quint32(mine.counts[o]);
            }
        }
        runParallel(parts, [&](int p) {
            const std::vector<quint32> &index = indexOf[size_t(p)];
            for (size_t i = bounds[size_t(p)]; i < bounds[size_t(p) + 1]; ++i)
                m_keyOf[i] = index[m_keyOf[i]];
        });
    }

    // Where each key's rows start, and slabs of whole keys.
    const size_t keys = counts.size();
    m_starts.resize(keys + 1);
    m_starts[0] = 0;
    for (size_t k = 0; k < keys; ++k)
        m_starts[k + 1] = m_starts[k] + quint32(counts[k]);
    // Where each part's rows of each key start: after the rows of that key
    // in the parts before it, so that each key keeps its rows in order.
    m_partBounds = bounds;
    m_partStarts.assign(size_t(parts), {});
    m_partStarts[0].assign(m_starts.begin(), m_starts.end() - 1);
    for (int p = 1; p < parts; ++p) {
        std::vector<quint32> &starts = m_partStarts[size_t(p)];
        const std::vector<quint32> &before = m_partStarts[size_t(p) - 1];
        const std::vector<quint32> &beforeCounts = partCounts[size_t(p) - 1];
        starts.resize(keys);
        for (size_t k = 0; k < keys; ++k)
            starts[k] = before[k] + beforeCounts[k];
    }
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
    const bool prefetched = m_prefetch.valid() && m_prefetchSlab == s;
    finishPrefetch();
    m_slab = s;
    m_slabBegin = m_starts[first];
    m_slabEnd = m_starts[last];
    if (prefetched) {
        m_records.swap(m_spare);
    } else {
        // Each thread reads its own range of the input in order and puts
        // the rows of the slab's keys in their places, which follow the
        // places of the same keys' rows of the ranges before it.
        const int parts = int(m_partBounds.size()) - 1;
        runParallel(parts, [&](int p) { placeRows(p, first, last, m_records.data(), m_slabBegin); });
    }

    // While the pass walks this slab, the next one is filled beside it.
    if (s + 2 < m_slabKeys.size() && parallelParts() > 1) {
        if (m_spare.size() < m_records.size())
            m_spare.allocate(m_records.size());
        const size_t nextFirst = m_slabKeys[s + 1], nextLast = m_slabKeys[s + 2];
        m_prefetchSlab = s + 1;
        m_prefetch = std::async(std::launch::async, [this, nextFirst, nextLast] {
            const int parts = int(m_partBounds.size()) - 1;
            const size_t begin = m_starts[nextFirst];
            runParallel(parts, [&](int p) { placeRows(p, nextFirst, nextLast, m_spare.data(), begin); });
        });
    }
}

void TSortedRows::finishPrefetch()
{
    if (m_prefetch.valid())
        m_prefetch.get();
}

namespace {

// Records of rows and their m numbers into their places; M is m when it is
// small, so that a record is a few moves, 0 for any m.
// The row goes to the record's first word, or to placed[slabBegin + place]
// when placed is given.
template <size_t M>
void writeRecords(quint64 *records, size_t stride, const size_t *places, const quint32 *rows,
    const quint64 *values, size_t n, size_t m, quint32 *placed, size_t slabBegin)
{
    if constexpr (M > 0)
        m = M;
    if (placed) {
        for (size_t k = 0; k < n; ++k) {
            placed[slabBegin + places[k]] = rows[k];
            quint64 *record = records + places[k] * stride;
            for (size_t r = 0; r < m; ++r)
                record[r] = values[k * m + r];
        }
        return;
    }
    for (size_t k = 0; k < n; ++k) {
        quint64 *record = records + places[k] * stride;
        record[0] = rows[k];
        for (size_t r = 0; r < m; ++r)
            record[1 + r] = values[k * m + r];
    }
}

} // namespace

void TSortedRows::placeRows(int part, size_t first, size_t last, quint64 *records, size_t slabBegin) const
{
    // The next place of each of the slab's keys.
    const std::vector<quint32> &starts = m_partStarts[size_t(part)];
    const size_t span = last - first;
    std::vector<quint32> next(starts.begin() + qptrdiff(first), starts.begin() + qptrdiff(last));

    // The part's input in order; the rows of the slab's keys go to their places.
    const size_t m = m_held.size();
    std::vector<quint32> picked(keyChunk);
    std::vector<quint32> rows(keyChunk);
    std::vector<size_t> places(keyChunk);
    std::vector<quint64> values(keyChunk * m);
    const size_t begin = m_partBounds[size_t(part)], stop = m_partBounds[size_t(part) + 1];
    for (size_t start = begin; start < stop; start += keyChunk) {
        const size_t end = std::min(stop, start + keyChunk);
        // The rows of the slab's keys picked first without a branch, then
        // given their places: most rows belong to other slabs.
        size_t n = 0;
        for (size_t j = start; j < end; ++j) {
            picked[n] = quint32(j - start);
            n += size_t(m_keyOf[j]) - first < span; // wraps below first
        }
        for (size_t i = 0; i < n; ++i) {
            const size_t j = start + picked[i];
            places[i] = next[size_t(m_keyOf[j]) - first]++ - slabBegin;
            rows[i] = inputRow(j);
        }
        // Numbers read in row order, then each record written whole.
        for (size_t r = 0; r < m; ++r)
            readNumbers(m_held[r], rows.data(), n, values.data() + r, m);
        switch (m) {
        case 1:
            writeRecords<1>(
                records, m_stride, places.data(), rows.data(), values.data(), n, m, m_placed, slabBegin);
            break;
        case 2:
            writeRecords<2>(
                records, m_stride, places.data(), rows.data(), values.data(), n, m, m_placed, slabBegin);
            break;
        case 3:
            writeRecords<3>(
                records, m_stride, places.data(), rows.data(), values.data(), n, m, m_placed, slabBegin);
            break;
        case 4:
            writeRecords<4>(
                records, m_stride, places.data(), rows.data(), values.data(), n, m, m_placed, slabBegin);
            break;
        default:
            writeRecords<0>(
                records, m_stride, places.data(), rows.data(), values.data(), n, m, m_placed, slabBegin);
            break;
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
