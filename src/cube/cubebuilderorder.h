#pragma once

#include "cube/cubebuilderkeys.h"
#include "platform/base/bigblocks.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <future>
#include <vector>

// The rows of the source in index order, with the keys and the summary
// numbers the pass reads of each.
//
// When the index keys take few bits, or the keys in use are few, rows are
// counted by key and then placed with their numbers straight into their
// sorted places (stable: equal keys keep row order), reading the source in
// order. The places are filled a slab of keys at a time, so that the build
// needs a fraction of the memory; the pass moves forward through them.
// Otherwise rows are sorted by key (radix) and their numbers read in chunks
// as the pass needs them.
class TSortedRows
{
public:
    TSortedRows() = default;
    ~TSortedRows();
    TSortedRows(const TSortedRows &) = delete;
    TSortedRows &operator=(const TSortedRows &) = delete;

    // dims: the index dimensions in order; numbers: one column per summary,
    // nullptr where the pass reads no number of it (text columns, which it
    // reads from the row itself, and numbers nothing reads); rows: the rows
    // to order when `filtered`, otherwise all `rowCount` rows are.
    // placedRows, when given, has room for every row of the order: rows
    // placed by key (placesRows()) go there, at their places, as their slabs
    // are filled.
    void build(const std::vector<const TDimensionIds *> &dims, const std::vector<const TMemColumn *> &numbers,
        std::vector<quint32> &&rows, bool filtered, int rowCount, quint32 *placedRows = nullptr);
    // Whether build() puts the rows into placedRows.
    bool placesRows() const { return m_placed != nullptr; }

    size_t size() const { return m_count; }
    quint32 row(size_t i)
    {
        if (m_counted) {
            if (i < m_slabBegin || i >= m_slabEnd)
                loadSlab(i);
            return m_placed ? m_placed[i] : quint32(m_records[(i - m_slabBegin) * m_stride]);
        }
        return m_rows[i];
    }
    // The rows of [begin, end) into out, as row() gives them.
    void copyRows(size_t begin, size_t end, quint32 *out)
    {
        if (!m_counted) {
            std::copy(m_rows.data() + begin, m_rows.data() + end, out);
            return;
        }
        size_t i = begin;
        while (i < end) {
            if (i < m_slabBegin || i >= m_slabEnd)
                loadSlab(i);
            const size_t stop = std::min(end, m_slabEnd);
            if (m_placed) {
                out = std::copy(m_placed + i, m_placed + stop, out);
                i = stop;
                continue;
            }
            for (const quint64 *record = m_records.data() + (i - m_slabBegin) * m_stride; i < stop;
                 ++i, record += m_stride)
                *out++ = quint32(*record);
        }
    }
    // The packed sort ids of the first keyDims() dimensions.
    quint64 key(size_t i) const
    {
        if (!m_counted)
            return m_keys[i];
        if (i < m_starts[m_cursor] || i >= m_starts[m_cursor + 1])
            seek(i);
        return m_denseKeys.empty() ? m_cursor : m_denseKeys[m_cursor];
    }
    // The end of the rows from i on that have the key of row i.
    size_t keyEnd(size_t i) const
    {
        if (m_counted) {
            key(i);
            return m_starts[m_cursor + 1];
        }
        size_t end = i + 1;
        while (end < m_count && m_keys[end] == m_keys[i])
            ++end;
        return end;
    }
    size_t keyDims() const { return m_keyDims; }
    // Bit position of a dimension's id in key(); only for d < keyDims().
    int shift(size_t d) const { return m_shifts[d]; }
    // The number of summary r of row i (0 for a summary without a column);
    // not for the columns that hold large integers (holdsLargeInts), whose
    // number is largeInt().
    double number(size_t i, size_t r) { return std::bit_cast<double>(word(i, r)); }
    qint64 largeInt(size_t i, size_t r) { return qint64(word(i, r)); }
    // The numbers of rows [begin, end), which must share a key: summary r
    // of row i at numbers[(i - begin) * stride + slot(r)]; nullptr when the
    // rows are not held as records.
    const double *numbers(size_t begin, size_t end, size_t *stride)
    {
        if (!m_counted || begin >= end)
            return nullptr;
        if (begin < m_slabBegin || end > m_slabEnd)
            loadSlab(begin);
        *stride = m_stride;
        return reinterpret_cast<const double *>(
            m_records.data() + (begin - m_slabBegin) * m_stride + m_rowWord);
    }
    // The same for the columns that hold large integers.
    const qint64 *largeInts(size_t begin, size_t end, size_t *stride)
    {
        if (!m_counted || begin >= end)
            return nullptr;
        if (begin < m_slabBegin || end > m_slabEnd)
            loadSlab(begin);
        *stride = m_stride;
        return reinterpret_cast<const qint64 *>(
            m_records.data() + (begin - m_slabBegin) * m_stride + m_rowWord);
    }
    // Whether numbers() and largeInts() give the rows' records.
    bool holdsRecords() const { return m_counted; }
    // Where summary r sits in a record: only summaries with a column have
    // a place.
    size_t slot(size_t r) const { return size_t(m_slots[r]); }
    // True when the keys hold every index dimension, so that equal keys
    // mean equal sort ids throughout.
    bool sameKeyMeansSameDimensions() const { return m_allDimsInKey; }

    void release();

private:
    static constexpr size_t chunkRows = 4096;

    bool count(const std::vector<const TDimensionIds *> &dims, int bits);
    void buildSorted(const std::vector<const TDimensionIds *> &dims);
    void seek(size_t i) const;
    void loadSlab(size_t i);
    // Places the rows of keys [first, last) of a part of the input into the
    // records of the slab that starts at place slabBegin.
    void placeRows(int part, size_t first, size_t last, quint64 *records, size_t slabBegin) const;
    // Waits for the slab being filled beside the pass, if any.
    void finishPrefetch();
    void gather(size_t i);
    // Summary r of row i as held: a double's bits, or a large integer.
    quint64 word(size_t i, size_t r)
    {
        if (m_counted) {
            if (i < m_slabBegin || i >= m_slabEnd)
                loadSlab(i);
            if (m_slots[r] < 0)
                return 0;
            return m_records[(i - m_slabBegin) * m_stride + m_rowWord + size_t(m_slots[r])];
        }
        if (i < m_chunkStart || i >= m_chunkEnd)
            gather(i);
        return m_chunk[r * chunkRows + (i - m_chunkStart)];
    }
    quint32 inputRow(size_t i) const { return m_filtered ? m_input[i] : quint32(i); }

    std::vector<const TMemColumn *> m_numbers;
    // Records: the columns held, in their order, and each summary's place
    // among them (-1 for none).
    std::vector<const TMemColumn *> m_held;
    std::vector<int> m_slots;
    // Rows placed outside the records (build's placedRows), or nullptr;
    // the words a record gives its row (0 or 1).
    quint32 *m_placed = nullptr;
    size_t m_rowWord = 1;
    std::vector<quint32> m_input;
    bool m_filtered = false;
    size_t m_count = 0;
    size_t m_keyDims = 0;
    bool m_allDimsInKey = true;
    std::vector<int> m_shifts;

    // Counted: the key of every input row (its index among the keys), the
    // first place of each key, and the slabs: groups of whole keys whose
    // places are filled together, as records of the row and its numbers.
    bool m_counted = false;
    TBigBuffer<quint32> m_keyOf;
    std::vector<quint32> m_starts;
    std::vector<quint64> m_denseKeys; // the key of each index when keys are numbered
    std::vector<size_t> m_slabKeys; // first key index of each slab, and the end
    // The input cut into parts for threads, and the first place of each key's
    // rows of each part.
    std::vector<size_t> m_partBounds;
    std::vector<std::vector<quint32>> m_partStarts;
    size_t m_stride = 1;
    TBigBuffer<quint64> m_records;
    // The next slab, filled by threads of its own while the pass walks this one.
    TBigBuffer<quint64> m_spare;
    std::future<void> m_prefetch;
    size_t m_prefetchSlab = 0;
    size_t m_slab = 0, m_slabBegin = 0, m_slabEnd = 0;
    mutable size_t m_cursor = 0; // the key index of the last key() asked

    // Sorted: keys and rows in order, numbers read in chunks.
    TBigBuffer<quint64> m_keys;
    TBigBuffer<quint32> m_rows;
    std::vector<quint64> m_chunk;
    size_t m_chunkStart = 0, m_chunkEnd = 0;
};

// The number a summary column gives the pass for a row (null as 0).
double columnNumber(const TMemColumn &column, int row);

// Whether a summary column is summed as 64-bit integers, exactly (ftLargeint):
// its numbers are held as qint64, null as 0.
bool holdsLargeInts(const TMemColumn &column);

// The fewest rows a slab holds (0: the default, two million). Tests make
// slabs small so that small cubes take the paths of big ones.
void setMinimumSlabRows(size_t rows);

// The fewest rows a thread orders (0: the default, 131,072); the threads are
// parallelParts(). Tests make parts small so that small cubes use threads.
void setMinimumPartRows(size_t rows);
size_t minimumPartRows();
