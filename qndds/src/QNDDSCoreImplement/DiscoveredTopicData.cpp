// The topic sample's record operations; names and type object are owned.
#include "DiscoveredTopicData.h"

#include <string.h>

#include "QNLog.h"

static char* dupText(const char* text)
{
    size_t n = strlen(text) + 1;
    if (n > UINT32_MAX) {
        return NULL;
    }
    char* copy = (char*)QNMalloc(NULL, (unsigned)n);
    if (copy != NULL) {
        memcpy(copy, text, n);
    }
    return copy;
}

void DDS_TopicBuiltinTopicDataInitial(DDS_TopicBuiltinTopicData* self)
{
    if (self == NULL) {
        return;
    }
    memset((void*)self, 0, sizeof(*self));
    DDS_CharSeq_initialize(&self->topic_data.value);
}

QN_INT32 DDS_TopicBuiltinTopicDataCopy(DDS_TopicBuiltinTopicData* dst, const DDS_TopicBuiltinTopicData* src)
{
    memcpy(dst->key, src->key, sizeof(dst->key));
    if (src->topic_name != NULL) {
        char* n = dupText(src->topic_name);
        if (n == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "malloc for topic_name failed(%d).", -1);
            return -1;
        }
        QNDealloc(NULL, dst->topic_name);
        dst->topic_name = n;
    }
    if (src->type_name != NULL) {
        char* n = dupText(src->type_name);
        if (n == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "malloc for type_name failed(%d).", -2);
            return -2;
        }
        QNDealloc(NULL, dst->type_name);
        dst->type_name = n;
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
    if (DDS_CharSeq_get_length(&src->topic_data.value) != 0 &&
        DDS_CharSeq_copy(&dst->topic_data.value, &src->topic_data.value) == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "copy topic data failed(%d %d %d).", (int)DDS_CharSeq_get_length(&dst->topic_data.value),
                  (int)DDS_CharSeq_get_maximum(&dst->topic_data.value),
                  (int)DDS_CharSeq_get_length(&src->topic_data.value));
        return -10;
    }
    if (src->type_object != NULL) {
        TypeObject* t = TypeObjectFactoryCloneTypeObject(src->type_object);
        if (t == NULL) {
            QNDDS_LOG(QNLOG_ERROR, "copy type object failed.");
            return -12;
        }
        if (dst->type_object != NULL) {
            TypeObjectFactoryDeleteTypeObject(dst->type_object);
        }
        dst->type_object = t;
    }
    return 0;
}

void DDS_TopicBuiltinTopicDataDestroy(DDS_TopicBuiltinTopicData* self)
{
    if (self == NULL) {
        return;
    }
    QNDealloc(NULL, self->topic_name);
    QNDealloc(NULL, self->type_name);
    self->topic_name = NULL;
    self->type_name = NULL;
    DDS_CharSeq_finalize(&self->topic_data.value);
    if (self->type_object != NULL) {
        TypeObjectFactoryDeleteTypeObject(self->type_object);
        self->type_object = NULL;
    }
}

void* DiscoveredTopicDataCreateSample(QNMemPool*, DDS_Boolean, const void*)
{
    DDS_TopicBuiltinTopicData* s = (DDS_TopicBuiltinTopicData*)QNMalloc(NULL, sizeof(DDS_TopicBuiltinTopicData));
    if (s == NULL) {
        QNDDS_LOG(QNLOG_ERROR, "QNMalloc(NULL, %u) for DiscoveredTopicData failed.",
                  (unsigned)sizeof(DDS_TopicBuiltinTopicData));
        return NULL;
    }
    DDS_TopicBuiltinTopicDataInitial(s);
    return s;
}

void DiscoveredTopicDataDestroySample(QNMemPool*, void* sample, const void*)
{
    if (sample == NULL) {
        return;
    }
    DDS_TopicBuiltinTopicDataDestroy((DDS_TopicBuiltinTopicData*)sample);
    QNDealloc(NULL, sample);
}

QN_INT32 DiscoveredTopicDataCopySample(void* dst, const void* src, QNMemPool*, const void*)
{
    if (dst == NULL || src == NULL ||
        DDS_TopicBuiltinTopicDataCopy((DDS_TopicBuiltinTopicData*)dst, (const DDS_TopicBuiltinTopicData*)src) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "copy topicbuiltintopicdata failed.");
        return -1;
    }
    return 0;
}
