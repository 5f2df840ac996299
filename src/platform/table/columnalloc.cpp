#include "platform/table/columnalloc.h"

#include <cstdint>
#include <cstdlib>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t hugePage = std::size_t(2) << 20;
}

void *columnAllocate(std::size_t bytes)
{
    void *p = nullptr;
    if (bytes >= hugePage) {
        const std::size_t size = (bytes + hugePage - 1) / hugePage * hugePage;
        p = std::aligned_alloc(hugePage, size);
        if (p)
            adviseHugePages(p, size);
    } else {
        p = std::malloc(bytes ? bytes : 1);
    }
    if (!p)
        throw std::bad_alloc();
    return p;
}

void columnFree(void *p) noexcept
{
    std::free(p);
}

void adviseHugePages(void *p, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + hugePage - 1) / hugePage * hugePage;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) / hugePage * hugePage;
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}
