/*
 * Manages the lifetime of a participant's builtin topic data, whose property list and user data
 * own storage and so need the initial, copy and destroy calls.
 */
#include "ParticipantBuiltinTopicData.h"

#include "QNBuiltinTypes.h"
#include "QNSequenceImpl.h"

void DDS_ParticipantBuiltinTopicDataInitial(DDS_ParticipantBuiltinTopicData* self)
{
    if (!self) return;
    DDS_PropertyListInitial(&self->property_list);
    DDS_CharSeq_initialize(&self->user_data.value);
}

void DDS_ParticipantBuiltinTopicDataDestroy(DDS_ParticipantBuiltinTopicData* self)
{
    if (!self) return;
    DDS_PropertyListClear(&self->property_list);
    DDS_CharSeq_finalize(&self->user_data.value);
}

bool DDS_ParticipantBuiltinTopicDataCopy(DDS_ParticipantBuiltinTopicData* dst, const DDS_ParticipantBuiltinTopicData* src)
{
    if (!dst || !src) return false;
    dst->domain_id = src->domain_id;
    dst->key = src->key;
    // Domain id and key are already replaced by now, so a false result can leave dst partly
    // updated.
    if (DDS_PropertyListCopy(&dst->property_list, &src->property_list) != 0) return false;
    return DDS_CharSeq_copy(&dst->user_data.value, &src->user_data.value) != NULL;
}

QNDDS_SEQUENCE_DEFINE_ASSIGNED(DDS_ParticipantBuiltinTopicDataSeq, DDS_ParticipantBuiltinTopicData)
