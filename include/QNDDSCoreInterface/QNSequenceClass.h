/*
 * Turns the C++ methods of a sequence record into calls of its C functions, with the record itself
 * as first argument. Each constructor initializes the fields before anything else touches them:
 * DDS_LongSeq s(8) initializes and then sets the maximum to 8, while s(0) stops after
 * initializing. The destructor finalizes, and self-assignment skips the copy. Constructors drop
 * the result of the sizing or copy call, so a caller who depends on it checks maximum() or
 * length() afterwards. Element access asks for a reference and falls back to a scratch element
 * when it gets null; get_at takes the same path through the const operator[].
 */
#ifndef QNDDS_SEQUENCE_CLASS_H
#define QNDDS_SEQUENCE_CLASS_H
/* Bodies of the C++ members of a sequence record declared with
 * QNDDS_SEQUENCE_RECORD (C++ only): QNDDS_SEQUENCE_CLASS_DEFINE(TSeq, T), or
 * QNDDS_SEQUENCE_ASSIGN_DEFINE(TSeq) for a record with the assignment alone.
 * They call the record's C operations only, so generated code can use them
 * without the family's body. Element arguments reach the C operations in the
 * form those spell them (`const T*`, a `const DDS_Char**` for T = DDS_Char*). */
#include <stdio.h>

/* The assignment operator: a copy that fails is reported on standard output. */
#define QNDDS_SEQUENCE_ASSIGN_DEFINE(TSeq)                                                         \
    TSeq& TSeq::operator=(const TSeq& src_seq)                                                     \
    {                                                                                              \
        if (this != &src_seq && TSeq##_copy(this, &src_seq) == nullptr) {                          \
            fputs("Seq_copy failed.\n", stdout);                                                   \
        }                                                                                          \
        return *this;                                                                              \
    }

namespace qndds_seq {
// What operator[] and get_at refer to for an index with no element: a
// per-thread scratch element, so a bad index never dereferences null.
template <class T>
inline T& outOfRange()
{
    // The braces value-initialize the element, so a number starts at 0 and a pointer at null.
    // There is one object per thread and element type, shared by all sequences of that type and by
    // the const and non-const operators. It is not reset between uses: if a thread writes 5
    // through s[99] on a three-element DDS_LongSeq, a later read of s[200] on that thread gives 5.
    // A reference to it must not outlive the thread. The element type must be
    // default-constructible. To tell a bad index from a real element, compare with length() first
    // or test TSeq_get_reference for null.
    static thread_local T scratch{};
    return scratch;
}
}  // namespace qndds_seq

/* The C++ members of a record declared with QNDDS_SEQUENCE_RECORD. */
#define QNDDS_SEQUENCE_CLASS_DEFINE(TSeq, T)                                                       \
    TSeq::TSeq() { TSeq##_initialize(this); }                                                      \
    TSeq::TSeq(DDS_ULong max)                                                                      \
    {                                                                                              \
        TSeq##_initialize(this);                                                                   \
        if (max != 0) {                                                                            \
            (void)TSeq##_set_maximum(this, max);                                                   \
        }                                                                                          \
    }                                                                                              \
    TSeq::TSeq(const TSeq& seq)                                                                    \
    {                                                                                              \
        TSeq##_initialize(this);                                                                   \
        (void)TSeq##_copy(this, &seq);                                                             \
    }                                                                                              \
    TSeq::~TSeq() { (void)TSeq##_finalize(this); }                                                 \
    QNDDS_SEQUENCE_ASSIGN_DEFINE(TSeq)                                                             \
    TSeq::value_type& TSeq::operator[](DDS_ULong index)                                            \
    {                                                                                              \
        value_type* e = TSeq##_get_reference(this, index);                                         \
        return e != nullptr ? *e : ::qndds_seq::outOfRange<value_type>();                          \
    }                                                                                              \
    const TSeq::value_type& TSeq::operator[](DDS_ULong index) const                                \
    {                                                                                              \
        const value_type* e = TSeq##_get_reference(this, index);                                   \
        return e != nullptr ? *e : ::qndds_seq::outOfRange<value_type>();                          \
    }                                                                                              \
    const TSeq::value_type& TSeq::get_at(DDS_ULong index) const { return (*this)[index]; }         \
    DDS_Boolean TSeq::set_at(DDS_ULong index, const value_type& value)                             \
    {                                                                                              \
        return TSeq##_set(this, index, const_cast<const T*>(&value));                              \
    }                                                                                              \
    DDS_Boolean TSeq::append(const value_type& value)                                              \
    {                                                                                              \
        return TSeq##_append(this, const_cast<const T*>(&value));                                  \
    }                                                                                              \
    DDS_Boolean TSeq::append_autosize(const value_type& value)                                     \
    {                                                                                              \
        return TSeq##_append_autosize(this, const_cast<const T*>(&value));                         \
    }                                                                                              \
    DDS_ULong TSeq::maximum() const { return TSeq##_get_maximum(this); }                           \
    DDS_Boolean TSeq::maximum(DDS_ULong new_max) { return TSeq##_set_maximum(this, new_max); }     \
    DDS_ULong TSeq::length() const { return TSeq##_get_length(this); }                             \
    DDS_Boolean TSeq::length(DDS_ULong new_length) { return TSeq##_set_length(this, new_length); } \
    DDS_Boolean TSeq::clear() { return TSeq##_clear(this); }                                       \
    DDS_Boolean TSeq::unloan() { return TSeq##_unloan(this); }                                     \
    TSeq::value_type* TSeq::get_contiguous_buffer() const                                          \
    {                                                                                              \
        return TSeq##_get_contiguous_buffer(this);                                                 \
    }                                                                                              \
    TSeq::value_type** TSeq::get_discontiguous_buffer() const                                      \
    {                                                                                              \
        return TSeq##_get_discontiguous_buffer(this);                                              \
    }                                                                                              \
    DDS_Boolean TSeq::has_ownership() const { return TSeq##_has_ownership(this); }                 \
    DDS_Boolean TSeq::ensure_length(DDS_ULong length, DDS_ULong max)                               \
    {                                                                                              \
        return TSeq##_ensure_length(this, length, max);                                            \
    }                                                                                              \
    DDS_Boolean TSeq::copy_no_alloc(const TSeq& src_seq) { return TSeq##_copy_no_alloc(this, &src_seq); } \
    DDS_Long TSeq::compare(const TSeq& compared_seq) const { return TSeq##_compare(this, &compared_seq); } \
    DDS_Boolean TSeq::from_array(const value_type* array, DDS_ULong length)                        \
    {                                                                                              \
        return TSeq##_from_array(this, const_cast<const T*>(array), length);                       \
    }                                                                                              \
    DDS_Boolean TSeq::to_array(value_type* array, DDS_ULong length) const                          \
    {                                                                                              \
        return TSeq##_to_array(this, array, length);                                               \
    }                                                                                              \
    DDS_Boolean TSeq::loan_contiguous(value_type* buffer, DDS_ULong new_length, DDS_ULong new_max) \
    {                                                                                              \
        return TSeq##_loan_contiguous(this, buffer, new_length, new_max);                          \
    }                                                                                              \
    DDS_Boolean TSeq::loan_discontiguous(value_type** buffer, DDS_ULong new_length, DDS_ULong new_max) \
    {                                                                                              \
        return TSeq##_loan_discontiguous(this, buffer, new_length, new_max);                       \
    }

#endif /* QNDDS_SEQUENCE_CLASS_H */
