/*
 * Builds, copies, sizes, encodes and decodes the announcement of a remote writer. Sending asks for
 * the size and then writes the fields as a parameter list closed by a sentinel; receiving runs the
 * shared reading loop, where writerKnows filters the ids and a lambda stores each value in the
 * sample. The size and serialize functions must stay in step, parameter by parameter and condition
 * by condition. The sample's identity is the endpoint GUID, from which the keys and the instance
 * handle are derived.
 */
#include "DiscoveredWriterData.h"

#include <string.h>

#include "DiscoveryParameterCodec.h"
#include "QosLog.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/DiscoveredWriterData";

#define DW_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

// Reliable with a blocking time of 0 s and 100000000 ns, which is 100 ms. Deserialize puts it in
// place before it reads the list.
const DDS_ReliabilityQosPolicy DISCOVERED_WRITER_DEFAULT_RELIABILITY = {DDS_RELIABLE_RELIABILITY_QOS, {0, 100000000u}};

// The pool and allocate arguments are ignored: the memory comes from QNMalloc with a NULL pool, so
// it has to go back through DiscoveredWriterDataDestroySample, which frees with the same NULL
// pool. Returns NULL when the allocation fails.
DiscoveredWriterData* DiscoveredWriterDataCreateSample(QNMemPool*, bool, const void*)
{
    DiscoveredWriterData* s = (DiscoveredWriterData*)QNMalloc(NULL, sizeof(DiscoveredWriterData));
    if (!s) return NULL;
    DDS_PublicationBuiltinTopicDataInitial(&s->m_dcpsPubData);
    // The proxy is zeroed before its lists are initialised; the other way round would wipe what
    // DiscoveryProxyListsInitial set up.
    memset((void*)&s->m_rtpsWriterInfo, 0, sizeof s->m_rtpsWriterInfo);
    DiscoveryProxyListsInitial(&s->m_rtpsWriterInfo.m_unicastLocatorList, &s->m_rtpsWriterInfo.m_multicastLocatorList);
    return s;
}

// Accepts a null sample. What the record and the locator lists own is released first, since they
// live inside the block freed last.
void DiscoveredWriterDataDestroySample(QNMemPool*, DiscoveredWriterData* sample, const void*)
{
    if (!sample) return;
    DDS_PublicationBuiltinTopicDataDestroy(&sample->m_dcpsPubData);
    DiscoveryProxyListsClear(&sample->m_rtpsWriterInfo.m_unicastLocatorList, &sample->m_rtpsWriterInfo.m_multicastLocatorList);
    QNDealloc(NULL, sample);
}

// Returns 0, -1 for a null argument or a failed record copy, and the -2 or -3 of
// DiscoveryProxyListsCopy. A failure part way leaves dst with the parts already copied, so its
// content counts only after a 0.
QN_INT32 DiscoveredWriterDataCopySample(DiscoveredWriterData* dst, const DiscoveredWriterData* src, QNMemPool*,
                                        const void*)
{
    if (!dst || !src) return -1;
    if (DDS_PublicationBuiltinTopicDataCopy(&dst->m_dcpsPubData, &src->m_dcpsPubData) != 0) {
        DW_LOG(QNLOG_ERROR, "copy DDS_PublicationBuiltinTopicData failed.");
        return -1;
    }
    WriterProxy* d = &dst->m_rtpsWriterInfo;
    const WriterProxy* s = &src->m_rtpsWriterInfo;
    d->m_remoteGUID = s->m_remoteGUID;
    d->m_writerSpecificLocators = s->m_writerSpecificLocators;
    d->m_useShmem = s->m_useShmem;
    return DiscoveryProxyListsCopy(&d->m_unicastLocatorList, &d->m_multicastLocatorList, &s->m_unicastLocatorList,
                                   &s->m_multicastLocatorList, kUnit);
}

QN_UINT32 DiscoveredWriterDataGetSerializedSampleMaxSize(const void*)
{
    // Names, sequences, locators and the type object vary in length, so the largest 32-bit value
    // stands for having no fixed maximum.
    return 0xFFFFFFFFu;
}

// Adds up what Serialize will write, in the same order, with 4 header bytes per parameter. With no
// locators, null names, no properties, empty octet sequences, no partition and no type object the
// total is 216 bytes.
QN_UINT32 DiscoveredWriterDataGetSerializedSampleSize(const DiscoveredWriterData* sample, QN_UINT32, const void*)
{
    if (!sample) return 0;
    const DDS_PublicationBuiltinTopicData& p = sample->m_dcpsPubData;
    const WriterProxy& w = sample->m_rtpsWriterInfo;
    // Endpoint GUID parameter: 4 header bytes and 16 of value.
    QN_UINT32 n = 20;
    // These lengths include a header for each locator, so no 4 is added, and an empty list adds
    // nothing.
    n += DiscoveryLocatorsParamLength(&w.m_unicastLocatorList) + DiscoveryLocatorsParamLength(&w.m_multicastLocatorList);
    // The string length leaves the header out, hence the extra 4 for each name. A null name counts
    // 4 + 8 = 12 bytes.
    n += 4 + DiscoveryStringParamLength(p.topic_name) + 4 + DiscoveryStringParamLength(p.type_name);
    // Durability is 4 + 4 and durability service 4 + 28. The property length has its header
    // included and is 0 for an empty list.
    n += 8 + 32 + DiscoveryPropertiesParamLength(&p.property_list);
    // Deadline, latency budget, liveliness, reliability and lifespan, headers included: 68 bytes
    // in all.
    n += 12 + 12 + 16 + 16 + 12;
    n += 4 + DiscoveryOctetsParamLength(&p.user_data.value);
    // Ownership, ownership strength and destination order take 4 + 4 each, presentation 4 + 8.
    n += 8 + 8 + 8 + 12;
    // The same test as in Serialize: an empty partition is not sent, while empty user, topic and
    // group data are.
    if (DDS_StringSeq_get_length(&p.partition.name) > 0) n += 4 + DiscoveryStringSeqParamLength(&p.partition.name);
    n += 4 + DiscoveryOctetsParamLength(&p.topic_data.value) + 4 + DiscoveryOctetsParamLength(&p.group_data.value);
    n += DiscoveryTypeObjectParamLength(p.type_object);
    // The last 4 bytes are the sentinel's header, which has no value after it.
    return n + 4;
}

// Leaves the calling function with the negated parameter id, so a failed topic name (0x0005) gives
// -5. It expands to a bare if, so an else placed after it would bind to that if.
#define WRITE_OR_FAIL(id, expr) \
    if (!(expr)) return -(QN_INT32)(id)

// Writes straight into dst and takes nothing back on failure: after a negative result the block
// may hold the parameters that came before the failing one.
QN_INT32 DiscoveredWriterDataSerialize(const DiscoveredWriterData* sample, MessageBlock* dst, bool le, const void*)
{
    if (!sample || !dst) return -1;
    const DDS_PublicationBuiltinTopicData& p = sample->m_dcpsPubData;
    const WriterProxy& w = sample->m_rtpsWriterInfo;
    WRITE_OR_FAIL(PID_ENDPOINT_GUID, DiscoveryWriteGuidParam(dst, PID_ENDPOINT_GUID, &w.m_remoteGUID, le));
    WRITE_OR_FAIL(PID_UNICAST_LOCATOR, DiscoveryWriteLocatorsParam(dst, PID_UNICAST_LOCATOR, &w.m_unicastLocatorList, le));
    WRITE_OR_FAIL(PID_MULTICAST_LOCATOR,
                  DiscoveryWriteLocatorsParam(dst, PID_MULTICAST_LOCATOR, &w.m_multicastLocatorList, le));
    WRITE_OR_FAIL(PID_TOPIC_NAME, DiscoveryWriteStringParam(dst, PID_TOPIC_NAME, p.topic_name, le));
    WRITE_OR_FAIL(PID_TYPE_NAME, DiscoveryWriteStringParam(dst, PID_TYPE_NAME, p.type_name, le));
    WRITE_OR_FAIL(PID_DURABILITY, DiscoveryWriteU32Param(dst, PID_DURABILITY, &p.durability.kind, le));
    WRITE_OR_FAIL(PID_DURABILITY_SERVICE, DiscoveryWriteDurabilityServiceParam(dst, &p.durability_service, le));
    WRITE_OR_FAIL(PID_PROPERTY_LIST, DiscoveryWritePropertiesParam(dst, &p.property_list, le, kUnit));
    WRITE_OR_FAIL(PID_DEADLINE, DiscoveryWriteDurationParam(dst, PID_DEADLINE, &p.deadline.period, le));
    WRITE_OR_FAIL(PID_LATENCY_BUDGET, DiscoveryWriteDurationParam(dst, PID_LATENCY_BUDGET, &p.latency_budget.duration, le));
    WRITE_OR_FAIL(PID_LIVELINESS, DiscoveryWriteLivelinessParam(dst, &p.liveliness, le));
    WRITE_OR_FAIL(PID_RELIABILITY, DiscoveryWriteReliabilityParam(dst, &p.reliability, le));
    WRITE_OR_FAIL(PID_LIFESPAN, DiscoveryWriteDurationParam(dst, PID_LIFESPAN, &p.lifespan.duration, le));
    WRITE_OR_FAIL(PID_USER_DATA, DiscoveryWriteOctetsParam(dst, PID_USER_DATA, &p.user_data.value, le));
    WRITE_OR_FAIL(PID_OWNERSHIP, DiscoveryWriteU32Param(dst, PID_OWNERSHIP, &p.ownership.kind, le));
    WRITE_OR_FAIL(PID_OWNERSHIP_STRENGTH,
                  DiscoveryWriteU32Param(dst, PID_OWNERSHIP_STRENGTH, &p.ownership_strength.value, le));
    WRITE_OR_FAIL(PID_DESTINATION_ORDER, DiscoveryWriteU32Param(dst, PID_DESTINATION_ORDER, &p.destination_order.kind, le));
    WRITE_OR_FAIL(PID_PRESENTATION, DiscoveryWritePresentationParam(dst, &p.presention, le));
    if (DDS_StringSeq_get_length(&p.partition.name) > 0)
        WRITE_OR_FAIL(PID_PARTITION, DiscoveryWriteStringSeqParam(dst, PID_PARTITION, &p.partition.name, le));
    WRITE_OR_FAIL(PID_TOPIC_DATA, DiscoveryWriteOctetsParam(dst, PID_TOPIC_DATA, &p.topic_data.value, le));
    WRITE_OR_FAIL(PID_GROUP_DATA, DiscoveryWriteOctetsParam(dst, PID_GROUP_DATA, &p.group_data.value, le));
    // Without a type object no parameter is written, which matches the 0 that
    // DiscoveryTypeObjectParamLength gives for null.
    if (p.type_object) {
        QN_INT32 rc = DiscoveryWriteTypeObjectParam(dst, p.type_object, le);
        // -1 means that the parameter header could not be written; it is logged and passed on
        // unchanged.
        if (rc == -1) {
            DW_LOG(QNLOG_ERROR, "serialize type object failed.");
            return -1;
        }
        WRITE_OR_FAIL(PID_GROUP_DATA, rc == 0);
    }
    // The reading loop runs until it meets this id, so the list cannot be decoded without it.
    WRITE_OR_FAIL(PID_SENTINEL, DiscoveryWriteHeader(dst, PID_SENTINEL, 0, le));
    return 0;
}

// Ids refused here are skipped by the reading loop over their whole length, so parameters that a
// peer adds do not make the announcement fail. An id accepted here needs its own case in
// Deserialize, or it falls into the default there and is read as a type object.
static bool writerKnows(QN_UINT32 id)
{
    switch (id) {
    case PID_ENDPOINT_GUID: case PID_UNICAST_LOCATOR: case PID_MULTICAST_LOCATOR: case PID_TOPIC_NAME:
    case PID_TYPE_NAME: case PID_DURABILITY: case PID_DURABILITY_SERVICE: case PID_PROPERTY_LIST:
    case PID_DEADLINE: case PID_LATENCY_BUDGET: case PID_LIVELINESS: case PID_RELIABILITY: case PID_LIFESPAN:
    case PID_USER_DATA: case PID_OWNERSHIP: case PID_OWNERSHIP_STRENGTH: case PID_DESTINATION_ORDER:
    case PID_PRESENTATION: case PID_PARTITION: case PID_TOPIC_DATA: case PID_GROUP_DATA: case PID_TYPE_OBJECT:
    // The long form of the type object, used for bodies above 0xFFFF bytes, is reported with bit
    // 0x10000 set and needs its own entry.
    case DISCOVERY_EXTENDED_ID(PID_TYPE_OBJECT): return true;
    default: return false;
    }
}

// Expects an initialised sample: apart from reliability, a field whose parameter is missing keeps
// the value it had, and locators are added to those already in the lists. On failure the fields
// decoded earlier stay set.
QN_INT32 DiscoveredWriterDataDeserialize(DiscoveredWriterData* sample, MessageBlock* src, bool le, const void*)
{
    if (!sample || !src) return -1;
    DDS_PublicationBuiltinTopicData& p = sample->m_dcpsPubData;
    WriterProxy& w = sample->m_rtpsWriterInfo;
    /* what a standard peer at its writer default leaves out */
    p.reliability = DISCOVERED_WRITER_DEFAULT_RELIABILITY;
    // Each value arrives in a view of its own, so a decoder that reads too little or too much
    // cannot shift the parameters after it. Returning false ends the loop with the negated id, for
    // example -47 for a bad unicast locator (0x002F).
    return DiscoveryReadParameterList(src, le, writerKnows, [&](QN_UINT32 id, DiscoveryParamView& v) {
        MessageBlock* b = &v.m_block;
        switch (id) {
        case PID_ENDPOINT_GUID:
            if (!GUIDDeserialize(&w.m_remoteGUID, b, le)) return false;
            // Both keys are derived from the GUID here; without this parameter they stay as they
            // were.
            DiscoveryEndpointKeys(&w.m_remoteGUID, &p.key, &p.participant_key);
            return true;
        case PID_UNICAST_LOCATOR: return DiscoveryReadLocator(&w.m_unicastLocatorList, v, le);
        case PID_MULTICAST_LOCATOR: return DiscoveryReadLocator(&w.m_multicastLocatorList, v, le);
        case PID_TOPIC_NAME: return DiscoveryReadString(&p.topic_name, v, le);
        case PID_TYPE_NAME: return DiscoveryReadString(&p.type_name, v, le);
        case PID_DURABILITY: return BaseTypeDeserialize(&p.durability.kind, b, 4, le);
        case PID_DURABILITY_SERVICE: return DurabilityServiceDeserialize(&p.durability_service, b, le);
        case PID_PROPERTY_LIST: return DiscoveryReadProperties(&p.property_list, v, le);
        case PID_DEADLINE: return DurationDeserialize(&p.deadline.period, b, le);
        case PID_LATENCY_BUDGET: return DurationDeserialize(&p.latency_budget.duration, b, le);
        case PID_LIVELINESS: return LivelinessDeserialize(&p.liveliness, b, le);
        case PID_RELIABILITY: return ReliabilityDeserialize(&p.reliability, b, le);
        case PID_LIFESPAN: return DurationDeserialize(&p.lifespan.duration, b, le);
        case PID_USER_DATA: return DiscoveryReadOctets(&p.user_data.value, v, le);
        case PID_OWNERSHIP: return BaseTypeDeserialize(&p.ownership.kind, b, 4, le);
        case PID_OWNERSHIP_STRENGTH: return BaseTypeDeserialize(&p.ownership_strength.value, b, 4, le);
        case PID_DESTINATION_ORDER: return BaseTypeDeserialize(&p.destination_order.kind, b, 4, le);
        case PID_PRESENTATION: return PresentationDeserialize(&p.presention, b, le);
        case PID_PARTITION: return DiscoveryReadStringSeq(&p.partition.name, v, le);
        case PID_TOPIC_DATA: return DiscoveryReadOctets(&p.topic_data.value, v, le);
        case PID_GROUP_DATA: return DiscoveryReadOctets(&p.group_data.value, v, le);
        // Reached just by the two type object ids, since writerKnows lets no other id without a
        // case through.
        default: return DiscoveryReadTypeObject(&p.type_object, v, le, kUnit);
        }
    });
}

QN_UINT32 DiscoveredWriterDataGetSerializedKeyMaxSize(const void*)
{
    // The key is the endpoint GUID: 12 bytes of prefix and 4 of entity id.
    return 16;
}

QN_UINT32 DiscoveredWriterDataGetSerializedKeySize(const DiscoveredWriterData*, const void*)
{
    return 16;
}

// Not supported in either direction: both key functions return -1 without touching the block. The
// key of a key-only sample is taken from its parameter list by DiscoveryReadKeyHandle.
QN_INT32 DiscoveredWriterDataSerializeKey(const DiscoveredWriterData*, MessageBlock*, bool, const void*)
{
    return -1;
}

QN_INT32 DiscoveredWriterDataDeserializeKey(DiscoveredWriterData*, MessageBlock*, bool, const void*)
{
    return -1;
}

QN_INT32 DiscoveredWriterDataGetKeyHash(const DiscoveredWriterData* sample, void*, DDS_InstanceHandle_t* handle,
                                        const void*)
{
    // A null sample is passed on as a null GUID, which sets the nil handle and returns -1.
    return DiscoveryKeyHashFromGuid(sample ? &sample->m_rtpsWriterInfo.m_remoteGUID : NULL, handle);
}

bool DiscoveredWriterDataHasKey(const void*)
{
    return true;
}

void* DiscoveredWriterDataGetInnerTypeCode(const void*)
{
    return NULL;
}
