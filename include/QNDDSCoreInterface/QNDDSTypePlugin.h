/*
 * Describes one data type to the core as a record of function pointers plus one opaque pointer, so
 * code that moves samples needs no knowledge of their layout. Samples and endpoints travel as
 * void*, so typed functions such as the DDS_<T> builtin ones need a cast to be stored, and the
 * compiler then no longer checks that a function fits its slot. Sample and key operations share
 * pointer types, so swapping two of them goes unnoticed too.
 */
#ifndef QNDDS_QNDDSTYPEPLUGIN_H
#define QNDDS_QNDDSTYPEPLUGIN_H
/* The table of one type's operations that a participant registers under the
 * type's name; writers and readers handle samples only through it. Every call
 * passes the record's m_typeSupport as its last argument. */
#include "CDRSerializer.h"
#include "InstanceHandle_t.h"
#include "QNDDSBasicTypes.h"
#include "TypeCodeKind.h"

#ifdef __cplusplus
struct QNMemPool;  // "struct", as generated code declares it
#else
typedef struct QNMemPool QNMemPool;
#endif

#ifndef QNDDS_KEYHASH_DEFINED
#define QNDDS_KEYHASH_DEFINED
// QNBuiltinTypes.h holds the same typedef under the same guard, so both headers can be included in
// either order; C before C11 rejects a repeated typedef.
typedef DDS_InstanceHandle_t DDS_KeyHash_t;
#endif

typedef void* (*QNDDSCreateSampleFunc)(QNMemPool* pool, DDS_Boolean allocMutable, const void* typeSupport);
typedef void (*QNDDSDestroySampleFunc)(QNMemPool* pool, void* sample, const void* typeSupport);
// The four arguments match DDS_<T>CopyEx; DDS_<T>CopySample takes just dst and src and does not
// fit this slot.
typedef DDS_Boolean (*QNDDSCopySampleFunc)(void* dst, const void* src, QNMemPool* pool, const void* typeSupport);
typedef DDS_ULong (*QNDDSGetMaxSizeFunc)(const void* typeSupport);
// The stream position matters because CDR pads values to their alignment: a 4-byte integer takes 6
// bytes from position 2 but 4 bytes from position 4.
typedef DDS_ULong (*QNDDSGetSizeFunc)(const void* sample, DDS_ULong currentAlignment, const void* typeSupport);
typedef DDS_Long (*QNDDSSerializeFunc)(const void* sample, CDRSerializer* cdr, const void* typeSupport);
typedef DDS_Long (*QNDDSDeserializeFunc)(void* sample, CDRDeserializer* cdr, QNMemPool* pool,
                                         const void* typeSupport);
typedef DDS_Long (*QNDDSGetKeyHashFunc)(const void* sample, CDRSerializer* cdr, DDS_KeyHash_t* result,
                                        const void* typeSupport);
typedef DDS_Boolean (*QNDDSHasKeyFunc)(const void* typeSupport);
typedef void* (*QNDDSCreateEndpointFunc)(void* endpointImpl, const void* typeSupport);
typedef DDS_Long (*QNDDSDestroyEndpointFunc)(void* endpoint, const void* typeSupport);
typedef TypeCodeHeader* (*QNDDSTypeCodeFunc)(const void* typeSupport);
typedef DDS_Long (*QNDDSOnSiteDeserializeFunc)(CDRDeserializer* cdr, void* sample, DDS_ULong offset,
                                               DDS_ULong totalSize, QN_INT8* payload, DDS_ULong payloadLen,
                                               DDS_ULong fixedHeaderLen, const void* typeSupport);
typedef DDS_ULong (*QNDDSFixedHeaderLengthFunc)(const void* typeSupport);
typedef DDS_Boolean (*QNDDSNoSerializingSupportedFunc)(const void* typeSupport);
typedef DDS_Long (*QNDDSLoanDeserializeFunc)(void* sample, CDRDeserializer* cdr, DDS_ULong curIndex,
                                             DDS_ULong totalNum, QN_INT8* base, DDS_ULong offset, DDS_ULong space,
                                             DDS_ULong fixedHeaderLen, const void* typeSupport);

// Compiled code finds each slot by its offset, so inserting or reordering members breaks
// separately built code that fills or reads the table until it is rebuilt.
typedef struct QNDDSTypePlugin {
    QNDDSCreateSampleFunc m_createSampleFunc;
    QNDDSDestroySampleFunc m_destroySampleFunc;
    QNDDSCopySampleFunc m_copySampleFunc;
    QNDDSGetMaxSizeFunc m_getMaxSizeFunc;
    QNDDSGetSizeFunc m_getSizeFunc;
    QNDDSSerializeFunc m_serializeFunc;
    QNDDSDeserializeFunc m_deserializeFunc;
    QNDDSGetMaxSizeFunc m_getMaxKeySizeFunc;
    QNDDSGetSizeFunc m_getKeySizeFunc;
    QNDDSSerializeFunc m_serializeKeyFunc;
    QNDDSDeserializeFunc m_deserializeKeyFunc;
    QNDDSGetKeyHashFunc m_getKeyHashFunc;
    QNDDSHasKeyFunc m_hasKeyFunc;
    QNDDSCreateEndpointFunc m_createDataReaderFunc;
    QNDDSDestroyEndpointFunc m_destroyDataReaderFunc;
    QNDDSCreateEndpointFunc m_createDataWriterFunc;
    QNDDSDestroyEndpointFunc m_destroyDataWriterFunc;
    QNDDSTypeCodeFunc m_typecodeFunc;
    QNDDSOnSiteDeserializeFunc m_onSiteDeserializeFunc;
    QNDDSFixedHeaderLengthFunc m_fixedHeaderLengthFunc;
    QNDDSNoSerializingSupportedFunc m_noSerializingSupportedFunc;
    QNDDSLoanDeserializeFunc m_loanCongitiousDeserializeFunc;
    // Reaches the operations as const void*, so it must stay valid for as long as they may use it.
    void* m_typeSupport;
} QNDDSTypePlugin;

#endif /* QNDDS_QNDDSTYPEPLUGIN_H */
