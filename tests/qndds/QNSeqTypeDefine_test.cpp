/*
 * Pins the byte layout and the copy semantics of the DDS sequence helpers. Encoding tests
 * serialize a sequence into an Out, compare the bytes with a hex literal, then usually feed those
 * bytes through an In to the matching decoder. Both wrappers lend their own vector to a
 * MessageBlock, so the block's read and write positions are the state the codecs share with the
 * test. The later tests turn to malformed input, buffers that are too small, and who owns strings
 * and locator buffers after a copy.
 */
#include "QNSeqTypeDefine.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "MessageBlock.h"
#include "WireTestSupport.h"

namespace {

using wiretest::Bytes;
using wiretest::hex;

// A block with room to write, starting after `offset` bytes already there.
struct Out {
    std::vector<QN_INT8> buf;
    MessageBlock block;
    QN_UINT32 start;

    // The 0x77 fill makes padding visible: a codec that skipped pad bytes without writing zeros
    // would leave 77 in the output and miss the expected hex.
    explicit Out(size_t size = 256, QN_UINT32 offset = 0) : buf(size, 0x77), start(offset)
    {
        MessageBlockInit(&block, buf.data(), static_cast<QN_UINT32>(size), NULL, false);
        // Both positions move together, so the block starts with nothing to read and writing
        // begins at the offset.
        block.m_wrPtr = offset;
        block.m_rdPtr = offset;
    }
    // Returns what was written since start, leaving out the offset bytes. The write position is an
    // index into buf.
    Bytes bytes() const
    {
        const QN_UINT8* p = reinterpret_cast<const QN_UINT8*>(buf.data());
        return Bytes(p + start, p + block.m_wrPtr);
    }
};

// A block already filled with data to decode. It works on the storage of buf, so buf must stay
// alive and unresized while the block is in use.
struct In {
    std::vector<QN_INT8> buf;
    MessageBlock block;

    explicit In(const Bytes& data) : buf(data.begin(), data.end())
    {
        // Empty input still gets one byte of storage, so the block has a real buffer. The write
        // position below uses data.size(), not buf.size(), so that spare byte never counts as
        // readable.
        if (buf.empty()) {
            buf.push_back(0);
        }
        MessageBlockInit(&block, buf.data(), static_cast<QN_UINT32>(buf.size()), NULL, false);
        block.m_wrPtr = static_cast<QN_UINT32>(data.size());
    }
};

// Builds a property that borrows its strings: owned stays false, and the const_cast is there only
// to fit the field type. Don't write through name or value.
DDS_Property_t prop(const char* name, const char* value, bool propagate)
{
    DDS_Property_t p;
    PropertyInitialize(&p, NULL, 0);
    p.name = const_cast<char*>(name);
    p.value = const_cast<char*>(value);
    p.propagate = propagate ? 1 : 0;
    return p;
}

TEST(QNSeqTypeDefine, PropertyABIsEighteenBytesInBothOrders)
{
    DDS_PropertySeq seq;
    DDS_Property_t p = prop("a", "b", true);
    ASSERT_TRUE(seq.append_autosize(p));
    struct Case {
        bool little;
        const char* bytes;
    };
    // Traced: count 4, name length 4, "a" with its NUL 2, padding 2, value length 4, "b" with its
    // NUL 2, which makes 18. Nothing pads the end after the last value.
    const Case cases[] = {{false, "00000001 00000002 6100 0000 00000002 6200"},
                          {true, "01000000 02000000 6100 0000 02000000 6200"}};
    for (const Case& c : cases) {
        Out out;
        ASSERT_TRUE(PropertySeqSerialize(&seq, &out.block, c.little));
        EXPECT_EQ(hex(c.bytes), out.bytes());
        EXPECT_EQ(18u, PropertySeqGetSerializeSize(&seq));

        In in(out.bytes());
        DDS_PropertySeq back;
        ASSERT_TRUE(PropertySeqDeserialize(&back, &in.block, c.little));
        // Must be an ASSERT, because the lines below index element 0.
        ASSERT_EQ(1u, back.length());
        EXPECT_STREQ("a", back[0].name);
        EXPECT_STREQ("b", back[0].value);
        // The encoding has no propagate field, so the true set on the source does not come back.
        // The decoded strings belong to the new element.
        EXPECT_FALSE(back[0].propagate);
        EXPECT_TRUE(back[0].owned);
    }
}

TEST(QNSeqTypeDefine, OnlyPropagatedEntriesAreCountedAndSized)
{
    DDS_PropertySeq seq;
    DDS_Property_t entries[] = {prop("hidden", "x", false), prop("name", "value", true), prop("h2", "yy", false)};
    for (auto& e : entries) {
        ASSERT_TRUE(seq.append_autosize(e));
    }
    // Padding is counted from the codec's first byte, wherever the block is.
    for (QN_UINT32 offset : {0u, 3u}) {
        Out out(256, offset);
        ASSERT_TRUE(PropertySeqSerialize(&seq, &out.block, false));
        Bytes b = out.bytes();
        ASSERT_GE(b.size(), 4u);
        EXPECT_EQ(hex("00000001"), Bytes(b.begin(), b.begin() + 4));
        EXPECT_EQ(PropertySeqGetSerializeSize(&seq), b.size());
        EXPECT_EQ(hex("00000001 00000005 6e616d6500 000000 00000006 76616c756500"), b);
    }
}

TEST(QNSeqTypeDefine, BinaryPropertiesRoundTripWithBothFlagsSet)
{
    DDS_BinaryPropertySeq seq;
    DDS_BinaryProperty_t e;
    BinaryPropertyInitialize(&e, NULL, 0);
    char name[] = "key";
    e.name = name;
    DDS_Octet oct[] = {1, 2, 3};
    ASSERT_TRUE(DDS_OctetSeq_from_array(&e.value, oct, 3));
    e.propagate = 1;
    ASSERT_TRUE(seq.append_autosize(e));
    // The name is a stack array, so it is detached before finalizing; only the octets, which the
    // sequence allocated, are left to release.
    e.name = NULL;
    BinaryPropertyFinalize(&e, NULL, 0);

    Out out;
    ASSERT_TRUE(BinaryPropertySeqSerialize(&seq, &out.block, false));
    EXPECT_EQ(hex("00000001 00000004 6b657900 00000003 010203"), out.bytes());
    EXPECT_EQ(out.bytes().size(), BinaryPropertySeqGetSerializeSize(&seq));

    In in(out.bytes());
    // Unlike the plain property decoder, this one sets propagate on what it reads.
    DDS_BinaryPropertySeq back;
    ASSERT_TRUE(BinaryPropertySeqDeserialize(&back, &in.block, false));
    ASSERT_EQ(1u, back.length());
    EXPECT_STREQ("key", back[0].name);
    EXPECT_TRUE(back[0].propagate);
    EXPECT_TRUE(back[0].owned);
    EXPECT_EQ(0, DDS_OctetSeq_compare(&seq[0].value, &back[0].value));
}

TEST(QNSeqTypeDefine, ByteSequencesEncodeLengthThenOctets)
{
    DDS_CharSeq empty;
    Out out;
    ASSERT_TRUE(QNINT8SeqSerialize(&empty, &out.block, false));
    EXPECT_EQ(hex("00000000"), out.bytes());
    In in(out.bytes());
    DDS_CharSeq back(4);
    // The target starts with length 2, so a decoder that left the old length alone on a zero count
    // would be caught.
    ASSERT_TRUE(back.length(2));
    ASSERT_TRUE(QNINT8SeqDeserialize(&back, &in.block, false));
    EXPECT_EQ(0u, back.length());

    DDS_OctetSeq oct;
    DDS_Octet data[] = {0xaa, 0xbb};
    ASSERT_TRUE(oct.from_array(data, 2));
    for (bool little : {false, true}) {
        Out o;
        // Byte order affects the length field only; the octets keep their order.
        ASSERT_TRUE(QNUINT8SeqSerialize(&oct, &o.block, little));
        EXPECT_EQ(hex(little ? "02000000 aabb" : "00000002 aabb"), o.bytes());
        In i(o.bytes());
        DDS_OctetSeq got;
        ASSERT_TRUE(QNUINT8SeqDeserialize(&got, &i.block, little));
        EXPECT_EQ(0, got.compare(oct));
    }
}

TEST(QNSeqTypeDefine, StringSequenceGoldenBytesAndSize)
{
    DDS_StringSeq seq;
    DDS_String texts[] = {const_cast<char*>("ab"), const_cast<char*>("c")};
    ASSERT_TRUE(seq.from_array(texts, 2));
    // 4 for the count, 4 + 3 for "ab" with its NUL, 1 pad byte to reach 12, then 4 + 2 for "c".
    EXPECT_EQ(18u, QNStringSeqGetSerializeSize(&seq));
    for (bool little : {false, true}) {
        Out out;
        ASSERT_TRUE(QNStringSeqSerialize(&seq, &out.block, little));
        EXPECT_EQ(hex(little ? "02000000 03000000 616200 00 02000000 6300"
                             : "00000002 00000003 616200 00 00000002 6300"),
                  out.bytes());
        In in(out.bytes());
        DDS_StringSeq back;
        ASSERT_TRUE(QNStringSeqDeserialize(&back, &in.block, little));
        EXPECT_EQ(0, back.compare(seq));
    }
    DDS_StringSeq none;
    EXPECT_EQ(4u, QNStringSeqGetSerializeSize(&none));
    Out out;
    ASSERT_TRUE(QNStringSeqSerialize(&none, &out.block, false));
    EXPECT_EQ(hex("00000000"), out.bytes());
}

// Counts and lengths from the wire are checked against the bytes there.
TEST(QNSeqTypeDefine, DecodersRefuseMalformedInput)
{
    struct Case {
        const char* name;
        std::function<bool(MessageBlock*)> decode;
        const char* input;
    };
    // The lambdas capture these by reference, so several cases decode into the same sequence,
    // whatever an earlier refusal left in it.
    DDS_StringSeq ss;
    DDS_CharSeq cs;
    DDS_PropertySeq ps;
    DDS_BinaryPropertySeq bs;
    // Inputs are big-endian. For example, 40000000 announces 1073741824 strings with 6 bytes
    // following, and 00001000 announces 4096 octets with one present. In the case without NUL the
    // length 2 fits, but the last byte is 62, not zero.
    const Case cases[] = {
        {"string element of length 0", [&](MessageBlock* b) { return QNStringSeqDeserialize(&ss, b, false); },
         "00000001 00000000"},
        {"string count past the data", [&](MessageBlock* b) { return QNStringSeqDeserialize(&ss, b, false); },
         "40000000 00000002 6100"},
        {"string without NUL", [&](MessageBlock* b) { return QNStringSeqDeserialize(&ss, b, false); },
         "00000001 00000002 6162"},
        {"string length past the data", [&](MessageBlock* b) { return QNStringSeqDeserialize(&ss, b, false); },
         "00000001 7fffffff 6100"},
        {"octets past the data", [&](MessageBlock* b) { return QNINT8SeqDeserialize(&cs, b, false); },
         "ffffff00 01"},
        {"property count past the data", [&](MessageBlock* b) { return PropertySeqDeserialize(&ps, b, false); },
         "10000000 00000002 6100 0000"},
        {"property value missing", [&](MessageBlock* b) { return PropertySeqDeserialize(&ps, b, false); },
         "00000001 00000002 6100 0000 00000005 62"},
        {"binary octets past the data",
         [&](MessageBlock* b) { return BinaryPropertySeqDeserialize(&bs, b, false); },
         "00000001 00000002 6100 0000 00001000 01"},
    };
    for (const Case& c : cases) {
        In in(hex(c.input));
        EXPECT_FALSE(c.decode(&in.block)) << c.name;
    }

    // Every strict prefix of a valid encoding fails cleanly.
    DDS_PropertySeq seq;
    DDS_Property_t p = prop("name", "value", true);
    ASSERT_TRUE(seq.append_autosize(p));
    Out out;
    ASSERT_TRUE(PropertySeqSerialize(&seq, &out.block, true));
    Bytes full = out.bytes();
    // The full encoding is 26 bytes, so n runs from 0, an empty block, to 25, where just the
    // value's closing NUL is missing.
    for (size_t n = 0; n < full.size(); ++n) {
        In in(Bytes(full.begin(), full.begin() + static_cast<long>(n)));
        DDS_PropertySeq back;
        EXPECT_FALSE(PropertySeqDeserialize(&back, &in.block, true)) << n;
    }
}

TEST(QNSeqTypeDefine, EncodingThatDoesNotFitFails)
{
    DDS_StringSeq seq;
    DDS_String texts[] = {const_cast<char*>("abcdefgh")};
    ASSERT_TRUE(seq.from_array(texts, 1));
    // The string needs 4 + 4 + 9 = 17 bytes. In 10, the count and length fit and the text does
    // not, so the failure comes partway through.
    Out out(10);
    EXPECT_FALSE(QNStringSeqSerialize(&seq, &out.block, false));
    DDS_PropertySeq ps;
    // Even an empty sequence needs 4 bytes for its count.
    Out tiny(3);
    EXPECT_FALSE(PropertySeqSerialize(&ps, &tiny.block, false));
}

TEST(QNSeqTypeDefine, PropertyCopyOwnsItsStringsAndIgnoresSelf)
{
    DDS_Property_t src = prop("n", "v", true);
    // Copying onto itself succeeds and changes nothing: the strings stay borrowed, as owned shows.
    EXPECT_EQ(0, PropertyCopy(&src, &src, NULL));
    EXPECT_FALSE(src.owned);
    DDS_Property_t dst;
    PropertyInitialize(&dst, NULL, 0);
    ASSERT_EQ(0, PropertyCopy(&dst, &src, NULL));
    EXPECT_TRUE(dst.owned);
    EXPECT_TRUE(dst.propagate);
    EXPECT_NE(src.name, dst.name);
    EXPECT_STREQ("v", dst.value);
    ASSERT_EQ(0, PropertyCopy(&dst, &src, NULL));  // replaces its own strings
    PropertyFinalize(&dst, NULL, 0);
    EXPECT_EQ(nullptr, dst.name);
    EXPECT_FALSE(dst.owned);

    DDS_PropertySeq a;
    ASSERT_TRUE(a.append_autosize(src));
    DDS_PropertySeq b(a);
    ASSERT_EQ(1u, b.length());
    EXPECT_STREQ("n", b[0].name);
    // The text is equal, but each record holds pointers to its own strings, so the bytes differ.
    // Don't use compare to test properties for equal content.
    EXPECT_NE(0, a.compare(b));  // records compare by bytes
}

TEST(QNSeqTypeDefine, SendStatusStartsEmptyAndCopiesItsLocators)
{
    DDS_PublicationSendStatus st;
    // Filled with junk first, so the checks below pass only if the initializer sets these fields
    // itself.
    memset(static_cast<void*>(&st), 0x5a, sizeof(st));
    ASSERT_EQ(0, PublicationSendStatusInitialize(&st, NULL, 0));
    EXPECT_FALSE(st.subscription_handle.valid);
    EXPECT_TRUE(st.subscription_handle == DDS_HANDLE_NIL_NATIVE);
    EXPECT_EQ(0u, st.send_locators.length());

    DDS_PublicationSendLocator loc = {DDS_TRANSPORT_KIND_UDPv4, {127, 0, 0, 1}, 7400, DDS_LOCATOR_STATUS_SENDED, 0};
    ASSERT_TRUE(st.send_locators.append_autosize(loc));
    // Makes the handle differ from the nil one, so the equality check on the copy can't pass on a
    // default value.
    st.subscription_handle.valid = 1;
    st.subscription_handle.value[0] = 9;

    DDS_PublicationSendStatusSeq seq;
    ASSERT_TRUE(seq.append_autosize(st));
    DDS_PublicationSendStatusSeq copy(seq);
    ASSERT_EQ(1u, copy.length());
    EXPECT_TRUE(copy[0].subscription_handle == st.subscription_handle);
    ASSERT_EQ(1u, copy[0].send_locators.length());
    EXPECT_EQ(7400u, copy[0].send_locators[0].locator_port);
    // The copy must be deep: with a shared buffer, releasing one sequence would leave the other
    // pointing at freed locators.
    EXPECT_NE(seq[0].send_locators._contiguousBuffer, copy[0].send_locators._contiguousBuffer);
    PublicationSendStatusFinalize(&st, NULL, 0);
    EXPECT_EQ(16777216, static_cast<int>(DDS_TRANSPORT_KIND_SHMEM));
}

}  // namespace
