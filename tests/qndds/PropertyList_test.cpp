// Property lists: storage, copy, lookup, raw wire form; property QoS helpers.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "MessageBlock.h"
#include "PropertyList.h"
#include "QNPropertyQos.h"

namespace {

struct Block {
    std::vector<QN_INT8> bytes;
    MessageBlock mb;
    explicit Block(size_t n) : bytes(n) { MessageBlockInit(&mb, bytes.data(), (QN_UINT32)n, NULL, false); }
    Block(std::initializer_list<int> content) : bytes(content.begin(), content.end())
    {
        MessageBlockInit(&mb, bytes.data(), (QN_UINT32)bytes.size(), NULL, false);
        mb.m_wrPtr = (QN_UINT32)bytes.size();
    }
};

TEST(PropertyList, OverflowArrayKeepsInsertionOrder)
{
    DDS_PropertyList list;
    EXPECT_EQ(list.size, 0u);
    EXPECT_EQ(list.values, nullptr);
    for (int i = 0; i < 100; ++i) {
        std::string n = "name" + std::to_string(i), v = "value" + std::to_string(i);
        ASSERT_EQ(DDS_PropertyListInsert(&list, n.c_str(), v.c_str(), NULL), 0);
        if (i == 15) {
            EXPECT_EQ(list.values, nullptr);
        }
        if (i == 16) {
            EXPECT_NE(list.values, nullptr);
            EXPECT_STREQ(DDS_PropertyListAt(&list, 16)->name, "name16");
        }
    }
    for (QN_UINT32 i = 0; i < 100; ++i) {
        ASSERT_NE(DDS_PropertyListAt(&list, i), nullptr);
        EXPECT_EQ(std::string(DDS_PropertyListAt(&list, i)->value), "value" + std::to_string(i));
    }
    EXPECT_EQ(DDS_PropertyListAt(&list, 100), nullptr);
    EXPECT_STREQ(DDS_PropertyListGet(&list, "name42")->value, "value42");
    EXPECT_EQ(DDS_PropertyListGet(&list, "NAME42"), nullptr);

    DDS_PropertyList copy;
    ASSERT_EQ(DDS_PropertyListCopy(&copy, &list), 0);
    ASSERT_EQ(copy.size, 100u);
    EXPECT_NE(DDS_PropertyListAt(&copy, 70)->name, DDS_PropertyListAt(&list, 70)->name);
    EXPECT_STREQ(DDS_PropertyListAt(&copy, 70)->name, "name70");

    EXPECT_EQ(DDS_PropertyListClear(&list), 0);
    EXPECT_EQ(list.size, 0u);
    EXPECT_EQ(list.values, nullptr);
    DDS_PropertyListClear(&copy);
}

TEST(PropertyList, RefusedInsertKeepsTheSize)
{
    DDS_PropertyList list;
    EXPECT_EQ(DDS_PropertyListInsert(&list, "a", NULL, NULL), -1);
    EXPECT_EQ(DDS_PropertyListInsert(&list, NULL, "b", NULL), -1);
    EXPECT_EQ(list.size, 0u);
    DDS_Property p;
    EXPECT_EQ(DDS_PropertyInitial(&p, "x", "y"), 0);
    ASSERT_EQ(DDS_PropertyListInsert(&list, NULL, NULL, &p), 0);
    EXPECT_EQ(DDS_PropertyListAt(&list, 0)->name, p.name); // taken over, not copied
    DDS_PropertyListClear(&list);
}

TEST(PropertyList, WireFormIsByteExact)
{
    DDS_PropertyList list;
    Block empty(16);
    ASSERT_TRUE(PropertyListSerialize(&list, &empty.mb, false));
    EXPECT_EQ(empty.mb.m_wrPtr, 4u);
    EXPECT_EQ(PropertyListGetSize(&list), 4u);

    DDS_PropertyListInsert(&list, "a", "b", NULL);
    EXPECT_EQ(PropertyListGetSize(&list), 18u);
    Block be(64);
    ASSERT_TRUE(PropertyListSerialize(&list, &be.mb, false));
    const QN_UINT8 want[] = {0, 0, 0, 1, 0, 0, 0, 2, 0x61, 0, 0, 0, 0, 0, 0, 2, 0x62, 0};
    ASSERT_EQ(be.mb.m_wrPtr, sizeof(want));
    EXPECT_EQ(memcmp(be.bytes.data(), want, sizeof(want)), 0);

    // Lengths that need padding and an odd total.
    DDS_PropertyListInsert(&list, "abc", "de", NULL);
    QN_UINT32 size = PropertyListGetSize(&list);
    Block le(128);
    ASSERT_TRUE(PropertyListSerialize(&list, &le.mb, true));
    EXPECT_EQ(le.mb.m_wrPtr, size);
    EXPECT_EQ(size % 2, 0u);

    DDS_PropertyList back;
    ASSERT_TRUE(PropertyListDeserialize(&back, &le.mb, size, true));
    ASSERT_EQ(back.size, 2u);
    EXPECT_STREQ(DDS_PropertyListAt(&back, 1)->name, "abc");
    EXPECT_STREQ(DDS_PropertyListAt(&back, 1)->value, "de");
    DDS_PropertyListClear(&back);
    DDS_PropertyListClear(&list);
}

TEST(PropertyList, DeserializeHonoursTheParameterLength)
{
    struct Case {
        QN_UINT32 paralen;
        bool ok;
        QN_UINT32 size;
    };
    for (const Case& c : {Case{18, true, 1}, Case{22, true, 1}, Case{17, false, 1}, Case{8, false, 1}}) {
        Block b = {0, 0, 0, 1, 0, 0, 0, 2, 0x61, 0, 0, 0, 0, 0, 0, 2, 0x62, 0, 9, 9, 9, 9};
        DDS_PropertyList list;
        EXPECT_EQ(PropertyListDeserialize(&list, &b.mb, c.paralen, false), c.ok) << c.paralen;
        EXPECT_EQ(list.size, c.size) << c.paralen;
        if (c.ok) {
            EXPECT_EQ(b.mb.m_rdPtr, c.paralen);
        }
        DDS_PropertyListClear(&list);
    }
}

TEST(PropertyList, MalformedInputFailsCleanly)
{
    struct Case {
        const char* what;
        Block* block;
    };
    Block hugeCount = {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2, 0x61, 0, 0, 0, 0, 0, 0, 2, 0x62, 0};
    Block hugeName = {0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 0x61, 0};
    Block zeroValue = {0, 0, 0, 1, 0, 0, 0, 2, 0x61, 0, 0, 0, 0, 0, 0, 0};
    Block noNul = {0, 0, 0, 1, 0, 0, 0, 2, 0x61, 0x62, 0, 0, 0, 0, 0, 2, 0x63, 0x64};
    Block cut = {0, 0, 0, 1, 0, 0, 0, 8, 0x61};
    const Case cases[] = {{"huge count", &hugeCount}, {"huge name", &hugeName}, {"zero value", &zeroValue},
                          {"cut", &cut}};
    for (const Case& c : cases) {
        DDS_PropertyList list;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(PropertyListDeserialize(&list, &c.block->mb, 1000, false)) << c.what;
        testing::internal::GetCapturedStdout();
        EXPECT_LE(list.size, 1u) << c.what;
        DDS_PropertyListClear(&list);
    }
    // Texts without their NUL stay within their stated length.
    DDS_PropertyList list;
    EXPECT_TRUE(PropertyListDeserialize(&list, &noNul.mb, 18, false));
    ASSERT_EQ(list.size, 1u);
    EXPECT_STREQ(DDS_PropertyListAt(&list, 0)->name, "ab");
    EXPECT_STREQ(DDS_PropertyListAt(&list, 0)->value, "cd");
    DDS_PropertyListClear(&list);
}

TEST(PropertyQos, AppendAndRemoveByName)
{
    DDS_PropertyQosPolicy policy;
    DDS_PropertySeq_initialize(&policy.value);
    DDS_BinaryPropertySeq_initialize(&policy.binary_value);
    const char* names[] = {"keep1", "drop", "drop", "keep2", "drop"};
    for (const char* n : names) {
        ASSERT_TRUE(DDS_PropertyQos_AppendProperty(&policy, n, "v", true));
    }
    ASSERT_EQ(DDS_PropertySeq_get_length(&policy.value), 5u);
    DDS_Property_t* first = DDS_PropertySeq_get_reference(&policy.value, 0);
    EXPECT_TRUE(first->owned);
    EXPECT_TRUE(first->propagate);
    EXPECT_TRUE(DDS_PropertyQos_RemoveProperty(&policy, "drop"));
    ASSERT_EQ(DDS_PropertySeq_get_length(&policy.value), 2u);
    EXPECT_STREQ(DDS_PropertySeq_get_reference(&policy.value, 0)->name, "keep1");
    EXPECT_STREQ(DDS_PropertySeq_get_reference(&policy.value, 1)->name, "keep2");
    EXPECT_TRUE(DDS_PropertyQos_RemoveProperty(&policy, "absent"));
    EXPECT_TRUE(DDS_PropertyQos_AppendProperty(&policy, "again", "w", false));
    EXPECT_EQ(DDS_PropertySeq_get_length(&policy.value), 3u);

    DDS_OctetSeq octets;
    const DDS_Octet raw[] = {1, 2, 3};
    ASSERT_TRUE(DDS_OctetSeq_from_array(&octets, raw, 3));
    ASSERT_TRUE(DDS_PropertyQos_AppendBinaryProperty(&policy, "bin", &octets, false));
    ASSERT_TRUE(DDS_PropertyQos_AppendBinaryProperty(&policy, "bin2", &octets, true));
    EXPECT_EQ(DDS_OctetSeq_get_length(&octets), 3u); // the caller's sequence is intact
    DDS_BinaryProperty_t* b = DDS_BinaryPropertySeq_get_reference(&policy.binary_value, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(DDS_OctetSeq_get_length(&b->value), 3u);
    EXPECT_NE(DDS_OctetSeq_get_contiguous_buffer(&b->value), DDS_OctetSeq_get_contiguous_buffer(&octets));
    EXPECT_TRUE(DDS_PropertyQos_RemoveBinaryProperty(&policy, "bin"));
    ASSERT_EQ(DDS_BinaryPropertySeq_get_length(&policy.binary_value), 1u);
    EXPECT_STREQ(DDS_BinaryPropertySeq_get_reference(&policy.binary_value, 0)->name, "bin2");
    ASSERT_TRUE(DDS_PropertyQos_AppendBinaryProperty(&policy, "bin3", &octets, true));
    EXPECT_EQ(DDS_BinaryPropertySeq_get_length(&policy.binary_value), 2u);
}

}  // namespace
