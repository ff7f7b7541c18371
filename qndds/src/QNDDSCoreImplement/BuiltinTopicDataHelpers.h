#ifndef QNDDS_BUILTINTOPICDATAHELPERS_H
#define QNDDS_BUILTINTOPICDATAHELPERS_H
/* Steps shared by the initial, copy and destroy operations of the
 * publication, subscription and topic records. */
#include <string.h>

#include "QNBuiltinTypes.h"
#include "QosLog.h"
#include "QosPolicy.h"
#include "TypeObject.h"
#include "TypeObjectImpl.h"

/* The starting policies of a publication or subscription: deadline infinite,
 * automatic liveliness with infinite lease, best effort with 100 ms
 * blocking, by reception time. */
static inline void BuiltinTopicDataInitialEndpointPolicies(DDS_DeadlineQosPolicy* deadline,
                                                           DDS_LivelinessQosPolicy* liveliness,
                                                           DDS_ReliabilityQosPolicy* reliability,
                                                           DDS_DestinationOrderQosPolicy* order)
{
    deadline->period = INFINITE_DURATION;
    liveliness->kind = DDS_AUTOMATIC_LIVELINESS_QOS;
    liveliness->lease_duration = INFINITE_DURATION;
    reliability->kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    reliability->max_blocking_time.sec = 0;
    reliability->max_blocking_time.nanosec = 100000000u;
    order->kind = DDS_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS;
}

/* A copy of the source's name over the destination's; a source without one
 * leaves the destination as it was. False when memory runs out. */
static inline bool BuiltinTopicDataCopyName(char** dst, const char* src)
{
    if (!src) return true;
    size_t n = strlen(src) + 1;
    char* t = (char*)QNMalloc(NULL, (QN_UINT32)n);
    if (!t) return false;
    memcpy(t, src, n);
    QNDealloc(NULL, *dst);
    *dst = t;
    return true;
}

static inline void BuiltinTopicDataFreeName(char** name)
{
    QNDealloc(NULL, *name);
    *name = NULL;
}

/* An empty source leaves the destination's octets untouched. */
static inline bool BuiltinTopicDataCopyOctets(DDS_CharSeq* dst, const DDS_CharSeq* src)
{
    return DDS_CharSeq_get_length(src) == 0 || DDS_CharSeq_copy(dst, src) != NULL;
}

static inline bool BuiltinTopicDataCopyStrings(DDS_StringSeq* dst, const DDS_StringSeq* src)
{
    return DDS_StringSeq_get_length(src) == 0 || DDS_StringSeq_copy(dst, src) != NULL;
}

/* The source's type object, if it has one, sharing its library. */
static inline bool BuiltinTopicDataCopyTypeObject(TypeObject** dst, const TypeObject* src)
{
    if (!src) return true;
    TypeObject* t = TypeObjectShare(src);
    if (!t) return false;
    if (*dst) {
        TypeObjectFactoryDeleteTypeObject(*dst);
        QNDealloc(NULL, *dst);
    }
    *dst = t;
    return true;
}

/* One octet-sequence step of a copy: its code and message. */
struct BuiltinOctetsCopy {
    DDS_CharSeq* d;
    const DDS_CharSeq* s;
    QN_INT32 code;
    const char* message;
};

/* The steps in order; 0, or the code of the first that failed (logged with
 * the destination's length and maximum and the source's length). */
static inline QN_INT32 BuiltinTopicDataCopyOctetsSteps(const char* unit, const BuiltinOctetsCopy* steps, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        const BuiltinOctetsCopy& o = steps[i];
        if (!BuiltinTopicDataCopyOctets(o.d, o.s)) {
            QOS_LOG(unit, QNLOG_ERROR, o.message, (int)DDS_CharSeq_get_length(o.d), (int)DDS_CharSeq_get_maximum(o.d),
                    (int)DDS_CharSeq_get_length(o.s));
            return o.code;
        }
    }
    return 0;
}

/* The partition names and the type object, the last steps of the endpoint
 * records' copies: 0, partitionCode or typeObjectCode. */
static inline QN_INT32 BuiltinTopicDataCopyTail(const char* unit, DDS_StringSeq* dPart, const DDS_StringSeq* sPart,
                                                QN_INT32 partitionCode, TypeObject** dType, const TypeObject* sType,
                                                QN_INT32 typeObjectCode)
{
    if (!BuiltinTopicDataCopyStrings(dPart, sPart)) {
        QOS_LOG(unit, QNLOG_ERROR, "copy partition failed(%d %d %d).", (int)DDS_StringSeq_get_length(dPart),
                (int)DDS_StringSeq_get_maximum(dPart), (int)DDS_StringSeq_get_length(sPart));
        return partitionCode;
    }
    if (!BuiltinTopicDataCopyTypeObject(dType, sType)) {
        QOS_LOG(unit, QNLOG_ERROR, "copy type object failed.");
        return typeObjectCode;
    }
    return 0;
}

static inline void BuiltinTopicDataFreeTypeObject(TypeObject** typeObject)
{
    if (!*typeObject) return;
    TypeObjectFactoryDeleteTypeObject(*typeObject);
    QNDealloc(NULL, *typeObject);
    *typeObject = NULL;
}

#endif /* QNDDS_BUILTINTOPICDATAHELPERS_H */
