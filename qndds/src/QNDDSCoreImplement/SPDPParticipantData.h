/*
 * Declares the record that participants exchange to discover each other, and the functions that
 * create, copy, size, serialize, compare and print it. A sample joins a DDS-level half with an
 * RTPS-level half, and the parameter ids name the pieces of its wire form. Apart from comparing
 * and printing, the functions take the type support as an opaque pointer, and samples are created
 * and destroyed against a memory pool.
 */
#ifndef QNDDS_SPDPPARTICIPANTDATA_H
#define QNDDS_SPDPPARTICIPANTDATA_H
/* The sample of the participant-discovery topic (DATA(p)) and its parameter
 * list. Samples come from the process-wide pool. */
#include "Duration_t.h"
#include "InstanceHandle_t.h"
#include "Locator_t.h"
#include "MessageBlock.h"
#include "ParticipantBuiltinTopicData.h"
#include "QNMemPool.h"
#include "RTPSMsgHeader.h"

#define PID_PAD 0x0000u
/* In an RTPS parameter list this id ends the list, so whatever follows it belongs to something
   else. A padding parameter, by contrast, is stepped over by its length. */
#define PID_SENTINEL 0x0001u
#define PID_PARTICIPANT_LEASE_DURATION 0x0002u
#define PID_PROTOCOL_VERSION 0x0015u
#define PID_PROTOCOL_VENDORID 0x0016u
#define PID_USER_DATA 0x002Cu
#define PID_DEFAULT_UNICAST_LOCATOR 0x0031u
#define PID_METATRAFFIC_UNICAST_LOCATOR 0x0032u
#define PID_METATRAFFIC_MULTICAST_LOCATOR 0x0033u
#define PID_DEFAULT_MULTICAST_LOCATOR 0x0048u
#define PID_PARTICIPANT_GUID 0x0050u
#define PID_BUILTIN_ENDPOINT_SET 0x0058u
#define PID_PROPERTY_LIST 0x0059u
/* Ids with the top bit (0x8000) set lie in the vendor-specific range of RTPS. This one, the next
   and the domain id are of that kind, so another vendor's implementation may ignore them. */
#define PID_PDP_MULTICAST_LOCATOR 0x8080u
#define PID_PDP_UNICAST_LOCATOR 0x8081u
#define PID_DOMAINID 0x800Fu

/* Thirteen separate locator lists, held by value inside ParticipantProxy, so they live exactly as
   long as the sample they sit in. */
typedef struct DPLocatorInfo {
    LocatorList_t m_domainDstUnicastAddrs;
    LocatorList_t m_domainDstMulticastAddrs;
    LocatorList_t m_domainRecvUnicastAddrs;
    LocatorList_t m_domainRecvMulticastAddrs;
    LocatorList_t m_dpDstUnicastAddrs;
    LocatorList_t m_dpDstMulticastAddrs;
    LocatorList_t m_dpRecvUnicastAddrs;
    LocatorList_t m_dpRecvMulticastAddrs;
    LocatorList_t m_metaUnicastAddrs;
    LocatorList_t m_metaMulticastAddrs;
    LocatorList_t m_userUnicastAddrs;
    LocatorList_t m_userMulticastAddrs;
    LocatorList_t m_dpSendUnicastAddrs;
} DPLocatorInfo;

typedef struct ParticipantProxy {
    RTPSMsgHeader m_header;
    QN_UINT32 m_availableBuiltinEndpoints;
    DDS_Duration_t m_leaseDuration;
    DPLocatorInfo m_locaInfo;
    QN_UINT8 m_ddsversion[2];
} ParticipantProxy;

/* Both halves are members rather than pointers: one allocation covers the record itself, and a
   pointer to either half must not outlive the sample. */
typedef struct SPDPParticipantData {
    DDS_ParticipantBuiltinTopicData m_dcpsData;
    ParticipantProxy m_rtpsData;
} SPDPParticipantData;

/* The lease a participant announced without one is taken to have. */
extern const DDS_Duration_t SPDP_DEFAULT_LEASE_DURATION;

QNDDS_BEGIN_C

QNDDS_API SPDPParticipantData* SPDPParticipantDataCreateSample(QNMemPool* pool, bool allocate, const void* typeSupport);
QNDDS_API void SPDPParticipantDataDestroySample(QNMemPool* pool, SPDPParticipantData* sample, const void* typeSupport);
QNDDS_API bool SPDPParticipantDataCopySample(SPDPParticipantData* dst, const SPDPParticipantData* src, QNMemPool* pool,
                                             const void* typeSupport);
QNDDS_API QN_UINT32 SPDPParticipantDataGetSerializedSampleMaxSize(const void* typeSupport);
/* The size depends on where the sample starts, because CDR pads a field to its own alignment: a
   4-byte value at offset 2 takes 2 bytes of padding first, at offset 4 none. */
QNDDS_API QN_UINT32 SPDPParticipantDataGetSerializedSampleSize(const SPDPParticipantData* sample,
                                                               QN_UINT32 currentAlignment, const void* typeSupport);
QNDDS_API QN_INT32 SPDPParticipantDataSerialize(const SPDPParticipantData* sample, MessageBlock* dst,
                                                bool littleEndian, const void* typeSupport);
QNDDS_API QN_INT32 SPDPParticipantDataDeserialize(SPDPParticipantData* sample, MessageBlock* src, bool littleEndian,
                                                  const void* typeSupport);
QNDDS_API QN_UINT32 SPDPParticipantDataGetSerializedKeyMaxSize(const void* typeSupport);
QNDDS_API QN_UINT32 SPDPParticipantDataGetSerializedKeySize(const SPDPParticipantData* sample, const void* typeSupport);
QNDDS_API QN_INT32 SPDPParticipantDataSerializeKey(const SPDPParticipantData* sample, MessageBlock* dst,
                                                   bool littleEndian, const void* typeSupport);
QNDDS_API QN_INT32 SPDPParticipantDataDeserializeKey(SPDPParticipantData* sample, MessageBlock* src,
                                                     bool littleEndian, const void* typeSupport);
QNDDS_API QN_INT32 SPDPParticipantDataGetKeyHash(const SPDPParticipantData* sample, void* cdr,
                                                 DDS_InstanceHandle_t* handle, const void* typeSupport);
QNDDS_API bool SPDPParticipantDataHasKey(const void* typeSupport);
QNDDS_API void* SPDPParticipantDataGetInnerTypeCode(const void* typeSupport);
QNDDS_API bool SPDPParticipantDataCompare(const SPDPParticipantData* a, const SPDPParticipantData* b);
QNDDS_API void SPDPParticipantDataPrintData(const SPDPParticipantData* sample);

QNDDS_END_C

#endif /* QNDDS_SPDPPARTICIPANTDATA_H */
