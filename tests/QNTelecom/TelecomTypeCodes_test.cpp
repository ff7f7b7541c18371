// The telecom type codes through the type-code queries: names, member ids,
// kinds, the array dimension and the sequence bound; built once, and tried
// again after a member code could not be made.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TelecomMessage.h"
#include "TimeSyncData.h"
#include "TypeCodeFactory.h"

// Test builds make the array type code fail on request (linked with --wrap).
static bool g_failArrayTC = false;
// With the linker's --wrap option, calls to the factory function reach the __wrap_ version and
// __real_ names the genuine one. Both declarations have to keep its exact signature, because C
// linkage lets a mismatch link silently.
extern "C" TypeCodeHeader* __real_TypeCodeFactoryCreateArrayTC(TypeCodeFactoryImpl*, QN_UINT32, const QN_UINT32*,
                                                               const TypeCodeHeader*);
extern "C" TypeCodeHeader* __wrap_TypeCodeFactoryCreateArrayTC(TypeCodeFactoryImpl* f, QN_UINT32 n,
                                                               const QN_UINT32* dims, const TypeCodeHeader* element)
{
    // A null result plays the failed creation; otherwise the arguments pass through unchanged.
    return g_failArrayTC ? nullptr : __real_TypeCodeFactoryCreateArrayTC(f, n, dims, element);
}

namespace {

// Array dimension, sequence bound and kinds of every member, through the type-code queries.
void expectMembers(DDS::TypeCode* tc, const char* name, const std::vector<std::pair<const char*, TCTypeKind>>& members)
{
    // A failed ASSERT leaves only this helper, so the calling test still goes on to its next
    // statement.
    ASSERT_NE(nullptr, tc);
    EXPECT_EQ(DDS_TK_STRUCT, tc->getKind());
    EXPECT_STREQ(name, tc->getName());
    EXPECT_FALSE(tc->hasKey());
    ASSERT_EQ(static_cast<int>(members.size()), tc->getMemberCount());
    for (unsigned i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(members[i].first);
        EXPECT_STREQ(members[i].first, tc->getMemberName(i));
        EXPECT_EQ(static_cast<int>(i), tc->getIndexByName(members[i].first));
        TypeCodeExceptionCode ec = TC_EC_OK;
        EXPECT_FALSE(tc->isMemberKey(i, &ec));
        DDS::TypeCode* member = tc->getMemberType(i);
        ASSERT_NE(nullptr, member);
        // Member 0 is the guid in both types, so its table entry gives the kind of the array's
        // elements, not of the member itself.
        if (i == 0) {
            EXPECT_EQ(DDS_TK_ARRAY, member->getKind());
            EXPECT_EQ(1, member->getArrayDimensionCount());
            EXPECT_EQ(16, member->getArrayDimension(0));
            ASSERT_NE(nullptr, member->getElementType());
            EXPECT_EQ(members[i].second, member->getElementType()->getKind());
        } else if (members[i].second == DDS_TK_CHAR) {
            // DDS_TK_CHAR in the table stands for a sequence of char. Its bound of 0xFFFFFFFF is
            // cast because the query is compared as an int, where it reads as -1.
            EXPECT_EQ(DDS_TK_SEQUENCE, member->getKind());
            EXPECT_EQ(static_cast<int>(0xFFFFFFFF), member->getMaxLength());
            ASSERT_NE(nullptr, member->getElementType());
            EXPECT_EQ(DDS_TK_CHAR, member->getElementType()->getKind());
        } else {
            EXPECT_EQ(members[i].second, member->getKind());
        }
    }
}

TEST(TelecomTypeCodes, BuiltOnceAndRetriedAfterAMemberCodeFails)
{
    // The only test of this program: the caches start empty.
    g_failArrayTC = true;
    ::testing::internal::CaptureStdout();
    // The expected text below joins the messages in the order of these three calls. The third asks
    // for the message type again and prints again, which shows that a failure is not remembered.
    EXPECT_EQ(nullptr, TelecomMessageGetTypeCode());
    EXPECT_EQ(nullptr, TimeSyncDataGetTypeCode());
    EXPECT_EQ(nullptr, TelecomMessageGetInnerTypeCode());
    EXPECT_EQ("Get Member requestGuid TypeCode failed.Get Member guid TypeCode failed."
              "Get Member requestGuid TypeCode failed.",
              ::testing::internal::GetCapturedStdout());
    g_failArrayTC = false;

    DDS::TypeCode* message = TelecomMessageGetTypeCode();
    // The same pointer twice means the second call took the type code already built.
    EXPECT_EQ(message, TelecomMessageGetTypeCode());
    expectMembers(message, "TelecomMessage",
                  {{"requestGuid", DDS_TK_UCHAR}, {"requestNo", DDS_TK_INT}, {"compress", DDS_TK_INT},
                   {"data", DDS_TK_CHAR}});
    DDS::TypeCode* sync = TimeSyncDataGetTypeCode();
    EXPECT_EQ(sync, TimeSyncDataGetTypeCode());
    expectMembers(sync, "TimeSyncData",
                  {{"guid", DDS_TK_UCHAR}, {"number", DDS_TK_UINT}, {"index", DDS_TK_USHORT},
                   {"tzname", DDS_TK_USHORT}, {"t1", DDS_TK_LONGLONG}, {"t2", DDS_TK_LONGLONG},
                   {"t3", DDS_TK_LONGLONG}, {"t4", DDS_TK_LONGLONG}});
    // The inner getter hands out the very implementation that the outer type code wraps, not a
    // second one.
    EXPECT_EQ(sync->getImpl(), TimeSyncDataGetInnerTypeCode());
}

}  // namespace
