#pragma once
// One type plugin for every type whose samples are coded outside C++ (the
// Java and C# bindings): a sample is the CDR bytes, key bytes and key hash
// that the binding's own type support produced, so it crosses into the
// library once as bytes and the library never looks inside.
#include "QNDDSTypePlugin.h"

struct OpaqueSample {
    QN_INT8* data = nullptr;
    QN_UINT32 length = 0;
    QN_UINT32 capacity = 0;
    bool little = true;
    QN_INT8* key = nullptr;
    QN_UINT32 keyLength = 0;
    QN_UINT32 keyCapacity = 0;
    DDS_KeyHash_t keyHash = {};
    bool hasKeyHash = false;
    // A writer's sample borrows the binding's bytes for one write; a
    // reader's sample owns its buffers.
    bool owned = false;
};

struct OpaqueType;

// What the binding supplies: the key hash of a sample that came without
// one, and the typed endpoint objects the C++ interface hands out.
struct OpaqueTypeHooks {
    DDS_Long (*keyHash)(const OpaqueType* type, const OpaqueSample* sample, DDS_KeyHash_t* result) = nullptr;
    QNDDSCreateEndpointFunc createWriter = nullptr;
    QNDDSDestroyEndpointFunc destroyWriter = nullptr;
    QNDDSCreateEndpointFunc createReader = nullptr;
    QNDDSDestroyEndpointFunc destroyReader = nullptr;
};

struct OpaqueType {
    QNDDSTypePlugin plugin = {};
    bool hasKey = false;
    QN_UINT32 maxSize = 0xFFFFFFFFu;  // 0xFFFFFFFF: unbounded
    QN_UINT32 maxKeySize = 0xFFFFFFFFu;
    OpaqueTypeHooks hooks;
    void* binding = nullptr;  // the binding's own record of the type
    TypeCodeHeader* typeCode = nullptr;  // what the participant announces; may be null
};

// Fills type->plugin; its m_typeSupport is type itself.
void OpaqueTypeInit(OpaqueType* type, bool hasKey, QN_UINT32 maxSize, QN_UINT32 maxKeySize,
                    const OpaqueTypeHooks& hooks, void* binding);

// Makes dst own a copy of length bytes; false when memory runs out.
bool OpaqueSampleAssign(OpaqueSample* dst, const QN_INT8* data, QN_UINT32 length, bool little);
void OpaqueSampleRelease(OpaqueSample* sample);
