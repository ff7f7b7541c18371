// The message statistics type support.
#include "DDSMsgStatisticsInfoTypeSupport.h"

#include "DomainParticipantImpl.h"

namespace {

QNDDSTypePlugin g_plugin;

}  // namespace

QNDDSTypePlugin* DDSMsgStatisticsInfoTypeSupportPluginNew(void)
{
    typedef DDSMsgStatisticsInfo S;
    QNDDSTypePlugin p = {};
    p.m_createSampleFunc = [](QNMemPool* pool, DDS_Boolean m, const void*) -> void* {
        return DDSMsgStatisticsInfoCreateSample(pool, m);
    };
    p.m_destroySampleFunc = [](QNMemPool* pool, void* s, const void*) { DDSMsgStatisticsInfoDestroySample(pool, (S*)s); };
    p.m_copySampleFunc = [](void* d, const void* s, QNMemPool* pool, const void*) {
        return DDSMsgStatisticsInfoCopySample((S*)d, (const S*)s, pool);
    };
    p.m_getMaxSizeFunc = [](const void*) { return DDSMsgStatisticsInfoGetSerializedSampleMaxSize(); };
    p.m_getSizeFunc = [](const void* s, DDS_ULong a, const void*) {
        return DDSMsgStatisticsInfoGetSerializedSampleSize((const S*)s, a);
    };
    p.m_serializeFunc = [](const void* s, CDRSerializer* c, const void*) {
        return DDSMsgStatisticsInfoSerialize((const S*)s, c);
    };
    p.m_deserializeFunc = [](void* s, CDRDeserializer* c, QNMemPool* pool, const void*) {
        return DDSMsgStatisticsInfoDeserialize((S*)s, c, pool);
    };
    p.m_getMaxKeySizeFunc = [](const void*) { return DDSMsgStatisticsInfoGetSerializedKeyMaxSize(); };
    p.m_getKeySizeFunc = [](const void* s, DDS_ULong a, const void*) {
        return DDSMsgStatisticsInfoGetSerializedKeySize((const S*)s, a);
    };
    p.m_serializeKeyFunc = [](const void* s, CDRSerializer* c, const void*) {
        return DDSMsgStatisticsInfoSerializeKey((const S*)s, c);
    };
    p.m_deserializeKeyFunc = [](void* s, CDRDeserializer* c, QNMemPool* pool, const void*) {
        return DDSMsgStatisticsInfoDeserializeKey((S*)s, c, pool);
    };
    p.m_getKeyHashFunc = [](const void* s, CDRSerializer* c, DDS_KeyHash_t* h, const void*) {
        return DDSMsgStatisticsInfoGetKeyHash((const S*)s, c, h);
    };
    p.m_hasKeyFunc = [](const void*) { return DDSMsgStatisticsInfoHasKey(); };
    p.m_typecodeFunc = [](const void*) { return DDSMsgStatisticsInfoGetInnerTypeCode(); };
    // Rebuilt with the same contents on every registration.
    g_plugin = p;
    return &g_plugin;
}

const char* DDSMsgStatisticsInfoTypeSupportGetTypeName(void)
{
    return DDSMsgStatisticsInfo_TYPENAME;
}

DDS_ReturnCode_t DDSMsgStatisticsInfoTypeSupportRegisterType(DomainParticipantImpl* participant, const char* typeName)
{
    return DomainParticipantRegisterTypeImpl(participant, typeName != NULL ? typeName : DDSMsgStatisticsInfo_TYPENAME,
                                             DDSMsgStatisticsInfoTypeSupportPluginNew(), false, true);
}

DDS_ReturnCode_t DDSMsgStatisticsInfoTypeSupportUnRegisterType(DomainParticipantImpl* participant, const char* typeName)
{
    if (participant == NULL) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return DomainParticipantUnRegisterType(participant, typeName != NULL ? typeName : DDSMsgStatisticsInfo_TYPENAME);
}
