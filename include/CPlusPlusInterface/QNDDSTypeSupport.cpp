/* Included by every generated C type-support source: the definitions behind
 * DDSTypeSupport. Macros and the static functions they expand to: a plugin of
 * thunks with the plugin's exact signatures over T's generated functions, and
 * no reader or writer factory (C readers and writers are the core's own). */
#ifndef QNDDS_C_TYPESUPPORT_TEMPLATE
#define QNDDS_C_TYPESUPPORT_TEMPLATE
#include "DomainParticipant.h"
#include "QNDDSTypePlugin.h"
#include "QNDDSTypeSupport.h"

#ifndef __cplusplus
#define QNDDS_C_PLUGIN_THUNKS(TTypeSupport, T)                                                                 \
    static void* TTypeSupport##_CreateSample(QNMemPool* pool, DDS_Boolean allocMutable, const void* ts)        \
    {                                                                                                          \
        (void)ts;                                                                                              \
        return T##CreateSample(pool, allocMutable);                                                            \
    }                                                                                                          \
    static void TTypeSupport##_DestroySample(QNMemPool* pool, void* sample, const void* ts)                    \
    {                                                                                                          \
        (void)ts;                                                                                              \
        T##DestroySample(pool, (T*)sample);                                                                    \
    }                                                                                                          \
    static DDS_Boolean TTypeSupport##_CopySample(void* dst, const void* src, QNMemPool* pool, const void* ts)  \
    {                                                                                                          \
        (void)ts;                                                                                              \
        return T##CopyEx((T*)dst, (const T*)src, pool);                                                        \
    }                                                                                                          \
    static DDS_ULong TTypeSupport##_GetMaxSize(const void* ts)                                                 \
    {                                                                                                          \
        (void)ts;                                                                                              \
        return T##GetSerializedSampleMaxSize();                                                                \
    }                                                                                                          \
    static DDS_ULong TTypeSupport##_GetSize(const void* sample, DDS_ULong alignment, const void* ts)            \
    {                                                                                                          \
        (void)ts;                                                                                              \
        return T##GetSerializedSampleSize((const T*)sample, alignment);                                        \
    }                                                                                                          \
    static DDS_Long TTypeSupport##_Serialize(const void* sample, CDRSerializer* cdr, const void* ts)           \
    {                                                                                                          \
        (void)ts;                                                                                              \
        return T##Serialize((const T*)sample, cdr);                                                            \
    }                                                                                                          \
    static DDS_Long TTypeSupport##_Deserialize(void* sample, CDRDeserializer* cdr, QNMemPool* pool,            \
                                               const void* ts)                                                 \
    {                                                                                                          \
        (void)ts;                                                                                              \
        return T##Deserialize((T*)sample, cdr, pool);                                                          \
    }                                                                                                          \
    static DDS_ULong TTypeSupport##_GetMaxKeySize(const void* ts)                                              \
    {                                                                                                          \
        (void)ts;                                                                                              \
        return T##GetSerializedKeyMaxSize();                                                                   \
    }                                                                                                          \
    static DDS_ULong TTypeSupport##_GetKeySize(const void* sample, DDS_ULong alignment, const void* ts)         \
    {                                                                                                          \
        (void)ts;                                                                                              \
        return T##GetSerializedKeySize((const T*)sample, alignment);                                           \
    }                                                                                                          \
    static DDS_Long TTypeSupport##_SerializeKey(const void* sample, CDRSerializer* cdr, const void* ts)        \
    {                                                                                                          \
        (void)ts;                                                                                              \
        return T##SerializeKey((const T*)sample, cdr);                                                         \
    }                                                                                                          \
    static DDS_Long TTypeSupport##_DeserializeKey(void* sample, CDRDeserializer* cdr, QNMemPool* pool,         \
                                                  const void* ts)                                              \
    {                                                                                                          \
        (void)ts;                                                                                              \
        return T##DeserializeKey((T*)sample, cdr, pool);                                                       \
    }                                                                                                          \
    static DDS_Long TTypeSupport##_GetKeyHash(const void* sample, CDRSerializer* cdr, DDS_KeyHash_t* result,   \
                                              const void* ts)                                                  \
    {                                                                                                          \
        (void)ts;                                                                                              \
        return T##GetKeyHash((const T*)sample, cdr, result);                                                   \
    }                                                                                                          \
    static DDS_Boolean TTypeSupport##_HasKey(const void* ts)                                                   \
    {                                                                                                          \
        (void)ts;                                                                                              \
        return T##HasKey();                                                                                    \
    }                                                                                                          \
    static TypeCodeHeader* TTypeSupport##_TypeCode(const void* ts)                                             \
    {                                                                                                          \
        (void)ts;                                                                                              \
        return T##GetInnerTypeCode();                                                                          \
    }

/* The plugin's m_typeSupport is T's type support record: the typed readers
 * and writers recognise T's topics by it. The macro ends in a declaration so
 * that the generated line's semicolon closes it. */
#define DDSTypeSupportImpl(TTypeSupport, T, TYPENAME)                                                          \
    extern DDS_TypeSupport TTypeSupport##_instance;                                                            \
    QNDDS_C_PLUGIN_THUNKS(TTypeSupport, T)                                                                     \
    static QNDDSTypePlugin TTypeSupport##_plugin = {                                                           \
        .m_createSampleFunc = TTypeSupport##_CreateSample,                                                     \
        .m_destroySampleFunc = TTypeSupport##_DestroySample,                                                   \
        .m_copySampleFunc = TTypeSupport##_CopySample,                                                         \
        .m_getMaxSizeFunc = TTypeSupport##_GetMaxSize,                                                         \
        .m_getSizeFunc = TTypeSupport##_GetSize,                                                               \
        .m_serializeFunc = TTypeSupport##_Serialize,                                                           \
        .m_deserializeFunc = TTypeSupport##_Deserialize,                                                       \
        .m_getMaxKeySizeFunc = TTypeSupport##_GetMaxKeySize,                                                   \
        .m_getKeySizeFunc = TTypeSupport##_GetKeySize,                                                         \
        .m_serializeKeyFunc = TTypeSupport##_SerializeKey,                                                     \
        .m_deserializeKeyFunc = TTypeSupport##_DeserializeKey,                                                 \
        .m_getKeyHashFunc = TTypeSupport##_GetKeyHash,                                                         \
        .m_hasKeyFunc = TTypeSupport##_HasKey,                                                                 \
        .m_typecodeFunc = TTypeSupport##_TypeCode,                                                             \
        .m_typeSupport = &TTypeSupport##_instance,                                                             \
    };                                                                                                         \
    const DDS_Char* TTypeSupport##_get_type_name(void)                                                         \
    {                                                                                                          \
        return TYPENAME;                                                                                       \
    }                                                                                                          \
    DDS_ReturnCode_t TTypeSupport##_register_type(DDS_DomainParticipant* participant, const DDS_Char* type_name) \
    {                                                                                                          \
        return DDS_DomainParticipant_register_type(participant, type_name != NULL ? type_name : TYPENAME,      \
                                                   &TTypeSupport##_plugin);                                    \
    }                                                                                                          \
    DDS_ReturnCode_t TTypeSupport##_unregister_type(DDS_DomainParticipant* participant,                        \
                                                    const DDS_Char* type_name)                                 \
    {                                                                                                          \
        return DDS_DomainParticipant_unregister_type(participant, type_name != NULL ? type_name : TYPENAME);   \
    }                                                                                                          \
    extern DDS_TypeSupport TTypeSupport##_instance
#endif

#endif /* QNDDS_C_TYPESUPPORT_TEMPLATE */
