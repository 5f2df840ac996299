#pragma once

// Memory for big buffers: huge pages and a cache of big blocks.
//
//   adviseHugePages(p, bytes)  asks the kernel for huge pages over the whole
//                              2 MiB pages inside [p, p + bytes), before the
//                              buffer is first written: faulting in hundreds
//                              of megabytes page by page costs more than the
//                              work done in them.
//   allocateBig(bytes)         a block of at least bytes; a big one (4 MiB and
//                              more) aligned to huge pages and advised, or a
//                              kept one of about that size.
//   freeBig(p, bytes)          gives a block of allocateBig back; a big one is
//                              kept for the next allocateBig (a few, at most
//                              512 MiB together), since touching fresh memory
//                              costs more than the work done in it. A
//                              request none fits frees the kept blocks
//                              smaller than it first.
//   releaseBigBlocks()         frees the kept blocks (when a cube closes).
//   keptBigBytes()             the bytes kept now.
//   TBigBuffer<T>              an uninitialised array on allocateBig/freeBig.

#include <QtGlobal>

#include <cstddef>
#include <utility>

constexpr std::size_t hugePageBytes = std::size_t(2) << 20;

void adviseHugePages(void *p, std::size_t bytes) noexcept;

void *allocateBig(std::size_t bytes);
void freeBig(void *p, std::size_t bytes) noexcept;
void releaseBigBlocks() noexcept;
std::size_t keptBigBytes() noexcept;

template <class T> class TBigBuffer
{
public:
    TBigBuffer() = default;
    explicit TBigBuffer(std::size_t count) { allocate(count); }
    ~TBigBuffer() { freeBig(m_data, m_size * sizeof(T)); }
    TBigBuffer(TBigBuffer &&other) noexcept { swap(other); }
    TBigBuffer &operator=(TBigBuffer &&other) noexcept
    {
        swap(other);
        return *this;
    }
    TBigBuffer(const TBigBuffer &) = delete;
    TBigBuffer &operator=(const TBigBuffer &) = delete;

    void allocate(std::size_t count)
    {
        release();
        if (count == 0)
            return;
        m_data = static_cast<T *>(allocateBig(count * sizeof(T)));
        m_size = count;
    }
    void release()
    {
        freeBig(m_data, m_size * sizeof(T));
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
    std::size_t size() const { return m_size; }
    T &operator[](std::size_t i) { return m_data[i]; }
    const T &operator[](std::size_t i) const { return m_data[i]; }

private:
    T *m_data = nullptr;
    std::size_t m_size = 0;
};
