// The send path: a prepared record's gather list to its destinations, the
// send completions, send failures and TCP reconnection. No payload is copied.
#include <string.h>
#include <time.h>

#include <new>

#include "DataWriterImplLog.h"
#include "DomainParticipantImpl.h"
#include "PublisherImpl.h"
#include "QNEndian.h"
#include "QNLockRank.h"
#include "QNNetRecvThread.h"
#include "RemoteReaderList.h"
#include "SampleManager.h"
#include "QNDDSEntitySeams.h"
#include "SubmessageHeader.h"

namespace {

const QN_UINT32 MAX_PAD = 128;

const QN_UINT32 MAX_GATHER = WriterSampleEx::DEFAULT_SENDBUF_LEN + 1;

WriterSampleEx* HeadOf(WriterSampleEx* s)
{
    return s->pktHead != NULL ? s->pktHead : s;
}

QN_INT32 SendTo(DataWriterImpl* dw, QN_UINT32 kind, WriterSampleEx* s, QNNetBuf* list, QN_UINT32 n,
                PublisherSendInfoList* infos, QN_UINT32& idx, bool completion, RemoteDREndpoint* failedEp,
                QN_UINT32 thread)
{
    const QN_INT32 r = PublisherSend(dw->factory, dw, (SendDataType)kind, list, n, 0, infos, idx, completion,
                                     thread, s);
    if (r == 0 || failedEp == NULL) {
        return 0;
    }
    return DataWriterProcSendFailed(dw, failedEp, __LINE__, __FUNCTION__);
}

/* The INFO_DST list of a user-forwarding writer: one per matched participant. */
bool FillForwardInfoDst(DataWriterImpl* dw, WriterSampleEx* s)
{
    const QN_UINT32 need = (QN_UINT32)dw->sendInfoDst.size() * INFODST_MSG_SIZE + 1;
    if (s->infoDstPtrLen < need) {
        if (s->infoDstPtrContent != NULL) {
            QNDealloc(dw->memPool, s->infoDstPtrContent);
        }
        s->infoDstPtrContent = QNMalloc(dw->memPool, need);
        if (s->infoDstPtrContent == NULL) {
            s->infoDstPtrLen = 0;
            DW_LOG(QNLOG_ERROR, "dw.memPool alloc(%d) failed.", (int)need);
            return false;
        }
        memset(s->infoDstPtrContent, 0, need);
        s->infoDstPtrLen = need;
    }
    QN_UINT8* p = (QN_UINT8*)s->infoDstPtrContent;
    QN_UINT32 len = 0;
    for (ReaderMap::iterator it = dw->sendInfoDst.begin(); it != dw->sendInfoDst.end(); it++) {
        QN_UINT8* m = p + len;
        m[0] = INFO_DST;
        m[1] = 0x01;
        m[2] = 12;
        m[3] = 0;
        memcpy(m + 4, &it->first, 12);
        len += INFODST_MSG_SIZE;
    }
    if (s->infoDstPtr != NULL) {
        s->infoDstPtr->content = (char*)p;
        s->infoDstPtr->length = len;
    }
    return true;
}

typedef DataWriterDeferredSends Batch;

// The writer whose messages this thread sends after its publisher's lock
// (DataWriterOpenSends), if any.
thread_local DataWriterImpl* t_sender = NULL;

bool MakeBatches(DataWriterImpl* dw)
{
    DataWriterSendLock& l = dw->sendLock;
    if (l.queue != NULL) {
        return true;
    }
    Batch* q = new (std::nothrow) Batch;
    Batch* w = new (std::nothrow) Batch;
    if (q == NULL || w == NULL) {
        delete q;
        delete w;
        return false;
    }
    q->messageCount = q->targetCount = q->longCount = 0;
    w->messageCount = w->targetCount = w->longCount = 0;
    q->next = w->next = NULL;
    l.queue = l.tail = q;
    l.wire = w;
    return true;
}

// An empty batch chained behind the queue's last: a spare one, or one made
// while fewer than MAX_CHAINED are. Null when none can be had.
Batch* ChainBatch(DataWriterSendLock& l)
{
    Batch* b = l.spare;
    if (b != NULL) {
        l.spare = b->next;
    } else if (l.chained < Batch::MAX_CHAINED && (b = new (std::nothrow) Batch) != NULL) {
        ++l.chained;
    } else {
        return NULL;
    }
    b->messageCount = b->targetCount = b->longCount = 0;
    b->next = NULL;
    l.tail->next = b;
    l.tail = b;
    return b;
}

// The batches chained behind b go back to the spares.
void Unchain(DataWriterSendLock& l, Batch* b)
{
    Batch* extra = b->next;
    while (extra != NULL) {
        Batch* n = extra->next;
        extra->next = l.spare;
        l.spare = extra;
        extra = n;
    }
    b->next = NULL;
}

// The same, b empty.
void Recycle(DataWriterSendLock& l, Batch* b)
{
    Unchain(l, b);
    b->messageCount = 0;
    b->targetCount = 0;
    b->longCount = 0;
}

void FreeChain(Batch* b)
{
    while (b != NULL) {
        Batch* n = b->next;
        delete b;
        b = n;
    }
}

/* How a message of the writer leaves this thread, which holds pubRscLock. */
enum SendRoute {
    ROUTE_NOW,    // at once, under the lock (with the send lock, when *took)
    ROUTE_HOLDER, // this thread sends the writer's messages after the lock: queued
    ROUTE_BUSY    // another thread does, without the lock: queued for it
};

SendRoute RouteOf(DataWriterImpl* dw, bool& took)
{
    took = false;
    QNThreadMutex* m = &dw->sendLock.mutex;
    if (QNThreadMutexHoldsOfCaller(m) > 0) {
        return t_sender == dw ? ROUTE_HOLDER : ROUTE_NOW;
    }
    if (!QNThreadMutexTryAcquire(m)) {
        return ROUTE_BUSY;
    }
    if (t_sender == dw && MakeBatches(dw)) {
        return ROUTE_HOLDER;  // kept until DataWriterFlushSends
    }
    took = true;
    return ROUTE_NOW;
}

// A gather entry whose bytes a later message may rewrite goes with its own copy.
bool CopyOwn(Batch::Message& m, QN_UINT32& used, const void* content)
{
    if (content == NULL) {
        return true;
    }
    for (QN_UINT32 i = 0; i < m.bufCount; ++i) {
        QNNetBuf& b = m.list[i];
        if (b.content != content) {
            continue;
        }
        if (used + b.length > Batch::MAX_OWN_BYTES) {
            return false;
        }
        memcpy(m.own + used, b.content, b.length);
        b.content = (char*)(m.own + used);
        used += (b.length + 7u) & ~7u;
    }
    return true;
}

const void* ContentOf(const QNNetBuf* b)
{
    return b != NULL ? b->content : NULL;
}

// Where a writer's queue ends: a message that does not fit whole is taken
// back to it, so that none of it is sent twice.
struct QueueEnd {
    Batch* tail;
    QN_UINT32 messages, targets, longs, queued;
};

QueueEnd EndOf(const DataWriterSendLock& l)
{
    return QueueEnd{l.tail, l.tail->messageCount, l.tail->targetCount, l.tail->longCount, l.queued};
}

void Rewind(DataWriterSendLock& l, const QueueEnd& e)
{
    Unchain(l, e.tail);
    e.tail->messageCount = e.messages;
    e.tail->targetCount = e.targets;
    e.tail->longCount = e.longs;
    l.tail = e.tail;
    l.queued = e.queued;
}

// A new queued part of a message, with room for a destination of need
// records: in the queue's last batch, or one chained behind it when that is
// full, so that a long write never sends under the lock. Null when none.
Batch::Message* NewPart(DataWriterSendLock& l, Batch*& d, const QNNetBuf* list, QN_UINT32 n, QN_UINT32 need,
                        const void* const* owns, QN_UINT32 ownCount)
{
    const QN_UINT32 longNeed = n > Batch::MAX_BUFS ? n : 0;
    if ((d->messageCount == Batch::MAX_MESSAGES || d->targetCount + need > Batch::MAX_TARGETS ||
         d->longCount + longNeed > Batch::MAX_LONG_BUFS) &&
        (d = ChainBatch(l)) == NULL) {
        return NULL;
    }
    Batch::Message& m = d->messages[d->messageCount];
    m.list = longNeed != 0 ? &d->longBufs[d->longCount] : m.bufs;
    memcpy(m.list, list, n * sizeof(QNNetBuf));
    m.bufCount = n;
    QN_UINT32 used = 0;
    for (QN_UINT32 i = 0; i < ownCount; ++i) {
        if (!CopyOwn(m, used, owns[i])) {
            return NULL;
        }
    }
    d->longCount += longNeed;
    ++d->messageCount;
    ++l.queued;
    m.completes = NULL;
    m.destCount = 0;
    return &m;
}

// The destinations of a message in the order a send under the lock takes
// them: ep and its group, or every matched reader; f false stops.
template <typename F>
void ForEachDest(RemoteDREndpoint* ep, RemoteReaderList* rl, F f)
{
    if (ep != NULL) {
        if (!f(ep)) {
            return;
        }
        for (QN_UINT32 i = 0; i < (QN_UINT32)ep->refEndpoints.size(); ++i) {
            if (!f(ep->refEndpoints[i])) {
                return;
            }
        }
    } else if (rl != NULL) {
        for (RemoteReaderList::EndpointList::iterator it = rl->endpointsList.begin(); it != rl->endpointsList.end();
             ++it) {
            if (!f(&*it)) {
                return;
            }
        }
    }
}

/* Queues a message for the holder of the writer's send lock; false: it goes
 * now. More destinations than one queued message takes, or more records than
 * one batch holds, split it into parts queued one after the other; the last
 * part carries its completion. */
bool QueueMessage(DataWriterImpl* dw, const QNNetBuf* list, QN_UINT32 n, RemoteDREndpoint* ep, RemoteReaderList* rl,
                  const void* const* owns, QN_UINT32 ownCount, WriterSampleEx* completes)
{
    DataWriterSendLock& l = dw->sendLock;
    Batch* d = l.tail;
    if (d == NULL || n > Batch::MAX_LONG_BUFS) {
        return false;
    }
    const QueueEnd end = EndOf(l);
    Batch::Message* m = NULL;
    bool fits = true;
    ForEachDest(ep, rl, [&](RemoteDREndpoint* e) {
        const QN_UINT32 need = (QN_UINT32)e->sendInfos.size();
        if (need > Batch::MAX_TARGETS ||
            ((m == NULL || m->destCount == Batch::MAX_DESTS || d->targetCount + need > Batch::MAX_TARGETS) &&
             (m = NewPart(l, d, list, n, need, owns, ownCount)) == NULL)) {
            fits = false;
            return false;
        }
        Batch::Dest& x = m->dests[m->destCount++];
        x.guid = e->guid;
        x.first = d->targetCount;
        PublisherTakeTargets(e->sendInfos, &d->targets[x.first], Batch::MAX_TARGETS - x.first, x.count);
        d->targetCount += x.count;
        x.validIdx = e->validSendInfoIdx;
        x.result = 0;
        return true;
    });
    if (!fits || m == NULL) {
        Rewind(l, end);
        return false;
    }
    m->completes = completes;
    return true;
}

/* Queues a record's message for the holder of the writer's send lock; false:
 * it goes now. Its completion keeps the record and what it points at in use
 * meanwhile: a fragment without one of its own (not its chain's last) counts
 * one while it waits, so that its chain completes once, with the last of its
 * fragments to go. pad is the caller's, copied. */
bool DeferMessage(DataWriterImpl* dw, WriterSampleEx* s, const QNNetBuf* list, QN_UINT32 n, RemoteDREndpoint* ep,
                  RemoteReaderList* rl, const void* pad)
{
    const bool counted = !s->infoSent && s->mainSubmsg == SUBMSG_DATAFRAG;
    if (!s->infoSent && !counted) {
        return false;
    }
    // A directed resend rewrites the record's INFO_DST for its reader.
    const void* owns[5] = {pad, s->infoDst.content, NULL, NULL, NULL};
    QN_UINT32 ownCount = 2;
    if (s->mainSubmsg == SUBMSG_DATA || s->mainSubmsg == SUBMSG_DATAFRAG) {
        const WriterSampleDataContainer* c = static_cast<const WriterSampleDataContainer*>(s);
        owns[ownCount++] = ContentOf(c->dataLoc.inlineQosKeyHash);
        owns[ownCount++] = ContentOf(c->dataLoc.inlineQosStatusInfo);
        owns[ownCount++] = ContentOf(c->dataLoc.inlineQosPresentation);
    }
    if (!QueueMessage(dw, list, n, ep, rl, owns, ownCount, s)) {
        return false;
    }
    if (counted) {
        ++HeadOf(s)->sentInfoCount;
    }
    return true;
}

QN_INT32 CompleteMessages(DataWriterImpl* dw, Batch* d, QN_INT32 result);

// The socket, stream and link writes of a chain of batches; no lock needed.
void SendBatch(DataWriterImpl* dw, Batch* chain)
{
    PublisherImpl* pub = dw->factory;
    for (Batch* d = chain; d != NULL; d = d->next) {
        for (QN_UINT32 i = 0; i < d->messageCount; ++i) {
            Batch::Message& m = d->messages[i];
            PublisherSendToDests(pub, dw, m.list, m.bufCount, d->targets, m.dests, m.destCount);
        }
    }
}

// Under pubRscLock: the outcomes into the records, failures handled, the
// sends completed; the chained batches go back to the spares.
QN_INT32 CompleteBatch(DataWriterImpl* dw, Batch* chain)
{
    QN_INT32 result = 0;
    for (Batch* d = chain; d != NULL; d = d->next) {
        result = CompleteMessages(dw, d, result);
    }
    Recycle(dw->sendLock, chain);
    return result;
}

QN_INT32 CompleteMessages(DataWriterImpl* dw, Batch* d, QN_INT32 result)
{
    for (QN_UINT32 i = 0; i < d->messageCount; ++i) {
        Batch::Message& m = d->messages[i];
        for (QN_UINT32 j = 0; j < m.destCount; ++j) {
            const Batch::Dest& x = m.dests[j];
            // The destination may have been unmatched or given new records meanwhile.
            RemoteDREndpoint* e = dw->remoteReaders != NULL ? dw->remoteReaders->findEndpoint(x.guid) : NULL;
            if (e == NULL || !PublisherApplyTargets(e->sendInfos, &d->targets[x.first], x.count)) {
                continue;
            }
            e->validSendInfoIdx = x.validIdx;
            if (x.result != 0) {
                const QN_INT32 r = DataWriterProcSendFailed(dw, e, __LINE__, __FUNCTION__);
                if (r != 0 && result == 0) {
                    result = r;
                }
            }
        }
        if (m.completes != NULL) {
            DataWriterInfoDataSent(dw, m.completes);
        }
    }
    return result;
}

// A message that cannot wait: the queued ones go first, under the lock, so a
// writer's messages keep their order.
QN_INT32 SpillQueued(DataWriterImpl* dw)
{
    Batch* d = dw->sendLock.queue;
    if (d == NULL || d->messageCount == 0) {
        return 0;
    }
    ++dw->factory->unlockedSends;
    SendBatch(dw, d);
    --dw->factory->unlockedSends;
    dw->sendLock.queued = 0;
    dw->sendLock.tail = d;
    return CompleteBatch(dw, d);
}

}  // namespace

DataWriterSendLock::DataWriterSendLock() : queue(NULL), tail(NULL), wire(NULL), spare(NULL), chained(0), queued(0)
{
    QNThreadMutexInit(&mutex);
    // Only tried under a publisher's lock, and held while retaking it.
    QNThreadMutexSetRank(&mutex, QNLOCK_RANK_ENTITY, "writer send lock");
}

DataWriterSendLock::~DataWriterSendLock()
{
    FreeChain(queue);
    FreeChain(wire);
    FreeChain(spare);
    QNThreadMutexDestroy(&mutex);
}

bool DataWriterSendQueueFull(const DataWriterImpl* dw)
{
    // As many as one batch holds: repairs then wait to be asked again
    // rather than grow the queue of a holder that is stalled. The holder's
    // own queue grows instead.
    const DataWriterSendLock& l = dw->sendLock;
    if (t_sender == dw && QNThreadMutexHoldsOfCaller(const_cast<QNThreadMutex*>(&l.mutex)) > 0) {
        return false;
    }
    return l.queue != NULL && l.queued + 1 >= Batch::MAX_MESSAGES;
}

bool DataWriterQueueLoaned(DataWriterImpl* dw, const QNNetBuf* list, QN_UINT32 n, RemoteDREndpoint* ep)
{
    if (t_sender != dw || QNThreadMutexHoldsOfCaller(&dw->sendLock.mutex) == 0 || dw->sendLock.queue == NULL) {
        return false;
    }
    return QueueMessage(dw, list, n, ep, ep == NULL ? dw->remoteReaders : NULL, NULL, 0, NULL);
}

bool DataWriterSendsOpen(const DataWriterImpl* dw)
{
    return t_sender == dw;
}

void DataWriterOpenSends(DataWriterImpl* dw)
{
    if (t_sender == NULL && QNThreadMutexHoldsOfCaller(dw->pubRscLock) == 1) {
        t_sender = dw;
    }
}

void DataWriterOpenSendsInTurn(DataWriterImpl* dw)
{
    QNThreadMutex* m = &dw->sendLock.mutex;
    const PublisherImpl* pub = dw->factory;
    if (t_sender == NULL && QNThreadMutexHoldsOfCaller(dw->pubRscLock) == 1 && QNThreadMutexHoldsOfCaller(m) == 0 &&
        pub != NULL && pub->factory != NULL && QNThreadMutexHoldsOfCaller(&pub->factory->m_dpRscLock) == 0) {
        if (!QNThreadMutexTryAcquire(m)) {
            // Another thread (a heartbeat of the timer) has the writer's
            // messages on the wire; it takes the publisher's lock again to
            // complete them, so that lock is given up meanwhile.
            QNThreadMutexRelease(dw->pubRscLock);
            QNThreadMutexAcquire(m);
            QNThreadMutexAcquire(dw->pubRscLock);
        }
        if (!MakeBatches(dw)) {
            QNThreadMutexRelease(m);
        }
    }
    DataWriterOpenSends(dw);
}

QN_INT32 DataWriterFlushSends(DataWriterImpl* dw)
{
    if (t_sender != dw) {
        return 0;
    }
    t_sender = NULL;
    QNThreadMutex* m = &dw->sendLock.mutex;
    if (QNThreadMutexHoldsOfCaller(m) == 0) {
        return 0;
    }
    DataWriterSendLock& l = dw->sendLock;
    PublisherImpl* pub = dw->factory;
    QN_INT32 late = 0;
    // Records released from now on stay allocated until this count is back
    // to 0: also those that messages queued meanwhile still copy.
    ++pub->unlockedSends;
    // Whatever other threads queue while a batch is on the wire goes next.
    while (l.queue->messageCount != 0) {
        Batch* b = l.queue;
        l.queue = l.tail = l.wire;
        l.queued = 0;
        l.wire = b;
        ++dw->sendsOnWire;
        const bool once = QNThreadMutexHoldsOfCaller(dw->pubRscLock) == 1;
        if (once) {
            QNThreadMutexRelease(dw->pubRscLock);
        }
        SendBatch(dw, b);
        if (once) {
            QNThreadMutexAcquire(dw->pubRscLock);
        }
        --dw->sendsOnWire;
        const QN_INT32 r = CompleteBatch(dw, b);
        late = late != 0 ? late : r;
    }
    --pub->unlockedSends;
    PublisherSettleRetired(pub);
    QNThreadMutexRelease(m);
    return late;
}

bool DataWriterSendInfoListIsSame(const PublisherSendInfoList& a, const PublisherSendInfoList& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (QN_UINT32 i = 0; i < (QN_UINT32)a.size(); ++i) {
        const PublisherSendInfo& x = a[i];
        bool found = false;
        for (QN_UINT32 j = 0; j < (QN_UINT32)b.size() && !found; ++j) {
            const PublisherSendInfo& y = b[j];
            if (x.type != y.type || (x.locator == NULL) != (y.locator == NULL) || (x.addr == NULL) != (y.addr == NULL)) {
                continue;
            }
            if (x.type == 64) {  // a shared-memory link is no socket: the same link or none
                if (x.locator != y.locator) continue;
            } else if (x.locator != NULL &&
                       (x.locator->socket != y.locator->socket || x.locator->port != y.locator->port)) {
                continue;
            }
            if (x.addr != NULL && (x.addr->type != y.addr->type || x.addr->port != y.addr->port ||
                                   memcmp(&x.addr->addr, &y.addr->addr, 16) != 0)) {
                continue;
            }
            found = true;
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

namespace {

QN_INT32 SendNow(DataWriterImpl* dw, QN_UINT32 kind, WriterSampleEx* s, QNNetBuf* list, QN_UINT32 n,
                 RemoteDREndpoint* ep, RemoteReaderList* rl, QN_UINT32 thread, WriterSampleEx* head);

// Records that are all datagram sockets.
bool DatagramOnly(const PublisherSendInfoList& records)
{
    for (QN_UINT32 i = 0; i < (QN_UINT32)records.size(); ++i) {
        const PublisherSendInfo& r = records[i];
        if (r.type != 1 || r.locator == NULL || r.locator->type != QNNET_IPv4_UDP_LOCATOR || r.reconnecting) {
            return false;
        }
    }
    return true;
}

// Every destination of a message is a datagram socket: its send cannot wait long.
bool AllDatagram(RemoteDREndpoint* ep, RemoteReaderList* rl)
{
    if (ep != NULL) {
        for (QN_UINT32 i = 0; i < (QN_UINT32)ep->refEndpoints.size(); ++i) {
            if (!DatagramOnly(ep->refEndpoints[i]->sendInfos)) return false;
        }
        return DatagramOnly(ep->sendInfos);
    }
    if (rl != NULL) {
        for (RemoteReaderList::EndpointList::iterator it = rl->endpointsList.begin(); it != rl->endpointsList.end();
             ++it) {
            if (!DatagramOnly(it->sendInfos)) return false;
        }
    }
    return true;
}

}  // namespace

QN_INT32 DataWriterSendMsg(DataWriterImpl* dw, QN_UINT32 kind, WriterSampleEx* s, RemoteDREndpoint* ep)
{
    QN_UINT32 n = s->validSendBufsNum;
    QNNetBuf* list = dw->statistic.enableBatch && n > WriterSampleEx::DEFAULT_SENDBUF_LEN && s->extraSendBuf != NULL
                         ? s->extraSendBuf
                         : s->sendBuf;
    QNNetBuf aligned[MAX_GATHER];
    QN_UINT8 pad[MAX_PAD];
    const QN_UINT32 A = dw->m_dwConfig.m_alignPayloadSize;
    if ((s->mainSubmsg == SUBMSG_DATA || s->mainSubmsg == SUBMSG_DATAFRAG) &&
        dw->qos.reliability.kind == DDS_BEST_EFFORT_RELIABILITY_QOS && A != 0 && n < MAX_GATHER &&
        n >= 2 + s->unionSampleNum) {
        WriterSampleDataContainer* d = static_cast<WriterSampleDataContainer*>(s);
        const QN_UINT32 payload = n - 1 - s->unionSampleNum;
        // The pad goes in front of the DATA submessage, never inside its inline QoS.
        const QN_UINT32 k = d->dataLoc.start != NULL ? (QN_UINT32)(d->dataLoc.start - s->sendBuf) : payload - 1;
        QN_UINT32 L = s->frag == 1 ? 4 : 0;
        for (QN_UINT32 i = 0; i < payload; ++i) {
            L += list[i].length;
        }
        const QN_UINT32 r = L % A;
        if (r != 0 && k < payload) {
            const QN_UINT32 p = A - r;
            if (p < 8) {
                DW_LOG(QNLOG_WARNING, "Failed to pad message, not enough space, expecting >= 4, actually %u", p - 4);
            } else if (p > MAX_PAD) {
                DW_LOG(QNLOG_WARNING, "Failed to pad message, pad of %u bytes exceeds %u", p, MAX_PAD);
            } else {
                memset(pad, 0, p);
                pad[0] = PAD;
                pad[1] = 0x01;
                pad[2] = (QN_UINT8)((p - 4) & 0xFF);
                pad[3] = (QN_UINT8)((p - 4) >> 8);
                for (QN_UINT32 i = 0; i < k; ++i) aligned[i] = list[i];
                aligned[k].content = (char*)pad;
                aligned[k].length = p;
                for (QN_UINT32 i = k; i < n; ++i) aligned[i + 1] = list[i];
                list = aligned;
                ++n;
            }
        }
    }
    // A padded gather list lives on this stack: it goes out before the call
    // returns, never through the send thread's queue.
    const QN_UINT32 thread = list == aligned ? 0 : s->threadIndex;
    WriterSampleEx* head = HeadOf(s);
    s->sampleState = SAMPLESTATE_SENDING;
    head->sampleState = SAMPLESTATE_SENDING;
    if (s->infoSent) {
        ++head->sentInfoCount;
    }
    RemoteReaderList* rl = dw->remoteReaders;
    bool took = false;
    QN_INT32 spilled = 0;
    if (thread == 0 && !dw->isUserForward) {
        const SendRoute route = RouteOf(dw, took);
        if (route != ROUTE_NOW && DeferMessage(dw, s, list, n, ep, rl, list == aligned ? pad : NULL)) {
            return 0;
        }
        if (route == ROUTE_BUSY && !AllDatagram(ep, rl)) {
            // No room left while the holder is on the wire: a stream would
            // wait under the lock. Refused like a full send-thread queue; a
            // reliable reader asks again.
            DW_DEBUG(dw, 1135, "Send queue full, message type %d refused.", (int)s->mainSubmsg);
            if (s->infoSent) {
                DataWriterInfoDataSent(dw, s);
            }
            return -3;
        }
        if (route == ROUTE_HOLDER) {
            spilled = SpillQueued(dw);
        }
    }
    const QN_INT32 r = SendNow(dw, kind, s, list, n, ep, rl, thread, head);
    if (took) {
        QNThreadMutexRelease(&dw->sendLock.mutex);
    }
    return r != 0 ? r : spilled;
}

namespace {

QN_INT32 SendNow(DataWriterImpl* dw, QN_UINT32 kind, WriterSampleEx* s, QNNetBuf* list, QN_UINT32 n,
                 RemoteDREndpoint* ep, RemoteReaderList* rl, QN_UINT32 thread, WriterSampleEx* head)
{
    QN_INT32 result = 0;
    auto keep = [&result](QN_INT32 r) {
        if (r != 0) result = r;
    };
    if (ep != NULL) {
        if (dw->isUserForward && s->infoDstPtr != NULL) {
            *s->infoDstPtr = s->infoDst;
            memcpy(s->infoDstLoc.dstLoc, &ep->guid.m_prefix, 12);
        }
        const QN_UINT32 refs = (QN_UINT32)ep->refEndpoints.size();
        DW_DEBUG(dw, 1131, "Sending writer message to endpoint %s, message type %d.", GuidToString(&ep->guid),
                 (int)s->mainSubmsg);
        keep(SendTo(dw, kind, s, list, n, &ep->sendInfos, ep->validSendInfoIdx, s->infoSent && refs == 0, ep, thread));
        for (QN_UINT32 i = 0; i < refs; ++i) {
            RemoteDREndpoint* g = ep->refEndpoints[i];
            DW_DEBUG(dw, 1132, "Sending writer message to endpoint %s, message type %d.", GuidToString(&g->guid),
                     (int)s->mainSubmsg);
            keep(SendTo(dw, kind, s, list, n, &g->sendInfos, g->validSendInfoIdx, s->infoSent && i + 1 == refs, g,
                        thread));
        }
        return result;
    }
    if (rl == NULL || rl->endpointsList.size() == 0) {
        DW_DEBUG(dw, 1134, "No remote endpoint, message type %d.", (int)s->mainSubmsg);
        if (s->infoSent) {
            DataWriterInfoDataSent(dw, s);
        }
        return 0;
    }
    if (dw->isUserForward) {
        if (!FillForwardInfoDst(dw, s)) {
            // Back to unsent: a record left "sending" could never be replaced.
            s->sampleState = SAMPLESTATE_UNSENT;
            head->sampleState = SAMPLESTATE_UNSENT;
            if (s->infoSent && head->sentInfoCount > 0) {
                --head->sentInfoCount;
            }
            return -1;
        }
        QN_UINT32 left = (QN_UINT32)rl->addrsList.size();
        for (RemoteReaderList::AddrsList::iterator it = rl->addrsList.begin(); it != rl->addrsList.end(); ++it) {
            --left;
            RemoteDREndpoint* first = it->endpointPtrsList.size() != 0 ? *it->endpointPtrsList.begin() : NULL;
            const QN_INT32 r = PublisherSend(dw->factory, dw, (SendDataType)kind, list, n, 0, &it->addrs,
                                             it->validAddrIdx, s->infoSent && left == 0, thread, s);
            if (r != 0 && first != NULL) {
                keep(DataWriterProcSendFailed(dw, first, __LINE__, __FUNCTION__));
            }
        }
        return result;
    }
    QN_UINT32 left = (QN_UINT32)rl->endpointsList.size();
    for (RemoteReaderList::EndpointList::iterator it = rl->endpointsList.begin(); it != rl->endpointsList.end();) {
        RemoteDREndpoint* e = &*it;
        ++it;  // a failed send may erase nothing but records of e
        --left;
        DW_DEBUG(dw, 1133, "Sending writer message to endpoint %s, message type %d.", GuidToString(&e->guid),
                 (int)s->mainSubmsg);
        keep(SendTo(dw, kind, s, list, n, &e->sendInfos, e->validSendInfoIdx, s->infoSent && left == 0, e, thread));
    }
    return result;
}

}  // namespace

QN_INT32 DataWriterSendUnsentData(DataWriterImpl* dw, WriterSampleEx* hint, ReaderInfo* rd, RemoteDREndpoint* ep)
{
    PublisherImpl* pub = dw->factory;
    if (pub->publicationSuspended != 0) {
        DW_DEBUG(dw, 1170, "Publication suspended, no need to send any data.");
        return 0;
    }
    if (rd != NULL) {
        ep = rd->epRef;
    }
    WriterInfo& st = dw->statistic;
    QNMsgStatisticsInfo& mi = st.msgInfo;
    const QN_UINT32 T = pub->asyncThreadCount;
    QN_INT32 first = 0;
    bool hbWanted = false;
    // A writer whose acknowledgements are awaited asks with every sample:
    // the wait after the step's last one then needs no heartbeat of its own.
    const bool everySample = st.reliableWriter && dw->sampleManager->ackAwaited();
    auto countDown = [&](HeartbeatInfo& h, QN_UINT32 links) {
        if (links < h.nextPiggybackHBSamplesLeft && !everySample) {
            h.nextPiggybackHBSamplesLeft -= links;
        } else {
            h.nextPiggybackHBSamplesLeft = st.hbInfo.piggybackHBSamples;
            hbWanted = true;
        }
    };
    auto sendChain = [&](WriterSampleEx* s0, bool directedNoEp) {
        for (WriterSampleEx* r = s0; r != NULL; r = r->pktNext) {
            if (r->mainSubmsg == SUBMSG_DATA) {
                QNMsgStatisticsInfoCountSend(&mi, RTPS_MSG_DATA);
                WriterSampleDataContainer* d = static_cast<WriterSampleDataContainer*>(r);
                if (d->userData != NULL) {
                    QNMsgStatisticsInfoCountSamples(&mi, 1, d->userDataLen - 4);
                }
            } else if (r->mainSubmsg == SUBMSG_DATAFRAG) {
                QNMsgStatisticsInfoCountSend(&mi, RTPS_MSG_DATA_FRAG);
                WriterSampleDataContainer* d = static_cast<WriterSampleDataContainer*>(r);
                QNMsgStatisticsInfoCountSamples(&mi, r->frag == 1 ? 1 : 0, r->frag == 1 ? d->userDataLen - 4 : d->userDataLen);
            }
            bool asks;
            if (st.asyncWrite) {
                asks = T >= r->pktLinkNum;
                r->threadIndex = T == 0 ? r->pktLinkNum + 1 : (r->pktLinkNum % T) + 1;
            } else {
                asks = r->pktLinkNum == 1;
                r->threadIndex = 0;
            }
            if (directedNoEp) {
                // Addressed to a reader no endpoint reaches: nothing leaves, the sample completes now.
                if (asks) {
                    s0->sentInfoCount = 1;
                    DataWriterInfoDataSent(dw, r);
                }
                continue;
            }
            // The wanted heartbeat rides on the chain's last record; its completion returns it.
            if (hbWanted && r->pktNext == NULL && asks && r->unionSample == NULL &&
                r->validSendBufsNum < WriterSampleEx::DEFAULT_SENDBUF_LEN) {
                SampleManager* sm = dw->sampleManager;
                WriterSampleEx* hb = NULL;
                const QNNetBuf* entry = NULL;
                const bool final = !everySample && !sm->piggybackHbAsks();
                if (st.enableBatch && !r->disableBatch) {
                    WriterSubmsgHbBatch* b = sm->newHbBatch(rd, final, false);
                    hb = b;
                    entry = b != NULL ? &b->hbBatchNetBuf : NULL;
                } else {
                    WriterSubmsgHb* h = sm->newHb(rd, final, false);
                    hb = h;
                    entry = h != NULL ? &h->hbNetBuf : NULL;
                    if (h != NULL) QNMsgStatisticsInfoCountSend(&mi, RTPS_MSG_HEARTBEAT);
                }
                if (hb != NULL) {
                    r->sendBuf[r->validSendBufsNum++] = *entry;
                    r->unionSample = hb;
                    r->unionSampleNum = 1;
                    hbWanted = false;
                }
            }
            r->infoSent = asks;
            const QN_INT32 res = DataWriterSendMsg(dw, SENDDATA_DATA, r, ep);
            if (res != 0 && first == 0) {
                first = res;
            }
        }
    };
    if (hint != NULL) {
        if (st.reliableWriter) {
            countDown(st.hbInfo, hint->pktLinkNum);
            if (rd != NULL) {
                countDown(rd->hbInfo, hint->pktLinkNum);
            }
        }
        DW_DEBUG(dw, 1171, "Trying to send sample %lld with type %d.", (long long)hint->sn.qpart,
                 (int)hint->mainSubmsg);
        const bool directed = memcmp(&hint->sampleDst, &GUID_UNKNOWN, sizeof(GUID_t)) != 0;
        sendChain(hint, directed && ep == NULL);
        if (hbWanted) {
            DataWriterSendHeartbeat(dw, rd, !dw->sampleManager->piggybackHbAsks(), false);
        }
        return first;
    }
    WriterSampleEx* s = dw->sampleManager->getFirstUnsentSample();
    while (s != NULL) {
        WriterSampleEx* next = s->next;
        DW_DEBUG(dw, 1172, "Trying to send sample %lld with type %d.", (long long)s->sn.qpart, (int)s->mainSubmsg);
        if (st.reliableWriter && !hbWanted) {
            countDown(st.hbInfo, s->pktLinkNum);
        }
        sendChain(s, false);
        if (hbWanted) {
            DataWriterSendHeartbeat(dw, rd, !dw->sampleManager->piggybackHbAsks(), false);
        }
        s = next;
    }
    return first;
}

void DataWriterInfoDataSent(DataWriterImpl* dw, void* sample)
{
    if (dw == NULL || sample == NULL) {
        return;
    }
    QNThreadMutexAcquire(dw->pubRscLock);
    WriterSampleEx* s = (WriterSampleEx*)sample;
    SampleManager* sm = dw->sampleManager;
    const bool reliable = dw->remoteReaders != NULL && dw->remoteReaders->ackedSeqNums.size() != 0;
    WriterSampleEx* target = s;
    if (s->mainSubmsg == SUBMSG_DATAFRAG) {
        target = HeadOf(s);
        if (target->sentInfoCount > 0) {
            --target->sentInfoCount;
        }
        if (target->sentInfoCount == 0) {
            if (reliable) {
                DW_DEBUG(dw, 1232, "Informing data_frag %lld,%u has been sent.", (long long)s->sn.qpart, s->frag);
            } else {
                DW_DEBUG(dw, 1231, "Informing data_frag %lld,%u has been sent(no reliable reader).",
                         (long long)s->sn.qpart, s->frag);
            }
        } else {
            target = NULL;
        }
    } else {
        DW_DEBUG(dw, 1230, "Informing sample %lld with type %d has been sent.", (long long)s->sn.qpart,
                 (int)s->mainSubmsg);
        if (s->sentInfoCount > 0) {
            --s->sentInfoCount;
        } else {
            DW_LOG(QNLOG_ERROR, "Invalid sample(%lld) sent info count %u.", (long long)s->sn.qpart, s->sentInfoCount);
        }
        if (s->sentInfoCount != 0) {
            target = NULL;
        }
    }
    if (target != NULL && sm != NULL) {
        if (reliable) {
            sm->sampleSent(target);
        } else {
            sm->sampleAcked(target);
        }
    }
    if (dw->statistic.livelinessCheck && dw->livelinessTimerEvent != NULL &&
        (s->mainSubmsg == SUBMSG_DATA || s->mainSubmsg == SUBMSG_DATAFRAG || s->mainSubmsg == SUBMSG_DATABATCH)) {
        dw->generalTimer->setSkip(dw->livelinessTimerEvent, 0);
        dw->generalTimer->resetEventDuration(dw->livelinessTimerEvent);
    }
    QNThreadMutexRelease(dw->pubRscLock);
}

void SampleManager::sampleSent(WriterSampleEx* sample)
{
    if (sample->unionSample != NULL) {
        WriterSampleEx* u = sample->unionSample;
        sample->validSendBufsNum -= sample->unionSampleNum;
        sample->unionSample = NULL;
        sample->unionSampleNum = 0;
        sampleSent(u);
    }
    sample->sampleState = SAMPLESTATE_SENT;
    QNSequenceNumber s = sample->sn;
    switch (sample->mainSubmsg) {
    case SUBMSG_HB:
        DW_DEBUG(m_dw, 750, "Informing heartbeat on address %p sent.", (void*)sample);
        returnSample(sample);
        return;
    case SUBMSG_GAP:
        DW_DEBUG(m_dw, 751, "Informing gap on address %p sent.", (void*)sample);
        returnSample(sample);
        return;
    case SUBMSG_HBBATCH:
        DW_DEBUG(m_dw, 752, "Informing heartbeatbatch on address %p sent.", (void*)sample);
        returnSample(sample);
        return;
    case SUBMSG_DATABATCH: {
        WriterSubmsgDataBatch* b = static_cast<WriterSubmsgDataBatch*>(sample);
        for (WriterSampleEx* x = b->firstSample; x != NULL; x = x->next) {
            x->sampleState = SAMPLESTATE_SENT;
            if (x == b->lastSample) break;
        }
        if (b->lastSample != NULL) s = b->lastSample->sn;
        DW_DEBUG(m_dw, 753, "Informing data batch %lld with length %u sent.", (long long)b->sn.qpart,
                 b->samplesTotalLen);
        break;
    }
    default:
        DW_DEBUG(m_dw, 754, "Informing message(%d) with sn %llu sent.", (int)sample->mainSubmsg,
                 (unsigned long long)s.qpart);
        break;
    }
    if (m_sendingWaitingList.size() == 0) {
        return;
    }
    for (SampleWaitingList::iterator it = m_sendingWaitingList.begin(); it != m_sendingWaitingList.end(); ++it) {
        if (!(s < it->samplePtr->sn)) {
            DW_DEBUG(m_dw, 755, "Informing sample sending waiting thread on sample %lld.",
                     (long long)it->samplePtr->sn.qpart);
            QNSemaphorePost(&it->sem);
        }
    }
    // Acknowledged while on its way: a batch counts by its last sample's
    // number (its own is a batch number, far below the samples').
    if (!(m_maxAckedSn < s)) {
        sampleAcked(sample);
    }
}

void SampleManager::setupInfoDst(WriterSampleEx* s, const GuidPrefix_t& prefix)
{
    if ((s->sampleContent & SUBMSG_INFODST) == 0) {
        if (s->mainSubmsg == SUBMSG_DATABATCH) {
            WriterSubmsgDataBatch* b = static_cast<WriterSubmsgDataBatch*>(s);
            if (s->validSendBufsNum < WriterSampleEx::DEFAULT_SENDBUF_LEN) {
                memmove(&s->sendBuf[2], &s->sendBuf[1], (s->validSendBufsNum - 1) * sizeof(QNNetBuf));
                s->sendBuf[1] = s->infoDst;
                s->infoDstPtr = &s->sendBuf[1];
            } else if (s->validSendBufsNum == WriterSampleEx::DEFAULT_SENDBUF_LEN) {
                b->extraNetBuf.clear();
                b->extraNetBuf.reserve(11);
                b->extraNetBuf.push_back(s->sendBuf[0]);
                b->extraNetBuf.push_back(s->infoDst);
                for (QN_UINT32 i = 1; i < WriterSampleEx::DEFAULT_SENDBUF_LEN; ++i) {
                    b->extraNetBuf.push_back(s->sendBuf[i]);
                }
                s->extraSendBuf = &b->extraNetBuf[0];
                s->infoDstPtr = &b->extraNetBuf[1];
            } else {
                b->extraNetBuf.push_back(s->infoDst);
                for (QN_UINT32 i = (QN_UINT32)b->extraNetBuf.size() - 1; i > 1; --i) {
                    b->extraNetBuf[i] = b->extraNetBuf[i - 1];
                }
                b->extraNetBuf[1] = s->infoDst;
                s->extraSendBuf = &b->extraNetBuf[0];
                s->infoDstPtr = &b->extraNetBuf[1];
            }
        } else {
            // A full inline list has no room: the INFO_DST is not added (nothing written past the ten entries).
            if (s->validSendBufsNum >= WriterSampleEx::DEFAULT_SENDBUF_LEN) {
                return;
            }
            memmove(&s->sendBuf[2], &s->sendBuf[1], (s->validSendBufsNum - 1) * sizeof(QNNetBuf));
            s->sendBuf[1] = s->infoDst;
            s->infoDstPtr = &s->sendBuf[1];
            if (s->mainSubmsg == SUBMSG_DATA || s->mainSubmsg == SUBMSG_DATAFRAG) {
                WriterSampleDataContainer* d = static_cast<WriterSampleDataContainer*>(s);
                // The locators into the list moved up one place with the entries.
                auto shift = [&](QNNetBuf*& p) {
                    if (p != NULL && p >= &s->sendBuf[1] && p < &s->sendBuf[s->validSendBufsNum]) ++p;
                };
                shift(d->dataLoc.start);
                shift(d->dataLoc.inlineQosStart);
                shift(d->dataLoc.inlineQosKeyHash);
                shift(d->dataLoc.inlineQosStatusInfo);
                shift(d->dataLoc.inlineQosPresentation);
                shift(d->dataLoc.inlineQosSentinel);
                shift(d->userData);
            }
        }
        ++s->validSendBufsNum;
        s->sampleContent |= SUBMSG_INFODST;
    }
    memcpy(s->infoDstLoc.dstLoc, &prefix, 12);
}

QN_INT32 DataWriterProcSendFailed(DataWriterImpl* dw, RemoteDREndpoint* ep, int, const char*)
{
    if (dw == NULL || ep == NULL) {
        return 0;
    }
    QN_INT32 result = 0;
    const QN_UINT32 P0 = ep->validSendInfoIdx;
    QN_UINT32 P = P0;
    PublisherSendInfoList release;
    const bool anyway = g_qnddsSysConfig.m_reconnect_anyway;
    QN_UINT32 pos = 0;
    for (QN_UINT32 i = 0; i < (QN_UINT32)ep->sendInfos.size();) {
        PublisherSendInfo& r = ep->sendInfos[i];
        bool drop = false;
        if (r.err == QNNET_SUCCEED) {
            // kept
        } else if (r.type != 64 && r.locator != NULL && r.locator->type == 8) {
            // A reset connection is broken like any other and reconnects too.
            if (r.errCount == 0) {
                // left alone
            } else if (r.hasSendSucc || anyway) {
                if (r.err == QNNET_ERECONNECTING || r.reconnecting) {
                    result = QNNET_ERECONNECTING;
                } else {
                    DW_LOG(QNLOG_ERROR, "(%s) Send message failed:%d, reconnecting.", DataWriterTopicName(dw), (int)r.err);
                    r.reconnecting = true;
                    r.errCount = 0;
                    r.reconnEvent = NULL;
                    ReconnTicket* t = r.pub != NULL && r.pub->generalTimer != NULL
                                          ? new (std::nothrow) ReconnTicket{r.pub, &r}
                                          : NULL;
                    if (t != NULL) {
                        r.reconnEvent =
                            r.pub->generalTimer->createEvent(1000, 0x7FFFFFFF, DataWriterTcpReconnEvent, 0, t);
                        if (r.reconnEvent == NULL) {
                            delete t;
                        }
                    }
                }
            } else {
                drop = true;
            }
        } else if (!(r.err == QNNET_ENETUNREACH || r.err == QNNET_EHOSTUNREACH || r.hasSendSucc || r.errCount == 0)) {
            drop = true;
        }
        if (drop) {
            DW_LOG(QNLOG_ERROR, "(%s) Send message failed:%d, locator deleted.", DataWriterTopicName(dw), (int)r.err);
            result = (QN_INT32)r.err;
            release.push_back(r);
            PublisherSendInfoList::iterator at = ep->sendInfos.begin();
            for (QN_UINT32 k = 0; k < i; ++k) ++at;
            ep->sendInfos.erase(at);
            if (pos < P0) {
                --P;
            }
        } else {
            ++i;
        }
        ++pos;
    }
    ep->validSendInfoIdx = P;
    // Records moved down: their reconnection events follow them.
    for (QN_UINT32 i = 0; i < (QN_UINT32)ep->sendInfos.size(); ++i) {
        if (ep->sendInfos[i].reconnEvent != NULL) {
            static_cast<ReconnTicket*>(ep->sendInfos[i].reconnEvent->param)->rec = &ep->sendInfos[i];
        }
    }
    if (release.size() != 0) {
        PublisherDestroySendInfos(dw, &release);
    }
    return result;
}

// A connect in progress is given up at its deadline, on this clock.
static QN_UINT64 monotonicMs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (QN_UINT64)ts.tv_sec * 1000u + (QN_UINT64)ts.tv_nsec / 1000000u;
}

int DataWriterTcpReconnEvent(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    if (event == NULL || event->param == NULL) {
        return 0;
    }
    ReconnTicket* ticket = static_cast<ReconnTicket*>(event->param);
    if (type == DELETING) {
        delete ticket;
        return 0;
    }
    PublisherImpl* pub = ticket->pub;
    // The swap happens under the publisher's lock, so no send uses a half-replaced locator;
    // the record may have moved or gone meanwhile, so it is looked at only under the lock.
    QNThreadMutexAcquire(&pub->pubRscLock);
    if (QNTimerEventRemoved(event)) {
        QNThreadMutexRelease(&pub->pubRscLock);
        return 0;
    }
    PublisherSendInfo* r = ticket->rec;
    if (r->locator == NULL) {
        pub->generalTimer->removeEvent(event, false);
        r->reconnEvent = NULL;
        QNThreadMutexRelease(&pub->pubRscLock);
        return 0;
    }
    QNNetLocator* old = r->locator;
    bool ready = false;
    if (r->reconnLocator == NULL) {
        r->reconnLocator = QNNetCreateLocator(old->type, old->rawAddr, old->port, 2);
        if (r->reconnLocator == NULL) {
            DW_LOG(QNLOG_ERROR, "TCP locator reconnect failed when creating new locator, remote addr %s:%u.",
                   QNNetLocatorToString(old), old->port);
            QNThreadMutexRelease(&pub->pubRscLock);
            return 0;
        }
        const QN_UINT32 on = 1;
        QNNetECode c = QNNetSetOption(r->reconnLocator, QNNET_LOPT_NONBLOCK, &on, NULL, 0);
        if (c != QNNET_SUCCEED) {
            QNNetDeleteLocator(r->reconnLocator);
            r->reconnLocator = NULL;
            DW_LOG(QNLOG_ERROR, "TCP locator reconnect failed when setting non-block %u, remote addr %s:%u.", (unsigned)c,
                   QNNetLocatorToString(old), old->port);
            QNThreadMutexRelease(&pub->pubRscLock);
            return 0;
        }
        QN_INT32 o = QNNetTCPListenThread::setTimeoutOption(r->reconnLocator, false);
        if (o < 0) DW_LOG(QNLOG_WARNING, "QNNetTCPListenThread::setTimeoutOption failed(%d).", (int)o);
        o = QNNetTCPListenThread::setKeepAliveOption(r->reconnLocator, false);
        if (o < 0) DW_LOG(QNLOG_WARNING, "QNNetTCPListenThread::setKeepAliveOption failed(%d).", (int)o);
        r->reconnStartMs = monotonicMs();
        c = QNNetConnect(r->reconnLocator, NULL, 0);
        if (c == QNNET_SUCCEED) {
            ready = true;
        } else if (c == QNNET_EWOULDBLOCK || c == QNNET_EAGAIN || c == QNNET_EINPROGRESS) {
            DW_LOG(QNLOG_USER_INFO, "TCP locator reconnecting, waiting for it, remote addr %s:%u.",
                   QNNetLocatorToString(old), old->port);
        } else {
            QNNetDeleteLocator(r->reconnLocator);
            r->reconnLocator = NULL;
            DW_LOG(QNLOG_ERROR, "TCP locator reconnect failed when connecting %u, retrying, remote addr %s:%u.",
                   (unsigned)c, QNNetLocatorToString(old), old->port);
        }
    } else {
        QNNetLocator* active[1] = {NULL};
        QN_UINT32 n = 0;
        const QNNetTimeVal wait = {0, 100000};
        QNNetECode c = QNNetSelect(&r->reconnLocator, 1, active, &n, &wait, QNNET_NOPT_SELWRLOCATOR, 0);
        if (c == QNNET_SUCCEED && n == 1) {
            ready = true;
        } else if ((c == QNNET_SUCCEED || c == QNNET_EWOULDBLOCK || c == QNNET_EAGAIN || c == QNNET_ETIMEDOUT ||
                    c == QNNET_EINPROGRESS) &&
                   monotonicMs() - r->reconnStartMs < PUBLISHER_CONNECT_DEADLINE_MS) {
            DW_LOG(QNLOG_USER_INFO, "TCP locator reconnecting, waiting for it, remote addr %s:%u.",
                   QNNetLocatorToString(old), old->port);
        } else {
            QNNetDeleteLocator(r->reconnLocator);
            r->reconnLocator = NULL;
            DW_LOG(QNLOG_ERROR, "TCP locator reconnect failed %u, retrying, remote addr %s:%u.", (unsigned)c,
                   QNNetLocatorToString(old), old->port);
        }
    }
    if (ready) {
        const QN_UINT32 off = 0;
        if (QNNetSetOption(r->reconnLocator, QNNET_LOPT_NONBLOCK, &off, NULL, 0) != QNNET_SUCCEED) {
            QNNetDeleteLocator(r->reconnLocator);
            r->reconnLocator = NULL;
            DW_LOG(QNLOG_ERROR, "TCP locator reconnect failed when setting block %u, remote addr %s:%u.", 0u,
                   QNNetLocatorToString(old), old->port);
        } else {
            // New connection complete, then the old one released, then the flag cleared.
            r->addr = NULL;
            PublisherReleaseLocator(pub, old);
            r->locator = r->reconnLocator;
            r->addr = &r->locator->addr;
            r->reconnLocator = NULL;
            pub->generalTimer->removeEvent(event, false);
            r->reconnEvent = NULL;
            r->reconnecting = false;
            r->connectPending = false;
            DW_LOG(QNLOG_USER_INFO, "TCP locator reconnect successfully, remote addr %s:%u.",
                   QNNetLocatorToString(r->locator), r->locator->port);
        }
    }
    QNThreadMutexRelease(&pub->pubRscLock);
    return 0;
}
