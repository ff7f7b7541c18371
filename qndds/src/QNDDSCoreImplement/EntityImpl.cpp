// The common part of every entity.
#include "EntityImpl.h"

#include <string.h>

// Sets up and tears down the state entities have in common and answers queries on it; the embedded
// status condition points back at its entity, so an initialised entity must stay at its address.
EntityImpl* EntityImplInit(EntityImpl* self)
{
    self->m_enabled = NOT_ENABLED;
    memset(&self->m_handle, 0, sizeof(self->m_handle));
    StatusConditionImplInit(&self->m_statusCondition);
    self->m_statusCondition.m_owner = self;
    self->m_statusMask = 0;
    self->m_userObject = NULL;
    self->m_cleanUpFunc = NULL;
    return self;
}

void EntityImplDestroy(EntityImpl* self)
{
    if (self != NULL) {
        StatusConditionImplDestroy(&self->m_statusCondition);
    }
}

DDS_InstanceHandle_t EntityGetInstanceHandle(const EntityImpl* self)
{
    return self->m_handle;
}

StatusConditionImpl* EntityGetStatusCondition(EntityImpl* self)
{
    return self == NULL ? NULL : &self->m_statusCondition;
}

QN_UINT16 EntityGetStatusChanges(const EntityImpl* self)
{
    // A relaxed load reads the mask whole but orders no other memory; null reads as no changes.
    return self == NULL ? 0 : __atomic_load_n(&self->m_statusMask, __ATOMIC_RELAXED);
}
