// The façade's parts that need no participant: zero-copy byte buffers,
// byte wrapping, argument checks, and the sustained twins' results.
#include <gtest/gtest.h>

#include <pthread.h>

#include "FactorySupport.h"
#include "QNDDSCppSimpleInterface.h"

namespace {

// Exercises the façade calls that can be answered without a participant, or that must fail for
// lack of one. Buffers made by one façade are also released through the other, and a lent byte
// buffer is unloaned by hand. Unpublishing and unsubscribing with null must give the same code
// from DDSIF and DDSIF_SUSTAIN. The last test starts a factory first, so its errors come from the
// empty domain, and it ends by finalizing.
TEST(DDSIF, ZeroCopyBytesKeepTheirReservedRoomAndRefuseWhatTheLengthsCannotDescribe)
{
    // 0x7FFFFFFF - 1023 plus the 1024 reserved bytes is 0x80000000, one more than the signed total
    // can hold, so creation must fail. A maximum of 0 is legal and leaves just the reserved part.
    struct Case {
        DDS::ULong maximum;
        bool made;
    } cases[] = {{100, true}, {0, true}, {0x7FFFFFFFu - 1023u, false}, {0xFFFFFFFFu, false}};
    for (const Case& c : cases) {
        DDS_ZeroCopyBytes* s = DDS::DDSIF::ZeroCopyBytesCreate(c.maximum);
        ASSERT_EQ(c.made, s != nullptr) << c.maximum;
        if (s != nullptr) {
            EXPECT_EQ((DDS_Long)c.maximum + 1024, s->totalLength);
            EXPECT_EQ(1024, s->reservedLength);
            EXPECT_EQ((DDS_Long)c.maximum, s->userLength);
            EXPECT_EQ(s->value + 1024, s->userBuffer);
        }
        // For the refused rows this passes null, so the sustained twin must accept it too.
        DDS::DDSIF_SUSTAIN::ZeroCopyBytesDestroy(s);
    }
    DDS::DDSIF::ZeroCopyBytesDestroy(nullptr);
}

TEST(DDSIF, BytesWrapperLendsTheCallersBuffer)
{
    const char text[] = "abcdef";
    DDS_Bytes b;
    ASSERT_EQ(0, DDS::DDSIF::BytesWrapper(b, text, 6));
    EXPECT_EQ(6u, DDS_OctetSeq_get_length(&b.value));
    EXPECT_EQ((const DDS_Octet*)text, DDS_OctetSeq_get_contiguous_buffer(&b.value));
    EXPECT_FALSE(DDS_OctetSeq_has_ownership(&b.value));
    // The bytes belong to the local array, so the sequence has to let go of them and not free
    // them.
    DDS_OctetSeq_unloan(&b.value);
    DDS_Bytes bad;
    EXPECT_EQ(-1, DDS::DDSIF::BytesWrapper(bad, text, -1));
}

TEST(DDSIF, NullArgumentsAreRefusedByBothFacades)
{
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DDS::DDSIF::UnPubTopic(nullptr));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DDS::DDSIF::UnSubTopic(nullptr));
    EXPECT_EQ(nullptr, DDS::DDSIF::PubTopic(nullptr, "t", nullptr, "q", nullptr));
    EXPECT_EQ(nullptr, DDS::DDSIF::SubTopic(nullptr, "t", nullptr, "q", nullptr));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DDS::DDSIF_SUSTAIN::UnPubTopic(nullptr));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DDS::DDSIF_SUSTAIN::UnSubTopic(nullptr));
    // The sustained call puts back the cancellation state it found, enabled or not.
    for (int found : {PTHREAD_CANCEL_ENABLE, PTHREAD_CANCEL_DISABLE}) {
        int old = -1;
        pthread_setcancelstate(found, &old);
        EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DDS::DDSIF_SUSTAIN::UnPubTopic(nullptr));
        // One call both reads the state left behind and enables cancellation again for what runs
        // next.
        pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &old);
        EXPECT_EQ(found, old);
    }
    DDS_Bytes noContent;
    EXPECT_EQ(-1, DDS::DDSIF::BytesWrapper(noContent, nullptr, 3));
}

TEST(DDSIF, ByTopicNameCallsFailWithoutAParticipantInTheDomain)
{
    ASSERT_NE(nullptr, omktest::StartQuietFactory("ddsif"));
    char topic[] = "ddsif";
    EXPECT_EQ(DDS_RETCODE_ERROR, DDS::DDSIF::UnPubTopicWTopicName(159, topic));
    EXPECT_EQ(DDS_RETCODE_ERROR, DDS::DDSIF::UnSubTopicWTopicName(159, topic));
    EXPECT_EQ(DDS_RETCODE_ERROR, DDS::DDSIF::BytesWrite(159, topic, "x", 1));
    DDS_ZeroCopyBytes* s = DDS::DDSIF::ZeroCopyBytesCreate(4);
    EXPECT_EQ(DDS_RETCODE_ERROR, DDS::DDSIF_SUSTAIN::ZeroCopyBytesWrite(159, topic, s));
    // The failed write did not take the buffer over, so the caller still releases it.
    DDS::DDSIF::ZeroCopyBytesDestroy(s);
    EXPECT_EQ(DDS_RETCODE_OK, DDS::DDSIF::Finalize());
}

}  // namespace
