// QoS taken from the factory's XML profiles by the participant, its topics,
// publishers and subscribers, and the factory's libraries written back as XML.
#include <gtest/gtest.h>

#include <string>

#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "QNQosLibrary.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace {

// Each kind carries a value of its own, so that a test sees which QoS was taken.
const char kLibrary[] =
    "<qos_library name=\"L\"><qos_profile name=\"P\">"
    "<participant_qos name=\"d\"><entity_factory><autoenable_created_entities>false</autoenable_created_entities>"
    "</entity_factory></participant_qos>"
    "<topic_qos name=\"t\"><deadline><period><sec>7</sec><nanosec>0</nanosec></period></deadline></topic_qos>"
    "<publisher_qos name=\"p\"><partition><name><element>pp</element></name></partition></publisher_qos>"
    "<subscriber_qos name=\"s\"><partition><name><element>ss</element></name></partition></subscriber_qos>"
    "<datawriter_qos name=\"w\"><deadline><period><sec>5</sec><nanosec>0</nanosec></period></deadline>"
    "</datawriter_qos>"
    "<datareader_qos name=\"r\"><deadline><period><sec>6</sec><nanosec>0</nanosec></period></deadline>"
    "</datareader_qos>"
    "</qos_profile></qos_library>";

// Returns the first partition name as a copy, or an empty string when the list is empty, so that a
// test can compare the result without checking the length first.
std::string firstPartition(const DDS_PartitionQosPolicy& p)
{
    return DDS_StringSeq_get_length(&p.name) == 0 ? "" : *DDS_StringSeq_get_reference(&p.name, 0);
}

// Gives each test a factory that holds library "L", a participant and a topic, both made with
// default QoS. The library's values therefore show up in an entity only after a test has asked for
// them by profile.
struct ProfilesFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    TopicImpl* topic = nullptr;
    void SetUp() override
    {
        f = omktest::StartQuietFactory("entity-profiles");
        ASSERT_NE(nullptr, f);
        // The library is added as text before any entity exists; the tests then refer to it by the
        // names "L", "P" and the one-letter name of each QoS.
        ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryAddQosLibrary(f, kLibrary));
        dp = DomainParticipantFactoryCreateParticipant(f, 61, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, dp);
        // The types come before the topic, which refers to one of them by the name "DDS_Bytes".
        ASSERT_EQ(DDS_RETCODE_OK, omktest::RegisterTestTypes(dp));
        topic = DomainParticipantCreateTopic(dp, "prof", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, topic);
    }
    // Works from the inside out: a participant can be deleted only when it holds no more entities,
    // and the factory is finalized after its participant is gone. Each step is checked, so an
    // entity that a test leaves in a bad state shows up here.
    void TearDown() override
    {
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }
};

TEST_F(ProfilesFixture, SettersTakeTheNamedQosAndRefuseAnUnknownOne)
{
    // One publisher and one subscriber, both with default QoS, serve all rows of the table.
    PublisherImpl* pub = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
    SubscriberImpl* sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, pub);
    ASSERT_NE(nullptr, sub);
    // One row per setter: "set" applies the QoS with the given name, "took" tells whether its
    // value has arrived in the target. The lambdas capture nothing, because only then do they
    // convert to plain function pointers; the fixture and the entities come in as arguments
    // instead.
    struct Case {
        const char* what;
        DDS_ReturnCode_t (*set)(ProfilesFixture*, PublisherImpl*, SubscriberImpl*, const char* qosName);
        const char* qosName;
        bool (*took)(ProfilesFixture*, PublisherImpl*, SubscriberImpl*);
    } cases[] = {
        {"topic",
         [](ProfilesFixture* x, PublisherImpl*, SubscriberImpl*, const char* n) {
             // Changes the existing topic itself; the deadline of 7 seconds belongs to the
             // library's topic QoS alone.
             return TopicSetQosWithProfile(x->topic, "L", "P", n);
         },
         "t", [](ProfilesFixture* x, PublisherImpl*, SubscriberImpl*) { return x->topic->m_qos.deadline.period.sec == 7; }},
        {"participant default topic",
         [](ProfilesFixture* x, PublisherImpl*, SubscriberImpl*, const char* n) {
             // Same QoS as in the row above but another target: the default that the participant
             // holds for topics.
             return DomainParticipantSetDefaultTopicQosWithProfile(x->dp, "L", "P", n);
         },
         "t", [](ProfilesFixture* x, PublisherImpl*, SubscriberImpl*) { return x->dp->m_defaultTopicQos.deadline.period.sec == 7; }},
        {"publisher",
         [](ProfilesFixture*, PublisherImpl* p, SubscriberImpl*, const char* n) {
             // Partition "pp" marks the publisher QoS, as "ss" marks the subscriber one, so a
             // mix-up of the two kinds would be seen.
             return PublisherSetQosWithProfile(p, "L", "P", n);
         },
         "p", [](ProfilesFixture*, PublisherImpl* p, SubscriberImpl*) { return firstPartition(p->qos.partition) == "pp"; }},
        {"participant default publisher",
         [](ProfilesFixture* x, PublisherImpl*, SubscriberImpl*, const char* n) {
             return DomainParticipantSetDefaultPublisherQosWithProfile(x->dp, "L", "P", n);
         },
         "p", [](ProfilesFixture* x, PublisherImpl*, SubscriberImpl*) { return firstPartition(x->dp->m_defaultPubQos.partition) == "pp"; }},
        {"publisher default writer",
         [](ProfilesFixture*, PublisherImpl* p, SubscriberImpl*, const char* n) {
             // The target is the writer default stored in the publisher; no writer is created for
             // this row.
             return PublisherSetDefaultDataWriterQosWithProfile(p, "L", "P", n);
         },
         "w", [](ProfilesFixture*, PublisherImpl* p, SubscriberImpl*) { return p->defaultDataWriterQos.deadline.period.sec == 5; }},
        {"subscriber",
         [](ProfilesFixture*, PublisherImpl*, SubscriberImpl* s, const char* n) {
             return SubscriberSetQosWithProfile(s, "L", "P", n);
         },
         "s", [](ProfilesFixture*, PublisherImpl*, SubscriberImpl* s) { return firstPartition(s->m_qos.partition) == "ss"; }},
        {"participant default subscriber",
         [](ProfilesFixture* x, PublisherImpl*, SubscriberImpl*, const char* n) {
             return DomainParticipantSetDefaultSubscriberQosWithProfile(x->dp, "L", "P", n);
         },
         "s", [](ProfilesFixture* x, PublisherImpl*, SubscriberImpl*) { return firstPartition(x->dp->m_defaultSubQos.partition) == "ss"; }},
        {"subscriber default reader",
         [](ProfilesFixture*, PublisherImpl*, SubscriberImpl* s, const char* n) {
             // The target is the reader default stored in the subscriber, and 6 seconds tells it
             // from the writer's 5.
             return SubscriberSetDefaultDataReaderQosWithProfile(s, "L", "P", n);
         },
         "r", [](ProfilesFixture*, PublisherImpl*, SubscriberImpl* s) { return s->m_defaultReaderQos.deadline.period.sec == 6; }},
        {"participant",
         [](ProfilesFixture* x, PublisherImpl*, SubscriberImpl*, const char* n) {
             // The mark here is a flag set to false, so "took" negates it. The loop's check after
             // the unknown name also shows that the flag was true until then.
             return DomainParticipantSetQosWithProfile(x->dp, "L", "P", n);
         },
         "d", [](ProfilesFixture* x, PublisherImpl*, SubscriberImpl*) { return !x->dp->m_qos.entity_factory.autoenable_created_entities; }},
    };
    for (const Case& c : cases) {
        // The unknown name goes first. After a successful set the value would already be in place,
        // and the check that nothing has changed could no longer tell anything.
        EXPECT_EQ(DDS_RETCODE_ERROR, c.set(this, pub, sub, "absent")) << c.what;
        EXPECT_FALSE(c.took(this, pub, sub)) << c.what << ": an unknown name changes nothing";
        EXPECT_EQ(DDS_RETCODE_OK, c.set(this, pub, sub, c.qosName)) << c.what;
        EXPECT_TRUE(c.took(this, pub, sub)) << c.what;
    }
    // A null entity is a bad parameter, whereas a name that is not found gives the general error
    // seen in the loop.
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, TopicSetQosWithProfile(nullptr, "L", "P", "t"));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, PublisherSetQosWithProfile(nullptr, "L", "P", "p"));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, SubscriberSetQosWithProfile(nullptr, "L", "P", "s"));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DomainParticipantSetQosWithProfile(nullptr, "L", "P", "d"));
}

TEST_F(ProfilesFixture, CreatorsTakeTheNamedQos)
{
    TopicImpl* t = DomainParticipantCreateTopicWithQosProfile(dp, "prof2", "DDS_Bytes", "L", "P", "t", nullptr, 0);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(7, t->m_qos.deadline.period.sec);
    // The topic QoS "x" does not exist, so no topic is created. The lookup that follows makes sure
    // that the name "prof3" was not left registered in the participant.
    EXPECT_EQ(nullptr, DomainParticipantCreateTopicWithQosProfile(dp, "prof3", "DDS_Bytes", "L", "P", "x", nullptr, 0));
    EXPECT_EQ(nullptr, DomainParticipantLookupTopicDescription(dp, "prof3"));

    PublisherImpl* pub = DomainParticipantCreatePublisherWithQosProfile(dp, "L", "P", "p", nullptr, 0);
    ASSERT_NE(nullptr, pub);
    EXPECT_EQ("pp", firstPartition(pub->qos.partition));
    SubscriberImpl* sub = DomainParticipantCreateSubscriberWithQosProfile(dp, "L", "P", "s", nullptr, 0);
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ("ss", firstPartition(sub->m_qos.partition));
    // The sizes are taken after the two successful creations, so that the two refused ones below
    // must leave them as they are.
    const size_t pubs = dp->m_publishers->size(), subs = dp->m_subscribers->size();
    EXPECT_EQ(nullptr, DomainParticipantCreatePublisherWithQosProfile(dp, "L", "P", "x", nullptr, 0));
    // Here the profile "Q" is missing, while the call above fails on the QoS name; either gap is
    // enough for a refusal.
    EXPECT_EQ(nullptr, DomainParticipantCreateSubscriberWithQosProfile(dp, "L", "Q", "s", nullptr, 0));
    EXPECT_EQ(pubs, dp->m_publishers->size());
    EXPECT_EQ(subs, dp->m_subscribers->size());

    DataWriterImpl* dw = PublisherCreateDataWriterWithQosProfile(pub, t, "L", "P", "w", nullptr, 0);
    ASSERT_NE(nullptr, dw);
    EXPECT_EQ(5, dw->qos.deadline.period.sec);
    // Library "M" is unknown in this test, which covers the third part of the name.
    EXPECT_EQ(nullptr, PublisherCreateDataWriterWithQosProfile(pub, t, "M", "P", "w", nullptr, 0));
    // A reader is created on a topic description, so the one embedded in the topic is passed and
    // not the topic itself.
    DataReaderImpl* dr = SubscriberCreateDataReaderWithProfile(sub, &t->m_description, "L", "P", "r", nullptr, 0);
    ASSERT_NE(nullptr, dr);
    EXPECT_EQ(6, dr->m_qos.deadline.period.sec);
    // "w" does exist in the profile, but as a writer QoS. A name counts only for its own kind, so
    // the reader is refused.
    EXPECT_EQ(nullptr, SubscriberCreateDataReaderWithProfile(sub, &t->m_description, "L", "P", "w", nullptr, 0));
    // One writer and one reader are attached. The refused creations above used the same topic and
    // must not have raised its count.
    EXPECT_EQ(2u, t->m_attachedObjCount);
}

TEST_F(ProfilesFixture, FactoryGettersOfEveryKind)
{
    // Each kind follows the same steps: fill the struct with defaults, let the getter write the
    // profile's values into it, compare, destroy.
    DDS_TopicQos tq;
    DDS_DefaultTopicQosInitial(&tq);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryGetTopicQosFromProfile(f, &tq, "L", "P", "t"));
    EXPECT_EQ(7, tq.deadline.period.sec);
    // "p" names the publisher QoS of the same profile, so asking for a topic QoS by that name
    // fails.
    EXPECT_EQ(DDS_RETCODE_ERROR, DomainParticipantFactoryGetTopicQosFromProfile(f, &tq, "L", "P", "p"));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DomainParticipantFactoryGetTopicQosFromProfile(f, nullptr, "L", "P", "t"));
    DDS_TopicQosDestroy(&tq);
    DDS_PublisherQos pq;
    DDS_DefaultPublisherQosInitial(&pq);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryGetPublisherQosFromProfile(f, &pq, "L", "P", "p"));
    EXPECT_EQ("pp", firstPartition(pq.partition));
    DDS_PublisherQosDestroy(&pq);
    DDS_SubscriberQos sq;
    DDS_DefaultSubscriberQosInitial(&sq);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryGetSubscriberQosFromProfile(f, &sq, "L", "P", "s"));
    EXPECT_EQ("ss", firstPartition(sq.partition));
    DDS_SubscriberQosDestroy(&sq);
    DDS_DataWriterQos wq;
    DDS_DefaultDataWriterQosInitial(&wq);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryGetDataWriterQosFromProfile(f, &wq, "L", "P", "w"));
    EXPECT_EQ(5, wq.deadline.period.sec);
    DDS_DataWriterQosDestroy(&wq);
    DDS_DataReaderQos rq;
    DDS_DefaultDataReaderQosInitial(&rq);
    EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryGetDataReaderQosFromProfile(f, &rq, "L", "P", "r"));
    EXPECT_EQ(6, rq.deadline.period.sec);
    // The QoS name "r" is right but the profile "X" does not exist.
    EXPECT_EQ(DDS_RETCODE_ERROR, DomainParticipantFactoryGetDataReaderQosFromProfile(f, &rq, "L", "X", "r"));
    DDS_DataReaderQosDestroy(&rq);
}

TEST_F(ProfilesFixture, LibraryWrittenBackAndAddedAgainGivesTheSameQos)
{
    const char* first = nullptr;
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryQosLibraryToXML(f, "L", &first));
    ASSERT_NE(nullptr, first);
    // The text is copied at once, because the factory keeps only the latest one and the pointer in
    // "first" must not be read after the next call.
    const std::string text = first;
    const char* second = nullptr;
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryQosLibraryToXML(f, "L", &second));
    // Writing the same library twice must give the same text, character by character.
    EXPECT_EQ(text, second);
    // The returned pointer is the factory's own buffer, so the caller does not free it.
    EXPECT_EQ(second, f->m_qosLibraryXml) << "the factory keeps only the latest text";
    EXPECT_EQ(DDS_RETCODE_ERROR, DomainParticipantFactoryQosLibraryToXML(f, "absent", &second));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DomainParticipantFactoryQosLibraryToXML(f, nullptr, &second));

    const char* profile = nullptr;
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryQosProfileToXML(f, "L", "P", &profile));
    // Copied for the same reason; this text is needed further down to add the profile to another
    // library.
    const std::string profileText = profile;
    // Position 0 means that the text starts with the profile element itself and has no library
    // element around it.
    EXPECT_EQ(0u, profileText.find("<qos_profile name=\"P\">")) << profileText;
    EXPECT_EQ(DDS_RETCODE_ERROR, DomainParticipantFactoryQosProfileToXML(f, "L", "absent", &profile));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DomainParticipantFactoryQosProfileToXML(f, "L", nullptr, &profile));

    // Read back under another name: every kind holds its values again.
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryRemoveQosLibrary(f, "L"));
    // "L" is rebuilt from the whole library text; it was removed just before, so what is read
    // below can come only from that text.
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryAddQosLibrary(f, text.c_str()));
    // A profile is added to an existing library, so an empty "M" is created to receive it.
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryAddQosLibrary(f, "<qos_library name=\"M\"/>"));
    ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryAddQosProfile(f, "M", profileText.c_str()));
    // "L" went through the library text and "M" through the profile text; both must give the same
    // values. A number, a list of strings and a flag are checked.
    for (const char* lib : {"L", "M"}) {
        DDS_DataWriterQos wq;
        DDS_DefaultDataWriterQosInitial(&wq);
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryGetDataWriterQosFromProfile(f, &wq, lib, "P", "w")) << lib;
        EXPECT_EQ(5, wq.deadline.period.sec) << lib;
        DDS_DataWriterQosDestroy(&wq);
        DDS_SubscriberQos sq;
        DDS_DefaultSubscriberQosInitial(&sq);
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryGetSubscriberQosFromProfile(f, &sq, lib, "P", "s")) << lib;
        EXPECT_EQ("ss", firstPartition(sq.partition)) << lib;
        DDS_SubscriberQosDestroy(&sq);
        DDS_DomainParticipantQos dq;
        DDS_DefaultDomainParticipantQosInitial(&dq);
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryGetParticipantQosFromProfile(f, &dq, lib, "P", "d")) << lib;
        EXPECT_FALSE(dq.entity_factory.autoenable_created_entities) << lib;
        DDS_DomainParticipantQosDestroy(&dq);
    }
}

}  // namespace
