/*
 * Declares the application's calls on one reader: samples leave the store through the read and
 * take calls, and instances and conditions are handled beside them. Each function is a free
 * function that gets the reader as its first argument, so all state between calls lives in the
 * reader or in the objects passed in. Sample, view and instance state masks appear in both the
 * condition creators and the instance query.
 */
#ifndef QNDDS_DATAREADERIMPLREAD_H
#define QNDDS_DATAREADERIMPLREAD_H
/* The application side of a reader's store: read and take with copies or
 * loans, instance queries, and the reader's read and query conditions. */
#include "DataReaderImpl.h"
#include "DataReaderReadOrTakeParams.h"
#include "ReadConditionImpl.h"

/* The three masks are the same 32-bit type under different names, so the compiler does not notice
   swapped arguments; keep the order sample, view, instance. */
typedef QN_UINT32 DDS_SampleStateMask;
typedef QN_UINT32 DDS_ViewStateMask;
typedef QN_UINT32 DDS_InstanceStateMask;

/* Each takes the reader's store lock (recursive, so listeners may call them). */
DDS_ReturnCode_t DataReaderImplReadOrTake(DataReaderImpl* reader, DataReaderReadOrTakeParams* params);
DDS_ReturnCode_t DataReaderImplReadOrTakeNoKey(DataReaderImpl* reader, DataReaderReadOrTakeParams* params);
DDS_ReturnCode_t DataReaderImplReadOrTakeNextSample(DataReaderImpl* reader, void* sample, DDS_SampleInfo* info,
                                                    bool isTake);
DDS_ReturnCode_t DataReaderImplReturnLoan(DataReaderImpl* reader, void** dataBuffer, QN_INT32 dataMax,
                                          DDS_SampleInfoSeq* infos);
DDS_ReturnCode_t DataReaderImplLoanRecvBuffer(DataReaderImpl* reader, DDS_SampleInfo* info);
DDS_ReturnCode_t DataReaderImplReturnRecvBuffer(DataReaderImpl* reader, DDS_SampleInfo* info);
/* Reports success as a bool, unlike the neighbouring calls with their DDS return codes, so the two
   results must not be mixed in one check. */
bool DataReaderCopySample(DataReaderImpl* reader, void* dst, const void* src);
DDS_ReturnCode_t DataReaderImplGetKeyValue(DataReaderImpl* reader, void* keyHolder,
                                           const DDS_InstanceHandle_t* handle);
/* The result is a handle and not a return code, so a caller has to look at the handle itself to
   learn whether an instance was found. */
DDS_InstanceHandle_t DataReaderImplLookupInstance(DataReaderImpl* reader, const void* sample);
DDS_ReturnCode_t DataReaderImplGetDataInstance(DataReaderImpl* reader, DDS_InstanceHandleSeq* handles,
                                               DDS_SampleStateMask sampleMask, DDS_ViewStateMask viewMask,
                                               DDS_InstanceStateMask instanceMask);
DDS_ReturnCode_t DataReaderImplRecordData(DataReaderImpl* reader, DDS_SampleInfoSeq* infos, bool finish);

ReadConditionImpl* DataReaderImplCreateReadCondition(DataReaderImpl* reader, DDS_SampleStateMask sampleMask,
                                                     DDS_ViewStateMask viewMask, DDS_InstanceStateMask instanceMask);
QueryConditionImpl* DataReaderImplCreateQueryCondition(DataReaderImpl* reader, DDS_SampleStateMask sampleMask,
                                                       DDS_ViewStateMask viewMask,
                                                       DDS_InstanceStateMask instanceMask, const char* expression,
                                                       const DDS_StringSeq* parameters);
DDS_ReturnCode_t DataReaderImplDeleteReadCondition(DataReaderImpl* reader, ReadConditionImpl* condition);

#endif /* QNDDS_DATAREADERIMPLREAD_H */
