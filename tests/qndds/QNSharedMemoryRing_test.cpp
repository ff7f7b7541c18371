// Ring and header rules of the shared-memory links over plain memory.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "QNSharedMemory.h"

namespace {

std::string put(std::vector<char>& ring, QN_UINT32 wnd, QN_UINT32* wr, const std::string& payload)
{
    QNNetBuf b = {const_cast<char*>(payload.data()), (QN_UINT32)payload.size()};
    *wr = QNShmemRingPut(ring.data(), wnd, *wr, &b, payload.empty() ? 0 : 1, (QN_UINT32)payload.size() + 4);
    return payload;
}

TEST(QNSharedMemoryRing, EmptyRingOffersWindowLessOne)
{
    EXPECT_EQ(QNShmemRingFree(0, 0, 64), 63u);
    EXPECT_EQ(QNShmemRingFree(10, 10, 64), 63u);
    EXPECT_EQ(QNShmemRingFree(10, 9, 64), 0u);
    EXPECT_EQ(QNShmemRingFree(5, 20, 64), 48u);
    // W - 1 bytes, length included, fit and read back whole.
    std::vector<char> ring(64);
    QN_UINT32 wr = 0;
    std::string p = put(ring, 64, &wr, std::string(59, 'x'));
    EXPECT_EQ(wr, 63u);
    char out[64];
    QN_UINT32 len = 0, rd = 0;
    ASSERT_EQ(QNShmemRingGet(ring.data(), 64, 0, wr, out, sizeof(out), &len, &rd), 1);
    EXPECT_EQ(std::string(out, len), p);
    EXPECT_EQ(rd, wr);
    EXPECT_EQ(QNShmemRingGet(ring.data(), 64, rd, wr, out, sizeof(out), &len, &rd), 0);
}

TEST(QNSharedMemoryRing, LengthAndPayloadWrapByteWise)
{
    struct Case {
        QN_UINT32 start;  // write position of the message
        QN_UINT32 payload;
        QN_UINT32 endPos;
    } cases[] = {
        {44, 16, 0},   // ends exactly at the window's end
        {63, 10, 13},  // 1 byte of the length before the end
        {62, 10, 12},  // 2
        {61, 10, 11},  // 3
        {60, 10, 10},  // exactly 4: the payload starts at the ring's start
        {50, 30, 20},  // payload split
    };
    for (const Case& c : cases) {
        std::vector<char> ring(64, 0);
        std::string payload;
        for (QN_UINT32 i = 0; i < c.payload; ++i) {
            payload.push_back((char)('a' + i));
        }
        QN_UINT32 wr = c.start;
        put(ring, 64, &wr, payload);
        EXPECT_EQ(wr, c.endPos) << c.start;
        char out[64];
        QN_UINT32 len = 0, rd = 0;
        ASSERT_EQ(QNShmemRingGet(ring.data(), 64, c.start, wr, out, sizeof(out), &len, &rd), 1) << c.start;
        EXPECT_EQ(std::string(out, len), payload);
        EXPECT_EQ(rd, c.endPos);
        QN_UINT32 total = 0;
        for (int b = 0; b < 4; ++b) {
            reinterpret_cast<char*>(&total)[b] = ring[(c.start + b) % 64];
        }
        EXPECT_EQ(total, c.payload + 4);
    }
}

TEST(QNSharedMemoryRing, RandomSizesOverManyWrapsReadBackEqual)
{
    const QN_UINT32 wnd = 97;
    std::vector<char> ring(wnd);
    std::mt19937 rng(5);
    QN_UINT32 rd = 0, wr = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string payload(rng() % 60, 0);
        for (auto& ch : payload) {
            ch = (char)rng();
        }
        ASSERT_LE(payload.size() + 4, QNShmemRingFree(rd, wr, wnd));
        put(ring, wnd, &wr, payload);
        char out[128];
        QN_UINT32 len = 0;
        ASSERT_EQ(QNShmemRingGet(ring.data(), wnd, rd, wr, out, sizeof(out), &len, &rd), 1);
        ASSERT_EQ(std::string(out, len), payload) << i;
    }
}

TEST(QNSharedMemoryRing, InconsistentBytesAreRefused)
{
    std::vector<char> ring(64, 0);
    char out[16];
    QN_UINT32 len, rd;
    struct Case {
        QN_UINT32 rd, wr, total, cap;
    } cases[] = {
        {64, 0, 8, 16},  // position outside the window
        {0, 70, 8, 16},
        {0, 3, 8, 16},    // fewer than 4 bytes written
        {0, 10, 3, 16},   // length below 4
        {0, 10, 11, 16},  // longer than what was written
        {0, 40, 30, 16},  // payload beyond the receive buffer
    };
    for (const Case& c : cases) {
        memcpy(ring.data(), &c.total, 4);
        EXPECT_EQ(QNShmemRingGet(ring.data(), 64, c.rd, c.wr, out, c.cap, &len, &rd), -1) << c.wr << " " << c.total;
    }
    QNMappedShmem seg = {0, 0, 1, 1, 0, 40};
    EXPECT_TRUE(QNShmemLinkValid(&seg, 64));
    EXPECT_FALSE(QNShmemLinkValid(&seg, 65));
    seg.m_rdPtr = 40;
    EXPECT_FALSE(QNShmemLinkValid(&seg, 64));
    static QNShmemMetaData meta;
    memset(&meta, 0, sizeof(meta));
    meta.m_waitingCount = 65;
    EXPECT_EQ(QNShmemMetaWaitingCount(&meta), 0u);
    meta.m_waitingCount = 2;
    meta.m_waitingSize[0] = 1048;
    meta.m_waitingkey[0] = 3;
    EXPECT_TRUE(QNShmemMetaWaitingValid(&meta, 0, 1048));
    EXPECT_FALSE(QNShmemMetaWaitingValid(&meta, 0, 1000));
    meta.m_waitingSize[1] = 20;
    meta.m_waitingkey[1] = 4;
    EXPECT_FALSE(QNShmemMetaWaitingValid(&meta, 1, 1048));
    EXPECT_FALSE(QNShmemMetaWaitingValid(&meta, 64, 1048));
}

}  // namespace
