#include "BuiltinDataTypeSupport.h"

#include "DiscoveredReaderData.h"
#include "DiscoveredTopicData.h"
#include "DiscoveredWriterData.h"
#include "ParticipantMessageData.h"
#include "SPDPParticipantData.h"

/* The discovery functions work on a block and a byte order; the table's
 * slots get them from the CDR stream they are handed. */
static inline bool copied(bool ok)
{
    return ok;
}

static inline bool copied(QN_INT32 rc)
{
    return rc == 0;
}

#define QNDDS_BUILTIN_TYPE_SUPPORT_DEFINE(T, S, NAME)                                                             \
    static QNDDSTypePlugin T##TypeSupportPluginFilled(void)                                                       \
    {                                                                                                             \
        QNDDSTypePlugin p = QNDDSTypePlugin();                                                                    \
        p.m_createSampleFunc = [](QNMemPool* pool, DDS_Boolean m, const void* ts) -> void* {                      \
            return T##CreateSample(pool, m, ts);                                                                  \
        };                                                                                                        \
        p.m_destroySampleFunc = [](QNMemPool* pool, void* s, const void* ts) { T##DestroySample(pool, (S*)s, ts); }; \
        p.m_copySampleFunc = [](void* d, const void* s, QNMemPool* pool, const void* ts) -> DDS_Boolean {         \
            return copied(T##CopySample((S*)d, (const S*)s, pool, ts));                                           \
        };                                                                                                        \
        p.m_getMaxSizeFunc = [](const void* ts) -> DDS_ULong { return T##GetSerializedSampleMaxSize(ts); };       \
        p.m_getSizeFunc = [](const void* s, DDS_ULong a, const void* ts) -> DDS_ULong {                           \
            return T##GetSerializedSampleSize((const S*)s, a, ts);                                                \
        };                                                                                                        \
        p.m_serializeFunc = [](const void* s, CDRSerializer* c, const void* ts) -> DDS_Long {                     \
            return c ? T##Serialize((const S*)s, c->m_curProcessMsgBlock, c->m_useLittleEndian, ts) : -1;         \
        };                                                                                                        \
        p.m_deserializeFunc = [](void* s, CDRDeserializer* c, QNMemPool*, const void* ts) -> DDS_Long {           \
            return c ? T##Deserialize((S*)s, c->m_curProcessMsgBlock, c->m_useLittleEndian, ts) : -1;             \
        };                                                                                                        \
        p.m_getMaxKeySizeFunc = [](const void* ts) -> DDS_ULong { return T##GetSerializedKeyMaxSize(ts); };       \
        p.m_getKeySizeFunc = [](const void* s, DDS_ULong, const void* ts) -> DDS_ULong {                          \
            return T##GetSerializedKeySize((const S*)s, ts);                                                      \
        };                                                                                                        \
        p.m_serializeKeyFunc = [](const void* s, CDRSerializer* c, const void* ts) -> DDS_Long {                  \
            return c ? T##SerializeKey((const S*)s, c->m_curProcessMsgBlock, c->m_useLittleEndian, ts) : -1;      \
        };                                                                                                        \
        p.m_deserializeKeyFunc = [](void* s, CDRDeserializer* c, QNMemPool*, const void* ts) -> DDS_Long {        \
            return c ? T##DeserializeKey((S*)s, c->m_curProcessMsgBlock, c->m_useLittleEndian, ts) : -1;          \
        };                                                                                                        \
        p.m_getKeyHashFunc = [](const void* s, CDRSerializer* c, DDS_KeyHash_t* h, const void* ts) -> DDS_Long {  \
            return T##GetKeyHash((const S*)s, c, h, ts);                                                          \
        };                                                                                                        \
        p.m_hasKeyFunc = [](const void* ts) -> DDS_Boolean { return T##HasKey(ts); };                             \
        p.m_typecodeFunc = [](const void* ts) -> TypeCodeHeader* { return (TypeCodeHeader*)T##GetInnerTypeCode(ts); };               \
        return p;                                                                                                 \
    }                                                                                                             \
    QNDDSTypePlugin* T##TypeSupportPluginNew(void)                                                                \
    {                                                                                                             \
        /* Filled once: participants created on several threads read it while others register it. */            \
        static QNDDSTypePlugin s_plugin = T##TypeSupportPluginFilled();                                           \
        return &s_plugin;                                                                                         \
    }                                                                                                             \
    const char* T##TypeSupportGetTypeName(void)                                                                   \
    {                                                                                                             \
        return NAME;                                                                                              \
    }                                                                                                             \
    DDS_ReturnCode_t T##TypeSupportRegisterType(DomainParticipantImpl* participant, const char* typeName)        \
    {                                                                                                             \
        if (!participant) return DDS_RETCODE_BAD_PARAMETER;                                                       \
        return DomainParticipantRegisterTypeImpl(participant, typeName ? typeName : NAME,                        \
                                                 T##TypeSupportPluginNew(), false, true);                         \
    }                                                                                                             \
    DDS_ReturnCode_t T##TypeSupportUnRegisterType(DomainParticipantImpl* participant, const char* typeName)      \
    {                                                                                                             \
        if (!participant) return DDS_RETCODE_BAD_PARAMETER;                                                       \
        return DomainParticipantUnRegisterType(participant, typeName ? typeName : NAME);                          \
    }

QNDDS_BUILTIN_TYPE_SUPPORT_DEFINE(SPDPParticipantData, SPDPParticipantData, SPDPPARTICIPANTDATA_TYPENAME)
QNDDS_BUILTIN_TYPE_SUPPORT_DEFINE(DiscoveredWriterData, DiscoveredWriterData, DISCOVEREDWRITER_TYPENAME)
QNDDS_BUILTIN_TYPE_SUPPORT_DEFINE(DiscoveredReaderData, DiscoveredReaderData, DISCOVEREDREADER_TYPENAME)
QNDDS_BUILTIN_TYPE_SUPPORT_DEFINE(DiscoveredTopicData, DDS_TopicBuiltinTopicData, DISCOVEREDTOPIC)
QNDDS_BUILTIN_TYPE_SUPPORT_DEFINE(ParticipantMessageData, ParticipantMessageData, PARTICIPANT_MSG_TYPENAME)
