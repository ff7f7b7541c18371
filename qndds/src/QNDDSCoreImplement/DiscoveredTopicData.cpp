#include "DiscoveredTopicData.h"

#include <string.h>

#include "DiscoveryParameterCodec.h"
#include "QosLog.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/DiscoveredTopicData";

#define DT_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

DDS_TopicBuiltinTopicData* DiscoveredTopicDataCreateSample(QNMemPool*, bool, const void*)
{
    DDS_TopicBuiltinTopicData* s = (DDS_TopicBuiltinTopicData*)QNMalloc(NULL, sizeof(DDS_TopicBuiltinTopicData));
    if (!s) {
        DT_LOG(QNLOG_ERROR, "QNMalloc(NULL, %u) for DiscoveredTopicData failed.",
               (unsigned)sizeof(DDS_TopicBuiltinTopicData));
        return NULL;
    }
    DDS_TopicBuiltinTopicDataInitial(s);
    return s;
}

void DiscoveredTopicDataDestroySample(QNMemPool*, DDS_TopicBuiltinTopicData* sample, const void*)
{
    if (!sample) return;
    DDS_TopicBuiltinTopicDataDestroy(sample);
    QNDealloc(NULL, sample);
}

QN_INT32 DiscoveredTopicDataCopySample(DDS_TopicBuiltinTopicData* dst, const DDS_TopicBuiltinTopicData* src,
                                       QNMemPool*, const void*)
{
    if (!dst || !src) return -1;
    if (DDS_TopicBuiltinTopicDataCopy(dst, src) != 0) {
        DT_LOG(QNLOG_ERROR, "copy topicbuiltintopicdata failed.");
        return -1;
    }
    return 0;
}

QN_UINT32 DiscoveredTopicDataGetSerializedSampleMaxSize(const void*)
{
    return 0xFFFFFFFFu;
}

QN_UINT32 DiscoveredTopicDataGetSerializedSampleSize(const DDS_TopicBuiltinTopicData* p, QN_UINT32, const void*)
{
    if (!p) return 0;
    QN_UINT32 n = 20;
    n += 4 + DiscoveryStringParamLength(p->topic_name) + 4 + DiscoveryStringParamLength(p->type_name);
    n += 8 + 32 + 12 + 12 + 16 + 16 + 8 + 12 + 8 + 8;
    n += 4 + DiscoveryOctetsParamLength(&p->topic_data.value);
    n += DiscoveryTypeObjectParamLength(p->type_object);
    return n + 4;
}

#define WRITE_OR_FAIL(id, expr) \
    if (!(expr)) return -(QN_INT32)(id)

QN_INT32 DiscoveredTopicDataSerialize(const DDS_TopicBuiltinTopicData* p, MessageBlock* dst, bool le, const void*)
{
    if (!p || !dst) return -1;
    WRITE_OR_FAIL(PID_ENDPOINT_GUID, DiscoveryWriteHeader(dst, PID_ENDPOINT_GUID, 16, le) &&
                                         MessageBlockWriteData(dst, p->key.value, 16) == 0);
    WRITE_OR_FAIL(PID_TOPIC_NAME, DiscoveryWriteStringParam(dst, PID_TOPIC_NAME, p->topic_name, le));
    WRITE_OR_FAIL(PID_TYPE_NAME, DiscoveryWriteStringParam(dst, PID_TYPE_NAME, p->type_name, le));
    WRITE_OR_FAIL(PID_DURABILITY, DiscoveryWriteU32Param(dst, PID_DURABILITY, &p->durability.kind, le));
    WRITE_OR_FAIL(PID_DURABILITY_SERVICE, DiscoveryWriteDurabilityServiceParam(dst, &p->durability_service, le));
    WRITE_OR_FAIL(PID_DEADLINE, DiscoveryWriteDurationParam(dst, PID_DEADLINE, &p->deadline.period, le));
    WRITE_OR_FAIL(PID_LATENCY_BUDGET,
                  DiscoveryWriteDurationParam(dst, PID_LATENCY_BUDGET, &p->latency_budget.duration, le));
    WRITE_OR_FAIL(PID_LIVELINESS, DiscoveryWriteLivelinessParam(dst, &p->liveliness, le));
    WRITE_OR_FAIL(PID_RELIABILITY, DiscoveryWriteReliabilityParam(dst, &p->reliability, le));
    WRITE_OR_FAIL(PID_TRANSPORT_PRIORITY, DiscoveryWriteHeader(dst, PID_TRANSPORT_PRIORITY, 4, le) &&
                                              TransportPrioritySerialize(&p->transport_priority, dst, le));
    WRITE_OR_FAIL(PID_LIFESPAN, DiscoveryWriteDurationParam(dst, PID_LIFESPAN, &p->lifespan.duration, le));
    WRITE_OR_FAIL(PID_OWNERSHIP, DiscoveryWriteU32Param(dst, PID_OWNERSHIP, &p->ownership.kind, le));
    WRITE_OR_FAIL(PID_DESTINATION_ORDER,
                  DiscoveryWriteU32Param(dst, PID_DESTINATION_ORDER, &p->destination_order.kind, le));
    WRITE_OR_FAIL(PID_TOPIC_DATA, DiscoveryWriteOctetsParam(dst, PID_TOPIC_DATA, &p->topic_data.value, le));
    if (p->type_object) {
        QN_INT32 rc = DiscoveryWriteTypeObjectParam(dst, p->type_object, le);
        if (rc == -1) {
            DT_LOG(QNLOG_ERROR, "serialize type object failed.");
            return -1;
        }
        WRITE_OR_FAIL(PID_TOPIC_DATA, rc == 0);
    }
    WRITE_OR_FAIL(PID_SENTINEL, DiscoveryWriteHeader(dst, PID_SENTINEL, 0, le));
    return 0;
}

static bool topicKnows(QN_UINT32 id)
{
    switch (id) {
    case PID_ENDPOINT_GUID: case PID_TOPIC_NAME: case PID_TYPE_NAME: case PID_DURABILITY:
    case PID_DURABILITY_SERVICE: case PID_DEADLINE: case PID_LATENCY_BUDGET: case PID_LIVELINESS:
    case PID_RELIABILITY: case PID_TRANSPORT_PRIORITY: case PID_LIFESPAN: case PID_OWNERSHIP:
    case PID_DESTINATION_ORDER: case PID_TOPIC_DATA: case PID_TYPE_OBJECT:
    case DISCOVERY_EXTENDED_ID(PID_TYPE_OBJECT): return true;
    default: return false;
    }
}

QN_INT32 DiscoveredTopicDataDeserialize(DDS_TopicBuiltinTopicData* p, MessageBlock* src, bool le, const void*)
{
    if (!p || !src) return -1;
    /* the history never travels: the standard default, keep last 1 */
    p->history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    p->history.depth = 1;
    return DiscoveryReadParameterList(src, le, topicKnows, [&](QN_UINT32 id, DiscoveryParamView& v) {
        MessageBlock* b = &v.m_block;
        switch (id) {
        case PID_ENDPOINT_GUID: return MessageBlockReadData(b, p->key.value, 16) == 0;
        case PID_TOPIC_NAME: return DiscoveryReadString(&p->topic_name, v, le);
        case PID_TYPE_NAME: return DiscoveryReadString(&p->type_name, v, le);
        case PID_DURABILITY: return BaseTypeDeserialize(&p->durability.kind, b, 4, le);
        case PID_DURABILITY_SERVICE: return DurabilityServiceDeserialize(&p->durability_service, b, le);
        case PID_DEADLINE: return DurationDeserialize(&p->deadline.period, b, le);
        case PID_LATENCY_BUDGET: return DurationDeserialize(&p->latency_budget.duration, b, le);
        case PID_LIVELINESS: return LivelinessDeserialize(&p->liveliness, b, le);
        case PID_RELIABILITY: return ReliabilityDeserialize(&p->reliability, b, le);
        case PID_TRANSPORT_PRIORITY: return TransportPriorityDeserialize(&p->transport_priority, b, le);
        case PID_LIFESPAN: return DurationDeserialize(&p->lifespan.duration, b, le);
        case PID_OWNERSHIP: return BaseTypeDeserialize(&p->ownership.kind, b, 4, le);
        case PID_DESTINATION_ORDER: return BaseTypeDeserialize(&p->destination_order.kind, b, 4, le);
        case PID_TOPIC_DATA: return DiscoveryReadOctets(&p->topic_data.value, v, le);
        default: return DiscoveryReadTypeObject(&p->type_object, v, le, kUnit);
        }
    });
}

QN_UINT32 DiscoveredTopicDataGetSerializedKeyMaxSize(const void*)
{
    return 16;
}

QN_UINT32 DiscoveredTopicDataGetSerializedKeySize(const DDS_TopicBuiltinTopicData*, const void*)
{
    return 16;
}

QN_INT32 DiscoveredTopicDataSerializeKey(const DDS_TopicBuiltinTopicData*, MessageBlock*, bool, const void*)
{
    return -1;
}

QN_INT32 DiscoveredTopicDataDeserializeKey(DDS_TopicBuiltinTopicData*, MessageBlock*, bool, const void*)
{
    return -1;
}

QN_INT32 DiscoveredTopicDataGetKeyHash(const DDS_TopicBuiltinTopicData* sample, void*, DDS_InstanceHandle_t* handle,
                                       const void*)
{
    return DiscoveryKeyHashFromGuid(sample ? sample->key.value : NULL, handle);
}

bool DiscoveredTopicDataHasKey(const void*)
{
    return true;
}

void* DiscoveredTopicDataGetInnerTypeCode(const void*)
{
    return NULL;
}
