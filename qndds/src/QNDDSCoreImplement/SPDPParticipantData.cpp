#include "SPDPParticipantData.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "DiscoveryParameterCodec.h"
#include "PropertyList.h"
#include "QNBuiltinTypes.h"
#include "QNEndian.h"
#include "QNSeqTypeDefine.h"
#include "QosLog.h"
#include "TypeSerializer.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/SPDPParticipantData";

#define SPDP_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

const DDS_Duration_t SPDP_DEFAULT_LEASE_DURATION = {100, 0};

static const QN_UINT8 kZeros[4] = {0, 0, 0, 0};

/* The thirteen lists in record order. */
static LocatorList_t* locatorLists(DPLocatorInfo* info, int i)
{
    LocatorList_t* all[13] = {&info->m_domainDstUnicastAddrs, &info->m_domainDstMulticastAddrs,
                              &info->m_domainRecvUnicastAddrs, &info->m_domainRecvMulticastAddrs,
                              &info->m_dpDstUnicastAddrs,     &info->m_dpDstMulticastAddrs,
                              &info->m_dpRecvUnicastAddrs,    &info->m_dpRecvMulticastAddrs,
                              &info->m_metaUnicastAddrs,      &info->m_metaMulticastAddrs,
                              &info->m_userUnicastAddrs,      &info->m_userMulticastAddrs,
                              &info->m_dpSendUnicastAddrs};
    return all[i];
}

/* The locator parameters in the order they are written. */
struct LocatorParam {
    QN_UINT16 id;
    const char* name;
    LocatorList_t DPLocatorInfo::*list;
    bool vendor; /* this system's own id: read only from this system's peers */
};

static const LocatorParam kLocatorParams[6] = {
    {PID_DEFAULT_UNICAST_LOCATOR, "PID_DEFAULT_UNICAST_LOCATOR", &DPLocatorInfo::m_userUnicastAddrs, false},
    {PID_METATRAFFIC_UNICAST_LOCATOR, "PID_METATRAFFIC_UNICAST_LOCATOR", &DPLocatorInfo::m_metaUnicastAddrs, false},
    {PID_DEFAULT_MULTICAST_LOCATOR, "PID_DEFAULT_MULTICAST_LOCATOR", &DPLocatorInfo::m_userMulticastAddrs, false},
    {PID_METATRAFFIC_MULTICAST_LOCATOR, "PID_METATRAFFIC_MULTICAST_LOCATOR", &DPLocatorInfo::m_metaMulticastAddrs,
     false},
    {PID_PDP_UNICAST_LOCATOR, "PID_PDP_UNICAST_LOCATOR", &DPLocatorInfo::m_dpRecvUnicastAddrs, true},
    {PID_PDP_MULTICAST_LOCATOR, "PID_PDP_MULTICAST_LOCATOR", &DPLocatorInfo::m_dpRecvMulticastAddrs, true},
};

// Weak so the receive-dispatch tests can replace the codec with a recorder.
QNDDS_TEST_SEAM SPDPParticipantData* SPDPParticipantDataCreateSample(QNMemPool*, bool, const void*)
{
    SPDPParticipantData* s = (SPDPParticipantData*)QNMalloc(NULL, sizeof(SPDPParticipantData));
    if (!s) return NULL;
    memset((void*)s, 0, sizeof *s);
    for (int i = 0; i < 13; i++) LocatorListInitial(locatorLists(&s->m_rtpsData.m_locaInfo, i));
    DDS_ParticipantBuiltinTopicDataInitial(&s->m_dcpsData);
    return s;
}

QNDDS_TEST_SEAM void SPDPParticipantDataDestroySample(QNMemPool*, SPDPParticipantData* sample, const void*)
{
    if (!sample) return;
    for (int i = 0; i < 13; i++) LocatorListClear(locatorLists(&sample->m_rtpsData.m_locaInfo, i));
    DDS_ParticipantBuiltinTopicDataDestroy(&sample->m_dcpsData);
    QNDealloc(NULL, sample);
}

bool SPDPParticipantDataCopySample(SPDPParticipantData* dst, const SPDPParticipantData* src, QNMemPool*, const void*)
{
    if (!dst || !src) return false;
    for (int i = 0; i < 13; i++) LocatorListInitial(locatorLists(&dst->m_rtpsData.m_locaInfo, i));
    DDS_ParticipantBuiltinTopicDataInitial(&dst->m_dcpsData);
    dst->m_dcpsData.domain_id = src->m_dcpsData.domain_id;
    dst->m_dcpsData.key = src->m_dcpsData.key;
    dst->m_rtpsData.m_header = src->m_rtpsData.m_header;
    dst->m_rtpsData.m_availableBuiltinEndpoints = src->m_rtpsData.m_availableBuiltinEndpoints;
    dst->m_rtpsData.m_leaseDuration = src->m_rtpsData.m_leaseDuration;
    memcpy(dst->m_rtpsData.m_ddsversion, src->m_rtpsData.m_ddsversion, 2);
    DPLocatorInfo* d = &dst->m_rtpsData.m_locaInfo;
    DPLocatorInfo* s = const_cast<DPLocatorInfo*>(&src->m_rtpsData.m_locaInfo);
    for (int i = 0; i < 12; i++)
        if (LocatorListCopy(locatorLists(d, i), locatorLists(s, i)) != 0) return false;
    if (DDS_PropertyListCopy(&dst->m_dcpsData.property_list, &src->m_dcpsData.property_list) != 0) return false;
    return DDS_CharSeq_copy(&dst->m_dcpsData.user_data.value, &src->m_dcpsData.user_data.value) != NULL;
}

QN_UINT32 SPDPParticipantDataGetSerializedSampleMaxSize(const void*)
{
    return 0;
}

QN_UINT32 SPDPParticipantDataGetSerializedSampleSize(const SPDPParticipantData* sample, QN_UINT32 a, const void*)
{
    if (!sample) return 0;
    QN_UINT32 s = PropertyListGetSize(&sample->m_dcpsData.property_list);
    if ((s & 0xFFFFu) == 0) return 0;
    const DPLocatorInfo* l = &sample->m_rtpsData.m_locaInfo;
    QN_UINT32 pos = a + 8 + 8 + 20 + 8 + 12;
    pos += 28 * (l->m_userUnicastAddrs.m_size + l->m_metaUnicastAddrs.m_size +
                 l->m_userMulticastAddrs.m_size + l->m_metaMulticastAddrs.m_size);
    pos += 4;
    pos = a + DiscoveryRound4(pos - a + 4 + DDS_CharSeq_get_length(&sample->m_dcpsData.user_data.value));
    pos += 4;
    pos = a + DiscoveryRound4(pos - a + s);
    pos += 8;
    pos += 28 * (l->m_dpRecvUnicastAddrs.m_size + l->m_dpRecvMulticastAddrs.m_size);
    pos += 4;
    return pos - a;
}

namespace {

/* Ends a serialization at its first failure: logs the step and the sample. */
struct Writer {
    const SPDPParticipantData* sample;
    MessageBlock* dst;
    bool le;
    QN_INT32 fail(QN_UINT16 id, DDS_LogType level, const std::string& message)
    {
        SPDP_LOG(level, "%s", message.c_str());
        SPDPParticipantDataPrintData(sample);
        return -(QN_INT32)id;
    }
    bool header(QN_UINT16 id, QN_UINT32 length) { return length <= 0xFFFFu && PIDAndLengthSerialize(id, (QN_UINT16)length, dst, le); }
    bool pad(QN_UINT32 n) { return n == 0 || MessageBlockWriteData(dst, kZeros, n) == 0; }
    /* The locator parameters [from, to) of the table, one per locator. */
    QN_INT32 locators(int from, int to, DDS_LogType level)
    {
        for (int k = from; k < to; k++) {
            const LocatorParam& p = kLocatorParams[k];
            const LocatorList_t* list = &(sample->m_rtpsData.m_locaInfo.*p.list);
            for (QN_UINT32 i = 0; i < list->m_size; i++) {
                char m[96];
                if (!header(p.id, 24)) {
                    snprintf(m, sizeof m, "serialize %s(%d) header failed.", p.name, (int)i);
                    return fail(p.id, level, m);
                }
                if (!LocatorSerialize(LocatorListConstAt(list, i), dst, le)) {
                    snprintf(m, sizeof m, "serialize %s(%d) failed.", p.name, (int)i);
                    return fail(p.id, level, m);
                }
            }
        }
        return 0;
    }
};

}  // namespace

QN_INT32 SPDPParticipantDataSerialize(const SPDPParticipantData* sample, MessageBlock* dst, bool littleEndian, const void*)
{
    if (!sample || !dst) {
        SPDP_LOG(QNLOG_ERROR, "bad parameter sample(%08x) dst(%08x)", (unsigned)(uintptr_t)sample,
                 (unsigned)(uintptr_t)dst);
        return -1;
    }
    Writer w = {sample, dst, littleEndian};
    const ParticipantProxy& r = sample->m_rtpsData;
    if (!w.header(PID_PROTOCOL_VERSION, 4))
        return w.fail(PID_PROTOCOL_VERSION, QNLOG_ERROR, "serialize PID_PROTOCOL_VERSION header failed.");
    if (!ProtocolVersionSerialize(&r.m_header.m_version, dst))
        return w.fail(PID_PROTOCOL_VERSION, QNLOG_ERROR, "serialize PID_PROTOCOL_VERSION failed.");
    if (!w.pad(2))
        return w.fail(PID_PROTOCOL_VERSION, QNLOG_ERROR, "serialize padding for PID_PROTOCOL_VERSION failed.");
    if (!w.header(PID_PROTOCOL_VENDORID, 4))
        return w.fail(PID_PROTOCOL_VENDORID, QNLOG_ERROR, "serialize PID_PROTOCOL_VENDORID header failed.");
    if (MessageBlockWriteData(dst, r.m_header.m_vendorId.vendorId, 2) != 0 || !w.pad(2))
        return w.fail(PID_PROTOCOL_VENDORID, QNLOG_ERROR, "serialize PID_PROTOCOL_VENDORID failed.");
    if (!w.header(PID_PARTICIPANT_GUID, 16))
        return w.fail(PID_PARTICIPANT_GUID, QNLOG_ERROR, "serialize PID_PARTICIPANT_GUID header failed.");
    GUID_t guid;
    guid.m_prefix = r.m_header.m_guidPrefix;
    guid.m_entityId = ENTITYID_PARTICIPANT;
    if (!GUIDSerialize(&guid, dst, littleEndian))
        return w.fail(PID_PARTICIPANT_GUID, QNLOG_ERROR, "serialize PID_PARTICIPANT_GUID failed.");
    if (!w.header(PID_BUILTIN_ENDPOINT_SET, 4))
        return w.fail(PID_BUILTIN_ENDPOINT_SET, QNLOG_ERROR, "serialize PID_BUILTIN_ENDPOINT_SET header failed.");
    if (!BaseTypeSerialize(&r.m_availableBuiltinEndpoints, dst, 4, littleEndian))
        return w.fail(PID_BUILTIN_ENDPOINT_SET, QNLOG_ERROR, "serialize PID_BUILTIN_ENDPOINT_SET failed.");
    if (!w.header(PID_PARTICIPANT_LEASE_DURATION, 8))
        return w.fail(PID_PARTICIPANT_LEASE_DURATION, QNLOG_ERROR,
                      "serialize PID_PARTICIPANT_LEASE_DURATION header failed.");
    if (!DurationSerialize(&r.m_leaseDuration, dst, littleEndian))
        return w.fail(PID_PARTICIPANT_LEASE_DURATION, QNLOG_ERROR, "serialize PID_PARTICIPANT_LEASE_DURATION failed.");
    QN_INT32 rc = w.locators(0, 4, QNLOG_ERROR);
    if (rc) return rc;
    const DDS_CharSeq* ud = &sample->m_dcpsData.user_data.value;
    QN_UINT32 n = DDS_CharSeq_get_length(ud);
    if (!w.header(PID_USER_DATA, DiscoveryRound4(4 + n)))
        return w.fail(PID_USER_DATA, QNLOG_ERROR, "serialize PID_USER_DATA header failed.");
    if (!QNINT8SeqSerialize(ud, dst, littleEndian))
        return w.fail(PID_USER_DATA, QNLOG_ERROR, "serialize PID_USER_DATA failed.");
    if (!w.pad(DiscoveryRound4(n) - n)) return w.fail(PID_USER_DATA, QNLOG_ERROR, "serialize padding for user_data failed.");
    QN_UINT32 s = PropertyListGetSize(&sample->m_dcpsData.property_list);
    /* a list too long for the 16-bit length counts as a failed size */
    if ((s & 0xFFFFu) == 0 || DiscoveryRound4(s) > 0xFFFFu)
        return w.fail(PID_PROPERTY_LIST, QNLOG_ERROR, "get PID_PROPERTY_LIST size failed.");
    if (!w.header(PID_PROPERTY_LIST, DiscoveryRound4(s)))
        return w.fail(PID_PROPERTY_LIST, QNLOG_ERROR, "get PID_PROPERTY_LIST header failed.");
    if (!PropertyListSerialize(&sample->m_dcpsData.property_list, dst, littleEndian))
        return w.fail(PID_PROPERTY_LIST, QNLOG_ERROR, "get PID_PROPERTY_LIST failed.");
    if (!w.pad(DiscoveryRound4(s) - s))
        return w.fail(PID_PROPERTY_LIST, QNLOG_ERROR, "serialize padding for property_list failed.");
    if (!w.header(PID_DOMAINID, 4)) return w.fail(PID_DOMAINID, QNLOG_ERROR, "get PID_DOMAINID header failed.");
    if (!BaseTypeSerialize(&sample->m_dcpsData.domain_id, dst, 4, littleEndian))
        return w.fail(PID_DOMAINID, QNLOG_ERROR, "get PID_DOMAINID failed.");
    rc = w.locators(4, 6, QNLOG_ADMIN_INFO);
    if (rc) return rc;
    if (!w.header(PID_SENTINEL, 0)) return w.fail(PID_SENTINEL, QNLOG_ERROR, "get PID_SENTINEL failed.");
    return 0;
}

QNDDS_TEST_SEAM QN_INT32 SPDPParticipantDataDeserialize(SPDPParticipantData* sample, MessageBlock* src, bool littleEndian, const void*)
{
    if (!sample || !src) return -1;
    ParticipantProxy& r = sample->m_rtpsData;
    /* what a peer that leaves the lease out means */
    r.m_leaseDuration = SPDP_DEFAULT_LEASE_DURATION;
    bool ourVendor = false;
    QN_UINT16 id = 0;
    while (id != PID_SENTINEL) {
        QN_UINT32 length = 0;
        if (!PIDAndLengthDeserialize(&id, &length, src, littleEndian)) return -1;
        if (length & 1u) length++;
        if (length > MessageBlockTotalLength(src)) return -(QN_INT32)id;
        bool vendorOk = ourVendor || !(id & 0x8000u);
        bool known = false;
        switch (id) {
        case PID_PARTICIPANT_LEASE_DURATION:
        case PID_PROTOCOL_VERSION:
        case PID_PROTOCOL_VENDORID:
        case PID_USER_DATA:
        case PID_DEFAULT_UNICAST_LOCATOR:
        case PID_METATRAFFIC_UNICAST_LOCATOR:
        case PID_METATRAFFIC_MULTICAST_LOCATOR:
        case PID_DEFAULT_MULTICAST_LOCATOR:
        case PID_PARTICIPANT_GUID:
        case PID_BUILTIN_ENDPOINT_SET:
        case PID_PROPERTY_LIST:
        case PID_PDP_MULTICAST_LOCATOR:
        case PID_PDP_UNICAST_LOCATOR:
        case PID_DOMAINID: known = vendorOk; break;
        default: break;
        }
        if (!known) {
            /* unknown, unneeded, extended or another vendor's: skipped whole */
            if (length && MessageBlockReadData(src, NULL, length) != 0) return -(QN_INT32)id;
            continue;
        }
        DiscoveryParamView v;
        if (!v.load(src, length)) return -(QN_INT32)id;
        bool ok = false;
        MessageBlock* b = &v.m_block;
        switch (id) {
        case PID_PARTICIPANT_LEASE_DURATION: ok = DurationDeserialize(&r.m_leaseDuration, b, littleEndian); break;
        case PID_PROTOCOL_VERSION: ok = ProtocolVersionDeserialize(&r.m_header.m_version, b); break;
        case PID_PROTOCOL_VENDORID:
            ok = MessageBlockReadData(b, r.m_header.m_vendorId.vendorId, 2) == 0;
            ourVendor = ok && memcmp(r.m_header.m_vendorId.vendorId, VENDORID_QN.vendorId, 2) == 0;
            break;
        case PID_USER_DATA:
            ok = DiscoveryReadOctets(&sample->m_dcpsData.user_data.value, v, littleEndian);
            break;
        case PID_PARTICIPANT_GUID: {
            GUID_t g;
            ok = GUIDDeserialize(&g, b, littleEndian);
            if (ok) {
                r.m_header.m_guidPrefix = g.m_prefix;
                memcpy(sample->m_dcpsData.key.value, &g.m_prefix, 12);
                memcpy((QN_UINT8*)sample->m_dcpsData.key.value + 12, &ENTITYID_PARTICIPANT, 4);
            }
            break;
        }
        case PID_BUILTIN_ENDPOINT_SET:
            ok = BaseTypeDeserialize(&r.m_availableBuiltinEndpoints, b, 4, littleEndian);
            break;
        case PID_PROPERTY_LIST:
            ok = DiscoveryReadProperties(&sample->m_dcpsData.property_list, v, littleEndian);
            break;
        case PID_DOMAINID: ok = BaseTypeDeserialize(&sample->m_dcpsData.domain_id, b, 4, littleEndian); break;
        default:
            for (const LocatorParam& p : kLocatorParams) {
                if (p.id != id) continue;
                Locator_t loc;
                ok = LocatorDeserialize(&loc, b, littleEndian) && DiscoveryKeepLocator(&(r.m_locaInfo.*p.list), &loc);
                break;
            }
            break;
        }
        if (!ok) return -(QN_INT32)id;
    }
    return 0;
}

QN_UINT32 SPDPParticipantDataGetSerializedKeyMaxSize(const void*)
{
    return 16;
}

QN_UINT32 SPDPParticipantDataGetSerializedKeySize(const SPDPParticipantData*, const void*)
{
    return 16;
}

QN_INT32 SPDPParticipantDataSerializeKey(const SPDPParticipantData*, MessageBlock*, bool, const void*)
{
    return 0;
}

QN_INT32 SPDPParticipantDataDeserializeKey(SPDPParticipantData*, MessageBlock*, bool, const void*)
{
    return 0;
}

QN_INT32 SPDPParticipantDataGetKeyHash(const SPDPParticipantData* sample, void*, DDS_InstanceHandle_t* handle, const void*)
{
    if (!handle) return -1;
    if (!sample) {
        *handle = DDS_HANDLE_NIL_NATIVE;
        return -1;
    }
    memcpy(handle->value, &sample->m_rtpsData.m_header.m_guidPrefix, 12);
    memcpy(handle->value + 12, &ENTITYID_PARTICIPANT, 4);
    handle->valid = 1;
    return 0;
}

bool SPDPParticipantDataHasKey(const void*)
{
    return true;
}

void* SPDPParticipantDataGetInnerTypeCode(const void*)
{
    return NULL;
}

bool SPDPParticipantDataCompare(const SPDPParticipantData* a, const SPDPParticipantData* b)
{
    if (!a || !b) return false;
    const DDS_CharSeq* x = &a->m_dcpsData.user_data.value;
    const DDS_CharSeq* y = &b->m_dcpsData.user_data.value;
    QN_UINT32 n = DDS_CharSeq_get_length(x);
    if (n != DDS_CharSeq_get_length(y)) return false;
    for (QN_UINT32 i = 0; i < n; i++)
        if (*DDS_CharSeq_get_reference(x, i) != *DDS_CharSeq_get_reference(y, i)) return false;
    return true;
}

void SPDPParticipantDataPrintData(const SPDPParticipantData* sample)
{
    if (!sample) return;
    const ParticipantProxy& r = sample->m_rtpsData;
    std::string t;
    char b[256];
    snprintf(b, sizeof b, "m_protocol(%08x)\n", (unsigned)r.m_header.m_protocol);
    t += b;
    snprintf(b, sizeof b, "m_vendorId(%02x%02x)\n", r.m_header.m_vendorId.vendorId[0], r.m_header.m_vendorId.vendorId[1]);
    t += b;
    snprintf(b, sizeof b, "m_prefix(%08x %08x %08x)\n", r.m_header.m_guidPrefix.m_hostId,
             r.m_header.m_guidPrefix.m_processId, r.m_header.m_guidPrefix.m_participantId);
    t += b;
    snprintf(b, sizeof b, "m_availableBuiltinEndpoints(%08x)\n", r.m_availableBuiltinEndpoints);
    t += b;
    snprintf(b, sizeof b, "m_lease_duration(%d, %d)\n", (int)r.m_leaseDuration.sec, (int)r.m_leaseDuration.nanosec);
    t += b;
    const LocatorList_t* lists[4] = {&r.m_locaInfo.m_userUnicastAddrs, &r.m_locaInfo.m_metaUnicastAddrs,
                                     &r.m_locaInfo.m_userMulticastAddrs, &r.m_locaInfo.m_metaMulticastAddrs};
    const char* names[4] = {"m_userUnicastAddrs", "m_metaUnicastAddrs", "m_userMulticastAddrs", "m_metaMulticastAddrs"};
    for (int i = 0; i < 4; i++) {
        char* s = LocatorListToString(lists[i]);
        t += std::string(names[i]) + "(" + (s ? s : "") + ")\n";
        QNDealloc(NULL, s);
    }
    snprintf(b, sizeof b, "m_userdata length(%u)\n", (unsigned)DDS_CharSeq_get_length(&sample->m_dcpsData.user_data.value));
    t += b;
    const DDS_PropertyList* pl = &sample->m_dcpsData.property_list;
    for (QN_UINT32 i = 0; i < pl->size; i++) {
        const DDS_Property* p = DDS_PropertyListAt(pl, i);
        if (!p) break;
        t += "m_property(" + std::to_string(i) + ", " + (p->name ? p->name : "") + ", " + (p->value ? p->value : "") +
             ")\n";
    }
    snprintf(b, sizeof b, "m_domainId (%u)", (unsigned)sample->m_dcpsData.domain_id);
    t += b;
    SPDP_LOG(QNLOG_ERROR, "%s", t.c_str());
}
