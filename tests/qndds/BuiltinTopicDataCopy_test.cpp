// Copies of the publication, subscription and topic records: each step's
// result code when its allocation fails, nothing kept after the destroy, and
// empty source sequences leaving the destination's alone.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "EndpointDataTestSupport.h"
#include "MallocFaultHook.h"
#include "TypeObjectTestSupport.h"

using namespace endpointtest;

namespace {

TypeObject* typeObject()
{
    using namespace typeobjtest;
    Tc tc(structCode("S", DDS_FINAL_EXTENSIBILITY, {{"a", prim(DDS_TK_INT)}}));
    return TypeObjectFactoryCreateFromTypeCode(tc);
}

template <class R>
void fillCommon(R* r)
{
    r->topic_name = dup("topic");
    r->type_name = dup("type");
    setOctets(&r->topic_data.value, "td");
    r->type_object = typeObject();
}

// The distinct codes of the copy as its n-th allocation fails, n = 1, 2, ...
// until it succeeds; every block it took is returned by the destroy.
template <class R>
std::vector<QN_INT32> codes(const R* src, void (*initial)(R*), QN_INT32 (*copy)(R*, const R*), void (*destroy)(R*))
{
    std::vector<QN_INT32> seen;
    for (long n = 1; n < 200; n++) {
        R dst;
        initial(&dst);
        mallocfault::arm(n);
        QN_INT32 rc = copy(&dst, src);
        destroy(&dst);
        size_t live = mallocfault::live();
        mallocfault::disarm();
        EXPECT_EQ(live, 0u) << "allocation " << n;
        if (rc == 0) return seen;
        if (seen.empty() || seen.back() != rc) seen.push_back(rc);
    }
    ADD_FAILURE() << "the copy never succeeded";
    return seen;
}

}  // namespace

TEST(BuiltinTopicDataCopy, EachStepFailsWithItsCode)
{
    DDS_PublicationBuiltinTopicData pub;
    DDS_PublicationBuiltinTopicDataInitial(&pub);
    fillCommon(&pub);
    DDS_PropertyListInsert(&pub.property_list, "k", "v", nullptr);
    setOctets(&pub.user_data.value, "u");
    setOctets(&pub.group_data.value, "g");
    addName(&pub.partition.name, "p");
    EXPECT_EQ(codes(&pub, DDS_PublicationBuiltinTopicDataInitial, DDS_PublicationBuiltinTopicDataCopy,
                    DDS_PublicationBuiltinTopicDataDestroy),
              (std::vector<QN_INT32>{-1, -2, -8, -3, -4, -5, -6, -7}));
    DDS_PublicationBuiltinTopicDataDestroy(&pub);

    DDS_SubscriptionBuiltinTopicData sub;
    DDS_SubscriptionBuiltinTopicDataInitial(&sub);
    fillCommon(&sub);
    DDS_ContentFilterProperty_t& c = sub.content_filter_property;
    c.contentFilteredTopicName = dup("cft");
    c.relatedTopicName = dup("topic");
    c.filterClassName = dup("DDSSQL");
    c.filterExpression = dup("a > %0");
    addName(&c.expressionParameters, "1");
    DDS_PropertyListInsert(&sub.property_list, "k", "v", nullptr);
    setOctets(&sub.user_data.value, "u");
    setOctets(&sub.group_data.value, "g");
    addName(&sub.partition.name, "p");
    EXPECT_EQ(codes(&sub, DDS_SubscriptionBuiltinTopicDataInitial, DDS_SubscriptionBuiltinTopicDataCopy,
                    DDS_SubscriptionBuiltinTopicDataDestroy),
              (std::vector<QN_INT32>{-1, -2, -3, -4, -5, -6, -7, -13, -8, -9, -10, -11, -12}));
    DDS_SubscriptionBuiltinTopicDataDestroy(&sub);

    DDS_TopicBuiltinTopicData topic;
    DDS_TopicBuiltinTopicDataInitial(&topic);
    fillCommon(&topic);
    EXPECT_EQ(codes(&topic, DDS_TopicBuiltinTopicDataInitial, DDS_TopicBuiltinTopicDataCopy,
                    DDS_TopicBuiltinTopicDataDestroy),
              (std::vector<QN_INT32>{-1, -2, -10, -12}));
    DDS_TopicBuiltinTopicDataDestroy(&topic);
}

TEST(BuiltinTopicDataCopy, EmptySourceSequencesLeaveTheDestinationsAlone)
{
    DDS_PublicationBuiltinTopicData src, dst;
    DDS_PublicationBuiltinTopicDataInitial(&src);
    DDS_PublicationBuiltinTopicDataInitial(&dst);
    dst.topic_name = dup("kept");
    setOctets(&dst.user_data.value, "user");
    setOctets(&dst.group_data.value, "group");
    addName(&dst.partition.name, "part");
    src.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    ASSERT_EQ(DDS_PublicationBuiltinTopicDataCopy(&dst, &src), 0);
    EXPECT_STREQ(dst.topic_name, "kept");  // a name the source lacks stays
    EXPECT_EQ(DDS_CharSeq_get_length(&dst.user_data.value), 4u);
    EXPECT_EQ(DDS_CharSeq_get_length(&dst.group_data.value), 5u);
    EXPECT_EQ(DDS_StringSeq_get_length(&dst.partition.name), 1u);
    EXPECT_EQ(dst.reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
    EXPECT_EQ(dst.type_object, nullptr);
    DDS_PublicationBuiltinTopicDataDestroy(&src);
    DDS_PublicationBuiltinTopicDataDestroy(&dst);
    EXPECT_EQ(dst.topic_name, nullptr);
    DDS_PublicationBuiltinTopicDataDestroy(nullptr);
}

// The record sequences copy bytes except where they assign: copy_no_alloc
// leaves the copy's elements sharing the source's topic data, while an
// appended element holds topic data of its own.
TEST(BuiltinTopicDataCopy, SequenceCopiesShareWhatAppendAssigns)
{
    DDS_TopicBuiltinTopicData t;
    DDS_TopicBuiltinTopicDataInitial(&t);
    setOctets(&t.topic_data.value, "td");
    DDS_TopicBuiltinTopicDataSeq src, dst;
    ASSERT_TRUE(src.append_autosize(t));
    const DDS_CharSeq& own = src[0].topic_data.value;
    EXPECT_NE(DDS_CharSeq_get_contiguous_buffer(&own), DDS_CharSeq_get_contiguous_buffer(&t.topic_data.value));
    ASSERT_TRUE(dst.maximum(1));
    ASSERT_TRUE(dst.copy_no_alloc(src));
    EXPECT_EQ(DDS_CharSeq_get_contiguous_buffer(&own), DDS_CharSeq_get_contiguous_buffer(&dst[0].topic_data.value));
    EXPECT_EQ(0, dst.compare(src));
    // The element's own topic data is released once, by its owner.
    ASSERT_TRUE(dst.length(0));
    DDS_CharSeq_finalize(&src[0].topic_data.value);
    DDS_TopicBuiltinTopicDataDestroy(&t);
}
