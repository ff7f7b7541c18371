// Minimal bodies of the core operations the C++ interface calls, until the
// writer's write path, the reader's read and take and the topic's profile
// QoS land: each answers UNSUPPORTED (a nil handle) and changes nothing.
// The owners' definitions replace them at link time.
#include "DataReaderImpl.h"
#include "DataWriterImpl.h"
#include "ReadConditionImpl.h"
#include "TopicImpl.h"

#define CPP_SEAM __attribute__((weak))

CPP_SEAM DDS_ReturnCode_t DataWriterSetQos(DataWriterImpl*, const DDS_DataWriterQos*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataWriterSetQosWithProfile(DataWriterImpl*, const char*, const char*, const char*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataWriterGetLivelinessLostStatus(DataWriterImpl*, DDS_LivelinessLostStatus*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataWriterGetOfferedDeadlineMissedStatus(DataWriterImpl*, DDS_OfferedDeadlineMissedStatus*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataWriterGetOfferedIncompatibleQosStatus(DataWriterImpl*,
                                                                   DDS_OfferedIncompatibleQosStatus*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataWriterGetPublicationMatchedStatus(DataWriterImpl*, DDS_PublicationMatchedStatus*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataWriterAssertLiveliness(DataWriterImpl*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataWriterGetMatchedSubscriptions(DataWriterImpl*, DDS_InstanceHandleSeq*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataWriterGetMatchedSubscriptionData(DataWriterImpl*, const DDS_InstanceHandle_t*,
                                                               DDS_SubscriptionBuiltinTopicData*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_StatusKindMask DataWriterGetStatusChanges(DataWriterImpl* writer)
{
    return writer == NULL ? 0 : EntityGetStatusChanges(&writer->entity);
}
CPP_SEAM DDS_ReturnCode_t DataWriterGetSendStatus(DataWriterImpl*, DDS_PublicationSendStatusSeq*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataWriterPrintSendStatus(DataWriterImpl*, DDS_PublicationSendStatusSeq*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataWriterGetSendStatusWithHandle(DataWriterImpl*, DDS_PublicationSendStatus*,
                                                            const DDS_InstanceHandle_t*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataWriterFlush(DataWriterImpl*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_InstanceHandle_t DataWriterRegisterInstance(DataWriterImpl*, const void*)
{
    return DDS_HANDLE_NIL_NATIVE;
}
CPP_SEAM DDS_InstanceHandle_t DataWriterRegisterInstanceWTimestamp(DataWriterImpl*, const void*, const DDS_Time_t*)
{
    return DDS_HANDLE_NIL_NATIVE;
}
CPP_SEAM DDS_ReturnCode_t DataWriterUnregisterInstance(DataWriterImpl*, const void*, const DDS_InstanceHandle_t*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataWriterUnregisterInstanceWTimestamp(DataWriterImpl*, const void*,
                                                                 const DDS_InstanceHandle_t*, const DDS_Time_t*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataWriterDisposeWTimestamp(DataWriterImpl*, const void*, const DDS_InstanceHandle_t*,
                                                      const DDS_Time_t*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataWriterGetKeyValue(DataWriterImpl*, void*, const DDS_InstanceHandle_t*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_InstanceHandle_t DataWriterLookupInstance(DataWriterImpl*, const void*)
{
    return DDS_HANDLE_NIL_NATIVE;
}
CPP_SEAM DDS_ReturnCode_t DataWriterWriteWDst(DataWriterImpl*, const void*, const DDS_InstanceHandle_t*,
                                              const DDS_Time_t*, const DDS_InstanceHandle_t*)
{
    return DDS_RETCODE_UNSUPPORTED;
}

CPP_SEAM ReadConditionImpl* DataReaderImplCreateReadCondition(DataReaderImpl*, QN_UINT32, QN_UINT32, QN_UINT32)
{
    return NULL;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplDeleteReadCondition(DataReaderImpl*, ReadConditionImpl* condition)
{
    return condition == NULL ? DDS_RETCODE_BAD_PARAMETER : DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplWaitForHistoricalData(DataReaderImpl*, const DDS_Duration_t*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplGetLivelinessChangedStatus(DataReaderImpl*, DDS_LivelinessChangedStatus*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplGetRequestedDeadlineMissedStatus(DataReaderImpl*,
                                                                        DDS_RequestedDeadlineMissedStatus*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplGetRequestedIncompatibleQosStatus(DataReaderImpl*,
                                                                         DDS_RequestedIncompatibleQosStatus*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM QN_INT32 DataReaderImplGetSampleLostStatus(DataReaderImpl*, DDS_SampleLostStatus*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM QN_INT32 DataReaderImplGetSampleRejectedStatus(DataReaderImpl*, DDS_SampleRejectedStatus*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplGetSubscriptionMatchedStatus(DataReaderImpl*, DDS_SubscriptionMatchedStatus*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplGetMatchedPublicationData(DataReaderImpl*, DDS_PublicationBuiltinTopicData*,
                                                                 const DDS_InstanceHandle_t*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplGetMatchedPublications(DataReaderImpl*, DDS_InstanceHandleSeq*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplGetDataInstance(DataReaderImpl*, DDS_InstanceHandleSeq*, QN_UINT32, QN_UINT32,
                                                       QN_UINT32)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplReadOrTake(DataReaderImpl*, DataReaderReadOrTakeParams*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplReadOrTakeNextSample(DataReaderImpl*, void*, DDS_SampleInfo*, DDS_Boolean)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplReturnLoan(DataReaderImpl*, void**, DDS_Long, DDS_SampleInfoSeq*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplLoanRecvBuffer(DataReaderImpl*, DDS_SampleInfo*)
{
    return DDS_RETCODE_OK;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplReturnRecvBuffer(DataReaderImpl*, DDS_SampleInfo*)
{
    return DDS_RETCODE_OK;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplRecordData(DataReaderImpl*, DDS_SampleInfoSeq*, DDS_Boolean)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplGetKeyValue(DataReaderImpl*, void*, const DDS_InstanceHandle_t*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_InstanceHandle_t DataReaderImplLookupInstance(DataReaderImpl*, const void*)
{
    return DDS_HANDLE_NIL_NATIVE;
}
CPP_SEAM DDS_ReturnCode_t DataReaderSetQosWithProfile(DataReaderImpl*, const char*, const char*, const char*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplSetQos(DataReaderImpl*, const DDS_DataReaderQos*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
CPP_SEAM DDS_ReturnCode_t DataReaderImplGetQos(DataReaderImpl*, DDS_DataReaderQos*)
{
    return DDS_RETCODE_UNSUPPORTED;
}

CPP_SEAM DDS_ReturnCode_t TopicSetQosWithProfile(TopicImpl*, const char*, const char*, const char*)
{
    return DDS_RETCODE_UNSUPPORTED;
}
