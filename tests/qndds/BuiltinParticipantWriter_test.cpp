// The announcer's DATA(p) message and its disposal, byte for byte in both
// orders, and the sequence numbers they take.
#include "BuiltinParticipantWriter.h"

#include <gtest/gtest.h>
#include <string.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "DomainParticipantImpl.h"
#include "QNSpdp.h"
#include "RtpsTestSupport.h"
#include "TestSupport.h"

namespace {

using rtpstest::Bytes;
using rtpstest::hex;

// Copies the filled part of a buffer, as given by its length, so the comparison doesn't depend on
// the buffer staying alive or unchanged.
Bytes bytesOf(const QNNetBuf& b)
{
    return Bytes((const QN_UINT8*)b.content, (const QN_UINT8*)b.content + b.length);
}

// Lowercase hex of raw memory in address order. Each byte needs two digits and a terminating NUL,
// hence the three-character scratch array.
std::string hexOf(const void* p, size_t n)
{
    std::string t;
    char x[3];
    for (size_t i = 0; i < n; i++) {
        snprintf(x, sizeof x, "%02x", ((const QN_UINT8*)p)[i]);
        t += x;
    }
    return t;
}

}  // namespace

TEST(BuiltinParticipantWriter, AnnouncementAndDisposalMessages)
{
    const GuidPrefix_t prefix = {0x0d0c0b0a, 0x04030201, 0x44332211};  // 0a0b0c0d 01020304 11223344 on the wire
    SPDPParticipantData* s = SPDPParticipantDataCreateSample(nullptr, false, nullptr);
    ParticipantProxy& r = s->m_rtpsData;
    r.m_header.m_protocol = PROTOCOL_RTPS_LITTLE_ENDIAN;
    r.m_header.m_version = {2, 1};
    r.m_header.m_vendorId = VENDORID_QN;
    r.m_header.m_guidPrefix = prefix;
    r.m_availableBuiltinEndpoints = 0x30000c3f;
    r.m_leaseDuration = {100, 0};
    s->m_dcpsData.domain_id = 7;
    const std::string guid = "0a0b0c0d 01020304 11223344";
    for (bool le : {true, false}) {
        SCOPED_TRACE(le ? "little" : "big");
        BuiltinParticipantWriter w;
        // The writer is set up by hand instead of through BuiltinParticipantWriterNew, so zeroing
        // gives its message buffers and pointers a defined start before the fields used for
        // building are filled in.
        memset(static_cast<void*>(&w), 0, sizeof w);
        w.m_guid.m_prefix = prefix;
        w.m_guid.m_entityId = ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER;
        w.m_seqNum = SEQUENCENUMBER_START;
        w.m_createTime = {0x11223344, 0x55667788};
        w.m_littleEndian = le;
        ASSERT_EQ(BuiltinParticipantWriterUpdataData(&w, s), 0);  // the first message, at creation
        // Each build uses up one sequence number: the first takes 1 and this one takes 2, the
        // value expected in the message below. m_seqNum then holds the next number to use, 3.
        ASSERT_EQ(BuiltinParticipantWriterUpdataData(&w, s), 0);  // a rebuild: sequence number 2
        EXPECT_EQ(bytesOf(w.m_dataMsg[0]), hex("52545053 0201 01e1 " + guid));
        const std::string created = hexOf(&w.m_createTime, 8);  // this host's own order, unconverted
        // The submessage length 0x7c is 124: 20 bytes from the extra flags to the sequence number,
        // 12 for the creation-time parameter, 4 for the list end and 88 of payload. Flags 07 mean
        // little-endian, inline QoS and data present; 06 is the same in big-endian. The creation
        // time is inserted unconverted in both orders.
        const std::string data = le ? "1507 7c00 0244 1000 000100c7 000100c2 00000000 02000000 8280 0800 " + created +
                                          " 0100 0000"
                                    : "1506 007c 0244 0010 000100c7 000100c2 00000000 00000002 8082 0008 " + created +
                                          " 0001 0000";
        EXPECT_EQ(bytesOf(w.m_dataMsg[1]), hex(data));
        Bytes payload = bytesOf(w.m_dataMsg[2]);
        ASSERT_EQ(payload.size(), 88u);
        // The encapsulation identifier is itself big-endian in both cases: 0003 announces a
        // little-endian parameter list and 0002 a big-endian one. The parameters after it follow
        // the announced order.
        EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 4), hex(le ? "00030000" : "00020000"));
        EXPECT_EQ(Bytes(payload.begin() + 4, payload.begin() + 8), hex(le ? "15000400" : "00150004"));
        EXPECT_EQ(w.m_seqNum.low, 3u);
        // the disposal: key hash, status 3 big-endian, no payload
        ASSERT_EQ(BuiltinParticipantWriterUpdataData(&w, nullptr), 0);
        // Without data the flags drop to 03 or 02, and the length 0x34 is 52: 20 fixed bytes, 4 +
        // 16 for the key hash, 4 + 4 for the status and 4 for the list end. The hash is the prefix
        // followed by the participant entity id 000001c1.
        const std::string disposal =
            le ? "1503 3400 0244 1000 000100c7 000100c2 00000000 03000000 7000 1000 " + guid +
                     " 000001c1 7100 0400 00000003 0100 0000"
               : "1502 0034 0244 0010 000100c7 000100c2 00000000 00000003 0070 0010 " + guid +
                     " 000001c1 0071 0004 00000003 0001 0000";
        EXPECT_EQ(bytesOf(w.m_dataMsg[1]), hex(disposal));
        EXPECT_EQ(w.m_dataMsg[2].length, 0u);
        EXPECT_EQ(bytesOf(w.m_dataMsg[0]), hex("52545053 0201 01e1 " + guid));  // the header is kept
        BuiltinParticipantWriterImplDeleteDataMsg(&w);
        // Deleting also clears the pointers, so a released buffer can't be taken for a live one.
        EXPECT_EQ(w.m_dataMsg[1].content, nullptr);
    }
    SPDPParticipantDataDestroySample(nullptr, s, nullptr);
    // A missing writer is an error, while a missing sample with a valid writer asks for the
    // disposal, as above.
    EXPECT_EQ(BuiltinParticipantWriterUpdataData(nullptr, nullptr), -1);
}

TEST(BuiltinParticipantWriter, KnownParticipantsKeepTheirFirstAddresses)
{
    BuiltinParticipantWriter w;
    memset(static_cast<void*>(&w), 0, sizeof w);
    ASSERT_EQ(BuiltinParticipantWriterKnownDPInitial(&w), 0);
    // The first words are 2 and 1, so b sorts ahead of a although its other two words are larger.
    // The walk below relies on this.
    const GuidPrefix_t a = {2, 1, 1}, b = {1, 9, 9};
    LocatorList_t two, one;
    LocatorListInitial(&two);
    LocatorListInitial(&one);
    QN_UINT8 ip[16] = {0};
    ip[12] = 127;
    ip[15] = 1;
    LocatorListInsert(&two, 1, 7410, ip);
    LocatorListInsert(&two, 1, 7412, ip);
    LocatorListInsert(&one, 1, 7414, ip);
    EXPECT_EQ(BuiltinParticipantWriterAddKnownDP(&w, &a, &two), 0);
    EXPECT_EQ(BuiltinParticipantWriterAddKnownDP(&w, &a, &one), 0);  // known: the first entry stays
    EXPECT_EQ(BuiltinParticipantWriterAddKnownDP(&w, &b, &one), 0);
    // Still 2, the count from the first insertion; had the second call replaced the entry, it
    // would be 1.
    EXPECT_EQ((*w.m_knownPdpAddrNum)[a], 2u);
    EXPECT_EQ((*w.m_knownPdpAddrNum)[b], 1u);
    // walked in prefix order: host id first
    GuidPrefixPdpAddrMap::iterator it = w.m_knownPdpAddr->begin();
    EXPECT_EQ(it->first.m_hostId, 1u);
    ++it;
    EXPECT_EQ(it->first.m_hostId, 2u);
    EXPECT_EQ(BuiltinParticipantWriterRemoveKnownDP(&w, &a), 0);
    // Removing an unknown prefix reports -1 and leaves b's entry alone.
    EXPECT_EQ(BuiltinParticipantWriterRemoveKnownDP(&w, &a), -1);
    EXPECT_EQ(w.m_knownPdpAddr->size(), 1u);
    BuiltinParticipantWriterKnownDPDestroy(&w);  // frees b's array
    EXPECT_EQ(w.m_knownPdpAddr, nullptr);
    LocatorListClear(&two);
    LocatorListClear(&one);
}

namespace {

// Set on the timer thread and polled by the owner thread, hence atomic.
std::atomic<bool> g_blockerWaits{false};

// A timer callback that needs the participant's lock, as lease checks do.
int takeParticipantLock(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* e)
{
    // Only normal expiries take part; for other trigger types the callback returns without
    // touching the lock.
    if (type != NORMAL) return 0;
    DomainParticipantImpl* dp = static_cast<DomainParticipantImpl*>(e->param);
    // Must be set before the acquire. The owner holds the lock while it waits for this flag, so
    // setting it afterwards would leave both threads waiting for each other.
    g_blockerWaits = true;
    QNThreadMutexAcquire(&dp->m_dpRscLock);
    QNThreadMutexRelease(&dp->m_dpRscLock);
    return 0;
}

}  // namespace

TEST(BuiltinParticipantWriter, DestroyingDropsTheTeardownsHoldOfTheParticipantLockWhileItWaits)
{
    std::unique_ptr<DomainParticipantImpl> dp(new DomainParticipantImpl());
    ASSERT_EQ(QNThreadMutexInit(&dp->m_dpRscLock), 0);
    QNSpdp spdp;
    memset(static_cast<void*>(&spdp), 0, sizeof spdp);
    spdp.m_relatedDp = dp.get();
    NetLocatorInfo none;  // no sockets: every send is a no-op
    memset(static_cast<void*>(&none), 0, sizeof none);
    DPLocatorInfo lists;
    DPLocatorInfoInitial(&lists);
    const QN_UINT8 group[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 239, 255, 0, 1};
    LocatorListInsert(&lists.m_dpDstMulticastAddrs, LOCATOR_KIND_UDPv4, 7400, group);
    SPDPParticipantData* s = SPDPParticipantDataCreateSample(nullptr, false, nullptr);
    s->m_rtpsData.m_header.m_protocol = PROTOCOL_RTPS_LITTLE_ENDIAN;
    QNTimer timer;
    ASSERT_EQ(timer.startTimer(0xFFFFFFFFu), 0);
    const DDS_Duration_t period = {1, 0};
    BuiltinParticipantWriter* w = BuiltinParticipantWriterNew(&spdp, &timer, s, &none, &lists, true, &period);
    ASSERT_NE(w, nullptr);
    // Creation itself builds the first message, which uses number 1 and leaves 2 as the next.
    EXPECT_EQ(w->m_seqNum.low, 2u);  // built once, nothing sent
    ASSERT_EQ(BuiltinParticipantWriterEnable(w), 0);
    ASSERT_NE(w->m_event, nullptr);

    omktest::Gate done;
    std::atomic<int> holdsAfter{-1};
    std::thread owner([&] {
        QNThreadMutexAcquire(&dp->m_dpRscLock);  // the teardown's one hold
        // The callback is scheduled while this thread holds the lock, so the timer thread is
        // certain to block in it. If the destruction then waited for that thread without giving up
        // the lock, neither could go on.
        ASSERT_NE(timer.createEvent(1, 1, takeParticipantLock, 0, dp.get()), nullptr);
        ASSERT_TRUE(omktest::waitUntil([] { return g_blockerWaits.load(); }));
        // the timer thread now waits for the lock: the writer's last call comes after it
        BuiltinParticipantWriterDestroy(w);
        // Read while the lock is still held, because the release on the next line would lower the
        // count.
        holdsAfter = QNThreadMutexHoldsOfCaller(&dp->m_dpRscLock);
        QNThreadMutexRelease(&dp->m_dpRscLock);
        done.release();
    });
    // The wait is bounded because joining a deadlocked owner would block forever; aborting ends
    // the process instead.
    if (!done.waitOpen(std::chrono::seconds(10))) {
        ADD_FAILURE() << "the destruction waits for the timer while holding the participant lock";
        std::abort();  // never hang the run
    }
    owner.join();
    EXPECT_EQ(holdsAfter.load(), 1);  // the hold given back
    // The timer stops before the lock is destroyed, since its callback acquires that lock.
    timer.stopTimer();
    SPDPParticipantDataDestroySample(nullptr, s, nullptr);
    DPLocatorInfoClear(&lists);
    QNThreadMutexDestroy(&dp->m_dpRscLock);
}
