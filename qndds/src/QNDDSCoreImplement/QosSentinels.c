/* The sentinel QoS records. Defined in C so that they stay all zero bytes:
 * a C++ definition would run the records' constructors. */
#include "DefaultQos.h"

const DDS_DomainParticipantFactoryQos DDS_DOMAINPARTICIPANT_FACTORY_QOS_DEFAULT = {0};
const DDS_DomainParticipantQos DDS_DOMAINPARTICIPANT_QOS_DEFAULT = {0};
const DDS_TopicQos DDS_TOPIC_QOS_DEFAULT = {0};
const DDS_PublisherQos DDS_PUBLISHER_QOS_DEFAULT = {0};
const DDS_SubscriberQos DDS_SUBSCRIBER_QOS_DEFAULT = {0};
const DDS_DataWriterQos DDS_DATAWRITER_QOS_DEFAULT = {0};
const DDS_DataWriterQos DDS_DATAWRITER_QOS_USE_TOPIC_QOS = {0};
const DDS_DataReaderQos DDS_DATAREADER_QOS_DEFAULT = {0};
const DDS_DataReaderQos DDS_DATAREADER_QOS_USE_TOPIC_QOS = {0};
