// Big blocks are kept for the next request of about the same size.

#include "platform/base/bigblocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Big blocks freed are kept for the next request of about the same size, a
// few at most, and given back when asked.
TEST(BigBlocks, FreedBlocksServeTheNextBuildOfTheirSize)
{
    releaseBigBlocks();
    const size_t mb = size_t(1) << 20;
    void *first = allocateBig(6 * mb);
    freeBig(first, 6 * mb);
    // Too small a request for the block (it would waste more than half).
    void *small = allocateBig(2 * mb);
    EXPECT_NE(small, first);
    freeBig(small, 2 * mb);
    void *again = allocateBig(5 * mb);
    EXPECT_EQ(again, first);
    // Blocks below the big size are the allocator's own.
    void *tiny = allocateBig(100);
    freeBig(tiny, 100);
    freeBig(again, 5 * mb);

    // At most four are kept: the oldest goes first.
    std::vector<void *> blocks;
    for (int i = 0; i < 5; ++i)
        blocks.push_back(allocateBig(8 * mb));
    for (void *b : blocks)
        freeBig(b, 8 * mb);
    std::vector<void *> reused;
    for (int i = 0; i < 4; ++i)
        reused.push_back(allocateBig(8 * mb));
    for (int i = 1; i < 5; ++i)
        EXPECT_NE(std::find(reused.begin(), reused.end(), blocks[size_t(i)]), reused.end()) << i;
    for (void *b : reused)
        freeBig(b, 8 * mb);
    releaseBigBlocks();
}

// A second piece of work over the same rows that needs bigger blocks does
// not hold them beside the smaller ones kept from the first: a request no
// kept block serves frees those smaller than it, and keeps the bigger.
TEST(BigBlocks, ARequestNoneServesFreesTheSmallerKeptBlocks)
{
    releaseBigBlocks();
    const size_t mb = size_t(1) << 20;
    void *small = allocateBig(6 * mb);
    void *large = allocateBig(30 * mb);
    freeBig(small, 6 * mb);
    freeBig(large, 30 * mb);
    EXPECT_EQ(keptBigBytes(), 36 * mb);
    void *middle = allocateBig(12 * mb); // the 30 MiB block would waste more than half
    EXPECT_NE(middle, large);
    EXPECT_EQ(keptBigBytes(), 30 * mb);
    void *reused = allocateBig(24 * mb);
    EXPECT_EQ(reused, large);
    EXPECT_EQ(keptBigBytes(), 0u);
    freeBig(middle, 12 * mb);
    freeBig(reused, 24 * mb);
    releaseBigBlocks();
    EXPECT_EQ(keptBigBytes(), 0u);
}

TEST(BigBlocks, BufferHoldsItsElementsAndMoves)
{
    releaseBigBlocks();
    TBigBuffer<quint64> buffer(size_t(1) << 20); // 8 MiB: a big block
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = i * 3;
    TBigBuffer<quint64> moved(std::move(buffer));
    EXPECT_EQ(buffer.data(), nullptr);
    ASSERT_EQ(moved.size(), size_t(1) << 20);
    EXPECT_EQ(moved[12345], 12345u * 3);
    quint64 *const block = moved.data();
    moved.release();
    EXPECT_EQ(moved.size(), 0u);
    // The block is kept and serves the next buffer of its size.
    TBigBuffer<quint64> next(size_t(1) << 20);
    EXPECT_EQ(next.data(), block);
    next.release();
    releaseBigBlocks();
}
