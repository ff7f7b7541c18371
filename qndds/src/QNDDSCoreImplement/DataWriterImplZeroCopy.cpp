// The zero-copy write: the caller's buffer leaves at once through the
// writer's one prebuilt DATA message, optionally with the headers merged in
// front of the payload; nothing enters the history.
#include <string.h>

#include "DataWriterImplLog.h"
#include "DataWriterImplWire.h"
#include "DomainParticipantImpl.h"
#include "DomainParticipantOperations.h"
#include "PublisherImpl.h"
#include "QNEndian.h"
#include "RemoteReaderList.h"
#include "SampleManager.h"
#include "SubmessageHeader.h"

namespace {

using dwwire::Put16;
using dwwire::Put32;
using dwwire::ReaderIdFor;

// Builds one RTPS message per write out of a short list of buffers, whose last entry is the
// caller's own payload, so the payload itself is not copied here. The write checks the caller's
// layout, takes its locks, fills the message held by the sample manager, and then picks the
// receivers: one endpoint and those it refers to, all endpoints, or each address entry when user
// forwarding is on. Since every write reuses that one message, filling and sending happen under
// the publisher's lock. Sends are opened before the message is filled and flushed before either
// lock is released, on the failing path too.
const QN_UINT32 ZC_HEADER = 32; /* DATA header, encapsulation, payload length */

/* The payload and its pad must lie inside the caller's buffer. */
bool InsideBuffer(const DDS_ZeroCopyBytes* z, QN_UINT32 align)
{
    // Negative lengths are refused before the casts below, which would turn them into huge
    // unsigned values. The pointer order is checked too, so the subtraction cannot go negative.
    if (z->value == NULL || z->userBuffer == NULL || z->totalLength < 0 || z->reservedLength < 0 ||
        z->userLength < 0 || z->userBuffer < z->value) {
        return false;
    }
    const QN_UINT64 start = (QN_UINT64)(z->userBuffer - z->value);
    // The sum is done in 64 bits so that it cannot wrap. With a payload of 5 bytes at offset 64
    // the pad is 3, so totalLength must be at least 72, and reservedLength may be at most 64.
    return start + (QN_UINT64)z->userLength + align <= (QN_UINT64)z->totalLength &&
           (QN_UINT64)z->reservedLength <= start;
}

}  // namespace

// Returns 0 when merged is filled, 1 when there is nothing to put in front of a payload, and -1
// when the reserve is too small. The entries of sendBuf are only read, so after a non-zero result
// the caller can still send the unmerged list.
QN_INT32 DataWriterMergeZeroCopySample(DataWriterImpl* dw, DDS_ZeroCopyBytes* z, DataWriterZeroCopySample* zc,
                                       QNNetBuf& merged)
{
    const QN_UINT32 n = zc->validSendBuf;
    if (n < 2) {
        return 1;
    }
    char* end = z->value + z->reservedLength;
    QN_UINT32 room = (QN_UINT32)z->reservedLength;
    QN_UINT32 copied = 0;
    // Walks from the entry before the payload down to the first, packing backwards from the end of
    // the reserve, which keeps the headers in sending order. With header lengths 20 and 32, the 32
    // bytes go to end - 32 and the 20 to end - 52. A reserve of 50 takes the 32, has 18 left and
    // fails on the 20.
    for (QN_UINT32 i = n - 1; i-- > 0;) {
        const QN_UINT32 len = zc->sendBuf[i].length;
        if (len > room) {
            DW_LOG(QNLOG_WARNING, "dw(%s) merge zerocopy buffer failed reseredLen(%d) not enough(%d)",
                   GuidToString(&dw->guid), (int)z->reservedLength, (int)(copied + len));
            return -1;
        }
        room -= len;
        copied += len;
        memcpy(end - copied, zc->sendBuf[i].content, len);
    }
    merged.content = end - copied;
    merged.length = copied + zc->sendBuf[n - 1].length;
    return 0;
}

DDS_ReturnCode_t DataWriterWriteZeroCopySampleImpl(DataWriterImpl* dw, const void* sample, const DDS_Time_t* ts,
                                                   const GUID_t* dst)
{
    if (dw == NULL || sample == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (dw->entity.m_enabled != ENABLED) {
        return DDS_RETCODE_NOT_ENABLED;
    }
    DDS_ZeroCopyBytes* z = (DDS_ZeroCopyBytes*)sample;
    DW_DEBUG(dw, 1670, "Writing zero copy sample on address %p to %s", sample, dst != NULL ? GuidToString(dst) : "");
    const WriterInfo& st = dw->statistic;
    // Pad that rounds the payload up to a multiple of four: length 5 gives 3, length 8 gives 0.
    const QN_UINT32 align = (4u - ((QN_UINT32)z->userLength & 3u)) & 3u;
    if (!InsideBuffer(z, align)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Taken before the publisher's lock and released after it; keep that order on every exit.
    if (st.threadSafeWrite) {
        QNThreadMutexAcquire(&dw->threadSafeWriteLock);
    }
    DomainParticipantImpl* dp = dw->factory->factory;
    // The participant lock is only tried, never waited for. If it is busy, this write goes on
    // without asserting liveliness.
    if (dw->qos.liveliness.kind != DDS_AUTOMATIC_LIVELINESS_QOS && QNThreadMutexTryAcquire(&dp->m_dpRscLock)) {
        QNThreadMutexAcquire(dw->pubRscLock);
        DomainParticipantAssertLiveliness(dp);
        QNThreadMutexRelease(&dp->m_dpRscLock);
    } else {
        QNThreadMutexAcquire(dw->pubRscLock);
    }
    // The sample leaves after the publisher's lock, sent by this thread
    // before the write returns: the application's buffer is on loan till then.
    DataWriterOpenSendsInTurn(dw);
    SampleManager* sm = dw->sampleManager;
    DataWriterZeroCopySample& zc = sm->zeroCopySample;
    const bool swap = st.switchEndian;
    QNMsgStatisticsInfo& mi = dw->statistic.msgInfo;
    QN_UINT32 n = 0;
    // Order matters on the wire: INFO_TS and INFO_DST apply to the submessages that follow them,
    // so both must precede DATA. The list holds three to five entries.
    zc.sendBuf[n++] = sm->rtpsHeader;
    if (ts != NULL && !st.withoutTs) {
        Put32(zc.infoTsLoc.tsLoc, (QN_UINT32)ts->sec, swap);
        Put32(zc.infoTsLoc.tsLoc + 4, ts->nanosec, swap);
        zc.sendBuf[n++] = zc.infoTs;
        QNMsgStatisticsInfoCountSend(&mi, RTPS_MSG_INFO_TS);
    }
    // Cleared because the message is reused and a pointer from an earlier write could remain. When
    // set, it marks the list slot that the forwarding branch rewrites further down.
    zc.infoDstPtr = NULL;
    if (dst != NULL) {
        memcpy(zc.infoDstLoc.dstLoc, &dst->m_prefix, 12);
        zc.infoDstPtr = &zc.sendBuf[n];
        zc.sendBuf[n++] = zc.infoDst;
        QNMsgStatisticsInfoCountSend(&mi, RTPS_MSG_INFO_DST);
    } else if (dw->isUserForward) {
        // Only holds the place in front of DATA; the real destinations are filled in once the
        // endpoint list is known to be non-empty.
        zc.infoDstPtr = &zc.sendBuf[n];
        zc.sendBuf[n++] = zc.infoDst;
    }
    const EntityId_t readerId = ReaderIdFor(dw, dst);
    memcpy(zc.dataHeaderLoc.readerIdLoc, &readerId, 4);
    QN_UINT8* h = zc.dataHeaderBuf;
    // Distance from just after this field to the inline QoS position: reader id 4, writer id 4 and
    // sequence number 8.
    Put16(h + 6, 16, swap);
    // The submessage length leaves out its own 4-byte header. For 5 payload bytes and 3 of pad it
    // is 28 + 5 + 3 = 36.
    const QN_UINT32 len = ZC_HEADER - 4 + (QN_UINT32)z->userLength + align;
    Put16(zc.dataHeaderLoc.headerLoc.octetsToNextSubmsgLoc, (QN_UINT16)(len & 0xFFFF), swap);
    // The length field has 16 bits, so the upper half of a larger length travels in the two extra
    // flag bytes. A payload of 70000 gives 70028, or 0x1118C: the field gets 0x118C and the flags
    // 0 and 1. Short messages must write zeros here, because the buffer still holds the last
    // write's flags.
    zc.dataHeaderLoc.extraFlagsLoc[0] = len > 0xFFFF ? (QN_UINT8)(len >> 24) : 0;
    zc.dataHeaderLoc.extraFlagsLoc[1] = len > 0xFFFF ? (QN_UINT8)(len >> 16) : 0;
    Put32(zc.dataHeaderLoc.snLoc, (QN_UINT32)zc.sn.high(), swap);
    Put32(zc.dataHeaderLoc.snLoc + 4, zc.sn.low(), swap);
    // The length without the pad, so that the true payload size is still on the wire.
    Put32(h + DATA_HEADER_MINSIZE + 4, (QN_UINT32)z->userLength, swap);
    zc.sendBuf[n++] = zc.dataHeader;
    zc.sendBuf[n].content = z->userBuffer;
    zc.sendBuf[n].length = (QN_UINT32)z->userLength + align;
    ++n;
    zc.validSendBuf = n;
    // The number is used up before any send, so a failed write, or one with no receiver, still
    // advances it. Zero is skipped when the counter wraps.
    ++zc.sn.qpart;
    if (zc.sn.qpart == 0) {
        zc.sn.qpart = 1;
    }
    QNMsgStatisticsInfoCountSend(&mi, RTPS_MSG_DATA);
    QNMsgStatisticsInfoCountSamples(&mi, 1, (QN_UINT64)z->userLength + align + 4);

    RemoteReaderList* rl = dw->remoteReaders;
    RemoteDREndpoint* target = NULL;
    if (dst != NULL) {
        ReadersMap::iterator it = rl->besteffortReaders.find(*dst);
        if (it != rl->besteffortReaders.end()) {
            target = it->second->epRef;
        } else if ((it = rl->reliableReaders.find(*dst)) != rl->reliableReaders.end()) {
            target = it->second->epRef;
        } else {
            // If target is still NULL after this, the branches below work on the whole endpoint
            // list.
            target = rl->findEndpoint(*dst);
        }
    }
    QNNetBuf merged;
    QNNetBuf* list = zc.sendBuf;
    QN_UINT32 count = n;
    if (dw->m_dwConfig.m_mergeZeroCopy && DataWriterMergeZeroCopySample(dw, z, &zc, merged) == 0) {
        list = &merged;
        count = 1;
    }
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    auto sendTo = [&](PublisherSendInfoList* infos, QN_UINT32& idx, RemoteDREndpoint* failed) {
        // A send failure turns into an error only if an endpoint was given and
        // DataWriterProcSendFailed also returns non-zero. The remaining receivers are still tried.
        if (PublisherSend(dw->factory, dw, SENDDATA_DATA, list, count, 0, infos, idx, false, 0, NULL) != 0 &&
            failed != NULL && DataWriterProcSendFailed(dw, failed, __LINE__, __FUNCTION__) != 0) {
            result = DDS_RETCODE_ERROR;
        }
    };
    // Forwarding is kept out of the queue because its INFO_DST slot has not been filled yet at
    // this point.
    if (!dw->isUserForward && (target != NULL || rl->endpointsList.size() != 0) &&
        DataWriterQueueLoaned(dw, list, count, target)) {
        DW_DEBUG(dw, 1671, "ZeroCopy sample queued for %s.", target != NULL ? GuidToString(&target->guid) : "all");
    } else if (target != NULL) {
        DW_DEBUG(dw, 1671, "Sending ZeroCopy sample to endpoint %s.", GuidToString(&target->guid));
        sendTo(&target->sendInfos, target->validSendInfoIdx, target);
        for (QN_UINT32 i = 0; i < (QN_UINT32)target->refEndpoints.size(); ++i) {
            RemoteDREndpoint* g = target->refEndpoints[i];
            DW_DEBUG(dw, 1672, "Sending ZeroCopy sample to endpoint %s.", GuidToString(&g->guid));
            sendTo(&g->sendInfos, g->validSendInfoIdx, g);
        }
    } else if (rl->endpointsList.size() != 0) {
        if (dw->isUserForward) {
            // The extra byte keeps the size above zero even when there are no destinations. The
            // array is kept between writes and replaced only when it is too small.
            const QN_UINT32 need = (QN_UINT32)dw->sendInfoDst.size() * INFODST_MSG_SIZE + 1;
            if (zc.infoDstArrLen < need) {
                void* a = QNMalloc(dw->memPool, need);
                // The old array has not been freed yet, so it stays usable for a later write. This
                // early exit has to flush and unlock by itself.
                if (a == NULL) {
                    DataWriterFlushSends(dw);
                    QNThreadMutexRelease(dw->pubRscLock);
                    if (st.threadSafeWrite) QNThreadMutexRelease(&dw->threadSafeWriteLock);
                    DW_LOG(QNLOG_ERROR, "dw.memPool alloc(%d) failed.", (int)need);
                    return DDS_RETCODE_OUT_OF_RESOURCES;
                }
                memset(a, 0, need);
                if (zc.infoDstArr != NULL) QNDealloc(dw->memPool, zc.infoDstArr);
                zc.infoDstArr = a;
                zc.infoDstArrLen = need;
            }
            QN_UINT8* p = (QN_UINT8*)zc.infoDstArr;
            QN_UINT32 used = 0;
            for (ReaderMap::iterator it = dw->sendInfoDst.begin(); it != dw->sendInfoDst.end(); it++) {
                p[used] = INFO_DST;
                // The flag marks this submessage as little-endian, which is why the length 12 is
                // written as 12, 0 whatever swap says.
                p[used + 1] = 0x01;
                p[used + 2] = 12;
                p[used + 3] = 0;
                memcpy(p + used + 4, &it->first, 12);
                used += INFODST_MSG_SIZE;
            }
            if (zc.infoDstPtr != NULL) {
                zc.infoDstPtr->content = (char*)p;
                zc.infoDstPtr->length = used;
            }
            // An earlier merge copied the placeholder INFO_DST, so the list is reset and merged
            // again with the slot's new content.
            list = zc.sendBuf;
            count = n;
            if (dw->m_dwConfig.m_mergeZeroCopy && DataWriterMergeZeroCopySample(dw, z, &zc, merged) == 0) {
                list = &merged;
                count = 1;
            }
            for (RemoteReaderList::AddrsList::iterator a = rl->addrsList.begin(); a != rl->addrsList.end(); ++a) {
                // One send serves a whole address entry, and its first endpoint stands in for
                // failure handling. With no endpoint, a failed send leaves the result unchanged.
                RemoteDREndpoint* first = a->endpointPtrsList.size() != 0 ? *a->endpointPtrsList.begin() : NULL;
                sendTo(&a->addrs, a->validAddrIdx, first);
            }
        } else {
            for (RemoteReaderList::EndpointList::iterator it = rl->endpointsList.begin(); it != rl->endpointsList.end();) {
                RemoteDREndpoint* e = &*it;
                // Advanced before the send, because the failure path is handed e and the loop must
                // not depend on e's node afterwards.
                ++it;
                DW_DEBUG(dw, 1673, "Sending ZeroCopy sample to endpoint %s.", GuidToString(&e->guid));
                sendTo(&e->sendInfos, e->validSendInfoIdx, e);
            }
        }
    } else {
        DW_DEBUG(dw, 1674, "No remote endpoint.");
    }
    if (DataWriterFlushSends(dw) != 0) {
        result = DDS_RETCODE_ERROR;
    }
    QNThreadMutexRelease(dw->pubRscLock);
    if (st.threadSafeWrite) {
        QNThreadMutexRelease(&dw->threadSafeWriteLock);
    }
    DW_DEBUG(dw, 1675, "Writer finished.");
    return result;
}
