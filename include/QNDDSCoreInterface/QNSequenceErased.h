/*
 * Gives generated C code one set of functions for all its sequence types, with records passed as
 * void pointers in the common layout. Calls that size, locate, copy or release elements also take
 * the descriptor that tells how. Calls that touch the record's own fields alone, such as reading
 * the length or lending a buffer, go without it. The compiler cannot check that a record and a
 * descriptor belong together, so the caller must keep them paired.
 */
#ifndef QNDDS_SEQUENCE_ERASED_H
#define QNDDS_SEQUENCE_ERASED_H
/* The sequence family for element types known only to generated C code: one
 * set of library functions over the common record layout, told the element
 * size and functions by a descriptor. QNSequence.cpp wraps them per type. */
#include "QNDDSBasicTypes.h"
#include "QNSequence.h"

QNDDS_BEGIN_C

/* Element functions; any may be NULL: elements are then plain bytes. */
typedef struct QNSequenceElementOps {
    /* Element stride in bytes: a void buffer has no element type, so the position of element i in
       a contiguous buffer can only come from this value. */
    DDS_ULong size;
    void (*initialize)(void* element, QNMemPool* pool, DDS_Boolean allocateMemory);
    void (*finalize)(void* element, QNMemPool* pool, DDS_Boolean deletePointers);
    DDS_Boolean (*copy)(void* dst, const void* src, QNMemPool* pool);
    DDS_Long (*compare)(const void* first, const void* second);
} QNSequenceElementOps;

/* The record layout every sequence shares. */
typedef struct QNSequenceErased {
    QNDDS_SEQUENCE_FIELDS(void)
} QNSequenceErased;

/* Initialising a record takes no descriptor, so pass the same one in each later call on that
   record. */
typedef const QNSequenceElementOps* QNSeqOps;

QNDDS_API DDS_Boolean QNSeqErasedIsInitialized(const void* self);
QNDDS_API void QNSeqErasedInitializeEx(void* self, QNMemPool* pool, DDS_Boolean allocateMemory);
QNDDS_API void* QNSeqErasedNew(DDS_ULong newMax, QNSeqOps ops);
QNDDS_API DDS_ULong QNSeqErasedGetMaximum(const void* self);
QNDDS_API DDS_Boolean QNSeqErasedSetMaximum(void* self, DDS_ULong newMax, QNSeqOps ops);
QNDDS_API DDS_ULong QNSeqErasedGetLength(const void* self);
/* Without a descriptor this call has no element size to allocate with; to raise the maximum along
   with the length, use the ensure call below, which takes one. */
QNDDS_API DDS_Boolean QNSeqErasedSetLength(void* self, DDS_ULong newLength);
QNDDS_API DDS_Boolean QNSeqErasedEnsureLength(void* self, DDS_ULong length, DDS_ULong max, QNSeqOps ops);
QNDDS_API void* QNSeqErasedGetReference(const void* self, DDS_ULong index, QNSeqOps ops);
QNDDS_API DDS_Boolean QNSeqErasedSet(void* self, DDS_ULong index, const void* value, QNSeqOps ops);
QNDDS_API DDS_Boolean QNSeqErasedAppend(void* self, const void* value, QNSeqOps ops);
QNDDS_API DDS_Boolean QNSeqErasedAppendAutosize(void* self, const void* value, QNSeqOps ops);
QNDDS_API DDS_Boolean QNSeqErasedCopyNoAlloc(void* self, const void* src, QNSeqOps ops);
QNDDS_API void* QNSeqErasedCopy(void* self, const void* src, QNSeqOps ops);
QNDDS_API DDS_Long QNSeqErasedCompare(const void* self, const void* src, QNSeqOps ops);
QNDDS_API DDS_Boolean QNSeqErasedFromArray(void* self, const void* array, DDS_ULong length, QNSeqOps ops);
QNDDS_API DDS_Boolean QNSeqErasedToArray(const void* self, void* array, DDS_ULong length, QNSeqOps ops);
QNDDS_API DDS_Boolean QNSeqErasedLoanContiguous(void* self, void* buffer, DDS_ULong newLength, DDS_ULong newMax);
QNDDS_API DDS_Boolean QNSeqErasedLoanDiscontiguous(void* self, void** buffer, DDS_ULong newLength,
                                                   DDS_ULong newMax);
QNDDS_API DDS_Boolean QNSeqErasedUnloan(void* self);
QNDDS_API void* QNSeqErasedGetContiguousBuffer(const void* self);
QNDDS_API void** QNSeqErasedGetDiscontiguousBuffer(const void* self);
QNDDS_API void QNSeqErasedGetReaderAndDataPtr(const void* self, void** readerPtr, void** dataPtr);
QNDDS_API void QNSeqErasedSetReaderAndDataPtr(void* self, void* readerPtr, void* dataPtr);
QNDDS_API DDS_Boolean QNSeqErasedHasOwnership(const void* self);
QNDDS_API DDS_Boolean QNSeqErasedClear(void* self, QNSeqOps ops);
QNDDS_API DDS_Boolean QNSeqErasedFinalize(void* self, QNSeqOps ops);
QNDDS_API void QNSeqErasedShallowCopy(void* self, const void* other);

QNDDS_END_C

#endif /* QNDDS_SEQUENCE_ERASED_H */
