#ifndef QNDDS_ENTITYIMPL_H
#define QNDDS_ENTITYIMPL_H
/* The common part of every entity: enable state, instance handle, status
 * condition, changed-status mask and the object of the layer above. */
#include "ConditionImpl.h"
#include "InstanceHandle_t.h"

typedef enum EntityEnableStatus {
    NOT_ENABLED = 0,
    ENABIEING = 1, /* being enabled */
    ENABLED = 2
} EntityEnableStatus;

typedef QN_INT32 (*EntityCleanUpFunc)(void* userObject);

struct EntityImpl {
    EntityEnableStatus m_enabled;
    DDS_InstanceHandle_t m_handle;
    StatusConditionImpl m_statusCondition;
    QN_UINT16 m_statusMask;
    void* m_userObject;
    EntityCleanUpFunc m_cleanUpFunc;
};

/* A reader's or writer's listener calls recorded for when no core lock is
 * held and not yet ended, the thread making one now (null when none) and
 * the statuses of the calls due when it ends; under the listener-call lock
 * (DataReaderImplNotify.cpp). */
struct ListenerNotices {
    QN_UINT32 pending;
    const void* owner;
    QN_UINT32 again;
    /* Matched and liveliness-changed statuses as each change left them: their
     * deferred calls are made one per change, as each names its one peer.
     * Changes past the last note fold into one call (folded). */
    QN_UINT32 noteCount;
    QN_UINT32 folded;
    struct {
        QN_UINT32 kind;
        QN_UINT8 status[40];
    } notes[16];
};

QNDDS_BEGIN_C
QNDDS_API EntityImpl* EntityImplInit(EntityImpl* self);
QNDDS_API void EntityImplDestroy(EntityImpl* self);
QNDDS_API DDS_InstanceHandle_t EntityGetInstanceHandle(const EntityImpl* self);
QNDDS_API StatusConditionImpl* EntityGetStatusCondition(EntityImpl* self);
QNDDS_API QN_UINT16 EntityGetStatusChanges(const EntityImpl* self);
QNDDS_END_C

#endif /* QNDDS_ENTITYIMPL_H */
