// Participants made and deleted round after round, each with a writer and a
// reader that exchange reliable samples: what the pools hold from the system,
// and under glibc the whole heap, settles once the reserves have
// followed the first rounds' use, although every round starts and ends its
// participant's threads.
#include <gtest/gtest.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "CppEntities.h"
#include "DataWriterTestSupport.h"
#include "DiscoveryDomains.h"
#include "DomainParticipantFactory.h"
#include "FactorySupport.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "QNGlobalMemPool.h"

namespace {

typedef DDS::QNDDSDataWriter<DDS_Bytes> BytesWriter;
typedef DDS::QNDDSDataReader<DDS_Bytes, DDS_BytesSeq> BytesReader;

const int kRounds = 60;
const int kSamples = 20;

struct Held {
    long long pools;  // bytes the process-wide supplier holds from the system
    long long heap;   // bytes in use from malloc; 0 without glibc
};

Held held()
{
    Held h{(long long)(g_gMemPool->m_allocFromSys.load() - g_gMemPool->m_deallocToSys.load()), 0};
#if defined(__GLIBC__)
    h.heap = (long long)mallinfo2().uordblks;
#endif
    return h;
}

// Takes until n valid samples have come or the deadline passes.
int takeUntil(BytesReader* r, int n, std::chrono::steady_clock::time_point deadline)
{
    int got = 0;
    while (got < n && std::chrono::steady_clock::now() < deadline) {
        omktest::Loan<BytesReader, DDS_BytesSeq> loan(r);
        if (loan.ok()) {
            got += loan.eachValid([](const auto&) {});
        } else {
            std::this_thread::yield();
        }
    }
    return got;
}

// One round: a participant with a reliable writer and reader of one topic;
// the writer waits for its reader, writes, and all of it is deleted.
void round(DDS::DomainParticipantFactory* f, dwtest::BytesSample& sample)
{
    DDS::DomainParticipant* dp =
        f->create_participant(omktest::kDomainParticipantRounds, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, dp);
    DDS::Topic* t = dp->create_topic_w_type_support("rounds", DDS::BytesTypeSupport::get_instance(),
                                                    DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
    DDS::Publisher* pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, pub);
    ASSERT_NE(nullptr, sub);
    DDS::DataWriter* w = omktest::ReliableKeepAllWriter(pub, t);
    BytesReader* r = dynamic_cast<BytesReader*>(omktest::ReliableKeepAllReader(sub, t));
    BytesWriter* typed = dynamic_cast<BytesWriter*>(w);
    ASSERT_NE(nullptr, typed);
    ASSERT_NE(nullptr, r);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int matched = 0;
    while (std::chrono::steady_clock::now() < deadline && (matched = omktest::MatchedReaders(w)) <= 0) {
        std::this_thread::yield();
    }
    ASSERT_EQ(1, matched);
    for (int i = 0; i < kSamples; ++i) {
        ASSERT_EQ(DDS_RETCODE_OK, typed->write(sample.b, DDS::HANDLE_NIL_NATIVE));
    }
    EXPECT_EQ(kSamples, takeUntil(r, kSamples, deadline));
    EXPECT_EQ(DDS_RETCODE_OK, dp->delete_contained_entities());
    EXPECT_EQ(DDS_RETCODE_OK, f->delete_participant(dp));
}

TEST(ParticipantRounds, HeldMemorySettlesAfterTheFirstRounds)
{
    omktest::StartQuietFactory("rounds");
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    ASSERT_NE(nullptr, f);
    dwtest::BytesSample sample(1000);
    std::vector<Held> after;
    for (int i = 0; i < kRounds; ++i) {
        round(f, sample);
        if (HasFatalFailure()) return;
        after.push_back(held());
    }
    // Reserves grow in steps while they follow the first rounds' use (the
    // supplier doubles what it fetches; the bins of the thread that deletes
    // fill towards their limits), and a snapshot may catch a step not yet
    // given back; so the least held over rounds 20 to 29 is compared with
    // the least over the last ten: less than 16 KiB a round between them,
    // below a participant's records (some ten kilobytes and more a round).
    auto least = [&](int from, int to, long long Held::*field) {
        long long m = after[from].*field;
        for (int i = from; i < to; ++i) m = std::min(m, after[i].*field);
        return m;
    };
    for (long long Held::*field : {&Held::pools, &Held::heap}) {
        const long long early = least(20, 30, field), late = least(kRounds - 10, kRounds, field);
        EXPECT_LT((late - early) / (kRounds - 30), 16 * 1024)
            << (field == &Held::pools ? "pools " : "heap ") << early << " -> " << late;
    }
    DDS::DomainParticipantFactory::finalize_instance();
    DDS::BytesTypeSupport::finalize_instance();
}

}  // namespace
