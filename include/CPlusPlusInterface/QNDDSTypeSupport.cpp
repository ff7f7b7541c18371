// Definitions behind the type supports: included once by each generated
// type-support source (and by the library's builtin type supports). Every
// plugin field holds a thunk of the field's own signature that calls the
// type's typed function, so no function is called through a pointer of
// another type. Only templates and macros here: two generated sources in
// one program must not define anything twice.
#ifndef QNDDS_CPP_TYPESUPPORT_CPP
#define QNDDS_CPP_TYPESUPPORT_CPP

#include "DomainParticipant.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"
#include "QNDDSTypePlugin.h"
#include "QNDDSTypeSupport.h"

namespace DDS {

// The endpoint factories of writer type W and reader type R: the impl object
// comes as its interface pointer, the held object goes back the same way.
template <class W, class R>
inline void QNDDSSetEndpointFactories(QNDDSTypePlugin& p)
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

}  // namespace DDS

// The singleton operations of type support TS: NAME is its type name,
// PLUGIN() gives its plugin record and HASKEY its key flag.
#define QNDDS_TYPESUPPORT_SINGLETON(TS, NAME, PLUGIN, HASKEY)                                      \
    TS* TS::m_instance = nullptr;                                                                  \
    TS* TS::get_instance()                                                                         \
    {                                                                                              \
        if (m_instance == nullptr) {                                                               \
            m_instance = new TS();                                                                 \
        }                                                                                          \
        return m_instance;                                                                         \
    }                                                                                              \
    void TS::finalize_instance()                                                                   \
    {                                                                                              \
        delete m_instance;                                                                         \
        m_instance = nullptr;                                                                      \
    }                                                                                              \
    const DDS_Char* TS::get_type_name() { return NAME; }                                           \
    DDS_ReturnCode_t TS::register_type(::DDS::DomainParticipant* participant, const DDS_Char* type_name) \
    {                                                                                              \
        if (participant == nullptr) {                                                              \
            return DDS_RETCODE_BAD_PARAMETER;                                                      \
        }                                                                                          \
        return participant->register_type(type_name != nullptr ? type_name : get_type_name(), PLUGIN()); \
    }                                                                                              \
    DDS_ReturnCode_t TS::unregister_type(::DDS::DomainParticipant* participant, const DDS_Char* type_name) \
    {                                                                                              \
        if (participant == nullptr) {                                                              \
            return DDS_RETCODE_BAD_PARAMETER;                                                      \
        }                                                                                          \
        return participant->unregister_type(type_name != nullptr ? type_name : get_type_name());  \
    }                                                                                              \
    DDS_Boolean TS::has_key() { return HASKEY; }                                                   \
    static_assert(sizeof(TS) > 0, "takes the semicolon after the macro")

// Generated sample functions take no type-support argument; the on-site
// ones exist only where the generated header declares them.
#ifdef _QNDDS_INCLUDE_ONSITE_DESERILIZE
#define QNDDS_TYPESUPPORT_ONSITE_SLOTS(p, T)                                                       \
    p.m_onSiteDeserializeFunc = [](CDRDeserializer* c, void* s, DDS_ULong off, DDS_ULong total,    \
                                   QN_INT8* payload, DDS_ULong len, DDS_ULong fixed, const void*) { \
        return T##OnSiteDeserialize(c, static_cast<T*>(s), off, total, payload, len, fixed);       \
    };                                                                                             \
    p.m_fixedHeaderLengthFunc = [](const void*) { return T##FixedHeaderLength(); };                \
    p.m_noSerializingSupportedFunc = [](const void*) { return T##NoSerializingSupported(); };
#else
#define QNDDS_TYPESUPPORT_ONSITE_SLOTS(p, T)
#endif

// The plugin record, the singleton and the type name of generated type T,
// registered as NAME; usable inside the type's namespace.
#define DDSTypeSupportImpl(TS, T, NAME)                                                            \
    ::QNDDSTypePlugin* T##PluginNew()                                                              \
    {                                                                                              \
        static ::QNDDSTypePlugin result = [] {                                                     \
            ::QNDDSTypePlugin p = {};                                                              \
            p.m_createSampleFunc = [](QNMemPool* pool, DDS_Boolean m, const void*) -> void* {      \
                return T##CreateSample(pool, m);                                                   \
            };                                                                                     \
            p.m_destroySampleFunc = [](QNMemPool* pool, void* s, const void*) {                    \
                T##DestroySample(pool, static_cast<T*>(s));                                        \
            };                                                                                     \
            p.m_copySampleFunc = [](void* d, const void* s, QNMemPool* pool, const void*) {        \
                return T##CopyEx(static_cast<T*>(d), static_cast<const T*>(s), pool);              \
            };                                                                                     \
            p.m_getMaxSizeFunc = [](const void*) { return T##GetSerializedSampleMaxSize(); };      \
            p.m_getSizeFunc = [](const void* s, DDS_ULong a, const void*) {                        \
                return T##GetSerializedSampleSize(static_cast<const T*>(s), a);                    \
            };                                                                                     \
            p.m_serializeFunc = [](const void* s, CDRSerializer* c, const void*) {                 \
                return T##Serialize(static_cast<const T*>(s), c);                                  \
            };                                                                                     \
            p.m_deserializeFunc = [](void* s, CDRDeserializer* c, QNMemPool* pool, const void*) {  \
                return T##Deserialize(static_cast<T*>(s), c, pool);                                \
            };                                                                                     \
            p.m_getMaxKeySizeFunc = [](const void*) { return T##GetSerializedKeyMaxSize(); };      \
            p.m_getKeySizeFunc = [](const void* s, DDS_ULong a, const void*) {                     \
                return T##GetSerializedKeySize(static_cast<const T*>(s), a);                       \
            };                                                                                     \
            p.m_serializeKeyFunc = [](const void* s, CDRSerializer* c, const void*) {              \
                return T##SerializeKey(static_cast<const T*>(s), c);                               \
            };                                                                                     \
            p.m_deserializeKeyFunc = [](void* s, CDRDeserializer* c, QNMemPool* pool, const void*) { \
                return T##DeserializeKey(static_cast<T*>(s), c, pool);                             \
            };                                                                                     \
            p.m_getKeyHashFunc = [](const void* s, CDRSerializer* c, DDS_KeyHash_t* h, const void*) { \
                return T##GetKeyHash(static_cast<const T*>(s), c, h);                              \
            };                                                                                     \
            p.m_hasKeyFunc = [](const void*) { return T##HasKey(); };                              \
            p.m_typecodeFunc = [](const void*) { return T##GetInnerTypeCode(); };                  \
            QNDDS_TYPESUPPORT_ONSITE_SLOTS(p, T)                                                   \
            ::DDS::QNDDSSetEndpointFactories< ::DDS::QNDDSDataWriter<T>,                           \
                                              ::DDS::QNDDSDataReader<T, T##Seq> >(p);              \
            return p;                                                                              \
        }();                                                                                       \
        return &result;                                                                            \
    }                                                                                              \
    QNDDS_TYPESUPPORT_SINGLETON(TS, NAME, T##PluginNew, T##HasKey())

#endif  // QNDDS_CPP_TYPESUPPORT_CPP
