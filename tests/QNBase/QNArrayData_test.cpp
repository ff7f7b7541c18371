/*
 * Checks the header and memory rules of the array data, mostly with elements of one byte and a
 * header of 24 bytes. The size tests pin the arithmetic at its limits, which the allocation tests
 * then meet again as capacities and null results. The reference count tests cover the three kinds
 * of count: -1 for static, 0 for unsharable and positive for shared ownership. Whatever allocate
 * takes from the heap is given back with the same element size and alignment.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "QNBase/QNArrayData.h"

using base::CArrayData;
using base::CTypedArrayData;

namespace {
const size_t kMax = std::numeric_limits<size_t>::max();
}

TEST(ArrayData, BlockSizeLimits) {
    // A block may have at most 2147483647 bytes including the header, so 2147483623 + 24 just fits
    // and one more element gives kMax. A count of 2^32 must be refused too, not cut to 32 bits,
    // where it would become 0.
    struct Case {
        size_t count;
        size_t expected;
    } cases[] = {
        {0, 24},
        {1, 25},
        {2147483623u, 2147483647u},
        {2147483624u, kMax},
        {size_t(1) << 32, kMax},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base::qnCalculateBlockSize(c.count, 1, 24), c.expected) << c.count;
    EXPECT_EQ(base::qnCalculateBlockSize(0x40000000u, 4, 24), kMax);  // 32-bit product overflows
}

TEST(ArrayData, GrowingBlockSizeFollowsTheGrowthRule) {
    // Header and elements together grow to the next power of two strictly above the need: 7 + 24 =
    // 31 gives 32, but 8 + 24 = 32 gives 64, leaving 40 for elements. Near the limit the step is
    // halved: 1073741800 + 24 is 2^30, and half the way to 2^31 gives 1610612736.
    struct Case {
        size_t need;
        size_t size;
        size_t capacity;
    } cases[] = {
        {1, 32, 8},          {7, 32, 8},
        {8, 64, 40},         {39, 64, 40},
        {40, 128, 104},      {103, 128, 104},
        {1000, 2048, 2024},  {4072, 8192, 8168},
        {1073741800u, 1610612736u, 1610612712u},
        {2147483623u, 2147483647u, 2147483623u},
    };
    for (const auto& c : cases) {
        base::CalculateGrowingBlockSizeResult r = base::qnCalculateGrowingBlockSize(c.need, 1, 24);
        EXPECT_EQ(r.size, c.size) << c.need;
        EXPECT_EQ(r.elementCount, c.capacity) << c.need;
    }
    base::CalculateGrowingBlockSizeResult r = base::qnCalculateGrowingBlockSize(2147483624u, 1, 24);
    EXPECT_EQ(r.size, kMax);
    EXPECT_EQ(r.elementCount, kMax);
}

TEST(ArrayData, NextPowerOfTwo) {
    // The result is strictly greater than the input, so 32 gives 64. Above 0x80000000 no power
    // fits in 32 bits and the result wraps to 0.
    struct Case {
        uint32_t in, out;
    } cases[] = {{0, 1}, {1, 2}, {31, 32}, {32, 64}, {0x7FFFFFFFu, 0x80000000u}, {0x80000000u, 0}};
    for (const auto& c : cases) EXPECT_EQ(base::details::qnNextPowerOfTwo(c.in), c.out) << c.in;
}

TEST(ArrayData, OverflowHelpersKeepLowBits) {
    unsigned r = 0;
    // The product is 0x100010000; its low 32 bits, 0x10000, are stored even though overflow is
    // reported.
    EXPECT_TRUE(base::qnMulOverflow<unsigned>(0x10000u, 0x10001u, &r));
    EXPECT_EQ(r, 0x10000u);
    EXPECT_FALSE(base::qnMulOverflow<unsigned>(3u, 5u, &r));
    EXPECT_EQ(r, 15u);
    EXPECT_TRUE(base::qnAddOverflow<unsigned>(0xFFFFFFFFu, 2u, &r));
    EXPECT_EQ(r, 1u);
    EXPECT_FALSE(base::qnAddOverflow<unsigned>(1u, 2u, &r));
    EXPECT_EQ(r, 3u);
}

TEST(ArrayData, ZeroCapacityGivesStaticEmptyHeaders) {
    CArrayData* shared = CArrayData::allocate(1, 8, 0, CArrayData::Default);
    EXPECT_TRUE(shared->ref.isStatic());
    EXPECT_EQ(shared->size, 0);
    EXPECT_STREQ(static_cast<const char*>(shared->data()), "");

    CArrayData* unsharable = CArrayData::allocate(1, 8, 0, CArrayData::Unsharable);
    EXPECT_NE(unsharable, shared);
    EXPECT_EQ(unsharable->ref.atomic.load(), 0);
    // A count of 0 marks data that must not be shared, so ref() refuses and the caller has to
    // copy.
    EXPECT_FALSE(unsharable->ref.ref());
    EXPECT_STREQ(static_cast<const char*>(unsharable->data()), "");
    CArrayData::deallocate(unsharable, 1, 8);  // never freed: no crash, still usable
    EXPECT_EQ(unsharable->size, 0);

    EXPECT_NE(shared, CArrayData::sharedNull());
    EXPECT_STREQ(static_cast<const char*>(CArrayData::sharedNull()->data()), "");
    EXPECT_TRUE(CArrayData::sharedNull()->ref.isShared());
}

TEST(ArrayData, AllocateSetsHeaderFields) {
    // With RawData, a capacity of 0 still gives a header of its own rather than a static one, so
    // it has to be deallocated.
    CArrayData* raw = CArrayData::allocate(1, 8, 0, CArrayData::RawData);
    ASSERT_NE(raw, nullptr);
    EXPECT_FALSE(raw->ref.isStatic());
    EXPECT_EQ(raw->alloc, 0u);
    CArrayData::deallocate(raw, 1, 8);

    CArrayData* h = CArrayData::allocate(1, 8, 10, CArrayData::CapacityReserved);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->ref.atomic.load(), 1);
    EXPECT_EQ(h->alloc, 10u);
    EXPECT_EQ(h->capacityReserved, 1u);
    EXPECT_EQ(h->offset, 24);
    EXPECT_EQ(h->detachFlags(), unsigned(CArrayData::CapacityReserved));
    CArrayData::deallocate(h, 1, 8);

    // 9 + 24 = 33 bytes grow to 64, which leaves room for 40 elements.
    CArrayData* g = CArrayData::allocate(1, 8, 9, CArrayData::Grow);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->alloc, 40u);
    CArrayData::deallocate(g, 1, 8);

    EXPECT_EQ(CArrayData::allocate(1, 8, 2147483624u, CArrayData::Default), nullptr);
}

TEST(ArrayData, RefCountStates) {
    base::CRefCount staticCount(-1);
    // Static data is never counted: both calls return true and the count stays at -1.
    EXPECT_TRUE(staticCount.ref());
    EXPECT_TRUE(staticCount.deref());
    EXPECT_EQ(staticCount.atomic.load(), -1);
    EXPECT_TRUE(staticCount.isShared());

    base::CRefCount one(1);
    EXPECT_FALSE(one.isShared());
    EXPECT_TRUE(one.ref());
    EXPECT_TRUE(one.isShared());
    EXPECT_TRUE(one.deref());
    // deref() returns false when the last owner lets go, which tells the caller to free the data.
    EXPECT_FALSE(one.deref());
    EXPECT_EQ(one.atomic.load(), 0);
    EXPECT_FALSE(one.deref());  // count 0: the caller frees
    one.initializeOwned();
    EXPECT_EQ(one.atomic.load(), 1);
}

TEST(ArrayData, FromRawDataPointsAtOutsideMemory) {
    static const char text[] = "outside";
    // The header points at the text without copying it, so the text has to outlive the header.
    // Deallocating frees the header alone.
    CTypedArrayData<char>* h = CTypedArrayData<char>::fromRawData(text, 7);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->data(), text);
    EXPECT_EQ(h->size, 7);
    EXPECT_FALSE(h->ownsElements());
    CTypedArrayData<char>::deallocate(h);
}

TEST(ArrayDataDeathTest, FreeingAStaticHeaderAsserts) {
    // The expected message is a regular expression, hence the escaped bars and parentheses.
    EXPECT_DEATH(CArrayData::deallocate(CArrayData::sharedNull(), 1, 8),
                 "data == 0 \\|\\| !data->ref.isStatic\\(\\)");
    EXPECT_DEATH(CArrayData::allocate(1, 4, 1, CArrayData::Default), "alignment");
}
