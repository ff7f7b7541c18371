// The plugin records of the 16 builtin types, filled like those of generated
// types (QNDDSTypeSupport.cpp) but with thunks that pass the type-support
// argument on.
#include "QNBuiltinTypesTypeSupport.h"

#include "QNBuiltinTypes.h"
#include "QNDDSTypeSupport.cpp"

namespace DDS {

// T builds the names, S is the sample type the void pointers are cast to, N is the element type of
// the typed writer and reader, and TSeq is the reader's sequence. The record is a function-local
// static, filled by a lambda on the first call, so later calls return the same address and the
// caller must not free it. The lambdas capture nothing, which lets them convert to plain function
// pointers. Starting from an empty record leaves slots that are not assigned here null. HasKey
// gets a null type-support argument for the singleton, but the real one through the record.
#define QNDDS_BUILTIN_TYPE_PLUGIN(T, S, N, TSeq)                                                                 \
    const char* DDS_##T##_TYPENAME = "DDS_" #T;                                                               \
    QNDDSTypePlugin* DDS_##T##PluginNew()                                                                      \
    {                                                                                                          \
        static QNDDSTypePlugin result = [] {                                                                   \
            QNDDSTypePlugin p = {};                                                                            \
            p.m_createSampleFunc = [](QNMemPool* pool, DDS_Boolean m, const void* ts) -> void* {               \
                return DDS_##T##CreateSample(pool, m, ts);                                                     \
            };                                                                                                 \
            p.m_destroySampleFunc = [](QNMemPool* pool, void* s, const void* ts) {                             \
                DDS_##T##DestroySample(pool, static_cast<S*>(s), ts);                                          \
            };                                                                                                 \
            p.m_copySampleFunc = [](void* d, const void* s, QNMemPool* pool, const void* ts) {                 \
                return DDS_##T##CopyEx(static_cast<S*>(d), static_cast<const S*>(s), pool, ts);                \
            };                                                                                                 \
            p.m_getMaxSizeFunc = [](const void* ts) { return DDS_##T##GetSerializedSampleMaxSize(ts); };       \
            p.m_getSizeFunc = [](const void* s, DDS_ULong a, const void* ts) {                                 \
                return DDS_##T##GetSerializedSampleSize(static_cast<const S*>(s), a, ts);                      \
            };                                                                                                 \
            p.m_serializeFunc = [](const void* s, CDRSerializer* c, const void* ts) {                          \
                return DDS_##T##Serialize(static_cast<const S*>(s), c, ts);                                    \
            };                                                                                                 \
            p.m_deserializeFunc = [](void* s, CDRDeserializer* c, QNMemPool* pool, const void* ts) {           \
                return DDS_##T##Deserialize(static_cast<S*>(s), c, pool, ts);                                  \
            };                                                                                                 \
            p.m_getMaxKeySizeFunc = [](const void* ts) { return DDS_##T##GetSerializedKeyMaxSize(ts); };       \
            p.m_getKeySizeFunc = [](const void* s, DDS_ULong a, const void* ts) {                              \
                return DDS_##T##GetSerializedKeySize(static_cast<const S*>(s), a, ts);                         \
            };                                                                                                 \
            p.m_serializeKeyFunc = [](const void* s, CDRSerializer* c, const void* ts) {                       \
                return DDS_##T##SerializeKey(static_cast<const S*>(s), c, ts);                                 \
            };                                                                                                 \
            p.m_deserializeKeyFunc = [](void* s, CDRDeserializer* c, QNMemPool* pool, const void* ts) {        \
                return DDS_##T##DeserializeKey(static_cast<S*>(s), c, pool, ts);                               \
            };                                                                                                 \
            p.m_getKeyHashFunc = [](const void* s, CDRSerializer* c, DDS_KeyHash_t* h, const void* ts) {       \
                return DDS_##T##GetKeyHash(static_cast<const S*>(s), c, h, ts);                                \
            };                                                                                                 \
            p.m_hasKeyFunc = [](const void* ts) { return DDS_##T##HasKey(ts); };                               \
            p.m_typecodeFunc = [](const void* ts) { return DDS_##T##GetInnerTypeCode(ts); };                   \
            p.m_onSiteDeserializeFunc = [](CDRDeserializer* c, void* s, DDS_ULong off, DDS_ULong total,       \
                                           QN_INT8* payload, DDS_ULong len, DDS_ULong fixed, const void*) {    \
                return DDS_##T##OnSiteDeserialize(c, static_cast<S*>(s), off, total, payload, len, fixed);     \
            };                                                                                                 \
            p.m_fixedHeaderLengthFunc = [](const void* ts) { return DDS_##T##FixedHeaderLength(ts); };         \
            p.m_noSerializingSupportedFunc = [](const void* ts) { return DDS_##T##NoSerializingSupported(ts); }; \
            QNDDSSetEndpointFactories<QNDDSDataWriter<N>, QNDDSDataReader<N, TSeq> >(p);                       \
            return p;                                                                                          \
        }();                                                                                                   \
        return &result;                                                                                        \
    }                                                                                                          \
    QNDDS_TYPESUPPORT_SINGLETON(T##TypeSupport, DDS_##T##_TYPENAME, DDS_##T##PluginNew, DDS_##T##HasKey(nullptr));

// For example, the Long line defines DDS_Long_TYPENAME with the value "DDS_Long", the function
// DDS_LongPluginNew and the singleton LongTypeSupport. Its samples are cast to DDS_Long, and its
// endpoints are QNDDSDataWriter<int> and QNDDSDataReader<int, DDS_LongSeq>. The first argument is
// pasted into the names of the functions that the thunks call, so a new line compiles only if the
// whole DDS_ family for that name exists, from CreateSample to NoSerializingSupported. The keyed
// and bytes types pass the same type as S and N, while the primitives and String pass a native C++
// type as N.
QNDDS_BUILTIN_TYPE_PLUGIN(Boolean, DDS_Boolean, bool, DDS_BooleanSeq)
QNDDS_BUILTIN_TYPE_PLUGIN(Octet, DDS_Octet, unsigned char, DDS_OctetSeq)
QNDDS_BUILTIN_TYPE_PLUGIN(Char, DDS_Char, char, DDS_CharSeq)
QNDDS_BUILTIN_TYPE_PLUGIN(Short, DDS_Short, short, DDS_ShortSeq)
QNDDS_BUILTIN_TYPE_PLUGIN(UShort, DDS_UShort, unsigned short, DDS_UShortSeq)
QNDDS_BUILTIN_TYPE_PLUGIN(Long, DDS_Long, int, DDS_LongSeq)
QNDDS_BUILTIN_TYPE_PLUGIN(ULong, DDS_ULong, unsigned int, DDS_ULongSeq)
QNDDS_BUILTIN_TYPE_PLUGIN(LongLong, DDS_LongLong, long long, DDS_LongLongSeq)
QNDDS_BUILTIN_TYPE_PLUGIN(ULongLong, DDS_ULongLong, unsigned long long, DDS_ULongLongSeq)
QNDDS_BUILTIN_TYPE_PLUGIN(Float, DDS_Float, float, DDS_FloatSeq)
QNDDS_BUILTIN_TYPE_PLUGIN(Double, DDS_Double, double, DDS_DoubleSeq)
QNDDS_BUILTIN_TYPE_PLUGIN(String, DDS_String, char*, DDS_StringSeq)
QNDDS_BUILTIN_TYPE_PLUGIN(KeyedString, DDS_KeyedString, DDS_KeyedString, DDS_KeyedStringSeq)
QNDDS_BUILTIN_TYPE_PLUGIN(Bytes, DDS_Bytes, DDS_Bytes, DDS_BytesSeq)
QNDDS_BUILTIN_TYPE_PLUGIN(KeyedBytes, DDS_KeyedBytes, DDS_KeyedBytes, DDS_KeyedBytesSeq)
QNDDS_BUILTIN_TYPE_PLUGIN(ZeroCopyBytes, DDS_ZeroCopyBytes, DDS_ZeroCopyBytes, DDS_ZeroCopyBytesSeq)

#undef QNDDS_BUILTIN_TYPE_PLUGIN

}  // namespace DDS
