/*
 * Supplies the common machinery that turns a monitoring type into a plug-in table. A type builds
 * its struct code from a member array, and an atomic pointer caches the result for later calls.
 * The key macro defines the key functions by forwarding to the type's whole-sample functions, and
 * the plug-in macro wraps these and the sample functions in untyped callbacks. Both macros paste
 * the type name onto function names, so those functions must be declared where a macro is
 * expanded.
 */
#ifndef QNDDS_MONITORINGTYPEPLUGIN_H
#define QNDDS_MONITORINGTYPEPLUGIN_H
/* What the monitoring types share: building and caching their type codes,
 * the key operations of a keyless type, and the plug-in slots every type
 * support fills from its type's operations (T##CreateSample, T##Serialize,
 * ...; COPY is the copy that takes a pool). The other slots stay null. */
#include <stdio.h>

#include <atomic>

#include "CDRSerializer.h"
#include "InstanceHandle_t.h"
#include "QNDDSTypePlugin.h"
#include "TypeCodeKind.h"

/* One member of a type code being built: made codes are released once added. */
struct QNMonitoringMember {
    // Used for the struct member and also for the failure message.
    const char* name;
    // May be null when building this code failed; the builder then gives up the whole struct.
    TypeCodeHeader* tc;
    // True hands tc over to QNMonitoringBuildStruct, which deletes it whether the build succeeds
    // or not. False marks a code that others still use, such as a cached one, and leaves it alone.
    bool made;
};

// Adds the members (ids = index) and releases the temporary codes; null
// (with the messages) when a code is missing.
inline TypeCodeHeader* QNMonitoringBuildStruct(const char* name, ExtensibilityKind ext, QNMonitoringMember* members,
                                               QN_UINT32 count, const char* createMessage)
{
    // The caller gets a new struct code that it owns, or null. Codes marked made must not be used
    // after the call in either case.
    TypeCodeFactoryImpl* f = TypeCodeFactoryGetInstance();
    TypeCodeHeader* st = TypeCodeFactoryCreateStructTC(f, name, ext);
    bool ok = st != NULL;
    if (!ok) {
        fputs(createMessage, stdout);
    }
    // The loop runs to the end even after a failure: nothing more is added once ok is false, but
    // the remaining made codes still have to be deleted. If member 1 of 3 fails, member 2 is only
    // released.
    for (QN_UINT32 i = 0; i < count; ++i) {
        // Testing ok first keeps a null st out of the add call and limits the output to the first
        // failing member. The index i serves as both position and id, so reordering the array
        // changes the ids.
        if (ok && (members[i].tc == NULL ||
                   TypeCodeAddMemberToStruct(st, i, i, members[i].name, members[i].tc, QN_FALSE, QN_FALSE) < 0)) {
            printf("Get Member %s TypeCode failed.", members[i].name);
            ok = false;
        }
        if (members[i].made && members[i].tc != NULL) {
            TypeCodeFactoryDeleteTC(f, members[i].tc);
        }
    }
    // A struct with only some of its members must not reach the caller, so it is dropped here.
    if (!ok && st != NULL) {
        TypeCodeFactoryDeleteTC(f, st);
        st = NULL;
    }
    return st;
}

// Builds the code on first use and publishes it through the atomic pointer. Threads arriving
// together may each run make, so make must tolerate concurrent calls; only one result is kept. The
// returned code belongs to the cache and must not be deleted by the caller. A failed make leaves
// the cache empty, so the next call tries again.
template <class Make>
TypeCodeHeader* QNMonitoringCachedTypeCode(std::atomic<TypeCodeHeader*>& cache, Make make)
{
    // The acquire load pairs with the release half of the exchange below, so a thread that sees
    // the pointer also sees the finished type code behind it.
    TypeCodeHeader* tc = cache.load(std::memory_order_acquire);
    if (tc != NULL) {
        return tc;
    }
    TypeCodeHeader* made = make();
    if (made == NULL) {
        return NULL;
    }
    // A concurrent first call that loses the race gives its code back.
    if (!cache.compare_exchange_strong(tc, made, std::memory_order_acq_rel)) {
        // Here the failed exchange has already replaced the null in tc with the winner's pointer,
        // so tc is what this thread returns.
        TypeCodeFactoryDeleteTC(TypeCodeFactoryGetInstance(), made);
        return tc;
    }
    return made;
}

/* The key hash of a keyless sample: MD5 of the whole sample as written. */
inline DDS_Long QNMonitoringFinishKeyHash(DDS_Long keyResult, CDRSerializer* cdr, DDS_KeyHash_t* result)
{
    // T##GetKeyHash passes a null result with keyResult -1 and does not serialize at all; this
    // test must come first because the branches below write through result.
    if (result == NULL) {
        return -1;
    }
    // The hash is taken from what the serializer holds, so a failed serialization must not be
    // hashed. The handle is set to nil instead, leaving no old hash for the caller to mistake for
    // a new one.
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
    // Set last, after value has been filled.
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

// An immediately called lambda that returns the filled table by value, so the macro can initialize
// a static object. The inner lambdas capture nothing, which is what lets them convert to plain
// function pointers; each casts the untyped sample back to T, so a table must only be used with
// samples of its own T. Their last parameter is accepted to match the slot and ignored. COPY is a
// separate argument because its name is not derived from T.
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
