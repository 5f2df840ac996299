#pragma once

#include <cstddef>
#include <functional>
#include <utility>

// How many parts work that splits well is cut into: the processor's cores,
// or ZYR_THREADS when set (1 runs everything on the calling thread).
int parallelParts();

// Runs work(0) .. work(parts - 1), each on a thread of its own (part 0 on
// the calling thread), and returns when all have ended. An exception thrown
// by a part is rethrown here once every part has ended; when several throw,
// the one of the lowest part wins, so that errors come out as a single
// thread working through the parts in order would meet them first.
void runParallel(int parts, const std::function<void(int part)> &work);

// [begin, end) of the part-th of `parts` nearly equal pieces of [0, count).
inline std::pair<size_t, size_t> partRange(size_t count, int part, int parts)
{
    return { count * size_t(part) / size_t(parts), count * size_t(part + 1) / size_t(parts) };
}
