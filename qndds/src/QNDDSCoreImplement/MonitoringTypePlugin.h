#ifndef QNDDS_MONITORINGTYPEPLUGIN_H
#define QNDDS_MONITORINGTYPEPLUGIN_H
/* The plug-in slots every monitoring type support fills from its type's
 * operations (T##CreateSample, T##Serialize, ...; COPY is the copy that
 * takes a pool). The other slots stay null. */
#include <stdio.h>

#include "CDRSerializer.h"
#include "InstanceHandle_t.h"
#include "QNDDSTypePlugin.h"

/* The key hash of a keyless sample: MD5 of the whole sample as written. */
inline DDS_Long QNMonitoringFinishKeyHash(DDS_Long keyResult, CDRSerializer* cdr, DDS_KeyHash_t* result)
{
    if (result == NULL) {
        return -1;
    }
    if (keyResult != 0) {
        fputs("serialize key failed.", stdout);
        *result = DDS_HANDLE_NIL_NATIVE;
        return -1;
    }
    if (CDRSerializeGetKeyHash(cdr, result->value, true) < 0) {
        fputs("get keyhash failed.", stdout);
        *result = DDS_HANDLE_NIL_NATIVE;
        return -1;
    }
    result->valid = 1;
    return 0;
}

/* The key operations of a keyless monitoring type: the key is the sample. */
#define QNDDS_MONITORING_KEY_OPS(T)                                                                           \
    DDS_Long T##SerializeKey(const T* sample, CDRSerializer* cdr)                                              \
    {                                                                                                          \
        return T##Serialize(sample, cdr) == 0 ? 0 : -1;                                                        \
    }                                                                                                          \
    DDS_Long T##DeserializeKey(T* sample, CDRDeserializer* cdr, QNMemPool* pool)                               \
    {                                                                                                          \
        return T##Deserialize(sample, cdr, pool) == 0 ? 0 : -1;                                                \
    }                                                                                                          \
    DDS_ULong T##GetSerializedKeySize(const T* sample, DDS_ULong currentAlignment)                             \
    {                                                                                                          \
        return T##GetSerializedSampleSize(sample, currentAlignment);                                           \
    }                                                                                                          \
    DDS_ULong T##GetSerializedKeyMaxSize(void) { return T##GetSerializedSampleMaxSize(); }                     \
    DDS_Long T##GetKeyHash(const T* sample, CDRSerializer* cdr, DDS_KeyHash_t* result)                         \
    {                                                                                                          \
        return QNMonitoringFinishKeyHash(result == NULL ? -1 : T##SerializeKey(sample, cdr), cdr, result);     \
    }                                                                                                          \
    DDS_Boolean T##HasKey(void) { return 0; }

#define QNDDS_MONITORING_PLUGIN(T, COPY)                                                                      \
    [] {                                                                                                       \
        QNDDSTypePlugin p = {};                                                                                \
        p.m_createSampleFunc = [](QNMemPool* pool, DDS_Boolean m, const void*) -> void* {                      \
            return T##CreateSample(pool, m);                                                                   \
        };                                                                                                     \
        p.m_destroySampleFunc = [](QNMemPool* pool, void* s, const void*) { T##DestroySample(pool, (T*)s); }; \
        p.m_copySampleFunc = [](void* d, const void* s, QNMemPool* pool, const void*) {                        \
            return COPY((T*)d, (const T*)s, pool);                                                             \
        };                                                                                                     \
        p.m_getMaxSizeFunc = [](const void*) { return T##GetSerializedSampleMaxSize(); };                      \
        p.m_getSizeFunc = [](const void* s, DDS_ULong a, const void*) {                                        \
            return T##GetSerializedSampleSize((const T*)s, a);                                                 \
        };                                                                                                     \
        p.m_serializeFunc = [](const void* s, CDRSerializer* c, const void*) {                                 \
            return T##Serialize((const T*)s, c);                                                               \
        };                                                                                                     \
        p.m_deserializeFunc = [](void* s, CDRDeserializer* c, QNMemPool* pool, const void*) {                  \
            return T##Deserialize((T*)s, c, pool);                                                             \
        };                                                                                                     \
        p.m_getMaxKeySizeFunc = [](const void*) { return T##GetSerializedKeyMaxSize(); };                      \
        p.m_getKeySizeFunc = [](const void* s, DDS_ULong a, const void*) {                                     \
            return T##GetSerializedKeySize((const T*)s, a);                                                    \
        };                                                                                                     \
        p.m_serializeKeyFunc = [](const void* s, CDRSerializer* c, const void*) {                              \
            return T##SerializeKey((const T*)s, c);                                                            \
        };                                                                                                     \
        p.m_deserializeKeyFunc = [](void* s, CDRDeserializer* c, QNMemPool* pool, const void*) {               \
            return T##DeserializeKey((T*)s, c, pool);                                                          \
        };                                                                                                     \
        p.m_getKeyHashFunc = [](const void* s, CDRSerializer* c, DDS_KeyHash_t* h, const void*) {              \
            return T##GetKeyHash((const T*)s, c, h);                                                           \
        };                                                                                                     \
        p.m_hasKeyFunc = [](const void*) { return T##HasKey(); };                                              \
        p.m_typecodeFunc = [](const void*) { return T##GetInnerTypeCode(); };                                  \
        return p;                                                                                              \
    }()

#endif /* QNDDS_MONITORINGTYPEPLUGIN_H */
