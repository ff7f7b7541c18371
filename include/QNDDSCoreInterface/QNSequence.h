/*
 * Generates, from a sequence name and an element type, a record and the prototypes of the C
 * functions that work on it. The field list is written once and shared by the C and C++ forms of
 * the record, so both languages can pass the same object to the same functions. In C++ the full
 * record adds constructors, a destructor and methods over those functions, while in C the caller
 * makes the initialize and finalize calls itself. The macros build on each other, from fields to
 * record and from operations to a complete declaration, so a change in an inner one reaches every
 * sequence type.
 */
#ifndef QNDDS_SEQUENCE_H
#define QNDDS_SEQUENCE_H
/* The sequence family: one record shape and one set of 29 operations per
 * element type. A member is declared with QNDDS_SEQUENCE_RECORD (or
 * QNDDS_SEQUENCE_PLAIN_RECORD for records without the C++ members) plus
 * QNDDS_SEQUENCE_OPS, and defined in one source file with one of the
 * QNDDS_SEQUENCE_DEFINE_* macros of QNSequenceImpl.h.
 *
 * The C operations spell their element arguments `const T*` as written:
 * generated code names a string element DDS_Char* and passes its texts as
 * `const DDS_Char**`. The C++ members go through the record's value_type, so
 * that their `const` applies to the element itself, pointer or not. */
#include "QNDDSBasicTypes.h"

#ifdef __cplusplus
// An incomplete type is enough here, because the fields and prototypes only hold or pass pointers
// to the pool. Keep the keyword the same in each declaration: Microsoft's C++ ABI encodes struct
// and class differently in the names of functions that take such a pointer.
struct QNMemPool;  // "struct", as generated code declares it
#else
// C needs the typedef so that the macros below can write QNMemPool without the struct keyword.
// QNMemPool.h has the same typedef, so a C source that includes both headers repeats it, which
// standard C accepts from C11 on as long as both name the same type.
typedef struct QNMemPool QNMemPool;
#endif

/* Values of _sequenceInit. */
#define QNDDS_SEQUENCE_INIT_MARK ((DDS_Long)0xCDEFAB)
// The literal is too large for a positive 32-bit signed value, hence the u suffix and the cast,
// which turns it into a negative DDS_Long. Compare it with _sequenceInit as a DDS_Long, the type
// of both. It differs from the initialized mark and from zero, so a zero-filled record matches
// neither mark.
#define QNDDS_SEQUENCE_FINAL_MARK ((DDS_Long)0xFEEEFEEEu)

// The order and types of these fields are a layout contract. The operations in QNSequence.cpp hand
// the record to type-independent library functions together with the element size, so each field
// must sit at the same offset whatever T is. That holds because T appears only behind pointers.
// For the same reason the C++ members must not include a virtual function, whose hidden pointer
// would shift the fields. _contiguousBuffer points to an array of elements, _discontiguousBuffer
// to an array of element pointers; the two loan operations take buffers of these same two shapes.
#define QNDDS_SEQUENCE_FIELDS(T)                                                                   \
    DDS_Boolean _owned;                                                                            \
    T* _contiguousBuffer;                                                                          \
    T** _discontiguousBuffer;                                                                      \
    DDS_ULong _maximum;                                                                            \
    DDS_ULong _length;                                                                             \
    DDS_Long _sequenceInit;                                                                        \
    void* _readerPtr;                                                                              \
    void* _dataPtr;                                                                                \
    QNMemPool* _mempool;                                                                           \
    DDS_Boolean _allocMemory;

#ifdef __cplusplus

/* Members of the DDS C++ interface; bodies from QNDDS_SEQUENCE_CLASS_DEFINE. */
#define QNDDS_SEQUENCE_CLASS_MEMBERS(TSeq, T)                                                      \
    typedef T value_type;                                                                          \
    TSeq();                                                                                        \
    explicit TSeq(DDS_ULong max);                                                                  \
    TSeq(const TSeq& seq);                                                                         \
    ~TSeq();                                                                                       \
    TSeq& operator=(const TSeq& src_seq);                                                          \
    value_type& operator[](DDS_ULong index);                                                       \
    const value_type& operator[](DDS_ULong index) const;                                           \
    const value_type& get_at(DDS_ULong index) const;                                               \
    DDS_Boolean set_at(DDS_ULong index, const value_type& value);                                  \
    DDS_Boolean append(const value_type& value);                                                   \
    DDS_Boolean append_autosize(const value_type& value);                                          \
    DDS_ULong maximum() const;                                                                     \
    DDS_Boolean maximum(DDS_ULong new_max);                                                        \
    DDS_ULong length() const;                                                                      \
    DDS_Boolean length(DDS_ULong new_length);                                                      \
    DDS_Boolean clear();                                                                           \
    DDS_Boolean unloan();                                                                          \
    value_type* get_contiguous_buffer() const;                                                     \
    value_type** get_discontiguous_buffer() const;                                                 \
    DDS_Boolean has_ownership() const;                                                             \
    DDS_Boolean ensure_length(DDS_ULong length, DDS_ULong max);                                    \
    DDS_Boolean copy_no_alloc(const TSeq& src_seq);                                                \
    DDS_Long compare(const TSeq& compared_seq) const;                                              \
    DDS_Boolean from_array(const value_type* array, DDS_ULong length);                             \
    DDS_Boolean to_array(value_type* array, DDS_ULong length) const;                               \
    DDS_Boolean loan_contiguous(value_type* buffer, DDS_ULong new_length, DDS_ULong new_max);      \
    DDS_Boolean loan_discontiguous(value_type** buffer, DDS_ULong new_length, DDS_ULong new_max);

/* Record with the C++ members. */
#define QNDDS_SEQUENCE_RECORD(TSeq, T)                                                             \
    struct TSeq {                                                                                  \
        QNDDS_SEQUENCE_FIELDS(T)                                                                   \
        QNDDS_SEQUENCE_CLASS_MEMBERS(TSeq, T)                                                      \
    };                                                                                             \
    typedef struct TSeq TSeq;

/* Record with the assignment operator only; otherwise plain data. */
#define QNDDS_SEQUENCE_PLAIN_RECORD(TSeq, T)                                                       \
    struct TSeq {                                                                                  \
        QNDDS_SEQUENCE_FIELDS(T)                                                                   \
        TSeq() = default;                                                                          \
        TSeq(const TSeq&) = default;                                                               \
        TSeq& operator=(const TSeq& src_seq);                                                      \
    };                                                                                             \
    typedef struct TSeq TSeq;

#else /* C */

// The C form has the same fields in the same order as the C++ one and nothing else. No constructor
// or destructor runs here, so a local record holds indeterminate values until TSeq_initialize or
// TSeq_initialize_ex is called, and its cleanup needs an explicit TSeq_finalize. Tag and typedef
// share one name, so both "struct TSeq" and plain "TSeq" work in C.
#define QNDDS_SEQUENCE_RECORD(TSeq, T)                                                             \
    typedef struct TSeq {                                                                          \
        QNDDS_SEQUENCE_FIELDS(T)                                                                   \
    } TSeq;
// The two kinds of record differ only in their C++ members, so in C they are one and the same.
// Keeping both names lets a header use either macro without a language test. In C++ the plain
// record has no destructor and its default constructor leaves the fields unset, so there too
// initialize and finalize are explicit calls.
#define QNDDS_SEQUENCE_PLAIN_RECORD(TSeq, T) QNDDS_SEQUENCE_RECORD(TSeq, T)

#endif /* __cplusplus */

/* The 29 operations except shallow_copy (two generated members give that
 * one a different linkage). Wrap in QNDDS_BEGIN_C/QNDDS_END_C for C linkage.
 * API marks the library's own sequences; those of generated types, defined
 * in the program, take QNDDS_USER_SEQUENCE_API (no mark). The parameters
 * before an element type are unnamed: the element type may be spelled like one. */
#define QNDDS_USER_SEQUENCE_API
// The ## operator joins the sequence name to each suffix: with TSeq = DDS_LongSeq and T =
// DDS_Long, the append line becomes DDS_Boolean DDS_LongSeq_append(DDS_LongSeq*, const DDS_Long*
// newValue). The prefix is what keeps the functions of different sequences apart, since names with
// C linkage cannot be overloaded. These are prototypes only. Each needs a definition with the same
// signature, such as the typed entry points in QNSequence.cpp, so an operation added, removed or
// changed here must be changed there as well.
#define QNDDS_SEQUENCE_OPS_NO_SHALLOW_AS(API, TSeq, T)                                             \
    API DDS_Boolean TSeq##_is_initialized(const TSeq* self);                                       \
    API void TSeq##_initialize(TSeq* self);                                                        \
    API void TSeq##_initialize_ex(TSeq* self, QNMemPool* mempool,                                  \
                                  DDS_Boolean allocateMemory);                                     \
    API TSeq* TSeq##_new(DDS_ULong newMax);                                                        \
    API DDS_ULong TSeq##_get_maximum(const TSeq* self);                                            \
    API DDS_Boolean TSeq##_set_maximum(TSeq* self, DDS_ULong newMax);                              \
    API DDS_ULong TSeq##_get_length(const TSeq* self);                                             \
    API DDS_Boolean TSeq##_set_length(TSeq* self, DDS_ULong newLength);                            \
    API DDS_Boolean TSeq##_ensure_length(TSeq* self, DDS_ULong length, DDS_ULong max);             \
    API T* TSeq##_get_reference(const TSeq* self, DDS_ULong index);                                \
    API DDS_Boolean TSeq##_set(TSeq*, DDS_ULong, const T* newValue);                               \
    API DDS_Boolean TSeq##_append(TSeq*, const T* newValue);                                       \
    API DDS_Boolean TSeq##_append_autosize(TSeq*, const T* newValue);                              \
    API DDS_Boolean TSeq##_copy_no_alloc(TSeq* self, const TSeq* src);                             \
    API TSeq* TSeq##_copy(TSeq* self, const TSeq* src);                                            \
    API DDS_Long TSeq##_compare(const TSeq* self, const TSeq* src);                                \
    API DDS_Boolean TSeq##_from_array(TSeq*, const T* array, DDS_ULong length);                    \
    API DDS_Boolean TSeq##_to_array(const TSeq*, T* array, DDS_ULong length);                      \
    API DDS_Boolean TSeq##_loan_contiguous(TSeq*, T* buffer, DDS_ULong newLength,                  \
                                           DDS_ULong newMax);                                      \
    API DDS_Boolean TSeq##_loan_discontiguous(TSeq*, T** buffer, DDS_ULong newLength,              \
                                              DDS_ULong newMax);                                   \
    API DDS_Boolean TSeq##_unloan(TSeq* self);                                                     \
    API T* TSeq##_get_contiguous_buffer(const TSeq* self);                                         \
    API T** TSeq##_get_discontiguous_buffer(const TSeq* self);                                     \
    API void TSeq##_get_reader_and_data_ptr(const TSeq* self, void** readerPtr,                    \
                                            void** dataPtr);                                       \
    API void TSeq##_set_reader_and_data_ptr(TSeq* self, void* readerPtr, void* dataPtr);           \
    API DDS_Boolean TSeq##_has_ownership(const TSeq* self);                                        \
    API DDS_Boolean TSeq##_clear(TSeq* self);                                                      \
    API DDS_Boolean TSeq##_finalize(TSeq* self);

// Takes no element type, because the signature mentions only the record. Being separate, it can
// stand outside a QNDDS_BEGIN_C block while the other 28 prototypes stand inside one. The linkage
// must be settled at the first declaration: C++ rejects a later one that gives the same function a
// different linkage.
#define QNDDS_SEQUENCE_OP_SHALLOW_AS(API, TSeq) API void TSeq##_shallow_copy(TSeq* self, const TSeq* other);

// Gives the full set of 29, all with the linkage of the surrounding block. API may expand to
// nothing, as QNDDS_USER_SEQUENCE_API does; it then travels on as an empty macro argument, which
// C99 and C++11 allow.
#define QNDDS_SEQUENCE_OPS_AS(API, TSeq, T)                                                        \
    QNDDS_SEQUENCE_OPS_NO_SHALLOW_AS(API, TSeq, T)                                                 \
    QNDDS_SEQUENCE_OP_SHALLOW_AS(API, TSeq)

// Short form with the library's mark, for a sequence whose shallow_copy is declared separately.
#define QNDDS_SEQUENCE_OPS_NO_SHALLOW(TSeq, T) QNDDS_SEQUENCE_OPS_NO_SHALLOW_AS(QNDDS_API, TSeq, T)
// Counterpart of the form above; used together, the two declare the same 29 functions as
// QNDDS_SEQUENCE_OPS.
#define QNDDS_SEQUENCE_OP_SHALLOW(TSeq) QNDDS_SEQUENCE_OP_SHALLOW_AS(QNDDS_API, TSeq)
// QNDDS_SEQUENCE_DECLARE_C goes through this form, so whatever it declares carries QNDDS_API. A
// sequence defined in the program uses QNDDS_SEQUENCE_OPS_AS with QNDDS_USER_SEQUENCE_API instead.
#define QNDDS_SEQUENCE_OPS(TSeq, T) QNDDS_SEQUENCE_OPS_AS(QNDDS_API, TSeq, T)

/* A member with C linkage: record with the C++ members and its operations. */
#define QNDDS_SEQUENCE_DECLARE_C(TSeq, T)                                                          \
    QNDDS_SEQUENCE_RECORD(TSeq, T)                                                                 \
    QNDDS_BEGIN_C                                                                                  \
    QNDDS_SEQUENCE_OPS(TSeq, T)                                                                    \
    QNDDS_END_C

#endif /* QNDDS_SEQUENCE_H */
