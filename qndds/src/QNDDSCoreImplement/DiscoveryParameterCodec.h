#ifndef QNDDS_DISCOVERYPARAMETERCODEC_H
#define QNDDS_DISCOVERYPARAMETERCODEC_H
/* Pieces shared by the parameter-list codecs of the discovery samples: one
 * parameter's value copied out so that no decoder reads past it, the string,
 * octet-sequence, property-list and type-object values, and the reading loop
 * with its length checks. */
#include "MessageBlock.h"
#include "PropertyList.h"
#include "QNBuiltinTypes.h"
#include "QNDDSBasicTypes.h"
#include "InstanceHandle_t.h"
#include "Locator_t.h"
#include "ParticipantBuiltinTopicData.h"
#include "TypeSerializer.h"

struct TypeObject;

/* Parameter ids of the endpoint and topic samples (same values as the
 * participant sample's where they share one). */
#define PID_SENTINEL 0x0001u
#define PID_TIME_BASED_FILTER 0x0004u
#define PID_TOPIC_NAME 0x0005u
#define PID_OWNERSHIP_STRENGTH 0x0006u
#define PID_TYPE_NAME 0x0007u
#define PID_RELIABILITY 0x001Au
#define PID_LIVELINESS 0x001Bu
#define PID_DURABILITY 0x001Du
#define PID_DURABILITY_SERVICE 0x001Eu
#define PID_OWNERSHIP 0x001Fu
#define PID_PRESENTATION 0x0021u
#define PID_DEADLINE 0x0023u
#define PID_DESTINATION_ORDER 0x0025u
#define PID_LATENCY_BUDGET 0x0027u
#define PID_PARTITION 0x0029u
#define PID_LIFESPAN 0x002Bu
#define PID_USER_DATA 0x002Cu
#define PID_GROUP_DATA 0x002Du
#define PID_TOPIC_DATA 0x002Eu
#define PID_UNICAST_LOCATOR 0x002Fu
#define PID_MULTICAST_LOCATOR 0x0030u
#define PID_CONTENT_FILTER_PROPERTY 0x0035u
#define PID_HISTORY 0x0040u
#define PID_EXPECTS_INLINE_QOS 0x0043u
#define PID_TRANSPORT_PRIORITY 0x0049u
#define PID_PROPERTY_LIST 0x0059u
#define PID_ENDPOINT_GUID 0x005Au
#define PID_TYPE_CONSISTENCY_ENFORCEMENT 0x0074u

/* Extended-form parameters are reported under this id with their own id. */
#define DISCOVERY_EXTENDED_ID(id) (0x10000u | (id))

static inline QN_UINT32 DiscoveryRound4(QN_UINT32 n)
{
    return (n + 3u) & ~3u;
}

/* The value of one parameter in a block of its own. */
struct DiscoveryParamView {
    QN_INT8 m_small[128];
    QN_INT8* m_bytes;
    QN_UINT32 m_length;
    MessageBlock m_block;
    DiscoveryParamView() : m_bytes(NULL), m_length(0) {}
    ~DiscoveryParamView();
    DiscoveryParamView(const DiscoveryParamView&) = delete;
    DiscoveryParamView& operator=(const DiscoveryParamView&) = delete;
    bool load(MessageBlock* src, QN_UINT32 length);
    /* The 32-bit number at the value's start (length at least 4). */
    QN_UINT32 peek32(bool littleEndian) const;
};

/* Header with a length that must fit 16 bits. */
bool DiscoveryWriteHeader(MessageBlock* dst, QN_UINT16 id, QN_UINT32 length, bool littleEndian);
bool DiscoveryWritePad(MessageBlock* dst, QN_UINT32 n);
/* Fixed-size parameters: header and value (and the presentation's 2 zero
 * bytes, the expects-inline-QoS flag's 3). */
bool DiscoveryWriteU32Param(MessageBlock* dst, QN_UINT16 id, const void* value, bool littleEndian);
bool DiscoveryWriteGuidParam(MessageBlock* dst, QN_UINT16 id, const GUID_t* guid, bool littleEndian);
bool DiscoveryWriteLocatorParam(MessageBlock* dst, QN_UINT16 id, const Locator_t* locator, bool littleEndian);
bool DiscoveryWriteDurationParam(MessageBlock* dst, QN_UINT16 id, const DDS_Duration_t* value, bool littleEndian);
bool DiscoveryWriteDurabilityServiceParam(MessageBlock* dst, const DDS_DurabilityServiceQosPolicy* value,
                                          bool littleEndian);
bool DiscoveryWriteLivelinessParam(MessageBlock* dst, const DDS_LivelinessQosPolicy* value, bool littleEndian);
bool DiscoveryWriteReliabilityParam(MessageBlock* dst, const DDS_ReliabilityQosPolicy* value, bool littleEndian);
bool DiscoveryWritePresentationParam(MessageBlock* dst, const DDS_PresentationQosPolicy* value, bool littleEndian);
bool DiscoveryWriteBoolParam(MessageBlock* dst, QN_UINT16 id, bool value, bool littleEndian);
/* Each locator of the list as its own parameter. */
QN_UINT32 DiscoveryLocatorsParamLength(const LocatorList_t* list);
bool DiscoveryWriteLocatorsParam(MessageBlock* dst, QN_UINT16 id, const LocatorList_t* list, bool littleEndian);
/* A property-list parameter, written only when the list holds a property;
 * failures logged at ADMIN_INFO under the unit. */
QN_UINT32 DiscoveryPropertiesParamLength(const DDS_PropertyList* list);
bool DiscoveryWritePropertiesParam(MessageBlock* dst, const DDS_PropertyList* list, bool littleEndian,
                                   const char* unit);
/* A locator appended to a remote list. A list keeps at most
 * DISCOVERY_MAX_LOCATORS_PER_LIST: a peer cannot make us send to, or connect
 * to, any number of addresses. Further ones are decoded and ignored,
 * counted, and logged once per process. */
#define DISCOVERY_MAX_LOCATORS_PER_LIST 8u
bool DiscoveryReadLocator(LocatorList_t* list, DiscoveryParamView& v, bool littleEndian);
bool DiscoveryKeepLocator(LocatorList_t* list, const Locator_t* locator);
QN_UINT64 DiscoveryIgnoredLocatorCount(void);

/* A name parameter: count with NUL, text, padding; a null name goes as "". */
QN_UINT32 DiscoveryStringParamLength(const char* text);
bool DiscoveryWriteStringParam(MessageBlock* dst, QN_UINT16 id, const char* text, bool littleEndian);
/* An octet-sequence parameter, also when empty. */
QN_UINT32 DiscoveryOctetsParamLength(const DDS_CharSeq* seq);
bool DiscoveryWriteOctetsParam(MessageBlock* dst, QN_UINT16 id, const DDS_CharSeq* seq, bool littleEndian);
/* A partition parameter (string-sequence form, padded). */
QN_UINT32 DiscoveryStringSeqParamLength(const DDS_StringSeq* seq);
bool DiscoveryWriteStringSeqParam(MessageBlock* dst, QN_UINT16 id, const DDS_StringSeq* seq, bool littleEndian);
/* Whole parameter bytes of a type object, header included (12 bytes for a
 * body above 0xFFFF); 0 for none. */
QN_UINT32 DiscoveryTypeObjectParamLength(const struct TypeObject* typeObject);
/* 0; -1 the header could not be written; -2 the body failed. */
QN_INT32 DiscoveryWriteTypeObjectParam(MessageBlock* dst, const struct TypeObject* typeObject, bool littleEndian);

/* A received name: count n at least 1, within the parameter, its last byte
 * the NUL. A failed allocation leaves the name null and succeeds. */
bool DiscoveryReadString(char** name, DiscoveryParamView& v, bool littleEndian);
bool DiscoveryReadOctets(DDS_CharSeq* seq, DiscoveryParamView& v, bool littleEndian);
bool DiscoveryReadStringSeq(DDS_StringSeq* seq, DiscoveryParamView& v, bool littleEndian);
bool DiscoveryReadProperties(DDS_PropertyList* list, DiscoveryParamView& v, bool littleEndian);
/* A type object that cannot be decoded is dropped with a warning (null, true);
 * false only when its record cannot be allocated. */
bool DiscoveryReadTypeObject(struct TypeObject** typeObject, DiscoveryParamView& v, bool littleEndian,
                             const char* unit);

/* The endpoint GUID gives both keys: the endpoint's and its participant's
 * (prefix and 00 00 01 C1). */
void DiscoveryEndpointKeys(const GUID_t* guid, DDS_BuiltinTopicKey_t* key, DDS_BuiltinTopicKey_t* participantKey);
/* The 16 bytes as the handle's value, valid; a null GUID gives the nil
 * handle and -1. */
QN_INT32 DiscoveryKeyHashFromGuid(const void* guid16, DDS_InstanceHandle_t* handle);

/* The key of a discovery sample sent key-only (a goodbye): the GUID value of
 * guidId (the participant's or the endpoint's GUID parameter), or a key-hash
 * parameter, up to the sentinel. 0 and the handle set; -1 unreadable or no
 * such parameter. */
QN_INT32 DiscoveryReadKeyHandle(MessageBlock* src, bool littleEndian, QN_UINT16 guidId, DDS_InstanceHandle_t* handle);

/* The locator lists of a writer's or reader's proxy: copy gives 0, -2 the
 * multicast list failed, -3 the unicast list (logged). */
void DiscoveryProxyListsInitial(LocatorList_t* unicast, LocatorList_t* multicast);
void DiscoveryProxyListsClear(LocatorList_t* unicast, LocatorList_t* multicast);
QN_INT32 DiscoveryProxyListsCopy(LocatorList_t* dUnicast, LocatorList_t* dMulticast, const LocatorList_t* sUnicast,
                                 const LocatorList_t* sMulticast, const char* unit);

/* The reading loop up to the sentinel. known(id) tells which ids are decoded
 * (an extended parameter asks for DISCOVERY_EXTENDED_ID of its own id);
 * decode(id, view) decodes one. 0, -1 an unreadable header, else the negated
 * id of the parameter that failed. */
template <class Known, class Decode>
QN_INT32 DiscoveryReadParameterList(MessageBlock* src, bool littleEndian, Known known, Decode decode)
{
    QN_UINT16 id = 0;
    while (id != PID_SENTINEL) {
        QN_UINT32 extendedId = 0;
        QN_UINT32 length = 0;
        if (!PIDAndLengthDeserializeEx(&id, &extendedId, &length, src, littleEndian)) return -1;
        if (length & 1u) length++;
        if (length > MessageBlockTotalLength(src)) return -(QN_INT32)id;
        QN_UINT32 key = id == PID_EXTENDED ? DISCOVERY_EXTENDED_ID(extendedId & 0xFFFFu) : id;
        if (!known(key)) {
            if (length && MessageBlockReadData(src, NULL, length) != 0) return -(QN_INT32)id;
            continue;
        }
        DiscoveryParamView v;
        if (!v.load(src, length) || !decode(key, v)) return -(QN_INT32)id;
    }
    return 0;
}

#endif /* QNDDS_DISCOVERYPARAMETERCODEC_H */
