/*
 * Builds a table of function pointers for each of two built-in types and hands both tables to a
 * participant. A macro writes one BuiltinPluginOps specialisation per type, whose make() fills a
 * table with thin adapters from untyped sample pointers to the type's own functions. The accessor
 * functions keep one table per type for the life of the program, and RegisterTestTypes() registers
 * them under their type names. Participants share these tables, so a change made through an
 * accessor's pointer shows in all of them.
 */
#pragma once
// The type plug-ins of the tests: DDS_Bytes and DDS_KeyedString over their
// landed type-support functions, registered with a participant by one call.
#include "DomainParticipantImpl.h"
#include "QNBuiltinTypes.h"
#include "QNDDSTypePlugin.h"

namespace omktest {

// Declared but not defined, so asking for the plug-in of a type without a specialisation fails to
// compile instead of giving an empty table.
template <class S>
struct BuiltinPluginOps;

// T is pasted into function names and S is the sample type: Bytes with DDS_Bytes turns the create
// entry into a call of DDS_BytesCreateSample. The lambdas capture nothing, which is what lets them
// convert to plain function pointers. Each casts its void pointer to S without a check, so a table
// must only be given samples of its own type. Table members not assigned here stay zero from the
// empty initialiser. The on-site entry takes the deserializer before the sample, the reverse of
// the ordinary one, and drops its last argument because the type's function has no place for it.
#define OMKTEST_PLUGIN_OPS(T, S)                                                                                 \
    template <>                                                                                                \
    struct BuiltinPluginOps<S> {                                                                               \
        static QNDDSTypePlugin make()                                                                          \
        {                                                                                                      \
            QNDDSTypePlugin p = {};                                                                            \
            p.m_createSampleFunc = [](QNMemPool* pool, DDS_Boolean m, const void* ts) -> void* {               \
                return DDS_##T##CreateSample(pool, m, ts);                                                     \
            };                                                                                                 \
            p.m_destroySampleFunc = [](QNMemPool* pool, void* s, const void* ts) {                             \
                DDS_##T##DestroySample(pool, (S*)s, ts);                                                       \
            };                                                                                                 \
            p.m_copySampleFunc = [](void* d, const void* s, QNMemPool* pool, const void* ts) {                 \
                return DDS_##T##CopyEx((S*)d, (const S*)s, pool, ts);                                          \
            };                                                                                                 \
            p.m_getMaxSizeFunc = [](const void* ts) { return DDS_##T##GetSerializedSampleMaxSize(ts); };       \
            p.m_getSizeFunc = [](const void* s, DDS_ULong a, const void* ts) {                                 \
                return DDS_##T##GetSerializedSampleSize((const S*)s, a, ts);                                   \
            };                                                                                                 \
            p.m_serializeFunc = [](const void* s, CDRSerializer* c, const void* ts) {                          \
                return DDS_##T##Serialize((const S*)s, c, ts);                                                 \
            };                                                                                                 \
            p.m_deserializeFunc = [](void* s, CDRDeserializer* c, QNMemPool* pool, const void* ts) {           \
                return DDS_##T##Deserialize((S*)s, c, pool, ts);                                               \
            };                                                                                                 \
            p.m_getMaxKeySizeFunc = [](const void* ts) { return DDS_##T##GetSerializedKeyMaxSize(ts); };       \
            p.m_getKeySizeFunc = [](const void* s, DDS_ULong a, const void* ts) {                              \
                return DDS_##T##GetSerializedKeySize((const S*)s, a, ts);                                      \
            };                                                                                                 \
            p.m_serializeKeyFunc = [](const void* s, CDRSerializer* c, const void* ts) {                       \
                return DDS_##T##SerializeKey((const S*)s, c, ts);                                              \
            };                                                                                                 \
            p.m_deserializeKeyFunc = [](void* s, CDRDeserializer* c, QNMemPool* pool, const void* ts) {        \
                return DDS_##T##DeserializeKey((S*)s, c, pool, ts);                                            \
            };                                                                                                 \
            p.m_getKeyHashFunc = [](const void* s, CDRSerializer* c, DDS_KeyHash_t* h, const void* ts) {       \
                return DDS_##T##GetKeyHash((const S*)s, c, h, ts);                                             \
            };                                                                                                 \
            p.m_hasKeyFunc = [](const void* ts) { return DDS_##T##HasKey(ts); };                               \
            p.m_typecodeFunc = [](const void* ts) { return DDS_##T##GetInnerTypeCode(ts); };                   \
            p.m_onSiteDeserializeFunc = [](CDRDeserializer* c, void* s, DDS_ULong off, DDS_ULong total,       \
                                           QN_INT8* payload, DDS_ULong len, DDS_ULong fixed, const void*) {    \
                return DDS_##T##OnSiteDeserialize(c, (S*)s, off, total, payload, len, fixed);                  \
            };                                                                                                 \
            p.m_fixedHeaderLengthFunc = [](const void* ts) { return DDS_##T##FixedHeaderLength(ts); };         \
            p.m_noSerializingSupportedFunc = [](const void* ts) { return DDS_##T##NoSerializingSupported(ts); }; \
            return p;                                                                                          \
        }                                                                                                      \
    };

// A further type needs a line here, an accessor like those below and a registration; its support
// functions must follow the same naming pattern, or the pasted names will not resolve.
OMKTEST_PLUGIN_OPS(Bytes, DDS_Bytes)
OMKTEST_PLUGIN_OPS(KeyedString, DDS_KeyedString)
#undef OMKTEST_PLUGIN_OPS

inline QNDDSTypePlugin* BytesTypePlugin()
{
    // Filled on the first call, and one object for the whole program even when several source
    // files include this header, because the function is inline. The pointer returned therefore
    // stays valid after a participant is gone, and the caller must not free it.
    static QNDDSTypePlugin p = BuiltinPluginOps<DDS_Bytes>::make();
    return &p;
}

inline QNDDSTypePlugin* KeyedStringTypePlugin()
{
    // Separate from the bytes table: the adapters cast to DDS_KeyedString, so the two tables are
    // not interchangeable.
    static QNDDSTypePlugin p = BuiltinPluginOps<DDS_KeyedString>::make();
    return &p;
}

// Registers "DDS_Bytes" and "DDS_KeyedString"; OK or the first failure.
inline DDS_ReturnCode_t RegisterTestTypes(DomainParticipantImpl* participant)
{
    // The first argument pair sets the name that the participant will know the type by; the table
    // passed with it must be the one for that type, as nothing here compares the two.
    DDS_ReturnCode_t r = DomainParticipantRegisterType(participant, "DDS_Bytes", BytesTypePlugin());
    if (r != DDS_RETCODE_OK) {
        // Stops before the second type is tried, so after this return neither name has been
        // registered by this call.
        return r;
    }
    // A failure here leaves "DDS_Bytes" registered; nothing is undone, and the code returned does
    // not say which of the two types failed.
    return DomainParticipantRegisterType(participant, "DDS_KeyedString", KeyedStringTypePlugin());
}

}  // namespace omktest
