#include "QNBase/QNNumeric.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace {
uint64_t bits(double d)
{
    uint64_t u;
    std::memcpy(&u, &d, sizeof(u));
    return u;
}
}  // namespace

TEST(QNNumeric, SpecialValueBitPatterns)
{
    EXPECT_EQ(bits(base::qnInf()), 0x7FF0000000000000ULL);
    EXPECT_EQ(bits(base::qnQNaN()), 0x7FF8000000000000ULL);
    EXPECT_EQ(bits(base::qnSNaN()), 0x7FF4000000000000ULL);
}

TEST(QNNumeric, Classification)
{
    struct Case { double v; bool inf; bool nan; bool finite; };
    const Case cases[] = {
        {base::qnInf(), true, false, false},
        {-base::qnInf(), true, false, false},
        {base::qnQNaN(), false, true, false},
        {base::qnSNaN(), false, true, false},
        {-base::qnQNaN(), false, true, false},
        {std::numeric_limits<double>::max(), false, false, true},
        {std::numeric_limits<double>::denorm_min(), false, false, true},
        {0.0, false, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base::qnIsInf(c.v), c.inf) << c.v;
        EXPECT_EQ(base::qnIsNaN(c.v), c.nan) << c.v;
        EXPECT_EQ(base::qnIsFinite(c.v), c.finite) << c.v;
        if (c.finite)
            continue;
        // Float overloads agree on the narrowed special values.
        const float f = static_cast<float>(c.v);
        EXPECT_EQ(base::qnIsInf(f), c.inf) << c.v;
        EXPECT_EQ(base::qnIsNaN(f), c.nan) << c.v;
    }
    const float fmax = std::numeric_limits<float>::max();
    EXPECT_TRUE(base::qnIsFinite(fmax));
    EXPECT_FALSE(base::qnIsInf(fmax));
    EXPECT_TRUE(base::qnIsInf(std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(base::qnIsNaN(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(base::qnIsFinite(std::numeric_limits<float>::quiet_NaN()));
}
