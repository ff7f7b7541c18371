/*
 * Gives the record that describes a subscription its start state, a deep copy and its release.
 * Initial has to run before a record is first used as the target of Copy or handed to Destroy,
 * because both work on the pointers and sequences already in it. Copy reports a failing step by a
 * negative code, and the target then still needs Destroy.
 */
#include "SubscriptionBuiltinTopicData.h"

#include "BuiltinTopicDataHelpers.h"
#include "QNSequenceImpl.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/SubscriptionBuiltinTopicData";

#define SUB_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

// Overwrites without freeing, so a record that already owns strings or sequences must go through
// Destroy first.
void DDS_SubscriptionBuiltinTopicDataInitial(DDS_SubscriptionBuiltinTopicData* self)
{
    if (!self) return;
    // Must stay ahead of the calls below, which would otherwise have their work cleared. It also
    // makes the name pointers null.
    memset((void*)self, 0, sizeof *self);
    BuiltinTopicDataInitialEndpointPolicies(&self->deadline, &self->liveliness, &self->reliability,
                                            &self->destination_order);
    self->type_compatibility.kind = DDS_DISALLOW_TYPE_COERCION;
    DDS_PropertyListInitial(&self->property_list);
    DDS_StringSeq_initialize(&self->content_filter_property.expressionParameters);
    DDS_CharSeq_initialize(&self->user_data.value);
    DDS_StringSeq_initialize(&self->partition.name);
    DDS_CharSeq_initialize(&self->topic_data.value);
    DDS_CharSeq_initialize(&self->group_data.value);
}

// Not all or nothing: after code -3, for example, the keys, topic_name and type_name are already
// new while later members still hold their old content.
QN_INT32 DDS_SubscriptionBuiltinTopicDataCopy(DDS_SubscriptionBuiltinTopicData* dst,
                                              const DDS_SubscriptionBuiltinTopicData* src)
{
    // A null argument shares code -1 with a failed topic_name copy; only the latter is logged.
    if (!dst || !src) return -1;
    dst->key = src->key;
    dst->participant_key = src->participant_key;
    DDS_ContentFilterProperty_t* dc = &dst->content_filter_property;
    const DDS_ContentFilterProperty_t* sc = &src->content_filter_property;
    const struct {
        char** d;
        const char* s;
        QN_INT32 code;
        const char* message;
    } names[6] = {
        {&dst->topic_name, src->topic_name, -1, "malloc for topic_name failed(%d)."},
        {&dst->type_name, src->type_name, -2, "malloc for type_name failed(%d)."},
        {&dc->contentFilteredTopicName, sc->contentFilteredTopicName, -3,
         "malloc for contentfilteredtopicname failed(%d)."},
        {&dc->relatedTopicName, sc->relatedTopicName, -4, "malloc for related topic name failed(%d)."},
        {&dc->filterClassName, sc->filterClassName, -5, "malloc for fileter class name failed(%d)."},
        {&dc->filterExpression, sc->filterExpression, -6, "malloc for filter expression failed(%d)."},
    };
    for (const auto& n : names) {
        if (!BuiltinTopicDataCopyName(n.d, n.s)) {
            // The count includes the terminating NUL, so a six-letter name is reported as 7.
            SUB_LOG(QNLOG_ERROR, n.message, (int)strlen(n.s) + 1);
            return n.code;
        }
    }
    if (!BuiltinTopicDataCopyStrings(&dc->expressionParameters, &sc->expressionParameters)) {
        SUB_LOG(QNLOG_ERROR, "copy expression parameter failed(%d %d %d).",
                (int)DDS_StringSeq_get_length(&dc->expressionParameters),
                (int)DDS_StringSeq_get_maximum(&dc->expressionParameters),
                (int)DDS_StringSeq_get_length(&sc->expressionParameters));
        return -7;
    }
    // Codes do not follow the order of the steps: -13 arises between -7 and -8, and nothing is
    // logged here.
    if (DDS_PropertyListCopy(&dst->property_list, &src->property_list) != 0) return -13;
    // Plain assignment suits only policies that own no memory. One with a string or sequence would
    // end up shared by both records and be released twice.
    dst->durability = src->durability;
    dst->deadline = src->deadline;
    dst->latency_budget = src->latency_budget;
    dst->liveliness = src->liveliness;
    dst->reliability = src->reliability;
    dst->ownership = src->ownership;
    dst->destination_order = src->destination_order;
    dst->time_based_filter = src->time_based_filter;
    dst->presention = src->presention;
    dst->type_compatibility = src->type_compatibility;
    const BuiltinOctetsCopy octets[3] = {
        {&dst->user_data.value, &src->user_data.value, -8, "copy user data failed(%d %d %d)."},
        {&dst->group_data.value, &src->group_data.value, -9, "copy group data failed(%d %d %d)."},
        {&dst->topic_data.value, &src->topic_data.value, -10, "copy topic data failed(%d %d %d)."},
    };
    // The count must match the rows of the table above.
    QN_INT32 rc = BuiltinTopicDataCopyOctetsSteps(kUnit, octets, 3);
    if (rc != 0) return rc;
    return BuiltinTopicDataCopyTail(kUnit, &dst->partition.name, &src->partition.name, -11, &dst->type_object,
                                    src->type_object, -12);
}

// Releases what the record owns but not the record itself; keys and plain policies keep their
// values.
void DDS_SubscriptionBuiltinTopicDataDestroy(DDS_SubscriptionBuiltinTopicData* self)
{
    if (!self) return;
    DDS_ContentFilterProperty_t* c = &self->content_filter_property;
    BuiltinTopicDataFreeName(&self->topic_name);
    BuiltinTopicDataFreeName(&self->type_name);
    BuiltinTopicDataFreeName(&c->contentFilteredTopicName);
    BuiltinTopicDataFreeName(&c->relatedTopicName);
    BuiltinTopicDataFreeName(&c->filterClassName);
    BuiltinTopicDataFreeName(&c->filterExpression);
    DDS_StringSeq_finalize(&c->expressionParameters);
    DDS_PropertyListClear(&self->property_list);
    DDS_CharSeq_finalize(&self->user_data.value);
    DDS_StringSeq_finalize(&self->partition.name);
    DDS_CharSeq_finalize(&self->topic_data.value);
    DDS_CharSeq_finalize(&self->group_data.value);
    BuiltinTopicDataFreeTypeObject(&self->type_object);
}

QNDDS_SEQUENCE_DEFINE_ASSIGNED(DDS_SubscriptionBuiltinTopicDataSeq, DDS_SubscriptionBuiltinTopicData)
