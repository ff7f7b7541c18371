#ifndef QNDDS_QNTYPETOSTRING_H
#define QNDDS_QNTYPETOSTRING_H
/* Text forms for log messages. Each function writes into its own static
 * buffer (valid until its next call); the twins with suffix 2 use a second
 * buffer so one message can show two values. NULL gives "null". */
#include "Guid_t.h"
#include "InstanceHandle_t.h"
#include "PropertyList.h"
#include "QNBuiltinTypes.h"
#include "QNNetwork.h"
#include "RTPSReceiver.h"

QNDDS_BEGIN_C
QNDDS_API const char* GuidPrefixToString(const GuidPrefix_t* prefix);
QNDDS_API const char* GuidPrefixToString2(const GuidPrefix_t* prefix);
QNDDS_API const char* GuidToString(const GUID_t* guid);
QNDDS_API const char* GuidToString2(const GUID_t* guid);
QNDDS_API const char* InstanceHandleToString(const DDS_InstanceHandle_t* handle);
QNDDS_API const char* InstanceHandleToString2(const DDS_InstanceHandle_t* handle);
QNDDS_API const char* QNStringSeqToString(const DDS_StringSeq* seq);
QNDDS_API const char* PropertyListToString(const DDS_PropertyList* list);

/* Transport buffers and addresses; called under the DDS log lock. */
QNDDS_API const char* QNNetBufToString(const struct QNNetBuf* buffers, unsigned count);
/* One ERROR record dumping at most totalSize bytes of the buffers; 0. */
QNDDS_API int QNNetBufToStringDetails(const struct QNNetBuf* buffers, unsigned count, unsigned totalSize);
QNDDS_API const char* QNNetMsgHeaderToString(const QNNetSysBufs* header);
QNDDS_API const char* QNNetSocksAddrToString(const struct QNNetSocksAddr* addr);
QNDDS_API const char* QNNetSocksAddrArrayToString(const struct QNNetSocksAddr* addrs, unsigned length);
QNDDS_API const char* QNNetLocatorToString(const struct QNNetLocator* loc);
QNDDS_API const char* RTPSReceiverToString(const RTPSReceiver* self);
/* A reader's receive state for one remote writer, as one ERROR record. */
struct WriterSampleList;
QNDDS_API void WriterSampleListPrintData(const struct WriterSampleList* writerSampleList);
QNDDS_END_C

/* One-line text forms of the entity QoS records, each in its own static
 * buffer with its own limit; null and some sentinels give constant texts. */
#include "DefaultQos.h"

QNDDS_BEGIN_C
QNDDS_API const char* DomainParticipantFactoryQosToString(const DDS_DomainParticipantFactoryQos* qos);
QNDDS_API const char* DomainParticipantQosToString(const DDS_DomainParticipantQos* qos);
QNDDS_API const char* PublisherQosToString(const DDS_PublisherQos* qos);
QNDDS_API const char* SubscriberQosToString(const DDS_SubscriberQos* qos);
QNDDS_API const char* TopicQosToString(const DDS_TopicQos* qos);
QNDDS_API const char* DataWriterQosToString(const DDS_DataWriterQos* qos);
QNDDS_API const char* DataReaderQosToString(const DDS_DataReaderQos* qos);
QNDDS_END_C

#endif /* QNDDS_QNTYPETOSTRING_H */
