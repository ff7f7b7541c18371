// Data-available calls into the application. A receive thread records them
// during its walk and makes them once it holds no core lock, so a slow
// listener holds up neither the other receive threads nor the application's
// calls on the participant. A recorded call counts on its reader, subscriber
// and participant; deleting any of them waits for those counts (or refuses),
// so no call reaches a record being freed.
#include <pthread.h>

#include "DataReaderImpl.h"
#include "DomainParticipantImpl.h"
#include "QNThreadMutex.h"
#include "SubscriberImpl.h"

namespace {

struct Entry {
    DataReaderImpl* dr;
    SubscriberImpl* sub;
    DomainParticipantImpl* dp;
};

// A deferred call under way, for listener replacement to wait for.
struct Run {
    const void* owner;
    Entry of;
    QN_UINT64 seq; // moves at each start and end
};

const unsigned kRecorded = 64;
const unsigned kRuns = 64;
const unsigned kClosed = 64;

// Nests under every core lock and is never held across a call out.
pthread_mutex_t s_lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t s_changed = PTHREAD_COND_INITIALIZER;
unsigned s_waiters = 0;
unsigned s_listenerWaiting = 0;
Run s_runs[kRuns];
const void* s_closed[kClosed];
unsigned s_closedCount = 0;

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

bool closed(const Entry& e)
{
    for (unsigned i = 0; i < s_closedCount; ++i) {
        if (inScope(e, s_closed[i])) {
            return true;
        }
    }
    return false;
}

void wake()
{
    if (s_waiters != 0) {
        pthread_cond_broadcast(&s_changed);
    }
}

void finish(Entry& e)
{
    --e.dr->m_noticesPending;
    if (e.sub != NULL) {
        --e.sub->m_noticesPending;
    }
    if (e.dp != NULL) {
        --e.dp->m_noticesPending;
    }
    e.dr = NULL;
    wake();
}

void wait()
{
    ++s_waiters;
    pthread_cond_wait(&s_changed, &s_lock);
    --s_waiters;
}

unsigned takeRun(const Entry& e)
{
    for (;;) {
        for (unsigned i = 0; i < kRuns; ++i) {
            if (s_runs[i].owner == NULL) {
                s_runs[i].owner = &t_token;
                s_runs[i].of = e;
                ++s_runs[i].seq;
                return i;
            }
        }
        wait(); // more threads calling out than slots: one ends soon
    }
}

void endRun(unsigned slot, bool release)
{
    ++s_runs[slot].seq;
    if (release) {
        s_runs[slot].owner = NULL;
    }
    wake();
}

// The data-available call proper, to the first listener that takes it.
void deliver(DataReaderImpl* dr)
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
           (sub != NULL && QNThreadMutexHoldsOfCaller(&sub->m_subRscLock) > 0);
}

}  // namespace

void DataReaderImplNotifyDataAvailable(DataReaderImpl* dr)
{
    if (!callsOut(dr)) {
        deliver(dr);
        return;
    }
    if (t_deferring) {
        for (unsigned i = 0; i < t_count; ++i) {
            if (t_recorded[i].dr == dr) {
                return; // one call serves every sample of the message
            }
        }
        Entry e = {dr, dr->m_parent, dr->m_parent != NULL ? dr->m_parent->m_owner : NULL};
        pthread_mutex_lock(&s_lock);
        if (closed(e)) {
            pthread_mutex_unlock(&s_lock); // being deleted: its status stays set
            return;
        }
        if (t_count < kRecorded) {
            t_recorded[t_count++] = e;
            ++dr->m_noticesPending;
            if (e.sub != NULL) ++e.sub->m_noticesPending;
            if (e.dp != NULL) ++e.dp->m_noticesPending;
            pthread_mutex_unlock(&s_lock);
            return;
        }
        pthread_mutex_unlock(&s_lock); // no room: called now, under the locks
    }
    pthread_mutex_lock(&s_lock);
    if (dr->m_noticeOwner != NULL) {
        dr->m_noticeAgain = true; // the running call makes this one
        pthread_mutex_unlock(&s_lock);
        return;
    }
    dr->m_noticeOwner = &t_token;
    pthread_mutex_unlock(&s_lock);
    for (;;) {
        ++dr->m_inListener;
        deliver(dr);
        --dr->m_inListener;
        pthread_mutex_lock(&s_lock);
        const bool again = dr->m_noticeAgain;
        dr->m_noticeAgain = false;
        if (!again) {
            dr->m_noticeOwner = NULL;
        }
        pthread_mutex_unlock(&s_lock);
        if (!again) {
            return;
        }
    }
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
        pthread_mutex_lock(&s_lock);
        if (e.dr == NULL) {
            pthread_mutex_unlock(&s_lock); // dropped by a deletion from an earlier call
            continue;
        }
        DataReaderImpl* dr = e.dr;
        if (closed(e) || dr->m_noticeOwner != NULL) {
            if (!closed(e)) {
                dr->m_noticeAgain = true;
            }
            finish(e);
            pthread_mutex_unlock(&s_lock);
            continue;
        }
        dr->m_noticeOwner = &t_token;
        const unsigned run = takeRun(e);
        pthread_mutex_unlock(&s_lock);
        for (;;) {
            deliver(dr);
            pthread_mutex_lock(&s_lock);
            const bool again = dr->m_noticeAgain && !closed(e);
            dr->m_noticeAgain = false;
            endRun(run, !again);
            if (again) {
                pthread_mutex_unlock(&s_lock);
                continue;
            }
            dr->m_noticeOwner = NULL;
            finish(e); // the last touch of the reader
            pthread_mutex_unlock(&s_lock);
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
    pthread_mutex_lock(&s_lock);
    const QN_UINT32& pending = dr != NULL ? dr->m_noticesPending : sub != NULL ? sub->m_noticesPending
                                                                              : dp->m_noticesPending;
    if (t_current >= 0 && t_recorded[t_current].dr != NULL && inScope(t_recorded[t_current], scope)) {
        pthread_mutex_unlock(&s_lock); // inside the call of a reader in the scope
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    QN_UINT32 own = 0;
    for (unsigned i = 0; i < t_count; ++i) {
        if (t_recorded[i].dr != NULL && inScope(t_recorded[i], scope)) {
            ++own;
        }
    }
    // One listener at a time may wait for others: two waiting for each other would never end.
    const bool waitsInListener = pending > own && t_calling;
    if ((pending > own && cannotWait) || (waitsInListener && s_listenerWaiting != 0) || s_closedCount == kClosed) {
        pthread_mutex_unlock(&s_lock);
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    for (unsigned i = 0; i < t_count; ++i) {
        if (t_recorded[i].dr != NULL && inScope(t_recorded[i], scope)) {
            finish(t_recorded[i]);
        }
    }
    s_closed[s_closedCount++] = scope;
    s_listenerWaiting += waitsInListener ? 1 : 0;
    while (pending > 0) {
        wait();
    }
    s_listenerWaiting -= waitsInListener ? 1 : 0;
    pthread_mutex_unlock(&s_lock);
    return DDS_RETCODE_OK;
}

void DataReaderImplOpenNotices(const void* scope)
{
    pthread_mutex_lock(&s_lock);
    for (unsigned i = 0; i < s_closedCount; ++i) {
        if (s_closed[i] == scope) {
            s_closed[i] = s_closed[--s_closedCount];
            break;
        }
    }
    pthread_mutex_unlock(&s_lock);
}

void DataReaderImplWaitRunningNotices(DomainParticipantImpl* dp, const void* scope)
{
    if (dp == NULL || t_deferring || t_calling || callerHolds(dp, NULL)) {
        return;
    }
    pthread_mutex_lock(&s_lock);
    QN_UINT64 seen[kRuns];
    for (unsigned i = 0; i < kRuns; ++i) {
        seen[i] = s_runs[i].seq;
    }
    for (unsigned i = 0; i < kRuns; ++i) {
        while (s_runs[i].owner != NULL && s_runs[i].owner != &t_token && inScope(s_runs[i].of, scope) &&
               s_runs[i].seq == seen[i]) {
            wait();
        }
    }
    pthread_mutex_unlock(&s_lock);
}
