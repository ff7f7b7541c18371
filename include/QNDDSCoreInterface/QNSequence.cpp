/* Sequence operations of one generated element type. Include once per type
 * in a generated source, C or C++, with these macros defined:
 *   T      the element type          TSeq  the sequence type
 * and optionally the element functions (all take the pool argument):
 *   TINITIALIZE(T*, pool, allocate)  TFINALIZE(T*, pool, deletePointers)
 *   TCOPY(T* dst, const T* src, pool) -> DDS_Boolean
 *   TCOMPARE(const T*, const T*) -> DDS_Long
 * Without them the elements are plain bytes. The rules live in the library
 * (QNSequenceErased.h); these are the typed entry points. No include guard:
 * every inclusion defines another sequence. */
#include "QNSequenceErased.h"

#define QNSEQ_CAT2(a, b) a##b
#define QNSEQ_CAT(a, b) QNSEQ_CAT2(a, b)
#define QNSEQ_NAME(op) QNSEQ_CAT(TSeq, op)

/* The element type, and an element argument as the declarations spell it
 * (`const T*`, a `const DDS_Char**` for T = DDS_Char*), under names of the
 * sequence's own: a parameter below may be spelled like the element type. */
typedef T QNSEQ_NAME(_Element);
typedef const T* QNSEQ_NAME(_ElementIn);
#define QNSEQ_T QNSEQ_NAME(_Element)
#define QNSEQ_IN QNSEQ_NAME(_ElementIn)

#ifdef TINITIALIZE
static void QNSEQ_NAME(_ElementInitialize)(void* e, QNMemPool* pool, DDS_Boolean allocateMemory)
{
    (void)TINITIALIZE((QNSEQ_T*)e, pool, allocateMemory);
}
#define QNSEQ_INIT QNSEQ_NAME(_ElementInitialize)
#else
#define QNSEQ_INIT NULL
#endif

#ifdef TFINALIZE
static void QNSEQ_NAME(_ElementFinalize)(void* e, QNMemPool* pool, DDS_Boolean deletePointers)
{
    TFINALIZE((QNSEQ_T*)e, pool, deletePointers);
}
#define QNSEQ_FINI QNSEQ_NAME(_ElementFinalize)
#else
#define QNSEQ_FINI NULL
#endif

#ifdef TCOPY
static DDS_Boolean QNSEQ_NAME(_ElementCopy)(void* dst, const void* src, QNMemPool* pool)
{
    return TCOPY((QNSEQ_T*)dst, (QNSEQ_T*)src, pool);
}
#define QNSEQ_COPY QNSEQ_NAME(_ElementCopy)
#else
#define QNSEQ_COPY NULL
#endif

#ifdef TCOMPARE
static DDS_Long QNSEQ_NAME(_ElementCompare)(const void* first, const void* second)
{
    return TCOMPARE((QNSEQ_T*)first, (QNSEQ_T*)second);
}
#define QNSEQ_COMPARE QNSEQ_NAME(_ElementCompare)
#else
#define QNSEQ_COMPARE NULL
#endif

static const QNSequenceElementOps QNSEQ_NAME(_ElementOps) = {sizeof(QNSEQ_T), QNSEQ_INIT, QNSEQ_FINI, QNSEQ_COPY,
                                                              QNSEQ_COMPARE};
#define QNSEQ_OPS (&QNSEQ_NAME(_ElementOps))

DDS_Boolean QNSEQ_NAME(_is_initialized)(const TSeq* self) { return QNSeqErasedIsInitialized(self); }
void QNSEQ_NAME(_initialize)(TSeq* self) { QNSeqErasedInitializeEx(self, NULL, DDS_BOOLEAN_FALSE); }
void QNSEQ_NAME(_initialize_ex)(TSeq* self, QNMemPool* mempool, DDS_Boolean allocateMemory)
{
    QNSeqErasedInitializeEx(self, mempool, allocateMemory);
}
TSeq* QNSEQ_NAME(_new)(DDS_ULong newMax) { return (TSeq*)QNSeqErasedNew(newMax, QNSEQ_OPS); }
DDS_ULong QNSEQ_NAME(_get_maximum)(const TSeq* self) { return QNSeqErasedGetMaximum(self); }
DDS_Boolean QNSEQ_NAME(_set_maximum)(TSeq* self, DDS_ULong newMax)
{
    return QNSeqErasedSetMaximum(self, newMax, QNSEQ_OPS);
}
DDS_ULong QNSEQ_NAME(_get_length)(const TSeq* self) { return QNSeqErasedGetLength(self); }
DDS_Boolean QNSEQ_NAME(_set_length)(TSeq* self, DDS_ULong newLength) { return QNSeqErasedSetLength(self, newLength); }
DDS_Boolean QNSEQ_NAME(_ensure_length)(TSeq* self, DDS_ULong length, DDS_ULong max)
{
    return QNSeqErasedEnsureLength(self, length, max, QNSEQ_OPS);
}
QNSEQ_T* QNSEQ_NAME(_get_reference)(const TSeq* self, DDS_ULong index)
{
    return (QNSEQ_T*)QNSeqErasedGetReference(self, index, QNSEQ_OPS);
}
DDS_Boolean QNSEQ_NAME(_set)(TSeq* self, DDS_ULong index, QNSEQ_IN newValue)
{
    return QNSeqErasedSet(self, index, newValue, QNSEQ_OPS);
}
DDS_Boolean QNSEQ_NAME(_append)(TSeq* self, QNSEQ_IN newValue) { return QNSeqErasedAppend(self, newValue, QNSEQ_OPS); }
DDS_Boolean QNSEQ_NAME(_append_autosize)(TSeq* self, QNSEQ_IN newValue)
{
    return QNSeqErasedAppendAutosize(self, newValue, QNSEQ_OPS);
}
DDS_Boolean QNSEQ_NAME(_copy_no_alloc)(TSeq* self, const TSeq* src) { return QNSeqErasedCopyNoAlloc(self, src, QNSEQ_OPS); }
TSeq* QNSEQ_NAME(_copy)(TSeq* self, const TSeq* src) { return (TSeq*)QNSeqErasedCopy(self, src, QNSEQ_OPS); }
DDS_Long QNSEQ_NAME(_compare)(const TSeq* self, const TSeq* src) { return QNSeqErasedCompare(self, src, QNSEQ_OPS); }
DDS_Boolean QNSEQ_NAME(_from_array)(TSeq* self, QNSEQ_IN array, DDS_ULong length)
{
    return QNSeqErasedFromArray(self, array, length, QNSEQ_OPS);
}
DDS_Boolean QNSEQ_NAME(_to_array)(const TSeq* self, QNSEQ_T* array, DDS_ULong length)
{
    return QNSeqErasedToArray(self, array, length, QNSEQ_OPS);
}
DDS_Boolean QNSEQ_NAME(_loan_contiguous)(TSeq* self, QNSEQ_T* buffer, DDS_ULong newLength, DDS_ULong newMax)
{
    return QNSeqErasedLoanContiguous(self, buffer, newLength, newMax);
}
DDS_Boolean QNSEQ_NAME(_loan_discontiguous)(TSeq* self, QNSEQ_T** buffer, DDS_ULong newLength, DDS_ULong newMax)
{
    return QNSeqErasedLoanDiscontiguous(self, (void**)buffer, newLength, newMax);
}
DDS_Boolean QNSEQ_NAME(_unloan)(TSeq* self) { return QNSeqErasedUnloan(self); }
QNSEQ_T* QNSEQ_NAME(_get_contiguous_buffer)(const TSeq* self) { return (QNSEQ_T*)QNSeqErasedGetContiguousBuffer(self); }
QNSEQ_T** QNSEQ_NAME(_get_discontiguous_buffer)(const TSeq* self) { return (QNSEQ_T**)QNSeqErasedGetDiscontiguousBuffer(self); }
void QNSEQ_NAME(_get_reader_and_data_ptr)(const TSeq* self, void** readerPtr, void** dataPtr)
{
    QNSeqErasedGetReaderAndDataPtr(self, readerPtr, dataPtr);
}
void QNSEQ_NAME(_set_reader_and_data_ptr)(TSeq* self, void* readerPtr, void* dataPtr)
{
    QNSeqErasedSetReaderAndDataPtr(self, readerPtr, dataPtr);
}
DDS_Boolean QNSEQ_NAME(_has_ownership)(const TSeq* self) { return QNSeqErasedHasOwnership(self); }
DDS_Boolean QNSEQ_NAME(_clear)(TSeq* self) { return QNSeqErasedClear(self, QNSEQ_OPS); }
DDS_Boolean QNSEQ_NAME(_finalize)(TSeq* self) { return QNSeqErasedFinalize(self, QNSEQ_OPS); }
void QNSEQ_NAME(_shallow_copy)(TSeq* self, const TSeq* other) { QNSeqErasedShallowCopy(self, other); }

#undef QNSEQ_IN
#undef QNSEQ_T
#undef QNSEQ_OPS
#undef QNSEQ_COMPARE
#undef QNSEQ_COPY
#undef QNSEQ_FINI
#undef QNSEQ_INIT
