#include "DiscoveredReaderData.h"

#include <string.h>

#include "DiscoveryParameterCodec.h"
#include "QosLog.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/DiscoveredReaderData";

#define DR_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

DiscoveredReaderData* DiscoveredReaderDataCreateSample(QNMemPool*, bool, const void*)
{
    DiscoveredReaderData* s = (DiscoveredReaderData*)QNMalloc(NULL, sizeof(DiscoveredReaderData));
    if (!s) {
        DR_LOG(QNLOG_ERROR, "QNMalloc(NULL, %u) for DiscoveredReaderData failed.", (unsigned)sizeof(DiscoveredReaderData));
        return NULL;
    }
    DDS_SubscriptionBuiltinTopicDataInitial(&s->m_dcpsSubData);
    memset((void*)&s->m_rtpsReaderInfo, 0, sizeof s->m_rtpsReaderInfo);
    DiscoveryProxyListsInitial(&s->m_rtpsReaderInfo.m_unicastLocatorList, &s->m_rtpsReaderInfo.m_multicastLocatorList);
    return s;
}

void DiscoveredReaderDataDestroySample(QNMemPool*, DiscoveredReaderData* sample, const void*)
{
    if (!sample) return;
    DDS_SubscriptionBuiltinTopicDataDestroy(&sample->m_dcpsSubData);
    DiscoveryProxyListsClear(&sample->m_rtpsReaderInfo.m_unicastLocatorList, &sample->m_rtpsReaderInfo.m_multicastLocatorList);
    QNDealloc(NULL, sample);
}

QN_INT32 DiscoveredReaderDataCopySample(DiscoveredReaderData* dst, const DiscoveredReaderData* src, QNMemPool*,
                                        const void*)
{
    if (!dst || !src) return -1;
    if (DDS_SubscriptionBuiltinTopicDataCopy(&dst->m_dcpsSubData, &src->m_dcpsSubData) != 0) {
        DR_LOG(QNLOG_ERROR, "copy subsriptionbuiltintopicdata failed.");
        return -1;
    }
    ReaderProxy* d = &dst->m_rtpsReaderInfo;
    const ReaderProxy* s = &src->m_rtpsReaderInfo;
    d->m_remoteGUID = s->m_remoteGUID;
    d->m_expectInlineQos = s->m_expectInlineQos;
    d->m_readerSpecificLocators = s->m_readerSpecificLocators;
    d->m_useShmem = s->m_useShmem;
    return DiscoveryProxyListsCopy(&d->m_unicastLocatorList, &d->m_multicastLocatorList, &s->m_unicastLocatorList,
                                   &s->m_multicastLocatorList, kUnit);
}

QN_UINT32 DiscoveredReaderDataGetSerializedSampleMaxSize(const void*)
{
    return 0xFFFFFFFFu;
}

/* Written only when the four texts are all there. */
static bool hasContentFilter(const DDS_ContentFilterProperty_t* c)
{
    return c->contentFilteredTopicName && c->relatedTopicName && c->filterClassName && c->filterExpression;
}

QN_UINT32 DiscoveredReaderDataGetSerializedSampleSize(const DiscoveredReaderData* sample, QN_UINT32, const void*)
{
    if (!sample) return 0;
    const DDS_SubscriptionBuiltinTopicData& p = sample->m_dcpsSubData;
    const ReaderProxy& r = sample->m_rtpsReaderInfo;
    QN_UINT32 n = 20 + 8;
    n += DiscoveryLocatorsParamLength(&r.m_unicastLocatorList) + DiscoveryLocatorsParamLength(&r.m_multicastLocatorList);
    n += 4 + DiscoveryStringParamLength(p.topic_name) + 4 + DiscoveryStringParamLength(p.type_name);
    n += DiscoveryPropertiesParamLength(&p.property_list);
    if (hasContentFilter(&p.content_filter_property))
        n += 4 + DiscoveryRound4(ContentFilterPropertyGetSerializeSize(&p.content_filter_property));
    n += 8 + 12 + 12 + 16 + 16 + 8 + 8;
    n += 4 + DiscoveryOctetsParamLength(&p.user_data.value);
    n += 12 + 12 + 8;
    if (DDS_StringSeq_get_length(&p.partition.name) > 0) n += 4 + DiscoveryStringSeqParamLength(&p.partition.name);
    n += 4 + DiscoveryOctetsParamLength(&p.topic_data.value) + 4 + DiscoveryOctetsParamLength(&p.group_data.value);
    n += DiscoveryTypeObjectParamLength(p.type_object);
    return n + 4;
}

#define WRITE_OR_FAIL(id, expr) \
    if (!(expr)) return -(QN_INT32)(id)

static bool writeContentFilter(MessageBlock* dst, const DDS_ContentFilterProperty_t* c, bool le)
{
    QN_UINT32 size = ContentFilterPropertyGetSerializeSize(c);
    QN_UINT32 length = DiscoveryRound4(size);
    return DiscoveryWriteHeader(dst, PID_CONTENT_FILTER_PROPERTY, length, le) &&
           ContentFilterPropertySerialize(c, dst, le) == 0 && DiscoveryWritePad(dst, length - size);
}

QN_INT32 DiscoveredReaderDataSerialize(const DiscoveredReaderData* sample, MessageBlock* dst, bool le, const void*)
{
    if (!sample || !dst) return -1;
    const DDS_SubscriptionBuiltinTopicData& p = sample->m_dcpsSubData;
    const ReaderProxy& r = sample->m_rtpsReaderInfo;
    WRITE_OR_FAIL(PID_ENDPOINT_GUID, DiscoveryWriteGuidParam(dst, PID_ENDPOINT_GUID, &r.m_remoteGUID, le));
    WRITE_OR_FAIL(PID_EXPECTS_INLINE_QOS, DiscoveryWriteBoolParam(dst, PID_EXPECTS_INLINE_QOS, r.m_expectInlineQos, le));
    WRITE_OR_FAIL(PID_UNICAST_LOCATOR, DiscoveryWriteLocatorsParam(dst, PID_UNICAST_LOCATOR, &r.m_unicastLocatorList, le));
    WRITE_OR_FAIL(PID_MULTICAST_LOCATOR,
                  DiscoveryWriteLocatorsParam(dst, PID_MULTICAST_LOCATOR, &r.m_multicastLocatorList, le));
    WRITE_OR_FAIL(PID_TOPIC_NAME, DiscoveryWriteStringParam(dst, PID_TOPIC_NAME, p.topic_name, le));
    WRITE_OR_FAIL(PID_TYPE_NAME, DiscoveryWriteStringParam(dst, PID_TYPE_NAME, p.type_name, le));
    WRITE_OR_FAIL(PID_PROPERTY_LIST, DiscoveryWritePropertiesParam(dst, &p.property_list, le, kUnit));
    if (hasContentFilter(&p.content_filter_property))
        WRITE_OR_FAIL(PID_CONTENT_FILTER_PROPERTY, writeContentFilter(dst, &p.content_filter_property, le));
    WRITE_OR_FAIL(PID_DURABILITY, DiscoveryWriteU32Param(dst, PID_DURABILITY, &p.durability.kind, le));
    WRITE_OR_FAIL(PID_DEADLINE, DiscoveryWriteDurationParam(dst, PID_DEADLINE, &p.deadline.period, le));
    WRITE_OR_FAIL(PID_LATENCY_BUDGET, DiscoveryWriteDurationParam(dst, PID_LATENCY_BUDGET, &p.latency_budget.duration, le));
    WRITE_OR_FAIL(PID_LIVELINESS, DiscoveryWriteLivelinessParam(dst, &p.liveliness, le));
    WRITE_OR_FAIL(PID_RELIABILITY, DiscoveryWriteReliabilityParam(dst, &p.reliability, le));
    WRITE_OR_FAIL(PID_OWNERSHIP, DiscoveryWriteU32Param(dst, PID_OWNERSHIP, &p.ownership.kind, le));
    WRITE_OR_FAIL(PID_DESTINATION_ORDER, DiscoveryWriteU32Param(dst, PID_DESTINATION_ORDER, &p.destination_order.kind, le));
    WRITE_OR_FAIL(PID_USER_DATA, DiscoveryWriteOctetsParam(dst, PID_USER_DATA, &p.user_data.value, le));
    WRITE_OR_FAIL(PID_TIME_BASED_FILTER,
                  DiscoveryWriteDurationParam(dst, PID_TIME_BASED_FILTER, &p.time_based_filter.minimum_separation, le));
    WRITE_OR_FAIL(PID_PRESENTATION, DiscoveryWritePresentationParam(dst, &p.presention, le));
    WRITE_OR_FAIL(PID_TYPE_CONSISTENCY_ENFORCEMENT,
                  DiscoveryWriteU32Param(dst, PID_TYPE_CONSISTENCY_ENFORCEMENT, &p.type_compatibility.kind, le));
    if (DDS_StringSeq_get_length(&p.partition.name) > 0)
        WRITE_OR_FAIL(PID_PARTITION, DiscoveryWriteStringSeqParam(dst, PID_PARTITION, &p.partition.name, le));
    WRITE_OR_FAIL(PID_TOPIC_DATA, DiscoveryWriteOctetsParam(dst, PID_TOPIC_DATA, &p.topic_data.value, le));
    WRITE_OR_FAIL(PID_GROUP_DATA, DiscoveryWriteOctetsParam(dst, PID_GROUP_DATA, &p.group_data.value, le));
    if (p.type_object) {
        QN_INT32 rc = DiscoveryWriteTypeObjectParam(dst, p.type_object, le);
        if (rc == -1) {
            DR_LOG(QNLOG_ERROR, "serialize type object failed.");
            return -1;
        }
        WRITE_OR_FAIL(PID_GROUP_DATA, rc == 0);
    }
    WRITE_OR_FAIL(PID_SENTINEL, DiscoveryWriteHeader(dst, PID_SENTINEL, 0, le));
    return 0;
}

static void releaseFilterTexts(DDS_ContentFilterProperty_t* c)
{
    char** texts[4] = {&c->contentFilteredTopicName, &c->relatedTopicName, &c->filterClassName, &c->filterExpression};
    for (char** t : texts) {
        QNDealloc(NULL, *t);
        *t = NULL;
    }
}

static bool readerKnows(QN_UINT32 id)
{
    switch (id) {
    case PID_ENDPOINT_GUID: case PID_EXPECTS_INLINE_QOS: case PID_UNICAST_LOCATOR: case PID_MULTICAST_LOCATOR:
    case PID_TOPIC_NAME: case PID_TYPE_NAME: case PID_PROPERTY_LIST: case PID_CONTENT_FILTER_PROPERTY:
    case PID_DURABILITY: case PID_DEADLINE: case PID_LATENCY_BUDGET: case PID_LIVELINESS: case PID_RELIABILITY:
    case PID_OWNERSHIP: case PID_DESTINATION_ORDER: case PID_USER_DATA: case PID_TIME_BASED_FILTER:
    case PID_PRESENTATION: case PID_TYPE_CONSISTENCY_ENFORCEMENT: case PID_PARTITION: case PID_TOPIC_DATA:
    case PID_GROUP_DATA: case PID_TYPE_OBJECT: case DISCOVERY_EXTENDED_ID(PID_TYPE_OBJECT): return true;
    default: return false;
    }
}

QN_INT32 DiscoveredReaderDataDeserialize(DiscoveredReaderData* sample, MessageBlock* src, bool le, const void*)
{
    if (!sample || !src) return -1;
    DDS_SubscriptionBuiltinTopicData& p = sample->m_dcpsSubData;
    ReaderProxy& r = sample->m_rtpsReaderInfo;
    return DiscoveryReadParameterList(src, le, readerKnows, [&](QN_UINT32 id, DiscoveryParamView& v) {
        MessageBlock* b = &v.m_block;
        switch (id) {
        case PID_ENDPOINT_GUID:
            if (!GUIDDeserialize(&r.m_remoteGUID, b, le)) return false;
            DiscoveryEndpointKeys(&r.m_remoteGUID, &p.key, &p.participant_key);
            return true;
        case PID_EXPECTS_INLINE_QOS: {
            QN_UINT8 flag = 0;
            if (MessageBlockReadData(b, &flag, 1) != 0) return false;
            r.m_expectInlineQos = flag != 0;
            return true;
        }
        case PID_UNICAST_LOCATOR: return DiscoveryReadLocator(&r.m_unicastLocatorList, v, le);
        case PID_MULTICAST_LOCATOR: return DiscoveryReadLocator(&r.m_multicastLocatorList, v, le);
        case PID_TOPIC_NAME: return DiscoveryReadString(&p.topic_name, v, le);
        case PID_TYPE_NAME: return DiscoveryReadString(&p.type_name, v, le);
        case PID_PROPERTY_LIST: return DiscoveryReadProperties(&p.property_list, v, le);
        case PID_CONTENT_FILTER_PROPERTY:
            /* a repeated property replaces the one before, whose texts the codec would drop */
            releaseFilterTexts(&p.content_filter_property);
            return ContentFilterPropertyDeserialize(&p.content_filter_property, b, le) >= 0;
        case PID_DURABILITY: return BaseTypeDeserialize(&p.durability.kind, b, 4, le);
        case PID_DEADLINE: return DurationDeserialize(&p.deadline.period, b, le);
        case PID_LATENCY_BUDGET: return DurationDeserialize(&p.latency_budget.duration, b, le);
        case PID_LIVELINESS: return LivelinessDeserialize(&p.liveliness, b, le);
        case PID_RELIABILITY: return ReliabilityDeserialize(&p.reliability, b, le);
        case PID_OWNERSHIP: return BaseTypeDeserialize(&p.ownership.kind, b, 4, le);
        case PID_DESTINATION_ORDER: return BaseTypeDeserialize(&p.destination_order.kind, b, 4, le);
        case PID_USER_DATA: return DiscoveryReadOctets(&p.user_data.value, v, le);
        case PID_TIME_BASED_FILTER: return DurationDeserialize(&p.time_based_filter.minimum_separation, b, le);
        case PID_PRESENTATION: return PresentationDeserialize(&p.presention, b, le);
        case PID_TYPE_CONSISTENCY_ENFORCEMENT: return BaseTypeDeserialize(&p.type_compatibility.kind, b, 4, le);
        case PID_PARTITION: return DiscoveryReadStringSeq(&p.partition.name, v, le);
        case PID_TOPIC_DATA: return DiscoveryReadOctets(&p.topic_data.value, v, le);
        case PID_GROUP_DATA: return DiscoveryReadOctets(&p.group_data.value, v, le);
        default: return DiscoveryReadTypeObject(&p.type_object, v, le, kUnit);
        }
    });
}

QN_UINT32 DiscoveredReaderDataGetSerializedKeyMaxSize(const void*)
{
    return 16;
}

QN_UINT32 DiscoveredReaderDataGetSerializedKeySize(const DiscoveredReaderData*, const void*)
{
    return 16;
}

QN_INT32 DiscoveredReaderDataSerializeKey(const DiscoveredReaderData*, MessageBlock*, bool, const void*)
{
    return -1;
}

QN_INT32 DiscoveredReaderDataDeserializeKey(DiscoveredReaderData*, MessageBlock*, bool, const void*)
{
    return -1;
}

QN_INT32 DiscoveredReaderDataGetKeyHash(const DiscoveredReaderData* sample, void*, DDS_InstanceHandle_t* handle,
                                        const void*)
{
    return DiscoveryKeyHashFromGuid(sample ? &sample->m_rtpsReaderInfo.m_remoteGUID : NULL, handle);
}

bool DiscoveredReaderDataHasKey(const void*)
{
    return true;
}

void* DiscoveredReaderDataGetInnerTypeCode(const void*)
{
    return NULL;
}
