// Calls into the participant and its factory from a data-available listener, which runs on a
// receive thread inside a delivery: each either works or is refused with
// PRECONDITION_NOT_MET, none waits out its time-out or opens the delivery
// half way, and the reader still gets every sample once, in order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "DiscoveryDomains.h"
#include "DomainParticipantFactory.h"
#include "FactorySupport.h"
#include "KeyedStringEntities.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "TestSupport.h"

namespace {

using std::chrono::milliseconds;
typedef DDS::QNDDSDataWriter<DDS_KeyedString> KSWriter;

const int kSamples = 300;
// The listener asks for these library, profile and reader names, so they must stay in step with
// its profile call.
const char kProfiles[] =
    "<qos_library name=\"calls_lib\"><qos_profile name=\"calls_profile\">"
    "<datareader_qos name=\"r\"/><datawriter_qos name=\"w\"/>"
    "</qos_profile></qos_library>";

DDS::Topic* keyedTopic(DDS::DomainParticipant* dp, const char* name)
{
    return omktest::KeyedStringTopic(dp, name);
}

// What the listener's calls returned, for the test thread to check.
struct Results {
    bool foundExisting = false;
    // -1 is neither of the codes the test expects, so a call that was never made cannot pass for
    // one that returned.
    DDS_ReturnCode_t deleteFound = -1;
    bool foundMissing = true;
    long long missingMs = -1;
    DDS_ReturnCode_t profile = -1;
    bool lookedUp = false;
    DDS_ReturnCode_t publisherContained = -1;
    DDS_ReturnCode_t participantContained = -1;
};

// Owns none of its pointers. They must be set before the reader is created, because a delivery may
// call the listener from then on.
struct CallingListener : DDS::DataReaderListener {
    DDS::DomainParticipantFactory* factory = nullptr;
    DDS::DomainParticipant* dp = nullptr;
    DDS::Publisher* extra = nullptr;
    Results results;
    std::atomic<bool> called{false};
    std::atomic<int> taken{0};
    std::atomic<int> outOfOrder{0};
    int next = 0;  // only the receive thread touches it

    void on_data_available(DDS::DataReader* r) override
    {
        omktest::KeyedStringLoan loan(r);
        if (!loan.ok()) return;
        loan.eachValid([&](const DDS_KeyedString& s) {
            // Each value is its index as text, so one loss or repeat shifts the rest: with "3"
            // missing, "4" meets next == 3, and every later sample counts as out of order too.
            if (std::to_string(next) != s.value) ++outOfOrder;
            ++next;
            ++taken;
        });
        // Returned before the calls below, because an outstanding loan is itself a reason for DDS
        // to refuse deleting a reader.
        loan.giveBack();
        // The calls are made once only: the last of them deletes `extra`, so a second round would
        // use a dead pointer.
        if (called.load()) return;
        callIntoTheParticipant();
        // Set after the results are written: the test thread reads those plain fields only once it
        // has seen this flag.
        called = true;
    }

    void callIntoTheParticipant()
    {
        const DDS_Duration_t noWait = {0, 0};
        DDS::Topic* t = dp->find_topic("calls-data", noWait);
        results.foundExisting = t != nullptr;
        // In DDS each successful find_topic is paired with a delete_topic. This gives back the
        // found topic only, and the one the reader uses stays.
        if (t != nullptr) results.deleteFound = dp->delete_topic(t);
        // Under the delivery it only looks: waiting would open the delivery,
        // and take the whole time-out.
        const DDS_Duration_t wait = {DDS_Long(omktest::kStallLimit.count() / 1000), 0};
        const auto t0 = std::chrono::steady_clock::now();
        results.foundMissing = dp->find_topic("calls-missing", wait) != nullptr;
        results.missingMs =
            std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - t0).count();
        DDS_DataReaderQos rq;
        DDS_DefaultDataReaderQosInitial(&rq);
        results.profile = factory->get_datareader_qos_from_profile(rq, "calls_lib", "calls_profile", "r");
        DDS_DataReaderQosDestroy(&rq);
        // Two participants share this domain and either may be returned, so only null is told
        // apart.
        results.lookedUp = factory->lookup_participant(omktest::kDomainListenerCalls) != nullptr;
        // Has to come before the participant's own deletion, which removes this publisher.
        results.publisherContained = extra->delete_contained_entities();
        // Its own reader is inside this call: that one stays, the rest goes.
        results.participantContained = dp->delete_contained_entities();
    }
};

TEST(ListenerCalls, CallsFromAListenerWorkOrAreRefusedAndTheDeliveryStaysWhole)
{
    ASSERT_NE(nullptr, omktest::StartQuietFactory("listener-calls"));
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    ASSERT_NE(nullptr, f);
    ASSERT_EQ(DDS_RETCODE_OK, f->add_qos_library(kProfiles));
    DDS::DomainParticipant* wdp =
        f->create_participant(omktest::kDomainListenerCalls, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    DDS::DomainParticipant* rdp =
        f->create_participant(omktest::kDomainListenerCalls, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_TRUE(wdp != nullptr && rdp != nullptr);
    DDS::Topic* wt = keyedTopic(wdp, "calls-data");
    DDS::Topic* rt = keyedTopic(rdp, "calls-data");
    DDS::Publisher* pub = wdp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    DDS::Subscriber* sub = rdp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    DDS::Publisher* extra = rdp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    ASSERT_TRUE(wt && rt && pub && sub && extra);
    // Gives the listener's call on `extra` a writer to delete.
    ASSERT_NE(nullptr, extra->create_datawriter(rt, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));

    DDS_DataWriterQos wq;
    DDS_DefaultDataWriterQosInitial(&wq);
    wq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    // Reliable and keep-all on both ends: with a history of limited depth, samples could be
    // replaced while the listener is busy with its calls, and the count of 300 would not hold.
    wq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    KSWriter* writer = dynamic_cast<KSWriter*>(pub->create_datawriter(wt, wq, nullptr, 0));
    DDS_DataWriterQosDestroy(&wq);
    CallingListener listener;
    listener.factory = f;
    listener.dp = rdp;
    listener.extra = extra;
    DDS_DataReaderQos rq;
    DDS_DefaultDataReaderQosInitial(&rq);
    rq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    rq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    DDS::DataReader* reader = sub->create_datareader(rt, rq, &listener, DDS::DATA_AVAILABLE_STATUS);
    DDS_DataReaderQosDestroy(&rq);
    ASSERT_TRUE(writer != nullptr && reader != nullptr);
    // A sample written before the match could miss the reader, since default durability does not
    // replay it to a late one.
    ASSERT_TRUE(omktest::waitUntil(
        [&] {
            DDS_PublicationMatchedStatus m = {};
            return writer->get_publication_matched_status(m) == DDS_RETCODE_OK && m.current_count == 1;
        },
        milliseconds(20000)));

    // Written from a thread of its own while the application thread also
    // works on the reading participant.
    std::atomic<int> writeFailures{0};
    std::thread writing([&] {
        char key[] = "k";
        for (int i = 0; i < kSamples; ++i) {
            std::string v = std::to_string(i);
            DDS_KeyedString s = {key, &v[0]};
            if (writer->write(s, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) ++writeFailures;
        }
    });
    for (int i = 0; i < 200; ++i) {
        DDS_SubscriberQos sq;
        DDS_DefaultSubscriberQosInitial(&sq);
        // EXPECT and not ASSERT while `writing` runs: an early return would destroy a joinable
        // thread, which terminates the process.
        EXPECT_EQ(DDS_RETCODE_OK, rdp->get_default_subscriber_qos(sq));
        DDS_SubscriberQosDestroy(&sq);
        EXPECT_NE(nullptr, rdp->lookup_topicdescription("calls-data"));
    }
    writing.join();
    EXPECT_EQ(0, writeFailures.load());
    // Ends at the full count or once the count stops moving, so a slow machine that still makes
    // progress does not fail.
    for (omktest::StallWatch watch; listener.taken.load() < kSamples && watch.moving(listener.taken.load());)
        std::this_thread::sleep_for(milliseconds(1));
    EXPECT_GE(listener.taken.load(), kSamples) << "no sample for " << omktest::kStallLimit.count() << " ms";
    ASSERT_TRUE(listener.called.load());
    // The check above reports a stall. This one also catches repeats, since 301 would pass there.
    EXPECT_EQ(kSamples, listener.taken.load());
    EXPECT_EQ(0, listener.outOfOrder.load());

    const Results& r = listener.results;
    EXPECT_TRUE(r.foundExisting);
    EXPECT_EQ(DDS_RETCODE_OK, r.deleteFound);
    EXPECT_FALSE(r.foundMissing);
    // The time-out given was this limit in whole seconds, so a find that waited it out would not
    // stay below it.
    EXPECT_LT(r.missingMs, omktest::kStallLimit.count());
    EXPECT_EQ(DDS_RETCODE_OK, r.profile);
    EXPECT_TRUE(r.lookedUp);
    EXPECT_EQ(DDS_RETCODE_OK, r.publisherContained);
    EXPECT_EQ(DDS_RETCODE_PRECONDITION_NOT_MET, r.participantContained);
    // The reader, its subscriber and its topic stayed; the emptied publisher went.
    EXPECT_EQ(static_cast<DDS::TopicDescription*>(rt), rdp->lookup_topicdescription("calls-data"));

    // The call refused inside the listener succeeds here, outside any delivery. It also removes
    // the reader before `listener`, a local, goes out of scope.
    EXPECT_EQ(DDS_RETCODE_OK, rdp->delete_contained_entities());
    EXPECT_EQ(DDS_RETCODE_OK, wdp->delete_contained_entities());
    // DDS refuses to delete a participant that still holds entities, so both were emptied first.
    // The factory is finalized after the last of them.
    EXPECT_EQ(DDS_RETCODE_OK, f->delete_participant(rdp));
    EXPECT_EQ(DDS_RETCODE_OK, f->delete_participant(wdp));
    DDS::DomainParticipantFactory::finalize_instance();
    DDS::KeyedStringTypeSupport::finalize_instance();
}

}  // namespace
