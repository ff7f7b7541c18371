// The C++ application path over the factory singleton: participant, topic
// from a type support, publisher and writer, subscriber and reader, lookups,
// listeners on the wrappers, and teardown by delete operations and by
// delete_contained_entities (ASan reports any wrapper left behind).
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// A cancelled thread unwinds without its frames unpoisoning their stack, and
// the sanitizer's own alternate signal stack teardown then trips over that.
extern "C" const char* __asan_default_options()
{
    return "use_sigaltstack=0";
}
#endif

#include "CppTestSupport.h"
#include "DataReaderCPlusPlusImpl.h"
#include "DataWriterCPlusPlusImpl.h"
#include "DiscoveryDomains.h"
#include "DomainParticipantCPlusPlusImpl.h"
#include "DomainParticipantFactory.h"
#include "DomainParticipantFactoryCPlusPlusImpl.h"
#include "DomainParticipantImpl.h"
#include "DomainParticipantOperations.h"
#include "QNDDSCppSimpleInterface.h"
#include "FactorySupport.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "PublisherCPlusPlusImpl.h"
#include "PublisherImpl.h"
#include "QNDDSCEntity.h"
#include "SubscriberCPlusPlusImpl.h"
#include "SubscriberImpl.h"
#include "TestSupport.h"
#include "TestTypePlugin.h"

namespace {

// Creation returns the untyped interface; a dynamic_cast to these types proves that the object
// made is the typed one for DDS_KeyedString.
typedef DDS::QNDDSDataWriter<DDS_KeyedString> KSWriter;
typedef DDS::QNDDSDataReader<DDS_KeyedString, DDS_KeyedStringSeq> KSReader;

// The fixture's participant lives in kDomain. kOther is for participants that must be found, or
// found missing, independently of it.
const DDS_DomainId_t kDomain = omktest::kDomainCppApplicationPath;
const DDS_DomainId_t kOther = omktest::kDomainCppApplicationPathOther;

// Gives each test a running factory, one participant and one topic named "cppapp". A test that
// deletes the participants itself sets dp to null, so TearDown does not touch them again.
struct AppPath : ::testing::Test {
    DDS::DomainParticipantFactory* f = nullptr;
    DDS::DomainParticipant* dp = nullptr;
    // Used as a plain pointer by the tests; TearDown never reads it, so a test may delete the
    // topic.
    DDS::Topic* topic = nullptr;
    void SetUp() override
    {
        // Starts the core factory first; get_instance afterwards hands out the C++ wrapper over
        // it.
        ASSERT_NE(nullptr, omktest::StartQuietFactory("cppapp"));
        f = DDS::DomainParticipantFactory::get_instance();
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(f, DDS::DomainParticipantFactory::get_instance());
        dp = f->create_participant(kDomain, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        ASSERT_NE(nullptr, dp);
        // The type name is not given: it comes from the type support, and the lookup test finds it
        // to be "DDS_KeyedString".
        topic = dp->create_topic_w_type_support("cppapp", DDS::KeyedStringTypeSupport::get_instance(),
                                                DDS::TOPIC_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        ASSERT_NE(nullptr, topic);
    }
    void TearDown() override
    {
        // Null after a test that deleted the participant through the factory, or if it was never
        // created.
        if (dp != nullptr) {
            // The participant's contents go before the participant itself, and OK from both shows
            // that nothing is still held.
            EXPECT_EQ(DDS_RETCODE_OK, dp->delete_contained_entities());
            EXPECT_EQ(DDS_RETCODE_OK, f->delete_participant(dp));
        }
        EXPECT_EQ(DDS_RETCODE_OK, DDS::DomainParticipantFactory::finalize_instance());
        // The type support is a singleton of its own and is finalised last, after the participants
        // that registered it are gone.
        DDS::KeyedStringTypeSupport::finalize_instance();
    }
};

// Follows one wrapper of each kind from creation to deletion. Lookups and getters must return the
// very pointer that creation returned, not a second wrapper over the same core object.
TEST_F(AppPath, CreatesLooksUpAndDeletesEveryWrapper)
{
    EXPECT_EQ(dp, f->lookup_participant(kDomain));
    EXPECT_EQ(kDomain, dp->get_domain_id());
    // The lookup returns the description base class, so the topic pointer is converted to it
    // before the two are compared.
    EXPECT_EQ(static_cast<DDS::TopicDescription*>(topic), dp->lookup_topicdescription("cppapp"));
    EXPECT_STREQ("DDS_KeyedString", topic->get_type_name());
    EXPECT_EQ(dp, topic->get_participant());

    DDS::Publisher* pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    ASSERT_TRUE(pub && sub);
    EXPECT_EQ(dp, pub->get_participant());
    EXPECT_EQ(dp, sub->get_participant());

    // Two publishers are needed for the list checks below, so that a loan with room for one is too
    // short.
    DDS::Publisher* second = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    ASSERT_NE(nullptr, second);
    DDS::PublisherSeq pubs;
    ASSERT_EQ(DDS_RETCODE_OK, dp->get_publishers(pubs));
    ASSERT_EQ(2u, pubs.length());
    // The order of the list is not fixed, so both are accepted.
    EXPECT_TRUE((pubs[0] == pub && pubs[1] == second) || (pubs[0] == second && pubs[1] == pub));
    DDS::PublisherPtr one[1] = {nullptr};
    DDS::PublisherSeq lent;
    // Length 0 and room for one, while two publishers exist. The sequence does not own this memory
    // and so may not grow.
    ASSERT_TRUE(lent.loan_contiguous(one, 0, 1));
    EXPECT_EQ(DDS_RETCODE_OUT_OF_RESOURCES, dp->get_publishers(lent));  // loaned and too short
    EXPECT_EQ(0u, lent.length());
    // The loan has to be given back before the sequence can take the next one.
    lent.unloan();
    // A loan long enough is filled in place (set_at would refuse a loan).
    DDS::PublisherPtr three[3] = {nullptr, nullptr, nullptr};
    // Room for three with two publishers: the result must land in the array itself and have length
    // 2.
    ASSERT_TRUE(lent.loan_contiguous(three, 0, 3));
    ASSERT_EQ(DDS_RETCODE_OK, dp->get_publishers(lent));
    ASSERT_EQ(2u, lent.length());
    EXPECT_TRUE((three[0] == pub && three[1] == second) || (three[0] == second && three[1] == pub));
    lent.unloan();
    DDS::SubscriberSeq subs;
    ASSERT_EQ(DDS_RETCODE_OK, dp->get_subscribers(subs));
    ASSERT_EQ(1u, subs.length());
    EXPECT_EQ(sub, subs[0]);
    // Brings the participant back to one publisher.
    EXPECT_EQ(DDS_RETCODE_OK, dp->delete_publisher(second));

    DDS::DataWriter* w = pub->create_datawriter(topic, DDS::DATAWRITER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    DDS::DataReader* r = sub->create_datareader(topic, DDS::DATAREADER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    ASSERT_TRUE(w && r);
    // Both casts succeed only if the typed objects for this type were made, not just generic
    // endpoints.
    EXPECT_NE(nullptr, dynamic_cast<KSWriter*>(w));
    EXPECT_NE(nullptr, dynamic_cast<KSReader*>(r));
    // Endpoints are looked up by the name of their topic.
    EXPECT_EQ(w, pub->lookup_datawriter("cppapp"));
    EXPECT_EQ(r, sub->lookup_datareader("cppapp"));
    EXPECT_EQ(pub, w->get_publisher());
    EXPECT_EQ(sub, r->get_subscriber());

    // The publisher refuses to go while it has a writer; objects of another kind are refused.
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, dp->delete_publisher(pub));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, pub->delete_datawriter(nullptr));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, dp->delete_topic(nullptr));
    // Null topics, an unregistered type and multitopics yield no object. They are tried while the
    // real endpoints exist.
    EXPECT_EQ(nullptr, pub->create_datawriter(nullptr, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    EXPECT_EQ(nullptr, sub->create_datareader(nullptr, DDS::DATAREADER_QOS_DEFAULT, nullptr, 0));
    EXPECT_EQ(nullptr, dp->create_topic("cppapp-x", "NoSuchType", DDS::TOPIC_QOS_DEFAULT, nullptr, 0));
    EXPECT_EQ(nullptr, dp->create_multitopic("m", "t", "e", nullptr));
    EXPECT_EQ(DDS_RETCODE_ERROR, dp->delete_multitopic(nullptr));

    // Children go before their parents: the publisher was refused above while its writer lived,
    // and is deleted without complaint once the writer is gone.
    EXPECT_EQ(DDS_RETCODE_OK, pub->delete_datawriter(w));
    EXPECT_EQ(nullptr, pub->lookup_datawriter("cppapp"));
    EXPECT_EQ(DDS_RETCODE_OK, sub->delete_datareader(r));
    EXPECT_EQ(DDS_RETCODE_OK, dp->delete_publisher(pub));
    EXPECT_EQ(DDS_RETCODE_OK, dp->delete_subscriber(sub));
    EXPECT_EQ(DDS_RETCODE_OK, dp->delete_topic(topic));
    // The fixture's topic now points to a deleted object, which is harmless because TearDown does
    // not use it.
    EXPECT_EQ(nullptr, dp->lookup_topicdescription("cppapp"));
}

// Leaves entities in place at several levels and lets the delete operations on the containers
// remove them together with their wrappers.
TEST_F(AppPath, ContainedEntitiesGoWithTheirWrappers)
{
    DDS::Publisher* pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    ASSERT_TRUE(pub && sub);
    ASSERT_NE(nullptr, pub->create_datawriter(topic, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    ASSERT_NE(nullptr, sub->create_datareader(topic, DDS::DATAREADER_QOS_DEFAULT, nullptr, 0));
    // The first call creates this publisher and later calls return the same one.
    DDS::Publisher* autoPub = dp->get_auto_created_publisher();
    ASSERT_NE(nullptr, autoPub);
    EXPECT_EQ(autoPub, dp->get_auto_created_publisher());
    // Library, profile and QoS names are null here, so a null result is accepted. If a writer does
    // come back, it must belong to the auto-created publisher.
    DDS::DataWriter* viaName = dp->create_datawriter_with_topic_and_qos_profile(
        "cppapp-auto", DDS::KeyedStringTypeSupport::get_instance(), nullptr, nullptr, nullptr, nullptr, 0);
    if (viaName != nullptr) {
        EXPECT_EQ(autoPub, viaName->get_publisher());
    }
    EXPECT_NE(nullptr, dp->get_auto_created_subscriber());
    // Deletes the publisher's writer but not the publisher, which is still asked for the writer on
    // the next line.
    EXPECT_EQ(DDS_RETCODE_OK, pub->delete_contained_entities());
    EXPECT_EQ(nullptr, pub->lookup_datawriter("cppapp"));
    // The rest (reader, subscriber, topics, auto-created entities) goes in TearDown.
}

// Deletes through the factory with participants that still have contents, two of them in the same
// domain.
TEST_F(AppPath, FactoryDeleteContainedEntitiesDeletesTheParticipants)
{
    ASSERT_NE(nullptr, dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0));
    DDS::DomainParticipant* second = f->create_participant(kDomain, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, second);
    // One made through the core, carrying an object of another interface: deleted, never dereferenced.
    static int foreignObject = 0;
    DomainParticipantFactoryImpl* core = static_cast<DDS::DomainParticipantFactoryCPlusPlusImpl*>(f)->m_cdpFactory;
    DomainParticipantImpl* bare =
        DomainParticipantFactoryCreateParticipant(core, kOther, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, bare);
    // The user object is where the core keeps the pointer to the C++ wrapper, so this participant
    // now seems to have one of an unknown kind.
    bare->m_base.m_userObject = &foreignObject;
    // The C++ lookup must not hand out the foreign pointer: the participant exists in the core but
    // counts as not found here.
    EXPECT_EQ(nullptr, f->lookup_participant(kOther));
    EXPECT_EQ(DDS_RETCODE_OK, f->delete_contained_entities());
    EXPECT_EQ(nullptr, f->lookup_participant(kDomain));
    // Asked of the core directly, because the C++ lookup returned null for this domain even before
    // the deletion.
    EXPECT_EQ(nullptr, DomainParticipantFactoryLookupParticipant(core, kOther));
    // The fixture's participant is gone; null keeps TearDown from deleting it again.
    dp = nullptr;
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, f->delete_participant(nullptr));
}

// Counts calls at the participant's level and remembers the writer handed over, so the test can
// compare it with the wrapper it created.
struct CountingListener : DDS::DomainParticipantListener {
    int domainReceived = 0;
    int matched = 0;
    DDS::DataWriter* writer = nullptr;
    // Only the test's writer counts: the participant's own announcers match
    // its own discovery readers whenever discovery gets there.
    DDS::DataWriter* only = nullptr;
    void on_domain_received(DDS::ULong) override { ++domainReceived; }
    void on_publication_matched(DDS::DataWriter* w, const DDS_PublicationMatchedStatus&) override
    {
        // While only is still null nothing is counted, so matches made before the test has its
        // writer are ignored.
        if (only == nullptr || w != only) return;
        ++matched;
        writer = w;
    }
};
// The publisher's counterpart. It needs no filter, since the test's publisher has a single writer.
struct PubCounting : DDS::PublisherListener {
    int matched = 0;
    DDS::DataWriter* writer = nullptr;
    void on_publication_matched(DDS::DataWriter* w, const DDS_PublicationMatchedStatus&) override
    {
        ++matched;
        writer = w;
    }
};
// Covers the two subscriber events, one of which names a reader and the other the subscriber
// itself.
struct SubCounting : DDS::SubscriberListener {
    int available = 0;
    int onReaders = 0;
    DDS::DataReader* reader = nullptr;
    DDS::Subscriber* subscriber = nullptr;
    void on_data_available(DDS::DataReader* r) override
    {
        ++available;
        reader = r;
    }
    void on_data_on_readers(DDS::Subscriber* s) override
    {
        ++onReaders;
        subscriber = s;
    }
};

// Calls the adapter functions directly with core objects, as the core does, so counts can be
// checked at once and no wait for discovery is needed. Each adapter has to find the listener and
// translate the core endpoint into its wrapper.
TEST_F(AppPath, AdaptersHandTheHeldObjectsToTheListenerOfEachLevel)
{
    CountingListener pl;
    PubCounting publ;
    SubCounting subl;
    EXPECT_EQ(DDS_RETCODE_OK, dp->set_listener(&pl, DDS::STATUS_MASK_ALL));
    EXPECT_EQ(&pl, dp->get_listener());
    DDS::Publisher* pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, &publ, DDS::STATUS_MASK_ALL);
    DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, &subl, DDS::STATUS_MASK_ALL);
    ASSERT_TRUE(pub && sub);
    EXPECT_EQ(&publ, pub->get_listener());
    EXPECT_EQ(&subl, sub->get_listener());
    DDS::DataWriter* w = pub->create_datawriter(topic, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0);
    // Set right after creation, so from here on the participant's listener counts matches of this
    // writer and no other.
    pl.only = w;
    // The reader has a topic of its own: a matching pair would call the listeners by itself.
    DDS::Topic* apart = dp->create_topic_w_type_support("cppapp-apart", DDS::KeyedStringTypeSupport::get_instance(),
                                                        DDS::TOPIC_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    ASSERT_NE(nullptr, apart);
    DDS::DataReader* r = sub->create_datareader(apart, DDS::DATAREADER_QOS_DEFAULT, nullptr, 0);
    ASSERT_TRUE(w && r);
    // The adapters take core endpoints, so the core pointers are dug out of the wrappers. For
    // endpoints this goes through get_impl; the subscriber wrapper holds its core object itself.
    DataWriterImpl* cw = static_cast<DDS::DataWriterCPlusPlusImpl*>(w->get_impl())->m_cDwImpl;
    DataReaderImpl* cr = static_cast<DDS::DataReaderCPlusPlusImpl*>(r->get_impl())->m_impl;
    SubscriberImpl* cs = static_cast<DDS::SubscriberCPlusPlusImpl*>(sub)->m_cSubscriber;
    // Zeroed and never inspected: the tests check who is called, not what the status says.
    DDS_PublicationMatchedStatus st = {};

    // Enters at the publisher's level, so only the publisher's listener is counted up.
    DDS::PublisherListenerPublicationMatchedCallback(cw, &st);
    EXPECT_EQ(1, publ.matched);
    EXPECT_EQ(w, publ.writer);
    // The same writer entered at the participant's level reaches the participant's listener
    // instead.
    DDS::DomainParticipantPublicationMatchedCallback(cw, &st);
    EXPECT_EQ(1, pl.matched);
    EXPECT_EQ(w, pl.writer);
    // A writer without wrapper (as the core's discovery writers are) is not handed on as a null writer.
    void* held = cw->entity.m_userObject;
    cw->entity.m_userObject = nullptr;
    DDS::DomainParticipantPublicationMatchedCallback(cw, &st);
    cw->entity.m_userObject = held;
    // Still 1: the call was dropped before the listener.
    EXPECT_EQ(1, pl.matched);
    DDS::SubscriberListenerDataAvailableCallback(cr);
    EXPECT_EQ(1, subl.available);
    EXPECT_EQ(r, subl.reader);
    // This event carries the subscriber, so the core subscriber and not the reader has to be
    // translated.
    DDS::SubscriberListenerDataOnReadersCallbackImpl(cs);
    EXPECT_EQ(1, subl.onReaders);
    EXPECT_EQ(sub, subl.subscriber);
    DDS::DomainParticipantOnDomainReceivedCallbackImpl(
        static_cast<DDS::DomainParticipantCPlusPlusImpl*>(dp)->m_cParticipant, kDomain);
    EXPECT_EQ(1, pl.domainReceived);
    // Data-arrived never goes to a subscriber or participant listener.
    EXPECT_EQ(nullptr, static_cast<DDS::SubscriberCPlusPlusImpl*>(sub)->m_listener.m_datareaderlistener.on_data_arrived);
    EXPECT_EQ(nullptr,
              static_cast<DDS::DomainParticipantCPlusPlusImpl*>(dp)->m_listener.m_subscriberlistener.m_datareaderlistener.on_data_arrived);

    // Without a listener the adapters do nothing.
    EXPECT_EQ(DDS_RETCODE_OK, pub->set_listener(nullptr, 0));
    EXPECT_EQ(nullptr, pub->get_listener());
    DDS::PublisherListenerPublicationMatchedCallback(cw, &st);
    EXPECT_EQ(1, publ.matched);
    EXPECT_EQ(DDS_RETCODE_OK, dp->set_listener(nullptr, 0));
    DDS::DomainParticipantPublicationMatchedCallback(cw, &st);
    EXPECT_EQ(1, pl.matched);
    // The listeners live on this stack; the teardown's deletions must not reach them.
    EXPECT_EQ(DDS_RETCODE_OK, sub->set_listener(nullptr, 0));
}

// Two participants of one process exchange a DDS_KeyedString sample through
// the wrappers alone; skipped while the write path or discovery is not linked in.
TEST_F(AppPath, WriterAndReaderOfTwoParticipantsExchangeAKeyedString)
{
    // In the same domain as the fixture's participant, so the two can discover each other.
    DDS::DomainParticipant* other = f->create_participant(kDomain, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, other);
    DDS::Subscriber* sub = other->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, sub);
    DDS::Topic* otherTopic = other->create_topic_w_type_support(
        "cppapp", DDS::KeyedStringTypeSupport::get_instance(), DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, otherTopic);
    // The result of the cast is checked together with the writer's below, so an untyped reader
    // fails as well as a missing one.
    KSReader* r =
        dynamic_cast<KSReader*>(sub->create_datareader(otherTopic, DDS::DATAREADER_QOS_DEFAULT, nullptr, 0));
    DDS::Publisher* pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, pub);
    KSWriter* w = dynamic_cast<KSWriter*>(pub->create_datawriter(topic, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    ASSERT_TRUE(r && w);
    // Shared by the success path and the early return. The second participant belongs to this
    // test, and TearDown deletes only dp.
    auto finish = [&] {
        EXPECT_EQ(DDS_RETCODE_OK, other->delete_contained_entities());
        EXPECT_EQ(DDS_RETCODE_OK, f->delete_participant(other));
    };
    // Arrays rather than literals, because the sample's members are non-const char pointers.
    char key[8] = "k1", value[8] = "v1";
    DDS_KeyedString s = {key, value};
    DDS_ReturnCode_t rc = w->write(s, DDS::HANDLE_NIL_NATIVE);
    EXPECT_EQ(DDS_RETCODE_OK, rc);
    // Samples written before discovery matched the endpoints are not kept: write until one arrives.
    DDS_KeyedStringSeq data;
    DDS_SampleInfoSeq infos;
    // Keeps the last result of take, so a failure can report why nothing arrived.
    DDS_ReturnCode_t took = DDS_RETCODE_NO_DATA;
    bool arrived = omktest::waitUntil(
        [&] {
            // Asks for at most one sample although several may have been written by the time the
            // endpoints match.
            took = r->take(data, infos, 1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE);
            if (took == DDS_RETCODE_OK) {
                return true;
            }
            // Written again after each empty take. Repeating is harmless, as the samples are
            // identical and one is enough.
            EXPECT_EQ(DDS_RETCODE_OK, w->write(s, DDS::HANDLE_NIL_NATIVE));
            return false;
        },
        std::chrono::milliseconds(3000));
    // FAIL returns from the test, so the clean-up has to happen before it.
    if (!arrived) {
        finish();
        FAIL() << "no sample arrived (last take: " << took << "): the endpoints did not match";
    }
    ASSERT_EQ(1u, data.length());
    EXPECT_STREQ("k1", data[0].key);
    EXPECT_STREQ("v1", data[0].value);
    // The samples are on loan from the reader and must be returned before finish deletes it.
    EXPECT_EQ(DDS_RETCODE_OK, r->return_loan(data, infos));
    finish();
}

}  // namespace

namespace {

// The façade over a participant of the factory: publishing and unpublishing by topic name.
TEST_F(AppPath, FacadePublishesAndUnpublishesByTopicName)
{
    // A modifiable array, as the façade takes the name as a char pointer.
    char name[] = "cppapp-if";
    EXPECT_EQ(DDS_RETCODE_OK, DDS::DDSIF::UnPubTopicWTopicName(kDomain, name));  // no writer yet
    DDS::DataWriter* w =
        DDS::DDSIF::PubTopic(dp, name, DDS::BytesTypeSupport::get_instance(), "no-such-qos", nullptr);
    EXPECT_EQ(nullptr, w);  // no fallback to default QoS when the profile holds no such QoS
    DDS::Publisher* pub = dp->get_auto_created_publisher();
    ASSERT_NE(nullptr, pub);
    // The failed publication still made the topic from the type support.
    DDS::Topic* t = dynamic_cast<DDS::Topic*>(dp->lookup_topicdescription(name));
    ASSERT_NE(nullptr, t);
    // Two writers on one topic name, so the unpublishing below has to remove both and not stop at
    // the first.
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(nullptr, pub->create_datawriter(t, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    }
    // The façade finds the writer from domain and topic name alone; the caller never passes it.
    DDS_ReturnCode_t rc = DDS::DDSIF::BytesWrite(kDomain, name, "abc", 3);
    EXPECT_EQ(DDS_RETCODE_OK, rc);
    // A writer of another type under the name is refused, not misread.
    DDS_ZeroCopyBytes* z = DDS::DDSIF::ZeroCopyBytesCreate(8);
    // The topic's writers are for Bytes. The sample stays with the caller after the refusal and is
    // destroyed on the next line.
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DDS::DDSIF::ZeroCopyBytesWrite(kDomain, name, z));
    DDS::DDSIF::ZeroCopyBytesDestroy(z);
    // Bad samples are refused before anything is looked up or written.
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DDS::DDSIF::ZeroCopyBytesWrite(kDomain, name, nullptr));
    // A negative length, and below it a null pointer with a length above zero, are both rejected
    // as bad parameters.
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DDS::DDSIF::BytesWrite(kDomain, name, "abc", -1));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, DDS::DDSIF::BytesWrite(kDomain, name, nullptr, 3));
    EXPECT_EQ(DDS_RETCODE_OK, DDS::DDSIF_SUSTAIN::UnPubTopicWTopicName(kDomain, name));
    // Null here means neither of the two writers is left under the name.
    EXPECT_EQ(nullptr, pub->lookup_datawriter(name));
    // TearDown finalises the keyed-string type support only, so the one used here is finalised by
    // the test.
    DDS::BytesTypeSupport::finalize_instance();
}

// Objects of the interface classes that this library did not make.
struct ForeignWriter : DDS::DataWriter {
    // Derives straight from the interface with a null implementation, so code that treated it as
    // one of the library's writers would find nothing behind it.
    ForeignWriter() : DDS::DataWriter(nullptr) {}
};
struct ForeignReader : DDS::DataReader {
    ForeignReader() : DDS::DataReader(nullptr) {}
};
// This interface is abstract, so each operation needs a body. The return values are never looked
// at; the object exists to be refused.
struct ForeignFilteredTopic : DDS::ContentFilteredTopic {
    DDS::DomainParticipant* get_participant() override { return nullptr; }
    const char* get_type_name() override { return ""; }
    const char* get_name() override { return ""; }
    DDS::Topic* get_related_topic() override { return nullptr; }
    DDS_ReturnCode_t get_expression_parameters(DDS_StringSeq&) override { return DDS_RETCODE_OK; }
    DDS_ReturnCode_t set_expression_parameters(const DDS_StringSeq&) override { return DDS_RETCODE_OK; }
    char* get_filter_expression() override { return nullptr; }
};

// One library with one profile, in which each QoS has a one-letter name that the tests pass on:
// "d" for the participant, "w" for the writer and so on. The writer's deadline of 5 seconds is a
// value that has to be parsed. Nothing in it is called "absent", which the refusal checks rely on.
const char kProfiles[] =
    "<qos_library name=\"default_lib\"><qos_profile name=\"default_profile\">"
    "<participant_qos name=\"d\"/><publisher_qos name=\"p\"/><topic_qos name=\"t\"/>"
    "<datawriter_qos name=\"w\"><deadline><period><sec>5</sec><nanosec>0</nanosec></period></deadline>"
    "</datawriter_qos><datareader_qos name=\"r\"/>"
    "</qos_profile></qos_library>";

// Walks through less common operations in one go. Later steps build on earlier ones: the library
// added first supplies the writer's QoS further down and is removed at the end.
TEST_F(AppPath, EdgeCasesOfTheParticipantAndItsFactory)
{
    ASSERT_EQ(DDS_RETCODE_OK, f->add_qos_library(kProfiles));
    DDS_StringSeq libraries;
    ASSERT_EQ(DDS_RETCODE_OK, f->lookup_qos_libraries("*", libraries));
    EXPECT_EQ(1u, libraries.length());
    const char* xml = nullptr;
    // The assertion stops the test if no text was delivered, so strstr never gets the initial
    // null.
    ASSERT_EQ(DDS_RETCODE_OK, f->qos_profile_to_xml("default_lib", "default_profile", xml));
    EXPECT_NE(nullptr, strstr(xml, "<qos_profile name=\"default_profile\">"));
    ASSERT_EQ(DDS_RETCODE_OK, f->qos_library_to_xml("default_lib", xml));
    EXPECT_NE(nullptr, strstr(xml, "<qos_library name=\"default_lib\">"));
    // Makes two profiles in the library until it is removed again, so the count of 2 below proves
    // that the addition was seen.
    ASSERT_EQ(DDS_RETCODE_OK, f->add_qos_profile("default_lib", "<qos_profile name=\"extra\"/>"));
    DDS_StringSeq profiles;
    ASSERT_EQ(DDS_RETCODE_OK, f->lookup_qos_profiles("default_lib", "*", profiles));
    EXPECT_EQ(2u, profiles.length());
    EXPECT_EQ(DDS_RETCODE_OK, f->remove_qos_profile("default_lib", "extra"));

    // A topic found once and created once needs two deletes; the wrapper lives until the last.
    const DDS_Duration_t noWait = {0, 0};
    // A zero wait is enough because the topic exists locally. The same wrapper comes back, and the
    // find counts as one more use.
    ASSERT_EQ(topic, dp->find_topic("cppapp", noWait));
    EXPECT_EQ(DDS_RETCODE_OK, dp->delete_topic(topic));
    EXPECT_EQ(static_cast<DDS::TopicDescription*>(topic), dp->lookup_topicdescription("cppapp"));
    EXPECT_EQ(DDS_RETCODE_OK, dp->delete_topic(topic));
    EXPECT_EQ(nullptr, dp->lookup_topicdescription("cppapp"));

    // The auto-created publisher is one object and holds the writer made from topic name and profile.
    DDS::DataWriter* w = dp->create_datawriter_with_topic_and_qos_profile(
        "cppapp-prof", DDS::KeyedStringTypeSupport::get_instance(), "default_lib", "default_profile", "w", nullptr,
        DDS::STATUS_MASK_NONE);
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(dp->get_auto_created_publisher(), w->get_publisher());
    EXPECT_EQ(dp->get_auto_created_publisher(), dp->get_auto_created_publisher());
    EXPECT_EQ(w, dp->get_auto_created_publisher()->lookup_datawriter("cppapp-prof"));

    // The builtin subscriber finds its readers, typed by their data.
    DDS::Subscriber* builtin = dp->get_builtin_subscriber();
    ASSERT_NE(nullptr, builtin);
    DDS::DataReader* pubReader = builtin->lookup_datareader("BUILTIN_PUBLICATION_TOPIC_NAME");
    // The casts show that each builtin reader is the one for its own data type; a generic reader
    // would yield null.
    EXPECT_NE(nullptr, dynamic_cast<DDS::PublicationBuiltinTopicDataDataReader*>(pubReader));
    EXPECT_NE(nullptr, dynamic_cast<DDS::ParticipantBuiltinTopicDataDataReader*>(
                           builtin->lookup_datareader("BUILTIN_PARTICIPANT_TOPIC_NAME")));
    EXPECT_NE(nullptr, dynamic_cast<DDS::SubscriptionBuiltinTopicDataDataReader*>(
                           builtin->lookup_datareader("BUILTIN_SUBSCRIPTION_TOPIC_NAME")));
    ASSERT_NE(nullptr, pubReader);
    EXPECT_EQ(builtin, pubReader->get_subscriber());
    // ... and their topics have their wrappers, which the participant's lookup finds too
    DDS::TopicDescription* pubTopic = pubReader->get_topicdescription();
    ASSERT_NE(nullptr, pubTopic);
    EXPECT_STREQ("BUILTIN_PUBLICATION_TOPIC_NAME", pubTopic->get_name());
    EXPECT_EQ(pubTopic, dp->lookup_topicdescription("BUILTIN_PUBLICATION_TOPIC_NAME"));
    // Asserted before the next line calls through it. The condition must lead back to the wrapper,
    // not to the core subscriber.
    ASSERT_NE(nullptr, builtin->get_statuscondition());
    EXPECT_EQ(builtin, builtin->get_statuscondition()->get_entity());

    // A QoS name the profile does not hold creates nothing.
    DDS::PublisherSeq before;
    // Counted before the refused calls and again after them: a publisher made and then forgotten
    // would show as a difference.
    ASSERT_EQ(DDS_RETCODE_OK, dp->get_publishers(before));
    EXPECT_EQ(nullptr, f->create_participant_with_qos_profile(kOther, "default_lib", "default_profile", "absent",
                                                                nullptr, 0));
    EXPECT_EQ(nullptr, f->lookup_participant(kOther));
    EXPECT_EQ(nullptr, dp->create_publisher_with_qos_profile("default_lib", "default_profile", "absent", nullptr, 0));
    DDS::PublisherSeq after;
    ASSERT_EQ(DDS_RETCODE_OK, dp->get_publishers(after));
    EXPECT_EQ(before.length(), after.length());
    EXPECT_EQ(nullptr, dp->create_topic_with_qos_profile("cppapp-none", "DDS_KeyedString", "default_lib",
                                                           "default_profile", "absent", nullptr, 0));
    // The topic must not have been created with default QoS in place of the absent one.
    EXPECT_EQ(nullptr, dp->lookup_topicdescription("cppapp-none"));

    // Objects this library did not make are refused by every delete.
    ForeignWriter fw;
    ForeignReader fr;
    ForeignFilteredTopic fcf;
    DDS::Subscriber* sub = dp->get_auto_created_subscriber();
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, w->get_publisher()->delete_datawriter(&fw));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, sub->delete_datareader(&fr));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, dp->delete_contentfilteredtopic(&fcf));
    EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, f->delete_participant(nullptr));
    // The refused deletes must not have touched the real writer of the same publisher.
    EXPECT_EQ(w, dp->get_auto_created_publisher()->lookup_datawriter("cppapp-prof"));

    // Discovery and ignore operations are the core's, result for result.
    DomainParticipantImpl* core = static_cast<DDS::DomainParticipantCPlusPlusImpl*>(dp)->m_cParticipant;
    DDS_InstanceHandleSeq mine;
    DDS_InstanceHandleSeq direct;
    // The return codes are compared, not the lists: discovery may change the lists between the two
    // calls.
    EXPECT_EQ(DomainParticipantGetDiscoveredParticipants(core, &direct), dp->get_discovered_participants(mine));
    EXPECT_EQ(DomainParticipantGetDiscoveredTopics(core, &direct), dp->get_discovered_topics(mine));
    // A nil handle names no entity. Whatever the core answers to it, the wrapper has to answer the
    // same.
    const DDS_InstanceHandle_t nil = DDS::HANDLE_NIL_NATIVE;
    EXPECT_EQ(DomainParticipantIgnoreParticipant(core, &nil), dp->ignore_participant(nil));
    EXPECT_EQ(DomainParticipantIgnoreTopic(core, &nil), dp->ignore_topic(nil));
    EXPECT_EQ(DomainParticipantIgnorePublication(core, &nil), dp->ignore_publication(nil));
    EXPECT_EQ(DomainParticipantIgnoreSubscription(core, &nil), dp->ignore_subscription(nil));
    // The topic was deleted for good further up, so the stale pointer is cleared.
    topic = nullptr;
    EXPECT_EQ(DDS_RETCODE_OK, f->remove_qos_library("default_lib"));
}

// Two threads ask for entities that do not exist yet. Creation on first use must give both threads
// the same object and leave no second one behind.
TEST_F(AppPath, ConcurrentFirstCallsGetOneAutoCreatedPublisher)
{
    // A new participant is needed, because the first call is the interesting one and happens just
    // once in a participant's life.
    DDS::DomainParticipant* fresh = f->create_participant(kOther, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, fresh);
    std::promise<void> go;
    // Both threads wait on the same future and are released together, which brings their first
    // calls as close to each other as possible.
    std::shared_future<void> start = go.get_future().share();
    // Each thread writes its own slot, so the arrays need no lock; they are read after both joins.
    DDS::Publisher* got[2] = {nullptr, nullptr};
    DDS::Subscriber* gotSub[2] = {nullptr, nullptr};
    std::thread a([&] {
        start.wait();
        got[0] = fresh->get_auto_created_publisher();
        gotSub[0] = fresh->get_auto_created_subscriber();
    });
    std::thread b([&] {
        start.wait();
        got[1] = fresh->get_auto_created_publisher();
        gotSub[1] = fresh->get_auto_created_subscriber();
    });
    go.set_value();
    a.join();
    b.join();
    // Checked as well as the equality, since two null results would also be equal.
    EXPECT_NE(nullptr, got[0]);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_NE(nullptr, gotSub[0]);
    EXPECT_EQ(gotSub[0], gotSub[1]);
    // TearDown knows nothing of this participant. Deleting its contents first must also take the
    // auto-created pair.
    EXPECT_EQ(DDS_RETCODE_OK, fresh->delete_contained_entities());
    EXPECT_EQ(DDS_RETCODE_OK, f->delete_participant(fresh));
}

// Thread body that asks for its own cancellation before creating a participant. With the default
// deferred mode the request stays pending until a cancellation point is reached, so it would
// strike in the middle of the creation if that were not held off.
void* createWithCancelPending(void*)
{
    pthread_cancel(pthread_self());
    // "d" is the participant QoS in kProfiles, which the test adds before it starts the thread.
    DDS::DDSIF_SUSTAIN::CreateDP(kOther, "d");
    return nullptr;  // not reached: the pending cancellation acts after the call
}

// Two things must both be true afterwards: the thread ended by cancellation, and the participant
// it was creating is complete and registered.
TEST_F(AppPath, CancellationRequestedBeforeSustainedCreateActsAfterIt)
{
    ASSERT_EQ(DDS_RETCODE_OK, f->add_qos_library(kProfiles));
    pthread_t t;
    ASSERT_EQ(0, pthread_create(&t, nullptr, createWithCancelPending, nullptr));
    void* result = nullptr;
    ASSERT_EQ(0, pthread_join(t, &result));
    // A normal return would give null, so this value proves that the request was held back but not
    // lost.
    EXPECT_EQ(PTHREAD_CANCELED, result);
    DDS::DomainParticipant* made = f->lookup_participant(kOther);
    ASSERT_NE(nullptr, made);
    // Nobody else holds the new participant. Deleting it successfully also shows that the
    // cancelled thread left no lock or count behind that would prevent it.
    EXPECT_EQ(DDS_RETCODE_OK, f->delete_participant(made));
    EXPECT_EQ(DDS_RETCODE_OK, f->remove_qos_library("default_lib"));
}

}  // namespace

namespace {

// A getter of an entity list given a lent sequence: one too short is
// refused and left empty; one long enough is filled in place through
// element access (set_at refuses a loan) and keeps its loan.
template <class Seq, class Ptr>
void expectLentListFilledInPlace(const std::function<DDS_ReturnCode_t(Seq&)>& get, const std::set<Ptr>& expected)
{
    // At least one entry is required, because the short loan below is made with room for n - 1.
    const DDS_ULong n = static_cast<DDS_ULong>(expected.size());
    ASSERT_GE(n, 1u);
    // One slot more than needed and filled with nulls, so a write past the list would show in the
    // last one.
    std::vector<Ptr> buffer(n + 1, nullptr);
    Seq lent;
    // With two expected entries this lends room for one.
    ASSERT_TRUE(lent.loan_contiguous(buffer.data(), 0, n - 1));
    EXPECT_EQ(DDS_RETCODE_OUT_OF_RESOURCES, get(lent));
    EXPECT_EQ(0u, lent.length());
    EXPECT_TRUE(lent.unloan());
    ASSERT_TRUE(lent.loan_contiguous(buffer.data(), 0, n + 1));
    ASSERT_EQ(DDS_RETCODE_OK, get(lent));
    EXPECT_FALSE(lent.has_ownership());
    // Same address as before: the getter filled the lent memory and did not swap in its own.
    EXPECT_EQ(buffer.data(), lent.get_contiguous_buffer());
    ASSERT_EQ(n, lent.length());
    // Compared as sets, since the order is not fixed. An entry listed twice would make the set
    // smaller than expected and fail.
    EXPECT_EQ(expected, std::set<Ptr>(buffer.begin(), buffer.begin() + n));
    EXPECT_EQ(nullptr, buffer[n]);
    EXPECT_TRUE(lent.unloan());
    // An owning sequence grows to the list.
    Seq owning;
    ASSERT_EQ(DDS_RETCODE_OK, get(owning));
    ASSERT_EQ(n, owning.length());
    EXPECT_EQ(expected, std::set<Ptr>(owning.get_contiguous_buffer(), owning.get_contiguous_buffer() + n));
}

// The local lists these getters take from the core are finalised on every
// path: the leak check sees any left.
TEST_F(AppPath, EntityListsFillALentSequenceThroughElementAccess)
{
    // Writer and readers sit in different participants, in a domain apart from the other tests' so
    // that no foreign endpoint matches them.
    DDS::DomainParticipant* writing =
        f->create_participant(omktest::kDomainCppLentEntityLists, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    DDS::DomainParticipant* reading =
        f->create_participant(omktest::kDomainCppLentEntityLists, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_TRUE(writing && reading);
    // Called before the early return and at the end, as TearDown deletes just the fixture's own
    // participant.
    auto finish = [&] {
        for (DDS::DomainParticipant* p : {writing, reading}) {
            EXPECT_EQ(DDS_RETCODE_OK, p->delete_contained_entities());
            EXPECT_EQ(DDS_RETCODE_OK, f->delete_participant(p));
        }
    };
    // Two of each kind, the smallest number with which a loan can be too short and still have room
    // for something.
    DDS::Publisher* pubs[2] = {reading->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0),
                               reading->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0)};
    DDS::Subscriber* subs[2] = {reading->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0),
                                reading->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0)};
    ASSERT_TRUE(pubs[0] && pubs[1] && subs[0] && subs[1]);
    // The template arguments are spelled out because they cannot be deduced from a lambda and a
    // braced list.
    expectLentListFilledInPlace<DDS::PublisherSeq, DDS::PublisherPtr>(
        [&](DDS::PublisherSeq& s) { return reading->get_publishers(s); }, {pubs[0], pubs[1]});
    expectLentListFilledInPlace<DDS::SubscriberSeq, DDS::SubscriberPtr>(
        [&](DDS::SubscriberSeq& s) { return reading->get_subscribers(s); }, {subs[0], subs[1]});

    // The subscriber lists its readers that hold data: two, once a sample reached both.
    DDS::Topic* readTopic = reading->create_topic_w_type_support(
        "cppapp-lists", DDS::KeyedStringTypeSupport::get_instance(), DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
    DDS::Topic* writeTopic = writing->create_topic_w_type_support(
        "cppapp-lists", DDS::KeyedStringTypeSupport::get_instance(), DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_TRUE(readTopic && writeTopic);
    // Two readers on the same topic under one subscriber, so a single written sample can reach
    // both. subs[1] stays without readers.
    DDS::DataReader* readers[2] = {subs[0]->create_datareader(readTopic, DDS::DATAREADER_QOS_DEFAULT, nullptr, 0),
                                   subs[0]->create_datareader(readTopic, DDS::DATAREADER_QOS_DEFAULT, nullptr, 0)};
    DDS::Publisher* pub = writing->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, pub);
    KSWriter* w = dynamic_cast<KSWriter*>(pub->create_datawriter(writeTopic, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    ASSERT_TRUE(readers[0] && readers[1] && w);
    char key[] = "k", value[] = "v";
    DDS_KeyedString s = {key, value};
    DDS::DataReaderSeq holding;
    // Asks for readers with samples in any state. It looks without taking anything, so the readers
    // keep their data and later calls give the same list.
    auto getReaders = [&](DDS::DataReaderSeq& seq) {
        return subs[0]->get_datareaders(seq, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE);
    };
    // Samples written before discovery matched the endpoints are not kept: write until both hold one.
    const bool bothHoldData = omktest::waitUntil([&] {
        // OK alone is not enough, as the list may be empty or hold one reader while the other has
        // not been matched yet.
        if (getReaders(holding) == DDS_RETCODE_OK && holding.length() == 2) {
            return true;
        }
        EXPECT_EQ(DDS_RETCODE_OK, w->write(s, DDS::HANDLE_NIL_NATIVE));
        return false;
    });
    if (!bothHoldData) {
        finish();
        FAIL() << "the readers got no sample: the endpoints did not match";
    }
    // Runs the getter three times inside. This works because no sample is taken between the calls,
    // so both readers stay on the list.
    expectLentListFilledInPlace<DDS::DataReaderSeq, DDS::DataReaderPtr>(getReaders, {readers[0], readers[1]});
    finish();
}

// A type registered through the C interface has no typed-object factories;
// a plugin's factory may also make nothing (as a createI out of memory
// does). Either way the creation is undone: null, a log line, no core
// endpoint left behind (the parent goes at once), no object leaked.
TEST_F(AppPath, CreationWithoutATypedObjectIsUndone)
{
    // Registering through the C function needs the core participant; the two other types go
    // through the C++ wrapper.
    DomainParticipantImpl* core = static_cast<DDS::DomainParticipantCPlusPlusImpl*>(dp)->m_cParticipant;
    ASSERT_EQ(DDS_RETCODE_OK, DDS_DomainParticipant_register_type(core, "CRegistered", omktest::KeyedStringTypePlugin()));
    // Each of these plug-ins lacks one side, so the missing typed object can be tested for writers
    // and readers separately.
    ASSERT_EQ(DDS_RETCODE_OK,
              dp->register_type("NoWriter", omktest::CppKeyedStringPlugin<omktest::CppEndpoints::NoWriter>()));
    ASSERT_EQ(DDS_RETCODE_OK,
              dp->register_type("NoReader", omktest::CppKeyedStringPlugin<omktest::CppEndpoints::NoReader>()));
    // The type registered through C is tried for both sides, the other two only for the side they
    // cannot make.
    struct Case {
        const char* type;
        bool writer;
    } cases[] = {{"CRegistered", true}, {"CRegistered", false}, {"NoWriter", true}, {"NoReader", false}};
    // Passed along with a full mask, so the failing creation also has a listener to undo. Both are
    // declared outside the loop and so outlive the entities of each round.
    DDS::DataReaderListener readerListener;
    DDS::DataWriterListener writerListener;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.writer ? " writer" : " reader"));
        const std::string name = std::string("cppapp-undo-") + c.type;
        // "CRegistered" occurs twice in the table. Its second round finds the topic of the first,
        // and creating the name again is avoided.
        DDS::TopicDescription* found = dp->lookup_topicdescription(name.c_str());
        DDS::Topic* t = found != nullptr ? dynamic_cast<DDS::Topic*>(found)
                                         : dp->create_topic(name.c_str(), c.type, DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, t);
        if (c.writer) {
            DDS::Publisher* pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
            ASSERT_NE(nullptr, pub);
            // Created right before the call and limited to this branch, so exactly the one
            // expected log line is counted.
            omktest::LogLineCounter logged("create typed DataWriter failed.");
            EXPECT_EQ(nullptr,
                      pub->create_datawriter(t, DDS::DATAWRITER_QOS_DEFAULT, &writerListener, DDS::STATUS_MASK_ALL));
            EXPECT_EQ(1, logged.count());
            EXPECT_EQ(nullptr, pub->lookup_datawriter(name.c_str()));
            // Looks into the core publisher itself, because a core writer without a wrapper would
            // not be seen by the C++ lookup above.
            EXPECT_EQ(0u, static_cast<DDS::PublisherCPlusPlusImpl*>(pub)->m_impl->dataWriterList.size());
            // A publisher with a writer left in it would be refused with PRECONDITION_NOT_MET, so
            // OK confirms the clean undo from the outside.
            EXPECT_EQ(DDS_RETCODE_OK, dp->delete_publisher(pub));
        } else {
            DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
            ASSERT_NE(nullptr, sub);
            omktest::LogLineCounter logged("create typed DataReader failed.");
            EXPECT_EQ(nullptr,
                      sub->create_datareader(t, DDS::DATAREADER_QOS_DEFAULT, &readerListener, DDS::STATUS_MASK_ALL));
            EXPECT_EQ(1, logged.count());
            EXPECT_EQ(nullptr, sub->lookup_datareader(name.c_str()));
            // The same look into the core for the reader side, where the subscriber holds its list
            // by pointer.
            EXPECT_TRUE(static_cast<DDS::SubscriberCPlusPlusImpl*>(sub)->m_cSubscriber->m_datareaders->empty());
            EXPECT_EQ(DDS_RETCODE_OK, dp->delete_subscriber(sub));
        }
    }
}

// Checks that deletion through the factory copes with many participants spread over a few domains,
// while the collections it walks shrink.
TEST_F(AppPath, FactoryDeletesThreeHundredParticipants)
{
    // Participants not enabled announce nothing and start no timer, which
    // keeps three hundred quick.
    DDS_DomainParticipantFactoryQos q;
    // The struct has to be initialised before get_qos fills it, and is destroyed once set_qos is
    // done with it.
    DDS_DefaultDomainParticipantFactoryQosInitial(&q);
    ASSERT_EQ(DDS_RETCODE_OK, f->get_qos(q));
    // Just this one setting is changed, on top of what the factory already has. It affects
    // participants created from here on, not the fixture's.
    q.entity_factory.autoenable_created_entities = DDS_BOOLEAN_FALSE;
    ASSERT_EQ(DDS_RETCODE_OK, f->set_qos(q));
    DDS_DomainParticipantFactoryQosDestroy(&q);
    const int kParticipants = 300;
    for (int i = 0; i < kParticipants; ++i) {
        // The remainder spreads them over three neighbouring domains, a hundred in each.
        const DDS_DomainId_t domain = omktest::kDomainCppManyParticipants + i % 3;
        ASSERT_NE(nullptr, f->create_participant(domain, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0)) << i;
    }
    DomainParticipantFactoryImpl* core = static_cast<DDS::DomainParticipantFactoryCPlusPlusImpl*>(f)->m_cdpFactory;
    // Counts in the core's map, which leads from a domain to its participants, because a lookup
    // returns one participant per domain at most. The participant behind g_distLogDP is left out,
    // as it was made neither by the test nor by the fixture.
    auto participants = [&] {
        size_t n = 0;
        for (auto& domain : *core->m_participantMap) {
            for (DomainParticipantImpl* p : *domain.second) {
                n += p != g_distLogDP ? 1 : 0;
            }
        }
        return n;
    };
    ASSERT_EQ(static_cast<size_t>(kParticipants + 1), participants());  // and the fixture's own
    EXPECT_EQ(DDS_RETCODE_OK, f->delete_contained_entities());
    // Covers all domains at once, including the middle one, which is not looked up below.
    EXPECT_EQ(0u, participants());
    for (DDS_DomainId_t d : {omktest::kDomainCppManyParticipants + 0u, omktest::kDomainCppManyParticipants + 2u, 157u}) {
        EXPECT_EQ(nullptr, f->lookup_participant(d)) << d;
    }
    // The fixture's participant was deleted along with the others, so TearDown must skip it.
    dp = nullptr;
}

}  // namespace
