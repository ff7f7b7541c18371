// The status chain above the writer and reader: publisher or subscriber
// listener, else the participant's, with DATA_ON_READERS first for data.
#include <gtest/gtest.h>

#include <string>

#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"

namespace {

struct Calls {
    int pub = 0, dpWriter = 0, sub = 0, dpReader = 0, subDor = 0, dpDor = 0, dpAvail = 0;
};
Calls g;

struct ChainFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    PublisherImpl* pub = nullptr;
    SubscriberImpl* sub = nullptr;
    DataWriterImpl dw;
    DataReaderImpl dr;
    PublisherListenerImpl pubL;
    SubscriberListenerImpl subL;
    DomainParticipantListenerImpl dpL;

    void SetUp() override
    {
        f = omktest::StartQuietFactory("chain");
        ASSERT_NE(nullptr, f);
        dp = DomainParticipantFactoryCreateParticipant(f, 30, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, dp);
        pub = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
        sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, pub);
        ASSERT_NE(nullptr, sub);
        memset(static_cast<void*>(&dw), 0, sizeof(dw));
        memset(static_cast<void*>(&dr), 0, sizeof(dr));
        EntityImplInit(&dw.entity);
        EntityImplInit(&dr.m_base);
        dw.factory = pub;
        dr.m_parent = sub;
        memset(static_cast<void*>(&pubL), 0, sizeof(pubL));
        memset(static_cast<void*>(&subL), 0, sizeof(subL));
        memset(static_cast<void*>(&dpL), 0, sizeof(dpL));
        g = Calls();
    }
    void TearDown() override
    {
        DomainParticipantSetListener(dp, nullptr, 0);
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }
};

TEST_F(ChainFixture, WriterStatusMatrix)
{
    struct Case {
        bool pubMask, pubCb, dpMask, dpCb;
        int pubCalls, dpCalls;
        bool bitCleared;
        int result;
    } cases[] = {
        {true, true, true, true, 1, 0, true, 0},
        {true, false, true, true, 0, 0, false, 0}, // taken without a callback: the chain ends, the bit stays
        {false, false, true, true, 0, 1, true, 0},
        {false, false, true, false, 0, 0, false, 0},
        {false, true, false, true, 0, 0, false, -1},
    };
    int i = 0;
    for (const Case& c : cases) {
        g = Calls();
        pubL.m_datawriterlistener.on_publication_matched =
            c.pubCb ? +[](DataWriterImpl*, DDS_PublicationMatchedStatus*) { g.pub++; } : nullptr;
        dpL.m_publisherlistener.m_datawriterlistener.on_publication_matched =
            c.dpCb ? +[](DataWriterImpl*, DDS_PublicationMatchedStatus*) { g.dpWriter++; } : nullptr;
        PublisherSetListener(pub, &pubL, c.pubMask ? DDS_PUBLICATION_MATCHED_STATUS : 0);
        DomainParticipantSetListener(dp, &dpL, c.dpMask ? DDS_PUBLICATION_MATCHED_STATUS : 0);
        dw.entity.m_statusMask = DDS_PUBLICATION_MATCHED_STATUS;
        dw.publicationMatchedStatus.total_count_change = 1;
        dw.publicationMatchedStatus.current_count_change = 1;
        EXPECT_EQ(c.result, PublisherInfoDataWriterPlainStatus(pub, &dw, DDS_PUBLICATION_MATCHED_STATUS)) << i;
        EXPECT_EQ(c.pubCalls, g.pub) << i;
        EXPECT_EQ(c.dpCalls, g.dpWriter) << i;
        EXPECT_EQ(c.bitCleared, (dw.entity.m_statusMask & DDS_PUBLICATION_MATCHED_STATUS) == 0) << i;
        EXPECT_EQ(c.bitCleared ? 0 : 1, dw.publicationMatchedStatus.current_count_change) << i;
        i++;
    }
    PublisherSetListener(pub, nullptr, 0);
}

TEST_F(ChainFixture, ReaderStatusMatrix)
{
    struct Case {
        bool subMask, subCb, dpMask, dpCb;
        int subCalls, dpCalls;
        bool bitCleared;
        int result;
    } cases[] = {
        {true, true, true, true, 1, 0, true, 0},
        {true, false, true, true, 0, 0, true, 0}, // a reader's bit goes once a level takes it
        {false, false, true, true, 0, 1, true, 0},
        {false, false, false, true, 0, 0, false, -1},
    };
    int i = 0;
    for (const Case& c : cases) {
        g = Calls();
        subL.m_datareaderlistener.on_sample_lost = c.subCb ? +[](DataReaderImpl*, DDS_SampleLostStatus*) { g.sub++; }
                                                           : nullptr;
        dpL.m_subscriberlistener.m_datareaderlistener.on_sample_lost =
            c.dpCb ? +[](DataReaderImpl*, DDS_SampleLostStatus*) { g.dpReader++; } : nullptr;
        SubscriberSetListener(sub, &subL, c.subMask ? DDS_SAMPLE_LOST_STATUS : 0);
        DomainParticipantSetListener(dp, &dpL, c.dpMask ? DDS_SAMPLE_LOST_STATUS : 0);
        dr.m_base.m_statusMask = DDS_SAMPLE_LOST_STATUS;
        EXPECT_EQ(c.result, SubscriberImplInfoDataReaderPlainStatus(sub, &dr, DDS_SAMPLE_LOST_STATUS)) << i;
        EXPECT_EQ(c.subCalls, g.sub) << i;
        EXPECT_EQ(c.dpCalls, g.dpReader) << i;
        EXPECT_EQ(c.bitCleared, (dr.m_base.m_statusMask & DDS_SAMPLE_LOST_STATUS) == 0) << i;
        i++;
    }
    SubscriberSetListener(sub, nullptr, 0);
}

TEST_F(ChainFixture, DataOnReadersComesFirstAndSuppressesDataAvailable)
{
    subL.m_on_data_on_readers = [](SubscriberImpl*) { g.subDor++; };
    dpL.m_subscriberlistener.m_on_data_on_readers = [](SubscriberImpl*) { g.dpDor++; };
    dpL.m_subscriberlistener.m_datareaderlistener.on_data_available = [](DataReaderImpl*) { g.dpAvail++; };
    StatusConditionSetEnabledStatuses(&sub->m_base.m_statusCondition, DDS_DATA_ON_READERS_STATUS);

    SubscriberSetListener(sub, &subL, DDS_DATA_ON_READERS_STATUS);
    DomainParticipantSetListener(dp, &dpL, DDS_DATA_ON_READERS_STATUS | DDS_DATA_AVAILABLE_STATUS);
    EXPECT_EQ(0, SubscriberImplDataOnDataReader(sub, &dr));
    EXPECT_EQ(1, g.subDor);
    EXPECT_EQ(0, g.dpDor);
    EXPECT_TRUE(StatusConditionGetTriggerVal(&sub->m_base.m_statusCondition));
    EXPECT_EQ(0, sub->m_base.m_statusMask & DDS_DATA_ON_READERS_STATUS);

    SubscriberSetListener(sub, &subL, 0);
    EXPECT_EQ(0, SubscriberImplDataOnDataReader(sub, &dr));
    EXPECT_EQ(1, g.dpDor);

    // Nobody takes DATA_ON_READERS: DATA_AVAILABLE reaches the participant.
    DomainParticipantSetListener(dp, &dpL, DDS_DATA_AVAILABLE_STATUS);
    EXPECT_EQ(1, SubscriberImplDataOnDataReader(sub, &dr));
    dr.m_base.m_statusMask = DDS_DATA_AVAILABLE_STATUS;
    EXPECT_EQ(0, SubscriberImplInfoDataReaderPlainStatus(sub, &dr, DDS_DATA_AVAILABLE_STATUS));
    EXPECT_EQ(1, g.dpAvail);
    EXPECT_EQ(0, dr.m_base.m_statusMask & DDS_DATA_AVAILABLE_STATUS);
    EXPECT_EQ(0, dp->m_base.m_statusMask & DDS_DATA_ON_READERS_STATUS);
    SubscriberSetListener(sub, nullptr, 0);
}

}  // namespace
