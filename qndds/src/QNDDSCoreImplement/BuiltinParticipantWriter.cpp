#include "BuiltinParticipantWriter.h"
#include "QNLockRank.h"

#include <string.h>

#include <new>

#include "Data.h"
#include "DomainParticipantImpl.h"
#include "QNLog.h"
#include "QNSleep.h"
#include "QNSpdp.h"
#include "QNTimer.h"
#include "QNTypeToString.h"
#include "QosLog.h"
#include "RTPSMsgHeader.h"
#include "SerializedDataHeader.h"
#include "SystemConfiguration.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/BuiltinParticipantWriter";

#define BPW_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

static void freeBuf(QNNetBuf* b)
{
    QNDealloc(NULL, b->content);
    b->content = NULL;
    b->length = 0;
}

void BuiltinParticipantWriterImplDeleteDataMsg(BuiltinParticipantWriter* writer)
{
    if (!writer) return;
    for (QNNetBuf& b : writer->m_dataMsg) freeBuf(&b);
}

/* A new block of exactly size bytes that write fills; false when either fails. */
template <class F>
static bool build(QNNetBuf* into, QN_UINT32 size, F write)
{
    char* bytes = size ? (char*)QNMalloc(NULL, size) : NULL;
    if (size && !bytes) return false;
    MessageBlock mb;
    if (size && (!MessageBlockInit(&mb, (QN_INT8*)bytes, size, NULL, false) || !write(&mb) || mb.m_wrPtr != size)) {
        QNDealloc(NULL, bytes);
        return false;
    }
    freeBuf(into);
    into->content = bytes;
    into->length = size;
    return true;
}

static const char* who(const BuiltinParticipantWriter* w)
{
    return GuidPrefixToString(&w->m_guid.m_prefix);
}

/* A unit test's writer may have no lock. */
static void lockWriter(BuiltinParticipantWriter* w)
{
    if (w->m_lock) QNThreadMutexAcquire(w->m_lock);
}

static void unlockWriter(BuiltinParticipantWriter* w)
{
    if (w->m_lock) QNThreadMutexRelease(w->m_lock);
}

static void setHeaderMark(BuiltinParticipantWriter* w, char mark)
{
    if (w->m_dataMsg[0].content && w->m_dataMsg[0].length >= 4) w->m_dataMsg[0].content[3] = mark;
}

/* An empty payload buffer (the disposal) is not handed to the socket. */
static QN_UINT32 bufCount(const BuiltinParticipantWriter* w)
{
    return w->m_dataMsg[2].length ? 3u : 2u;
}

/* Under m_lock: every destination but the new TCP connections' registration,
 * which the caller makes once the lock is dropped. */
static QN_INT32 sendLocked(BuiltinParticipantWriter* w, bool isReply, const LocatorList_t* replyLocators,
                           bool* registerNew)
{
    setHeaderMark(w, 'S');
    if (isReply && replyLocators) {
        for (QN_UINT32 i = 0; i < replyLocators->m_size; i++) {
            const Locator_t* l = LocatorListConstAt(replyLocators, i);
            QNNetSocksAddr addr;
            memset(&addr, 0, sizeof addr);
            if (!l || !QNNetSocksAddrFromLocator(l, &addr, false)) {
                BPW_LOG(QNLOG_WARNING, "local(%s) transform locator(%u %s) failed.", who(w), i,
                        l ? LocatorToString(l) : "NULL");
                continue;
            }
            QN_INT32 rc = NetLocatorSendMsg(w->m_sendLocator, &addr, 1, w->m_dataMsg, bufCount(w));
            if (rc < 0)
                BPW_LOG(QNLOG_WARNING, "local(%s) send reply data(p) to netAddr(%s) failed(%d).", who(w),
                        QNNetSocksAddrToString(&addr), rc);
        }
        return 0;
    }
    if (isReply && !PdataSuppressionReplyRequest(&w->m_suppressionReply)) return 0;
    QN_INT32 rc = NetLocatorSendMsg(w->m_sendLocator, w->m_remotePdpAddr, w->m_pdpSendNum, w->m_dataMsg, bufCount(w));
    if (rc < 0) {
        BPW_LOG(QNLOG_ERROR, "local(%s) send data(p) to pdpAddr(%s) failed(%d).", who(w),
                QNNetSocksAddrArrayToString(w->m_remotePdpAddr, w->m_pdpSendNum), rc);
        return -1;
    }
    if (w->m_knownPdpAddr && w->m_knownPdpAddrNum && w->m_dpAliveDataMsg.content) {
        for (GuidPrefixPdpAddrMap::iterator it = w->m_knownPdpAddr->begin(); it != w->m_knownPdpAddr->end(); ++it) {
            QN_UINT32 n = (*w->m_knownPdpAddrNum)[it->first];
            rc = NetLocatorSendMsg(w->m_sendLocator, it->second, n, &w->m_dpAliveDataMsg, 1);
            if (rc < 0)
                BPW_LOG(QNLOG_WARNING, "local(%s) send alive data to pdpAddr(%s) failed(%d).", who(w),
                        QNNetSocksAddrArrayToString(it->second, n), rc);
        }
    }
    if (w->m_connectedPdpSendNum) {
        memset(w->m_newlyConnected, 0, w->m_connectedPdpSendNum * sizeof(QN_UINT32));
        rc = NetLocatorSendMsgWNetLocators(w->m_sendLocator, w->m_remoteConnectedPdpAddr, w->m_connectedPdpSendNum,
                                           w->m_newlyConnected, w->m_dataMsg, bufCount(w));
        for (QN_UINT32 i = 0; i < w->m_connectedPdpSendNum; i++) {
            if (!w->m_newlyConnected[i]) continue;
            *registerNew = true;
            /* the send that found the socket unconnected only connected it:
             * the announcement goes now rather than a period later */
            NetLocatorSendMsgWNetLocators(w->m_sendLocator, &w->m_remoteConnectedPdpAddr[i], 1, NULL, w->m_dataMsg,
                                          bufCount(w));
        }
        if (rc < 0) {
            BPW_LOG(QNLOG_ERROR, "local(%s) send data(p) to connected netLocator(%u) failed(%d).", who(w),
                    w->m_connectedPdpSendNum, rc);
            return -1;
        }
    }
    if (w->m_domainSendNum) {
        setHeaderMark(w, 'X');
        rc = NetLocatorSendMsg(w->m_sendLocator, w->m_remoteDomainAddr, w->m_domainSendNum, w->m_dataMsg, bufCount(w));
        setHeaderMark(w, 'S');
        if (rc < 0)
            BPW_LOG(QNLOG_WARNING, "local(%s) send data(p) to domainAddr(%s) failed(%d).", who(w),
                    QNNetSocksAddrArrayToString(w->m_remoteDomainAddr, w->m_domainSendNum), rc);
    }
    return 0;
}

/* Answers on a newly connected TCP socket reach the builtin receive thread.
 * Done without m_lock: the registration takes the participant's lock, which
 * comes first. */
static QN_INT32 registerConnections(BuiltinParticipantWriter* w, QN_UINT32* marks, QN_UINT32 n)
{
    DomainParticipantImpl* dp = w->m_owner ? w->m_owner->m_relatedDp : NULL;
    for (QN_UINT32 i = 0; i < n; i++) {
        if (!marks[i]) continue;
        QN_INT32 rc = dp ? DomainParticipantAddLocatorToBuiltinThread(dp, &w->m_remoteConnectedPdpAddr[i], 1) : -1;
        if (rc < 0) {
            BPW_LOG(QNLOG_ERROR, "local(%s) add locator(%s) to builtin thread failed(%d).", who(w),
                    QNNetLocatorToString(w->m_remoteConnectedPdpAddr[i]), rc);
            return -1;
        }
    }
    return 0;
}

/* One send under m_lock, then the registration of new TCP connections
 * without it. With the resend event: nothing once the writer is going, and
 * the next interval after a successful send. */
static QN_INT32 sendOnce(BuiltinParticipantWriter* w, bool isReply, const LocatorList_t* replyLocators,
                         QNTimerUserEvent* event)
{
    bool registerNew = false;
    QN_UINT32 marks[64];
    QN_UINT32* copy = NULL;
    lockWriter(w);
    if (event && (QNTimerEventRemoved(event) || w->m_destroying)) {
        unlockWriter(w);
        return 0;
    }
    QN_INT32 rc = sendLocked(w, isReply, replyLocators, &registerNew);
    if (event && rc == 0) {
        QN_UINT64 next = event->duration;
        PDataResendDurationGetNextDuration(&w->m_resendDuration, &next);
        event->duration = next ? next : 1;
    }
    const QN_UINT32 n = w->m_connectedPdpSendNum;
    if (registerNew) {
        copy = n <= 64 ? marks : (QN_UINT32*)QNMalloc(NULL, n * (QN_UINT32)sizeof(QN_UINT32));
        if (copy) memcpy(copy, w->m_newlyConnected, n * sizeof(QN_UINT32));
    }
    unlockWriter(w);
    if (registerNew) {
        QN_INT32 r = copy ? registerConnections(w, copy, n) : -1;
        if (copy && copy != marks) QNDealloc(NULL, copy);
        if (r < 0) return -1;
    }
    return rc;
}

QN_INT32 BuiltinParticipantWriterSendParticipant(BuiltinParticipantWriter* writer, bool isReply,
                                                 const LocatorList_t* replyLocators)
{
    if (!writer) return -1;
    if (!writer->m_enabled) return 0; /* not enabled: nothing goes out */
    return sendOnce(writer, isReply, replyLocators, NULL);
}

QN_INT32 BuiltinParticipantWriterCreateAliveData(BuiltinParticipantWriter* writer, const SPDPParticipantData* data)
{
    if (!writer) return -1;
    if (writer->m_dpAliveDataMsg.content || !data) return 0;
    char* bytes = (char*)QNMalloc(NULL, RTPS_MSG_HEADER_SIZE);
    MessageBlock mb;
    if (!bytes || !MessageBlockInit(&mb, (QN_INT8*)bytes, RTPS_MSG_HEADER_SIZE, NULL, false)) {
        BPW_LOG(QNLOG_ERROR, "local(%s) MessageBlockInit headerMsg size(%u) failed.", who(writer),
                (unsigned)RTPS_MSG_HEADER_SIZE);
        QNDealloc(NULL, bytes);
        return -1;
    }
    if (!RTPSMsgHeaderSerialize(&data->m_rtpsData.m_header, &mb)) {
        BPW_LOG(QNLOG_ERROR, "local(%s) RTPSMsgHeaderSerialize m_rtpsData.header failed.", who(writer));
        QNDealloc(NULL, bytes);
        return -2;
    }
    writer->m_dpAliveDataMsg.content = bytes;
    writer->m_dpAliveDataMsg.length = RTPS_MSG_HEADER_SIZE;
    return 0;
}

static QN_INT32 rebuildLocked(BuiltinParticipantWriter* writer, const SPDPParticipantData* data)
{
    const bool le = writer->m_littleEndian;
    if (writer->m_gatewayKind == DDS_SPDP_FORWARD_GATEWAY_QOS && !writer->m_dpAliveDataMsg.content) {
        QN_INT32 rc = BuiltinParticipantWriterCreateAliveData(writer, data);
        if (rc < 0) return rc;
    }
    Data d;
    memset(static_cast<void*>(&d), 0, sizeof d);
    ParameterListInit(&d.m_inlineQos);
    d.m_header.m_msgKind = 0x15;
    d.m_header.m_subMsgFlags = (QN_UINT8)((le ? 0x01 : 0x00) | DATA_FLAG_INLINEQOS);
    memcpy(d.m_extraFlags, QNDDS_VERSION_NUM, 2);
    d.m_octetsToInlineQos = 16;
    d.m_readerId = ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER;
    d.m_writerId = ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER;
    d.m_writerSN = writer->m_seqNum;
    SequenceNumberSelfIncrease(&writer->m_seqNum);
    if (!writer->m_dataMsg[0].content && data &&
        !build(&writer->m_dataMsg[0], RTPS_MSG_HEADER_SIZE,
               [&](MessageBlock* mb) { return RTPSMsgHeaderSerialize(&data->m_rtpsData.m_header, mb); })) {
        BPW_LOG(QNLOG_ERROR, "local(%s) RTPSMsgHeaderSerialize m_rtpsData.header failed.", who(writer));
        return -2;
    }
    QN_INT32 rc = 0;
    QN_UINT32 payload = 0;
    QNNetBuf newPayload = {NULL, 0};
    if (data) {
        d.m_header.m_subMsgFlags |= DATA_FLAG_DATA;
        /* the creation time travels in this host's own byte order */
        QN_UINT32 t[2] = {(QN_UINT32)writer->m_createTime.sec, writer->m_createTime.nanosec};
        QN_UINT32 body = SPDPParticipantDataGetSerializedSampleSize(data, 0, NULL);
        payload = body + 4;
        if (ParameterListInsert(&d.m_inlineQos, 0x8082, 8, t) != 0) {
            BPW_LOG(QNLOG_ERROR, "local(%s) insert create time parameter failed(%d).", who(writer), -1);
            rc = -13;
        } else if (ParameterListInsert(&d.m_inlineQos, 0x0001, 0, NULL) != 0) {
            BPW_LOG(QNLOG_ERROR, "local (%s) insert sentinel parameter failed(%d).", who(writer), -1);
            rc = -14;
        } else if (body == 0) {
            BPW_LOG(QNLOG_ERROR, "self(%s) get data(p) seriallized length failed.", who(writer));
            rc = -3;
        } else if (RTPS_MSG_HEADER_SIZE + DataGetSize(&d) + payload > QNSPDP_MAX_DATAP_BYTES) {
            /* a larger DATA(p) would never arrive: refuse it rather than send it */
            BPW_LOG(QNLOG_ERROR, "self(%s) data(p) of %u bytes exceeds one UDP datagram (%u bytes).", who(writer),
                    (unsigned)(RTPS_MSG_HEADER_SIZE + DataGetSize(&d) + payload), (unsigned)QNSPDP_MAX_DATAP_BYTES);
            rc = -4;
        } else if (!build(&newPayload, payload, [&](MessageBlock* mb) {
                       SerializedDataHeader h;
                       memcpy(h.m_cdrType, le ? PL_CDR_LE : PL_CDR_BE, 2);
                       h.m_option = 0;
                       return SerializedDataHeaderSerialize(&h, mb) == 0 &&
                              SPDPParticipantDataSerialize(data, mb, le, NULL) == 0;
                   })) {
            BPW_LOG(QNLOG_ERROR, "serialize dataMsg failed(PID: 0x%04x).", 0u);
            rc = -5;
        }
    } else {
        QN_UINT8 key[16];
        memcpy(key, &writer->m_guid.m_prefix, 12);
        memcpy(key + 12, &ENTITYID_PARTICIPANT, 4);
        QN_UINT32 status = STATUSINFO_UNREGESTERED_DISPOSED;
        if (ParameterListInsert(&d.m_inlineQos, 0x0070, 16, key) != 0) {
            BPW_LOG(QNLOG_ERROR, "local(%s) insert key hash parameter failed(%d).", who(writer), -1);
            rc = -6;
        } else if (ParameterListInsert(&d.m_inlineQos, 0x0071, 4, &status) != 0) {
            BPW_LOG(QNLOG_ERROR, "local (%s) insert status info parameter failed(%d).", who(writer), -1);
            rc = -7;
        } else if (ParameterListInsert(&d.m_inlineQos, 0x0001, 0, NULL) != 0) {
            BPW_LOG(QNLOG_ERROR, "local (%s) insert sentinel parameter failed(%d).", who(writer), -1);
            rc = -8;
        }
    }
    QNNetBuf newData = {NULL, 0};
    if (rc == 0) {
        DataSetPayloadSize(&d, payload);
        if (!build(&newData, DataGetSize(&d), [&](MessageBlock* mb) { return DataSerialize(&d, mb) == 0; })) {
            BPW_LOG(QNLOG_ERROR, "local(%s）serialize dataMsgBlock failed(%d).", who(writer), -1);
            rc = -10;
        }
    }
    ParameterListClearList(&d.m_inlineQos);
    if (rc != 0) {
        freeBuf(&newPayload); /* the message sent so far stays as it was */
        return rc;
    }
    freeBuf(&writer->m_dataMsg[1]);
    freeBuf(&writer->m_dataMsg[2]);
    writer->m_dataMsg[1] = newData;
    writer->m_dataMsg[2] = newPayload;
    return 0;
}

QN_INT32 BuiltinParticipantWriterUpdataData(BuiltinParticipantWriter* writer, const SPDPParticipantData* data)
{
    if (!writer) return -1;
    lockWriter(writer);
    QN_INT32 rc = rebuildLocked(writer, data);
    unlockWriter(writer);
    if (rc != 0) return rc;
    rc = BuiltinParticipantWriterSendParticipant(writer, false, NULL);
    if (rc < 0) {
        BPW_LOG(QNLOG_ERROR, "local(%s) send participant data failed(%d).", who(writer), rc);
        return -11;
    }
    return 0;
}

QN_INT32 BuiltinParticipantWriterKnownDPInitial(BuiltinParticipantWriter* writer)
{
    if (!writer) return -1;
    writer->m_knownPdpAddr = new (std::nothrow) GuidPrefixPdpAddrMap();
    writer->m_knownPdpAddrNum = new (std::nothrow) GuidPrefixPdpAddrNumMap();
    if (!writer->m_knownPdpAddr || !writer->m_knownPdpAddrNum) {
        BuiltinParticipantWriterKnownDPDestroy(writer);
        return -1;
    }
    return 0;
}

void BuiltinParticipantWriterKnownDPDestroy(BuiltinParticipantWriter* writer)
{
    if (!writer) return;
    if (writer->m_knownPdpAddr) {
        for (GuidPrefixPdpAddrMap::iterator it = writer->m_knownPdpAddr->begin(); it != writer->m_knownPdpAddr->end();
             ++it)
            QNDealloc(NULL, it->second);
        delete writer->m_knownPdpAddr;
        writer->m_knownPdpAddr = NULL;
    }
    delete writer->m_knownPdpAddrNum;
    writer->m_knownPdpAddrNum = NULL;
}

QN_INT32 BuiltinParticipantWriterAddKnownDP(BuiltinParticipantWriter* writer, const GuidPrefix_t* prefix,
                                            const LocatorList_t* list)
{
    if (!writer || !prefix || !list || !writer->m_knownPdpAddr || !writer->m_knownPdpAddrNum) return -1;
    QN_UINT32 room = list->m_size ? list->m_size : 1;
    QNNetSocksAddr* addrs = (QNNetSocksAddr*)QNMalloc(NULL, (QN_UINT32)(room * sizeof(QNNetSocksAddr)));
    QN_UINT32 n = 0;
    if (!addrs || !QNNetSocksAddrsFromLocatorList(list, addrs, &n, false, false)) {
        QNDealloc(NULL, addrs);
        return -1;
    }
    /* the sends walk these maps on the timer thread */
    lockWriter(writer);
    if (!writer->m_knownPdpAddr->insert(QNMakePair(*prefix, addrs)).second) {
        unlockWriter(writer);
        QNDealloc(NULL, addrs); /* a known participant keeps its first addresses */
        return 0;
    }
    writer->m_knownPdpAddrNum->insert(QNMakePair(*prefix, (unsigned int)n));
    unlockWriter(writer);
    return 0;
}

QN_INT32 BuiltinParticipantWriterRemoveKnownDP(BuiltinParticipantWriter* writer, const GuidPrefix_t* prefix)
{
    if (!writer || !prefix || !writer->m_knownPdpAddr) return -1;
    lockWriter(writer);
    GuidPrefixPdpAddrMap::iterator it = writer->m_knownPdpAddr->find(*prefix);
    if (it == writer->m_knownPdpAddr->end()) {
        unlockWriter(writer);
        return -1;
    }
    QNDealloc(NULL, it->second);
    writer->m_knownPdpAddr->erase(it);
    if (writer->m_knownPdpAddrNum) writer->m_knownPdpAddrNum->erase(*prefix);
    unlockWriter(writer);
    return 0;
}

/* Socket addresses of a multicast list followed by a unicast list. */
static void appendAddrs(BuiltinParticipantWriter* w, const LocatorList_t* list, QNNetSocksAddr* into, QN_UINT32* n,
                        const char* failText)
{
    if (list->m_size == 0 || QNNetSocksAddrsFromLocatorList(list, into, n, false, false)) return;
    char* text = LocatorListToString(list);
    BPW_LOG(QNLOG_WARNING, failText, who(w), text ? text : "NULL");
    QNDealloc(NULL, text);
}

static void freeWriter(BuiltinParticipantWriter* w)
{
    if (!w) return;
    BuiltinParticipantWriterKnownDPDestroy(w);
    freeBuf(&w->m_dpAliveDataMsg);
    BuiltinParticipantWriterImplDeleteDataMsg(w);
    if (w->m_lock) {
        QNThreadMutexDestroy(w->m_lock);
        QNDealloc(NULL, w->m_lock);
    }
    QNDealloc(NULL, w->m_remoteDomainAddr);
    QNDealloc(NULL, w->m_remotePdpAddr);
    for (QN_UINT32 i = 0; i < w->m_connectedPdpSendNum; i++) QNNetDeleteLocator(w->m_remoteConnectedPdpAddr[i]);
    QNDealloc(NULL, w->m_remoteConnectedPdpAddr);
    QNDealloc(NULL, w->m_newlyConnected);
    PDataResendDurationDestroy(&w->m_resendDuration);
    QNDealloc(NULL, w);
}

BuiltinParticipantWriter* BuiltinParticipantWriterNew(struct QNSpdp* owner, QNTimer* timer,
                                                      const SPDPParticipantData* data, NetLocatorInfo* transports,
                                                      const DPLocatorInfo* lists, bool littleEndian,
                                                      const DDS_Duration_t* period)
{
    if (!data || !lists || !period) return NULL;
    const GuidPrefix_t& prefix = data->m_rtpsData.m_header.m_guidPrefix;
    const QN_UINT32 domainNum = lists->m_domainDstMulticastAddrs.m_size + lists->m_domainDstUnicastAddrs.m_size;
    const QN_UINT32 pdpNum = lists->m_dpDstMulticastAddrs.m_size + lists->m_dpDstUnicastAddrs.m_size;
    BuiltinParticipantWriter* w = (BuiltinParticipantWriter*)QNMalloc(NULL, sizeof(BuiltinParticipantWriter));
    QNNetSocksAddr* domainAddr =
        domainNum ? (QNNetSocksAddr*)QNMalloc(NULL, domainNum * (QN_UINT32)sizeof(QNNetSocksAddr)) : NULL;
    QNNetSocksAddr* pdpAddr = pdpNum ? (QNNetSocksAddr*)QNMalloc(NULL, pdpNum * (QN_UINT32)sizeof(QNNetSocksAddr)) : NULL;
    QNThreadMutex* lock = (QNThreadMutex*)QNMalloc(NULL, sizeof(QNThreadMutex));
    if (!w || (domainNum && !domainAddr) || !pdpAddr || !lock) {
        BPW_LOG(QNLOG_ERROR,
                "local(%s) malloc (%d %d) for BuiltinParticipantWriter failed newWriter(%p) newDomainAddr(%p) "
                "newPdpAddr(%p) newLock(%p).",
                GuidPrefixToString(&prefix), (int)domainNum, (int)pdpNum, (void*)w, (void*)domainAddr, (void*)pdpAddr,
                (void*)lock);
        QNDealloc(NULL, w);
        QNDealloc(NULL, domainAddr);
        QNDealloc(NULL, pdpAddr);
        QNDealloc(NULL, lock);
        return NULL;
    }
    memset(static_cast<void*>(w), 0, sizeof *w);
    if (QNThreadMutexInit(lock) != 0) {
        BPW_LOG(QNLOG_ERROR, "local(%s) QNThreadMutexInit failed.", GuidPrefixToString(&prefix));
        QNDealloc(NULL, lock);
        w->m_remoteDomainAddr = domainAddr;
        w->m_remotePdpAddr = pdpAddr;
        freeWriter(w);
        return NULL;
    }
    QNThreadMutexSetRank(lock, QNLOCK_RANK_ANNOUNCER, "announcer lock");
    w->m_owner = owner;
    w->m_sendLocator = transports;
    w->m_remoteDomainAddr = domainAddr;
    w->m_remotePdpAddr = pdpAddr;
    w->m_littleEndian = littleEndian;
    w->m_lock = lock;
    w->m_guid.m_prefix = prefix;
    w->m_guid.m_entityId = ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER;
    QNGetNowTime(&w->m_createTime);
    DomainParticipantImpl* dp = owner ? owner->m_relatedDp : NULL;
    w->m_gatewayKind = dp ? (QN_INT32)dp->m_qos.gateway.kind : 0;
    /* one slot per PDP destination: the table of new connections can never overflow */
    w->m_remoteConnectedPdpAddr = (QNNetLocator**)QNMalloc(NULL, pdpNum * (QN_UINT32)sizeof(QNNetLocator*));
    w->m_newlyConnected = (QN_UINT32*)QNMalloc(NULL, pdpNum * (QN_UINT32)sizeof(QN_UINT32));
    if (!w->m_remoteConnectedPdpAddr || !w->m_newlyConnected) {
        BPW_LOG(QNLOG_ERROR, "local(%s) malloc(%u) for m_remoteConnectedPdpAddr failed.", who(w),
                (unsigned)(pdpNum * sizeof(QNNetLocator*)));
        freeWriter(w);
        return NULL;
    }
    for (QN_UINT32 i = 0; i < lists->m_dpDstUnicastAddrs.m_size; i++) {
        const Locator_t* l = LocatorListConstAt(&lists->m_dpDstUnicastAddrs, i);
        if (!l || l->kind != LOCATOR_KIND_TCPv4) continue;
        QNNetLocator* loc = QNNetCreateLocator(QNNET_IPv4_TCP_DATATRANS_LOCATOR, l->address + 12, l->port,
                                               QNNET_COPT_NUMERICADDR);
        if (!loc) {
            BPW_LOG(QNLOG_WARNING, "local(%s) create QNNET_IPv4_TCP_DATATRANS_LOCATOR locator(%s) for dpDst failed.",
                    who(w), LocatorToString(l));
            continue;
        }
        w->m_remoteConnectedPdpAddr[w->m_connectedPdpSendNum++] = loc;
    }
    appendAddrs(w, &lists->m_domainDstMulticastAddrs, domainAddr, &w->m_domainSendNum,
                "local(%s) QNNetSocksAddrsFromLocatorList domainDstMulticastAddrs(%s) failed.");
    appendAddrs(w, &lists->m_domainDstUnicastAddrs, domainAddr, &w->m_domainSendNum,
                "local(%s) QNNetSocksAddrsFromLocatorList m_domainDstUnicastAddrs(%s) failed.");
    appendAddrs(w, &lists->m_dpDstMulticastAddrs, pdpAddr, &w->m_pdpSendNum,
                "local(%s) QNNetSocksAddrsFromLocatorList m_dpDstMulticastAddrs(%s) failed.");
    appendAddrs(w, &lists->m_dpDstUnicastAddrs, pdpAddr, &w->m_pdpSendNum,
                "local(%s) QNNetSocksAddrsFromLocatorList m_dpDstUnicastAddrs(%s) failed.");
    w->m_timer = timer;
    w->m_seqNum = SEQUENCENUMBER_START;
    if (BuiltinParticipantWriterKnownDPInitial(w) < 0) {
        BPW_LOG(QNLOG_ERROR, "local(%s) new known participant maps failed.", who(w));
        freeWriter(w);
        return NULL;
    }
    QN_INT32 rc = BuiltinParticipantWriterUpdataData(w, data);
    if (rc < 0) {
        BPW_LOG(QNLOG_ERROR, "local(%s) BuiltinParticipantWriterUpdataData failed(%d).", who(w), rc);
        freeWriter(w);
        return NULL;
    }
    PDataResendDurationInitial(&w->m_resendDuration, period);
    PDataSuppressionInitial(&w->m_suppressionReply, &g_qnddsSysConfig.m_defaultDatapSuppression);
    return w;
}

QN_INT32 BuiltinParticipantWriterEnable(BuiltinParticipantWriter* writer)
{
    if (!writer || !writer->m_timer) return -1;
    if (writer->m_event) return 0;
    QN_UINT64 first = PDataResendDurationFirstDuration(&writer->m_resendDuration);
    if (first == 0) first = 1;
    writer->m_event =
        writer->m_timer->createEvent(first, 0xFFFFFFFFu, BuiltinParticipantWriterResendTimerCallback, 0, writer);
    if (!writer->m_event) {
        BPW_LOG(QNLOG_ERROR, "local(%s) createEvent with duration(%llu) failed.", who(writer),
                (unsigned long long)first);
        return -1;
    }
    writer->m_enabled = true;
    QN_INT32 rc = BuiltinParticipantWriterSendParticipant(writer, false, NULL);
    if (rc < 0) BPW_LOG(QNLOG_WARNING, "local(%s) send data(p) failed(%d).", who(writer), rc);
    return 0;
}

int BuiltinParticipantWriterResendTimerCallback(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    BuiltinParticipantWriter* w = event ? (BuiltinParticipantWriter*)event->param : NULL;
    if (!w) return 0;
    if (type == DELETING) {
        if (__atomic_load_n(&w->m_delInfoWaiting, __ATOMIC_ACQUIRE)) {
            __atomic_store_n(&w->m_delInfoDone, true, __ATOMIC_RELEASE); /* the writer may go from here on */
        } else {
            w->m_event = NULL; /* the timer ended first: nothing to wait for */
        }
        return 0;
    }
    QN_INT32 rc = sendOnce(w, false, NULL, event);
    if (rc != 0) {
        BPW_LOG(QNLOG_ERROR, "local(%s) periodically send data(p) failed(%d).", who(w), rc);
        return -1;
    }
    return 0;
}

/* The resend event goes and its last call has run. The timer thread may be
 * waiting for the participant's lock in another callback: the teardown's own
 * hold, its only one (a participant is never deleted on its own threads), is
 * dropped meanwhile. */
static void removeEvent(BuiltinParticipantWriter* w)
{
    if (!w->m_event) return;
    DomainParticipantImpl* dp = w->m_owner ? w->m_owner->m_relatedDp : NULL;
    const bool running = w->m_timer && w->m_timer->getThreadID() != 0;
    if (!running) {
        /* the timer frees the event on its own later; it must not reach this writer */
        w->m_event->param = NULL;
        if (w->m_timer) w->m_timer->removeEvent(w->m_event, false);
        w->m_event = NULL;
        return;
    }
    __atomic_store_n(&w->m_delInfoWaiting, true, __ATOMIC_RELEASE);
    lockWriter(w);
    w->m_destroying = true;
    w->m_timer->removeEvent(w->m_event, false);
    unlockWriter(w);
    const bool held = dp && QNThreadMutexHoldsOfCaller(&dp->m_dpRscLock) > 0;
    if (held) QNThreadMutexRelease(&dp->m_dpRscLock);
    while (!__atomic_load_n(&w->m_delInfoDone, __ATOMIC_ACQUIRE)) QNSleep(1);
    if (held) QNThreadMutexAcquire(&dp->m_dpRscLock);
    w->m_event = NULL;
}

void BuiltinParticipantWriterDestroy(BuiltinParticipantWriter* writer)
{
    if (!writer) return;
    removeEvent(writer);
    if (writer->m_enabled) {
        QN_INT32 rc = BuiltinParticipantWriterUpdataData(writer, NULL);
        if (rc < 0) BPW_LOG(QNLOG_WARNING, "local(%s) send dispose data(p) failed(%d).", who(writer), rc);
        writer->m_enabled = false;
    }
    freeWriter(writer);
}
