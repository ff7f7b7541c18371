/*
 * Expands one list of types into table rows whose lambdas cast the untyped pointer and call the
 * function named by the type plus a suffix. The including file supplies the spelling of module
 * names and the key-hash type, so both targets hold the same type at the same index. A sample has
 * to be created, used and released through rows of one target, because the size and the casts
 * belong to that target's layout.
 */
#pragma once
// One table row per type of the IDL test set: its generated CDR functions
// behind untyped pointers, so that one program can drive the C target's and
// the C++ target's functions of the same type side by side.
#include <cstddef>
#include <cstring>

#include "CDRSerializer.h"

struct CdrType
{
    const char* name;
    // Bytes of storage the caller provides before init; the row allocates none for the sample
    // struct itself.
    std::size_t size;
    bool (*init)(void*);
    void (*fini)(void*);
    // The tests take 0 as success and a negative value as refusal.
    DDS_Long (*serialize)(const void*, CDRSerializer*);
    DDS_Long (*deserialize)(void*, CDRDeserializer*);
    // The second argument is the offset the sample starts at, which changes the padding counted;
    // the tests pass the number of octets already written.
    DDS_ULong (*sampleSize)(const void*, DDS_ULong);
    // The tests skip the upper-bound check when this is MAX_UINT32_VALUE.
    DDS_ULong (*maxSize)();
    DDS_Long (*serializeKey)(const void*, CDRSerializer*);
    DDS_Long (*deserializeKey)(void*, CDRDeserializer*);
    DDS_ULong (*keySize)(const void*, DDS_ULong);
    DDS_ULong (*maxKeySize)();
    // The 16-byte key hash into out; negative on failure.
    DDS_Long (*keyHash)(const void*, CDRSerializer*, unsigned char* out);
    void (*print)(const void*);
};

// The extra step expands macro arguments before pasting: Outer_Keyed and Serialize become
// Outer_KeyedSerialize.
#define CDR_CAT_(a, b) a##b
#define CDR_CAT(a, b) CDR_CAT_(a, b)
// T: the type's spelling in the including file; H: its key-hash record.
#define CDR_TYPE_ROW(label, T, H)                                                                              \
    CdrType                                                                                                      \
    {                                                                                                            \
        label, sizeof(T), [](void* s) -> bool { return CDR_CAT(T, InitializeEx)((T*)s, NULL, true); },          \
            [](void* s) { CDR_CAT(T, FinalizeEx)((T*)s, NULL, true); },                                        \
            [](const void* s, CDRSerializer* c) { return CDR_CAT(T, Serialize)((const T*)s, c); },             \
            [](void* s, CDRDeserializer* c) { return CDR_CAT(T, Deserialize)((T*)s, c, NULL); },               \
            [](const void* s, DDS_ULong a) { return CDR_CAT(T, GetSerializedSampleSize)((const T*)s, a); },     \
            [] { return CDR_CAT(T, GetSerializedSampleMaxSize)(); },                                           \
            [](const void* s, CDRSerializer* c) { return CDR_CAT(T, SerializeKey)((const T*)s, c); },          \
            [](void* s, CDRDeserializer* c) { return CDR_CAT(T, DeserializeKey)((T*)s, c, NULL); },            \
            [](const void* s, DDS_ULong a) { return CDR_CAT(T, GetSerializedKeySize)((const T*)s, a); },        \
            [] { return CDR_CAT(T, GetSerializedKeyMaxSize)(); },                                              \
            [](const void* s, CDRSerializer* c, unsigned char* out) {                                          \
                H h;                                                                                           \
                DDS_Long r = CDR_CAT(T, GetKeyHash)((const T*)s, c, &h);                                       \
                std::memcpy(out, h.value, 16);                                                                 \
                return r;                                                                                      \
            },                                                                                                 \
            [](const void* s) { CDR_CAT(T, PrintData)((const T*)s); }                                          \
    }

// The types in one order; Q(prefix, name) spells a name declared in modules.
#define CDR_TYPE_LIST(ROW, Q, H)                                                                               \
    ROW("Primitives", Primitives, H), ROW("Texts", Texts, H), ROW("Arrays", Arrays, H), ROW("Shape", Shape, H), \
        ROW("ColoredShape", ColoredShape, H), ROW("Flags", Flags, H), ROW("Node", Node, H),                    \
        ROW("ByLong", ByLong, H), ROW("ByEnum", ByEnum, H), ROW("Holder", Q(Outer_Inner_, Holder), H),         \
        ROW("Keyed", Q(Outer_, Keyed), H), ROW("Stamp2", Stamp2, H), ROW("ByLong2", ByLong2, H),               \
        ROW("Exact", Exact, H), ROW("MutableExact", MutableExact, H), ROW("KeyStr", KeyStr, H),                \
        ROW("ShapeAlias", ShapeAlias, H), ROW("Stamp", Q(Common_, Stamp), H), ROW("Frame", Frame, H),          \
        ROW("Small", Small, H), ROW("Nest", Nest, H), ROW("Grid", Grid, H), ROW("Pick", Pick, H),              \
        ROW("Base", Base, H)

// Must equal the number of rows. The tests also pick types by position, such as 6 for Node and 18
// for Frame, so a row inserted in the middle shifts those numbers.
enum { kCdrTypeCount = 24 };
