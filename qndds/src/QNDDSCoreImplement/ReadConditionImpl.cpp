// Read and query conditions: trigger access and destruction.
#include "ReadConditionImpl.h"

#include "QNMemPool.h"

DDS_Boolean ReadConditionGetTriggerVal(ReadConditionImpl* self)
{
    return self != NULL && ConditionImplGetTriggerVal(&self->m_base);
}

void ReadConditionSetTriggerValue(ReadConditionImpl* self, DDS_Boolean value)
{
    if (self != NULL) {
        // Any nonzero value counts as true, so 2 triggers just as 1 does.
        ConditionImplSetTrigger(&self->m_base, value != 0);
    }
}

DataReaderImpl* ReadConditionGetDataReader(ReadConditionImpl* self)
{
    return self == NULL ? NULL : self->m_owner;
}

DDS_ReturnCode_t ReadConditionDestroy(ReadConditionImpl* self)
{
    if (self == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Detaching comes before any freeing, while the condition is still intact for whatever it is
    // attached to.
    ConditionImplDetachAll(&self->m_base);
    if (self->m_base.m_kind == QUERY_CONDITION_KIND) {
        // The cast holds because m_base is the first member of QueryConditionImpl; the kind tells
        // which of the two structs was allocated.
        QueryConditionImpl* q = (QueryConditionImpl*)self;
        QNDealloc(NULL, q->m_queryExp);
        q->m_queryExp = NULL;
        DDS_StringSeq_finalize(&q->m_queryPara);
    }
    QNDealloc(NULL, self);
    return DDS_RETCODE_OK;
}
