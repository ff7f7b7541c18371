// The plugin records of the 16 builtin types. Every field holds a thunk of
// the field's own signature that calls the type's typed function, so no
// function is called through a pointer of another type.
#include "QNBuiltinTypesTypeSupport.h"

#include "DomainParticipant.h"
#include "QNBuiltinTypes.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"

namespace DDS {
namespace {

// The endpoint factories: the impl object comes as its interface pointer,
// the held object goes back the same way.
template <class W, class R>
void setEndpointFactories(QNDDSTypePlugin& p)
{
    p.m_createDataWriterFunc = [](void* impl, const void* ts) -> void* {
        return static_cast<DataWriter*>(W::createI(static_cast<DataWriter*>(impl), const_cast<void*>(ts)));
    };
    p.m_destroyDataWriterFunc = [](void* held, const void* ts) -> DDS_Long {
        return W::destroyI(static_cast<W*>(static_cast<DataWriter*>(held)), const_cast<void*>(ts));
    };
    p.m_createDataReaderFunc = [](void* impl, const void* ts) -> void* {
        return static_cast<DataReader*>(R::createI(static_cast<DataReader*>(impl), const_cast<void*>(ts)));
    };
    p.m_destroyDataReaderFunc = [](void* held, const void* ts) -> DDS_Long {
        return R::destroyI(static_cast<R*>(static_cast<DataReader*>(held)), const_cast<void*>(ts));
    };
}

}  // namespace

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
            setEndpointFactories<QNDDSDataWriter<N>, QNDDSDataReader<N, TSeq> >(p);                            \
            return p;                                                                                          \
        }();                                                                                                   \
        return &result;                                                                                        \
    }                                                                                                          \
    T##TypeSupport* T##TypeSupport::m_instance = nullptr;                                                      \
    T##TypeSupport* T##TypeSupport::get_instance()                                                             \
    {                                                                                                          \
        if (m_instance == nullptr) {                                                                           \
            m_instance = new T##TypeSupport();                                                                 \
        }                                                                                                      \
        return m_instance;                                                                                     \
    }                                                                                                          \
    void T##TypeSupport::finalize_instance()                                                                   \
    {                                                                                                          \
        delete m_instance;                                                                                     \
        m_instance = nullptr;                                                                                  \
    }                                                                                                          \
    const DDS_Char* T##TypeSupport::get_type_name() { return DDS_##T##_TYPENAME; }                             \
    DDS_ReturnCode_t T##TypeSupport::register_type(DomainParticipant* participant, const DDS_Char* type_name)  \
    {                                                                                                          \
        if (participant == nullptr) {                                                                          \
            return DDS_RETCODE_BAD_PARAMETER;                                                                  \
        }                                                                                                      \
        return participant->register_type(type_name != nullptr ? type_name : get_type_name(),                 \
                                          DDS_##T##PluginNew());                                               \
    }                                                                                                          \
    DDS_ReturnCode_t T##TypeSupport::unregister_type(DomainParticipant* participant, const DDS_Char* type_name) \
    {                                                                                                          \
        if (participant == nullptr) {                                                                          \
            return DDS_RETCODE_BAD_PARAMETER;                                                                  \
        }                                                                                                      \
        return participant->unregister_type(type_name != nullptr ? type_name : get_type_name());              \
    }                                                                                                          \
    DDS_Boolean T##TypeSupport::has_key() { return DDS_##T##HasKey(nullptr); }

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
