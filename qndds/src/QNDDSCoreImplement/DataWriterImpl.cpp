// The writer's reliability is not built yet: feedback is taken and dropped.
// The bodies are weak so that the writer's code replaces them in place.
#include "DataWriterImpl.h"

__attribute__((weak)) QN_INT32 DataWriterInfoAckNack(DataWriterImpl* writer, const GuidPrefix_t*, const RTPSReceiver*,
                                                     const AckNack* ackMsg)
{
    return writer == NULL || ackMsg == NULL ? -1 : 0;
}

__attribute__((weak)) QN_INT32 DataWriterInfoNackFrag(DataWriterImpl* writer, const GuidPrefix_t*, const NackFrag* msg,
                                                      bool)
{
    return writer == NULL || msg == NULL ? -1 : 0;
}

// The write path is not built yet: announcements end here.
__attribute__((weak)) DDS_ReturnCode_t DataWriterWrite(DataWriterImpl*, const void*, const DDS_InstanceHandle_t*)
{
    return DDS_RETCODE_OK;
}

__attribute__((weak)) DDS_ReturnCode_t DataWriterDispose(DataWriterImpl*, const void*, const DDS_InstanceHandle_t*)
{
    return DDS_RETCODE_OK;
}

__attribute__((weak)) QN_INT32 DataWriterMatchReader(DataWriterImpl* writer, const GUID_t* readerGuid,
                                                     const struct DiscoveredReaderData* readerData)
{
    return writer == NULL || readerGuid == NULL || readerData == NULL ? -1 : 0;
}

__attribute__((weak)) QN_INT32 DataWriterDismatchReader(DataWriterImpl*, const GUID_t*)
{
    return 0;
}

__attribute__((weak)) QN_INT32 DataWriterImplUpdateReaderQos(DataWriterImpl* writer, const GUID_t* readerGuid,
                                                             const struct DiscoveredReaderData*)
{
    return writer == NULL || readerGuid == NULL ? -21 : 0;
}
