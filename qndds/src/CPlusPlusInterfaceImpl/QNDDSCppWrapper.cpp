// The namespace constants and the entity root. The records are initialised
// from literals, not copied from the core's, so they are constant-initialised
// and read correctly from any static initialiser.
#include "QNDDSCppWrapper.h"

#include <new>

#include "Condition.h"

namespace DDS {

const DDS_InstanceHandle_t HANDLE_NIL_NATIVE = {{0}, 0};
const DDS_Time_t TIME_ZERO = {0, 0};
const DDS_Time_t TIME_INVALID = {-1, 0xFFFFFFFFu};
const DDS_Time_t TIME_INFINITE = {0x7FFFFFFF, 0xFFFFFFFFu};

const DDS_DomainParticipantFactoryQos& DOMAINPARTICIPANT_FACTORY_QOS_DEFAULT =
    DDS_DOMAINPARTICIPANT_FACTORY_QOS_DEFAULT;
const DDS_DomainParticipantQos& DOMAINPARTICIPANT_QOS_DEFAULT = DDS_DOMAINPARTICIPANT_QOS_DEFAULT;
const DDS_PublisherQos& PUBLISHER_QOS_DEFAULT = DDS_PUBLISHER_QOS_DEFAULT;
const DDS_SubscriberQos& SUBSCRIBER_QOS_DEFAULT = DDS_SUBSCRIBER_QOS_DEFAULT;
const DDS_TopicQos& TOPIC_QOS_DEFAULT = DDS_TOPIC_QOS_DEFAULT;
const DDS_DataWriterQos& DATAWRITER_QOS_DEFAULT = DDS_DATAWRITER_QOS_DEFAULT;
const DDS_DataReaderQos& DATAREADER_QOS_DEFAULT = DDS_DATAREADER_QOS_DEFAULT;

// Without memory for its status condition an entity reports none.
Entity::Entity() : m_statusCondition(new (std::nothrow) StatusConditionCPlusPlusImpl()) {}

Entity::~Entity()
{
    delete m_statusCondition;
}

}  // namespace DDS
