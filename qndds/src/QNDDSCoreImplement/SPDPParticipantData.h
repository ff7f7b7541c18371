#ifndef QNDDS_SPDPPARTICIPANTDATA_H
#define QNDDS_SPDPPARTICIPANTDATA_H
/* The participant-announcement sample, as far as the receive path reads it. */
#include "MessageBlock.h"
#include "QNDDSBasicTypes.h"
#include "QNMemPool.h"

typedef struct DDS_ParticipantBuiltinTopicData {
    QN_UINT32 domain_id;
} DDS_ParticipantBuiltinTopicData;

typedef struct SPDPParticipantData {
    DDS_ParticipantBuiltinTopicData m_dcpsData;
} SPDPParticipantData;

QNDDS_BEGIN_C
SPDPParticipantData* SPDPParticipantDataCreateSample(QNMemPool* pool, bool allocMutable, const void* typeSupport);
/* 0 on success. */
QN_INT32 SPDPParticipantDataDeserialize(SPDPParticipantData* sample, MessageBlock* payload, bool littleEndian,
                                        const void* typeSupport);
void SPDPParticipantDataDestroySample(QNMemPool* pool, SPDPParticipantData* sample, const void* typeSupport);
QNDDS_END_C

#endif /* QNDDS_SPDPPARTICIPANTDATA_H */
