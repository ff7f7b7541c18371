// Listener calls of readers, writers and topics into the application. A
// receive thread records them during its walk (a timer callback or an
// application call during its work, a listener during its call) and makes
// them once it holds no core lock (once that listener returned), so a
// slow listener holds up neither the other receive threads nor the
// application's calls on the participant, and one calling into the
// participant takes no lock out of order. A recorded call counts on its
// reader or writer, its subscriber or publisher and its participant;
// deleting any of them waits for those counts (or refuses), so no call
// reaches a record being freed.
#include <stdlib.h>
#include <string.h>

#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "DomainParticipantImpl.h"
#include "PublisherImpl.h"
#include "QNLockRank.h"
#include "QNThreadMutex.h"
#include "SubscriberImpl.h"
#include "TopicImpl.h"

// A reader's, a writer's or a topic's calls (the others null; all null once dropped).
struct Entry {
    DataReaderImpl* dr;
    DataWriterImpl* dw;
    TopicImpl* dt;
    const void* parent; // its subscriber or publisher; none for a topic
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
const QN_UINT32 kDeferredStatuses = DDS_SAMPLE_REJECTED_STATUS | DDS_SAMPLE_LOST_STATUS |
                                    DDS_SUBSCRIPTION_MATCHED_STATUS | DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS |
                                    DDS_LIVELINESS_CHANGED_STATUS | DDS_REQUESTED_DEADLINE_MISSED_STATUS;
// Not a status: the reader's held samples to hand to its data-arrived listener.
const QN_UINT32 kArrivedCalls = 0x80000000u;
const QN_UINT32 kWriterStatuses = DDS_PUBLICATION_MATCHED_STATUS | DDS_OFFERED_INCOMPATIBLE_QOS_STATUS |
                                  DDS_LIVELINESS_LOST_STATUS | DDS_OFFERED_DEADLINE_MISSED_STATUS;
// Matched and liveliness-changed calls name the one peer that changed
// (last_*_handle): folded into one call the others' would be lost, so each
// change is noted and called (recordNoted, callNoted).
const unsigned kNotes = sizeof(((ListenerNotices*)0)->notes) / sizeof(((ListenerNotices*)0)->notes[0]);
static_assert(sizeof(DDS_SubscriptionMatchedStatus) <= sizeof(((ListenerNotices*)0)->notes[0].status), "note");
static_assert(sizeof(DDS_PublicationMatchedStatus) <= sizeof(((ListenerNotices*)0)->notes[0].status), "note");
static_assert(sizeof(DDS_LivelinessChangedStatus) <= sizeof(((ListenerNotices*)0)->notes[0].status), "note");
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

// This thread's recorded calls: room for kRecorded in place, grown (and
// kept) when one walk reaches more entities, so a steady state allocates
// nothing and no call is ever made under the walk's locks. Plain data: no
// construction guard on the receive path.
thread_local Entry t_inPlace[kRecorded];
thread_local Entry* t_grown = NULL;
thread_local unsigned t_capacity = 0; // of t_grown
thread_local unsigned t_count = 0;

Entry* recordedAt()
{
    return t_grown != NULL ? t_grown : t_inPlace;
}

unsigned recordedRoom()
{
    return t_grown != NULL ? t_capacity : kRecorded;
}

#if defined(_WIN32)
// mingw's thread-locals are emulated and may be freed before an exit hook
// runs: a thread's grown list is left to the process.
void releaseAtThreadExit() {}
#else
struct GrownRelease {
    ~GrownRelease()
    {
        free(t_grown);
        t_grown = NULL;
    }
};
void releaseAtThreadExit()
{
    static thread_local GrownRelease r; // made on the first growth only
    (void)r;
}
#endif

bool growRecorded()
{
    const unsigned more = recordedRoom() * 2;
    Entry* n = static_cast<Entry*>(malloc(sizeof(Entry) * more));
    if (n == NULL) {
        return false;
    }
    memcpy(static_cast<void*>(n), recordedAt(), sizeof(Entry) * t_count);
    free(t_grown);
    t_grown = n;
    t_capacity = more;
    releaseAtThreadExit();
    return true;
}

thread_local char t_token;
thread_local bool t_deferring = false;
thread_local bool t_calling = false;
thread_local int t_current = -1;

// A status raised inside a listener call (by an application call there) is
// recorded too and called once the enclosing call has ended.
bool recording()
{
    return t_deferring || t_calling;
}

const void* selfOf(const Entry& e)
{
    return e.dr != NULL ? (const void*)e.dr : e.dw != NULL ? (const void*)e.dw : (const void*)e.dt;
}

ListenerNotices& noticesOf(const Entry& e)
{
    return e.dr != NULL ? e.dr->m_notices : e.dw != NULL ? e.dw->notices : e.dt->m_notices;
}

bool inScope(const Entry& e, const void* scope)
{
    return selfOf(e) == scope || e.parent == scope || e.dp == scope;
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

QN_UINT32* parentPending(const Entry& e)
{
    if (e.parent == NULL) {
        return NULL;
    }
    return e.dr != NULL ? &((SubscriberImpl*)const_cast<void*>(e.parent))->m_noticesPending
                        : &((PublisherImpl*)const_cast<void*>(e.parent))->noticesPending;
}

void count(const Entry& e, int by)
{
    noticesOf(e).pending += by;
    if (QN_UINT32* p = parentPending(e)) {
        *p += by;
    }
    if (e.dp != NULL) {
        e.dp->m_noticesPending += by;
    }
}

void finish(DataReaderNoticeBoard* b, Entry& e)
{
    count(e, -1);
    e.dr = NULL;
    e.dw = NULL;
    e.dt = NULL;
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

// The data-arrived calls of the samples held for them, in their order, each
// with the sample and its info as it arrived; then the samples go. None
// when a subscriber's or participant's data-on-readers takes the reader's
// data, as when called at once.
void deliverArrived(DataReaderImpl* dr)
{
    DataReaderImplLockStore(dr);
    DataSampleNode* held = dr->m_recvQueue.m_arrivedHead;
    dr->m_recvQueue.m_arrivedHead = NULL;
    dr->m_recvQueue.m_arrivedTail = NULL;
    DataReaderImplUnlockStore(dr);
    const SubscriberImpl* sub = dr->m_parent;
    const DomainParticipantImpl* dp = sub != NULL ? sub->m_owner : NULL;
    const bool onReaders =
        (sub != NULL && (__atomic_load_n(&sub->m_listenerMask, __ATOMIC_ACQUIRE) & DDS_DATA_ON_READERS_STATUS)) ||
        (dp != NULL && (__atomic_load_n(&dp->m_listenerMask, __ATOMIC_ACQUIRE) & DDS_DATA_ON_READERS_STATUS));
    const DataReaderListenerImpl* l = __atomic_load_n(&dr->m_listener, __ATOMIC_ACQUIRE);
    if (!onReaders && l != NULL && l->on_data_arrived != NULL) {
        for (DataSampleNode* n = held; n != NULL; n = n->m_nextArrived) {
            l->on_data_arrived(dr, n->m_payloadData, &n->m_arrivedInfo);
        }
    }
    DataReaderImplLockStore(dr);
    while (held != NULL) {
        DataSampleNode* next = held->m_nextArrived;
        DataSampleNodeMgrReleaseArrived(dr, held);
        held = next;
    }
    DataReaderImplUnlockStore(dr);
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

// The offered deadline and incompatible QoS statuses share the requested ones' types.
bool changed(const DDS_SampleLostStatus& s) { return s.total_count_change != 0; }
bool changed(const DDS_SampleRejectedStatus& s) { return s.total_count_change != 0; }
bool changed(const DDS_RequestedDeadlineMissedStatus& s) { return s.total_count_change != 0; }
bool changed(const DDS_RequestedIncompatibleQosStatus& s) { return s.total_count_change != 0; }
bool changed(const DDS_LivelinessChangedStatus& s) { return s.alive_count_change != 0 || s.not_alive_count_change != 0; }
bool changed(const DDS_SubscriptionMatchedStatus& s) { return s.total_count_change != 0 || s.current_count_change != 0; }
bool changed(const DDS_LivelinessLostStatus& s) { return s.total_count_change != 0; }
bool changed(const DDS_PublicationMatchedStatus& s) { return s.total_count_change != 0 || s.current_count_change != 0; }
bool changed(const DDS_InconsistentTopicStatus& s) { return s.total_count_change != 0; }
void prepare(DDS_RequestedIncompatibleQosStatus& s) { DDS_QosPolicyCountSeq_initialize(&s.policies); }
template <class S>
void prepare(S&) {}
void release(DDS_RequestedIncompatibleQosStatus& s) { DDS_QosPolicyCountSeq_finalize(&s.policies); }
template <class S>
void release(S&) {}

// The status as its getter returns it (read and reset under the reader's
// store lock or the writer's publisher lock, the bit cleared), then the call; false without a callback. None
// when an earlier call or the application took every change meanwhile.
template <class E, class S, class R>
bool callWith(E* ent, R (*get)(E*, S*), void (*cb)(E*, S*))
{
    if (cb == NULL) {
        return false;
    }
    S s;
    memset(static_cast<void*>(&s), 0, sizeof(s));
    prepare(s);
    if (get(ent, &s) == 0 && changed(s)) {
        cb(ent, &s);
    }
    release(s);
    return true;
}

Entry entryOf(DataReaderImpl* dr)
{
    Entry e = {dr, NULL, NULL, dr->m_parent, dr->m_parent != NULL ? dr->m_parent->m_owner : NULL, 0};
    return e;
}

Entry entryOf(DataWriterImpl* dw)
{
    Entry e = {NULL, dw, NULL, dw->factory, dw->factory != NULL ? dw->factory->factory : NULL, 0};
    return e;
}

Entry entryOf(TopicImpl* dt)
{
    Entry e = {NULL, NULL, dt, NULL, dt->m_factory, 0};
    return e;
}

// The inconsistent-topic callback of the topic's listener, or else of the
// participant's; false when neither mask has the status.
bool topicTakerOf(const TopicImpl* dt, void (**out)(TopicImpl*, DDS_InconsistentTopicStatus*))
{
    const DomainParticipantImpl* dp = dt->m_factory;
    *out = NULL;
    const TopicListenerImpl* l = __atomic_load_n(&dt->m_listener, __ATOMIC_ACQUIRE);
    if (l != NULL && (__atomic_load_n(&dt->m_statusMask, __ATOMIC_ACQUIRE) & DDS_INCONSISTENT_TOPIC_STATUS)) {
        *out = l->m_on_inconsistent_topic;
    } else if (dp != NULL && (__atomic_load_n(&dp->m_listenerMask, __ATOMIC_ACQUIRE) & DDS_INCONSISTENT_TOPIC_STATUS)) {
        const DomainParticipantListenerImpl* pl = __atomic_load_n(&dp->m_listener, __ATOMIC_ACQUIRE);
        *out = pl != NULL ? pl->m_topiclistener.m_on_inconsistent_topic : NULL;
    } else {
        return false;
    }
    return true;
}

// The getter takes the status under the participant's lock, where
// discovery counts it; the call is made with nothing held.
void deliverTopic(TopicImpl* dt)
{
    void (*cb)(TopicImpl*, DDS_InconsistentTopicStatus*) = NULL;
    if (topicTakerOf(dt, &cb)) {
        callWith(dt, TopicGetInconsistentTopicStatus, cb);
    }
}

// Each call gets what changed since the note before it (the first, since
// the last take).
template <class Matched>
void stepOf(Matched& s, const Matched* prev)
{
    if (prev != NULL) {
        s.total_count_change = (QN_INT32)(s.total_count - prev->total_count);
        s.current_count_change = (QN_INT32)(s.current_count - prev->current_count);
    }
}
void stepOf(DDS_LivelinessChangedStatus& s, const DDS_LivelinessChangedStatus* prev)
{
    if (prev != NULL) {
        s.alive_count_change = (QN_INT32)(s.alive_count - prev->alive_count);
        s.not_alive_count_change = (QN_INT32)(s.not_alive_count - prev->not_alive_count);
    }
}

// Takes the noted changes of one kind off the entity, in their order, into
// out (when given); true when changes went past the last note.
bool takeNotes(ListenerNotices& n, DataReaderNoticeBoard* b, QN_UINT32 kind, void* out, size_t size,
               unsigned* count)
{
    BoardHold h(b);
    unsigned keep = 0;
    *count = 0;
    for (unsigned i = 0; i < n.noteCount; ++i) {
        if (n.notes[i].kind != kind) {
            n.notes[keep++] = n.notes[i];
        } else if (out != NULL) {
            memcpy(static_cast<char*>(out) + size * (*count)++, n.notes[i].status, size);
        }
    }
    n.noteCount = keep;
    const bool folded = (n.folded & kind) != 0;
    n.folded &= ~kind;
    return folded;
}

// The noted changes of one kind, one call each; the status is then taken
// as its getter takes it (reset, bit cleared). Changes past the last note
// get one more call with that status. True when a callback was there.
template <class E, class S, class R>
bool callNoted(E* ent, ListenerNotices& n, DataReaderNoticeBoard* b, QN_UINT32 kind, R (*get)(E*, S*),
               void (*cb)(E*, S*))
{
    S noted[kNotes];
    unsigned count = 0;
    const bool folded = takeNotes(n, b, kind, noted, sizeof(S), &count);
    if (cb == NULL) {
        return false;
    }
    S now;
    memset(static_cast<void*>(&now), 0, sizeof(now));
    const bool taken = get(ent, &now) == 0;
    for (unsigned i = 0; i < count; ++i) {
        stepOf(noted[i], i > 0 ? &noted[i - 1] : NULL);
        cb(ent, &noted[i]);
    }
    if (taken && folded && count > 0) {
        stepOf(now, &noted[count - 1]); // the folded call counts from the last noted one
    }
    if (taken && (folded || count == 0) && changed(now)) {
        cb(ent, &now);
    }
    return true;
}

bool callReader(DataReaderImpl* dr, const DataReaderListenerImpl* l, QN_UINT32 kind)
{
    switch (kind) {
    case DDS_SAMPLE_LOST_STATUS:
        return callWith(dr, DataReaderImplGetSampleLostStatus, l->on_sample_lost);
    case DDS_SAMPLE_REJECTED_STATUS:
        return callWith(dr, DataReaderImplGetSampleRejectedStatus, l->on_sample_rejected);
    case DDS_REQUESTED_DEADLINE_MISSED_STATUS:
        return callWith(dr, DataReaderImplGetRequestedDeadlineMissedStatus, l->on_requested_deadline_missed);
    case DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS:
        return callWith(dr, DataReaderImplGetRequestedIncompatibleQosStatus, l->on_requested_incompatible_qos);
    case DDS_LIVELINESS_CHANGED_STATUS:
        return callNoted(dr, dr->m_notices, boardOf(entryOf(dr).dp), kind, DataReaderImplGetLivelinessChangedStatus,
                         l->on_liveliness_changed);
    case DDS_SUBSCRIPTION_MATCHED_STATUS:
        return callNoted(dr, dr->m_notices, boardOf(entryOf(dr).dp), kind, DataReaderImplGetSubscriptionMatchedStatus,
                         l->on_subscription_matched);
    default:
        return false;
    }
}

bool callWriter(DataWriterImpl* dw, const DataWriterListenerImpl* l, QN_UINT32 kind)
{
    switch (kind) {
    case DDS_PUBLICATION_MATCHED_STATUS:
        return callNoted(dw, dw->notices, boardOf(entryOf(dw).dp), kind, DataWriterGetPublicationMatchedStatus,
                         l->on_publication_matched);
    case DDS_OFFERED_INCOMPATIBLE_QOS_STATUS:
        return callWith(dw, DataWriterGetOfferedIncompatibleQosStatus, l->on_offered_incompatible_qos);
    case DDS_LIVELINESS_LOST_STATUS:
        return callWith(dw, DataWriterGetLivelinessLostStatus, l->on_liveliness_lost);
    case DDS_OFFERED_DEADLINE_MISSED_STATUS:
        return callWith(dw, DataWriterGetOfferedDeadlineMissedStatus, l->on_offered_deadline_missed);
    default:
        return false;
    }
}

// The writer listener of the first of writer, publisher and participant
// whose mask has `kind`, as takerOf for readers.
bool writerTakerOf(const DataWriterImpl* dw, QN_UINT32 kind, const DataWriterListenerImpl** out)
{
    const PublisherImpl* pub = dw->factory;
    const DomainParticipantImpl* dp = pub != NULL ? pub->factory : NULL;
    *out = NULL;
    if (__atomic_load_n(&dw->listenerMask, __ATOMIC_ACQUIRE) & kind) {
        *out = __atomic_load_n(&dw->listener, __ATOMIC_ACQUIRE);
    } else if (pub != NULL && (__atomic_load_n(&pub->listenerMask, __ATOMIC_ACQUIRE) & kind)) {
        const PublisherListenerImpl* l = __atomic_load_n(&pub->listener, __ATOMIC_ACQUIRE);
        *out = l != NULL ? &l->m_datawriterlistener : NULL;
    } else if (dp != NULL && (__atomic_load_n(&dp->m_listenerMask, __ATOMIC_ACQUIRE) & kind)) {
        const DomainParticipantListenerImpl* l = __atomic_load_n(&dp->m_listener, __ATOMIC_ACQUIRE);
        *out = l != NULL ? &l->m_publisherlistener.m_datawriterlistener : NULL;
    } else {
        return false;
    }
    return true;
}

void clearBit(EntityImpl* ent, QN_UINT32 kind)
{
    __atomic_and_fetch(&ent->m_statusMask, (QN_UINT16)~kind, __ATOMIC_RELAXED);
}


// A status call made with no core lock held. A taker without the callback
// takes the bit, as when called at once; with no taker left it stays set.
void deliverStatus(DataReaderImpl* dr, QN_UINT32 kind)
{
    const DataReaderListenerImpl* l = NULL;
    const bool taker = takerOf(dr, kind, &l);
    if (l == NULL) {
        unsigned n = 0;
        takeNotes(dr->m_notices, boardOf(entryOf(dr).dp), kind, NULL, 0, &n); // nobody to call now
    }
    if (taker && (l == NULL || !callReader(dr, l, kind))) {
        clearBit(&dr->m_base, kind);
    }
}

// A writer's status is taken by its call alone: without a listener or a
// callback the bit waits for the getter, as when called at once.
void deliverStatus(DataWriterImpl* dw, QN_UINT32 kind)
{
    const DataWriterListenerImpl* l = NULL;
    const bool taker = writerTakerOf(dw, kind, &l);
    if (l == NULL) {
        unsigned n = 0;
        takeNotes(dw->notices, boardOf(entryOf(dw).dp), kind, NULL, 0, &n);
    }
    if (taker && l != NULL) {
        (void)callWriter(dw, l, kind);
    }
}

const QN_UINT32 kStatusOrder[] = {DDS_SUBSCRIPTION_MATCHED_STATUS,      DDS_PUBLICATION_MATCHED_STATUS,
                                  DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS, DDS_OFFERED_INCOMPATIBLE_QOS_STATUS,
                                  DDS_LIVELINESS_CHANGED_STATUS,         DDS_LIVELINESS_LOST_STATUS,
                                  DDS_REQUESTED_DEADLINE_MISSED_STATUS,  DDS_OFFERED_DEADLINE_MISSED_STATUS,
                                  DDS_SAMPLE_REJECTED_STATUS,            DDS_SAMPLE_LOST_STATUS};

void deliver(const Entry& e, QN_UINT32 kinds)
{
    QNLockCheckNoneHeld("a recorded listener call");
    if (e.dt != NULL) {
        deliverTopic(e.dt);
        return;
    }
    for (QN_UINT32 k : kStatusOrder) {
        if ((kinds & k) == 0) {
            continue;
        }
        if (e.dr != NULL) {
            deliverStatus(e.dr, k);
        } else {
            deliverStatus(e.dw, k);
        }
    }
    if (e.dr != NULL && (kinds & kArrivedCalls)) {
        deliverArrived(e.dr);
    }
    if (e.dr != NULL && (kinds & DDS_DATA_AVAILABLE_STATUS)) {
        deliverData(e.dr);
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

bool callerHolds(DomainParticipantImpl* dp, QNThreadMutex* parentLock)
{
    return (dp != NULL && QNThreadMutexHoldsOfCaller(&dp->m_dpRscLock) > 0) ||
           (parentLock != NULL && QNThreadMutexHoldsOfCaller(parentLock) > 0) || DataReaderImplHoldsAnyStore();
}

// True when recorded for the end of the walk (or of the enclosing call).
bool record(Entry e, QN_UINT32 kind)
{
    Entry* at = recordedAt();
    // Calls already started are not joined: their kinds were read.
    for (unsigned i = (unsigned)(t_current + 1); i < t_count; ++i) {
        if (selfOf(at[i]) == selfOf(e)) {
            at[i].kinds |= kind; // one call serves every sample of the message
            return true;
        }
    }
    e.kinds = kind;
    BoardHold h(boardOf(e.dp));
    if (closed(h.b, e)) {
        return true; // being deleted: its status stays set
    }
    if (t_count == recordedRoom() && !growRecorded()) {
        return true; // out of memory: no call, the status stays set for a read or a wait
    }
    recordedAt()[t_count++] = e;
    count(e, 1);
    return true;
}

// As record, with the status as this change left it noted on the entity.
bool recordNoted(const Entry& e, QN_UINT32 kind, const void* status, size_t size)
{
    if (!record(e, kind)) {
        return false;
    }
    BoardHold h(boardOf(e.dp));
    ListenerNotices& n = noticesOf(e);
    if (n.noteCount == kNotes) {
        n.folded |= kind;
    } else {
        n.notes[n.noteCount].kind = kind;
        memcpy(n.notes[n.noteCount].status, status, size);
        ++n.noteCount;
    }
    return true;
}

// Makes the call again while another thread asked for one meanwhile; false
// when the call still to make is the one under way.
bool claimCall(DataReaderImpl* dr, DataReaderNoticeBoard* b)
{
    BoardHold h(b);
    if (dr->m_notices.owner != NULL) {
        dr->m_notices.again |= DDS_DATA_AVAILABLE_STATUS; // the running call makes this one
        return false;
    }
    dr->m_notices.owner = &t_token;
    return true;
}

QN_UINT32 callAgain(DataReaderImpl* dr, DataReaderNoticeBoard* b)
{
    BoardHold h(b);
    const QN_UINT32 again = dr->m_notices.again;
    dr->m_notices.again = 0;
    if (again == 0) {
        dr->m_notices.owner = NULL;
    }
    return again;
}

// Before deletion of every reader or writer in the scope (see
// DataReaderImplCloseNotices); `pending` counts the scope's recorded calls.
DDS_ReturnCode_t closeScope(DomainParticipantImpl* dp, QNThreadMutex* parentLock, const void* scope,
                            const QN_UINT32& pending)
{
    const bool cannotWait = t_deferring || callerHolds(dp, parentLock);
    BoardHold h(boardOf(dp));
    DataReaderNoticeBoard* b = h.b;
    Entry* at = recordedAt();
    if (t_current >= 0 && selfOf(at[t_current]) != NULL && inScope(at[t_current], scope)) {
        return DDS_RETCODE_PRECONDITION_NOT_MET; // inside the call of an entity in the scope
    }
    QN_UINT32 own = 0;
    for (unsigned i = 0; i < t_count; ++i) {
        if (selfOf(at[i]) != NULL && inScope(at[i], scope)) {
            ++own;
        }
    }
    // One listener at a time may wait for others: two waiting for each other would never end.
    const bool waitsInListener = pending > own && t_calling;
    if ((pending > own && cannotWait) || (waitsInListener && b->listenerWaiting != 0) || b->closedCount == kClosed) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    for (unsigned i = 0; i < t_count; ++i) {
        if (selfOf(at[i]) != NULL && inScope(at[i], scope)) {
            finish(b, at[i]);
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
    if (recording() && record(entryOf(dr), DDS_DATA_AVAILABLE_STATUS)) {
        return;
    }
    const Entry e = entryOf(dr);
    DataReaderNoticeBoard* b = boardOf(e.dp);
    if (!claimCall(dr, b)) {
        return;
    }
    QN_UINT32 kinds = DDS_DATA_AVAILABLE_STATUS;
    do {
        ++dr->m_inListener;
        deliver(e, kinds);
        --dr->m_inListener;
    } while ((kinds = callAgain(dr, b)) != 0);
}

bool DataReaderImplDeferStatus(DataReaderImpl* dr, DDS_StatusKind kind)
{
    const DataReaderListenerImpl* l = NULL;
    if (!recording() || ((QN_UINT32)kind & kDeferredStatuses) == 0 ||
        (dr->m_guid.m_entityId.entityKind & 0xC0) == 0xC0 || !takerOf(dr, kind, &l)) {
        return false;
    }
    // The statuses are the caller's to read (it holds the reader's store lock).
    const Entry e = entryOf(dr);
    if (kind == DDS_SUBSCRIPTION_MATCHED_STATUS) {
        return recordNoted(e, kind, &dr->m_matchedStatus, sizeof(dr->m_matchedStatus));
    }
    if (kind == DDS_LIVELINESS_CHANGED_STATUS) {
        return recordNoted(e, kind, &dr->m_livelinessStatus, sizeof(dr->m_livelinessStatus));
    }
    return record(e, kind);
}

bool DataReaderImplDeferArrived(DataReaderImpl* dr, DataSampleNode* node)
{
    if (!recording()) {
        return false;
    }
    // Held even when the reader is being deleted: its teardown lets it go.
    DataSampleNodeMgrHoldArrived(dr, node);
    return record(entryOf(dr), kArrivedCalls);
}

bool DataWriterImplDeferStatus(DataWriterImpl* dw, DDS_StatusKind kind)
{
    const DataWriterListenerImpl* l = NULL;
    if (!recording() || ((QN_UINT32)kind & kWriterStatuses) == 0 || (dw->guid.m_entityId.entityKind & 0xC0) == 0xC0 ||
        !writerTakerOf(dw, kind, &l)) {
        return false;
    }
    const Entry e = entryOf(dw);
    if (kind == DDS_PUBLICATION_MATCHED_STATUS) {
        return recordNoted(e, kind, &dw->publicationMatchedStatus, sizeof(dw->publicationMatchedStatus));
    }
    return record(e, kind);
}

bool TopicImplDeferInconsistent(TopicImpl* dt)
{
    void (*cb)(TopicImpl*, DDS_InconsistentTopicStatus*) = NULL;
    if (!recording() || dt->m_factory == NULL || !topicTakerOf(dt, &cb)) {
        return false;
    }
    return record(entryOf(dt), DDS_INCONSISTENT_TOPIC_STATUS);
}

DDS_ReturnCode_t TopicImplCloseNotices(TopicImpl* dt)
{
    return closeScope(dt->m_factory, NULL, dt, dt->m_notices.pending);
}

bool DataReaderImplInListener(void)
{
    return recording();
}

bool DataReaderImplDeferNotices(void)
{
    if (t_deferring || t_calling) {
        return false;
    }
    t_deferring = true;
    return true;
}

bool DataReaderImplDeferNoticesOf(DomainParticipantImpl* dp)
{
    if (dp != NULL && QNThreadMutexHoldsOfCaller(&dp->m_dpRscLock) > 0) {
        return false; // the calls could not be made with nothing held at the end
    }
    return DataReaderImplDeferNotices();
}

void DataReaderImplCallDeferredNotices(void)
{
    t_deferring = false;
    t_calling = true;
    // A listener's own application calls add to the list (and may grow it),
    // so the entry is copied and found again by its index.
    for (unsigned i = 0; i < t_count; ++i) {
        Entry e = recordedAt()[i];
        t_current = (int)i;
        DataReaderNoticeBoard* b = boardOf(e.dp);
        QNThreadMutexAcquire(&b->lock);
        if (selfOf(e) == NULL) {
            QNThreadMutexRelease(&b->lock); // dropped by a deletion from an earlier call
            continue;
        }
        ListenerNotices& n = noticesOf(e);
        if (closed(b, e) || n.owner != NULL) {
            if (!closed(b, e)) {
                n.again |= e.kinds;
            }
            finish(b, recordedAt()[i]);
            QNThreadMutexRelease(&b->lock);
            continue;
        }
        n.owner = &t_token;
        const unsigned run = takeRun(b, e);
        QN_UINT32 kinds = e.kinds;
        QNThreadMutexRelease(&b->lock);
        for (;;) {
            deliver(e, kinds);
            QNThreadMutexAcquire(&b->lock);
            kinds = closed(b, e) ? 0 : n.again;
            n.again = 0;
            const bool again = kinds != 0;
            endRun(b, run, !again);
            if (again) {
                QNThreadMutexRelease(&b->lock);
                continue;
            }
            n.owner = NULL;
            finish(b, recordedAt()[i]); // the last touch of the entity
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
    if (dr != NULL) {
        return closeScope(dp, sub != NULL ? &sub->m_subRscLock : NULL, dr, dr->m_notices.pending);
    }
    if (sub != NULL) {
        return closeScope(dp, &sub->m_subRscLock, sub, sub->m_noticesPending);
    }
    return dp != NULL ? closeScope(dp, NULL, dp, dp->m_noticesPending) : DDS_RETCODE_BAD_PARAMETER;
}

DDS_ReturnCode_t DataWriterImplCloseNotices(PublisherImpl* pub, DataWriterImpl* dw)
{
    if (pub == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (dw != NULL) {
        return closeScope(pub->factory, &pub->pubRscLock, dw, dw->notices.pending);
    }
    return closeScope(pub->factory, &pub->pubRscLock, pub, pub->noticesPending);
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
