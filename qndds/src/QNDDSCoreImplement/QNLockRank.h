#ifndef QNDDS_QNLOCKRANK_H
#define QNDDS_QNLOCKRANK_H
/* The core's lock order, checked in debug builds: each core lock has a rank;
 * blocking on a lock of a lower rank while holding one of a higher rank
 * aborts with both names. Taking again a lock already held, a lock of an
 * equal rank, a try or a timed acquire is never refused. Unranked locks are
 * not looked at. */
#include "QNThreadMutex.h"

enum QNLockRank {
    QNLOCK_RANK_NONE = 0,
    QNLOCK_RANK_FACTORY = 1,
    QNLOCK_RANK_PARTICIPANT = 2,
    QNLOCK_RANK_ENTITY = 3, /* a publisher's or a subscriber's lock */
    QNLOCK_RANK_READER = 4, /* a reader's store lock */
    QNLOCK_RANK_ANNOUNCER = 5,
    QNLOCK_RANK_TIMER = 6,
    QNLOCK_RANK_LEAF = 7 /* the factory's participant table and QoS repository: nothing is taken under them */
};

/* Gives an initialised lock its rank and name; without effect in release builds. */
void QNThreadMutexSetRank(QNThreadMutex* mutex, QNLockRank rank, const char* name);

/* Before a call into a listener of the application: aborts in debug builds
 * when this thread holds any ranked lock but a leaf, naming what it was about
 * to call; without effect in release builds. */
void QNLockCheckNoneHeld(const char* call);
/* The one lock under which this thread calls listeners by design (the
 * subscriber's, in notify_datareaders), or null; what it replaces comes back. */
const QNThreadMutex* QNLockAllowListenersUnder(const QNThreadMutex* mutex);
/* Unit tests that drive a reader's intake directly under its locks, as no
 * thread of the core does, turn the check off for their own thread. */
void QNLockCheckListenersOff(bool off);

#endif /* QNDDS_QNLOCKRANK_H */
