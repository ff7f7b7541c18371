/*
 * Manages the record that describes a discovered or announced writer: defaults, deep copy and
 * release of its names, QoS policies, octet sequences, partition names and type object. A record
 * has to be initialized before it is copied into or destroyed, because both operations release
 * what its pointers refer to. Steps shared with other topic records are left to the
 * BuiltinTopicData helpers.
 */
#include "PublicationBuiltinTopicData.h"

#include "BuiltinTopicDataHelpers.h"
#include "QNSequenceImpl.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/PublicationBuiltinTopicData";

#define PUB_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

// The zero fill gives NULL names and a NULL type object; after it come the members for which zero
// is not the wanted start value.
void DDS_PublicationBuiltinTopicDataInitial(DDS_PublicationBuiltinTopicData* self)
{
    if (!self) return;
    memset((void*)self, 0, sizeof *self);
    BuiltinTopicDataInitialEndpointPolicies(&self->deadline, &self->liveliness, &self->reliability,
                                            &self->destination_order);
    // A zero duration would let samples expire at once.
    self->lifespan.duration = INFINITE_DURATION;
    DDS_PropertyListInitial(&self->property_list);
    DDS_CharSeq_initialize(&self->user_data.value);
    DDS_StringSeq_initialize(&self->partition.name);
    DDS_CharSeq_initialize(&self->topic_data.value);
    DDS_CharSeq_initialize(&self->group_data.value);
}

// The negative result names the step that failed: -1 topic name or a NULL argument, -2 type name,
// -8 properties, -3 to -5 the octet sequences, -6 partition, -7 type object. Steps done before the
// failure are kept, so dst is then partly updated and still has to be destroyed.
QN_INT32 DDS_PublicationBuiltinTopicDataCopy(DDS_PublicationBuiltinTopicData* dst,
                                             const DDS_PublicationBuiltinTopicData* src)
{
    if (!dst || !src) return -1;
    dst->key = src->key;
    dst->participant_key = src->participant_key;
    if (!BuiltinTopicDataCopyName(&dst->topic_name, src->topic_name)) {
        PUB_LOG(QNLOG_ERROR, "malloc for topic_name failed(%d).", (int)strlen(src->topic_name) + 1);
        return -1;
    }
    if (!BuiltinTopicDataCopyName(&dst->type_name, src->type_name)) {
        PUB_LOG(QNLOG_ERROR, "malloc for typename failed(%d).", (int)strlen(src->type_name) + 1);
        return -2;
    }
    if (DDS_PropertyListCopy(&dst->property_list, &src->property_list) != 0) return -8;
    dst->durability = src->durability;
    dst->durability_service = src->durability_service;
    dst->deadline = src->deadline;
    dst->latency_budget = src->latency_budget;
    dst->liveliness = src->liveliness;
    dst->reliability = src->reliability;
    dst->lifespan = src->lifespan;
    dst->ownership = src->ownership;
    dst->ownership_strength = src->ownership_strength;
    dst->destination_order = src->destination_order;
    dst->presention = src->presention;
    // Each row holds target, source, the step's own error code and its log text, so a new octet
    // sequence needs a row and a higher count.
    const BuiltinOctetsCopy octets[3] = {
        {&dst->user_data.value, &src->user_data.value, -3, "copy user data failed(%d %d %d)."},
        {&dst->group_data.value, &src->group_data.value, -4, "copy group data failed(%d %d %d)."},
        {&dst->topic_data.value, &src->topic_data.value, -5, "copy m_topic_data failed(%d %d %d)."},
    };
    QN_INT32 rc = BuiltinTopicDataCopyOctetsSteps(kUnit, octets, 3);
    if (rc != 0) return rc;
    return BuiltinTopicDataCopyTail(kUnit, &dst->partition.name, &src->partition.name, -6, &dst->type_object,
                                    src->type_object, -7);
}

// Releases what the record owns but not the record itself, which may be a member or a stack
// object.
void DDS_PublicationBuiltinTopicDataDestroy(DDS_PublicationBuiltinTopicData* self)
{
    if (!self) return;
    BuiltinTopicDataFreeName(&self->topic_name);
    BuiltinTopicDataFreeName(&self->type_name);
    DDS_PropertyListClear(&self->property_list);
    DDS_CharSeq_finalize(&self->user_data.value);
    DDS_StringSeq_finalize(&self->partition.name);
    DDS_CharSeq_finalize(&self->topic_data.value);
    DDS_CharSeq_finalize(&self->group_data.value);
    BuiltinTopicDataFreeTypeObject(&self->type_object);
}

QNDDS_SEQUENCE_DEFINE_ASSIGNED(DDS_PublicationBuiltinTopicDataSeq, DDS_PublicationBuiltinTopicData)
