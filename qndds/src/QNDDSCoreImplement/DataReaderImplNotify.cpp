// Data-available, sample-lost and sample-rejected calls into the
// application. A receive thread records them during its walk and makes them
// once it holds no core lock, so a slow listener holds up neither the other
// receive threads nor the application's calls on the participant, and one
// calling into the participant takes no lock out of order. A recorded call
// counts on its reader, subscriber and participant; deleting any of them
// waits for those counts (or refuses), so no call reaches a record being
// freed.
#include <string.h>

#include "DataReaderImpl.h"
#include "DomainParticipantImpl.h"
#include "QNLockRank.h"
#include "QNThreadMutex.h"
#include "SubscriberImpl.h"

struct Entry {
    DataReaderImpl* dr;
    SubscriberImpl* sub;
    DomainParticipantImpl* dp;
    QN_UINT32 kinds; // the statuses to call for
};

// A deferred call under way, for listener replacement to wait for.
struct Run {
    const void* owner;
    Entry of;
    QN_UINT64 seq; // moves at each start and end
};

namespace {
const unsigned kRecorded = 64;
const unsigned kRuns = 64;
const unsigned kClosed = 64;
const QN_UINT32 kDeferredStatuses = DDS_SAMPLE_REJECTED_STATUS | DDS_SAMPLE_LOST_STATUS;
}  // namespace

// One per participant, so that the receive threads of different participants
// never meet here. The lock nests under every core lock and is never held
// across a call out.
struct DataReaderNoticeBoard {
    QNThreadMutex lock;
    QNThreadCondition changed;
    unsigned waiters;
    unsigned listenerWaiting;
    Run runs[kRuns];
    const void* closed[kClosed];
    unsigned closedCount;
};

namespace {

bool initBoard(DataReaderNoticeBoard* b)
{
    memset(static_cast<void*>(b), 0, sizeof(*b));
    if (QNThreadMutexInit(&b->lock) != 0) {
        return false;
    }
    if (QNThreadConditionInit(&b->changed) != 0) {
        QNThreadMutexDestroy(&b->lock);
        return false;
    }
    QNThreadMutexSetRank(&b->lock, QNLOCK_RANK_LEAF, "listener-call lock");
    return true;
}

// For a reader outside any participant.
DataReaderNoticeBoard* strayBoard()
{
    static DataReaderNoticeBoard* b = [] {
        DataReaderNoticeBoard* n = new DataReaderNoticeBoard;
        initBoard(n);
        return n;
    }();
    return b;
}

DataReaderNoticeBoard* boardOf(const DomainParticipantImpl* dp)
{
    return dp != NULL && dp->m_noticeBoard != NULL ? dp->m_noticeBoard : strayBoard();
}

struct BoardHold {
    DataReaderNoticeBoard* b;
    explicit BoardHold(DataReaderNoticeBoard* board) : b(board) { QNThreadMutexAcquire(&b->lock); }
    ~BoardHold() { QNThreadMutexRelease(&b->lock); }
    BoardHold(const BoardHold&) = delete;
    BoardHold& operator=(const BoardHold&) = delete;
};

thread_local char t_token;
thread_local bool t_deferring = false;
thread_local bool t_calling = false;
thread_local int t_current = -1;
thread_local unsigned t_count = 0;
thread_local Entry t_recorded[kRecorded];

bool inScope(const Entry& e, const void* scope)
{
    return e.dr == scope || e.sub == scope || e.dp == scope;
}

bool closed(const DataReaderNoticeBoard* b, const Entry& e)
{
    for (unsigned i = 0; i < b->closedCount; ++i) {
        if (inScope(e, b->closed[i])) {
            return true;
        }
    }
    return false;
}

void wake(DataReaderNoticeBoard* b)
{
    if (b->waiters != 0) {
        QNThreadConditionBroadcast(&b->changed);
    }
}

void finish(DataReaderNoticeBoard* b, Entry& e)
{
    --e.dr->m_noticesPending;
    if (e.sub != NULL) {
        --e.sub->m_noticesPending;
    }
    if (e.dp != NULL) {
        --e.dp->m_noticesPending;
    }
    e.dr = NULL;
    wake(b);
}

void wait(DataReaderNoticeBoard* b)
{
    ++b->waiters;
    QNThreadConditionWait(&b->changed, &b->lock);
    --b->waiters;
}

unsigned takeRun(DataReaderNoticeBoard* b, const Entry& e)
{
    for (;;) {
        for (unsigned i = 0; i < kRuns; ++i) {
            if (b->runs[i].owner == NULL) {
                b->runs[i].owner = &t_token;
                b->runs[i].of = e;
                ++b->runs[i].seq;
                return i;
            }
        }
        wait(b); // more threads calling out than slots: one ends soon
    }
}

void endRun(DataReaderNoticeBoard* b, unsigned slot, bool release)
{
    ++b->runs[slot].seq;
    if (release) {
        b->runs[slot].owner = NULL;
    }
    wake(b);
}

// The data-available call proper, to the first listener that takes it.
void deliverData(DataReaderImpl* dr)
{
    SubscriberImpl* sub = dr->m_parent;
    if (sub != NULL && SubscriberImplDataOnDataReader(sub, dr) == 0) {
        return;
    }
    if (__atomic_load_n(&dr->m_listenerMask, __ATOMIC_ACQUIRE) & DDS_DATA_AVAILABLE_STATUS) {
        DataReaderListenerImpl* l = __atomic_load_n(&dr->m_listener, __ATOMIC_ACQUIRE);
        if (l != NULL && l->on_data_available != NULL) {
            l->on_data_available(dr);
        }
        __atomic_and_fetch(&dr->m_base.m_statusMask, (QN_UINT16)~DDS_DATA_AVAILABLE_STATUS, __ATOMIC_RELAXED);
    } else if (sub != NULL) {
        SubscriberImplInfoDataReaderPlainStatus(sub, dr, DDS_DATA_AVAILABLE_STATUS);
    }
}

// The reader listener of the first of reader, subscriber and participant
// whose mask has `kind` (that one takes it, even without a callback); false
// when none has.
bool takerOf(const DataReaderImpl* dr, QN_UINT32 kind, const DataReaderListenerImpl** out)
{
    const SubscriberImpl* sub = dr->m_parent;
    const DomainParticipantImpl* dp = sub != NULL ? sub->m_owner : NULL;
    *out = NULL;
    if (__atomic_load_n(&dr->m_listenerMask, __ATOMIC_ACQUIRE) & kind) {
        *out = __atomic_load_n(&dr->m_listener, __ATOMIC_ACQUIRE);
    } else if (sub != NULL && (__atomic_load_n(&sub->m_listenerMask, __ATOMIC_ACQUIRE) & kind)) {
        const SubscriberListenerImpl* l = __atomic_load_n(&sub->m_listener, __ATOMIC_ACQUIRE);
        *out = l != NULL ? &l->m_datareaderlistener : NULL;
    } else if (dp != NULL && (__atomic_load_n(&dp->m_listenerMask, __ATOMIC_ACQUIRE) & kind)) {
        const DomainParticipantListenerImpl* l = __atomic_load_n(&dp->m_listener, __ATOMIC_ACQUIRE);
        *out = l != NULL ? &l->m_subscriberlistener.m_datareaderlistener : NULL;
    } else {
        return false;
    }
    return true;
}

// A lost or rejected call made with no core lock held: the listener gets
// the status as get_sample_*_status returns it (read and reset under the
// reader's store lock). None when an earlier call or the application took
// every change meanwhile.
void deliverStatus(DataReaderImpl* dr, QN_UINT32 kind)
{
    const DataReaderListenerImpl* l = NULL;
    if (!takerOf(dr, kind, &l)) {
        return; // no longer listened to: the status stays set
    }
    if (kind == DDS_SAMPLE_LOST_STATUS && l != NULL && l->on_sample_lost != NULL) {
        DDS_SampleLostStatus s;
        DataReaderImplGetSampleLostStatus(dr, &s);
        if (s.total_count_change != 0) {
            l->on_sample_lost(dr, &s);
        }
    } else if (kind == DDS_SAMPLE_REJECTED_STATUS && l != NULL && l->on_sample_rejected != NULL) {
        DDS_SampleRejectedStatus s;
        DataReaderImplGetSampleRejectedStatus(dr, &s);
        if (s.total_count_change != 0) {
            l->on_sample_rejected(dr, &s);
        }
    } else {
        __atomic_and_fetch(&dr->m_base.m_statusMask, (QN_UINT16)~kind, __ATOMIC_RELAXED);
    }
}

void deliver(DataReaderImpl* dr, QN_UINT32 kinds)
{
    if (kinds & DDS_SAMPLE_REJECTED_STATUS) {
        deliverStatus(dr, DDS_SAMPLE_REJECTED_STATUS);
    }
    if (kinds & DDS_SAMPLE_LOST_STATUS) {
        deliverStatus(dr, DDS_SAMPLE_LOST_STATUS);
    }
    if (kinds & DDS_DATA_AVAILABLE_STATUS) {
        deliverData(dr);
    }
}

// No listener that could take the call: only status bits to set, done at once.
bool callsOut(const DataReaderImpl* dr)
{
    const SubscriberImpl* sub = dr->m_parent;
    const DomainParticipantImpl* dp = sub != NULL ? sub->m_owner : NULL;
    return __atomic_load_n(&dr->m_listener, __ATOMIC_ACQUIRE) != NULL ||
           (sub != NULL && __atomic_load_n(&sub->m_listener, __ATOMIC_ACQUIRE) != NULL) ||
           (dp != NULL && __atomic_load_n(&dp->m_listener, __ATOMIC_ACQUIRE) != NULL);
}

bool callerHolds(DomainParticipantImpl* dp, SubscriberImpl* sub)
{
    return (dp != NULL && QNThreadMutexHoldsOfCaller(&dp->m_dpRscLock) > 0) ||
           (sub != NULL && QNThreadMutexHoldsOfCaller(&sub->m_subRscLock) > 0) || DataReaderImplHoldsAnyStore();
}

Entry entryOf(DataReaderImpl* dr)
{
    Entry e = {dr, dr->m_parent, dr->m_parent != NULL ? dr->m_parent->m_owner : NULL, 0};
    return e;
}

// True when recorded for the end of the walk.
bool record(DataReaderImpl* dr, QN_UINT32 kind)
{
    for (unsigned i = 0; i < t_count; ++i) {
        if (t_recorded[i].dr == dr) {
            t_recorded[i].kinds |= kind; // one call serves every sample of the message
            return true;
        }
    }
    Entry e = entryOf(dr);
    e.kinds = kind;
    BoardHold h(boardOf(e.dp));
    if (closed(h.b, e)) {
        return true; // being deleted: its status stays set
    }
    if (t_count == kRecorded) {
        return false; // no room: called now, under the locks
    }
    t_recorded[t_count++] = e;
    ++dr->m_noticesPending;
    if (e.sub != NULL) ++e.sub->m_noticesPending;
    if (e.dp != NULL) ++e.dp->m_noticesPending;
    return true;
}

// Makes the call again while another thread asked for one meanwhile; false
// when the call still to make is the one under way.
bool claimCall(DataReaderImpl* dr, DataReaderNoticeBoard* b)
{
    BoardHold h(b);
    if (dr->m_noticeOwner != NULL) {
        dr->m_noticeAgain |= DDS_DATA_AVAILABLE_STATUS; // the running call makes this one
        return false;
    }
    dr->m_noticeOwner = &t_token;
    return true;
}

QN_UINT32 callAgain(DataReaderImpl* dr, DataReaderNoticeBoard* b)
{
    BoardHold h(b);
    const QN_UINT32 again = dr->m_noticeAgain;
    dr->m_noticeAgain = 0;
    if (again == 0) {
        dr->m_noticeOwner = NULL;
    }
    return again;
}

}  // namespace

DataReaderNoticeBoard* DataReaderImplNoticeBoardNew(void)
{
    DataReaderNoticeBoard* b = (DataReaderNoticeBoard*)QNMalloc(NULL, sizeof(DataReaderNoticeBoard));
    if (b != NULL && !initBoard(b)) {
        QNDealloc(NULL, b);
        b = NULL;
    }
    return b;
}

void DataReaderImplNoticeBoardDestroy(DataReaderNoticeBoard* board)
{
    if (board == NULL) {
        return;
    }
    QNThreadConditionDestroy(&board->changed);
    QNThreadMutexDestroy(&board->lock);
    QNDealloc(NULL, board);
}

void DataReaderImplNotifyDataAvailable(DataReaderImpl* dr)
{
    if (!callsOut(dr)) {
        deliverData(dr);
        return;
    }
    if (t_deferring && record(dr, DDS_DATA_AVAILABLE_STATUS)) {
        return;
    }
    DataReaderNoticeBoard* b = boardOf(entryOf(dr).dp);
    if (!claimCall(dr, b)) {
        return;
    }
    QN_UINT32 kinds = DDS_DATA_AVAILABLE_STATUS;
    do {
        ++dr->m_inListener;
        deliver(dr, kinds);
        --dr->m_inListener;
    } while ((kinds = callAgain(dr, b)) != 0);
}

bool DataReaderImplDeferStatus(DataReaderImpl* dr, DDS_StatusKind kind)
{
    const DataReaderListenerImpl* l = NULL;
    if (!t_deferring || ((QN_UINT32)kind & kDeferredStatuses) == 0 ||
        (dr->m_guid.m_entityId.entityKind & 0xC0) == 0xC0 || !takerOf(dr, kind, &l)) {
        return false;
    }
    return record(dr, kind);
}

bool DataReaderImplInListener(void)
{
    return t_deferring || t_calling;
}

bool DataReaderImplDeferNotices(void)
{
    if (t_deferring || t_calling) {
        return false;
    }
    t_deferring = true;
    return true;
}

void DataReaderImplCallDeferredNotices(void)
{
    t_deferring = false;
    t_calling = true;
    // The list is not added to meanwhile: this thread no longer defers.
    for (unsigned i = 0; i < t_count; ++i) {
        Entry& e = t_recorded[i];
        t_current = (int)i;
        DataReaderNoticeBoard* b = boardOf(e.dp);
        QNThreadMutexAcquire(&b->lock);
        if (e.dr == NULL) {
            QNThreadMutexRelease(&b->lock); // dropped by a deletion from an earlier call
            continue;
        }
        DataReaderImpl* dr = e.dr;
        if (closed(b, e) || dr->m_noticeOwner != NULL) {
            if (!closed(b, e)) {
                dr->m_noticeAgain |= e.kinds;
            }
            finish(b, e);
            QNThreadMutexRelease(&b->lock);
            continue;
        }
        dr->m_noticeOwner = &t_token;
        const unsigned run = takeRun(b, e);
        QN_UINT32 kinds = e.kinds;
        QNThreadMutexRelease(&b->lock);
        for (;;) {
            deliver(dr, kinds);
            QNThreadMutexAcquire(&b->lock);
            kinds = closed(b, e) ? 0 : dr->m_noticeAgain;
            dr->m_noticeAgain = 0;
            const bool again = kinds != 0;
            endRun(b, run, !again);
            if (again) {
                QNThreadMutexRelease(&b->lock);
                continue;
            }
            dr->m_noticeOwner = NULL;
            finish(b, e); // the last touch of the reader
            QNThreadMutexRelease(&b->lock);
            break;
        }
    }
    t_count = 0;
    t_current = -1;
    t_calling = false;
}

DDS_ReturnCode_t DataReaderImplCloseNotices(DomainParticipantImpl* dp, SubscriberImpl* sub, DataReaderImpl* dr)
{
    const void* scope = dr != NULL ? (const void*)dr : sub != NULL ? (const void*)sub : (const void*)dp;
    if (scope == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const bool cannotWait = t_deferring || callerHolds(dp, sub);
    BoardHold h(boardOf(dp));
    DataReaderNoticeBoard* b = h.b;
    const QN_UINT32& pending = dr != NULL ? dr->m_noticesPending : sub != NULL ? sub->m_noticesPending
                                                                              : dp->m_noticesPending;
    if (t_current >= 0 && t_recorded[t_current].dr != NULL && inScope(t_recorded[t_current], scope)) {
        return DDS_RETCODE_PRECONDITION_NOT_MET; // inside the call of a reader in the scope
    }
    QN_UINT32 own = 0;
    for (unsigned i = 0; i < t_count; ++i) {
        if (t_recorded[i].dr != NULL && inScope(t_recorded[i], scope)) {
            ++own;
        }
    }
    // One listener at a time may wait for others: two waiting for each other would never end.
    const bool waitsInListener = pending > own && t_calling;
    if ((pending > own && cannotWait) || (waitsInListener && b->listenerWaiting != 0) || b->closedCount == kClosed) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    for (unsigned i = 0; i < t_count; ++i) {
        if (t_recorded[i].dr != NULL && inScope(t_recorded[i], scope)) {
            finish(b, t_recorded[i]);
        }
    }
    b->closed[b->closedCount++] = scope;
    b->listenerWaiting += waitsInListener ? 1 : 0;
    while (pending > 0) {
        wait(b);
    }
    b->listenerWaiting -= waitsInListener ? 1 : 0;
    return DDS_RETCODE_OK;
}

void DataReaderImplOpenNotices(DomainParticipantImpl* dp, const void* scope)
{
    BoardHold h(boardOf(dp));
    for (unsigned i = 0; i < h.b->closedCount; ++i) {
        if (h.b->closed[i] == scope) {
            h.b->closed[i] = h.b->closed[--h.b->closedCount];
            break;
        }
    }
}

void DataReaderImplWaitRunningNotices(DomainParticipantImpl* dp, const void* scope)
{
    if (dp == NULL || t_deferring || t_calling || callerHolds(dp, NULL)) {
        return;
    }
    BoardHold h(boardOf(dp));
    QN_UINT64 seen[kRuns];
    for (unsigned i = 0; i < kRuns; ++i) {
        seen[i] = h.b->runs[i].seq;
    }
    for (unsigned i = 0; i < kRuns; ++i) {
        while (h.b->runs[i].owner != NULL && h.b->runs[i].owner != &t_token && inScope(h.b->runs[i].of, scope) &&
               h.b->runs[i].seq == seen[i]) {
            wait(h.b);
        }
    }
}
