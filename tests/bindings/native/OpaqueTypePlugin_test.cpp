// The type plugin of the language bindings: a sample goes out as the bytes
// its binding coded, only into a stream of the same byte order at alignment
// 0; a received one takes every unread byte, across message blocks; key
// hashes come from the sample or from the binding's hook.
#include "OpaqueTypePlugin.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "CDRSerializer.h"
#include "MessageBlock.h"

namespace {

struct Type {
    OpaqueType t;
    static int hookCalls;
    static bool hookSawKeyOnly;
    explicit Type(bool withHook)
    {
        OpaqueTypeHooks h;
        if (withHook) {
            h.keyHash = [](const OpaqueType*, const OpaqueSample* s, DDS_KeyHash_t* r) -> DDS_Long {
                ++hookCalls;
                hookSawKeyOnly = s->length == 0;
                memset(r->value, 0x5A, 16);
                r->valid = DDS_BOOLEAN_TRUE;
                return 0;
            };
        }
        OpaqueTypeInit(&t, true, 64, 8, h, nullptr);
    }
    QNDDSTypePlugin& p() { return t.plugin; }
};
int Type::hookCalls = 0;
bool Type::hookSawKeyOnly = false;

TEST(OpaqueTypePlugin, WriterSampleGoesOutOnlyIntoAStreamItsBytesFit)
{
    struct Case {
        const char* name;
        bool streamLittle;
        QN_UINT32 before;  // bytes already in the stream
        DDS_Long want;
    };
    const Case cases[] = {
        {"same order at 0", true, 0, 0},
        {"same order at 8", true, 8, 0},
        {"other order", false, 0, -1},
        {"misaligned", true, 4, -1},
    };
    Type type(false);
    QN_INT8 data[] = {1, 2, 3, 4, 5, 6, 7};
    OpaqueSample s;
    s.data = data;
    s.length = sizeof data;
    s.little = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QN_INT8> buf(64, 0);
        MessageBlock mb;
        ASSERT_TRUE(MessageBlockInit(&mb, buf.data(), static_cast<QN_UINT32>(buf.size()), nullptr, false));
        CDRSerializer cdr;
        CDRSerializerInitial(&cdr, &mb, c.streamLittle);
        const QN_INT8 pad[8] = {};
        ASSERT_TRUE(CDRSerializerPutUntypeArray(&cdr, pad, c.before, 1));
        EXPECT_EQ(sizeof data, type.p().m_getSizeFunc(&s, 0, type.p().m_typeSupport));
        EXPECT_EQ(c.want, type.p().m_serializeFunc(&s, &cdr, type.p().m_typeSupport));
        if (c.want == 0) {
            EXPECT_EQ(0, memcmp(buf.data() + c.before, data, sizeof data));
        }
    }
}

TEST(OpaqueTypePlugin, ReceivedSampleTakesEveryUnreadByteAcrossBlocks)
{
    Type type(false);
    QNDDSTypePlugin& p = type.p();
    std::vector<QN_INT8> bytes(22);
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<QN_INT8>(i * 3);
    }
    MessageBlock blocks[3];
    const QN_UINT32 sizes[3] = {10, 7, 5};
    const QN_UINT32 starts[3] = {0, 10, 17};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(MessageBlockInit(&blocks[i], bytes.data() + starts[i], sizes[i], i < 2 ? &blocks[i + 1] : nullptr,
                                     false));
        blocks[i].m_wrPtr = sizes[i];
    }
    CDRDeserializer cdr;
    CDRDeserializerInitial(&cdr, &blocks[0], false);
    void* sample = p.m_createSampleFunc(nullptr, DDS_BOOLEAN_FALSE, p.m_typeSupport);
    ASSERT_NE(nullptr, sample);
    ASSERT_EQ(0, p.m_deserializeFunc(sample, &cdr, nullptr, p.m_typeSupport));
    OpaqueSample* s = static_cast<OpaqueSample*>(sample);
    ASSERT_EQ(bytes.size(), s->length);
    EXPECT_EQ(0, memcmp(bytes.data(), s->data, bytes.size()));
    EXPECT_FALSE(s->little);
    EXPECT_FALSE(s->hasKeyHash);

    void* copy = p.m_createSampleFunc(nullptr, DDS_BOOLEAN_FALSE, p.m_typeSupport);
    ASSERT_TRUE(p.m_copySampleFunc(copy, sample, nullptr, p.m_typeSupport));
    EXPECT_EQ(s->length, static_cast<OpaqueSample*>(copy)->length);
    EXPECT_EQ(0, memcmp(s->data, static_cast<OpaqueSample*>(copy)->data, s->length));

    // A writer's sample borrows its bytes: nothing is ever stored into it.
    OpaqueSample borrowed;
    EXPECT_FALSE(p.m_copySampleFunc(&borrowed, sample, nullptr, p.m_typeSupport));
    CDRDeserializerInitial(&cdr, &blocks[0], true);
    EXPECT_EQ(-1, p.m_deserializeFunc(&borrowed, &cdr, nullptr, p.m_typeSupport));
    p.m_destroySampleFunc(nullptr, copy, p.m_typeSupport);
    p.m_destroySampleFunc(nullptr, sample, p.m_typeSupport);
}

TEST(OpaqueTypePlugin, KeyHashFromTheSampleOrFromTheBindingsHook)
{
    struct Case {
        const char* name;
        bool withHook;
        bool sampleHasHash;
        bool keyOnly;
        DDS_Long want;
        QN_UINT8 firstByte;
        int hookCalls;
    };
    const Case cases[] = {
        {"sent with the sample", true, true, false, 0, 0x11, 0},
        {"no hash and no hook", false, false, false, -1, 0, 0},
        {"decoded by the hook", true, false, false, 0, 0x5A, 1},
        {"key-only, decoded by the hook", true, false, true, 0, 0x5A, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Type type(c.withHook);
        Type::hookCalls = 0;
        QN_INT8 bytes[4] = {0, 0, 0, 7};
        OpaqueSample s;
        s.data = c.keyOnly ? nullptr : bytes;
        s.length = c.keyOnly ? 0 : 4;
        s.key = bytes;
        s.keyLength = 4;
        if (c.sampleHasHash) {
            memset(s.keyHash.value, 0x11, 16);
            s.hasKeyHash = true;
        }
        DDS_KeyHash_t h = {};
        EXPECT_EQ(c.want, type.p().m_getKeyHashFunc(&s, nullptr, &h, type.p().m_typeSupport));
        EXPECT_EQ(c.hookCalls, Type::hookCalls);
        if (c.want == 0) {
            EXPECT_EQ(c.firstByte, h.value[0]);
        }
        if (c.hookCalls != 0) {
            EXPECT_EQ(c.keyOnly, Type::hookSawKeyOnly);
        }
    }
}

TEST(OpaqueTypePlugin, KeyOnlyMessageFillsTheKeyBytes)
{
    Type type(false);
    QNDDSTypePlugin& p = type.p();
    QN_INT8 key[4] = {0, 0, 0, 42};
    MessageBlock mb;
    ASSERT_TRUE(MessageBlockInit(&mb, key, sizeof key, nullptr, false));
    mb.m_wrPtr = sizeof key;
    CDRDeserializer cdr;
    CDRDeserializerInitial(&cdr, &mb, false);
    void* sample = p.m_createSampleFunc(nullptr, DDS_BOOLEAN_FALSE, p.m_typeSupport);
    ASSERT_EQ(0, p.m_deserializeKeyFunc(sample, &cdr, nullptr, p.m_typeSupport));
    OpaqueSample* s = static_cast<OpaqueSample*>(sample);
    EXPECT_EQ(0u, s->length);
    ASSERT_EQ(4u, s->keyLength);
    EXPECT_EQ(42, s->key[3]);
    EXPECT_EQ(4u, p.m_getKeySizeFunc(sample, 0, p.m_typeSupport));
    p.m_destroySampleFunc(nullptr, sample, p.m_typeSupport);
}

}  // namespace
