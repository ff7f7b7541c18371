#ifndef QNDDS_READCONDITIONIMPL_H
#define QNDDS_READCONDITIONIMPL_H
/* Read and query conditions of a data reader; the reader creates them and
 * sets their trigger from its sample states. */
#include "ConditionImpl.h"
#include "QNBuiltinTypes.h"

struct DataReaderImpl;

struct ReadConditionImpl {
    ConditionImpl m_base;
    QN_UINT32 m_sampleMask;
    QN_UINT32 m_viewMask;
    QN_UINT32 m_instanceMask;
    DataReaderImpl* m_owner;
};

struct QueryConditionImpl {
    ReadConditionImpl m_base;
    char* m_queryExp; /* owned, from the process-wide pool */
    DDS_StringSeq m_queryPara;
};

QNDDS_BEGIN_C
QNDDS_API DDS_Boolean ReadConditionGetTriggerVal(ReadConditionImpl* self);
QNDDS_API void ReadConditionSetTriggerValue(ReadConditionImpl* self, DDS_Boolean value);
QNDDS_API DataReaderImpl* ReadConditionGetDataReader(ReadConditionImpl* self);
/* Detaches and frees a read or query condition (allocated from the process-wide pool); 0. */
QNDDS_API DDS_ReturnCode_t ReadConditionDestroy(ReadConditionImpl* self);
QNDDS_END_C

#endif /* QNDDS_READCONDITIONIMPL_H */
