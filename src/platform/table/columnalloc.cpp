/*
 * Hands out column blocks, large ones in whole huge pages, small ones from malloc.
 */
#include "platform/table/columnalloc.h"

#include "platform/base/bigblocks.h"

#include <cstdint>
#include <cstdlib>

void *columnAllocate(std::size_t bytes)
{
    void *p = nullptr;
    if (bytes >= hugePageBytes) {
        // aligned_alloc needs a multiple of the alignment.
        const std::size_t size = (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
        p = std::aligned_alloc(hugePageBytes, size);
        if (p)
            adviseHugePages(p, size);
    } else {
        // malloc(0) may return null, which would look like a failure.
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
