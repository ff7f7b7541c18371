// Recursive mutex of the DDS core: the lock-order checks of debug builds
// over the platform's lock (QNThreadMutex_unix, QNThreadMutex_win).
#include "QNThreadMutex.h"

#include <stdio.h>
#include <stdlib.h>

#include <mutex>
#include <unordered_map>

#include "QNLockRank.h"
#include "QNLog.h"
#include "QNThreadMutex_p.h"

namespace {

#if !defined(NDEBUG)
// Wraps the platform lock with debug-build checks that abort on a lock-order violation or on a
// listener call made under a core lock. A global map gives ranks by mutex address, and each thread
// keeps its own table of the ranked locks it holds. Acquiring checks the order, takes the native
// lock and then records it; releasing removes the record. Ranks are set after initialization,
// which clears any rank at that address. With NDEBUG the checks are empty.
struct RankOf {
    int rank;
    const char* name;
};
std::mutex g_rankLock;
// The map is never deleted, so locks used or destroyed during static destruction still find it.
// Callers hold g_rankLock.
std::unordered_map<const void*, RankOf>& ranks()
{
    static std::unordered_map<const void*, RankOf>* m = new std::unordered_map<const void*, RankOf>();
    return *m;
}

// One entry per mutex, however often it is held; count is the recursion depth. The rank is a copy
// taken at the first acquire, so checks on held locks need no global lock.
struct HeldLock {
    const QNThreadMutex* mutex;
    RankOf rank;
    unsigned count;
};
const unsigned kMaxHeld = 32;
thread_local HeldLock t_held[kMaxHeld];
thread_local unsigned t_heldCount = 0;

bool rankOf(const QNThreadMutex* m, RankOf* out)
{
    std::lock_guard<std::mutex> l(g_rankLock);
    std::unordered_map<const void*, RankOf>::const_iterator it = ranks().find(m);
    if (it == ranks().end()) {
        return false;
    }
    *out = it->second;
    return true;
}

HeldLock* heldEntry(const QNThreadMutex* m)
{
    for (unsigned i = 0; i < t_heldCount; ++i) {
        if (t_held[i].mutex == m) {
            return &t_held[i];
        }
    }
    return NULL;
}

void forgetRank(const QNThreadMutex* m)
{
    std::lock_guard<std::mutex> l(g_rankLock);
    ranks().erase(m);
}

// Before a blocking acquire: the ranked locks this thread holds must not rank higher.
void checkOrder(const QNThreadMutex* m)
{
    // Taking a held recursive lock again cannot block, so its rank does not matter then.
    if (t_heldCount == 0 || heldEntry(m) != NULL) {
        return;
    }
    RankOf r;
    if (!rankOf(m, &r)) {
        return;
    }
    for (unsigned i = 0; i < t_heldCount; ++i) {
        // Equal ranks pass. Holding rank 30, a thread may take 30 or 40, but taking 20 aborts.
        if (t_held[i].rank.rank > r.rank) {
            fprintf(stderr, "lock order violated: taking %s (rank %d) while holding %s (rank %d)\n", r.name, r.rank,
                    t_held[i].rank.name, t_held[i].rank.rank);
            abort();
        }
    }
}

void noteAcquired(const QNThreadMutex* m)
{
    HeldLock* h = heldEntry(m);
    if (h != NULL) {
        ++h->count;
        return;
    }
    RankOf r;
    // Unranked locks, and ranked ones beyond the 32 entries, go unrecorded and so take no part in
    // later checks.
    if (t_heldCount == kMaxHeld || !rankOf(m, &r)) {
        return;
    }
    t_held[t_heldCount].mutex = m;
    t_held[t_heldCount].rank = r;
    t_held[t_heldCount].count = 1;
    ++t_heldCount;
}

// The entry goes only with the last hold. The table's last entry then fills its place, so
// releasing A from A, B, C leaves C, B: locks may be released in any order, and the table does not
// show acquisition order.
void noteReleased(const QNThreadMutex* m)
{
    HeldLock* h = heldEntry(m);
    if (h == NULL || --h->count != 0) {
        return;
    }
    *h = t_held[--t_heldCount];
}
#else
inline void forgetRank(const QNThreadMutex*) {}
inline void checkOrder(const QNThreadMutex*) {}
inline void noteAcquired(const QNThreadMutex*) {}
inline void noteReleased(const QNThreadMutex*) {}
#endif

}  // namespace

// Only the name pointer is stored, so the text must outlive the rank and any hold recorded with
// it; a string literal does.
void QNThreadMutexSetRank(QNThreadMutex* mutex, QNLockRank rank, const char* name)
{
#if !defined(NDEBUG)
    std::lock_guard<std::mutex> l(g_rankLock);
    if (rank == QNLOCK_RANK_NONE) {
        ranks().erase(mutex);
    } else {
        RankOf r = {(int)rank, name};
        ranks()[mutex] = r;
    }
#else
    (void)mutex;
    (void)rank;
    (void)name;
#endif
}

#if !defined(NDEBUG)
namespace {
thread_local const QNThreadMutex* t_listenersAllowedUnder = NULL;
thread_local bool t_listenerCheckOff = false;
}
#endif

// Applies to the calling thread alone.
void QNLockCheckListenersOff(bool off)
{
#if !defined(NDEBUG)
    t_listenerCheckOff = off;
#else
    (void)off;
#endif
}

// Exempts one mutex at a time for this thread. Callers can pass the returned value back later to
// restore the outer exemption when such scopes nest.
const QNThreadMutex* QNLockAllowListenersUnder(const QNThreadMutex* mutex)
{
#if !defined(NDEBUG)
    const QNThreadMutex* previous = t_listenersAllowedUnder;
    t_listenersAllowedUnder = mutex;
    return previous;
#else
    (void)mutex;
    return NULL;
#endif
}

void QNLockCheckNoneHeld(const char* call)
{
#if !defined(NDEBUG)
    for (unsigned i = 0; !t_listenerCheckOff && i < t_heldCount; ++i) {
        // Leaf-ranked locks and the one exempted mutex may be held during a listener call.
        // Unranked locks are not in the table and go unnoticed.
        if (t_held[i].rank.rank != QNLOCK_RANK_LEAF && t_held[i].mutex != t_listenersAllowedUnder) {
            fprintf(stderr, "listener called with a core lock held: %s while holding %s (rank %d)\n", call,
                    t_held[i].rank.name, t_held[i].rank.rank);
            abort();
        }
    }
#else
    (void)call;
#endif
}

int QNInitializeRecusiveLock(QNThreadMutex* mutex)
{
    // A new lock at the address of a freed ranked one starts unranked.
    forgetRank(mutex);
    return QNThreadMutexNativeInit(mutex);
}

int QNThreadMutexInit(QNThreadMutex* mutex)
{
    int ret = QNInitializeRecusiveLock(mutex);
    if (ret != 0) {
        QNDDS_LOG(QNLOG_ERROR, "QNInitialzeRecusiveLock failed(%d).", ret);
        return -1;
    }
    return 0;
}

void QNThreadMutexDestroy(QNThreadMutex* mutex)
{
    forgetRank(mutex);
    QNThreadMutexNativeDestroy(mutex);
}

int QNThreadMutexAcquire(QNThreadMutex* mutex)
{
    // Checked before blocking, so that a wrong order is reported even where the acquire itself
    // would deadlock.
    checkOrder(mutex);
    QNThreadMutexNativeAcquire(mutex);
    noteAcquired(mutex);
    return 0;
}

// The order is not checked here because the wait is bounded, but the lock is recorded and counts
// against later blocking acquires.
int QNThreadMutexAcquireWTime(QNThreadMutex* mutex, unsigned time)
{
    if (!QNThreadMutexNativeAcquireWTime(mutex, time)) {
        return -2;
    }
    noteAcquired(mutex);
    return 0;
}

// Success is 1 here, unlike the 0 of the other acquires.
int QNThreadMutexTryAcquire(QNThreadMutex* mutex)
{
    if (!QNThreadMutexNativeTryAcquire(mutex)) {
        return 0;
    }
    noteAcquired(mutex);
    return 1;
}

int QNThreadMutexRelease(QNThreadMutex* mutex)
{
    // Noted first, so nothing here uses the mutex once another thread can take it.
    noteReleased(mutex);
    QNThreadMutexNativeRelease(mutex);
    return 0;
}
