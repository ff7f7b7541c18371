#ifndef QNDDS_PARTICIPANTBUILTINTOPICDATA_H
#define QNDDS_PARTICIPANTBUILTINTOPICDATA_H
/* The participant builtin topic: what applications learn of a discovered
 * participant. */
#include "Duration_t.h"
#include "PropertyList.h"
#include "QNDDSBasicTypes.h"
#include "QNSequence.h"
#include "QosPolicy.h"

/* A builtin entity's GUID: 12-byte prefix and 4-byte entity id, as bytes. */
typedef struct DDS_BuiltinTopicKey_t {
    DDS_Long value[4];
} DDS_BuiltinTopicKey_t;

typedef struct DDS_ParticipantBuiltinTopicData {
    DDS_BuiltinTopicKey_t key;
    DDS_UserDataQosPolicy user_data;
    DDS_PropertyList property_list;
    DDS_ULong domain_id;
    DDS_Duration_t create_time;
} DDS_ParticipantBuiltinTopicData;

/* set and append assign elements; the other operations copy bytes. */
QNDDS_SEQUENCE_DECLARE_C(DDS_ParticipantBuiltinTopicDataSeq, DDS_ParticipantBuiltinTopicData)

QNDDS_BEGIN_C

/* Initialises the property list and the user data; other fields are left. */
QNDDS_API void DDS_ParticipantBuiltinTopicDataInitial(DDS_ParticipantBuiltinTopicData* self);
QNDDS_API void DDS_ParticipantBuiltinTopicDataDestroy(DDS_ParticipantBuiltinTopicData* self);
/* Key, domain id, property list and user data; not the creation time. */
QNDDS_API bool DDS_ParticipantBuiltinTopicDataCopy(DDS_ParticipantBuiltinTopicData* dst,
                                                   const DDS_ParticipantBuiltinTopicData* src);

QNDDS_END_C

#endif /* QNDDS_PARTICIPANTBUILTINTOPICDATA_H */
