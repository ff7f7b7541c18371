/*
 * Checks the wire form, key hash and sequence operations of the participant liveliness message.
 * The helpers build messages with a known prefix, and the first tests send them through serialize
 * and deserialize, including input split at awkward offsets or ending too early. The sequence
 * tests then follow who owns the extra data: appending gives an element its own buffer, while
 * copying and assigning sequences leave elements of both pointing to one buffer. Cleanup order
 * matters there, as shared extra data must be released through one sequence only, before that
 * sequence is finalized.
 */
#include "ParticipantMessageData.h"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "RtpsTestSupport.h"

namespace {

using rtpstest::Bytes;
using rtpstest::hex;
using rtpstest::In;
using rtpstest::Out;

// Builds a message with empty extra data. The caller owns the result and finalizes m_extraData
// once it has been filled.
ParticipantMessageData message(const QN_UINT8 kind[4])
{
    ParticipantMessageData m;
    // The zeroing has to come before the sequence is initialized, or it would wipe what the
    // initializer set.
    memset((void*)&m, 0, sizeof m);
    DDS_CharSeq_initialize(&m.m_extraData);
    // On a little-endian host the first word lies in memory as 0d 0c 0b 0a, which is how the
    // expected bytes below begin.
    m.m_participantGuidPrefix = {0x0a0b0c0d, 0x01020304, 0x11223344};
    memcpy(m.m_kind, kind, 4);
    return m;
}

}  // namespace

TEST(ParticipantMessageData, TwentyBytesWithALittleEndianCountInEitherOrder)
{
    ParticipantMessageData m = message(PARTICIPANT_MESSAGE_DATA_KIND_AUTOMATIC_LIVELINESS_UPDATE);
    for (bool le : {true, false}) {
        Out out;
        ASSERT_EQ(ParticipantMessageDataSerialize(&m, &out.mb, le, nullptr), 0);
        // Twelve prefix bytes, four of kind and four of count make 20. The bytes are the same for
        // both values of le, so the flag does not reach these fields.
        EXPECT_EQ(out.bytes(), hex("0d0c0b0a 04030201 44332211 00000001 00000000"));
    }
    EXPECT_EQ(ParticipantMessageDataGetSerializedSampleSize(&m, 3, nullptr), 20u);
    const char extra[3] = {7, 8, 9};
    DDS_CharSeq_from_array(&m.m_extraData, extra, 3);
    Out out;
    ASSERT_EQ(ParticipantMessageDataSerialize(&m, &out.mb, false, nullptr), 0);
    // The count is written as 03000000 although le is false here. A count that followed the flag
    // would read 00000003.
    EXPECT_EQ(out.bytes(), hex("0d0c0b0a 04030201 44332211 00000001 03000000 070809"));
    // In these 23 bytes, offset 14 splits the kind (bytes 12 to 15) and 18 splits the count (bytes
    // 16 to 19). The first value lies far beyond the end, so no split falls inside the data.
    for (size_t cut : {size_t(-1), size_t(14), size_t(18)}) {
        In in(out.bytes(), cut);
        ParticipantMessageData* back = ParticipantMessageDataCreateSample(nullptr, false, nullptr);
        ASSERT_EQ(ParticipantMessageDataDeserialize(back, in.first(), false, nullptr), 0);
        EXPECT_EQ(memcmp(&back->m_participantGuidPrefix, &m.m_participantGuidPrefix, 12), 0);
        EXPECT_EQ(memcmp(back->m_kind, m.m_kind, 4), 0);
        ASSERT_EQ(DDS_CharSeq_get_length(&back->m_extraData), 3u);
        EXPECT_EQ(*DDS_CharSeq_get_reference(&back->m_extraData, 2), 9);
        ParticipantMessageDataDestroySample(nullptr, back, nullptr);
    }
    DDS_CharSeq_finalize(&m.m_extraData);
}

TEST(ParticipantMessageData, ShortOrOverlongInputFails)
{
    const char* cases[] = {
        "0d0c0b0a 04030201 44332211 00000001",          // no count
        "0d0c0b0a 04030201 44332211 00000001 05000000 0102",  // count beyond the data
        "0d0c0b0a 04030201 44332211 00000001 ffffff7f",       // a count that must not size anything
        "0d0c0b0a 04030201",
    };
    for (const char* c : cases) {
        In in(hex(c));
        // Each case gets a new sample, which is destroyed even though the read fails, so a failed
        // read must leave it in a state that can be destroyed.
        ParticipantMessageData* s = ParticipantMessageDataCreateSample(nullptr, false, nullptr);
        // The third input claims 0x7fffffff bytes with none behind them. The count has to be held
        // against the remaining input before it is used as a size.
        EXPECT_EQ(ParticipantMessageDataDeserialize(s, in.first(), true, nullptr), -1) << c;
        ParticipantMessageDataDestroySample(nullptr, s, nullptr);
    }
}

TEST(ParticipantMessageData, BothKindsOfOneParticipantShareTheKeyHash)
{
    ParticipantMessageData a = message(PARTICIPANT_MESSAGE_DATA_KIND_AUTOMATIC_LIVELINESS_UPDATE);
    ParticipantMessageData b = message(PARTICIPANT_MESSAGE_DATA_KIND_MANUAL_LIVELINESS_UPDATE);
    DDS_InstanceHandle_t ha, hb;
    ASSERT_EQ(ParticipantMessageDataGetKeyHash(&a, nullptr, &ha, nullptr), 0);
    ASSERT_EQ(ParticipantMessageDataGetKeyHash(&b, nullptr, &hb, nullptr), 0);
    EXPECT_TRUE(ha == hb);
    // The hash is the 12 prefix bytes followed by four zeros. The kind is left out, which is why
    // the automatic and manual messages give equal handles.
    EXPECT_EQ(Bytes(ha.value, ha.value + 16), hex("0d0c0b0a 04030201 44332211 00000000"));
    // This handle starts uninitialized, so the failing call itself has to clear valid; returning
    // -1 alone would not be enough.
    DDS_InstanceHandle_t nil;
    EXPECT_EQ(ParticipantMessageDataGetKeyHash(nullptr, nullptr, &nil, nullptr), -1);
    EXPECT_EQ(nil.valid, 0);
    DDS_CharSeq_finalize(&a.m_extraData);
    DDS_CharSeq_finalize(&b.m_extraData);
}

namespace {

// A message of the participant with the given last prefix word, holding extra.
ParticipantMessageData withExtra(QN_UINT32 word, const std::vector<char>& extra)
{
    ParticipantMessageData m = message(PARTICIPANT_MESSAGE_DATA_KIND_MANUAL_LIVELINESS_UPDATE);
    // Replacing the last prefix word gives each message a number by which the tests recognise it
    // after a copy.
    m.m_participantGuidPrefix.m_participantId = word;
    DDS_CharSeq_from_array(&m.m_extraData, extra.data(), (DDS_ULong)extra.size());
    return m;
}

// Copies the extra data into a vector so that it can be compared by value; an empty sequence gives
// an empty vector.
std::vector<char> extraOf(const ParticipantMessageData& m)
{
    std::vector<char> v(DDS_CharSeq_get_length(&m.m_extraData));
    for (size_t i = 0; i < v.size(); ++i) v[i] = *DDS_CharSeq_get_reference(&m.m_extraData, (DDS_ULong)i);
    return v;
}

}  // namespace

// Appending assigns: the element holds its own extra data. Copy and
// assignment copy bytes, so the copies' elements share the source's extra
// data (its owner releases it once).
TEST(ParticipantMessageDataSeq, AppendAssignsWhileCopyAndAssignmentShare)
{
    ParticipantMessageData a = withExtra(1, {1, 2, 3});
    ParticipantMessageData b = withExtra(2, {});
    ParticipantMessageDataSeq src;
    ParticipantMessageDataSeq_initialize(&src);
    ASSERT_TRUE(ParticipantMessageDataSeq_set_maximum(&src, 2));
    ASSERT_TRUE(ParticipantMessageDataSeq_append(&src, &a));
    ASSERT_TRUE(ParticipantMessageDataSeq_append(&src, &b));
    const ParticipantMessageData* e0 = ParticipantMessageDataSeq_get_reference(&src, 0);
    // Different buffers prove that appending made a deep copy. Without that, finalizing a on the
    // next line would leave e0 pointing to released memory.
    EXPECT_NE(DDS_CharSeq_get_contiguous_buffer(&a.m_extraData), DDS_CharSeq_get_contiguous_buffer(&e0->m_extraData));
    DDS_CharSeq_finalize(&a.m_extraData);  // the element lives on with its own
    DDS_CharSeq_finalize(&b.m_extraData);
    EXPECT_EQ((std::vector<char>{1, 2, 3}), extraOf(*e0));

    ParticipantMessageDataSeq copied, assigned;
    ParticipantMessageDataSeq_initialize(&copied);
    ParticipantMessageDataSeq_initialize(&assigned);
    ASSERT_EQ(&copied, ParticipantMessageDataSeq_copy(&copied, &src));
    // Standard output is captured because a failed assignment reports itself there; a successful
    // one and a self-assignment must both print nothing.
    testing::internal::CaptureStdout();
    assigned = src;
    ParticipantMessageDataSeq& same = assigned;
    assigned = same;  // nothing happens, nothing is said
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    for (ParticipantMessageDataSeq* s : {&copied, &assigned}) {
        ASSERT_EQ(2u, ParticipantMessageDataSeq_get_length(s));
        EXPECT_EQ(0, ParticipantMessageDataSeq_compare(s, &src));
        const ParticipantMessageData* c0 = ParticipantMessageDataSeq_get_reference(s, 0);
        const ParticipantMessageData* c1 = ParticipantMessageDataSeq_get_reference(s, 1);
        // The elements themselves have separate storage; only the extra data buffer inside them is
        // common to source and copy.
        EXPECT_NE(e0, c0);
        EXPECT_EQ(1u, c0->m_participantGuidPrefix.m_participantId);
        EXPECT_EQ(0, memcmp(c0->m_kind, PARTICIPANT_MESSAGE_DATA_KIND_MANUAL_LIVELINESS_UPDATE, 4));
        EXPECT_EQ(DDS_CharSeq_get_contiguous_buffer(&e0->m_extraData),
                  DDS_CharSeq_get_contiguous_buffer(&c0->m_extraData));
        EXPECT_EQ(2u, c1->m_participantGuidPrefix.m_participantId);
        EXPECT_TRUE(extraOf(*c1).empty());
    }
    // Finalising releases element buffers only; the extra data goes once.
    for (DDS_ULong i = 0; i < 2; ++i) {
        // This must happen while src still holds its elements. Afterwards the elements of copied
        // and assigned point to released extra data, so those two may only be finalized, not read.
        DDS_CharSeq_finalize(&ParticipantMessageDataSeq_get_reference(&src, i)->m_extraData);
    }
    EXPECT_TRUE(ParticipantMessageDataSeq_finalize(&src));
    EXPECT_TRUE(ParticipantMessageDataSeq_finalize(&copied));
    EXPECT_TRUE(ParticipantMessageDataSeq_finalize(&assigned));
}

// copy_no_alloc copies bytes: its elements share the source's extra data.
TEST(ParticipantMessageDataSeq, CopyNoAllocSharesTheExtraData)
{
    ParticipantMessageData a = withExtra(7, {4, 5});
    ParticipantMessageDataSeq src, dst;
    ParticipantMessageDataSeq_initialize(&src);
    ParticipantMessageDataSeq_initialize(&dst);
    ASSERT_TRUE(ParticipantMessageDataSeq_set_maximum(&src, 1));
    ASSERT_TRUE(ParticipantMessageDataSeq_append(&src, &a));
    // The copy below does not allocate, so dst needs room for the one element beforehand.
    ASSERT_TRUE(ParticipantMessageDataSeq_set_maximum(&dst, 1));
    ASSERT_TRUE(ParticipantMessageDataSeq_copy_no_alloc(&dst, &src));
    EXPECT_EQ(DDS_CharSeq_get_contiguous_buffer(&ParticipantMessageDataSeq_get_reference(&src, 0)->m_extraData),
              DDS_CharSeq_get_contiguous_buffer(&ParticipantMessageDataSeq_get_reference(&dst, 0)->m_extraData));
    EXPECT_EQ(0, ParticipantMessageDataSeq_compare(&dst, &src));
    // Two buffers are released here, the element's and then a's own, since the append made a
    // second one. The element of dst is left out because it shares the first.
    DDS_CharSeq_finalize(&ParticipantMessageDataSeq_get_reference(&src, 0)->m_extraData);
    DDS_CharSeq_finalize(&a.m_extraData);
    ParticipantMessageDataSeq_finalize(&src);
    ParticipantMessageDataSeq_finalize(&dst);
}

// A copy into a sequence on loan too small for the source fails: the
// assignment says so on standard output and leaves the loan as it was.
TEST(ParticipantMessageDataSeq, AssignmentReportsAFailedCopy)
{
    ParticipantMessageData a = withExtra(1, {9});
    // The number 3 marks the lent element; the source elements carry 1, so an overwrite would be
    // visible.
    ParticipantMessageData lent[1] = {withExtra(3, {})};
    ParticipantMessageDataSeq src, dst;
    ParticipantMessageDataSeq_initialize(&src);
    ParticipantMessageDataSeq_initialize(&dst);
    ASSERT_TRUE(ParticipantMessageDataSeq_set_maximum(&src, 2));
    ASSERT_TRUE(ParticipantMessageDataSeq_append(&src, &a));
    ASSERT_TRUE(ParticipantMessageDataSeq_append(&src, &a));
    // The loan has room for one element and src holds two. The array belongs to this function, so
    // dst cannot replace it with a larger one.
    ASSERT_TRUE(ParticipantMessageDataSeq_loan_contiguous(&dst, lent, 1, 1));
    testing::internal::CaptureStdout();
    dst = src;
    EXPECT_EQ("Seq_copy failed.\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(lent, ParticipantMessageDataSeq_get_contiguous_buffer(&dst));
    EXPECT_EQ(1u, ParticipantMessageDataSeq_get_length(&dst));
    // The number is still 3, so the failed copy did not write even the first element that would
    // have fitted.
    EXPECT_EQ(3u, lent[0].m_participantGuidPrefix.m_participantId);
    // The loan is returned before dst is finalized, as the lent array is on the stack and is not
    // the sequence's to free.
    EXPECT_TRUE(ParticipantMessageDataSeq_unloan(&dst));
    // Appending a twice made two separate copies of its extra data. Each is released here, and a's
    // own buffer after the loop.
    for (DDS_ULong i = 0; i < 2; ++i) {
        DDS_CharSeq_finalize(&ParticipantMessageDataSeq_get_reference(&src, i)->m_extraData);
    }
    DDS_CharSeq_finalize(&a.m_extraData);
    DDS_CharSeq_finalize(&lent[0].m_extraData);
    ParticipantMessageDataSeq_finalize(&src);
    ParticipantMessageDataSeq_finalize(&dst);
}
