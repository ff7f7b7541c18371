// GUID constants, orderings and entity-kind tests.
#include "Guid_t.h"

const GuidPrefix_t GUIDPREFIX_UNKNOWN_VALUE = {0, 0, 0};
const GUID_t GUID_UNKNOWN = {{0, 0, 0}, {{0, 0, 0}, 0}};
const EntityId_t ENTITYID_UNKNOWN = {{0, 0, 0}, 0};
const EntityId_t ENTITYID_PARTICIPANT = {{0, 0, 1}, 0xC1};
const EntityId_t ENTITYID_SEDP_BUILTIN_TOPIC_WRITER = {{0, 0, 2}, 0xC2};
const EntityId_t ENTITYID_SEDP_BUILTIN_TOPIC_READER = {{0, 0, 2}, 0xC7};
const EntityId_t ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER = {{0, 0, 3}, 0xC2};
const EntityId_t ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER = {{0, 0, 3}, 0xC7};
const EntityId_t ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER = {{0, 0, 4}, 0xC2};
const EntityId_t ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_READER = {{0, 0, 4}, 0xC7};
const EntityId_t ENTITYID_BUILTIN_RAPIDIOINFO_DATA_WRITER = {{0, 0, 5}, 0xC2};
const EntityId_t ENTITYID_BUILTIN_RAPIDIOINFO_DATA_READER = {{0, 0, 5}, 0xC7};
const EntityId_t ENTITYID_BUILTIN_MSGSTATISTICSINFO_DATA_WRITER = {{0, 0, 6}, 0x42};
const EntityId_t ENTITYID_BUILTIN_MSGSTATISTICSINFO_DATA_READER = {{0, 0, 6}, 0x47};
const EntityId_t ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER = {{0, 1, 0}, 0xC2};
const EntityId_t ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER = {{0, 1, 0}, 0xC7};
const EntityId_t ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER = {{0, 2, 0}, 0xC2};
const EntityId_t ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_READER = {{0, 2, 0}, 0xC7};

static inline QN_INT32 compareU32(QN_UINT32 a, QN_UINT32 b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

QN_INT32 GuidPrefixCompare(const GuidPrefix_t* self, const GuidPrefix_t* right)
{
    QN_INT32 r = compareU32(self->m_hostId, right->m_hostId);
    if (r == 0) {
        r = compareU32(self->m_processId, right->m_processId);
    }
    if (r == 0) {
        r = compareU32(self->m_participantId, right->m_participantId);
    }
    return r;
}

QN_INT32 GUIDCompare(const GUID_t* self, const GUID_t* right)
{
    QN_INT32 r = GuidPrefixCompare(&self->m_prefix, &right->m_prefix);
    if (r != 0) {
        return r;
    }
    // The kind decides before the key.
    r = compareU32(self->m_entityId.entityKind, right->m_entityId.entityKind);
    for (int i = 0; r == 0 && i < 3; ++i) {
        r = compareU32(self->m_entityId.entityKey[i], right->m_entityId.entityKey[i]);
    }
    return r;
}

QN_BOOLEAN EntityIdIsWriter(const EntityId_t* self)
{
    QN_UINT8 kind = self->entityKind & 0x3F;
    return (kind == 2 || kind == 3) ? QN_TRUE : QN_FALSE;
}

QN_BOOLEAN EntityIdIsReader(const EntityId_t* self)
{
    QN_UINT8 kind = self->entityKind & 0x3F;
    return (kind == 4 || kind == 7) ? QN_TRUE : QN_FALSE;
}

QN_UINT32 EntityIdToUINT32(const EntityId_t* self)
{
    return ((QN_UINT32)self->entityKey[0] << 24) | ((QN_UINT32)self->entityKey[1] << 16) |
           ((QN_UINT32)self->entityKey[2] << 8) | (QN_UINT32)self->entityKind;
}
