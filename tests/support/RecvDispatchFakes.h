/*
 * Drives messages through the receive dispatch and keeps what the dispatch asks of the layers
 * around it. A test builds a Participant, lists its endpoints in rec().readers and rec().writers,
 * sets the results it wants there and calls deliver(). The dispatch then reaches the entries
 * defined at the end, where record() appends a Call and the entry returns the chosen result. The
 * calls and settings live in the single Recorder that rec() returns, which has no lock, so one
 * thread at a time may drive it. Call reset() before the Participant is built, because it also
 * drops the dp pointer that the lock check reads.
 */
#pragma once
// Recording fakes of the discovery, reader, writer and send-path entries the
// receive dispatch calls, and a participant with one receive-thread record.
// They replace the library's stand-ins (which are weak), so include this
// header in exactly one source file of a test program.
#include <pthread.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "DomainParticipantImpl.h"
#include "QNLog.h"
#include "QNMemPoolImpl.h"

namespace recvfakes {

// An entry fills only the fields it has a value for; record() sets the others to zero, null, false
// or a length of -1. The dst of a reader's data call, for instance, has an entity id but a zero
// prefix.
struct Call {
    std::string what;
    GUID_t src;            // remote endpoint (writer of data, reader of feedback)
    GUID_t dst;            // addressed local endpoint or what discovery was asked for
    void* entity;          // the local reader or writer called
    // Stays -1 for entries that take no payload, while an empty payload gives 0.
    QN_INT64 payloadLength;  // m_nextMsgOffset - read position, data entries only
    std::vector<QN_UINT8> payload;
    // deliver() frees its buffers when it returns, so nothing may be read through this pointer
    // afterwards.
    const void* payloadAt; // where the payload starts in the receive buffers
    bool dpLockHeld;       // the participant's lock held by this thread during the call
    bool writerLockHeld;   // feedback entries: the writer's publisher lock held
    bool flag;             // liveliness / isLast / fromHeartbeatBatch / haveTimestamp
    // For a data batch this is the batch's sample count.
    QN_UINT32 number;      // buffers handed to a send, fragment number, or the writer lock's depth
};

// Holds the test's settings beside the calls noted. The endpoint pointers are borrowed: neither
// reset() nor destruction frees them.
struct Recorder {
    std::vector<Call> calls;
    DomainParticipantImpl* dp = nullptr;
    std::vector<DataReaderImpl*> readers;  // matched with every remote writer
    std::vector<DataWriterImpl*> writers;  // matched with every remote reader
    // Keyed by the address of the reader or writer called; one without an entry answers 0.
    std::map<const void*, QN_INT32> entityResults;
    // One setting answers six entries: the preprocess step and the participant, writer, reader,
    // topic and message data handlers of discovery.
    QN_INT32 preprocessResult = 1;
    QN_INT32 announcementReadResult = 0;
    QN_UINT32 announcedDomain = 0;
    QN_INT32 writerAddrsResult = 0;
    // At most 2, the size of addrs, since the caller is handed that array with this count.
    QN_UINT32 writerAddrCount = 0;
    QN_INT32 sendResult = 0;
    QN_INT32 sendWLocatorsResult = 0;
    bool unknownWriter = false;  // discovery knows no remote writer
    bool recording = true;       // off: the fakes keep nothing (no allocation per message)
    // Storage of the list lent last. The next loan clears it, so a list is valid only until then.
    std::vector<LocalEndpointNode> nodes;
    QNNetSocksAddr addrs[2];

    // While a Participant lives, this leaves dp null, and later calls then note dpLockHeld as
    // false even with the lock held.
    void reset()
    {
        *this = Recorder();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.what);
        return out;
    }
    size_t count(const std::string& what) const
    {
        size_t n = 0;
        // The comparison adds 1 or 0. "reader data" is noted both by discovery's handler for
        // announced readers and by a reader's own data entry; entity is null in the first and the
        // reader in the second.
        for (const Call& c : calls) n += c.what == what;
        return n;
    }
};

inline Recorder& rec()
{
    static Recorder r;
    return r;
}

inline bool heldByMe(QNThreadMutex* m)
{
    // glibc keeps the kernel thread id of the holder in __owner, so the test is for this very
    // thread and not merely for a locked mutex. This ties the check to Linux with glibc.
    return m != nullptr && m->m_lock.__data.__owner == (int)syscall(SYS_gettid);
}

// The reference points into rec().calls, so fill it in before the next record(), whose push_back
// may move the elements.
inline Call& record(const char* what)
{
    // With recording off, callers still need a Call to write to; they share this one and nobody
    // reads it.
    static Call scratch;
    if (!rec().recording) {
        return scratch;
    }
    Call c;
    // GUID_t members of a local Call start out indeterminate; zeroing them lets a test compare a
    // half that the entry did not set.
    memset(&c.src, 0, sizeof(c.src));
    memset(&c.dst, 0, sizeof(c.dst));
    c.what = what;
    c.entity = nullptr;
    c.payloadLength = -1;
    c.payloadAt = nullptr;
    // Sampled here, on the dispatch's own thread and inside the faked call, since the lock may be
    // released by the time the test looks.
    c.dpLockHeld = rec().dp != nullptr && heldByMe(&rec().dp->m_dpRscLock);
    c.writerLockHeld = false;
    c.flag = false;
    c.number = 0;
    rec().calls.push_back(c);
    return rec().calls.back();
}

// Reads the payload as a reader would: from the read position to m_nextMsgOffset.
inline void takePayload(Call& c, MessageBlock* payload, const RTPSReceiver& r)
{
    if (!rec().recording) {
        return;
    }
    // Skips blocks with nothing left to read, such as a header buffer already consumed, so that
    // payloadAt is the first unread byte.
    for (const MessageBlock* b = payload; b != nullptr; b = b->m_cont) {
        if (b->m_rdPtr < b->m_wrPtr) {
            c.payloadAt = b->m_base + b->m_rdPtr;
            break;
        }
    }
    const QN_UINT32 at = MessageBlockGetRdPtr(payload);
    // Signed 64-bit arithmetic keeps a read position beyond the message end negative instead of
    // wrapping. With m_nextMsgOffset 84 and a read position of 44 the length is 40; with 44 and 48
    // it is -4.
    c.payloadLength = (QN_INT64)r.m_nextMsgOffset - (QN_INT64)at;
    // A length that is negative, zero or more than the chain holds is still noted, but no bytes
    // are copied, so a test sees the odd length with an empty payload.
    if (c.payloadLength > 0 && c.payloadLength <= (QN_INT64)MessageBlockTotalLength(payload)) {
        c.payload.resize((size_t)c.payloadLength);
        MessageBlockReadData(payload, c.payload.data(), (QN_UINT32)c.payloadLength);
    }
}

inline bool sameEntityId(const EntityId_t& a, const EntityId_t& b)
{
    return memcmp(&a, &b, sizeof(a)) == 0;
}

// Builds the list a discovery loan returns, in the order of the endpoints given. With anyone set,
// wanted is ignored; otherwise the full GUID must match. Null when nothing matches. The cast
// requires that the listed endpoints were created as Fake objects.
template <class Fake, class Base>
LocalEndpointNode* lend(const std::vector<Base*>& endpoints, const GUID_t* wanted, bool anyone)
{
    Recorder& r = rec();
    r.nodes.clear();
    r.nodes.reserve(8);
    for (Base* e : endpoints) {
        if (anyone || GUIDCompare(&static_cast<Fake*>(e)->guidRef(), wanted) == 0) {
            LocalEndpointNode n{};
            n.m_entityImpl = e;
            n.m_loaned = true;
            r.nodes.push_back(n);
        }
    }
    // Linked only after the last push_back, because growth beyond the reserved 8 would move the
    // nodes and leave earlier links dangling. Three nodes give 0 to 1 and 1 to 2, and the last
    // keeps its null link. Writing i + 1 < size also avoids the wrap of size() - 1 on an empty
    // list.
    for (size_t i = 0; i + 1 < r.nodes.size(); ++i) r.nodes[i].m_nextNode = &r.nodes[i + 1];
    return r.nodes.empty() ? nullptr : &r.nodes[0];
}

// Readers and writers with the GUID accessor lend() needs.
struct FakeReader : DataReaderImpl {
    const GUID_t& guidRef() const { return m_guid; }
};
// The struct neither initialises lock nor points pubRscLock at it. While pubRscLock is null, the
// feedback fakes note the lock as not held, with depth 0.
struct FakeWriter : DataWriterImpl {
    QNThreadMutex lock;
    const GUID_t& guidRef() const { return guid; }
};

inline QN_INT32 resultOf(const void* entity)
{
    // find() rather than operator[], so that asking for a result adds no entry to the map.
    auto it = rec().entityResults.find(entity);
    return it == rec().entityResults.end() ? 0 : it->second;
}

// Errors and warnings to the console, debug traces off (an idle logger
// would let every trace through).
inline void quietTraces()
{
    // The static's initialiser runs once per program, however many Participants are built; a
    // failed logger start is not tried again.
    static const bool done = [] {
        if (g_logInfo != nullptr && g_logInfo->m_init) {
            return true;  // a program that set up its logger keeps it
        }
        QNLogParam p;
        QNLogParamInitial(&p);
        p.consoleMask = QNLOG_ERROR | QNLOG_WARNING;
        p.fileMask = 0;
        p.distMask = 0;
        // Static arrays, so that the pointers put in p stay valid after this function returns, and
        // writable, as string literals are not.
        static char dir[] = P_tmpdir;
        static char name[] = "qndds-recv-test";
        p.logFileDir = dir;
        p.logFileName = name;
        return QNLogInitial(&p) == 0;
    }();
    (void)done;
}

// A participant and one receive-thread record, as the participant's set-up makes them.
struct Participant {
    // thread->m_owner and rec().dp point at this member and dp.m_spdp points at its neighbour, so
    // a Participant must stay where it was built; hence no copies.
    DomainParticipantImpl dp;
    QNSpdp spdp;
    DomainParticipantNetRecvThread* thread;
    QNMemPool* pool;

    explicit Participant(const GuidPrefix_t& prefix)
    {
        quietTraces();
        // Must come before the prefix, the lock and the pool are set, which it would wipe out.
        memset(static_cast<void*>(&dp), 0, sizeof(dp)); // zeroed as the participant builds it
        memset(static_cast<void*>(&spdp), 0, sizeof(spdp));
        dp.m_prefix = prefix;
        dp.m_spdp = &spdp;
        QNThreadMutexInit(&dp.m_dpRscLock);
        pool = new QNMemPool(false, 0);
        dp.m_memPool = pool;
        thread = new DomainParticipantNetRecvThread;
        // Likewise ahead of the list initialisers below, which set up members inside this record.
        memset(thread, 0, sizeof(*thread));
        thread->m_owner = &dp;
        thread->m_receiver.m_localPrefix = prefix;
        LocatorListInitial(&thread->m_infoReply.m_unicast);
        LocatorListInitial(&thread->m_infoReply.m_multicast);
        ParameterListInit(&thread->m_dataMsg.m_inlineQos);
        ParameterListInit(&thread->m_dataFrag.m_inlineQos);
        DataBatchInitial(&thread->m_dataBatchMsg);
        // Makes this participant's lock the one record() checks. With two alive, the one built
        // last is checked, and destroying either clears the pointer.
        rec().dp = &dp;
    }
    ~Participant()
    {
        // The sample infos go back to the pool, so this runs while both the thread record and the
        // pool still exist.
        DataBatchReleaseSampleInfos(&thread->m_dataBatchMsg, pool);
        ParameterListClearList(&thread->m_dataBatchMsg.batchInlineQos);
        ParameterListClearList(&thread->m_dataMsg.m_inlineQos);
        ParameterListClearList(&thread->m_dataFrag.m_inlineQos);
        LocatorListClear(&thread->m_infoReply.m_unicast);
        LocatorListClear(&thread->m_infoReply.m_multicast);
        delete thread;
        delete pool;
        QNThreadMutexDestroy(&dp.m_dpRscLock);
        // Calls noted later then skip the lock check instead of reading a destroyed participant.
        rec().dp = nullptr;
    }
    Participant(const Participant&) = delete;
    Participant& operator=(const Participant&) = delete;

    // One message, whole or cut into a header buffer and a large buffer.
    QN_INT32 deliver(const std::vector<QN_UINT8>& msg, size_t cut = size_t(-1), QNNetLocator* loc = nullptr)
    {
        // A cut at or past the end, as the default is, puts the whole message in head. For 100
        // bytes, a cut of 20 gives buffers of 20 and 80 bytes, while a cut of 100 gives a single
        // buffer.
        std::vector<char> head(msg.begin(), msg.begin() + (cut < msg.size() ? cut : msg.size()));
        std::vector<char> tail(msg.begin() + head.size(), msg.end());
        // The extra byte gives even an empty part a real address; the lengths below leave it out.
        head.push_back(0);
        tail.push_back(0);
        QNNetBuf bufs[2] = {{head.data(), QN_UINT32(head.size() - 1)}, {tail.data(), QN_UINT32(tail.size() - 1)}};
        const QN_UINT32 count = cut < msg.size() ? 2 : 1;
        return QNNetRecvCallBack(loc, 0, true, bufs, count, QN_UINT32(msg.size()), nullptr, thread);
    }
};

}  // namespace recvfakes

// ---- the fakes ----

void QNSpdpAssertRemoteParticipantLiveliness(QNSpdp*, const RTPSReceiver* r)
{
    recvfakes::Call& c = recvfakes::record("liveliness");
    // Only the sender's prefix is known at this level, so the entity id stays zero.
    c.src.m_prefix = r->m_header.m_guidPrefix;
}

void QNSpdpProcessNTPSubMessage(QNSpdp*, const RTPSReceiver*, const InfoNTP*)
{
    recvfakes::record("ntp");
}

QN_INT32 QNSpdpPreprocessDatap(QNSpdp*, const Data*, MessageBlock*, const GUID_t* srcId, const GUID_t* dstId)
{
    recvfakes::Call& c = recvfakes::record("preprocess");
    c.src = *srcId;
    c.dst = *dstId;
    return recvfakes::rec().preprocessResult;
}

QN_INT32 QNSpdpOnParticipantDataReceived(QNSpdp*, const DDS_SequenceNumber_t*, const SPDPParticipantData*,
                                         const GuidPrefix_t* prefix)
{
    recvfakes::Call& c = recvfakes::record("participant data");
    c.dst.m_prefix = *prefix;
    return recvfakes::rec().preprocessResult;
}

LocalEndpointNode* QNSedpLoanMatchedReadersForData(QNSedp*, const RTPSReceiver*, const GUID_t& writer,
                                                   const GUID_t& reader, unsigned& readerNum)
{
    recvfakes::Call& c = recvfakes::record("readers for data");
    c.src = writer;
    c.dst = reader;
    if (recvfakes::rec().unknownWriter) {
        readerNum = 0;
        return nullptr;
    }
    // An unknown reader id addresses every reader matched with the writer, so the whole list is
    // lent; any other id must match one GUID exactly.
    const bool anyone = recvfakes::sameEntityId(reader.m_entityId, ENTITYID_UNKNOWN);
    LocalEndpointNode* list = recvfakes::lend<recvfakes::FakeReader>(recvfakes::rec().readers, &reader, anyone);
    // lend() has just refilled nodes, so its size is the length of the list returned.
    readerNum = (unsigned)recvfakes::rec().nodes.size();
    return list;
}

LocalEndpointNode* QNSedpLoanMatchedReaders(QNSedp*, const RTPSReceiver*, const GUID_t* writer, const GUID_t* reader,
                                            QNNetSocksAddr** locators, unsigned* locatorNum, QNNetLocator***,
                                            unsigned* netLocatorNum, bool liveliness)
{
    recvfakes::Call& c = recvfakes::record("readers");
    c.src = *writer;
    c.dst = *reader;
    c.flag = liveliness;
    // The outputs are optional and are cleared before the unknown-writer return, so the caller
    // sees zero counts on both paths.
    if (locatorNum != nullptr) *locatorNum = 0;
    if (netLocatorNum != nullptr) *netLocatorNum = 0;
    if (locators != nullptr) *locators = nullptr;
    if (recvfakes::rec().unknownWriter) return nullptr;
    const bool anyone = recvfakes::sameEntityId(reader->m_entityId, ENTITYID_UNKNOWN);
    return recvfakes::lend<recvfakes::FakeReader>(recvfakes::rec().readers, reader, anyone);
}

LocalEndpointNode* QNSedpLoanMatchedWriters(QNSedp*, const GUID_t* writer, const GUID_t* reader)
{
    recvfakes::Call& c = recvfakes::record("writers");
    // Feedback flows from reader to writer, so the reader is noted as the source although it is
    // the second argument.
    c.src = *reader;
    c.dst = *writer;
    // The writer must match by its full GUID; neither an unknown entity id nor unknownWriter has
    // an effect here.
    return recvfakes::lend<recvfakes::FakeWriter>(recvfakes::rec().writers, writer, false);
}

QN_INT32 QNSedpGetWriterAddrs(QNSedp*, const GUID_t* writer, DiscoveredWriterInfo*, QNNetSocksAddr** locators,
                              unsigned* locatorNum, QNNetLocator*** netLocators, unsigned* netLocatorNum)
{
    recvfakes::Call& c = recvfakes::record("writer addrs");
    c.src = *writer;
    *locators = recvfakes::rec().addrs;
    *locatorNum = recvfakes::rec().writerAddrCount;
    *netLocators = nullptr;
    *netLocatorNum = 0;
    return recvfakes::rec().writerAddrsResult;
}

QN_INT32 QNSedpOnWriterDataReceived(QNSedp*, DiscoveredWriterData*, const GUID_t* guid)
{
    recvfakes::record("writer data").dst = *guid;
    return recvfakes::rec().preprocessResult;
}

QN_INT32 QNSedpOnReaderDataReceived(QNSedp*, DiscoveredReaderData*, const GUID_t* guid)
{
    recvfakes::record("reader data").dst = *guid;
    return recvfakes::rec().preprocessResult;
}

QN_INT32 QNSedpOnTopicDataReceived(QNSedp*, DDS_TopicBuiltinTopicData*, const GUID_t* guid)
{
    recvfakes::record("topic data").dst = *guid;
    return recvfakes::rec().preprocessResult;
}

QN_INT32 QNSedpOnMessageDataReceived(QNSedp*, const ParticipantMessageData*, const GUID_t* guid)
{
    recvfakes::record("message data").dst = *guid;
    return recvfakes::rec().preprocessResult;
}

void LocalEndpointNodePrintData(const LocalEndpointNode*)
{
}

// No builtin endpoints: the dispatch is checked against the fakes alone.
QN_INT32 QNSedpInitialBuiltinEndpoints(QNSedp*, DomainParticipantImpl*)
{
    return 0;
}

SPDPParticipantData* SPDPParticipantDataCreateSample(QNMemPool* pool, bool, const void*)
{
    SPDPParticipantData* s = static_cast<SPDPParticipantData*>(QNMalloc(pool, sizeof(SPDPParticipantData)));
    // Fields other than the domain id, which the fake deserializer sets, therefore read as zero.
    memset(static_cast<void*>(s), 0, sizeof(*s));
    return s;
}

QN_INT32 SPDPParticipantDataDeserialize(SPDPParticipantData* sample, MessageBlock*, bool, const void*)
{
    recvfakes::record("announcement read");
    // Set even when the result below reports a failed read; the message block itself is not looked
    // at.
    sample->m_dcpsData.domain_id = recvfakes::rec().announcedDomain;
    return recvfakes::rec().announcementReadResult;
}

void SPDPParticipantDataDestroySample(QNMemPool* pool, SPDPParticipantData* sample, const void*)
{
    // Has to be the pool the sample was created from.
    QNDealloc(pool, sample);
}

QN_INT32 DataReaderImplOnDataReceivedRapid(DataReaderImpl* reader, const GUID_t& srcId, Data& dataMsg,
                                           MessageBlock* payload, RTPSReceiver& receiver)
{
    recvfakes::Call& c = recvfakes::record("reader data");
    c.src = srcId;
    // The message carries just the reader's entity id, so the prefix of dst stays zero.
    c.dst.m_entityId = dataMsg.m_readerId;
    c.entity = reader;
    c.flag = receiver.m_haveTimestamp;
    recvfakes::takePayload(c, payload, receiver);
    return recvfakes::resultOf(reader);
}

QN_INT32 DataReaderImplOnDataFragReceived(DataReaderImpl* reader, const GUID_t* srcId, const DataFrag* frag,
                                          MessageBlock* payload, RTPSReceiver* receiver)
{
    recvfakes::Call& c = recvfakes::record("reader frag");
    c.src = *srcId;
    c.entity = reader;
    // The first fragment number of the submessage, which may carry more than one.
    c.number = frag->m_startFragNum;
    c.flag = receiver->m_haveTimestamp;
    recvfakes::takePayload(c, payload, *receiver);
    return recvfakes::resultOf(reader);
}

QN_INT32 DataReaderImplOnDataBatchReceived(DataReaderImpl* reader, const GUID_t* srcId, const DataBatch* batch,
                                           MessageBlock* payload, RTPSReceiver* receiver)
{
    recvfakes::Call& c = recvfakes::record("reader batch");
    c.src = *srcId;
    c.entity = reader;
    c.number = batch->batchSampleCount;
    recvfakes::takePayload(c, payload, *receiver);
    return recvfakes::resultOf(reader);
}

QN_INT32 DataReaderImplOnHeartbeatReceived(DataReaderImpl* reader, const GUID_t* srcId, const Heartbeat*,
                                           const RTPSReceiver*, QNNetSocksAddr*, unsigned, QNNetLocator**, unsigned,
                                           DomainParticipantNetRecvThread*, bool fromHeartbeatBatch)
{
    recvfakes::Call& c = recvfakes::record("reader hb");
    c.src = *srcId;
    c.entity = reader;
    // Tells a heartbeat that came inside a batch from one sent as its own submessage.
    c.flag = fromHeartbeatBatch;
    return recvfakes::resultOf(reader);
}

QN_INT32 DataReaderImplOnGapReceived(DataReaderImpl* reader, const GUID_t* srcId, const Gap*, const RTPSReceiver*)
{
    recvfakes::Call& c = recvfakes::record("reader gap");
    c.src = *srcId;
    c.entity = reader;
    return recvfakes::resultOf(reader);
}

QN_INT32 DataWriterInfoAckNack(DataWriterImpl* writer, const GuidPrefix_t* readerPrefix, const RTPSReceiver*,
                               const AckNack* ack)
{
    recvfakes::Call& c = recvfakes::record("writer acknack");
    c.src.m_prefix = *readerPrefix;
    c.src.m_entityId = ack->m_readerId;
    c.entity = writer;
    c.writerLockHeld = recvfakes::heldByMe(writer->pubRscLock);
    // For a recursive mutex glibc counts the holder's nested locks here, so a writer locked twice
    // by the dispatch reads 2.
    c.number = writer->pubRscLock != nullptr ? writer->pubRscLock->m_lock.__data.__count : 0;
    return recvfakes::resultOf(writer);
}

QN_INT32 DataWriterInfoNackFrag(DataWriterImpl* writer, const GuidPrefix_t* readerPrefix, const NackFrag* msg,
                                bool isLast)
{
    recvfakes::Call& c = recvfakes::record("writer nackfrag");
    c.src.m_prefix = *readerPrefix;
    c.src.m_entityId = msg->m_readerId;
    c.entity = writer;
    c.flag = isLast;
    c.writerLockHeld = recvfakes::heldByMe(writer->pubRscLock);
    c.number = writer->pubRscLock != nullptr ? writer->pubRscLock->m_lock.__data.__count : 0;
    return recvfakes::resultOf(writer);
}

QN_INT32 NetLocatorSendMsg(NetLocatorInfo*, QNNetSocksAddr*, QN_UINT32, QNNetBuf*, QN_UINT32 bufNum)
{
    // The buffer count is the only thing noted of a send; the addresses and bytes are not kept.
    recvfakes::record("send").number = bufNum;
    return recvfakes::rec().sendResult;
}

QN_INT32 NetLocatorSendMsgWNetLocators(NetLocatorInfo*, QNNetLocator**, QN_UINT32, QN_UINT32*, QNNetBuf*,
                                       QN_UINT32 bufNum)
{
    recvfakes::record("send tcp").number = bufNum;
    return recvfakes::rec().sendWLocatorsResult;
}
