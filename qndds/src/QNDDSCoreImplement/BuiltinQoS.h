#ifndef QNDDS_BUILTINQOS_H
#define QNDDS_BUILTINQOS_H
/* The fixed QoS of the builtin discovery topics, publisher, subscriber,
 * readers and writers; filled once per process and never destroyed (the
 * receive threads of a participant never deleted read them at exit). */
#include "DataReaderQos.h"
#include "DataWriterQos.h"
#include "PublisherQos.h"
#include "SubscriberQos.h"
#include "TopicQos.h"

extern bool QOS_INITIALIZED;
extern DDS_TopicQos& DEFAULT_BUILTIN_TOPIC_QOS;
extern DDS_PublisherQos& DEFAULT_BUILTIN_PUBLISHER_QOS;
extern DDS_SubscriberQos& DEFAULT_BUILTIN_SUBSCRIBER_QOS;
extern DDS_DataReaderQos& DEFAULT_PARTICIPANT_BUILTIN_READER_QOS;
extern DDS_DataReaderQos& DEFAULT_SUBSCRIPTION_BUILTIN_READER_QOS;
extern DDS_DataReaderQos& DEFAULT_PUBLICATION_BUILTIN_READER_QOS;
extern DDS_DataReaderQos& DEFAULT_PARTICIPANT_MSG_BUILTIN_READER_QOS;
extern DDS_DataReaderQos& DEFAULT_RAPIDIOINFODATA_BUILTIN_READER_QOS;
extern DDS_DataWriterQos& DEFAULT_SUBSCRIPTION_BUILTIN_WRITER_QOS;
extern DDS_DataWriterQos& DEFAULT_PUBLICATION_BUILTIN_WRITER_QOS;
extern DDS_DataWriterQos& DEFAULT_PARTICIPANT_MSG_BUILTIN_WRITER_QOS;
extern DDS_DataWriterQos& DEFAULT_RAPIDIOINFODATA_BUILTIN_WRITER_QOS;

/* 0 when the records are filled (now or before), or the negative code of the
 * copy that failed. */
QN_INT32 BuiltinQoSInitial(void);

#endif /* QNDDS_BUILTINQOS_H */
