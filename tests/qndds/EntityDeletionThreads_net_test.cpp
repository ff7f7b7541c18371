// Publishers, subscribers and participants with their contained entities
// deleted from several threads at once, 200 rounds: every deferred deletion
// hands its record to the participant's timer with none of its locks held,
// and no clean-up on the timer destroys a lock or frees a record another
// thread still uses (run under ThreadSanitizer and AddressSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "DiscoveryDomains.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "PublisherImpl.h"
#include "SubscriberImpl.h"
#include "TestSupport.h"
#include "TestTimeouts.h"
#include "TestTypePlugin.h"
#include "TopicImpl.h"

namespace {

const int kRounds = 200;

// A participant with a topic, publishers with a writer each and a
// subscriber with a reader, all enabled.
struct Populated {
    DomainParticipantImpl* dp = nullptr;
    std::vector<PublisherImpl*> pubs;
    SubscriberImpl* sub = nullptr;

    bool make(DomainParticipantFactoryImpl* f, int publishers)
    {
        dp = DomainParticipantFactoryCreateParticipant(f, omktest::kDomainDeletionThreads, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT,
                                                       nullptr, 0);
        if (dp == nullptr || omktest::RegisterTestTypes(dp) != DDS_RETCODE_OK) return false;
        TopicImpl* t = DomainParticipantCreateTopic(dp, "DeletedAtOnce", "DDS_Bytes", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        if (t == nullptr) return false;
        for (int i = 0; i < publishers; i++) {
            PublisherImpl* p = DomainParticipantCreatePublisher(dp, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, 0);
            if (p == nullptr || PublisherCreateDataWriter(p, t, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, 0) == nullptr)
                return false;
            pubs.push_back(p);
        }
        sub = DomainParticipantCreateSubscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        return sub != nullptr &&
               SubscriberCreateDataReader(sub, &t->m_description, &DDS_DATAREADER_QOS_DEFAULT, nullptr, 0) != nullptr;
    }
};

// One round: a's publishers and its subscriber go on threads of their own,
// each with what it contains, while b goes whole on another; then what is
// left of a (its topic) and a itself. The failures, counted.
int deletionRound(DomainParticipantFactoryImpl* f)
{
    Populated a, b;
    if (!a.make(f, 2) || !b.make(f, 2)) return 1;
    omktest::Gate start;  // the threads of a round go together
    std::atomic<int> wrong{0};
    auto expectOk = [&](DDS_ReturnCode_t rc) {
        if (rc != DDS_RETCODE_OK) wrong++;
    };
    std::vector<std::thread> threads;
    auto onStart = [&](const std::function<void()>& body) {
        threads.emplace_back([&start, &wrong, body] {
            if (start.waitOpen(omktest::kStallLimit)) {
                body();
            } else {
                wrong++;
            }
        });
    };
    for (PublisherImpl* p : a.pubs)
        onStart([&, p] {
            expectOk(PublisherDeleteContainedEntities(p));
            expectOk(DomainParticipantDeletePublisher(a.dp, p));
        });
    onStart([&] {
        expectOk(SubscriberDeleteContainedEntities(a.sub));
        expectOk(DomainParticipantDeleteSubscriber(a.dp, a.sub));
    });
    onStart([&] {
        expectOk(DomainParticipantDeleteContainedEntities(b.dp));
        expectOk(DomainParticipantFactoryDeleteParticipant(f, b.dp));
    });
    start.release();
    for (std::thread& t : threads) t.join();
    expectOk(DomainParticipantDeleteContainedEntities(a.dp));
    expectOk(DomainParticipantFactoryDeleteParticipant(f, a.dp));
    return wrong.load();
}

}  // namespace

// Four lanes of 50 rounds side by side: participants go from several
// threads at once, beside the other lanes' publishers and subscribers.
TEST(EntityDeletionThreads, PublishersSubscribersAndParticipantsGoFromSeveralThreadsAtOnce)
{
    DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("entity-deletion-threads");
    ASSERT_NE(nullptr, f);
    const int kLanes = 4;
    std::atomic<int> wrong{0}, rounds{0};
    std::vector<std::thread> lanes;
    for (int lane = 0; lane < kLanes; lane++)
        lanes.emplace_back([&] {
            for (int r = 0; r < kRounds / kLanes && wrong.load() == 0; r++) {
                wrong += deletionRound(f);
                rounds++;
            }
        });
    for (std::thread& t : lanes) t.join();
    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(kRounds, rounds.load());
    DomainParticipantFactoryFinalizeInstance();
}
