// Condition heads, status conditions and guard conditions.
#include "ConditionImpl.h"

#include <string.h>

#include "QNLog.h"
#include "QNMemPool.h"
#include "QNSequenceImpl.h"
#include "WaitSetImpl.h"

QNDDS_SEQUENCE_DEFINE_BYTES(ConditionImplSeq, ConditionImplPtr)
QNDDS_SEQUENCE_ASSIGN_DEFINE(ConditionImplSeq)

void ConditionImplInit(ConditionImpl* self, ConditionKind kind)
{
    self->m_kind = kind;
    self->m_trigerValue = false;
    self->m_owner = NULL;
    self->m_userObject = NULL;
    self->m_cleanUpFunc = NULL;
}

void ConditionImplDetachAll(ConditionImpl* self)
{
    ConditionListLock();
    while (self->m_owner != NULL) {
        WaitSetImpl* ws = self->m_owner->m_value;
        WaitSetImplRemoveConditionLocked(ws, self);
        WaitSetImplRemoveOwnerLocked(self, ws);
    }
    ConditionListUnlock();
}

// Called with the list lock held.
static void wakeOwners(ConditionImpl* self)
{
    for (WaitSetImplNode* n = self->m_owner; n != NULL; n = n->m_nextNode) {
        WaitSetImplWakeLocked(n->m_value);
    }
}

// The value changes only under the list lock, but is read without it: a
// sample's status update and a take each look at it, and the one process-wide
// lock was taken three times per received sample for a single flag.
void ConditionImplSetTrigger(ConditionImpl* self, bool value)
{
    // Unchanged, nothing to do: a wait set attached while the value was true
    // was woken then, and one attached before was woken when it became true.
    if (__atomic_load_n(&self->m_trigerValue, __ATOMIC_ACQUIRE) == value) {
        return;
    }
    ConditionListLock();
    __atomic_store_n(&self->m_trigerValue, value, __ATOMIC_RELEASE);
    if (value) {
        wakeOwners(self);
    }
    ConditionListUnlock();
}

DDS_Boolean ConditionImplGetTriggerVal(ConditionImpl* self)
{
    if (self == NULL) {
        return false;
    }
    return __atomic_load_n(&self->m_trigerValue, __ATOMIC_ACQUIRE);
}

StatusConditionImpl* StatusConditionImplInit(StatusConditionImpl* self)
{
    ConditionImplInit(&self->m_base, STATUS_CONDITION_KIND);
    self->m_enabledStatus = 0;
    self->m_owner = NULL;
    return self;
}

void StatusConditionImplDestroy(StatusConditionImpl* self)
{
    if (self != NULL) {
        ConditionImplDetachAll(&self->m_base);
    }
}

DDS_Boolean StatusConditionGetTriggerVal(StatusConditionImpl* self)
{
    return self != NULL && ConditionImplGetTriggerVal(&self->m_base);
}

DDS_ReturnCode_t StatusConditionSetEnabledStatuses(StatusConditionImpl* self, QN_UINT32 mask)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    __atomic_store_n(&self->m_enabledStatus, mask, __ATOMIC_RELAXED);
    return DDS_RETCODE_OK;
}

QN_UINT32 StatusConditionGetEnabledStatuses(StatusConditionImpl* self)
{
    return self == NULL ? 0 : __atomic_load_n(&self->m_enabledStatus, __ATOMIC_RELAXED);
}

EntityImpl* StatusConditionGetEntity(StatusConditionImpl* self)
{
    return self == NULL ? NULL : self->m_owner;
}

DDS_Boolean StatusConditionImplSetStatus(StatusConditionImpl* self, QN_UINT32 bits)
{
    // The common case, no enabled bit, costs a mask test and no lock.
    if ((bits & __atomic_load_n(&self->m_enabledStatus, __ATOMIC_RELAXED)) == 0) {
        return ConditionImplGetTriggerVal(&self->m_base);
    }
    ConditionImplSetTrigger(&self->m_base, true);
    return true;
}

void StatusConditionImplResetTrigger(StatusConditionImpl* self)
{
    ConditionListLock();
    __atomic_store_n(&self->m_base.m_trigerValue, false, __ATOMIC_RELEASE);
    ConditionListUnlock();
}

GuardConditionImpl* GuardConditionNew(void)
{
    GuardConditionImpl* g = (GuardConditionImpl*)QNMalloc(NULL, sizeof(GuardConditionImpl));
    if (g == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "malloc for GuardConditionImpl failed.");
        return NULL;
    }
    ConditionImplInit(&g->m_base, GUARD_CONDITION_KIND);
    return g;
}

void GuardConditionDelete(GuardConditionImpl* self)
{
    if (self == NULL) {
        return;
    }
    ConditionImplDetachAll(&self->m_base);
    QNDealloc(NULL, self);
}

DDS_Boolean GuardConditionGetTriggerVal(GuardConditionImpl* self)
{
    return self != NULL && ConditionImplGetTriggerVal(&self->m_base);
}

DDS_ReturnCode_t GuardConditionSetTriggerVal(GuardConditionImpl* self, DDS_Boolean value)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    ConditionImplSetTrigger(&self->m_base, value != 0);
    return DDS_RETCODE_OK;
}
