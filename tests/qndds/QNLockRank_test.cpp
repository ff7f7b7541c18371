// The debug-build lock-order checker: a lower rank taken under a higher one
// aborts with both names; what cannot deadlock passes.
#include <gtest/gtest.h>

#include "QNLockRank.h"

namespace {

// Ties a ranked mutex to a scope. The rank is set after the init and before any take, so no lock
// is ever held unranked.
struct Ranked {
    QNThreadMutex m;
    Ranked(QNLockRank rank, const char* name)
    {
        QNThreadMutexInit(&m);
        QNThreadMutexSetRank(&m, rank, name);
    }
    ~Ranked() { QNThreadMutexDestroy(&m); }
};

#if !defined(NDEBUG)
TEST(QNLockRankDeathTest, LowerRankUnderAHigherOneAbortsWithBothNames)
{
    // In this style the child process runs the test binary again from the start instead of going
    // on from a fork, which also works when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        QNLockRank held;
        const char* heldName;
        QNLockRank taken;
        const char* takenName;
        const char* message;
    };
    // The messages are regular expressions, hence the escaped brackets. The second case has
    // neighbouring ranks, 3 under 4, so a difference of one is enough to abort.
    const Case cases[] = {
        {QNLOCK_RANK_TIMER, "timer lock", QNLOCK_RANK_PARTICIPANT, "participant lock",
         "taking participant lock \\(rank 2\\) while holding timer lock \\(rank 6\\)"},
        {QNLOCK_RANK_READER, "reader store lock", QNLOCK_RANK_ENTITY, "subscriber lock",
         "taking subscriber lock \\(rank 3\\) while holding reader store lock \\(rank 4\\)"},
    };
    for (const Case& c : cases) {
        // The mutexes are made and taken inside the statement, so only the child process ever
        // holds them.
        EXPECT_DEATH(
            {
                Ranked held(c.held, c.heldName);
                Ranked taken(c.taken, c.takenName);
                QNThreadMutexAcquire(&held.m);
                QNThreadMutexAcquire(&taken.m);
            },
            c.message);
    }
}
#endif

TEST(QNLockRank, OrderedNestedRecursiveEqualAndTriedTakesPass)
{
    Ranked factory(QNLOCK_RANK_FACTORY, "factory lock");
    Ranked dp(QNLOCK_RANK_PARTICIPANT, "participant lock");
    Ranked pub(QNLOCK_RANK_ENTITY, "publisher lock");
    Ranked sub(QNLOCK_RANK_ENTITY, "subscriber lock");
    Ranked store(QNLOCK_RANK_READER, "reader store lock");
    QNThreadMutex plain;
    QNThreadMutexInit(&plain);
    QNThreadMutexAcquire(&factory.m);
    QNThreadMutexAcquire(&dp.m);
    QNThreadMutexAcquire(&pub.m);
    QNThreadMutexAcquire(&sub.m);               // an equal rank
    QNThreadMutexAcquire(&store.m);
    // Rank 2 under rank 4 would abort for a new lock. It passes because this thread already holds
    // this one and cannot wait for itself.
    QNThreadMutexAcquire(&dp.m);                // again, already held
    // The try returns 1 for success and the timed take returns 0. After both of them the factory
    // lock is held three times.
    EXPECT_EQ(1, QNThreadMutexTryAcquire(&factory.m));  // a try cannot deadlock
    EXPECT_EQ(0, QNThreadMutexAcquireWTime(&factory.m, 10));
    QNThreadMutexAcquire(&plain);               // unranked
    QNThreadMutexRelease(&plain);
    // These two releases undo the try and the timed take; the last release undoes the first take.
    // Locks are let go in another order than they were taken, so the checker may not assume a
    // stack.
    QNThreadMutexRelease(&factory.m);
    QNThreadMutexRelease(&factory.m);
    QNThreadMutexRelease(&dp.m);
    QNThreadMutexRelease(&store.m);
    QNThreadMutexRelease(&sub.m);
    QNThreadMutexRelease(&pub.m);
    QNThreadMutexRelease(&dp.m);
    QNThreadMutexRelease(&factory.m);
    // Everything let go: the order starts afresh.
    QNThreadMutexAcquire(&pub.m);
    QNThreadMutexRelease(&pub.m);
    // The factory rank is below the publisher's, so an entry left behind for the publisher lock
    // would make a debug build abort here.
    QNThreadMutexAcquire(&factory.m);
    QNThreadMutexRelease(&factory.m);
    QNThreadMutexDestroy(&plain);
}

}  // namespace
