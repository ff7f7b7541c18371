#ifndef QNDDS_GUID_T_H
#define QNDDS_GUID_T_H
/* RTPS GUIDs: participant prefix plus entity id. The 16 bytes in memory are
 * the wire form and the value of the instance handle made from the GUID. */
#include "QNDDSBasicTypes.h"

typedef struct GuidPrefix_t {
    QN_UINT32 m_hostId;
    QN_UINT32 m_processId;
    QN_UINT32 m_participantId;
} GuidPrefix_t;

typedef struct EntityId_t {
    QN_UINT8 entityKey[3];
    QN_UINT8 entityKind;
} EntityId_t;

typedef struct GUID_t {
    GuidPrefix_t m_prefix;
    EntityId_t m_entityId;
} GUID_t;

typedef enum ENTTIYIDKIND {
    EKIND_USER_KEY_WRITER = 2,
    EKIND_USER_NOKEY_WRITER = 3,
    EKIND_USER_NOKEY_READER = 4,
    EKIND_USER_KEY_TOPIC = 5,
    EKIND_USER_NOKEY_TOPIC = 6,
    EKIND_USER_KEY_READER = 7,
    EKIND_PUBLISHER = 8,
    EKIND_SUBSCRIBER = 9,
    EKIND_INVALID = 10,
    EKIND_BUILTIN_KEY_WRITER = 0xC2,
    EKIND_BUILTIN_NOKEY_WRITER = 0xC3,
    EKIND_BUILTIN_NOKEY_READER = 0xC4,
    EKIND_BUILTIN_KEY_TOPIC = 0xC5,
    EKIND_BUILTIN_NOKEY_TOPIC = 0xC6,
    EKIND_BUILTIN_KEY_READER = 0xC7
} ENTTIYIDKIND;

QNDDS_BEGIN_C

QNDDS_API extern const GuidPrefix_t GUIDPREFIX_UNKNOWN_VALUE;
QNDDS_API extern const GUID_t GUID_UNKNOWN;
QNDDS_API extern const EntityId_t ENTITYID_UNKNOWN;
QNDDS_API extern const EntityId_t ENTITYID_PARTICIPANT;
QNDDS_API extern const EntityId_t ENTITYID_SEDP_BUILTIN_TOPIC_WRITER;
QNDDS_API extern const EntityId_t ENTITYID_SEDP_BUILTIN_TOPIC_READER;
QNDDS_API extern const EntityId_t ENTITYID_SEDP_BUILTIN_PUBLICATIONS_WRITER;
QNDDS_API extern const EntityId_t ENTITYID_SEDP_BUILTIN_PUBLICATIONS_READER;
QNDDS_API extern const EntityId_t ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_WRITER;
QNDDS_API extern const EntityId_t ENTITYID_SEDP_BUILTIN_SUBSCRIPTIONS_READER;
QNDDS_API extern const EntityId_t ENTITYID_BUILTIN_RAPIDIOINFO_DATA_WRITER;
QNDDS_API extern const EntityId_t ENTITYID_BUILTIN_RAPIDIOINFO_DATA_READER;
QNDDS_API extern const EntityId_t ENTITYID_BUILTIN_MSGSTATISTICSINFO_DATA_WRITER;
QNDDS_API extern const EntityId_t ENTITYID_BUILTIN_MSGSTATISTICSINFO_DATA_READER;
QNDDS_API extern const EntityId_t ENTITYID_SPDP_BUILTIN_PARTICIPANT_WRITER;
QNDDS_API extern const EntityId_t ENTITYID_SPDP_BUILTIN_PARTICIPANT_READER;
QNDDS_API extern const EntityId_t ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_WRITER;
QNDDS_API extern const EntityId_t ENTITYID_P2P_BUILTIN_PARTICIPANT_MESSAGE_READER;

QNDDS_API QN_INT32 GuidPrefixCompare(const GuidPrefix_t* self, const GuidPrefix_t* right);
QNDDS_API QN_INT32 GUIDCompare(const GUID_t* self, const GUID_t* right);
QNDDS_API QN_BOOLEAN EntityIdIsWriter(const EntityId_t* self);
QNDDS_API QN_BOOLEAN EntityIdIsReader(const EntityId_t* self);
QNDDS_API QN_UINT32 EntityIdToUINT32(const EntityId_t* self);

QNDDS_END_C

#ifdef __cplusplus
/* Orderings handed to the map and set templates. */
struct GuidPrefixCompareClass {
    bool operator()(const GuidPrefix_t& left, const GuidPrefix_t& right) const
    {
        return GuidPrefixCompare(&left, &right) < 0;
    }
};

struct GUIDCompareClass {
    bool operator()(const GUID_t& left, const GUID_t& right) const
    {
        return GUIDCompare(&left, &right) < 0;
    }
};
#endif

#endif /* QNDDS_GUID_T_H */
