// TelecomMessage and TimeSyncData samples between two processes on
// 127.0.0.1 through the typed writer and reader: data of 0 B, 5 B and
// 200 KiB (fragmented, and rebuilt by the reader on site), contents compared.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "DiscoveryDomains.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "FactorySupport.h"
#include "PeerProcess.h"
#include "Publisher.h"
#include "Subscriber.h"
#include "TelecomMessageTypeSupport.h"
#include "TestSupport.h"
#include "TimeSyncDataTypeSupport.h"

namespace {

// Both processes create their topics under these names; a reader and a writer match only when the
// names are equal.
const char kMessages[] = "telecom_types_messages";
const char kTimeSync[] = "telecom_types_timesync";

// requestNo 1, 2 and 3 carry 0 B, 5 B and 200 KiB.
std::string dataFor(DDS_Long requestNo)
{
    if (requestNo == 2) return "hello";
    if (requestNo != 3) return std::string();
    std::string s(200 * 1024, '\0');
    // The pattern runs 7, 38, 69 and so on modulo 256 (i = 8 gives 255, i = 9 gives 30). As 31 is
    // odd it repeats only after 256 bytes, so a fragment put down a few bytes off changes the
    // contents.
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 31 + 7) & 0xff);
    return s;
}

void fillMessage(TelecomMessage& m, DDS_Long requestNo)
{
    for (int i = 0; i < 16; ++i) m.requestGuid[i] = static_cast<DDS_Octet>(0xa0 + i);
    m.requestNo = requestNo;
    // Only the large message has compress set, so the field is seen with both values.
    m.compress = requestNo == 3 ? 1 : 0;
    const std::string d = dataFor(requestNo);
    DDS_CharSeq_from_array(&m.data, d.data(), static_cast<DDS_ULong>(d.size()));
}

// The expected sample is rebuilt from the received requestNo, so that number itself is not
// compared here. The caller checks that it lies in 1 to 3 first; any other number would simply
// expect empty data.
bool sameMessage(const TelecomMessage& m)
{
    TelecomMessage expected;
    TelecomMessageInitialize(&expected);
    fillMessage(expected, m.requestNo);
    // With no data the buffer may be null, so memcmp on the data is reached only for a length
    // above 0, after the lengths were found equal.
    const bool same = memcmp(expected.requestGuid, m.requestGuid, 16) == 0 && expected.compress == m.compress &&
                      expected.data._length == m.data._length &&
                      (m.data._length == 0 || memcmp(expected.data._contiguousBuffer, m.data._contiguousBuffer,
                                                     m.data._length) == 0);
    TelecomMessageFinalize(&expected);
    return same;
}

// Both processes build this same sample. Its members take 16 + 4 + 2 + 2 + 4 * 8 = 56 bytes with
// no gap between them, which lets the reader's side compare it with one memcmp.
TimeSyncData timeSync()
{
    TimeSyncData t;
    TimeSyncDataInitialize(&t);
    for (int i = 0; i < 16; ++i) t.guid[i] = static_cast<DDS_Octet>(i);
    t.number = 4;
    t.index = 2;
    t.tzname = 3;
    t.t1 = -1;
    // Eight different bytes, so a swapped or shifted byte cannot go unnoticed.
    t.t2 = 0x0102030405060708LL;
    t.t3 = 0;
    t.t4 = 1;
    return t;
}

// The reader's side counts the fragments it rebuilds on site.
std::atomic<int>& onSiteCalls()
{
    // Atomic because the count may be raised on a thread other than the one that reads it at the
    // end.
    static std::atomic<int> n{0};
    return n;
}

// Works on a copy: TelecomMessagePluginNew() returns one shared plugin, and replacing the function
// there would make the lambda call itself. The static copy also outlives the participant it is
// registered with.
QNDDSTypePlugin* countingPlugin()
{
    static QNDDSTypePlugin p = [] {
        QNDDSTypePlugin q = *TelecomMessagePluginNew();
        q.m_onSiteDeserializeFunc = [](CDRDeserializer* c, void* s, DDS_ULong off, DDS_ULong total, QN_INT8* payload,
                                       DDS_ULong len, DDS_ULong fixed, const void* ts) {
            // Counted before forwarding, so a call that then fails counts as well.
            ++onSiteCalls();
            return TelecomMessagePluginNew()->m_onSiteDeserializeFunc(c, s, off, total, payload, len, fixed, ts);
        };
        return q;
    }();
    return &p;
}

// The child's result, which the parent gets from reap() and compares with kOk; the other values
// tell which step failed.
enum ChildResult { kOk = 0, kSetUp = 2, kWrongContent = 3, kNotOnSite = 4, kTimedOut = 5 };

// Runs in the child process. It sends 'R' once its readers exist and 'D' once it has a result,
// then waits for 'E' before taking its entities down. A set-up failure returns before 'R', so the
// parent's wait for it fails.
int subscriber(const omktest::PeerProcess::Channel& ch)
{
    if (omktest::StartQuietFactory("telecom-types-sub") == nullptr) return kSetUp;
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    DDS::DomainParticipant* dp =
        f->create_participant(omktest::kDomainTelecomTypes, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    // The plugin is registered by hand under the type's name so that the topic below picks up the
    // counting copy; going through the type support would bring in the ordinary plugin.
    if (dp == nullptr || dp->register_type(TelecomMessage_TYPENAME, countingPlugin()) != DDS_RETCODE_OK) return kSetUp;
    DDS::Subscriber* sub = dp->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0);
    DDS::Topic* tm = dp->create_topic(kMessages, TelecomMessage_TYPENAME, DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
    DDS::Topic* ts = dp->create_topic_w_type_support(kTimeSync, TimeSyncDataTypeSupport::get_instance(),
                                                     DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
    if (!(sub && tm && ts)) return kSetUp;
    // The three messages of a round come back to back: a history of one
    // would keep only the last unless a take fell between two arrivals.
    DDS_DataReaderQos rq;
    sub->get_default_datareader_qos(rq);
    rq.history.depth = 8;
    // A reader that was not created and one of another type both end as null here, and the check
    // below catches either.
    auto* mr = dynamic_cast<TelecomMessageDataReader*>(sub->create_datareader(tm, rq, nullptr, 0));
    auto* tr = dynamic_cast<TimeSyncDataDataReader*>(sub->create_datareader(ts, DDS::DATAREADER_QOS_DEFAULT, nullptr, 0));
    if (!(mr && tr)) return kSetUp;
    ch.send('R');

    // Slots 0 to 2 stand for requestNo 1 to 3 and slot 3 for the time sync sample. The writer
    // repeats its rounds, so duplicates just set a flag again.
    bool seen[4] = {};
    int result = kOk;
    const TimeSyncData expectedSync = timeSync();
    const bool all = omktest::waitUntil(
        [&] {
            TelecomMessageSeq messages;
            DDS::SampleInfoSeq infos;
            // The sequences start empty for each take and are given back with return_loan after
            // each successful one, so the samples have to be compared before that.
            if (mr->take(messages, infos, 8, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) ==
                DDS_RETCODE_OK) {
                for (DDS_ULong i = 0; i < messages.length(); ++i) {
                    // A sample without valid data only reports a change of state; its members must
                    // not be read.
                    if (!infos[i].valid_data) continue;
                    const TelecomMessage& m = messages[i];
                    // The range test stands first: it guards the index into seen and keeps
                    // sameMessage to the numbers it knows.
                    if (m.requestNo < 1 || m.requestNo > 3 || !sameMessage(m)) result = kWrongContent;
                    else seen[m.requestNo - 1] = true;
                }
                mr->return_loan(messages, infos);
            }
            TimeSyncDataSeq syncs;
            DDS::SampleInfoSeq syncInfos;
            if (tr->take(syncs, syncInfos, 8, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) ==
                DDS_RETCODE_OK) {
                for (DDS_ULong i = 0; i < syncs.length(); ++i) {
                    if (!syncInfos[i].valid_data) continue;
                    if (memcmp(&syncs[i], &expectedSync, sizeof expectedSync) != 0) result = kWrongContent;
                    else seen[3] = true;
                }
                tr->return_loan(syncs, syncInfos);
            }
            // Wrong content ends the wait at once instead of using up the 60 seconds.
            return result != kOk || (seen[0] && seen[1] && seen[2] && seen[3]);
        },
        std::chrono::seconds(60), std::chrono::milliseconds(5));
    // A content error takes precedence over a timeout, and the on-site count is looked at only
    // when everything arrived intact.
    if (result == kOk && !all) result = kTimedOut;
    if (result == kOk && onSiteCalls() == 0) result = kNotOnSite;
    ch.send('D');
    // The participant stays up until the parent has stopped writing. The answer is not checked:
    // after 30 seconds the child cleans up anyway.
    ch.expect('E', std::chrono::seconds(30));
    dp->delete_contained_entities();
    f->delete_participant(dp);
    DDS::DomainParticipantFactory::finalize_instance();
    return result;
}

TEST(TelecomTypesAcrossProcesses, SamplesArriveWhole)
{
    omktest::PeerProcess child;
    // The child is started before this process touches the factory, so each side sets up its own.
    ASSERT_TRUE(child.start(subscriber));
    ASSERT_TRUE(child.channel().expect('R', std::chrono::seconds(60))) << "subscriber not ready";

    ASSERT_NE(nullptr, omktest::StartQuietFactory("telecom-types-pub"));
    DDS::DomainParticipantFactory* f = DDS::DomainParticipantFactory::get_instance();
    DDS::DomainParticipant* dp =
        f->create_participant(omktest::kDomainTelecomTypes, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(nullptr, dp);
    DDS::Publisher* pub = dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0);
    DDS::Topic* tm = dp->create_topic_w_type_support(kMessages, TelecomMessageTypeSupport::get_instance(),
                                                     DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
    DDS::Topic* ts = dp->create_topic_w_type_support(kTimeSync, TimeSyncDataTypeSupport::get_instance(),
                                                     DDS::TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_TRUE(pub && tm && ts);
    auto* mw = dynamic_cast<TelecomMessageDataWriter*>(pub->create_datawriter(tm, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    auto* tw = dynamic_cast<TimeSyncDataDataWriter*>(pub->create_datawriter(ts, DDS::DATAWRITER_QOS_DEFAULT, nullptr, 0));
    ASSERT_TRUE(mw && tw);

    TelecomMessage messages[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(TelecomMessageInitialize(&messages[i]));
        // i + 1 turns the indices 0 to 2 into requestNo 1 to 3.
        fillMessage(messages[i], i + 1);
    }
    const TimeSyncData sync = timeSync();
    // Until the subscriber has everything: it may match after the first writes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        for (const TelecomMessage& m : messages) EXPECT_EQ(DDS_RETCODE_OK, mw->write(m, DDS::HANDLE_NIL_NATIVE));
        EXPECT_EQ(DDS_RETCODE_OK, tw->write(sync, DDS::HANDLE_NIL_NATIVE));
        // This wait also paces the loop: without a 'D' a new round of four samples goes out about
        // every 100 ms.
        done = child.channel().expect('D', std::chrono::milliseconds(100));
    }
    // Not an ASSERT, so that 'E' is still sent and the child is reaped after a timeout.
    EXPECT_TRUE(done) << "the subscriber did not finish";
    child.channel().send('E');
    EXPECT_EQ(kOk, child.reap(std::chrono::seconds(60)));
    for (TelecomMessage& m : messages) TelecomMessageFinalize(&m);
    // Contained entities go first, then the participant, then the factory.
    EXPECT_EQ(DDS_RETCODE_OK, dp->delete_contained_entities());
    EXPECT_EQ(DDS_RETCODE_OK, f->delete_participant(dp));
    EXPECT_EQ(DDS_RETCODE_OK, DDS::DomainParticipantFactory::finalize_instance());
}

}  // namespace
