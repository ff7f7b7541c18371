#ifndef QNDDS_WAITSETIMPL_H
#define QNDDS_WAITSETIMPL_H
/* A wait set: gathers conditions and lets one thread block until one of them
 * triggers or the time-out passes. */
#include "ConditionImpl.h"
#include "Duration_t.h"
#include "QNSemaphore.h"

struct WaitSetImpl {
    ConditionImplNode* m_conditions; /* most recently attached first */
    QNSemaphore m_sema;              /* 0 at start, at most 1 */
    bool m_isBlocking;               /* the waiter sleeps on m_sema */
    bool m_inWait;                   /* a thread is inside WaitSetWait */
};

/* Lock of every condition and wait-set list, trigger value and blocking flag. */
void ConditionListLock(void);
void ConditionListUnlock(void);
/* Wakes the wait set when a thread sleeps on it; called with the list lock held. */
void WaitSetImplWakeLocked(WaitSetImpl* self);
/* Removes one wait set from a condition's list; called with the list lock held. */
bool WaitSetImplRemoveOwnerLocked(ConditionImpl* condition, WaitSetImpl* waitSet);
/* Removes one condition from a wait set's list; called with the list lock held. */
bool WaitSetImplRemoveConditionLocked(WaitSetImpl* waitSet, ConditionImpl* condition);

QNDDS_BEGIN_C
QNDDS_API WaitSetImpl* WaitSetNew(void);
QNDDS_API DDS_ReturnCode_t WaitSetDelete(WaitSetImpl* self);
QNDDS_API DDS_ReturnCode_t WaitSetAttachCondition(WaitSetImpl* self, ConditionImpl* condition);
QNDDS_API DDS_ReturnCode_t WaitSetDetachCondition(WaitSetImpl* self, ConditionImpl* condition);
QNDDS_API DDS_ReturnCode_t WaitSetWait(WaitSetImpl* self, ConditionImplSeq* active, const DDS_Duration_t* timeout);
QNDDS_API DDS_ReturnCode_t WaitSetGetConditions(WaitSetImpl* self, ConditionImplSeq* conditions);
QNDDS_END_C

#endif /* QNDDS_WAITSETIMPL_H */
