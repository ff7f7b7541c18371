#ifndef QNDDS_CONDITIONIMPL_H
#define QNDDS_CONDITIONIMPL_H
/* Conditions: a common head with the trigger value and the wait sets it is
 * attached to; status conditions (embedded in every entity) and guard
 * conditions. Read and query conditions extend the head in ReadConditionImpl.
 *
 * One process-wide lock (ConditionListLock) guards every condition's trigger
 * value and wait-set list and every wait set's condition list and blocking
 * flag. It is a leaf lock: nothing else is taken while it is held, so triggers
 * may be raised under any entity lock. */
#include "QNDDSBasicTypes.h"
#include "QNSequence.h"

struct WaitSetImpl;
struct EntityImpl;
struct ConditionImpl;

typedef enum ConditionKind {
    STATUS_CONDITION_KIND = 0,
    GUARD_CONDITION_KIND = 1,
    READ_CONDITION_KIND = 2,
    QUERY_CONDITION_KIND = 3,
    UNKNOWN_CONDITION_KIND = 4
} ConditionKind;

typedef QN_INT32 (*ConditionCleanUpFunc)(void* userObject);

typedef struct WaitSetImplNode {
    WaitSetImpl* m_value;
    struct WaitSetImplNode* m_nextNode;
} WaitSetImplNode;

typedef struct ConditionImplNode {
    ConditionImpl* m_value;
    struct ConditionImplNode* m_nextNode;
} ConditionImplNode;

struct ConditionImpl {
    ConditionKind m_kind;
    bool m_trigerValue;
    WaitSetImplNode* m_owner; /* wait sets, most recently attached first */
    void* m_userObject;
    ConditionCleanUpFunc m_cleanUpFunc;
};

struct StatusConditionImpl {
    ConditionImpl m_base;
    QN_UINT32 m_enabledStatus;
    EntityImpl* m_owner;
};

struct GuardConditionImpl {
    ConditionImpl m_base;
};

typedef ConditionImpl* ConditionImplPtr;
QNDDS_SEQUENCE_PLAIN_RECORD(ConditionImplSeq, ConditionImplPtr)
QNDDS_BEGIN_C
QNDDS_SEQUENCE_OPS(ConditionImplSeq, ConditionImplPtr)
QNDDS_END_C

/* Sets up a condition head of the given kind: not triggered, no wait sets. */
void ConditionImplInit(ConditionImpl* self, ConditionKind kind);
/* Detaches the condition from every wait set it is attached to. */
void ConditionImplDetachAll(ConditionImpl* self);
/* Stores the trigger; a true value wakes every blocked wait set it is attached to. */
void ConditionImplSetTrigger(ConditionImpl* self, bool value);

QNDDS_BEGIN_C
QNDDS_API DDS_Boolean ConditionImplGetTriggerVal(ConditionImpl* self);

QNDDS_API StatusConditionImpl* StatusConditionImplInit(StatusConditionImpl* self);
QNDDS_API void StatusConditionImplDestroy(StatusConditionImpl* self);
QNDDS_API DDS_Boolean StatusConditionGetTriggerVal(StatusConditionImpl* self);
QNDDS_API DDS_ReturnCode_t StatusConditionSetEnabledStatuses(StatusConditionImpl* self, QN_UINT32 mask);
QNDDS_API QN_UINT32 StatusConditionGetEnabledStatuses(StatusConditionImpl* self);
QNDDS_API EntityImpl* StatusConditionGetEntity(StatusConditionImpl* self);
/* Raises the trigger when one of the bits is enabled; the trigger value. */
QNDDS_API DDS_Boolean StatusConditionImplSetStatus(StatusConditionImpl* self, QN_UINT32 bits);
/* Clears the trigger (the entity's status getters, once no enabled status stays changed). */
QNDDS_API void StatusConditionImplResetTrigger(StatusConditionImpl* self);

QNDDS_API GuardConditionImpl* GuardConditionNew(void);
QNDDS_API void GuardConditionDelete(GuardConditionImpl* self);
QNDDS_API DDS_Boolean GuardConditionGetTriggerVal(GuardConditionImpl* self);
QNDDS_API DDS_ReturnCode_t GuardConditionSetTriggerVal(GuardConditionImpl* self, DDS_Boolean value);
QNDDS_END_C

#endif /* QNDDS_CONDITIONIMPL_H */
