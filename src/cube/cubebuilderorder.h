#pragma once

#include "cube/cubebuilderkeys.h"

#include <QtGlobal>

#include <bit>
#include <cstdlib>
#include <vector>

// An uninitialised buffer for millions of elements. Big ones ask for huge
// pages: touching hundreds of megabytes page by page costs more than the
// work done in them.
template<class T>
class TBigBuffer
{
public:
    TBigBuffer() = default;
    explicit TBigBuffer(size_t count) { allocate(count); }
    ~TBigBuffer() { std::free(m_data); }
    TBigBuffer(TBigBuffer &&other) noexcept { swap(other); }
    TBigBuffer &operator=(TBigBuffer &&other) noexcept
    {
        swap(other);
        return *this;
    }
    TBigBuffer(const TBigBuffer &) = delete;
    TBigBuffer &operator=(const TBigBuffer &) = delete;

    void allocate(size_t count);
    void release()
    {
        std::free(m_data);
        m_data = nullptr;
        m_size = 0;
    }
    void swap(TBigBuffer &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
    }

    T *data() { return m_data; }
    const T *data() const { return m_data; }
    size_t size() const { return m_size; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }

private:
    T *m_data = nullptr;
    size_t m_size = 0;
};

void *allocateBig(size_t bytes);

template<class T>
void TBigBuffer<T>::allocate(size_t count)
{
    release();
    if (count == 0)
        return;
    m_data = static_cast<T *>(allocateBig(count * sizeof(T)));
    m_size = count;
}

// The rows of the source in index order, with the keys and the summary
// numbers the pass reads of each.
//
// When the index keys take few bits, or the keys in use are few, one
// counting pass over the source places each row with its numbers straight
// into its sorted place (stable, so equal keys keep row order); the source
// is read in order and the pass reads the records in order. Otherwise rows
// are sorted by key (radix) and their numbers read in chunks as the pass
// needs them.
class TSortedRows
{
public:
    // dims: the index dimensions in order; numbers: one column per summary,
    // nullptr where the pass reads the row itself (text columns); rows: the
    // rows to order, or nullptr for all `rowCount` rows.
    void build(const std::vector<const TDimensionIds *> &dims, const std::vector<const TMemColumn *> &numbers,
               const std::vector<quint32> *rows, int rowCount);

    size_t size() const { return m_count; }
    quint32 row(size_t i) const
    {
        return m_records.size() ? quint32(m_records[i * m_stride]) : m_rows[i];
    }
    // The packed sort ids of the first keyDims() dimensions.
    quint64 key(size_t i) const
    {
        if (!m_records.size())
            return m_keys[i];
        const quint32 k = quint32(m_records[i * m_stride] >> 32);
        return m_denseKeys.empty() ? k : m_denseKeys[k];
    }
    size_t keyDims() const { return m_keyDims; }
    // Bit position of a dimension's id in key(); only for d < keyDims().
    int shift(size_t d) const { return m_shifts[d]; }
    // The number of summary r of row i (0 for text columns).
    double number(size_t i, size_t r)
    {
        if (m_records.size())
            return std::bit_cast<double>(m_records[i * m_stride + 1 + r]);
        if (i < m_chunkStart || i >= m_chunkEnd)
            gather(i);
        return m_chunk[r * chunkRows + (i - m_chunkStart)];
    }
    // True when the keys hold every index dimension, so that equal keys
    // mean equal sort ids throughout.
    bool sameKeyMeansSameDimensions() const { return m_allDimsInKey; }

    void release();

private:
    static constexpr size_t chunkRows = 4096;

    bool buildRecords(const std::vector<const TDimensionIds *> &dims, const std::vector<quint32> *rows,
                      int rowCount, int bits);
    void buildSorted(const std::vector<const TDimensionIds *> &dims, const std::vector<quint32> *rows,
                     int rowCount);
    void gather(size_t i);

    std::vector<const TMemColumn *> m_numbers;
    size_t m_count = 0;
    size_t m_keyDims = 0;
    bool m_allDimsInKey = true;
    std::vector<int> m_shifts;

    // Records: key << 32 | row, then one number per summary.
    size_t m_stride = 1;
    TBigBuffer<quint64> m_records;
    std::vector<quint64> m_denseKeys; // when record keys number the keys in use

    // Sorted keys and rows, numbers read in chunks.
    TBigBuffer<quint64> m_keys;
    TBigBuffer<quint32> m_rows;
    // (sorted mode only)
    std::vector<double> m_chunk;
    size_t m_chunkStart = 0, m_chunkEnd = 0;
};

// The number a summary column gives the pass for a row (null as 0).
double columnNumber(const TMemColumn &column, int row);
