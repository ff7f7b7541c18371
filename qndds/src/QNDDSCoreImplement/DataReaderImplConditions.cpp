// A reader's read and query conditions: creation, deletion, and the trigger
// values kept in line with the store. Callers of the trigger update hold the
// reader's store lock.
#include <string.h>

#include "DataReaderImplRead.h"
#include "QNDDSEntitySeams.h"
#include "QNMemPool.h"
#include "SubscriberImpl.h"

static ReadConditionImpl* newCondition(DataReaderImpl* dr, size_t size, ConditionKind kind, QN_UINT32 sampleMask,
                                       QN_UINT32 viewMask, QN_UINT32 instanceMask)
{
    ReadConditionImpl* c = (ReadConditionImpl*)QNMalloc(NULL, (unsigned)size);
    if (c == NULL) {
        return NULL;
    }
    memset((void*)c, 0, size);
    ConditionImplInit(&c->m_base, kind);
    c->m_sampleMask = sampleMask;
    c->m_viewMask = viewMask;
    c->m_instanceMask = instanceMask;
    c->m_owner = dr;
    return c;
}

ReadConditionImpl* DataReaderImplCreateReadCondition(DataReaderImpl* dr, DDS_SampleStateMask sampleMask,
                                                     DDS_ViewStateMask viewMask, DDS_InstanceStateMask instanceMask)
{
    if (dr == NULL || dr->m_parent == NULL || dr->m_readConditions == NULL) {
        return NULL;
    }
    DataReaderImplLockStore(dr);
    ReadConditionImpl* c =
        newCondition(dr, sizeof(ReadConditionImpl), READ_CONDITION_KIND, sampleMask, viewMask, instanceMask);
    if (c == NULL) {
        DataReaderImplUnlockStore(dr);
        DR_LOG(QNLOG_ERROR, "malloc for ReadCondition failed.");
        return NULL;
    }
    dr->m_readConditions->insert(c);
    DataReaderImplSetReadConditonTriggerValue(dr);
    DataReaderImplUnlockStore(dr);
    return c;
}

QueryConditionImpl* DataReaderImplCreateQueryCondition(DataReaderImpl* dr, DDS_SampleStateMask sampleMask,
                                                       DDS_ViewStateMask viewMask,
                                                       DDS_InstanceStateMask instanceMask, const char* expression,
                                                       const DDS_StringSeq* parameters)
{
    if (dr == NULL || dr->m_parent == NULL || dr->m_readConditions == NULL) {
        return NULL;
    }
    DataReaderImplLockStore(dr);
    QueryConditionImpl* q = (QueryConditionImpl*)newCondition(dr, sizeof(QueryConditionImpl), QUERY_CONDITION_KIND,
                                                              sampleMask, viewMask, instanceMask);
    const size_t len = expression != NULL ? strlen(expression) : 0;
    char* text = q != NULL ? (char*)QNMalloc(NULL, (unsigned)len + 1) : NULL;
    if (text == NULL) {
        QNDealloc(NULL, q);
        DataReaderImplUnlockStore(dr);
        DR_LOG(QNLOG_ERROR, "malloc for ReadCondition failed.");
        return NULL;
    }
    memcpy(text, expression != NULL ? expression : "", len + 1);
    q->m_queryExp = text;
    DDS_StringSeq_initialize(&q->m_queryPara);
    if (parameters != NULL && DDS_StringSeq_copy(&q->m_queryPara, parameters) == NULL) {
        ReadConditionDestroy(&q->m_base);
        DataReaderImplUnlockStore(dr);
        DR_LOG(QNLOG_ERROR, "malloc for ReadCondition failed.");
        return NULL;
    }
    dr->m_readConditions->insert(&q->m_base);
    DataReaderImplUnlockStore(dr);
    return q;
}

DDS_ReturnCode_t DataReaderImplDeleteReadCondition(DataReaderImpl* dr, ReadConditionImpl* c)
{
    if (dr == NULL || c == NULL || dr->m_parent == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (c->m_owner != dr) {
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    DataReaderImplLockStore(dr);
    DDS_ReturnCode_t r = DDS_RETCODE_PRECONDITION_NOT_MET;
    ConditionSet::iterator it = dr->m_readConditions->find(c);
    if (it != dr->m_readConditions->end()) {
        dr->m_readConditions->erase(it);
        ReadConditionDestroy(c);
        r = DDS_RETCODE_OK;
    }
    DataReaderImplUnlockStore(dr);
    return r;
}

DDS_ReturnCode_t DataReaderImplDeleteContainedEntities(DataReaderImpl* dr)
{
    if (dr == NULL || dr->m_readConditions == NULL) {
        return DDS_RETCODE_OK;
    }
    DataReaderImplLockStore(dr);
    while (!dr->m_readConditions->empty()) {
        ReadConditionImpl* c = *dr->m_readConditions->begin();
        dr->m_readConditions->erase(dr->m_readConditions->begin());
        if (c->m_base.m_cleanUpFunc != NULL) {
            c->m_base.m_cleanUpFunc(c->m_base.m_userObject);
        }
        ReadConditionDestroy(c);
    }
    DataReaderImplUnlockStore(dr);
    return DDS_RETCODE_OK;
}

void DataReaderImplSetReadConditonTriggerValue(DataReaderImpl* dr)
{
    if (dr->m_readConditions == NULL || dr->m_readConditions->empty()) {
        return;
    }
    for (ConditionSet::iterator it = dr->m_readConditions->begin(); it != dr->m_readConditions->end(); ++it) {
        ReadConditionImpl* c = *it;
        if (c->m_base.m_kind == READ_CONDITION_KIND) {
            const bool v = DataReaderImplContainsData(dr, c->m_sampleMask, c->m_viewMask, c->m_instanceMask);
            ReadConditionSetTriggerValue(c, v ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
        }
    }
}
