/*
 * Checks the MessageBlock functions on chains of small blocks whose fill state is known byte by
 * byte. A Chain owns the buffers and links the blocks; each test then calls a function on the head
 * and compares the write and read indices of the whole chain with worked-out values. Writes and
 * reads that do not fit must leave the indices alone and print a report, which captureBoth
 * collects for searching. A test builds its own Chain, so no state passes from one test to the
 * next.
 */
#include "MessageBlock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QNMemPool.h"
#include "WireTestSupport.h"

namespace {

using wiretest::captureBoth;

// A chain of caller-owned buffers; each block may be pre-filled.
struct Chain {
    // The blocks hold raw pointers into these buffers and to each other. Neither vector may grow
    // after the constructor, and a copied Chain would still point into the one it was copied from.
    std::vector<std::vector<QN_INT8>> buffers;
    std::vector<MessageBlock> blocks;

    // sizes[i] bytes of capacity, filled[i] bytes already written.
    Chain(const std::vector<QN_UINT32>& sizes, const std::vector<QN_UINT32>& filled = {})
        : buffers(sizes.size()), blocks(sizes.size())
    {
        for (size_t i = 0; i < sizes.size(); ++i) {
            // A block of size 0 still gets one byte of storage, so data() has something to point
            // at, while the block itself is told its capacity is 0.
            buffers[i].assign(sizes[i] == 0 ? 1 : sizes[i], 0);
        }
        // Runs from the last block to the first, so a block is linked to a successor that is
        // already set up. The decrement inside the condition lets the unsigned index reach 0
        // without wrapping in the body.
        for (size_t i = sizes.size(); i-- > 0;) {
            MessageBlock* next = i + 1 < sizes.size() ? &blocks[i + 1] : nullptr;
            EXPECT_TRUE(MessageBlockInit(&blocks[i], buffers[i].data(), sizes[i], next, false));
            if (i < filled.size()) {
                // Sets the index directly instead of calling MessageBlockWriteData, so a test can
                // start from any fill state.
                blocks[i].m_wrPtr = filled[i];
                for (QN_UINT32 k = 0; k < filled[i]; ++k) {
                    // The high digit tells the block and the low digit the position: block 0 holds
                    // 10 11 12, block 1 holds 20 21, in hex.
                    buffers[i][k] = static_cast<QN_INT8>(0x10 * (i + 1) + k);
                }
            }
        }
    }
    MessageBlock* head() { return &blocks[0]; }
    std::vector<QN_UINT32> wr() const
    {
        std::vector<QN_UINT32> v;
        for (auto& b : blocks) v.push_back(b.m_wrPtr);
        return v;
    }
    std::vector<QN_UINT32> rd() const
    {
        std::vector<QN_UINT32> v;
        for (auto& b : blocks) v.push_back(b.m_rdPtr);
        return v;
    }
};

}  // namespace

TEST(MessageBlock, InitWithoutBufferAllocatesOrStaysEmpty)
{
    MessageBlock empty;
    ASSERT_TRUE(MessageBlockInit(&empty, nullptr, 0, nullptr, true));
    EXPECT_EQ(empty.m_base, nullptr);
    EXPECT_EQ(empty.m_refCount, 0u);
    EXPECT_EQ(MessageBlockSpace(&empty), 0u);

    MessageBlock owned;
    // A null buffer with a size above 0 makes the init allocate one; with size 0 above it
    // succeeded and left the base null.
    ASSERT_TRUE(MessageBlockInit(&owned, nullptr, 100, nullptr, true));
    ASSERT_NE(owned.m_base, nullptr);
    EXPECT_EQ(MessageBlockCapacity(&owned), 100u);
    EXPECT_EQ(MessageBlockWriteData(&owned, "abc", 3), 0);
    EXPECT_EQ(MessageBlockListDestroyBuffer(&owned), 0);
    EXPECT_EQ(owned.m_base, nullptr);

    EXPECT_FALSE(MessageBlockInit(nullptr, nullptr, 0, nullptr, false));
}

TEST(MessageBlock, DestroyRecordWithLiveBufferWarns)
{
    // The record is allocated with QNMalloc because MessageBlockListDestroy releases the record
    // itself. The buffer is on the stack, so it is still attached at that moment and brings the
    // warning.
    MessageBlock* block = static_cast<MessageBlock*>(QNMalloc(nullptr, sizeof(MessageBlock)));
    ASSERT_NE(block, nullptr);
    QN_INT8 buf[8];
    ASSERT_TRUE(MessageBlockInit(block, buf, sizeof(buf), nullptr, false));
    std::string out = captureBoth([&] { EXPECT_EQ(MessageBlockListDestroy(block), 0); });
    EXPECT_NE(out.find("release MessageBlock before release buffer may cause memory leak."), std::string::npos);
}

TEST(MessageBlock, ZeroLengthWriteAndReadChangeNothing)
{
    Chain c({4, 4}, {2});
    EXPECT_EQ(MessageBlockWriteData(c.head(), nullptr, 0), 0);
    EXPECT_EQ(MessageBlockReadData(c.head(), nullptr, 0), 0);
    EXPECT_EQ(c.wr(), (std::vector<QN_UINT32>{2, 0}));
    EXPECT_EQ(c.rd(), (std::vector<QN_UINT32>{0, 0}));
}

TEST(MessageBlock, WritesSpillIntoFollowingBlocks)
{
    struct Case {
        std::vector<QN_UINT32> sizes, filled;
        QN_UINT32 length;
        std::vector<QN_UINT32> wantWr;
    };
    const Case cases[] = {
        {{4, 4}, {}, 4, {4, 0}},              // exactly the first block's space
        {{4, 4}, {}, 5, {4, 1}},              // one more byte continues next door
        {{4, 3, 4}, {1, 3}, 6, {4, 3, 3}},    // a full block in the middle is skipped
        {{2, 0, 2, 8}, {}, 7, {2, 0, 2, 3}},  // so is a block without buffer
    };
    for (const auto& cs : cases) {
        Chain c(cs.sizes, cs.filled);
        std::vector<QN_INT8> src(cs.length);
        // Values from A0 up differ from the pre-filled bytes, so a read that starts at the wrong
        // place shows.
        for (QN_UINT32 i = 0; i < cs.length; ++i) src[i] = static_cast<QN_INT8>(0xA0 + i);
        ASSERT_EQ(MessageBlockWriteData(c.head(), src.data(), cs.length), 0);
        EXPECT_EQ(c.wr(), cs.wantWr);
        // The bytes read back in order, whatever the split.
        std::vector<QN_INT8> back(cs.length);
        for (size_t i = 0; i < cs.sizes.size(); ++i) {
            // Moves each read index past the pre-filled bytes, leaving just the new ones to read.
            // In the third case the indices become 1, 3, 0 against write indices 4, 3, 3, which
            // gives 3 + 0 + 3 = 6 bytes.
            c.blocks[i].m_rdPtr = i < cs.filled.size() ? cs.filled[i] : 0;
        }
        ASSERT_EQ(MessageBlockReadData(c.head(), back.data(), cs.length), 0);
        EXPECT_EQ(back, src);
        EXPECT_EQ(MessageBlockTotalLength(c.head()), 0u);
    }
}

TEST(MessageBlock, OverflowingWriteChangesNothingAndReports)
{
    // Free space is 1 + 2 = 3 bytes, one less than the write asks for. The write must not fill
    // those 3 first, so both indices stay.
    Chain c({4, 4}, {3, 2});
    std::vector<QN_INT8> src(4, 1);
    QN_INT32 rc = 0;
    std::string out = captureBoth([&] { rc = MessageBlockWriteData(c.head(), src.data(), 4); });
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(c.wr(), (std::vector<QN_UINT32>{3, 2}));
    EXPECT_NE(out.find("assert MessageBlockTotalSpace(3) < length(4) failed.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("m_wrPtr(3)"), std::string::npos);
    EXPECT_NE(out.find("\n10 11 12 "), std::string::npos);
    EXPECT_NE(out.find("\n20 21 "), std::string::npos);
}

TEST(MessageBlock, UnderflowingReadChangesNothingAndReports)
{
    // With one byte already read, 3 + 2 = 5 bytes remain and 6 are asked for. The destination must
    // stay zero too, so the check has to come before the copying.
    Chain c({4, 4}, {4, 2});
    c.blocks[0].m_rdPtr = 1;
    std::vector<QN_INT8> dst(8, 0);
    QN_INT32 rc = 0;
    std::string out = captureBoth([&] { rc = MessageBlockReadData(c.head(), dst.data(), 6); });
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(c.rd(), (std::vector<QN_UINT32>{1, 0}));
    EXPECT_EQ(dst, std::vector<QN_INT8>(8, 0));
    EXPECT_NE(out.find("assert MessageBlockTotalLength(5) < length(6) failed.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("m_rdPtr(1)"), std::string::npos);
}

TEST(MessageBlock, ReadsSkipDrainedBlocksAndNullDestinationSkips)
{
    Chain a({4, 4, 4}, {3, 2, 4});
    Chain b({4, 4, 4}, {3, 2, 4});
    a.blocks[1].m_rdPtr = 2;  // drained block in the middle
    b.blocks[1].m_rdPtr = 2;
    std::vector<QN_INT8> dst(5);
    ASSERT_EQ(MessageBlockReadData(a.head(), dst.data(), 5), 0);
    EXPECT_EQ(dst, (std::vector<QN_INT8>{0x10, 0x11, 0x12, 0x30, 0x31}));
    // A null destination advances the indices just as a copying read does: 3 bytes from the first
    // block, none from the drained one, 2 from the third.
    ASSERT_EQ(MessageBlockReadData(b.head(), nullptr, 5), 0);
    EXPECT_EQ(a.rd(), b.rd());
    EXPECT_EQ(a.rd(), (std::vector<QN_UINT32>{3, 2, 2}));
}

TEST(MessageBlock, TotalsOverTheChain)
{
    Chain c({4, 0, 8}, {3, 0, 5});
    c.blocks[2].m_rdPtr = 1;
    EXPECT_EQ(MessageBlockSpace(c.head()), 1u);
    // Free space is 1 + 0 + 3 = 4, and unread data is 3 + 0 + (5 - 1) = 7.
    EXPECT_EQ(MessageBlockTotalSpace(c.head()), 4u);
    EXPECT_EQ(MessageBlockTotalLength(c.head()), 7u);
    EXPECT_EQ(MessageBlockTotalCapacity(c.head()), 12u);
    // The head's own read index is 0, so the 1 comes from the third block: the function adds up
    // the chain.
    EXPECT_EQ(MessageBlockGetRdPtr(c.head()), 1u);
    // Only the chain from the given block counts.
    EXPECT_EQ(MessageBlockTotalLength(&c.blocks[2]), 4u);
}

TEST(MessageBlock, SetRdPtrFindsTheBlockOfAPosition)
{
    struct Case {
        QN_UINT32 position;
        int wantBlock;  // -1: NULL
        // The position counts through the written bytes of 3, 4 and 3. Position 9 uses up 3 + 4
        // and leaves 2 in the third block; 10 is the end of all data, so no block is returned and
        // each index stands at its block's end.
        std::vector<QN_UINT32> wantRd;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 0}},
        {2, 0, {2, 0, 0}},
        {3, 1, {3, 0, 0}},  // end of the first block's data: second block, untouched
        {5, 1, {3, 2, 0}},
        {7, 2, {3, 4, 0}},
        {9, 2, {3, 4, 2}},
        {10, -1, {3, 4, 3}},
        {50, -1, {3, 4, 3}},
    };
    for (const auto& cs : cases) {
        Chain c({4, 4, 4}, {3, 4, 3});
        MessageBlock* got = MessageBlockSetRdPtr(c.head(), cs.position);
        MessageBlock* want = cs.wantBlock < 0 ? nullptr : &c.blocks[cs.wantBlock];
        EXPECT_EQ(got, want) << cs.position;
        EXPECT_EQ(c.rd(), cs.wantRd) << cs.position;
    }
}

TEST(MessageBlock, BackupAndRecoveryOfOneBlock)
{
    Chain c({8}, {6});
    c.blocks[0].m_rdPtr = 2;
    MessageBlockBackupState(c.head());
    // The read moves the index from 2 to 5 and the write from 6 to 8, the full capacity. Both must
    // be undone by the recovery.
    ASSERT_EQ(MessageBlockReadData(c.head(), nullptr, 3), 0);
    ASSERT_EQ(MessageBlockWriteData(c.head(), "xy", 2), 0);
    MessageBlockRecoveryState(c.head());
    EXPECT_EQ(c.blocks[0].m_rdPtr, 2u);
    EXPECT_EQ(c.blocks[0].m_wrPtr, 6u);
}
