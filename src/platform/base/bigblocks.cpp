// Huge-page advice and the cache of big blocks.

#include "platform/base/bigblocks.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif

void adviseHugePages(void *p, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const std::uintptr_t begin
        = (reinterpret_cast<std::uintptr_t>(p) + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) / hugePageBytes * hugePageBytes;
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

namespace {

struct TKeptBlock {
    void *data;
    std::size_t bytes;
};
std::mutex keptMutex;
std::vector<TKeptBlock> keptBlocks; // oldest first
std::size_t keptBytes = 0;
constexpr std::size_t maxKeptBlocks = 4;
constexpr std::size_t maxKeptBytes = std::size_t(512) << 20;

// The size a big block is rounded to; 0 for blocks that are not big.
std::size_t bigBlockBytes(std::size_t bytes)
{
    return bytes >= 2 * hugePageBytes ? (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes : 0;
}

} // namespace

void *allocateBig(std::size_t bytes)
{
    void *p = nullptr;
    if (const std::size_t rounded = bigBlockBytes(bytes)) {
        std::vector<void *> dropped;
        {
            // The smallest kept block that fits without wasting half of it.
            const std::lock_guard lock(keptMutex);
            auto best = keptBlocks.end();
            for (auto b = keptBlocks.begin(); b != keptBlocks.end(); ++b)
                if (b->bytes >= rounded && b->bytes / 2 <= rounded
                    && (best == keptBlocks.end() || b->bytes < best->bytes))
                    best = b;
            if (best != keptBlocks.end()) {
                p = best->data;
                keptBytes -= best->bytes;
                keptBlocks.erase(best);
                return p;
            }
            // Work that needs bigger blocks than those kept (a second cube
            // built over the same rows) would otherwise hold both at once:
            // the smaller ones go before fresh memory is taken.
            for (auto b = keptBlocks.begin(); b != keptBlocks.end();) {
                if (b->bytes < rounded) {
                    dropped.push_back(b->data);
                    keptBytes -= b->bytes;
                    b = keptBlocks.erase(b);
                } else {
                    ++b;
                }
            }
        }
        for (void *d : dropped)
            std::free(d);
        p = std::aligned_alloc(hugePageBytes, rounded);
        if (p)
            adviseHugePages(p, rounded);
    } else {
        p = std::malloc(bytes);
    }
    if (!p)
        throw std::bad_alloc();
    return p;
}

void freeBig(void *p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    const std::size_t rounded = bigBlockBytes(bytes);
    if (rounded == 0 || rounded > maxKeptBytes) {
        std::free(p);
        return;
    }
    std::vector<void *> dropped;
    {
        const std::lock_guard lock(keptMutex);
        // Room is made by dropping the oldest blocks.
        while (!keptBlocks.empty()
            && (keptBlocks.size() >= maxKeptBlocks || keptBytes + rounded > maxKeptBytes)) {
            dropped.push_back(keptBlocks.front().data);
            keptBytes -= keptBlocks.front().bytes;
            keptBlocks.erase(keptBlocks.begin());
        }
        try {
            keptBlocks.push_back({ p, rounded });
            keptBytes += rounded;
        } catch (...) {
            dropped.push_back(p);
        }
    }
    for (void *d : dropped)
        std::free(d);
}

void releaseBigBlocks() noexcept
{
    std::vector<TKeptBlock> blocks;
    {
        const std::lock_guard lock(keptMutex);
        blocks.swap(keptBlocks);
        keptBytes = 0;
    }
    for (const TKeptBlock &b : blocks)
        std::free(b.data);
}

std::size_t keptBigBytes() noexcept
{
    const std::lock_guard lock(keptMutex);
    return keptBytes;
}
