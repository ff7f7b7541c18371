// The listener adapters of the participant, publisher, subscriber, topic and
// writer wrappers, called through the listener records the core holds, as
// the core's receive and timer threads call them: what a listener throws is
// logged and goes no further, and set_listener waits while another thread's
// callback is inside the old listener, but not for the entity's own callback.
// (The reader's adapters have the same tests in DataReaderCPlusPlusImpl_test.)
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CppTestSupport.h"
#include "DataWriterImpl.h"
#include "DiscoveryDomains.h"
#include "DomainParticipantImpl.h"
#include "Publisher.h"
#include "PublisherCPlusPlusImpl.h"
#include "PublisherImpl.h"
#include "Subscriber.h"
#include "SubscriberCPlusPlusImpl.h"
#include "SubscriberImpl.h"
#include "TestSupport.h"
#include "TopicCPlusPlusImpl.h"
#include "TopicImpl.h"

namespace {

// What a probe does when one of its callbacks runs.
enum class Act { Throw, Block, ReplaceItself };

// A listener of every level; the callbacks the table raises end in hit().
struct Probe : DDS::DomainParticipantListener {
    explicit Probe(Act a) : act(a) {}
    const Act act;
    // Atomic because hit() may run on a thread the test started while the test's own thread reads
    // the count.
    std::atomic<int> calls{0};
    // The three gates carry the handshake with the test: the callback opens entered and done, the
    // test opens release. A gate is opened with release() and waited for with waitOpen(), whose
    // result says whether it opened.
    omktest::Gate entered;
    omktest::Gate release;
    omktest::Gate done;
    // Needed for Act::ReplaceItself alone, and has to be assigned before the probe is installed,
    // since hit() calls it unchecked.
    std::function<DDS_ReturnCode_t()> replace;
    // Starts at -1, which is not DDS_RETCODE_OK, so a replacement that never ran can't pass for a
    // successful one.
    DDS_ReturnCode_t replaced = -1;
    void hit()
    {
        // Counted before acting, so a call that ends in a throw is counted too.
        ++calls;
        switch (act) {
        case Act::Throw:
            throw std::runtime_error("probe failure");
        case Act::Block:
            entered.release();
            release.waitOpen();
            break;
        case Act::ReplaceItself:
            // The result is stored before done opens, so whoever waits on the gate finds it
            // already written.
            replaced = replace();
            done.release();
            break;
        }
    }
    // Answers for three levels: participant, publisher and writer all raise this callback, each
    // through its own record.
    void on_publication_matched(DDS::DataWriter*, const DDS_PublicationMatchedStatus&) override { hit(); }
    void on_inconsistent_topic(DDS::Topic*, const DDS_InconsistentTopicStatus&) override { hit(); }
    void on_data_on_readers(DDS::Subscriber*) override { hit(); }
};

// One level: its listener's setter and getter, and the core's call of the
// callback the probe answers through the record the core was given.
struct Level {
    const char* name;
    const char* callback;
    DDS_StatusKindMask mask;
    std::function<DDS_ReturnCode_t(Probe*, DDS_StatusKindMask)> set;
    std::function<void*()> get;
    // Looks the core's listener record up when called, not when the table is built, so it has to
    // run while a probe is installed.
    std::function<void()> raise;
};

struct CppListenerAdapters : omktest::CppParticipantFixture {
    DDS::Publisher* pub = nullptr;
    DDS::Subscriber* sub = nullptr;
    DDS::DataWriter* writer = nullptr;
    // Every entity starts with a null listener and an empty mask, so a probe is heard solely at
    // the level under test. The order matters: the writer needs both the publisher and the topic.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startFactory("cppadapters"));
        dp = f->create_participant(omktest::kDomainCppListenerAdapters, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr,
                                   0);
        ASSERT_NO_FATAL_FAILURE(addTopic("cppadapters"));
        pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        ASSERT_TRUE(pub && sub);
        writer = pub->create_datawriter(topic, DDS::DATAWRITER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
        ASSERT_NE(nullptr, writer);
    }
    std::vector<Level> levels()
    {
        DomainParticipantImpl* cdp = coreParticipant();
        PublisherImpl* cpub = static_cast<DDS::PublisherCPlusPlusImpl*>(pub)->m_impl;
        SubscriberImpl* csub = static_cast<DDS::SubscriberCPlusPlusImpl*>(sub)->m_cSubscriber;
        TopicImpl* ctopic = dynamic_cast<DDS::TopicCPlusPlusImpl*>(topic)->m_cTopic;
        DataWriterImpl* cw = omktest::CoreOf(writer);
        // Static because the raise functions pass their addresses after levels() has returned.
        static DDS_PublicationMatchedStatus matched = {};
        static DDS_InconsistentTopicStatus inconsistent = {};
        return {
            {"participant", "on_publication_matched", DDS_PUBLICATION_MATCHED_STATUS,
             [this](Probe* p, DDS_StatusKindMask m) { return dp->set_listener(p, m); },
             [this]() -> void* { return dp->get_listener(); },
             [cdp, cw] {
                 // A failed ASSERT returns from this lambda alone, not from the test that called
                 // it.
                 ASSERT_NE(nullptr, cdp->m_listener);
                 // The writer's callbacks lie two records down here, one down for the publisher,
                 // and directly in the writer's own record. The argument is the core's writer,
                 // while the probe's override takes a DDS::DataWriter.
                 cdp->m_listener->m_publisherlistener.m_datawriterlistener.on_publication_matched(cw, &matched);
             }},
            {"publisher", "on_publication_matched", DDS_PUBLICATION_MATCHED_STATUS,
             [this](Probe* p, DDS_StatusKindMask m) { return pub->set_listener(p, m); },
             [this]() -> void* { return pub->get_listener(); },
             [cpub, cw] {
                 ASSERT_NE(nullptr, cpub->listener);
                 cpub->listener->m_datawriterlistener.on_publication_matched(cw, &matched);
             }},
            {"subscriber", "on_data_on_readers", DDS_DATA_ON_READERS_STATUS,
             [this](Probe* p, DDS_StatusKindMask m) { return sub->set_listener(p, m); },
             [this]() -> void* { return sub->get_listener(); },
             [csub] {
                 ASSERT_NE(nullptr, csub->m_listener);
                 csub->m_listener->m_on_data_on_readers(csub);
             }},
            {"topic", "on_inconsistent_topic", DDS_INCONSISTENT_TOPIC_STATUS,
             [this](Probe* p, DDS_StatusKindMask m) { return topic->set_listener(p, m); },
             [this]() -> void* { return topic->get_listener(); },
             [ctopic] {
                 ASSERT_NE(nullptr, ctopic->m_listener);
                 ctopic->m_listener->m_on_inconsistent_topic(ctopic, &inconsistent);
             }},
            {"writer", "on_publication_matched", DDS_PUBLICATION_MATCHED_STATUS,
             [this](Probe* p, DDS_StatusKindMask m) { return writer->set_listener(p, m); },
             [this]() -> void* { return writer->get_listener(); },
             [cw] {
                 ASSERT_NE(nullptr, cw->listener);
                 cw->listener->on_publication_matched(cw, &matched);
             }},
        };
    }
};

TEST_F(CppListenerAdapters, AThrowingListenerIsLoggedAndNothingUnwinds)
{
    for (const Level& level : levels()) {
        SCOPED_TRACE(level.name);
        Probe probe(Act::Throw);
        ASSERT_EQ(DDS_RETCODE_OK, level.set(&probe, level.mask));
        // For the topic level this gives "listener on_inconsistent_topic threw: probe failure":
        // the callback's name, then the what() text of the exception from hit().
        const std::string line = std::string("listener ") + level.callback + " threw: probe failure";
        omktest::LogLineCounter logged(line.c_str());
        ASSERT_TRUE(logged.listening());
        EXPECT_NO_THROW(level.raise());
        EXPECT_EQ(1, probe.calls.load());
        EXPECT_EQ(1, logged.count());
        // On a thread of its own, as on the core's: the thread ends as usual.
        std::thread coreThread(level.raise);
        // Had the exception left the thread's function, std::terminate would have ended the whole
        // process before this join. The counts below include the direct call above, hence 2.
        coreThread.join();
        EXPECT_EQ(2, probe.calls.load());
        EXPECT_EQ(2, logged.count());
        // The probe lives on this iteration's stack, so it has to be uninstalled before the
        // iteration ends.
        EXPECT_EQ(DDS_RETCODE_OK, level.set(nullptr, 0));
        EXPECT_EQ(nullptr, level.get());
    }
}

TEST_F(CppListenerAdapters, SetListenerWaitsForAnotherThreadsCallbackInTheOldListener)
{
    for (const Level& level : levels()) {
        SCOPED_TRACE(level.name);
        Probe probe(Act::Block);
        ASSERT_EQ(DDS_RETCODE_OK, level.set(&probe, level.mask));
        std::thread callback(level.raise);
        const bool inside = probe.entered.waitOpen();
        // EXPECT, not ASSERT: leaving here would destroy a thread that is still joinable, which
        // terminates the process.
        EXPECT_TRUE(inside);
        std::future<DDS_ReturnCode_t> swapped;
        if (inside) {
            // launch::async forces a thread of its own; a deferred call would make wait_for report
            // deferred instead of timeout.
            swapped = std::async(std::launch::async, [&] { return level.set(nullptr, 0); });
            // Timeout is the wanted answer: the callback is still held at the release gate, so
            // set_listener must not have returned.
            EXPECT_EQ(std::future_status::timeout, swapped.wait_for(std::chrono::milliseconds(50)));
        }
        // Opened even if the callback was not seen to enter, so that one arriving late can't block
        // the join.
        probe.release.release();
        callback.join();
        if (inside) {
            // Checked before get(), which would wait without limit.
            ASSERT_EQ(std::future_status::ready, swapped.wait_for(std::chrono::seconds(5)));
            EXPECT_EQ(DDS_RETCODE_OK, swapped.get());
        }
        EXPECT_EQ(nullptr, level.get());
        EXPECT_EQ(1, probe.calls.load());
    }
}

TEST_F(CppListenerAdapters, SetListenerFromTheEntitysOwnCallbackDoesNotWait)
{
    for (const Level& level : levels()) {
        SCOPED_TRACE(level.name);
        Probe probe(Act::ReplaceItself);
        // set_listener thus runs nested inside the callback it replaces: raise, the adapter,
        // hit(), replace, then set on the same thread.
        probe.replace = [&] { return level.set(nullptr, 0); };
        ASSERT_EQ(DDS_RETCODE_OK, level.set(&probe, level.mask));
        std::thread callback(level.raise);
        // The wait on the gate comes before the join because join has no time limit.
        if (!probe.done.waitOpen()) {
            // The callback waits for itself and never returns: nothing can end it.
            fprintf(stderr, "%s: set_listener waited for its own callback\n", level.name);
            // Ends the process without running destructors; returning would destroy the joinable
            // thread, and joining it would hang.
            _Exit(1);
        }
        callback.join();
        // Safe to read without a lock, as the join has ordered the callback's write before it.
        EXPECT_EQ(DDS_RETCODE_OK, probe.replaced);
        EXPECT_EQ(nullptr, level.get());
        EXPECT_EQ(1, probe.calls.load());
    }
}

}  // namespace
