// Writers created and deleted round after round while a real reader of
// another participant in this process acknowledges and asks for repairs:
// heartbeats, batch flushes, fragment repairs, instance purges and the
// receive threads' ACKNACKs reach writers that are going or gone; a writer
// of another publisher keeps writing on a second application thread, and one
// of the same publisher on a third while its siblings go.
// Run under AddressSanitizer and ThreadSanitizer: no event may read a freed
// writer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CppEntities.h"
#include "DataWriterTestSupport.h"
#include "DiscoveryDomains.h"
#include "DomainParticipantFactory.h"
#include "FactorySupport.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "TestSupport.h"

namespace {

using dwtest::BytesSample;
using std::chrono::milliseconds;
typedef DDS::QNDDSDataWriter<DDS_Bytes> BytesWriter;
typedef DDS::QNDDSDataReader<DDS_Bytes, DDS_BytesSeq> BytesReader;
typedef DDS::QNDDSDataWriter<DDS_KeyedString> KSWriter;
typedef DDS::QNDDSDataReader<DDS_KeyedString, DDS_KeyedStringSeq> KSReader;

const int kRounds = 20;
const milliseconds kMatch(10000);

// Takes whatever arrives and counts the valid samples.
template <class R, class Seq>
struct Taker : DDS::DataReaderListener {
    std::atomic<int> taken{0};
    void on_data_available(DDS::DataReader* r) override
    {
        omktest::Loan<R, Seq> loan(r);
        if (loan.ok()) taken += loan.eachValid([](const auto&) {});
    }
};
typedef Taker<BytesReader, DDS_BytesSeq> BytesTaker;
typedef Taker<KSReader, DDS_KeyedStringSeq> KeyedTaker;

// The kinds of writer each round makes, and their QoS.
enum Kind { kReliable, kBatched, kFragmenting, kKeyed };
struct WriterCase {
    Kind kind;
    const char* topic;
};
const char* const kTopics[] = {"churn-small", "churn-big", "churn-keyed"};
const WriterCase kWriters[] = {
    {kReliable, "churn-small"},
    {kBatched, "churn-small"},
    {kFragmenting, "churn-big"},
    {kKeyed, "churn-keyed"},
};

void tune(Kind kind, DDS_DataWriterQos& q)
{
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.reliability.max_blocking_time = DDS_Duration_t{1, 0};
    q.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    q.history.depth = 8;
    q.protocol.rtps_reliable_writer.heartbeat_period = DDS_Duration_t{0, 1000000};
    q.protocol.rtps_reliable_writer.fastheartbeat_period = DDS_Duration_t{0, 1000000};
    if (kind == kBatched) {
        q.batch.enable = true;
        q.batch.max_samples = 4;
        q.batch.max_data_bytes = 1 << 20;
        q.batch.max_flush_delay = DDS_Duration_t{0, 1000000};
    }
}

struct DataWriterChurn : ::testing::Test {
    DDS::DomainParticipantFactory* f = nullptr;
    DDS::DomainParticipant* writing = nullptr;
    DDS::DomainParticipant* reading = nullptr;
    std::map<std::string, DDS::Topic*> writingTopics, readingTopics;
    BytesTaker small, big;
    KeyedTaker keyed;

    void SetUp() override
    {
        omktest::StartQuietFactory("churn");
        f = DDS::DomainParticipantFactory::get_instance();
        ASSERT_NE(nullptr, f);
        writing = f->create_participant(omktest::kDomainWriterChurn, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        reading = f->create_participant(omktest::kDomainWriterChurn, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, writing);
        ASSERT_NE(nullptr, reading);
        for (const char* name : kTopics) {
            writingTopics[name] = topic(writing, name);
            readingTopics[name] = topic(reading, name);
            ASSERT_NE(nullptr, writingTopics[name]);
            ASSERT_NE(nullptr, readingTopics[name]);
        }
        DDS::Subscriber* sub = reading->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, sub);
        const std::pair<const char*, DDS::DataReaderListener*> readers[] = {
            {"churn-small", &small}, {"churn-big", &big}, {"churn-keyed", &keyed}};
        for (const auto& r : readers) {
            ASSERT_NE(nullptr, omktest::ReliableKeepAllReader(sub, readingTopics[r.first], r.second,
                                                              DDS_DATA_AVAILABLE_STATUS));
        }
    }
    void TearDown() override
    {
        for (DDS::DomainParticipant* dp : {writing, reading}) {
            if (dp != nullptr) {
                EXPECT_EQ(DDS_RETCODE_OK, dp->delete_contained_entities());
                EXPECT_EQ(DDS_RETCODE_OK, f->delete_participant(dp));
            }
        }
        DDS::DomainParticipantFactory::finalize_instance();
        DDS::BytesTypeSupport::finalize_instance();
        DDS::KeyedStringTypeSupport::finalize_instance();
    }
    DDS::Topic* topic(DDS::DomainParticipant* dp, const char* name)
    {
        if (std::string(name) == "churn-keyed") {
            return dp->create_topic_w_type_support(name, DDS::KeyedStringTypeSupport::get_instance(),
                                                   DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
        }
        return dp->create_topic_w_type_support(name, DDS::BytesTypeSupport::get_instance(), DDS::TOPIC_QOS_DEFAULT,
                                               nullptr, 0);
    }
    DDS::DataWriter* make(DDS::Publisher* p, const WriterCase& c)
    {
        DDS_DataWriterQos q;
        DDS_DefaultDataWriterQosInitial(&q);
        p->get_default_datawriter_qos(q);
        tune(c.kind, q);
        DDS::DataWriter* w = p->create_datawriter(writingTopics[c.topic], q, nullptr, 0);
        DDS_DataWriterQosDestroy(&q);
        return w;
    }
};

// Six samples of the writer's kind; keyed writers dispose half their
// instances, which gives the purge event work.
void writeSome(Kind kind, DDS::DataWriter* w, BytesSample& shortSample, BytesSample& longSample)
{
    if (kind == kKeyed) {
        KSWriter* typed = dynamic_cast<KSWriter*>(w);
        ASSERT_NE(nullptr, typed);
        for (int i = 0; i < 6; ++i) {
            std::string key = "k" + std::to_string(i);
            char value[] = "v";
            DDS_KeyedString s = {&key[0], value};
            EXPECT_EQ(DDS_RETCODE_OK, typed->write(s, DDS::HANDLE_NIL_NATIVE));
            if (i % 2 == 0) {
                EXPECT_EQ(DDS_RETCODE_OK, typed->dispose(s, DDS::HANDLE_NIL_NATIVE));
            }
        }
        return;
    }
    BytesWriter* typed = dynamic_cast<BytesWriter*>(w);
    ASSERT_NE(nullptr, typed);
    BytesSample& p = kind == kFragmenting ? longSample : shortSample;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(DDS_RETCODE_OK, typed->write(p.b, DDS::HANDLE_NIL_NATIVE));
    }
}

// Writes 64-byte samples on a thread of its own, counting failed writes,
// until stopped or gone: a failed assertion's early return still joins it.
class WritingThread {
public:
    WritingThread(DDS::DataWriter* w, std::atomic<int>& failures, milliseconds pause)
        : m_thread([this, w, &failures, pause] {
              BytesSample b(64);
              BytesWriter* typed = dynamic_cast<BytesWriter*>(w);
              while (!m_stop.load()) {
                  if (typed == nullptr || typed->write(b.b, DDS::HANDLE_NIL_NATIVE) != DDS_RETCODE_OK) ++failures;
                  if (pause.count() > 0) {
                      std::this_thread::sleep_for(pause);  // pacing, not synchronisation
                  } else {
                      std::this_thread::yield();
                  }
              }
          })
    {
    }
    ~WritingThread() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_F(DataWriterChurn, TwentyRoundsOfWritersDeletedWhileAReaderAcknowledges)
{
    // A writer of its own publisher keeps the participant's send path busy on a second thread.
    DDS::Publisher* steady = writing->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, steady);
    DDS::DataWriter* steadyWriter = make(steady, kWriters[0]);
    ASSERT_NE(nullptr, steadyWriter);
    std::atomic<int> steadyFailures{0};
    WritingThread other(steadyWriter, steadyFailures, milliseconds(1));

    BytesSample shortSample(64), longSample(200000);  // long: fragments over UDP
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        DDS::Publisher* p = writing->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, p);
        std::vector<DDS::DataWriter*> ws;
        for (const WriterCase& c : kWriters) {
            ws.push_back(make(p, c));
            ASSERT_NE(nullptr, ws.back());
        }
        ASSERT_TRUE(omktest::waitUntil(
            [&] {
                for (DDS::DataWriter* w : ws) {
                    if (omktest::MatchedReaders(w) != 1) return false;
                }
                return true;
            },
            kMatch, milliseconds(2)))
            << "the writers did not match the readers";
        for (size_t i = 0; i < ws.size(); ++i) {
            writeSome(kWriters[i].kind, ws[i], shortSample, longSample);
        }
        // A writer of the same publisher keeps writing on another thread
        // while the others go: its sends run outside the publisher's lock
        // as the records of the unmatched writers are released.
        DDS::DataWriter* busy = make(p, kWriters[0]);
        ASSERT_NE(nullptr, busy);
        WritingThread beside(busy, steadyFailures, milliseconds(0));
        // Rounds differ in what is still in flight when the writers go:
        // nothing waited for, the first acknowledgements, or a whole
        // publisher going at once with its writers in it.
        if (round % 3 == 1) {
            const int before = big.taken.load();
            omktest::waitUntil([&] { return big.taken.load() > before; }, milliseconds(2000), milliseconds(1));
        }
        if (round % 2 == 0) {
            for (DDS::DataWriter* w : ws) {
                EXPECT_EQ(DDS_RETCODE_OK, p->delete_datawriter(w));
            }
            beside.stop();
            EXPECT_EQ(DDS_RETCODE_OK, p->delete_datawriter(busy));
        } else {
            beside.stop();
            EXPECT_EQ(DDS_RETCODE_OK, p->delete_contained_entities());
        }
        EXPECT_EQ(DDS_RETCODE_OK, writing->delete_publisher(p));
    }
    other.stop();
    EXPECT_EQ(0, steadyFailures.load());
    // The traffic really flowed: every kind reached its reader.
    EXPECT_TRUE(omktest::waitUntil([&] { return small.taken.load() > 0 && big.taken.load() > 0 && keyed.taken.load() > 0; },
                                   kMatch, milliseconds(5)))
        << small.taken.load() << " small, " << big.taken.load() << " big, " << keyed.taken.load() << " keyed";
}

}  // namespace
