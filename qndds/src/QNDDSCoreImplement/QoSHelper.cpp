// Deep-copy assignment of entity QoS records and the copy from topic QoS.
#include "QoSHelper.h"

#include "QosLog.h"

namespace {

const char* const kUnit = "qndds/src/QNDDSCoreImplement/QoSHelper";

bool seqCopy(DDS_CharSeq* t, const DDS_CharSeq* s)
{
    return DDS_CharSeq_copy(t, s) != NULL;
}
bool seqCopy(DDS_StringSeq* t, const DDS_StringSeq* s)
{
    return DDS_StringSeq_copy(t, s) != NULL;
}
bool seqCopy(DDS_ULongSeq* t, const DDS_ULongSeq* s)
{
    return DDS_ULongSeq_copy(t, s) != NULL;
}
bool seqCopy(DDS_PropertySeq* t, const DDS_PropertySeq* s)
{
    return DDS_PropertySeq_copy(t, s) != NULL;
}
bool seqCopy(DDS_BinaryPropertySeq* t, const DDS_BinaryPropertySeq* s)
{
    return DDS_BinaryPropertySeq_copy(t, s) != NULL;
}

void seqFinalize(DDS_CharSeq* s)
{
    DDS_CharSeq_finalize(s);
}
void seqFinalize(DDS_StringSeq* s)
{
    DDS_StringSeq_finalize(s);
}
void seqFinalize(DDS_ULongSeq* s)
{
    DDS_ULongSeq_finalize(s);
}
void seqFinalize(DDS_PropertySeq* s)
{
    DDS_PropertySeq_finalize(s);
}
void seqFinalize(DDS_BinaryPropertySeq* s)
{
    DDS_BinaryPropertySeq_finalize(s);
}

void seqShallow(DDS_CharSeq* t, const DDS_CharSeq* s)
{
    DDS_CharSeq_shallow_copy(t, s);
}
void seqShallow(DDS_StringSeq* t, const DDS_StringSeq* s)
{
    DDS_StringSeq_shallow_copy(t, s);
}
void seqShallow(DDS_ULongSeq* t, const DDS_ULongSeq* s)
{
    DDS_ULongSeq_shallow_copy(t, s);
}
void seqShallow(DDS_PropertySeq* t, const DDS_PropertySeq* s)
{
    DDS_PropertySeq_shallow_copy(t, s);
}
void seqShallow(DDS_BinaryPropertySeq* t, const DDS_BinaryPropertySeq* s)
{
    DDS_BinaryPropertySeq_shallow_copy(t, s);
}

void seqInitialize(DDS_CharSeq* s)
{
    DDS_CharSeq_initialize(s);
}
void seqInitialize(DDS_StringSeq* s)
{
    DDS_StringSeq_initialize(s);
}
void seqInitialize(DDS_ULongSeq* s)
{
    DDS_ULongSeq_initialize(s);
}
void seqInitialize(DDS_PropertySeq* s)
{
    DDS_PropertySeq_initialize(s);
}
void seqInitialize(DDS_BinaryPropertySeq* s)
{
    DDS_BinaryPropertySeq_initialize(s);
}

// The copy phase of an assignment: a temporary that receives the source's
// sequence and, on commit, hands its buffer to the target. A temporary never
// committed is finalised by the sequence class's destructor, so a failed
// assignment leaves nothing behind.
template <class TSeq>
struct Staged {
    TSeq temp;  // constructed empty
    bool copy(const TSeq* source) { return seqCopy(&temp, source); }
    void commit(TSeq* target)
    {
        seqFinalize(target);
        seqShallow(target, &temp);
        // Forget the buffer now owned by the target (initialise drops it).
        seqInitialize(&temp);
    }
};

// A sequence copied in place for the factory: an uninitialised target is
// initialised first when the source is initialised.
template <class TSeq>
bool copyInPlace(TSeq* target, const TSeq* source)
{
    if (source->_sequenceInit == QNDDS_SEQUENCE_INIT_MARK && target->_sequenceInit != QNDDS_SEQUENCE_INIT_MARK) {
        seqInitialize(target);
    }
    return seqCopy(target, source);
}

// The policies that topic, writer and reader records all carry.
template <class T, class S>
void copyDataPolicies(T* t, const S* s)
{
    t->durability = s->durability;
    t->deadline = s->deadline;
    t->latency_budget = s->latency_budget;
    t->liveliness = s->liveliness;
    t->reliability = s->reliability;
    t->destination_order = s->destination_order;
    t->history = s->history;
    t->resource_limits = s->resource_limits;
    t->ownership = s->ownership;
}

// Those of a topic and a writer record; the writer takes all of them from a topic.
template <class T, class S>
void copyTopicPolicies(T* t, const S* s)
{
    copyDataPolicies(t, s);
    t->durability_service = s->durability_service;
    t->transport_priority = s->transport_priority;
    t->lifespan = s->lifespan;
}

}  // namespace

QN_BOOLEAN DomainParticipantFactoryQosAssign(DDS_DomainParticipantFactoryQos* target,
                                             const DDS_DomainParticipantFactoryQos* source)
{
    // Copying in place onto itself would release the strings being copied.
    if (target == source) {
        return QN_TRUE;
    }
    if (!seqCopy(&target->qos_profile.profile_paths, &source->qos_profile.profile_paths)) {
        return QN_FALSE;
    }
    target->entity_factory = source->entity_factory;
    DDS_LogQosPolicy* tl = &target->dds_log;
    const DDS_LogQosPolicy* sl = &source->dds_log;
    tl->console_mask = sl->console_mask;
    tl->file_mask = sl->file_mask;
    tl->local_level_mask = sl->local_level_mask;
    tl->enable_distributed_log = sl->enable_distributed_log;
    tl->enable_distributed_log_finished = sl->enable_distributed_log_finished;
    tl->distributed_log_writer_domain_id = sl->distributed_log_writer_domain_id;
    tl->distributed_log_level_mask = sl->distributed_log_level_mask;
    tl->file_backup_kind = sl->file_backup_kind;
    tl->file_backup_param = sl->file_backup_param;
    if (!seqCopy(&tl->file_dir, &sl->file_dir) || !seqCopy(&tl->file_name, &sl->file_name)) {
        return QN_FALSE;
    }
    target->min_dma_copy_size = source->min_dma_copy_size;
    if (!copyInPlace(&target->property.value, &source->property.value) ||
        !copyInPlace(&target->property.binary_value, &source->property.binary_value)) {
        return QN_FALSE;
    }
    return QN_TRUE;
}

QN_BOOLEAN DomainParticipantQosAssign(DDS_DomainParticipantQos* target, const DDS_DomainParticipantQos* source)
{
    if (target == source) {
        return QN_TRUE;
    }
    struct AddressList {
        DDS_TransportConfigQosPolicy DDS_DomainParticipantQos::*member;
        const char* message;
    };
    static const AddressList kLists[] = {
        {&DDS_DomainParticipantQos::domain_destination_addresses, "copy domain_destination_addresses(%u %u) failed."},
        {&DDS_DomainParticipantQos::domain_receive_addresses, "copy domain_receive_addresses(%u %u) failed."},
        {&DDS_DomainParticipantQos::pdp_destination_addresses, "copy pdp_destination_addresses(%u %u) failed."},
        {&DDS_DomainParticipantQos::pdp_receive_addresses, "copy pdp_receive_addresses(%u %u) failed."},
        {&DDS_DomainParticipantQos::metatraffic_receive_addresses, "copy metatraffic_receive_addresses(%u %u) failed."},
        {&DDS_DomainParticipantQos::usertraffic_receive_addresses, "copy usertraffic_receive_addresses(%u %u) failed."},
        {&DDS_DomainParticipantQos::pdp_send_addresses, "copy pdp_send_addresses(%u %u) failed."},
    };
    const size_t listCount = sizeof(kLists) / sizeof(kLists[0]);

    Staged<DDS_StringSeq> relay;
    const DDS_StringSeq* srcRelay = &source->gateway.relay_addresses.addresses;
    if (!relay.copy(srcRelay)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy gateway_addresses(%u %u) failed.", srcRelay->_length, srcRelay->_maximum);
        return QN_FALSE;
    }
    Staged<DDS_CharSeq> userData;
    const DDS_CharSeq* srcUser = &source->user_data.value;
    if (!userData.copy(srcUser)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy user_data(%u %u) failed.", srcUser->_length, srcUser->_maximum);
        return QN_FALSE;
    }
    Staged<DDS_StringSeq> lists[listCount];
    for (size_t i = 0; i < listCount; ++i) {
        const DDS_StringSeq* src = &(source->*kLists[i].member).addresses;
        if (!lists[i].copy(src)) {
            QOS_LOG(kUnit, QNLOG_ERROR, kLists[i].message, src->_length, src->_maximum);
            return QN_FALSE;
        }
    }
    Staged<DDS_PropertySeq> property;
    if (!property.copy(&source->property.value)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy property failed failed.");
        return QN_FALSE;
    }
    Staged<DDS_BinaryPropertySeq> binary;
    if (!binary.copy(&source->property.binary_value)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy binaryproperty failed failed.");
        return QN_FALSE;
    }
    Staged<DDS_ULongSeq> masks;
    if (!masks.copy(&source->thread_core_affinity.tcp_receive_thread_affinity_masks)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy tcp_receive_thread_affinity_masks failed.");
        return QN_FALSE;
    }

    relay.commit(&target->gateway.relay_addresses.addresses);
    userData.commit(&target->user_data.value);
    for (size_t i = 0; i < listCount; ++i) {
        lists[i].commit(&(target->*kLists[i].member).addresses);
    }
    property.commit(&target->property.value);
    binary.commit(&target->property.binary_value);
    masks.commit(&target->thread_core_affinity.tcp_receive_thread_affinity_masks);

    target->entity_factory = source->entity_factory;
    target->receiver_thread_config = source->receiver_thread_config;
    DDS_ThreadCoreAffinityQosPolicy* ta = &target->thread_core_affinity;
    const DDS_ThreadCoreAffinityQosPolicy* sa = &source->thread_core_affinity;
    ta->receive_thread_default_affinity_mask = sa->receive_thread_default_affinity_mask;
    ta->user_data_receive_thread_affinity_mask = sa->user_data_receive_thread_affinity_mask;
    ta->builtin_data_receive_thread_affinity_mask = sa->builtin_data_receive_thread_affinity_mask;
    ta->timer_thread_affinity_mask = sa->timer_thread_affinity_mask;
    ta->async_send_thread_affinity_mask = sa->async_send_thread_affinity_mask;
    ta->tcp_receive_thread_repeat_use_affinity_masks = sa->tcp_receive_thread_repeat_use_affinity_masks;
    target->discovery_config = source->discovery_config;
    target->message_staticstics_info_config = source->message_staticstics_info_config;
    target->rtps_message_little_endian = source->rtps_message_little_endian;
    target->gateway.kind = source->gateway.kind;
    return QN_TRUE;
}

QN_BOOLEAN TopicQosAssign(DDS_TopicQos* target, const DDS_TopicQos* source)
{
    if (target == source) {
        return QN_TRUE;
    }
    Staged<DDS_CharSeq> topicData;
    if (!topicData.copy(&source->topic_data.value)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy TopicQos.topic_data failed.");
        return QN_FALSE;
    }
    topicData.commit(&target->topic_data.value);
    copyTopicPolicies(target, source);
    return QN_TRUE;
}

namespace {

// Publisher and subscriber share their two sequences and their messages.
template <class T>
bool groupAssign(T* target, const T* source)
{
    Staged<DDS_CharSeq> groupData;
    if (!groupData.copy(&source->group_data.value)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy group_data failed.");
        return false;
    }
    Staged<DDS_StringSeq> partition;
    if (!partition.copy(&source->partition.name)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy partition_data failed.");
        return false;
    }
    groupData.commit(&target->group_data.value);
    partition.commit(&target->partition.name);
    target->presentation = source->presentation;
    target->entity_factory = source->entity_factory;
    return true;
}

// Writer and reader share their four sequences; only one message differs.
template <class T>
bool endpointAssign(T* target, const T* source, const char* addressMessage)
{
    Staged<DDS_CharSeq> userData;
    if (!userData.copy(&source->user_data.value)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy user_data failed.");
        return false;
    }
    Staged<DDS_StringSeq> addresses;
    if (!addresses.copy(&source->receive_addresses.addresses)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s", addressMessage);
        return false;
    }
    Staged<DDS_PropertySeq> property;
    if (!property.copy(&source->property.value)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy property failed failed.");
        return false;
    }
    Staged<DDS_BinaryPropertySeq> binary;
    if (!binary.copy(&source->property.binary_value)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy binaryproperty failed failed.");
        return false;
    }
    userData.commit(&target->user_data.value);
    addresses.commit(&target->receive_addresses.addresses);
    property.commit(&target->property.value);
    binary.commit(&target->property.binary_value);
    return true;
}

}  // namespace

QN_BOOLEAN PublisherQosAssign(DDS_PublisherQos* target, const DDS_PublisherQos* source)
{
    if (target == source) {
        return QN_TRUE;
    }
    if (!groupAssign(target, source)) {
        return QN_FALSE;
    }
    target->asynchronous_publisher = source->asynchronous_publisher;
    return QN_TRUE;
}

QN_BOOLEAN SubscriberQosAssign(DDS_SubscriberQos* target, const DDS_SubscriberQos* source)
{
    if (target == source) {
        return QN_TRUE;
    }
    return groupAssign(target, source) ? QN_TRUE : QN_FALSE;
}

QN_BOOLEAN DataWriterQosAssign(DDS_DataWriterQos* target, const DDS_DataWriterQos* source)
{
    if (target == source) {
        return QN_TRUE;
    }
    if (!endpointAssign(target, source, "copy receiver failed failed.")) {
        return QN_FALSE;
    }
    copyTopicPolicies(target, source);
    target->ownership_strength = source->ownership_strength;
    target->writer_data_lifecycle = source->writer_data_lifecycle;
    target->batch = source->batch;
    target->publish_mode = source->publish_mode;
    target->protocol = source->protocol;
    target->writer_resource_limits = source->writer_resource_limits;
    target->message_mode = source->message_mode;
    return QN_TRUE;
}

QN_BOOLEAN DataReaderQosAssign(DDS_DataReaderQos* target, const DDS_DataReaderQos* source)
{
    if (target == source) {
        return QN_TRUE;
    }
    if (!endpointAssign(target, source, "copy receiver address failed.")) {
        return QN_FALSE;
    }
    copyDataPolicies(target, source);
    target->time_based_filter = source->time_based_filter;
    target->reader_data_lifecycle = source->reader_data_lifecycle;
    target->type_compatibility = source->type_compatibility;
    target->breakpoint_resume = source->breakpoint_resume;
    target->quality_evaluation = source->quality_evaluation;
    return QN_TRUE;
}

QN_BOOLEAN DataWriterQosCopyFromTopicQos(DDS_DataWriterQos* writerQos, const DDS_TopicQos* topicQos)
{
    copyTopicPolicies(writerQos, topicQos);
    return QN_TRUE;
}

QN_BOOLEAN DataReaderQosCopyFromTopicQos(DDS_DataReaderQos* readerQos, const DDS_TopicQos* topicQos)
{
    copyDataPolicies(readerQos, topicQos);
    return QN_TRUE;
}
