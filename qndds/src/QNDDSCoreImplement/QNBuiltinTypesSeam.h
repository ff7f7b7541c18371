#ifndef QNDDS_QNBUILTINTYPESSEAM_H
#define QNDDS_QNBUILTINTYPESSEAM_H
/* String and property sequences and the property QoS record, as members of
 * the sequence family, until the builtin types bring their own. */
#include "QNDDSBasicTypes.h"
#include "QNPrimitiveSeq.h"
#include "QNSequence.h"

/* Pointer elements go through a typedef name (see QNSequence.h). */
typedef char* QNDDS_StringElem;

typedef struct DDS_Property_t {
    char* name;
    char* value;
    DDS_Boolean propagate;
    DDS_Boolean owned;
} DDS_Property_t;

typedef struct DDS_BinaryProperty_t {
    char* name;
    DDS_OctetSeq value;
    DDS_Boolean propagate;
    DDS_Boolean owned;
} DDS_BinaryProperty_t;

QNDDS_SEQUENCE_PLAIN_RECORD(DDS_StringSeq, QNDDS_StringElem)
QNDDS_SEQUENCE_PLAIN_RECORD(DDS_PropertySeq, DDS_Property_t)
QNDDS_SEQUENCE_PLAIN_RECORD(DDS_BinaryPropertySeq, DDS_BinaryProperty_t)

typedef struct DDS_PropertyQosPolicy {
    DDS_PropertySeq value;
    DDS_BinaryPropertySeq binary_value;
} DDS_PropertyQosPolicy;

QNDDS_BEGIN_C
QNDDS_SEQUENCE_OPS(DDS_StringSeq, QNDDS_StringElem)
QNDDS_SEQUENCE_OPS(DDS_PropertySeq, DDS_Property_t)
QNDDS_SEQUENCE_OPS(DDS_BinaryPropertySeq, DDS_BinaryProperty_t)

/* Element functions: texts come from the process-wide pool. */
QNDDS_API int StringInitialize(QNDDS_StringElem* element, QNMemPool* pool, DDS_Boolean flag);
QNDDS_API bool StringCopy(QNDDS_StringElem* dst, QNDDS_StringElem* src, QNMemPool* pool);
QNDDS_API int StringFinalize(QNDDS_StringElem* element, QNMemPool* pool, DDS_Boolean flag);
QNDDS_API int PropertyInitialize(DDS_Property_t* element, QNMemPool* pool, DDS_Boolean flag);
QNDDS_API bool PropertyCopy(DDS_Property_t* dst, DDS_Property_t* src, QNMemPool* pool);
QNDDS_API int PropertyFinalize(DDS_Property_t* element, QNMemPool* pool, DDS_Boolean flag);
QNDDS_API int BinaryPropertyInitialize(DDS_BinaryProperty_t* element, QNMemPool* pool, DDS_Boolean flag);
QNDDS_API bool BinaryPropertyCopy(DDS_BinaryProperty_t* dst, DDS_BinaryProperty_t* src, QNMemPool* pool);
QNDDS_API int BinaryPropertyFinalize(DDS_BinaryProperty_t* element, QNMemPool* pool, DDS_Boolean flag);
QNDDS_END_C

#endif /* QNDDS_QNBUILTINTYPESSEAM_H */
