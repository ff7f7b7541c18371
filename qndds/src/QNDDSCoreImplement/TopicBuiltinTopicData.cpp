/*
 * Sets up, deep-copies and releases the record that describes a discovered topic: key, names, QoS
 * policies, topic data and type object. A record has to go through the initial call before it is
 * first copied into or destroyed, since both work on the pointers and the sequence already in it.
 * The shared helpers do the owned parts; the plain policies are assigned directly.
 */
#include "TopicBuiltinTopicData.h"

#include "BuiltinTopicDataHelpers.h"
#include "QNSequenceImpl.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/TopicBuiltinTopicData";

#define TOPIC_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

void DDS_TopicBuiltinTopicDataInitial(DDS_TopicBuiltinTopicData* self)
{
    if (!self) return;
    memset((void*)self, 0, sizeof *self);
    DDS_CharSeq_initialize(&self->topic_data.value);
}

// Stops at the first failure with a negative code and undoes nothing, so dst may then hold a mix
// of new and old fields; it still needs the destroy call. A null argument and a failed topic_name
// copy both give -1.
QN_INT32 DDS_TopicBuiltinTopicDataCopy(DDS_TopicBuiltinTopicData* dst, const DDS_TopicBuiltinTopicData* src)
{
    if (!dst || !src) return -1;
    dst->key = src->key;
    if (!BuiltinTopicDataCopyName(&dst->topic_name, src->topic_name)) {
        TOPIC_LOG(QNLOG_ERROR, "malloc for topic_name failed(%d).", (int)strlen(src->topic_name) + 1);
        return -1;
    }
    if (!BuiltinTopicDataCopyName(&dst->type_name, src->type_name)) {
        TOPIC_LOG(QNLOG_ERROR, "malloc for type_name failed(%d).", (int)strlen(src->type_name) + 1);
        return -2;
    }
    dst->durability = src->durability;
    dst->durability_service = src->durability_service;
    dst->deadline = src->deadline;
    dst->latency_budget = src->latency_budget;
    dst->liveliness = src->liveliness;
    dst->reliability = src->reliability;
    dst->transport_priority = src->transport_priority;
    dst->lifespan = src->lifespan;
    dst->ownership = src->ownership;
    dst->destination_order = src->destination_order;
    const BuiltinOctetsCopy octets[1] = {
        {&dst->topic_data.value, &src->topic_data.value, -10, "copy topic data failed(%d %d %d)."}};
    // The code of a failed step passes straight to the caller, and the type object is then left
    // uncopied.
    QN_INT32 rc = BuiltinTopicDataCopyOctetsSteps(kUnit, octets, 1);
    if (rc != 0) return rc;
    if (!BuiltinTopicDataCopyTypeObject(&dst->type_object, src->type_object)) {
        TOPIC_LOG(QNLOG_ERROR, "copy type object failed.");
        return -12;
    }
    return 0;
}

void DDS_TopicBuiltinTopicDataDestroy(DDS_TopicBuiltinTopicData* self)
{
    if (!self) return;
    BuiltinTopicDataFreeName(&self->topic_name);
    BuiltinTopicDataFreeName(&self->type_name);
    DDS_CharSeq_finalize(&self->topic_data.value);
    BuiltinTopicDataFreeTypeObject(&self->type_object);
}

QNDDS_SEQUENCE_DEFINE_ASSIGNED(DDS_TopicBuiltinTopicDataSeq, DDS_TopicBuiltinTopicData)
