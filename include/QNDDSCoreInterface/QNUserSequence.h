#ifndef QNDDS_USER_SEQUENCE_H
#define QNDDS_USER_SEQUENCE_H
/* Sequences of generated types: a plain record and its operations with C
 * linkage, defined in the generated source by including QNSequence.cpp. */
#include <stdio.h>

#include "QNSequence.h"

#define DDS_USER_SEQUENCE_C(TSeq, T)                                                               \
    typedef struct TSeq {                                                                          \
        QNDDS_SEQUENCE_FIELDS(T)                                                                   \
    } TSeq;                                                                                        \
    QNDDS_BEGIN_C                                                                                  \
    QNDDS_SEQUENCE_OPS(TSeq, T)                                                                    \
    QNDDS_END_C

#ifdef __cplusplus
/* In C++ the record also carries the sequence classes' members, each a call
 * of the operation of the same role. They are inline: the operations come
 * from the generated source, which the library does not see. */
#define DDS_USER_SEQUENCE_CPP(TSeq, T)                                                             \
    struct TSeq;                                                                                   \
    QNDDS_BEGIN_C                                                                                  \
    QNDDS_SEQUENCE_OPS(TSeq, T)                                                                    \
    QNDDS_END_C                                                                                    \
    struct TSeq {                                                                                  \
        QNDDS_SEQUENCE_FIELDS(T)                                                                   \
        TSeq() { TSeq##_initialize(this); }                                                        \
        explicit TSeq(DDS_ULong max)                                                               \
        {                                                                                          \
            TSeq##_initialize(this);                                                               \
            if (max != 0) {                                                                        \
                (void)TSeq##_set_maximum(this, max);                                               \
            }                                                                                      \
        }                                                                                          \
        TSeq(const TSeq& seq)                                                                      \
        {                                                                                          \
            TSeq##_initialize(this);                                                               \
            (void)TSeq##_copy(this, &seq);                                                         \
        }                                                                                          \
        ~TSeq() { (void)TSeq##_finalize(this); }                                                   \
        TSeq& operator=(const TSeq& src_seq)                                                       \
        {                                                                                          \
            if (this != &src_seq && TSeq##_copy(this, &src_seq) == 0) {                            \
                fputs("Seq_copy failed.\n", stdout);                                               \
            }                                                                                      \
            return *this;                                                                          \
        }                                                                                          \
        /* An index with no element refers to a per-thread scratch element. */                    \
        T& operator[](DDS_ULong index)                                                             \
        {                                                                                          \
            T* e = TSeq##_get_reference(this, index);                                              \
            static thread_local T scratch{};                                                       \
            return e != 0 ? *e : scratch;                                                          \
        }                                                                                          \
        const T& operator[](DDS_ULong index) const                                                 \
        {                                                                                          \
            /* Spelled so that a T written as a pointer (DDS_Char*) gives const DDS_Char*&. */      \
            T* e = TSeq##_get_reference(this, index);                                              \
            static thread_local const T scratch{};                                                 \
            return e != 0 ? *static_cast<const T*>(static_cast<void*>(e)) : scratch;               \
        }                                                                                          \
        const T& get_at(DDS_ULong index) const { return (*this)[index]; }                          \
        DDS_Boolean set_at(DDS_ULong index, const T& value) { return TSeq##_set(this, index, &value); } \
        DDS_Boolean append(const T& value) { return TSeq##_append(this, &value); }                 \
        DDS_Boolean append_autosize(const T& value) { return TSeq##_append_autosize(this, &value); } \
        DDS_ULong maximum() const { return TSeq##_get_maximum(this); }                             \
        DDS_Boolean maximum(DDS_ULong new_max) { return TSeq##_set_maximum(this, new_max); }       \
        DDS_ULong length() const { return TSeq##_get_length(this); }                               \
        DDS_Boolean length(DDS_ULong new_length) { return TSeq##_set_length(this, new_length); }   \
        DDS_Boolean clear() { return TSeq##_clear(this); }                                         \
        DDS_Boolean unloan() { return TSeq##_unloan(this); }                                       \
        T* get_contiguous_buffer() const { return TSeq##_get_contiguous_buffer(this); }            \
        T** get_discontiguous_buffer() const { return TSeq##_get_discontiguous_buffer(this); }     \
        DDS_Boolean has_ownership() const { return TSeq##_has_ownership(this); }                   \
        DDS_Boolean ensure_length(DDS_ULong length, DDS_ULong max)                                 \
        {                                                                                          \
            return TSeq##_ensure_length(this, length, max);                                        \
        }                                                                                          \
        DDS_Boolean copy_no_alloc(const TSeq& src_seq) { return TSeq##_copy_no_alloc(this, &src_seq); } \
        DDS_Long compare(const TSeq& compared_seq) const { return TSeq##_compare(this, &compared_seq); } \
        DDS_Boolean from_array(const T* array, DDS_ULong length)                                   \
        {                                                                                          \
            return TSeq##_from_array(this, array, length);                                         \
        }                                                                                          \
        DDS_Boolean to_array(T* array, DDS_ULong length) const { return TSeq##_to_array(this, array, length); } \
        DDS_Boolean loan_contiguous(T* buffer, DDS_ULong new_length, DDS_ULong new_max)            \
        {                                                                                          \
            return TSeq##_loan_contiguous(this, buffer, new_length, new_max);                      \
        }                                                                                          \
        DDS_Boolean loan_discontiguous(T** buffer, DDS_ULong new_length, DDS_ULong new_max)        \
        {                                                                                          \
            return TSeq##_loan_discontiguous(this, buffer, new_length, new_max);                   \
        }                                                                                          \
    };                                                                                             \
    typedef struct TSeq TSeq;
#else
#define DDS_USER_SEQUENCE_CPP(TSeq, T) DDS_USER_SEQUENCE_C(TSeq, T)
#endif

#endif /* QNDDS_USER_SEQUENCE_H */
