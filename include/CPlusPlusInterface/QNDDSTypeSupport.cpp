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
// Each thunk casts the untyped sample to T, drops the trailing ts argument and calls T's generated
// function by name, so with FooTypeSupport and Foo, FooTypeSupport_Serialize calls FooSerialize.
// The casts are unchecked: a plugin must be given samples of its own T. A new thunk has an effect
// only when the initializer in DDSTypeSupportImpl names it too, since a field left out there is
// null. Inside the macro use block comments only: lines are joined before comments are removed, so
// a line comment would swallow the rest of the body.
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

#ifdef __cplusplus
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
    // A void pointer must be cast back to exactly the type it was made from, so both ends agree on
    // DataWriter*, not W*. Where the DataWriter part does not lie at the start of W, the two
    // addresses differ: at an offset of 16 bytes, a W* stored as void* and read as a DataWriter*
    // would point 16 bytes too low. The outer cast makes that adjustment before the type is lost,
    // and a null result stays null. The lambda captures nothing, which is what lets it convert to
    // the plain function pointer of the field; W is fixed by the template instead.
    p.m_createDataWriterFunc = [](void* impl, const void* ts) -> void* {
        return static_cast<DataWriter*>(W::createI(static_cast<DataWriter*>(impl), const_cast<void*>(ts)));
    };
    // Undoes the casts of the create function in reverse: first back to DataWriter*, the type the
    // void pointer was made from, then down to W*. Going straight from void* to W* would skip the
    // address adjustment. The downcast is not checked at run time, so held must be an object that
    // the create function of the same W returned, not the impl that was passed to it. The result
    // of destroyI goes back to the caller unchanged.
    p.m_destroyDataWriterFunc = [](void* held, const void* ts) -> DDS_Long {
        return W::destroyI(static_cast<W*>(static_cast<DataWriter*>(held)), const_cast<void*>(ts));
    };
    // The same contract for readers: impl must have become a void pointer from a DataReader*, and
    // the new object leaves as a DataReader* too. DDSTypeSupportImpl passes an R that is built
    // from both the sample type and its sequence type, so the reader made here is bound to that
    // pair at compile time. The const_cast is there because the plugin's signature passes ts as
    // const while createI is handed a plain void*.
    p.m_createDataReaderFunc = [](void* impl, const void* ts) -> void* {
        return static_cast<DataReader*>(R::createI(static_cast<DataReader*>(impl), const_cast<void*>(ts)));
    };
    // Must name the same R as the create function above, as the downcast relies on it without a
    // check. Setting all four fields in one call keeps each create and destroy pair on one type.
    // Fields other than these four are left as they were, so the order relative to the other
    // assignments in DDSTypeSupportImpl does not matter, but it has to run before the finished
    // record is returned and copied into the static one.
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
        return participant->unregister_type(type_name != nullptr ? type_name : get_type_name());   \
    }                                                                                              \
    DDS_Boolean TS::has_key() { return HASKEY; }                                                   \
    static_assert(sizeof(TS) > 0, "takes the semicolon after the macro")

// Generated sample functions take no type-support argument; the on-site
// ones exist only where the generated header declares them.
#ifdef _QNDDS_INCLUDE_ONSITE_DESERILIZE
#define QNDDS_TYPESUPPORT_ONSITE_SLOTS(p, T)                                                       \
    p.m_onSiteDeserializeFunc = [](CDRDeserializer* c, void* s, DDS_ULong off, DDS_ULong total,    \
                                   QN_INT8* payload, DDS_ULong len, DDS_ULong fixed, const void*) { \
        return T##OnSiteDeserialize(c, static_cast<QnSample*>(s), off, total, payload, len, fixed); \
    };                                                                                             \
    p.m_fixedHeaderLengthFunc = [](const void*) { return T##FixedHeaderLength(); };                \
    p.m_noSerializingSupportedFunc = [](const void*) { return T##NoSerializingSupported(); };
#else
// Expands to nothing, so the three on-site fields keep the null they got from the empty
// initializer of p in DDSTypeSupportImpl. Name and parameters must stay the same as in the variant
// above, because the call there is written once for both. That call has no semicolon after it,
// which is why the other variant ends each assignment with its own. The choice is made when this
// part is first included in a source, and the include guard keeps it from being made again, so
// _QNDDS_INCLUDE_ONSITE_DESERILIZE has to be defined before that.
#define QNDDS_TYPESUPPORT_ONSITE_SLOTS(p, T)
#endif

// The plugin record, the singleton and the type name of generated type T,
// registered as NAME; usable inside the type's namespace.
#define DDSTypeSupportImpl(TS, T, NAME)                                                            \
    ::QNDDSTypePlugin* T##PluginNew()                                                              \
    {                                                                                              \
        /* T under a name no parameter below hides. */                                             \
        using QnSample = T;                                                                        \
        static ::QNDDSTypePlugin result = [] {                                                     \
            ::QNDDSTypePlugin p = {};                                                              \
            p.m_createSampleFunc = [](QNMemPool* pool, DDS_Boolean m, const void*) -> void* {      \
                return T##CreateSample(pool, m);                                                   \
            };                                                                                     \
            p.m_destroySampleFunc = [](QNMemPool* pool, void* s, const void*) {                    \
                T##DestroySample(pool, static_cast<QnSample*>(s));                                 \
            };                                                                                     \
            p.m_copySampleFunc = [](void* d, const void* s, QNMemPool* pool, const void*) {        \
                return T##CopyEx(static_cast<QnSample*>(d), static_cast<const QnSample*>(s), pool); \
            };                                                                                     \
            p.m_getMaxSizeFunc = [](const void*) { return T##GetSerializedSampleMaxSize(); };      \
            p.m_getSizeFunc = [](const void* s, DDS_ULong a, const void*) {                        \
                return T##GetSerializedSampleSize(static_cast<const QnSample*>(s), a);             \
            };                                                                                     \
            p.m_serializeFunc = [](const void* s, CDRSerializer* c, const void*) {                 \
                return T##Serialize(static_cast<const QnSample*>(s), c);                           \
            };                                                                                     \
            p.m_deserializeFunc = [](void* s, CDRDeserializer* c, QNMemPool* pool, const void*) {  \
                return T##Deserialize(static_cast<QnSample*>(s), c, pool);                         \
            };                                                                                     \
            p.m_getMaxKeySizeFunc = [](const void*) { return T##GetSerializedKeyMaxSize(); };      \
            p.m_getKeySizeFunc = [](const void* s, DDS_ULong a, const void*) {                     \
                return T##GetSerializedKeySize(static_cast<const QnSample*>(s), a);                \
            };                                                                                     \
            p.m_serializeKeyFunc = [](const void* s, CDRSerializer* c, const void*) {              \
                return T##SerializeKey(static_cast<const QnSample*>(s), c);                        \
            };                                                                                     \
            p.m_deserializeKeyFunc = [](void* s, CDRDeserializer* c, QNMemPool* pool, const void*) { \
                return T##DeserializeKey(static_cast<QnSample*>(s), c, pool);                      \
            };                                                                                     \
            p.m_getKeyHashFunc = [](const void* s, CDRSerializer* c, DDS_KeyHash_t* h, const void*) { \
                return T##GetKeyHash(static_cast<const QnSample*>(s), c, h);                       \
            };                                                                                     \
            p.m_hasKeyFunc = [](const void*) { return T##HasKey(); };                              \
            p.m_typecodeFunc = [](const void*) { return T##GetInnerTypeCode(); };                  \
            QNDDS_TYPESUPPORT_ONSITE_SLOTS(p, T)                                                   \
            ::DDS::QNDDSSetEndpointFactories< ::DDS::QNDDSDataWriter<QnSample>,                    \
                                              ::DDS::QNDDSDataReader<QnSample, T##Seq> >(p);       \
            return p;                                                                              \
        }();                                                                                       \
        return &result;                                                                            \
    }                                                                                              \
    QNDDS_TYPESUPPORT_SINGLETON(TS, NAME, T##PluginNew, T##HasKey())

#endif  // QNDDS_CPP_TYPESUPPORT_CPP
#endif /* __cplusplus */
