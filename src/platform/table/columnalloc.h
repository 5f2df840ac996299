#pragma once

#include "platform/base/bigblocks.h" // adviseHugePages, for buffers we did not allocate

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Column storage is large and short-lived (a packet load allocates hundreds
// of megabytes at once). Big blocks are asked for huge pages, which cuts
// page-fault cost roughly tenfold, and a plain resize does not zero what is
// about to be overwritten anyway.
void *columnAllocate(std::size_t bytes);
void columnFree(void *p) noexcept;

template <typename T> struct TColumnAllocator {
    using value_type = T;

    TColumnAllocator() noexcept = default;
    template <typename U> TColumnAllocator(const TColumnAllocator<U> &) noexcept { }

    T *allocate(std::size_t n) { return static_cast<T *>(columnAllocate(n * sizeof(T))); }
    void deallocate(T *p, std::size_t) noexcept { columnFree(p); }

    // Default-initialise: trivial values are left as they are. Callers that
    // need zeros pass the value (resize(n, 0)).
    template <typename U> void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }

    template <typename U> bool operator==(const TColumnAllocator<U> &) const noexcept { return true; }
};

template <typename T> using TColumnVector = std::vector<T, TColumnAllocator<T>>;
