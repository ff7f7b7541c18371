// The C++ members of the sequence classes added with the entity classes:
// one table of the growth, lending and comparison rules run over each.
#include <gtest/gtest.h>

#include "ListenerImpl.h"
#include "PublicationBuiltinTopicData.h"
#include "QNDDSCppWrapper.h"
#include "QNUserSequence.h"
#include "SampleInfo.h"
#include "SubscriptionBuiltinTopicData.h"

// A sequence of a generated type: declared as generated C++ headers declare
// it, its operations defined as generated sources define them.
typedef struct UserPoint {
    DDS_Long x;
    DDS_Long y;
} UserPoint;
DDS_USER_SEQUENCE_CPP(UserPointSeq, UserPoint);
#define T UserPoint
#define TSeq UserPointSeq
#include "QNSequence.cpp"
#include "QNCPlusPlusSequence.cpp"
#undef T
#undef TSeq

namespace {

template <class TSeq>
struct CppSequence : ::testing::Test {};

typedef ::testing::Types<DDS_SampleInfoSeq, DDS_QosPolicyCountSeq, DDS::PublisherSeq, DDS::SubscriberSeq,
                         DDS::DataReaderSeq, DDS_InstanceHandleSeq, DDS_ParticipantBuiltinTopicDataSeq,
                         DDS_PublicationBuiltinTopicDataSeq, DDS_SubscriptionBuiltinTopicDataSeq,
                         DDS_TopicBuiltinTopicDataSeq, UserPointSeq>
    Sequences;
TYPED_TEST_SUITE(CppSequence, Sequences);

template <class TSeq>
auto element() -> typename std::remove_reference<decltype(std::declval<TSeq&>()[0])>::type
{
    return {};
}

TYPED_TEST(CppSequence, GrowthLendingAndComparison)
{
    typedef TypeParam Seq;
    auto e = element<Seq>();
    Seq grown;
    EXPECT_EQ(0u, grown.length());
    EXPECT_EQ(0u, grown.maximum());
    EXPECT_TRUE(grown.has_ownership());
    EXPECT_FALSE(grown.append(e));
    EXPECT_TRUE(grown.append_autosize(e));
    EXPECT_EQ(1u, grown.length());
    EXPECT_EQ(1u, grown.maximum());
    EXPECT_TRUE(grown.append_autosize(e));
    EXPECT_EQ(2u, grown.maximum());

    Seq ten(10);
    EXPECT_FALSE(ten.length(11));
    EXPECT_TRUE(ten.length(5));
    EXPECT_TRUE(ten.maximum(3));
    EXPECT_EQ(3u, ten.length());
    EXPECT_EQ(3u, ten.maximum());

    Seq withMax(10);
    decltype(e) buffer[4] = {};
    EXPECT_FALSE(withMax.loan_contiguous(buffer, 0, 4));
    Seq lent;
    EXPECT_TRUE(lent.loan_contiguous(buffer, 2, 4));
    EXPECT_FALSE(lent.has_ownership());
    EXPECT_FALSE(lent.append(e));
    EXPECT_FALSE(lent.clear());
    EXPECT_EQ(2u, lent.length());
    EXPECT_TRUE(lent.unloan());
    EXPECT_EQ(0u, lent.length());
    EXPECT_EQ(0u, lent.maximum());
    EXPECT_TRUE(lent.has_ownership());
    EXPECT_FALSE(lent.unloan());

    decltype(e) four[4] = {};
    Seq two(2);
    EXPECT_TRUE(two.from_array(four, 4));
    EXPECT_EQ(4u, two.length());
    EXPECT_EQ(4u, two.maximum());
    EXPECT_FALSE(two.to_array(four, 5));
    EXPECT_TRUE(two.to_array(four, 0));
    EXPECT_TRUE(two.to_array(four, 4));
    Seq lentAgain;
    ASSERT_TRUE(lentAgain.loan_contiguous(buffer, 1, 4));
    EXPECT_FALSE(lentAgain.from_array(four, 4));
    EXPECT_TRUE(lentAgain.unloan());

    Seq five(5);
    five.length(5);
    EXPECT_EQ(-3, grown.compare(five));
    Seq copy(grown);
    EXPECT_EQ(0, copy.compare(grown));
    Seq assigned;
    assigned = five;
    EXPECT_EQ(5u, assigned.length());
    EXPECT_TRUE(assigned.has_ownership());
}

}  // namespace
