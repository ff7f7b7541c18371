// The receive callback and the participant's handlers, with recording fakes
// of discovery, readers, writers and the send path.
#include <gtest/gtest.h>
#include <string.h>

#include <atomic>

#include <functional>
#include <string>
#include <vector>

#include "DomainParticipantImpl.h"
#include "HeartbeatBatch.h"
#include "QNDDSSystemConfigSeam.h"
#include "QNTypeToString.h"
#include "RecvDispatchFakes.h"
#include "RtpsMessageBuilder.h"
#include "WireTestSupport.h"

namespace {

using namespace rtpsmsg;
using recvfakes::Call;
using recvfakes::Participant;
using recvfakes::rec;
using Names = std::vector<std::string>;

struct Fixture : testing::Test {
    recvfakes::FakeReader readers[3];
    recvfakes::FakeWriter writers[2];
    std::unique_ptr<Participant> p;

    void SetUp() override
    {
        // The old participant goes first, so anything its end might record is wiped by the reset
        // after it. The table test also calls SetUp and TearDown itself around each row.
        p.reset();
        rec().reset();
        p.reset(new Participant(kLocal));
        for (int i = 0; i < 3; ++i) {
            // The cast to the base limits the zeroing to the DataReaderImpl part and leaves what
            // FakeReader adds alone.
            memset(static_cast<void*>(static_cast<DataReaderImpl*>(&readers[i])), 0, sizeof(DataReaderImpl));
            readers[i].m_guid.m_prefix = kLocal;
            readers[i].m_guid.m_entityId = {{0, 0, QN_UINT8(0x10 + i)}, 0x07};
            rec().readers.push_back(&readers[i]);
        }
        rec().readers.resize(1);  // one matched reader unless a test says otherwise
        for (int i = 0; i < 2; ++i) {
            QNThreadMutexInit(&writers[i].lock);
            writers[i].guid.m_prefix = kLocal;
            writers[i].guid.m_entityId = {{0, 0, QN_UINT8(0x20 + i)}, 0x02};
            writers[i].pubRscLock = &writers[i].lock;
            rec().writers.push_back(&writers[i]);
        }
        // A process-wide setting that some rows switch off, so it is set here and put back in
        // TearDown.
        g_qnddsSysConfig.m_ignore_unknown_submessage = true;
    }
    void TearDown() override
    {
        p.reset();
        for (auto& w : writers) QNThreadMutexDestroy(&w.lock);
        g_qnddsSysConfig.m_ignore_unknown_submessage = true;
    }

    // Every call made with the participant lock held, none held afterwards.
    void expectLocking()
    {
        for (const Call& c : rec().calls) {
            EXPECT_TRUE(c.dpLockHeld) << c.what;
        }
        // The owner field is glibc's own: the thread id of the holder, or 0 when the mutex is
        // free. Reading it shows a lock left behind by any thread, where a trylock from this
        // thread would succeed on a recursive mutex it still holds.
        EXPECT_EQ(p->dp.m_dpRscLock.m_lock.__data.__owner, 0);
        for (auto& w : writers) EXPECT_EQ(w.lock.m_lock.__data.__owner, 0);
        // The thread remembers the writer whose lock it keeps between submessages; by the end of a
        // message that lock must be given up.
        EXPECT_EQ(p->thread->m_ownedMutexWriter, nullptr);
    }
    // The pointers lead into rec().calls, so they hold until the next delivery or clear; use them
    // before either.
    std::vector<const Call*> callsOf(const std::string& what)
    {
        std::vector<const Call*> out;
        for (const Call& c : rec().calls)
            if (c.what == what) out.push_back(&c);
        return out;
    }
};

// Must match the entity ids that SetUp gives writers[i], or feedback addressed with it would not
// name one of them.
EntityId_t writerEntity(int i)
{
    return {{0, 0, QN_UINT8(0x20 + i)}, 0x02};
}

// One message and what it should cause. The calls are the fakes' records in order. The fast shape
// tells whether one of the thread's whole-message patterns was filled, which also holds for some
// messages that are then refused. The setup, when given, runs after SetUp and before the message
// is built.
struct Row {
    const char* name;
    std::function<Bytes()> message;
    // A message that is not RTPS has its own code per path: -2, -4, -6 and -8 for the four fast
    // shapes and -9 for the general one. A failure midway, as with the corrupt ACKNACK, is
    // negative although the calls before it were made.
    QN_INT32 result;
    Names calls;
    std::vector<QN_INT64> payloadLengths;  // of the reader data/frag/batch calls, in order
    bool fastShape;
    std::function<void()> setup;
};

TEST_F(Fixture, MessagesThroughTheCallback)
{
    // The sizes follow from the layout: 20 bytes of message header, 24 of DATA header and fields,
    // 4 of encapsulation header and 12 of payload make the 60 of the first row. A submessage that
    // runs to the end takes the 32-byte HEARTBEAT behind it as payload, hence 12 + 32 and no
    // heartbeat call. A first fragment of 16 bytes includes the encapsulation header, so 12 are
    // left; a second fragment keeps its 16.
    const Row rows[] = {
        {"DATA 0x05 filling 60 bytes: one hand-over", [] { return Msg().data(0x05, 12).b; }, 0,
         {"liveliness", "readers for data", "reader data"}, {12}, true, nullptr},
        {"DATA 0x07 (inline QoS): walked", [] { return Msg().data(0x07, 12).b; }, 0,
         {"liveliness", "readers for data", "reader data"}, {12}, false, nullptr},
        {"DATA 0x04 (big-endian): walked", [] { return Msg().data(0x04, 12).b; }, 0,
         {"liveliness", "readers for data", "reader data"}, {12}, false, nullptr},
        {"INFO_TS with I + DATA 0x09", [] { return Msg().infoTs(true).data(0x09, 20).b; }, 0,
         {"liveliness", "readers for data", "reader data"}, {20}, true, nullptr},
        {"DATA shape + HEARTBEAT: liveliness once", [] { return Msg().data(0x05, 8).heartbeat().b; }, 0,
         {"liveliness", "readers for data", "reader data", "readers", "reader hb"}, {8}, true, nullptr},
        {"45 bytes in the DATA shape", [] { Bytes b = Msg().data(0x05, 0).b; b.resize(45); return b; }, -1, {}, {},
         false, nullptr},
        {"DATA shape, not RTPS", [] { return Msg("RTPZ").data(0x05, 12).b; }, -2, {}, {}, true, nullptr},
        {"INFO_TS + DATA shape, not RTPS", [] { return Msg("XTPS").infoTs(false).data(0x05, 12).b; }, -4, {}, {},
         true, nullptr},
        {"DATA_FRAG shape, not RTPS", [] { return Msg("RTPZ").frag(2, 16).b; }, -6, {}, {}, true, nullptr},
        {"INFO_TS + DATA_FRAG shape, not RTPS", [] { return Msg("RTPZ").infoTs(false).frag(2, 16).b; }, -8, {},
         {}, true, nullptr},
        {"general path, not RTPS", [] { return Msg("RTPZ").heartbeat().b; }, -9, {}, {}, false, nullptr},
        {"RTPX is read like RTPS", [] { return Msg("RTPX").heartbeat().b; }, 0, {"liveliness", "readers", "reader hb"},
         {}, false, nullptr},
        {"INFO_DST own prefix + DATA", [] { return Msg().infoDst(kLocal).data(0x05, 4).b; }, 0,
         {"liveliness", "readers for data", "reader data"}, {4}, false, nullptr},
        {"INFO_DST zero prefix + DATA", [] { return Msg().infoDst(GUIDPREFIX_UNKNOWN_VALUE).data(0x05, 4).b; }, 0,
         {"liveliness", "readers for data", "reader data"}, {4}, false, nullptr},
        {"INFO_DST foreign prefix + DATA", [] { return Msg().infoDst(kRemote).data(0x05, 4).b; }, 0, {"liveliness"},
         {}, false, nullptr},
        {"DATA with extra flags 0x00 0x01 ends past the message",
         [] { return Msg().data(0x07, 12, 16, kWriterId, ENTITYID_UNKNOWN, 0x00, 0x01).heartbeat().b; }, 0,
         {"liveliness", "readers for data", "reader data"}, {12 + 32}, false, nullptr},
        {"DATA_FRAG of length 0 runs to the end", [] { return Msg().heartbeat().frag(2, 16, 0).heartbeat().b; }, 0,
         {"liveliness", "readers", "reader hb", "readers for data", "reader frag"}, {16 + 32}, false, nullptr},
        {"DATA_BATCH of length 0 runs to the end", [] { return Msg().batch(0).heartbeat().b; }, 0,
         {"liveliness", "readers for data", "reader batch"}, {4 + 32}, false, nullptr},
        {"DATA_FRAG fragment 1 in the fast shape", [] { return Msg().frag(1, 16).b; }, 0,
         {"liveliness", "readers for data", "reader frag"}, {12}, true, nullptr},
        {"unknown 0x90 from another vendor, not ignored",
         [] { return Msg("RTPS", VENDORID_UNKNOWN).submessage(0x90, 8).heartbeat().b; }, 0,
         {"liveliness", "readers", "reader hb"}, {}, false,
         [] { g_qnddsSysConfig.m_ignore_unknown_submessage = false; }},
        {"unknown 0x30, ignored: the rest is dropped", [] { return Msg().submessage(0x30, 8).heartbeat().b; }, 0,
         {"liveliness"}, {}, false, nullptr},
        {"corrupt ACKNACK mid-message",
         [] { return Msg().heartbeat().acknack(writerEntity(0), 300).heartbeat().b; }, -2,
         {"liveliness", "readers", "reader hb"}, {}, false, nullptr},
        {"INFO_NTP goes to discovery", [] {
             Msg m;
             InfoNTP n;
             InfoNTPInitial(&n, 1);
             memset(n.m_value, 0, sizeof(n.m_value));
             return m.put([&](MessageBlock* mb) { InfoNTPSerialize(&n, mb); }).b;
         }, 0, {"liveliness", "ntp"}, {}, false, nullptr},
        {"a last 4-byte submessage is not examined", [] { return Msg().heartbeat().submessage(0x30, 0).b; }, 0,
         {"liveliness", "readers", "reader hb"}, {}, false, nullptr},
        {"unknown 0x90 from another vendor, ignored",
         [] { return Msg("RTPS", VENDORID_UNKNOWN).submessage(0x90, 8).heartbeat().b; }, 0, {"liveliness"}, {}, false,
         nullptr},
        {"unknown 0x30, not ignored: skipped", [] { return Msg().submessage(0x30, 8).heartbeat().b; }, 0,
         {"liveliness", "readers", "reader hb"}, {}, false, [] { g_qnddsSysConfig.m_ignore_unknown_submessage = false; }},
        {"first fragment without its encapsulation header", [] { Bytes b = Msg().frag(1, 16).b; b.resize(58); return b; },
         -1, {}, {}, true, nullptr},
    };
    // Rows are matched by name, so renaming a row without renaming it here drops its check without
    // a failure. Another vendor's 0x90 passes in silence, while 0x30 is warned about whether or
    // not it is ignored.
    struct Warning {
        const char* row;
        bool warned;
    } warnings[] = {
        {"unknown 0x90 from another vendor, not ignored", false},
        {"unknown 0x90 from another vendor, ignored", false},
        {"unknown 0x30, ignored: the rest is dropped", true},
        {"unknown 0x30, not ignored: skipped", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The pattern check below needs a new participant for each row: a pattern filled by an
        // earlier row would still be nonzero and count as a fast shape.
        SetUp();
        if (row.setup) row.setup();
        const Bytes msg = row.message();
        std::string log;
        QN_INT32 rc = 0;
        log = wiretest::captureBoth([&] { rc = p->deliver(msg); });
        EXPECT_EQ(rc, row.result) << log;
        for (const Warning& w : warnings) {
            if (strcmp(w.row, row.name) == 0) {
                EXPECT_EQ(log.find("received unknown submessage(") != std::string::npos, w.warned) << log;
            }
        }
        EXPECT_EQ(rec().names(), row.calls);
        std::vector<QN_INT64> lengths;
        for (const Call& c : rec().calls) {
            if (c.what == "reader data" || c.what == "reader frag" || c.what == "reader batch") {
                lengths.push_back(c.payloadLength);
                EXPECT_EQ(c.src.m_prefix.m_hostId, kRemote.m_hostId);
                EXPECT_EQ(EntityIdToUINT32(&c.src.m_entityId), EntityIdToUINT32(&kWriterId));
            }
        }
        EXPECT_EQ(lengths, row.payloadLengths);
        EXPECT_EQ(p->thread->m_msgDataPattern.header.m_protocol != 0 ||
                      p->thread->m_msgTSDataPattern.header.m_protocol != 0 ||
                      p->thread->m_msgDataFragPattern.header.m_protocol != 0 ||
                      p->thread->m_msgTSDataFragPattern.header.m_protocol != 0,
                  row.fastShape);
        expectLocking();
        TearDown();
    }
}

TEST_F(Fixture, TooShortOrTooManyBuffersDispatchNothingAndAreCounted)
{
    Bytes msg = Msg().data(0x05, 12).b;
    char a[8] = {0}, b[8] = {0}, c[64] = {0};
    // The lengths add up to 60, that of a valid message, so it is the number of buffers that keeps
    // this call from dispatching. It is not part of the count of 10000 below, which the loop
    // reaches alone.
    QNNetBuf three[3] = {{a, 8}, {b, 8}, {c, 44}};
    EXPECT_EQ(QNNetRecvCallBack(nullptr, 0, true, three, 3, 60, nullptr, p->thread), 0);
    // One byte short of the 20-byte RTPS header. The loop sends it once and then 9999 messages of
    // a single byte.
    Bytes nineteen(msg.begin(), msg.begin() + 19);
    std::string log = wiretest::captureBoth([&] {
        for (int i = 0; i < 10000; ++i) {
            Bytes one = {QN_UINT8(i)};
            EXPECT_EQ(p->deliver(i == 0 ? nineteen : one), 0);
        }
    });
    EXPECT_TRUE(rec().calls.empty());
    EXPECT_EQ(p->dp.m_nonRtpsMessageCount, 10000u);
    // The first is logged, then at most one line a minute.
    size_t lines = 0;
    // Stepping one past each match keeps the search from finding the same line again. Up to two
    // lines are allowed because the loop may run across the end of a minute.
    for (size_t at = 0; (at = log.find("ignore non-rtps message", at)) != std::string::npos; ++at) ++lines;
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, 2u);
}

TEST_F(Fixture, CountersFollowTheSubmessages)
{
    Bytes msg = Msg().infoTs(false).heartbeat().acknack().gap().nackfrag().submessage(0x13, 4).data(0x07, 4).b;
    wiretest::captureBoth([&] { p->deliver(msg); });
    // Points at the live counters, so the second delivery shows through it without fetching it
    // again. DATA with 0x07 is walked and DATA with 0x05 takes the fast shape; both must add to
    // the same counter, which goes from 1 to 2.
    const QN_UINT64* n = p->dp.m_msgStatisticsInfo.recvCount;
    EXPECT_EQ(n[RTPS_MSG_INFO_TS], 1u);
    EXPECT_EQ(n[RTPS_MSG_HEARTBEAT], 1u);
    EXPECT_EQ(n[RTPS_MSG_ACKNACK], 1u);
    EXPECT_EQ(n[RTPS_MSG_GAP], 1u);
    EXPECT_EQ(n[RTPS_MSG_NACK_FRAG], 1u);
    EXPECT_EQ(n[RTPS_MSG_HEARTBEAT_FRAG], 1u);
    EXPECT_EQ(n[RTPS_MSG_DATA], 1u);
    wiretest::captureBoth([&] { p->deliver(Msg().data(0x05, 4).b); });
    EXPECT_EQ(n[RTPS_MSG_DATA], 2u);
}

TEST_F(Fixture, TimestampAndDestinationReachTheReader)
{
    // The cases share one participant and their order counts. The second, without a valid
    // timestamp, follows one that set 77, so a timestamp carried over from an earlier message
    // would show in the flag of its reader call.
    struct Case {
        const char* name;
        Bytes msg;
        bool haveTimestamp;
    } cases[] = {
        {"INFO_TS + DATA shape", Msg().infoTs(false, 77).data(0x05, 4).b, true},
        {"INFO_TS with I + DATA shape", Msg().infoTs(true).data(0x05, 4).b, false},
        {"INFO_TS + DATA walked", Msg().infoTs(false, 77).data(0x07, 4).b, true},
        {"DATA alone", Msg().data(0x05, 4).b, false},
    };
    for (const Case& c : cases) {
        rec().calls.clear();
        p->deliver(c.msg);
        ASSERT_EQ(callsOf("reader data").size(), 1u) << c.name;
        EXPECT_EQ(callsOf("reader data")[0]->flag, c.haveTimestamp) << c.name;
        if (c.haveTimestamp) {
            EXPECT_EQ(p->thread->m_receiver.m_timestamp.sec, 77) << c.name;
        }
    }
}

TEST_F(Fixture, DataOnAReadersOwnLocatorGoesToThatReaderOnly)
{
    QNNetLocator loc;
    memset(&loc, 0, sizeof(loc));
    loc.userKey = QNNET_USERKEY_ONE_READER;
    // This reader is not in rec().readers, so the locator is the one way to reach it. DATA and
    // DATA_FRAG then skip the "readers for data" lookup, while DATA_BATCH and HEARTBEAT still find
    // their readers through discovery.
    loc.userValue = &readers[2];
    for (const Bytes& msg : {Msg().data(0x05, 8).heartbeat().b, Msg().data(0x07, 8).heartbeat().b}) {
        rec().calls.clear();
        p->deliver(msg, size_t(-1), &loc);
        EXPECT_EQ(rec().names(), (Names{"liveliness", "reader data", "readers", "reader hb"}));
        EXPECT_EQ(rec().calls[1].entity, &readers[2]);
        EXPECT_EQ(rec().calls[3].entity, &readers[0]);  // HEARTBEAT still through the handlers
        expectLocking();
    }
    rec().calls.clear();
    p->deliver(Msg().frag(2, 16).batch().b, size_t(-1), &loc);
    EXPECT_EQ(rec().names(), (Names{"liveliness", "reader frag", "readers for data", "reader batch"}));
    EXPECT_EQ(rec().calls[1].entity, &readers[2]);
}

TEST_F(Fixture, TwoBuffersGiveTheSameCallsAsOne)
{
    const Bytes msgs[] = {
        Msg().data(0x05, 12).heartbeat().b,
        Msg().infoTs(false).data(0x09, 40).acknack().b,
        Msg().frag(1, 16).gap().b,
        Msg().heartbeat().data(0x07, 30).nackfrag().b,
    };
    for (const Bytes& msg : msgs) {
        rec().calls.clear();
        p->deliver(msg);
        const Names whole = rec().names();
        const std::vector<Call> wholeCalls = rec().calls;
        // A cut at 16 splits the message header, 20 falls right behind it, 30 and 34 lie inside a
        // submessage, and the last two split the final submessage. Fields that lie across both
        // buffers must read the same as in one piece.
        for (size_t cut : {size_t(16), size_t(20), size_t(30), size_t(34), msg.size() - 6, msg.size() - 2}) {
            rec().calls.clear();
            p->deliver(msg, cut);
            EXPECT_EQ(rec().names(), whole) << "cut " << cut;
            // Bounded by both sizes: when the names differ, the check above has already failed,
            // and this loop must not read past the shorter list.
            for (size_t i = 0; i < wholeCalls.size() && i < rec().calls.size(); ++i) {
                EXPECT_EQ(rec().calls[i].payload, wholeCalls[i].payload) << "cut " << cut;
            }
            expectLocking();
        }
    }
}

TEST_F(Fixture, ThreeReadersEachReadThePayloadFromItsStart)
{
    rec().readers = {&readers[0], &readers[1], &readers[2]};
    // The reader in the middle fails, yet the one after it must still be served and the delivery
    // must return 0; the failure shows in the log alone.
    rec().entityResults[&readers[1]] = -5;
    std::string log = wiretest::captureBoth([&] { EXPECT_EQ(p->deliver(Msg().data(0x07, 24).b), 0); });
    auto calls = callsOf("reader data");
    ASSERT_EQ(calls.size(), 3u);
    for (const Call* c : calls) {
        // The readers share one payload, so if one of them left the read position advanced, the
        // next would see fewer than 24 bytes.
        EXPECT_EQ(c->payloadLength, 24);
        EXPECT_EQ(c->payload, calls[0]->payload);
    }
    EXPECT_NE(log.find("process data from("), std::string::npos) << log;
    EXPECT_NE(log.find("failed(-5)"), std::string::npos) << log;
    // The loan marks must come off for the failed reader's node too.
    for (const auto& node : rec().nodes) EXPECT_FALSE(node.m_loaned);
}

TEST_F(Fixture, ParticipantAnnouncements)
{
    const EntityId_t spdpWriter = ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER;
    // Flags 0x07 mean inline QoS and data, 0x03 no data, and 0x0b a key instead of data.
    // Announcements with data are screened by "preprocess": a result above 0 goes on to the reader
    // lookup, 0 stops there without an error, and below 0 makes the delivery return -1. An RTPX
    // announcement skips the screening and is read directly.
    struct Case {
        const char* name;
        const char* protocol;
        QN_UINT8 flags;
        QN_INT32 preprocess;
        QN_INT32 result;
        Names calls;
    } cases[] = {
        // Addressed to the builtin participant reader, which this fake discovery lacks.
        {"new announcement", "RTPS", 0x07, 1, 0, {"liveliness", "preprocess", "readers for data"}},
        {"known announcement", "RTPS", 0x07, 0, 0, {"liveliness", "preprocess"}},
        {"unreadable announcement", "RTPS", 0x07, -3, -1, {"liveliness", "preprocess"}},
        {"announcement without data", "RTPS", 0x03, 1, 0, {"liveliness", "readers for data", "reader data"}},
        // A key-only DATA(p) of another stack is a goodbye: no screening.
        {"goodbye, key only", "RTPS", 0x0b, 1, 0, {"liveliness", "readers for data", "reader data"}},
        {"RTPX announcement", "RTPX", 0x07, 1, 0, {"liveliness", "announcement read"}},
    };
    // Static, so the lambda below reaches them without a capture and can be stored as a plain
    // function pointer.
    static QN_UINT32 announced = 0;
    static int heldInCall = -1;
    DomainParticipantListenerImpl listener = {};
    listener.m_domainlistener = [](DomainParticipantImpl* dp, QN_UINT32 domain) {
        announced = domain;
        // Taken inside the callback, because by the time the delivery returns the lock has been
        // released anyway and would prove nothing.
        heldInCall = (int)QNThreadMutexHoldsOfCaller(&dp->m_dpRscLock);
    };
    p->dp.m_listener = &listener;
    for (const Case& c : cases) {
        rec().calls.clear();
        rec().preprocessResult = c.preprocess;
        rec().announcedDomain = 42;
        announced = 0;
        EXPECT_EQ(p->deliver(Msg(c.protocol).data(c.flags, 8, -1, spdpWriter).b), c.result) << c.name;
        EXPECT_EQ(rec().names(), c.calls) << c.name;
        if (!callsOf("preprocess").empty() && c.preprocess > 0) {
            EXPECT_TRUE(recvfakes::sameEntityId(callsOf("readers for data")[0]->dst.m_entityId,
                                                ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER));
        }
        if (!callsOf("preprocess").empty()) {
            EXPECT_TRUE(recvfakes::sameEntityId(callsOf("preprocess")[0]->dst.m_entityId, ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER));
        }
        EXPECT_EQ(announced, std::string(c.protocol) == "RTPX" ? 42u : 0u) << c.name;
        if (announced != 0) {
            EXPECT_EQ(0, heldInCall) << c.name << ": the callback ran under the participant's lock";
        }
    }
    rec().calls.clear();
    rec().announcementReadResult = -1;
    std::string log = wiretest::captureBoth([&] { EXPECT_EQ(p->deliver(Msg("RTPX").data(0x07, 8, -1, spdpWriter).b), -1); });
    EXPECT_NE(log.find("deserialize RTPX data(p) failed(-1)."), std::string::npos) << log;
}

TEST_F(Fixture, HeartbeatLivelinessAndGap)
{
    // Bit 0x04 of a HEARTBEAT is its liveliness flag: 0x05 carries it and 0x01 does not. A GAP has
    // no such flag and is expected to count as a sign of life.
    struct Case {
        Bytes msg;
        bool liveliness;
    } cases[] = {{Msg().heartbeat(0x05).b, true}, {Msg().heartbeat(0x01).b, false}, {Msg().gap().b, true}};
    for (const Case& c : cases) {
        rec().calls.clear();
        p->deliver(c.msg);
        ASSERT_EQ(callsOf("readers").size(), 1u);
        EXPECT_EQ(callsOf("readers")[0]->flag, c.liveliness);
    }
    rec().calls.clear();
    Msg m;
    // The length of 44 is two entity ids of 4 bytes, four sequence numbers of 8 and a count of 4.
    HeartbeatBatch hbb = {{HEARTBEAT_BATCH, 0x01, 44}, ENTITYID_UNKNOWN, kWriterId, {0, 1}, {0, 2}, {0, 1}, {0, 9}, 4};
    p->deliver(m.put([&](MessageBlock* mb) { HeartbeatBatchSerialize(&hbb, mb); }).b);
    ASSERT_EQ(callsOf("reader hb").size(), 1u);
    EXPECT_TRUE(callsOf("reader hb")[0]->flag);  // marked as from a batch
    EXPECT_EQ(p->dp.m_msgStatisticsInfo.recvCount[RTPS_MSG_HEARTBEAT_BATCH], 1u);
}

TEST_F(Fixture, FeedbackKeepsOneWritersLockFromOneSubmessageToTheNext)
{
    // This makes three runs: two ACKNACKs for writer 0, a NACK_FRAG for writer 1, then writer 0
    // again. The lock changes hands when the writer changes. Within a run the second submessage
    // finds the lock already held and does not take it again, so the recorded depth stays 1.
    p->deliver(Msg().acknack(writerEntity(0)).acknack(writerEntity(0)).nackfrag(writerEntity(1))
                   .acknack(writerEntity(0)).b);
    auto calls = rec().calls;
    Names feedback;
    for (const Call& c : calls) {
        if (c.what == "writer acknack" || c.what == "writer nackfrag") {
            feedback.push_back(c.what);
            EXPECT_TRUE(c.writerLockHeld);
            EXPECT_EQ(c.number, 1u);  // taken once, not once per submessage
            EXPECT_EQ(c.src.m_prefix.m_hostId, kRemote.m_hostId);
        }
    }
    EXPECT_EQ(feedback, (Names{"writer acknack", "writer acknack", "writer nackfrag", "writer acknack"}));
    EXPECT_EQ(calls.back().entity, &writers[0]);
    // The publisher lock is taken once per run of one writer: a recursive
    // mutex held twice would still count 1 after the first release.
    expectLocking();
    EXPECT_EQ(writers[0].lock.m_lock.__data.__count, 0u);

    // Whether the feedback counts as the last goes with what is left of the message. With nothing,
    // one HEARTBEAT of 32 bytes, or an unknown submessage of 4 + 24 bytes behind it, the flag is
    // set; with two HEARTBEATs, 64 bytes, it is not.
    struct Last {
        Bytes msg;
        bool isLast;
    } lasts[] = {{Msg().nackfrag(writerEntity(0)).b, true}, {Msg().nackfrag(writerEntity(0)).heartbeat().b, true},
                 {Msg().nackfrag(writerEntity(0)).heartbeat().heartbeat().b, false},
                 {Msg().nackfrag(writerEntity(0)).submessage(0x30, 24).b, true}};
    for (const Last& l : lasts) {
        rec().calls.clear();
        p->deliver(l.msg);
        ASSERT_EQ(callsOf("writer nackfrag").size(), 1u);
        EXPECT_EQ(callsOf("writer nackfrag")[0]->flag, l.isLast);
    }
}

TEST_F(Fixture, BuiltinDataGoesToDiscoveryByWriter)
{
    // The entity id of the sending writer chooses the discovery call. Here "reader data" is
    // discovery's record for the subscriptions writer, not a payload handed to a reader as in the
    // other tests.
    struct Case {
        EntityId_t writer;
        const char* call;
    } cases[] = {
        {ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER, "participant data"},
        {ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER, "writer data"},
        {ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER, "reader data"},
        {ENTITYID_SEDP_BUILTIN_TOPIC_WRITER, "topic data"},
        {ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER, "message data"},
    };
    DDS_SequenceNumber_t sn = {0, 1};
    GUID_t announced = {kRemote, {{0, 0, 9}, 0x02}};
    DDS_InstanceHandle_t handle;
    GUIDToDDS_InstanceHandle(&announced, &handle);
    for (const Case& c : cases) {
        rec().calls.clear();
        rec().preprocessResult = 1;
        GUID_t src = {kRemote, c.writer};
        EXPECT_EQ(DomainParticipantOnBuiltinDataReceived(&p->dp, &sn, nullptr, &handle, &src), 1);
        ASSERT_EQ(rec().names(), (Names{c.call}));
        EXPECT_EQ(rec().calls[0].dst.m_prefix.m_hostId, kRemote.m_hostId);
        // a participant message is judged by the writer that sent it, endpoints by their instance
        const bool bySender = recvfakes::sameEntityId(c.writer, ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER);
        if (!recvfakes::sameEntityId(c.writer, ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER)) {
            EXPECT_TRUE(recvfakes::sameEntityId(rec().calls[0].dst.m_entityId, bySender ? c.writer : announced.m_entityId))
                << c.call;
        }
    }
    // The handler's own result comes back to the caller, 1 in the loop and -4 here, while an
    // unknown builtin writer gives 0 and a log line.
    rec().preprocessResult = -4;
    GUID_t src = {kRemote, ENTITYID_SEDP_BUILTIN_TOPIC_WRITER};
    std::string log = wiretest::captureBoth(
        [&] { EXPECT_EQ(DomainParticipantOnBuiltinDataReceived(&p->dp, &sn, nullptr, &handle, &src), -4); });
    EXPECT_NE(log.find("process builtin data(t) from srcId("), std::string::npos) << log;
    GUID_t odd = {kRemote, {{0, 0, 5}, 0xc2}};
    log = wiretest::captureBoth(
        [&] { EXPECT_EQ(DomainParticipantOnBuiltinDataReceived(&p->dp, &sn, nullptr, &handle, &odd), 0); });
    EXPECT_NE(log.find("unrecongized builtin data from srcId("), std::string::npos) << log;
}

TEST_F(Fixture, FeedbackSends)
{
    std::vector<QN_INT8> storage(6 * 8);
    MessageBlock blocks[6];
    // Built from the last block to the first, so the block that each one links to has already been
    // set up. The write pointer at 8 marks all 8 bytes as filled.
    for (int i = 5; i >= 0; --i) {
        MessageBlockInit(&blocks[i], storage.data() + 8 * i, 8, i < 5 ? &blocks[i + 1] : nullptr, false);
        blocks[i].m_wrPtr = 8;
    }
    QNNetSocksAddr addr;
    memset(&addr, 0, sizeof(addr));
    struct Case {
        QN_UINT32 msgNum;
        QN_INT32 sendResult;
        QN_INT32 tcpResult;
        QN_INT32 result;
        std::vector<const char*> errors;
    } cases[] = {
        {3, 0, 0, 0, {}},
        {6, 0, 0, 0, {}},
        {3, -2, -1, -1, {"send feedback data failed.", "send data failed."}},
    };
    for (const Case& c : cases) {
        rec().calls.clear();
        rec().sendResult = c.sendResult;
        rec().sendWLocatorsResult = c.tcpResult;
        // The chain is cut after msgNum blocks and mended after the call: for 3, blocks[2] loses
        // its link and gets &blocks[3] back. For 6 the link is null before and after.
        blocks[c.msgNum - 1].m_cont = nullptr;
        std::string log = wiretest::captureBoth([&] {
            EXPECT_EQ(NetRecvSendMessage(p->thread, &readers[0], &addr, 1, nullptr, 0, &blocks[0], c.msgNum), c.result);
        });
        blocks[c.msgNum - 1].m_cont = c.msgNum < 6 ? &blocks[c.msgNum] : nullptr;
        // Both sends are attempted even when the first one fails, so a single call may log two
        // errors.
        ASSERT_EQ(rec().names(), (Names{"send", "send tcp"}));
        EXPECT_EQ(rec().calls[0].number, c.msgNum);
        for (const char* e : c.errors) EXPECT_NE(log.find(e), std::string::npos) << e << "\n" << log;
    }
    // A chain longer than the count given never fills more buffers.
    rec().calls.clear();
    rec().sendResult = 0;
    rec().sendWLocatorsResult = 0;
    EXPECT_EQ(NetRecvSendMessage(p->thread, &readers[0], &addr, 1, nullptr, 0, &blocks[0], 2), 0);
    EXPECT_EQ(rec().calls[0].number, 2u);

    GUID_t remoteWriter = {kRemote, kWriterId};
    rec().calls.clear();
    // A writer without an address is not an error: nothing is sent and the result is 0. A failing
    // address lookup, further down, gives -1.
    rec().writerAddrCount = 0;
    EXPECT_EQ(DomainParticipantImplSendMessage(&p->dp, &remoteWriter, &blocks[0]), 0);
    EXPECT_EQ(rec().names(), (Names{"writer addrs"}));
    rec().writerAddrCount = 1;
    rec().sendResult = 0;
    rec().sendWLocatorsResult = 0;
    rec().calls.clear();
    EXPECT_EQ(DomainParticipantImplSendMessage(&p->dp, &remoteWriter, &blocks[0]), 0);
    EXPECT_EQ(rec().names(), (Names{"writer addrs", "send", "send tcp"}));
    rec().writerAddrsResult = -1;
    std::string log =
        wiretest::captureBoth([&] { EXPECT_EQ(DomainParticipantImplSendMessage(&p->dp, &remoteWriter, &blocks[0]), -1); });
    EXPECT_NE(log.find("get writer address failed."), std::string::npos);
}

TEST_F(Fixture, MalformedMessagesAreCountedAndNeverPassedBeyondTheDatagram)
{
    struct Case {
        const char* name;
        Bytes msg;
    } cases[] = {
        {"DATA shorter than its fields", Msg().data(0x07, 4, 8).b},
        {"DATA_FRAG shorter than its fields", Msg().frag(2, 8, 20).b},
        {"truncated HEARTBEAT", [] { Bytes b = Msg().heartbeat().b; b.resize(b.size() - 3); return b; }()},
        // The sentinel of the inline QoS lies half past the DATA's length.
        {"inline QoS running past its submessage", Msg().data(0x07, 4, 22).heartbeat().b},
        {"octetsToInlineQos past its submessage", [] {
             Bytes b = Msg().data(0x05, 4).b;
             // Byte 26 is 20 of message header, 4 of submessage header and 2 of extra flags. 64
             // bytes from there pass the end of the DATA, whose body is 28 long: 20 of fields, 4
             // of encapsulation header and 4 of payload.
             b[26] = 0x40;  // octetsToInlineQos, after the message header and extra flags
             return b;
         }()},
    };
    for (const Case& c : cases) {
        rec().calls.clear();
        const QN_UINT64 before = p->dp.m_malformedMessageCount;
        QN_INT32 rc = 0;
        wiretest::captureBoth([&] { rc = p->deliver(c.msg); });
        EXPECT_LT(rc, 0) << c.name;
        // A bad message adds one to the counter, however far the walk got. The locking check below
        // makes sure that the error paths release their locks as well.
        EXPECT_EQ(p->dp.m_malformedMessageCount, before + 1) << c.name;
        EXPECT_TRUE(callsOf("reader data").empty() && callsOf("reader frag").empty()) << c.name;
        expectLocking();
    }
    // Extra-flags bytes 0xFF 0xFF with length 0xFFFC: the walk ends after the DATA.
    rec().calls.clear();
    p->deliver(Msg().data(0x07, 4, 0xFFFC, kWriterId, ENTITYID_UNKNOWN, 0xFF, 0xFF).heartbeat().b);
    EXPECT_EQ(rec().names(), (Names{"liveliness", "readers for data", "reader data"}));
    // The 32 bytes of the HEARTBEAT are taken as payload behind the DATA's own 4, which is why no
    // heartbeat call is recorded.
    EXPECT_EQ(callsOf("reader data")[0]->payloadLength, 4 + 32);
}

}  // namespace

// The sanitizer runtime's allocation hooks (weak: absent without it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));

namespace {

TEST_F(Fixture, TracesOfEveryStepCanBeTurnedOn)
{
    // Debug records for the receive path's numbers, topic and participant.
    DDS_InstanceHandle_t self;
    GUIDToDDS_InstanceHandle(&p->dp.m_debugGuid, &self);
    // Process-wide filters by number, topic and participant. Each is undone below, along with the
    // log mask, so that later tests do not produce these records.
    QNLogDebugMaskEnableRange(256, 315);
    QNLogDebugMaskEnableTopicName("QNDDS_DOMAINPARTICIPANT_TOPIC");
    QNLogDebugMaskEnableEntityId(&self);
    QNLogSetMask(QNLOG_ERROR | QNLOG_WARNING | QNLOG_ADMIN_INFO, 0, 0);
    rec().writers.resize(1);
    const Bytes msgs[] = {
        Msg().data(0x05, 12).heartbeat().b,
        Msg().infoTs(false).infoDst(kLocal).data(0x07, 12).acknack(writerEntity(0)).nackfrag(writerEntity(0)).gap().b,
        Msg().infoTs(true).frag(1, 16).b,
        Msg().heartbeat().frag(2, 16, 0).b,
        Msg().batch(0).b,
        Msg().submessage(0x30, 4).b,
        Msg().infoDst(kRemote).b,
        Msg("RTPZ").heartbeat().b,
    };
    std::string log = wiretest::captureBoth([&] {
        for (const Bytes& m : msgs) p->deliver(m);
    });
    QNLogSetMask(QNLOG_ERROR | QNLOG_WARNING, 0, 0);
    QNLogDebugMaskDisableEntityId(&self);
    QNLogDebugMaskDisableTopicName("QNDDS_DOMAINPARTICIPANT_TOPIC");
    QNLogDebugMaskDisableRange(256, 315);
    // The last text carries the submessage id in decimal: 48 is the 0x30 sent above.
    for (const char* want : {
             "received data(", "detail packet", "process RTPSMsgDATAPattern data receiver(RTPSReceiver m_localPrefix(",
             "process RTPSMsgDATAPattern finish with subMsgLen(", "process RTPSMsgTSDATAFragPattern data receiver(",
             "deserialize protocol(53505452)", "recv data with extraFlags(0 0)", "received INFO_TS",
             "received INFO_DST", "ignore received INFO_DST", "distribute data from srcId(", "distribute hb from srcId(",
             "distribute acknack from srcId(", "distribute nackfrag from srcId(", "distribute gap",
             "distribute datafrag from srcId(", "distribute databatch from srcId(",
             "received DATA_FRAG with length == 0", "received DATA_BATCH with length == 0", "process packet rdPtr(",
             "received unknown submessage(48)"}) {
        EXPECT_NE(log.find(want), std::string::npos) << want;
    }
}

std::atomic<bool> g_countAllocations(false);
std::atomic<long> g_allocations(0);

// Runs within the allocation itself, on whichever thread makes it, so it must not allocate and
// touches atomics alone.
void onMalloc(const volatile void*, size_t)
{
    if (g_countAllocations.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
}

void onFree(const volatile void*) {}

TEST_F(Fixture, SteadyStateDispatchAllocatesNothingAndPayloadsStayInTheBuffer)
{
    std::vector<Bytes> msgs = {Msg().data(0x05, 64).b, Msg().infoTs(false).data(0x07, 64).b,
                               Msg().heartbeat().b, Msg().acknack(writerEntity(0)).b};
    std::vector<std::vector<char>> storage;
    for (const Bytes& m : msgs) storage.emplace_back(m.begin(), m.end());
    // Where the payloads lie: inside the buffer handed to the callback.
    for (size_t i = 0; i < 2; ++i) {
        rec().calls.clear();
        QNNetBuf buf = {storage[i].data(), QN_UINT32(storage[i].size())};
        QNNetRecvCallBack(nullptr, 0, true, &buf, 1, buf.length, nullptr, p->thread);
        ASSERT_EQ(callsOf("reader data").size(), 1u);
        const char* at = static_cast<const char*>(callsOf("reader data")[0]->payloadAt);
        EXPECT_GE(at, storage[i].data());
        // The 64 bytes of payload are the last of the message, so this fixes their exact place and
        // shows that the reader was not given a copy.
        EXPECT_EQ(at + 64, storage[i].data() + storage[i].size());
    }
    // The recorder's own bookkeeping would allocate and be counted with the rest.
    rec().recording = false;
    // The function is declared weak, so its address is null when no sanitizer runtime is linked
    // in.
    if (__sanitizer_install_malloc_and_free_hooks == nullptr) {
        GTEST_SKIP() << "no sanitizer allocation hooks";
    }
    // Static, so the hooks are installed once per process even when the test is repeated.
    static bool installed = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    ASSERT_TRUE(installed);
    g_countAllocations = true;
    // A hundred characters do not fit into the string's inline buffer, so this must allocate.
    // Without the check, a hook that did not fire would let the zero below pass.
    delete new std::string(100, 'x');  // the hook does count
    g_countAllocations = false;
    ASSERT_GT(g_allocations.load(), 0);
    // Round 0 runs uncounted, so storage set up on first use does not show. Round 1 counts over
    // 1000 passes of four messages, and a single allocation in those 4000 callbacks fails the
    // test.
    for (int round = 0; round < 2; ++round) {  // the first round warms up
        g_allocations = 0;
        g_countAllocations = round == 1;
        for (int n = 0; n < 1000; ++n) {
            for (auto& s : storage) {
                QNNetBuf buf = {s.data(), QN_UINT32(s.size())};
                QNNetRecvCallBack(nullptr, 0, true, &buf, 1, buf.length, nullptr, p->thread);
            }
        }
        g_countAllocations = false;
    }
    EXPECT_EQ(g_allocations.load(), 0);
    rec().recording = true;
}

}  // namespace
