// Minimal bodies of the writer operations the C++ interface calls whose
// owners have not landed yet (statuses, liveliness, flush, send status):
// each answers UNSUPPORTED and changes nothing. The owners' definitions
// replace them at link time.
#include "DataWriterImpl.h"

#define CPP_SEAM __attribute__((weak))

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
