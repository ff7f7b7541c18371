// The participant's receive threads by receiver-thread kind: one per socket,
// per transport and kind of traffic, or per transport for all sockets; their
// per-thread records; endpoint sockets and discovery's TCP connections.
#include <string.h>

#include <new>

#include "DomainParticipantImpl.h"
#include "QNDDSSystemConfigSeam.h"
#include "QNLog.h"
#include "QNMemPool.h"
#include "QNSharedMemory.h"
#include "QNSpdp.h"
#include "QNTimer.h"

namespace {

// KIND_NONE gives a record without a thread, which the shared-memory path needs as its callback
// argument. KIND_TCP_LISTEN serves the TCP sockets of the locator maps, KIND_TCP_RECV the
// connections passed to DomainParticipantAddLocatorToBuiltinThread.
enum ThreadKind { KIND_NONE = 0, KIND_TCP_LISTEN = 1, KIND_TCP_RECV = 2, KIND_UDP = 3 };
// All bits set: given as affinity mask to the TCP threads that are started on demand, for which no
// mask is read from the QoS.
const QN_UINT32 s_noMask = 0xFFFFFFFFu;
const QN_UINT32 s_udpDatagramMax = 65536;
const QN_UINT32 s_builtinBits = PORT_RELATED_DOMAIN_KIND | PORT_RELATED_PDP_KIND | PORT_RELATED_META_KIND;

// Without a discovery object there is no transport set, which DomainParticipantInitialRecvThread
// treats as nothing to do rather than as an error.
NetLocatorInfo* transportSet(DomainParticipantImpl* dp)
{
    return dp->m_spdp != NULL ? dp->m_spdp->m_netLocInfo : NULL;
}

// A positive configured length wins as it stands, for TCP and UDP alike. Otherwise a UDP limit of
// 1472 gives 1476, which is raised to 65536, while a limit of 70000 gives 70004 and is kept.
QN_UINT32 bufferSize(const DomainParticipantImpl* dp, bool tcp)
{
    const QN_INT32 len = dp->m_qos.receiver_thread_config.receive_buffer_length;
    if (len > 0) {
        return (QN_UINT32)len;
    }
    if (tcp) {
        return g_qnddsSysConfig.m_tcpMaxPacketLength + 4;
    }
    // A peer may send any datagram up to the UDP maximum, whatever our own
    // send-side limit: the buffer takes every one whole.
    const QN_UINT32 udp = g_qnddsSysConfig.m_udpMaxPacketLength + 4;
    return udp > s_udpDatagramMax ? udp : s_udpDatagramMax;
}

// The slot of a socket for kind K; null (after the message) for a kind out
// of range or when all per-port slots are used.
DomainParticipantNetRecvThread** chooseSlot(DomainParticipantImpl* dp, QN_INT32 k, QN_UINT32 socketKind, int tcp)
{
    // The last index of the shared slots is the transport: 0 for UDP, 1 for TCP. In the two shared
    // modes the slot returned may already hold a running thread, so callers look at it before
    // making one.
    switch (k) {
    case DDS_THREAD_ALL_PORTS:
        return &dp->m_allPortRecvThread[tcp];
    // The user bit decides alone: a socket marked for both user and discovery traffic goes to the
    // user thread, and everything without that bit goes to the meta thread.
    case DDS_THREAD_PER_KIND:
        return (socketKind & PORT_RELATED_USER_KIND) != 0 ? &dp->m_perKindUserRecvThread[tcp]
                                                          : &dp->m_perKindMetaRecvThread[tcp];
    case DDS_THREAD_PER_PORT:
        // The slot array holds 128: a further socket is refused, never
        // written past it.
        if (dp->m_perPortRecvThreadsNum >= DP_MAX_PER_PORT_RECV_THREADS) {
            QNDDS_LOG(QNLOG_ERROR, "all %u per-port receive threads in use.", (unsigned)DP_MAX_PER_PORT_RECV_THREADS);
            return NULL;
        }
        // The count grows here, before a thread exists. With 5 slots in use the caller gets slot 5
        // and the count becomes 6, so a caller that fails to fill the slot must hand it back
        // through dropEmptySlot.
        return &dp->m_perPortRecvThreads[dp->m_perPortRecvThreadsNum++];
    default:
        QNDDS_LOG(QNLOG_ERROR, "kind(%d) of receiver_thread_config out of range.", (int)k);
        return NULL;
    }
}

// Every failure becomes -3 for the caller, whether the record has no thread or the thread refused
// the socket. The thread's own code appears just in the log.
QN_INT32 addToThread(DomainParticipantNetRecvThread* rec, QNNetLocator* loc, QN_UINT32 kind)
{
    QN_INT32 r = rec->m_thread != NULL ? rec->m_thread->addLocator(loc) : -2;
    if (r < 0) {
        QNDDS_LOG(QNLOG_ERROR, "add locator(%d %s %d) to recv thread failed errno(%d).",
                  loc != NULL ? (int)loc->type : 0, loc != NULL ? loc->rawAddr : "NULL",
                  loc != NULL ? (int)loc->port : 0, (int)r);
        return -3;
    }
    // Kinds accumulate once a socket was accepted. DomainParticipantStartRecvThreads later reads
    // the union to choose the affinity mask of a per-port thread.
    rec->m_realtedKind |= kind;
    return 0;
}

// Makes the thread of an empty slot; false after the message.
bool fill(DomainParticipantImpl* dp, DomainParticipantNetRecvThread** slot, QN_INT32 k, QN_UINT32 threadKind,
          const char* failText)
{
    // An occupied slot is reused as it is, which is how several sockets come to share one thread
    // in the ALL_PORTS and PER_KIND modes.
    if (*slot != NULL) {
        return true;
    }
    // A per-port thread serves a single socket. The shared modes need the variant that can wait on
    // several.
    const QN_INT32 type = k == DDS_THREAD_PER_PORT ? QNNET_RECVTHREAD_SINGLE_LOC : QNNET_RECVTHREAD_MULTI_LOCS;
    *slot = DomainParticipantNetRecvThreadNew(type, threadKind, bufferSize(dp, threadKind != KIND_UDP),
                                              dp->m_qos.receiver_thread_config.use_select, QNNetRecvCallBack, dp);
    if (*slot == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "%s", failText);
        return false;
    }
    return true;
}

// A per-port slot that got no thread is given back, keeping the rest
// contiguous.
void dropEmptySlot(DomainParticipantImpl* dp, DomainParticipantNetRecvThread** slot)
{
    // The address comparison limits this to the newest per-port slot. For a shared slot, or one
    // that did get a thread, the count must stay unchanged.
    if (*slot == NULL && dp->m_perPortRecvThreadsNum > 0 &&
        slot == &dp->m_perPortRecvThreads[dp->m_perPortRecvThreadsNum - 1]) {
        dp->m_perPortRecvThreadsNum--;
    }
}

// One record serves all shared-memory registrations of the participant and its endpoints.
// KIND_NONE leaves m_thread null, and the buffer length passed along is not applied, since no
// thread takes it.
bool shmRecord(DomainParticipantImpl* dp)
{
    if (dp->m_shmemRecvThread != NULL) {
        return true;
    }
    dp->m_shmemRecvThread =
        DomainParticipantNetRecvThreadNew(QNNET_RECVTHREAD_MULTI_LOCS, KIND_NONE,
                                          (QN_UINT32)dp->m_qos.receiver_thread_config.receive_buffer_length,
                                          dp->m_qos.receiver_thread_config.use_select, QNNetRecvCallBack, dp);
    if (dp->m_shmemRecvThread == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "create share memory net recvthread failed.");
        return false;
    }
    return true;
}

GUID_t participantGuid(const DomainParticipantImpl* dp)
{
    GUID_t g;
    g.m_prefix = dp->m_prefix;
    g.m_entityId = ENTITYID_PARTICIPANT;
    return g;
}

// Both conditions count: a payload alignment other than zero and exactly two receive buffers. Such
// a reader gets a UDP thread of its own in whatever mode is configured, because the thread's
// buffers are set up from that reader.
bool zeroCopyReader(const DataReaderImpl* dr)
{
    return dr != NULL && dr->m_drConfig.m_alignPayloadSize != 0 && dr->m_drConfig.m_recvBufferCount == 2;
}

// Having nothing to start counts as success, so callers can pass slots for transports that are not
// in use.
bool startRecord(DomainParticipantNetRecvThread* rec, QN_UINT32 mask)
{
    return rec == NULL || rec->m_thread == NULL || rec->m_thread->start(false, mask);
}

// Works on an empty slot too. Clearing the pointer lets a later fill make a new thread and turns a
// second destroy into a no-op.
void destroySlot(DomainParticipantNetRecvThread** slot)
{
    DomainParticipantNetRecvThreadDestroy(*slot);
    *slot = NULL;
}

}  // namespace

// Builds the per-thread parsing and reply state. The untyped signature lets the TCP listen thread
// receive this function as a hook, with the participant as param. A null participant is accepted
// and leaves the prefixes zero.
void* DomainParticipantCreateNetRecvThread(QNNetRecvThread* thread, void* param)
{
    DomainParticipantImpl* dp = static_cast<DomainParticipantImpl*>(param);
    DomainParticipantNetRecvThread* rec =
        static_cast<DomainParticipantNetRecvThread*>(QNMalloc(NULL, sizeof(DomainParticipantNetRecvThread)));
    if (rec == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "QNMalloc(NULL, %d) for DomainParticipantNetRecvThread failed.",
                  (int)sizeof(DomainParticipantNetRecvThread));
        return NULL;
    }
    // The zeroing must come first: if a later step fails, the delete function tells by null base
    // pointers which message blocks were never allocated.
    memset(static_cast<void*>(rec), 0, sizeof(*rec));
    rec->m_thread = thread;
    rec->m_owner = dp;
    if (dp != NULL) {
        rec->m_receiver.m_localPrefix = dp->m_prefix;
        rec->m_msgHeader.m_guidPrefix = dp->m_prefix;
    }
    rec->m_msgHeader.m_protocol = PROTOCOL_RTPS_LITTLE_ENDIAN;
    rec->m_msgHeader.m_version = PROTOCOLVERSION;
    rec->m_msgHeader.m_vendorId = VENDORID_QN;
    LocatorListInitial(&rec->m_infoReply.m_unicast);
    LocatorListInitial(&rec->m_infoReply.m_multicast);
    ParameterListInit(&rec->m_dataMsg.m_inlineQos);
    ParameterListInit(&rec->m_dataFrag.m_inlineQos);
    InfoDestinationInitial(&rec->m_infoDst, 1);
    AckNackInitial(&rec->m_ackNack, 1, 1);
    NackFragInitial(&rec->m_nackFrag, 1);
    DataBatchInitial(&rec->m_dataBatchMsg);
    struct Block {
        MessageBlock* block;
        QN_UINT32 size;
        const char* text;
    } blocks[3] = {
        {&rec->m_headerMsg, RTPS_MSG_HEADER_SIZE, "MessageBlockInit m_headerMsg size(%u) failed."},
        {&rec->m_ackNackMsg, ACKNACK_REPLY_MAXSIZE, "MessageBlockInit m_ackNackMsg size(%u) failed."},
        {&rec->m_nackFragMsg, DomainParticipantNetRecvThread::MAX_FEEDBACK_SIZE, "MessageInit m_nackFragMsg size(%d) failed."},
    };
    for (const Block& b : blocks) {
        if (!MessageBlockInit(b.block, NULL, b.size, NULL, true)) {
            QNLogAquireLock();
            QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, b.text, b.size);
            QNLogReleaseLock();
            DomainParticipantDeleteNetRecvThread(rec);
            return NULL;
        }
    }
    // The RTPS header is the same for everything this record sends, so it is serialized once here,
    // after protocol, version, vendor and prefix are set. A later change to m_msgHeader would not
    // reach the buffered bytes.
    if (!RTPSMsgHeaderSerialize(&rec->m_msgHeader, &rec->m_headerMsg)) {
        QNDDS_LOG(QNLOG_ERROR, "serialize buffered rtpsheader failed.");
        DomainParticipantDeleteNetRecvThread(rec);
        return NULL;
    }
    // Buffer 0 points straight into m_headerMsg without a copy, so that block must stay in place
    // as long as the record. The length is the write position, which is valid only after the
    // serialization above.
    rec->m_netBufs[0].content = reinterpret_cast<char*>(rec->m_headerMsg.m_base);
    rec->m_netBufs[0].length = rec->m_headerMsg.m_wrPtr;
    return rec;
}

// Makes the record first and the thread second, because the thread is given the record as its
// callback argument. The thread is not started, so the caller can still change buffers or add
// sockets.
DomainParticipantNetRecvThread* DomainParticipantNetRecvThreadNew(QN_INT32 type, QN_UINT32 threadKind,
                                                                  QN_UINT32 recvBufSize, bool useSelectFlag,
                                                                  QNNET_CALLBACK callback, void* param)
{
    DomainParticipantImpl* dp = static_cast<DomainParticipantImpl*>(param);
    DomainParticipantNetRecvThread* rec =
        static_cast<DomainParticipantNetRecvThread*>(DomainParticipantCreateNetRecvThread(NULL, param));
    if (rec == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "Create DomainParticipantNetRecvThread failed.");
        return NULL;
    }
    const QNNetRecvThreadType t = (QNNetRecvThreadType)type;
    switch (threadKind) {
    case KIND_TCP_RECV:
        rec->m_thread = new (std::nothrow) QNNetTCPRecvThread(t, useSelectFlag, callback, rec, false);
        if (rec->m_thread == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "malloc for QNNetTCPRecvThread failed.");
        }
        break;
    case KIND_TCP_LISTEN: {
        // With no participant or an empty mask list, the listen thread gets a null mask pointer
        // and a count of 0. Otherwise the pointer refers directly to the sequence in the
        // participant's QoS.
        const auto* a = dp != NULL ? &dp->m_qos.thread_core_affinity : NULL;
        const QN_UINT32 n = a != NULL ? a->tcp_receive_thread_affinity_masks._length : 0;
        const QN_UINT32* masks = n > 0 ? reinterpret_cast<const QN_UINT32*>(a->tcp_receive_thread_affinity_masks._contiguousBuffer)
                                       : NULL;
        rec->m_thread = new (std::nothrow) QNNetTCPListenThread(
            t, useSelectFlag, callback, rec, callback, DomainParticipantCreateNetRecvThread,
            DomainParticipantDeleteNetRecvThread, dp, a != NULL && a->tcp_receive_thread_repeat_use_affinity_masks,
            masks, n);
        if (rec->m_thread == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "malloc for QNNetTCPListenThread failed.");
        }
        break;
    }
    case KIND_UDP:
        // The thread is given an address inside the record, m_portSwitchFlag, besides the record
        // itself. The record must therefore outlive the thread.
        rec->m_thread = new (std::nothrow) QNNetUDPRecvThread(t, useSelectFlag, callback, &rec->m_portSwitchFlag, rec);
        if (rec->m_thread == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "malloc for QNNetRecvThread failed.");
        }
        break;
    // Reached for KIND_NONE: a record without a thread is a valid result here, not a failure.
    default:
        return rec;
    }
    // Shared exit for a failed allocation of any thread kind. No thread exists to stop, so
    // deleting the bare record is enough.
    if (rec->m_thread == NULL) {
        DomainParticipantDeleteNetRecvThread(rec);
        return NULL;
    }
    rec->m_thread->setRecvBuf(recvBufSize);
    return rec;
}

void DomainParticipantNetRecvThreadSetRecvThreadBuffer(DomainParticipantNetRecvThread* self, QN_UINT32 recvBufSize,
                                                       QN_UINT32 recvBufCount, QN_UINT32 alignSize)
{
    if (self != NULL && self->m_thread != NULL) {
        self->m_thread->setRecvBuf(recvBufSize);
        self->m_thread->setRecvBufCount(recvBufCount, alignSize);
    }
}

// Waits for the thread to end, so it must not be called from the receive thread it destroys. A
// record without a thread goes directly to the deletion.
QN_INT32 DomainParticipantNetRecvThreadDestroy(DomainParticipantNetRecvThread* self)
{
    if (self == NULL) {
        return 0;
    }
    if (self->m_thread != NULL) {
        // The order is essential: ask the thread to stop, wait until it has ended, then free it.
        // The record follows last, as a callback still running would be using it.
        self->m_thread->stopRecvThread();
        self->m_thread->join(0);
        delete self->m_thread;
        self->m_thread = NULL;
    }
    DomainParticipantDeleteNetRecvThread(self);
    return 0;
}

// Frees the record and what it holds, but not m_thread: a caller with a thread must go through
// DomainParticipantNetRecvThreadDestroy. The void pointer lets the listen thread take this as a
// hook.
void DomainParticipantDeleteNetRecvThread(void* p)
{
    DomainParticipantNetRecvThread* self = static_cast<DomainParticipantNetRecvThread*>(p);
    if (self == NULL) {
        return;
    }
    MessageBlock* blocks[3] = {&self->m_headerMsg, &self->m_ackNackMsg, &self->m_nackFragMsg};
    for (MessageBlock* b : blocks) {
        // Blocks that do not own their memory have m_release unset and are left alone.
        if (b->m_base != NULL && b->m_release) {
            QNDealloc(NULL, b->m_base);
            b->m_base = NULL;
        }
    }
    // Sample infos go back to the owner's memory pool, so the participant must still exist when
    // its records are deleted.
    DataBatchReleaseSampleInfos(&self->m_dataBatchMsg, self->m_owner != NULL ? self->m_owner->m_memPool : NULL);
    ParameterListClearList(&self->m_dataBatchMsg.batchInlineQos);
    ParameterListClearList(&self->m_dataMsg.m_inlineQos);
    ParameterListClearList(&self->m_dataFrag.m_inlineQos);
    LocatorListClear(&self->m_infoReply.m_unicast);
    LocatorListClear(&self->m_infoReply.m_multicast);
    QNDealloc(NULL, self);
}

// Assigns the sockets opened for discovery to threads without starting them;
// DomainParticipantStartRecvThreads does that. Codes: -1 no slot, -2 no thread, -3 socket refused,
// -5 no shared-memory record. Threads made before a failure stay in their slots, where
// DomainParticipantCleanupRecvThreads finds them.
QN_INT32 DomainParticipantInitialRecvThread(DomainParticipantImpl* self, const DDS_DomainParticipantQos* qos)
{
    (void)qos;
    NetLocatorInfo* set = transportSet(self);
    if (self == NULL || set == NULL) {
        return 0;
    }
    const QN_INT32 k = self->m_qos.receiver_thread_config.kind;
    UDPLocatorInfo::RecvLocatorMap* udp = set->m_udpv4Info.m_recvLocatorMap;
    // The map pointer can be null when the transport is unused. The default iterator merely gives
    // the loop something to start with, and the null test keeps it from being compared.
    for (UDPLocatorInfo::RecvLocatorMap::iterator it = udp != NULL ? udp->begin() : UDPLocatorInfo::RecvLocatorMap::iterator();
         udp != NULL && it != udp->end(); ++it) {
        // One UDP entry can hold several locators, and in PER_PORT mode each takes its own slot:
        // an entry with 3 locators uses 3 of them.
        for (QN_UINT32 i = 0; i < it->second.m_locatorNum; ++i) {
            DomainParticipantNetRecvThread** slot = chooseSlot(self, k, it->second.m_kind, 0);
            if (slot == NULL) {
                return -1;
            }
            if (!fill(self, slot, k, KIND_UDP, "create DomainParticipantNetRecvThread failed.")) {
                dropEmptySlot(self, slot);
                return -2;
            }
            if (addToThread(*slot, it->second.m_locators[i], it->second.m_kind) != 0) {
                return -3;
            }
        }
    }
    TCPLocatorInfo::RecvLocatorMap* tcp = set->m_tcpv4Info.m_recvLocatorMap;
    for (TCPLocatorInfo::RecvLocatorMap::iterator it = tcp != NULL ? tcp->begin() : TCPLocatorInfo::RecvLocatorMap::iterator();
         tcp != NULL && it != tcp->end(); ++it) {
        DomainParticipantNetRecvThread** slot = chooseSlot(self, k, it->second.m_kind, 1);
        if (slot == NULL) {
            return -1;
        }
        if (!fill(self, slot, k, KIND_TCP_LISTEN, "create perPortRecvThreads DomainParticipantNetRecvThread failed.")) {
            dropEmptySlot(self, slot);
            return -2;
        }
        if (addToThread(*slot, it->second.m_locator, it->second.m_kind) != 0) {
            return -3;
        }
    }
    if (set->m_shmInfo.m_useShm && !shmRecord(self)) {
        return -5;
    }
    return 0;
}

// Hands TCP connections of discovery to the thread for built-in traffic, making and starting it if
// needed. The loop ends at the first failure, and connections added before that stay with their
// thread.
QN_INT32 DomainParticipantAddLocatorToBuiltinThread(DomainParticipantImpl* self, QNNetLocator** locators,
                                                    QN_UINT32 count)
{
    if (self == NULL || (locators == NULL && count > 0)) {
        return -1;
    }
    // Guards the slots and the per-port count while they are looked up and filled. Errors leave
    // the loop by break or by its condition, so the single release below is reached on each path.
    QNThreadMutexAcquire(&self->m_dpRscLock);
    const QN_INT32 k = self->m_qos.receiver_thread_config.kind;
    QN_INT32 ret = 0;
    for (QN_UINT32 i = 0; i < count && ret == 0; ++i) {
        DomainParticipantNetRecvThread** slot;
        if (k == DDS_THREAD_ALL_PORTS) {
            slot = &self->m_allPortRecvThread[1];
        } else if (k == DDS_THREAD_PER_KIND) {
            // Chosen directly, because these connections carry discovery traffic and belong to the
            // meta thread.
            slot = &self->m_perKindMetaRecvThread[1];
        } else {
            slot = chooseSlot(self, k, 0, 1);
        }
        if (slot == NULL) {
            ret = -1;
            break;
        }
        // A thread made earlier, such as a listening one from the initial setup, is reused.
        // KIND_TCP_RECV applies when the slot is still empty.
        if (*slot == NULL) {
            if (!fill(self, slot, k, KIND_TCP_RECV, "create DomainParticipantNetRecvThread failed.")) {
                dropEmptySlot(self, slot);
                ret = -2;
                break;
            }
            if (!startRecord(*slot, s_noMask)) {
                QNDDS_LOG(QNLOG_ERROR, "start DomainParticipantNetRecvThread failed.");
                ret = -3;
                break;
            }
        }
        // The domain kind is recorded with the thread, which marks it as built-in traffic.
        ret = addToThread(*slot, locators[i], PORT_RELATED_DOMAIN_KIND);
    }
    QNThreadMutexRelease(&self->m_dpRscLock);
    return ret;
}

// Gives the sockets of one endpoint to threads while the participant may already be running, so a
// thread made here is started here as well. A null participant, transport set or GUID means
// nothing to do and returns 0.
QN_INT32 DomainParticipantAddEntityRecvThread(DomainParticipantImpl* self, NetLocatorInfo* netInfo, const GUID_t* guid,
                                              void* entity)
{
    if (self == NULL || netInfo == NULL || guid == NULL) {
        return 0;
    }
    const QN_INT32 configured = self->m_qos.receiver_thread_config.kind;
    const bool reader = EntityIdIsReader(&guid->m_entityId) != 0;
    DataReaderImpl* dr = reader ? static_cast<DataReaderImpl*>(entity) : NULL;
    // The GUID decides whether entity is read as a reader. For a writer dr stays null and the
    // pointer is just stored with the socket.
    if (dr != NULL) {
        dr->m_ownReceivers = true;
    }
    // Affects UDP alone. With ALL_PORTS configured, a zero-copy reader still takes a per-port slot
    // for each UDP socket, while its TCP sockets below follow the configured kind. removeSocket
    // must repeat this choice to find the thread again.
    const QN_INT32 udpKind = zeroCopyReader(dr) ? (QN_INT32)DDS_THREAD_PER_PORT : configured;
    const QN_UINT32 userMask = self->m_qos.thread_core_affinity.user_data_receive_thread_affinity_mask;
    UDPLocatorInfo::RecvLocatorMap* udp = netInfo->m_udpv4Info.m_recvLocatorMap;
    for (UDPLocatorInfo::RecvLocatorMap::iterator it = udp != NULL ? udp->begin() : UDPLocatorInfo::RecvLocatorMap::iterator();
         udp != NULL && it != udp->end(); ++it) {
        for (QN_UINT32 i = 0; i < it->second.m_locatorNum; ++i) {
            QNNetLocator* loc = it->second.m_locators[i];
            // Key and value are set before the socket is added: the thread may already be running
            // and can deliver data from the socket as soon as it has it.
            loc->userKey = reader ? QNNET_USERKEY_ONE_READER : QNNET_USERKEY_AUTO_DELETE;
            loc->userValue = entity;
            DomainParticipantNetRecvThread** slot = chooseSlot(self, udpKind, it->second.m_kind, 0);
            if (slot == NULL) {
                return -1;
            }
            if (*slot == NULL) {
                if (!fill(self, slot, udpKind, KIND_UDP, "create DomainParticipantNetRecvThread failed.")) {
                    dropEmptySlot(self, slot);
                    return -2;
                }
                // Buffer size, count and alignment come from the reader when this call made the
                // thread, and they are set before the start. A reader joining an existing thread
                // leaves its buffers as they are.
                if (dr != NULL) {
                    DomainParticipantNetRecvThreadSetRecvThreadBuffer(*slot, dr->m_drConfig.m_maxSampleSize,
                                                                      dr->m_drConfig.m_recvBufferCount,
                                                                      dr->m_drConfig.m_alignPayloadSize);
                }
                // The thread starts with no socket yet; addToThread supplies it next. The same
                // order serves threads that were already running.
                if (!startRecord(*slot, userMask)) {
                    QNDDS_LOG(QNLOG_ERROR, "start entity DomainParticipantNetRecvThread failed.");
                    return -3;
                }
            }
            if (addToThread(*slot, loc, it->second.m_kind) != 0) {
                return -3;
            }
        }
    }
    TCPLocatorInfo::RecvLocatorMap* tcp = netInfo->m_tcpv4Info.m_recvLocatorMap;
    for (TCPLocatorInfo::RecvLocatorMap::iterator it = tcp != NULL ? tcp->begin() : TCPLocatorInfo::RecvLocatorMap::iterator();
         tcp != NULL && it != tcp->end(); ++it) {
        QNNetLocator* loc = it->second.m_locator;
        loc->userKey = reader ? QNNET_USERKEY_ONE_READER : QNNET_USERKEY_AUTO_DELETE;
        loc->userValue = entity;
        DomainParticipantNetRecvThread** slot = chooseSlot(self, configured, it->second.m_kind, 1);
        if (slot == NULL) {
            return -1;
        }
        if (*slot == NULL) {
            if (!fill(self, slot, configured, KIND_TCP_LISTEN,
                      "create perPortRecvThreads DomainParticipantNetRecvThread failed.")) {
                dropEmptySlot(self, slot);
                return -2;
            }
            // TCP threads started here get no specific affinity, unlike the UDP ones above, which
            // use the mask for user data.
            if (!startRecord(*slot, s_noMask)) {
                QNDDS_LOG(QNLOG_ERROR, "start entity DomainParticipantNetRecvThread failed.");
                return -3;
            }
        }
        if (addToThread(*slot, loc, it->second.m_kind) != 0) {
            return -3;
        }
    }
    if (netInfo->m_shmInfo.m_useShm) {
        if (!shmRecord(self)) {
            return -5;
        }
        // The endpoint registers under its own GUID but with the participant's shared record. A
        // failed registration is logged and does not fail the call, so the network sockets stay
        // usable.
        if (QNShmemAddRecv(*guid, QNNetRecvCallBack, self->m_shmemRecvThread) != 0) {
            QNDDS_LOG(QNLOG_ERROR, "QNShmemAddRecv failed.");
        }
    }
    return 0;
}

namespace {

// Takes one socket off its thread; a per-port thread is destroyed on the
// timer 5 ms later and its slot given back. True when the shared thread now
// deletes the socket itself: its owner must forget it.
bool removeSocket(DomainParticipantImpl* dp, QNNetLocator* loc, QN_UINT32 socketKind, int tcp)
{
    QN_INT32 k = dp->m_qos.receiver_thread_config.kind;
    // Mirrors the choice made when the socket was added. It reads the reader through userValue, so
    // the reader must still exist when its sockets are removed.
    if (!tcp && loc->userKey == QNNET_USERKEY_ONE_READER && zeroCopyReader(static_cast<DataReaderImpl*>(loc->userValue))) {
        k = DDS_THREAD_PER_PORT;
    }
    if (k == DDS_THREAD_ALL_PORTS || k == DDS_THREAD_PER_KIND) {
        DomainParticipantNetRecvThread* rec =
            k == DDS_THREAD_ALL_PORTS ? dp->m_allPortRecvThread[tcp]
                                      : ((socketKind & PORT_RELATED_USER_KIND) != 0 ? dp->m_perKindUserRecvThread[tcp]
                                                                                    : dp->m_perKindMetaRecvThread[tcp]);
        // False also covers a thread that is missing or did not remove the socket. The pointer
        // then stays with its owner.
        return rec != NULL && rec->m_thread != NULL && rec->m_thread->removeLocator(loc) == 0;
    }
    for (QN_UINT32 s = 0; s < dp->m_perPortRecvThreadsNum; ++s) {
        DomainParticipantNetRecvThread* rec = dp->m_perPortRecvThreads[s];
        // A per-port record is found by asking its thread for the socket, as slot positions shift
        // when others are removed.
        if (rec == NULL || rec->m_thread == NULL || !rec->m_thread->containedLocator(loc)) {
            continue;
        }
        // Destroying joins the thread, so the work is left to a timer callback instead of being
        // done in this call. The event carries the record, which is no longer reachable through
        // the slots.
        QNTimerUserEvent* ev =
            dp->m_timer != NULL ? dp->m_timer->createEvent(5, 1, DomainParticipantInfoDestoryNetRecvThread, 0, rec)
                                : NULL;
        if (ev == NULL) {
            QNDDS_LOG(QNLOG_ERROR, tcp ? "create DomainParticipant destory TCP NetRecvThread event failed. Memeory leaked."
                                       : "create DomainParticipant destory UDP NetRecvThread event failed. Memeory leaked.");
        }
        // Closes the gap to keep used slots contiguous: with A, B, C, D and B removed, the array
        // becomes A, C, D, NULL and the count drops from 4 to 3.
        for (QN_UINT32 j = s; j + 1 < dp->m_perPortRecvThreadsNum; ++j) {
            dp->m_perPortRecvThreads[j] = dp->m_perPortRecvThreads[j + 1];
        }
        // The freed last slot must be null. chooseSlot hands it out again, and fill would take a
        // stale pointer for an existing thread.
        dp->m_perPortRecvThreads[--dp->m_perPortRecvThreadsNum] = NULL;
        return false;
    }
    return false;
}

}  // namespace

// Undoes DomainParticipantAddEntityRecvThread for one endpoint. Needs the same transport set and
// must run before the endpoint is freed.
QN_INT32 DomainParticipantRemoveEntityRecvThread(DomainParticipantImpl* self, NetLocatorInfo* netInfo,
                                                 const GUID_t* guid)
{
    if (self == NULL || netInfo == NULL) {
        return 0;
    }
    UDPLocatorInfo::RecvLocatorMap* udp = netInfo->m_udpv4Info.m_recvLocatorMap;
    for (UDPLocatorInfo::RecvLocatorMap::iterator it = udp != NULL ? udp->begin() : UDPLocatorInfo::RecvLocatorMap::iterator();
         udp != NULL && it != udp->end(); ++it) {
        for (QN_UINT32 i = 0; i < it->second.m_locatorNum; ++i) {
            if (it->second.m_locators[i] != NULL && removeSocket(self, it->second.m_locators[i], it->second.m_kind, 0)) {
                // Once the shared thread has taken over the deletion, keeping the pointer would
                // lead to a second delete when the transport set is cleaned up.
                it->second.m_locators[i] = NULL;
            }
        }
    }
    TCPLocatorInfo::RecvLocatorMap* tcp = netInfo->m_tcpv4Info.m_recvLocatorMap;
    for (TCPLocatorInfo::RecvLocatorMap::iterator it = tcp != NULL ? tcp->begin() : TCPLocatorInfo::RecvLocatorMap::iterator();
         tcp != NULL && it != tcp->end(); ++it) {
        if (it->second.m_locator != NULL && removeSocket(self, it->second.m_locator, it->second.m_kind, 1)) {
            it->second.m_locator = NULL;
        }
    }
    // Tried for any endpoint with a GUID, without checking whether it used shared memory, so a
    // failure is a warning and the result stays 0.
    if (guid != NULL && QNShmemRemoveRecv(GUID_UNKNOWN, *guid) < 0) {
        QNDDS_LOG(QNLOG_WARNING, "QNShmemRemoveRecv failed.");
    }
    return 0;
}

// Timer callback that ends a per-port thread taken out by removeSocket. The record travels in
// event->param, and a null there means it was already dealt with.
int DomainParticipantInfoDestoryNetRecvThread(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    if (event == NULL) {
        return -1;
    }
    DomainParticipantNetRecvThread* rec = static_cast<DomainParticipantNetRecvThread*>(event->param);
    if (type == DELETING) {
        // Removed before it fired (the timer ends): the thread still goes,
        // never left running over a freed participant.
        if (rec != NULL) {
            event->param = NULL;
            DomainParticipantNetRecvThreadDestroy(rec);
        }
        return 0;
    }
    if (rec == NULL) {
        return -1;
    }
    // Read before the destroy, which frees the record and with it the way to the owner.
    QNTimer* timer = rec->m_owner != NULL ? rec->m_owner->m_timer : NULL;
    // Cleared first, so the DELETING call that follows does nothing.
    event->param = NULL;
    DomainParticipantNetRecvThreadDestroy(rec);
    if (timer != NULL) {
        timer->removeEvent(event, false);
    }
    return 0;
}

// Starts what the initial setup prepared. A thread that fails to start does not stop the others:
// the rest are still tried and the result becomes 1.
QN_INT32 DomainParticipantStartRecvThreads(DomainParticipantImpl* self)
{
    if (self == NULL) {
        return 0;
    }
    const auto& a = self->m_qos.thread_core_affinity;
    QN_INT32 ret = 0;
    const QN_INT32 k = self->m_qos.receiver_thread_config.kind;
    if (k == DDS_THREAD_ALL_PORTS) {
        for (int i = 0; i < 2; ++i) {
            // Index 0 is the UDP thread and index 1 the TCP thread. An unused transport has a null
            // slot, which startRecord accepts.
            if (!startRecord(self->m_allPortRecvThread[i], a.receive_thread_default_affinity_mask)) {
                QNDDS_LOG(QNLOG_ERROR, "start allPort receiver thread failed.");
                ret = 1;
            }
        }
    } else if (k == DDS_THREAD_PER_KIND) {
        for (int i = 0; i < 2; ++i) {
            if (!startRecord(self->m_perKindMetaRecvThread[i], a.builtin_data_receive_thread_affinity_mask)) {
                QNDDS_LOG(QNLOG_ERROR, "start perKindMeta receiver thread failed.");
                ret = 1;
            }
            if (!startRecord(self->m_perKindUserRecvThread[i], a.user_data_receive_thread_affinity_mask)) {
                QNDDS_LOG(QNLOG_ERROR, "start perKindUser receiver thread failed.");
                ret = 1;
            }
        }
    }
    // Runs in every mode, since zero-copy readers place threads in per-port slots even when the
    // shared modes are configured.
    for (QN_UINT32 s = 0; s < self->m_perPortRecvThreadsNum; ++s) {
        DomainParticipantNetRecvThread* rec = self->m_perPortRecvThreads[s];
        if (rec == NULL || rec->m_thread == NULL) {
            continue;
        }
        const bool builtin = (rec->m_realtedKind & s_builtinBits) != 0;
        const bool user = (rec->m_realtedKind & PORT_RELATED_USER_KIND) != 0;
        // A thread whose kinds include both built-in and user traffic gets the default mask, one
        // with PORT_RELATED_META_KIND alone the built-in mask. A thread with none of these bits
        // falls to the user mask.
        const QN_UINT32 mask = builtin && user ? a.receive_thread_default_affinity_mask
                               : builtin       ? a.builtin_data_receive_thread_affinity_mask
                                               : a.user_data_receive_thread_affinity_mask;
        if (!startRecord(rec, mask)) {
            QNDDS_LOG(QNLOG_ERROR, "start receiver thread(%u) failed.", s);
            ret = 1;
        }
    }
    // Registration is what starts delivery for shared memory, as its record has no thread to
    // start. A failure is logged and leaves the result unchanged.
    if (self->m_shmemRecvThread != NULL &&
        QNShmemAddRecv(participantGuid(self), QNNetRecvCallBack, self->m_shmemRecvThread) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "QNShmemAddRecv failed.");
    }
    return ret;
}

// Takes down the slots of all modes whatever kind is configured, since unused ones are null. Each
// destroy waits for its thread, so when this returns none of the threads held in these slots is
// running.
QN_INT32 DomainParticipantCleanupRecvThreads(DomainParticipantImpl* self)
{
    if (self == NULL) {
        return 0;
    }
    destroySlot(&self->m_allPortRecvThread[0]);
    destroySlot(&self->m_allPortRecvThread[1]);
    destroySlot(&self->m_perKindMetaRecvThread[0]);
    destroySlot(&self->m_perKindUserRecvThread[0]);
    destroySlot(&self->m_perKindMetaRecvThread[1]);
    destroySlot(&self->m_perKindUserRecvThread[1]);
    for (QN_UINT32 s = 0; s < self->m_perPortRecvThreadsNum; ++s) {
        destroySlot(&self->m_perPortRecvThreads[s]);
    }
    // Reset after the loop, which needs the old count. The slots below it were set to null there,
    // so they can be handed out again.
    self->m_perPortRecvThreadsNum = 0;
    if (self->m_shmemRecvThread != NULL) {
        // The record goes only after the unregistration returned: no
        // shared-memory callback can still run with it.
        QN_INT32 r = QNShmemRemoveRecv(GUID_UNKNOWN, participantGuid(self));
        if (r < 0) {
            QNDDS_LOG(QNLOG_ERROR, "QNShmemRemoveRecv failed(%d).", (int)r);
        }
        destroySlot(&self->m_shmemRecvThread);
    }
    return 0;
}
