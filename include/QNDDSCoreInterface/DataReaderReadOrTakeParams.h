#ifndef QNDDS_DATAREADERREADORTAKEPARAMS_H
#define QNDDS_DATAREADERREADORTAKEPARAMS_H
/* One read or take request: the typed reader fills the inputs, the reader's
 * history the outputs (isLoan, dataPtrArray, dataCount). */
#include "InstanceHandle_t.h"
#include "QNDDSBasicTypes.h"
#include "SampleInfo.h"

typedef struct DataReaderReadOrTakeParams {
    DDS_Boolean isLoan;
    void** dataPtrArray;
    DDS_ULong dataCount;
    DDS_SampleInfoSeq* sampleInfos;
    DDS_Long dataSeqLen;
    DDS_Long dataSeqMaxLen;
    DDS_Boolean dataSeq_has_ownership;
    QN_INT8* dataSeqBuffer;
    DDS_ULong dataSize;
    DDS_ULong dataSeqBufferType; /* 0: elements in place; else pointers to them */
    DDS_Long maxSamples;         /* -1: no limit */
    const DDS_InstanceHandle_t* handle;
    DDS_Boolean isNext;
    DDS_ULong sampleMask;
    DDS_ULong viewMask;
    DDS_ULong instanceMask;
    DDS_Boolean isTake;
    void* userCondition; /* the application's condition object */
    void* readCondition; /* the core condition behind it */
} DataReaderReadOrTakeParams;

#endif /* QNDDS_DATAREADERREADORTAKEPARAMS_H */
