#ifndef QNDDS_CPP_WRAPPER_H
#define QNDDS_CPP_WRAPPER_H
// The DDS C++ interface: the core's C types under their DDS:: names, the
// namespace constants, and the roots of the entity and listener classes.
#include "DataReaderQos.h"
#include "DataWriterQos.h"
#include "DomainParticipantFactoryQos.h"
#include "DomainParticipantQos.h"
#include "Duration_t.h"
#include "InstanceHandle_t.h"
#include "ListenerImpl.h"
#include "ParticipantBuiltinTopicData.h"
#include "PublisherQos.h"
#include "QNBuiltinTypes.h"
#include "QNPrimitiveSeq.h"
// Example programs call QNSleep through the interface headers alone.
#include "QNSleep.h"
#include "SampleInfo.h"
#include "SubscriberQos.h"
#include "TopicBuiltinTopicData.h"
#include "TopicQos.h"
#include "TypeCodeFactory.h"

typedef DDS_ULong DDS_SampleStateMask;
typedef DDS_ULong DDS_ViewStateMask;
typedef DDS_ULong DDS_InstanceStateMask;
typedef DDS_ULong DDS_DomainId_t;

namespace DDS {

typedef DDS_ReturnCode_t ReturnCode_t;
typedef DDS_StatusKindMask StatusKindMask;
typedef DDS_DomainId_t DomainId_t;
typedef DDS_Char Char;
typedef DDS_Boolean Boolean;
typedef DDS_Long Long;
typedef DDS_ULong ULong;
typedef DDS_InstanceHandle_t InstanceHandle_t;
typedef DDS_KeyHash_t KeyHash_t;
typedef DDS_Duration_t Duration_t;
typedef DDS_Time_t Time_t;
typedef DDS_StringSeq StringSeq;
typedef DDS_InstanceHandleSeq InstanceHandleSeq;
typedef DDS_SampleInfoSeq SampleInfoSeq;
typedef DDS_SampleInfo SampleInfo;

typedef DDS_DomainParticipantFactoryQos DomainParticipantFactoryQos;
typedef DDS_DomainParticipantQos DomainParticipantQos;
typedef DDS_PublisherQos PublisherQos;
typedef DDS_SubscriberQos SubscriberQos;
typedef DDS_TopicQos TopicQos;
typedef DDS_DataWriterQos DataWriterQos;
typedef DDS_DataReaderQos DataReaderQos;

typedef DDS_InconsistentTopicStatus InconsistentTopicStatus;
typedef DDS_LivelinessLostStatus LivelinessLostStatus;
typedef DDS_LivelinessChangedStatus LivelinessChangedStatus;
typedef DDS_OfferedDeadlineMissedStatus OfferedDeadlineMissedStatus;
typedef DDS_RequestedDeadlineMissedStatus RequestedDeadlineMissedStatus;
typedef DDS_OfferedIncompatibleQosStatus OfferedIncompatibleQosStatus;
typedef DDS_RequestedIncompatibleQosStatus RequestedIncompatibleQosStatus;
typedef DDS_PublicationMatchedStatus PublicationMatchedStatus;
typedef DDS_SubscriptionMatchedStatus SubscriptionMatchedStatus;
typedef DDS_SampleLostStatus SampleLostStatus;
typedef DDS_SampleRejectedStatus SampleRejectedStatus;

typedef DDS_ParticipantBuiltinTopicData ParticipantBuiltinTopicData;
typedef DDS_TopicBuiltinTopicData TopicBuiltinTopicData;
typedef DDS_Bytes Bytes;
typedef DDS_ZeroCopyBytes ZeroCopyBytes;

// Constants: integral ones are compile-time values; the records are defined
// once in the library with constant initialisers, so they hold their values
// before any code of the process runs.
const StatusKindMask STATUS_MASK_ALL = 0xFFFFFFFFu;
const StatusKindMask STATUS_MASK_NONE = 0;
const StatusKindMask INCONSISTENT_TOPIC_STATUS = DDS_INCONSISTENT_TOPIC_STATUS;
const StatusKindMask OFFERED_DEADLINE_MISSED_STATUS = DDS_OFFERED_DEADLINE_MISSED_STATUS;
const StatusKindMask REQUESTED_DEADLINE_MISSED_STATUS = DDS_REQUESTED_DEADLINE_MISSED_STATUS;
const StatusKindMask OFFERED_INCOMPATIBLE_QOS_STATUS = DDS_OFFERED_INCOMPATIBLE_QOS_STATUS;
const StatusKindMask REQUESTED_INCOMPATIBLE_QOS_STATUS = DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS;
const StatusKindMask SAMPLE_LOST_STATUS = DDS_SAMPLE_LOST_STATUS;
const StatusKindMask SAMPLE_REJECTED_STATUS = DDS_SAMPLE_REJECTED_STATUS;
const StatusKindMask DATA_ON_READERS_STATUS = DDS_DATA_ON_READERS_STATUS;
const StatusKindMask DATA_AVAILABLE_STATUS = DDS_DATA_AVAILABLE_STATUS;
const StatusKindMask LIVELINESS_LOST_STATUS = DDS_LIVELINESS_LOST_STATUS;
const StatusKindMask LIVELINESS_CHANGED_STATUS = DDS_LIVELINESS_CHANGED_STATUS;
const StatusKindMask PUBLICATION_MATCHED_STATUS = DDS_PUBLICATION_MATCHED_STATUS;
const StatusKindMask SUBSCRIPTION_MATCHED_STATUS = DDS_SUBSCRIPTION_MATCHED_STATUS;
extern const DDS_InstanceHandle_t HANDLE_NIL_NATIVE;
const DDS_Long DURATION_INFINITE_SEC = 0x7FFFFFFF;
const DDS_ULong DURATION_INFINITE_NSEC = 0xFFFFFFFFu;
const DDS_Long DURATION_ZERO_SEC = 0;
const DDS_ULong DURATION_ZERO_NSEC = 0;
extern const DDS_Time_t TIME_ZERO;
extern const DDS_Time_t TIME_INVALID;
extern const DDS_Time_t TIME_INFINITE;

const DDS_SampleStateMask READ_SAMPLE_STATE = 1;
const DDS_SampleStateMask NOT_READ_SAMPLE_STATE = 2;
const DDS_SampleStateMask ANY_SAMPLE_STATE = 0xFFFFFFFFu;
const DDS_ViewStateMask NEW_VIEW_STATE = 1;
const DDS_ViewStateMask NOT_NEW_VIEW_STATE = 2;
const DDS_ViewStateMask ANY_VIEW_STATE = 0xFFFFFFFFu;
const DDS_InstanceStateMask ALIVE_INSTANCE_STATE = 1;
const DDS_InstanceStateMask NOT_ALIVE_DISPOSED_INSTANCE_STATE = 2;
const DDS_InstanceStateMask NOT_ALIVE_NO_WRITERS_INSTANCE_STATE = 4;
const DDS_InstanceStateMask NOT_ALIVE_INSTANCE_STATE = 6;
const DDS_InstanceStateMask ANY_INSTANCE_STATE = 0xFFFFFFFFu;

const ReturnCode_t RETCODE_OK = DDS_RETCODE_OK;
const ReturnCode_t RETCODE_ERROR = DDS_RETCODE_ERROR;
const ReturnCode_t RETCODE_UNSUPPORTED = DDS_RETCODE_UNSUPPORTED;
const ReturnCode_t RETCODE_BAD_PARAMETER = DDS_RETCODE_BAD_PARAMETER;
const ReturnCode_t RETCODE_PRECONDITION_NOT_MET = DDS_RETCODE_PRECONDITION_NOT_MET;
const ReturnCode_t RETCODE_OUT_OF_RESOURCES = DDS_RETCODE_OUT_OF_RESOURCES;
const ReturnCode_t RETCODE_NOT_ENABLED = DDS_RETCODE_NOT_ENABLED;
const ReturnCode_t RETCODE_IMMUTABLE_POLICY = DDS_RETCODE_IMMUTABLE_POLICY;
const ReturnCode_t RETCODE_INCONSISTENT = DDS_RETCODE_INCONSISTENT;
const ReturnCode_t RETCODE_ALREADY_DELETED = DDS_RETCODE_ALREADY_DELETED;
const ReturnCode_t RETCODE_TIMEOUT = DDS_RETCODE_TIMEOUT;
const ReturnCode_t RETCODE_NO_DATA = DDS_RETCODE_NO_DATA;
const ReturnCode_t RETCODE_ILLEGAL_OPERATION = DDS_RETCODE_ILLEGAL_OPERATION;
const ReturnCode_t RETCODE_NOT_ALLOWED_BY_SEC = DDS_RETCODE_NOT_ALLOWED_BY_SEC;

extern const DDS_DomainParticipantFactoryQos& DOMAINPARTICIPANT_FACTORY_QOS_DEFAULT;
extern const DDS_DomainParticipantQos& DOMAINPARTICIPANT_QOS_DEFAULT;
extern const DDS_PublisherQos& PUBLISHER_QOS_DEFAULT;
extern const DDS_SubscriberQos& SUBSCRIBER_QOS_DEFAULT;
extern const DDS_TopicQos& TOPIC_QOS_DEFAULT;
extern const DDS_DataWriterQos& DATAWRITER_QOS_DEFAULT;
extern const DDS_DataReaderQos& DATAREADER_QOS_DEFAULT;

class StatusCondition;
class DomainParticipant;
class Publisher;
class Subscriber;
class Topic;
class TopicDescription;
class DataWriter;
class DataReader;
class TypeSupport;
typedef Publisher* PublisherPtr;
typedef Subscriber* SubscriberPtr;
typedef DataReader* DataReaderPtr;

// Entity sequences of the C++ interface, with the members of every sequence
// class and their C-style operations DDS::PublisherSeq_append and so on.
QNDDS_SEQUENCE_RECORD(PublisherSeq, PublisherPtr)
QNDDS_SEQUENCE_OPS(PublisherSeq, PublisherPtr)
QNDDS_SEQUENCE_RECORD(SubscriberSeq, SubscriberPtr)
QNDDS_SEQUENCE_OPS(SubscriberSeq, SubscriberPtr)
QNDDS_SEQUENCE_RECORD(DataReaderSeq, DataReaderPtr)
QNDDS_SEQUENCE_OPS(DataReaderSeq, DataReaderPtr)

// Root of every entity class. Its status condition exists from construction
// and is bound to the core entity's own condition by the creating code.
class Entity {
public:
    Entity();
    virtual ~Entity();
    virtual StatusCondition* get_statuscondition() = 0;
    virtual DDS_StatusKindMask get_status_changes() = 0;
    virtual DDS_ReturnCode_t enable() = 0;
    virtual DDS_InstanceHandle_t get_instance_handle() = 0;

protected:
    StatusCondition* m_statusCondition;

private:
    Entity(const Entity&);
    Entity& operator=(const Entity&);
};

class DomainEntity : public virtual Entity {
public:
    virtual ~DomainEntity() {}
};

class Listener {
public:
    virtual ~Listener() {}
};

}  // namespace DDS

#endif  // QNDDS_CPP_WRAPPER_H
