// Wait sets: attach, detach, wait and list, safe against triggers and list
// changes from other threads.
#include "WaitSetImpl.h"

#include <pthread.h>
#include <time.h>

#include "QNLog.h"
#include "QNMemPool.h"

// One lock for all wait sets and conditions. It guards both directions of the links (m_conditions
// and m_owner) and the flags m_isBlocking and m_inWait, so a pair of links changes in one hold.
// Functions named Locked expect the caller to hold it; the others take it themselves and must not
// be called with it held.
static pthread_mutex_t s_conditionListLock = PTHREAD_MUTEX_INITIALIZER;

void ConditionListLock(void)
{
    pthread_mutex_lock(&s_conditionListLock);
}

void ConditionListUnlock(void)
{
    pthread_mutex_unlock(&s_conditionListLock);
}

// Posts only for a thread that has announced it is going to sleep. A waiter that has not got that
// far sees the trigger in its own scan, so no post is needed.
void WaitSetImplWakeLocked(WaitSetImpl* self)
{
    if (self->m_isBlocking) {
        QNSemaphorePost(&self->m_sema);
    }
}

// Walks the links rather than the nodes, so the head and a middle node are unlinked the same way.
// It removes one half of the pair; the wait set's own node is the caller's task.
bool WaitSetImplRemoveOwnerLocked(ConditionImpl* condition, WaitSetImpl* waitSet)
{
    for (WaitSetImplNode** p = &condition->m_owner; *p != NULL; p = &(*p)->m_nextNode) {
        if ((*p)->m_value == waitSet) {
            WaitSetImplNode* n = *p;
            *p = n->m_nextNode;
            QNDealloc(NULL, n);
            return true;
        }
    }
    return false;
}

// The other half of the pair, from the wait set's side; false means the condition was not
// attached.
bool WaitSetImplRemoveConditionLocked(WaitSetImpl* waitSet, ConditionImpl* condition)
{
    for (ConditionImplNode** p = &waitSet->m_conditions; *p != NULL; p = &(*p)->m_nextNode) {
        if ((*p)->m_value == condition) {
            ConditionImplNode* n = *p;
            *p = n->m_nextNode;
            QNDealloc(NULL, n);
            return true;
        }
    }
    return false;
}

WaitSetImpl* WaitSetNew(void)
{
    WaitSetImpl* ws = (WaitSetImpl*)QNMalloc(NULL, sizeof(WaitSetImpl));
    if (ws == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "malloc for WaitSetImpl failed.");
        return NULL;
    }
    ws->m_conditions = NULL;
    ws->m_isBlocking = false;
    ws->m_inWait = false;
    if (QNSemaphoreInit(&ws->m_sema, 0, 1, NULL, true) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "initial WaitSetImpl semaphore failed.");
        QNDealloc(NULL, ws);
        return NULL;
    }
    return ws;
}

DDS_ReturnCode_t WaitSetDelete(WaitSetImpl* self)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    QNSemaphoreDestroy(&self->m_sema);
    ConditionListLock();
    while (self->m_conditions != NULL) {
        ConditionImplNode* n = self->m_conditions;
        self->m_conditions = n->m_nextNode;
        // Takes the wait set out of the condition's owner list, which would otherwise keep a
        // pointer to freed memory. The conditions themselves are not freed.
        WaitSetImplRemoveOwnerLocked(n->m_value, self);
        QNDealloc(NULL, n);
    }
    ConditionListUnlock();
    QNDealloc(NULL, self);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t WaitSetAttachCondition(WaitSetImpl* self, ConditionImpl* condition)
{
    if (self == NULL || condition == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Allocated before locking: the list lock stays short.
    ConditionImplNode* cn = (ConditionImplNode*)QNMalloc(NULL, sizeof(ConditionImplNode));
    WaitSetImplNode* wn = (WaitSetImplNode*)QNMalloc(NULL, sizeof(WaitSetImplNode));
    if (cn == NULL || wn == NULL) {
        QNDealloc(NULL, cn);
        QNDealloc(NULL, wn);
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    ConditionListLock();
    // Attaching twice succeeds without a second link, so one detach is always enough; the unused
    // nodes are given back.
    for (ConditionImplNode* n = self->m_conditions; n != NULL; n = n->m_nextNode) {
        if (n->m_value == condition) {
            ConditionListUnlock();
            QNDealloc(NULL, cn);
            QNDealloc(NULL, wn);
            return DDS_RETCODE_OK;
        }
    }
    cn->m_value = condition;
    cn->m_nextNode = self->m_conditions;
    self->m_conditions = cn;
    wn->m_value = self;
    wn->m_nextNode = condition->m_owner;
    condition->m_owner = wn;
    // A condition that is already triggered may bring no further trigger, so a thread asleep in
    // this wait set has to be woken here to scan again.
    if (condition->m_trigerValue) {
        WaitSetImplWakeLocked(self);
    }
    ConditionListUnlock();
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t WaitSetDetachCondition(WaitSetImpl* self, ConditionImpl* condition)
{
    if (self == NULL || condition == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    ConditionListLock();
    if (!WaitSetImplRemoveConditionLocked(self, condition)) {
        ConditionListUnlock();
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    // The result is not needed: attach adds both links in one hold, so the owner link exists
    // whenever the first removal succeeded.
    WaitSetImplRemoveOwnerLocked(condition, self);
    ConditionListUnlock();
    return DDS_RETCODE_OK;
}

// Appends with the growth rule of condition lists; OK, BAD_PARAMETER or ERROR.
static DDS_ReturnCode_t appendGrowing(ConditionImplSeq* seq, ConditionImpl* c)
{
    DDS_ULong len = ConditionImplSeq_get_length(seq);
    DDS_ULong max = ConditionImplSeq_get_maximum(seq);
    // A full list doubles its maximum: 0, 1, 2, 4, 8. A sequence that does not own its buffer
    // cannot be grown, and that counts as the caller's bad parameter.
    if (len == max) {
        if (!ConditionImplSeq_has_ownership(seq)) {
            return DDS_RETCODE_BAD_PARAMETER;
        }
        DDS_ULong newMax = max == 0 ? 1 : max * 2;
        if (!ConditionImplSeq_set_maximum(seq, newMax)) {
            QNDDS_LOG(QNLOG_ERROR, "ConditionImplSeq_set_maximum(%u) failed.", (unsigned)newMax);
            return DDS_RETCODE_ERROR;
        }
    }
    if (!ConditionImplSeq_append(seq, &c)) {
        QNDDS_LOG(QNLOG_ERROR, "ConditionImplSeq_append(%u %u) failed.", (unsigned)len,
                  (unsigned)ConditionImplSeq_get_maximum(seq));
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Monotonic time, so setting the system clock neither shortens nor prolongs a wait.
static QN_INT64 monotonicNs()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (QN_INT64)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Alternates between a scan under the lock and a sleep without it, until a scan finds triggered
// conditions, the time is up or an error occurs. Each way out after entry clears m_inWait;
// otherwise later waits would be refused.
DDS_ReturnCode_t WaitSetWait(WaitSetImpl* self, ConditionImplSeq* active, const DDS_Duration_t* timeout)
{
    if (self == NULL || active == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    ConditionListLock();
    // Entry claims the wait set, so two threads entering together cannot both block.
    if (self->m_inWait) {
        ConditionListUnlock();
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    if (timeout == NULL) {
        ConditionListUnlock();
        return DDS_RETCODE_BAD_PARAMETER;
    }
    self->m_inWait = true;
    ConditionListUnlock();

    DDS_ReturnCode_t result = DDS_RETCODE_ERROR; /* nothing found yet */
    // Negative seconds count as zero, which makes the wait a poll. Widening before the
    // multiplication keeps large values from overflowing; 1 s and 500000000 ns give 1500000000 ns
    // and 1500 ms.
    QN_INT64 remainingNs = timeout->sec < 0 ? 0 : (QN_INT64)timeout->sec * 1000000000LL + timeout->nanosec;
    QN_INT64 remainingMs = timeout->sec < 0 ? 0 : (QN_INT64)timeout->sec * 1000LL + timeout->nanosec / 1000000;
    const QN_INT64 deadline = monotonicNs() + remainingNs;
    for (;;) {
        ConditionListLock();
        for (ConditionImplNode* n = self->m_conditions; n != NULL; n = n->m_nextNode) {
            if (!n->m_value->m_trigerValue) {
                continue;
            }
            DDS_ReturnCode_t r = appendGrowing(active, n->m_value);
            if (r != DDS_RETCODE_OK) {
                self->m_inWait = false;
                ConditionListUnlock();
                return r;
            }
            result = DDS_RETCODE_OK;
        }
        // A timeout from the previous round is returned only after one more scan, so a condition
        // triggered just as the time ran out still gives OK.
        if (result == DDS_RETCODE_OK || result == DDS_RETCODE_TIMEOUT) {
            self->m_inWait = false;
            ConditionListUnlock();
            return result;
        }
        // Set in the same hold as the scan: a trigger after it posts the semaphore.
        self->m_isBlocking = true;
        ConditionListUnlock();

        const QN_INT64 ms = remainingMs < 0 ? 0 : remainingMs;
        bool failed = false;
        // The timed call takes 32 bits of milliseconds, and a larger value would be cut short by
        // the cast. An infinite duration (sec 0x7FFFFFFF) is over 2147483647000 ms and so waits
        // without a limit.
        if (ms > (QN_INT64)0xFFFFFFFFLL) {
            failed = QNSemaphoreTake(&self->m_sema) != SEMA_SUCCESSED;
        } else {
            SemaReturnCode r = QNSemaphoreTakeWTime(&self->m_sema, (unsigned)ms);
            if (r == SEMA_OUT_OF_TIME) {
                result = DDS_RETCODE_TIMEOUT;
            } else if (r != SEMA_SUCCESSED) {
                failed = true;
            }
            // A wake-up need not end the wait, as the trigger may be gone by the next scan. The
            // rest is therefore measured against the fixed deadline: of 1500 ms, a wake-up after
            // 600 ms leaves about 900, not 1500 again.
            QN_INT64 left = deadline - monotonicNs();
            remainingMs = left <= 0 ? 0 : left / 1000000;
        }
        ConditionListLock();
        // Cleared under the lock, so triggers that come later do not post for a thread that is
        // already awake.
        self->m_isBlocking = false;
        if (failed) {
            self->m_inWait = false;
            ConditionListUnlock();
            return DDS_RETCODE_ERROR;
        }
        ConditionListUnlock();
    }
}

// Lists the attached conditions whether triggered or not, the latest attached first, since attach
// inserts at the head. On failure the sequence keeps the entries appended so far.
DDS_ReturnCode_t WaitSetGetConditions(WaitSetImpl* self, ConditionImplSeq* conditions)
{
    if (self == NULL || conditions == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    ConditionListLock();
    ConditionImplSeq_set_length(conditions, 0);
    for (ConditionImplNode* n = self->m_conditions; n != NULL; n = n->m_nextNode) {
        DDS_ReturnCode_t r = appendGrowing(conditions, n->m_value);
        if (r != DDS_RETCODE_OK) {
            ConditionListUnlock();
            return r;
        }
    }
    ConditionListUnlock();
    return DDS_RETCODE_OK;
}
