/*
 * Implements the sequence operations once, as static functions of a template over the record type,
 * the element type and a policy that says how elements are set up, stored, copied, compared and
 * released. Macros at the end stamp out the C functions of one sequence type, which call into that
 * template or read the record directly. A record is initialised first, then owns a buffer it can
 * grow, or borrows one between a loan and an unloan, and is finalised last. Growth hands the
 * replaced buffer to a holder in the calling operation, so that arguments pointing into it stay
 * readable until that operation ends.
 */
#ifndef QNDDS_SEQUENCE_IMPL_H
#define QNDDS_SEQUENCE_IMPL_H
/* Body of the sequence family (C++ only). Include in the one source file
 * that defines a member, after the member's declaration, and instantiate it
 * with one of:
 *   QNDDS_SEQUENCE_DEFINE_BYTES(TSeq, T)          elements copied as bytes
 *   QNDDS_SEQUENCE_DEFINE_ASSIGNED(TSeq, T)       set/append use T's operator=
 *   QNDDS_SEQUENCE_DEFINE_ELEMENT(TSeq, T, TINITIALIZE, TCOPY, TFINALIZE)
 *   QNDDS_SEQUENCE_DEFINE_ELEMENT_CMP(TSeq, T, TINITIALIZE, TCOPY, TFINALIZE, TCOMPARE)
 * and, for records that carry them, QNDDS_SEQUENCE_CLASS_DEFINE(TSeq, T) or
 * QNDDS_SEQUENCE_ASSIGN_DEFINE(TSeq). */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <new>
#include <type_traits>

#include "QNMemPool.h"
#include "QNSequence.h"

namespace qndds_seq {

// Skips the call for zero bytes, because memcpy needs valid pointers even then and an empty
// sequence may have a null buffer. The two ranges must not overlap; whole-buffer copies where they
// might use memmove instead.
inline void rawCopy(void* dst, const void* src, size_t bytes)
{
    if (bytes != 0) {
        memcpy(dst, src, bytes);
    }
}

// Calls an element copy and reads its result as success; a copy function
// returning nothing counts as success.
template <class F>
inline bool callCopy(F&& f)
{
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        return true;
    } else {
        return static_cast<bool>(f());
    }
}

// memcmp promises only the sign of its result, so this maps it to -1, 0 or 1: for -37 the two
// tests give 0 and 1, hence 0 - 1 = -1.
inline int signOf(int v)
{
    return (v > 0) - (v < 0);
}

// Elements are plain bytes: no element function, no state to set up.
template <class T>
struct BytePolicy {
    // False lets Ops move whole buffers with one memcpy or memmove and leaves the record's
    // _allocMemory alone; true makes it go through copyOne slot by slot and set that flag.
    static constexpr bool kElementFns = false;
    static constexpr bool kCompareElements = false;
    static void initSlots(T*, DDS_ULong, QNMemPool*, DDS_Boolean) {}
    static void finiSlots(T*, DDS_ULong, QNMemPool*, DDS_Boolean) {}
    static bool store(T* dst, const T* src, QNMemPool*)
    {
        rawCopy(dst, src, sizeof(T));
        return true;
    }
    static bool copyOne(T* dst, const T* src, QNMemPool*)
    {
        rawCopy(dst, src, sizeof(T));
        return true;
    }
    static int compareOne(const T*, const T*) { return 0; }
};

// Records whose assignment deep-copies; everything but set/append works on
// bytes. New slots are default-constructed so that the first assignment
// meets initialised embedded sequences.
template <class T>
struct AssignedPolicy : BytePolicy<T> {
    // The buffer arrives as raw memory from the allocator, so placement new is what creates the
    // objects; operator= in store could otherwise read indeterminate members of its target. The
    // loop covers every slot of the new buffer, as append later assigns to slots beyond the
    // current length.
    static void initSlots(T* slots, DDS_ULong n, QNMemPool*, DDS_Boolean)
    {
        for (DDS_ULong i = 0; i < n; ++i) {
            new (static_cast<void*>(slots + i)) T();
        }
    }
    static bool store(T* dst, const T* src, QNMemPool*)
    {
        *dst = *src;
        return true;
    }
};

// Element-function members: Fns supplies init, copy, fini (and compare when
// kCompareElements).
template <class T, class Fns>
struct ElementPolicy {
    static constexpr bool kElementFns = true;
    // Decided per sequence type: without a compare function, elements that have init, copy and
    // fini are still compared by their bytes, so pointers inside them count by address and not by
    // what they point to.
    static constexpr bool kCompareElements = Fns::kCompareElements;
    // Run on all slots of a new buffer, not just the used ones, so that copy finds an initialised
    // target in any slot and finiSlots may later run over the whole maximum.
    static void initSlots(T* slots, DDS_ULong n, QNMemPool* pool, DDS_Boolean alloc)
    {
        for (DDS_ULong i = 0; i < n; ++i) {
            Fns::init(slots + i, pool, alloc);
        }
    }
    static void finiSlots(T* slots, DDS_ULong n, QNMemPool* pool, DDS_Boolean alloc)
    {
        for (DDS_ULong i = 0; i < n; ++i) {
            Fns::fini(slots + i, pool, alloc);
        }
    }
    static bool store(T* dst, const T* src, QNMemPool* pool) { return Fns::copy(dst, src, pool); }
    static bool copyOne(T* dst, const T* src, QNMemPool* pool) { return Fns::copy(dst, src, pool); }
    static int compareOne(const T* a, const T* b) { return Fns::compare(a, b); }
};

template <class TSeq, class T, class P>
struct Ops {
    // Tells a usable record from one that was never initialised or was finalised: initializeEx
    // writes this mark and finalize replaces it. A null record counts as not initialised, so
    // callers of this test need no null check of their own.
    static bool isInit(const TSeq* s) { return s != nullptr && s->_sequenceInit == QNDDS_SEQUENCE_INIT_MARK; }

    // Buffer bytes as the pool's 32-bit size; maxima that do not fit fail.
    static T* allocBuffer(DDS_ULong n)
    {
        // The product is formed in 64 bits because 32 would wrap: with 16-byte elements, 268435456
        // slots make 4294967296 bytes, which would become 0, while 268435455 slots make 4294967280
        // and still fit.
        const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(T);
        if (bytes == 0 || bytes > UINT32_MAX) {
            return nullptr;
        }
        // Buffers are taken with a null pool argument, whatever _mempool holds; that pool goes to
        // the element functions only. freeBuffer must therefore pass null too.
        return static_cast<T*>(QNMalloc(nullptr, static_cast<unsigned>(bytes)));
    }
    static void freeBuffer(T* buf) { QNDealloc(nullptr, buf); }

    // Element i wherever it lives, without the initialised test.
    static T* elementAt(const TSeq* s, DDS_ULong i)
    {
        // The contiguous buffer wins when both pointers are set, which is why a loan of a pointer
        // table first drops a leftover contiguous buffer. The caller must have checked i; a null
        // result means that there is no buffer or that the table entry is null.
        if (s->_contiguousBuffer != nullptr) {
            return s->_contiguousBuffer + i;
        }
        if (s->_discontiguousBuffer != nullptr) {
            return s->_discontiguousBuffer[i];
        }
        return nullptr;
    }

    // Writes over the record without reading it, so it works on raw memory, but a buffer the
    // record already holds would be lost: use it on new or finalised records only.
    static void initializeEx(TSeq* s, QNMemPool* pool, DDS_Boolean alloc)
    {
        if (s == nullptr) {
            return;
        }
        memset(static_cast<void*>(s), 0, sizeof(TSeq));
        s->_owned = DDS_BOOLEAN_TRUE;
        s->_sequenceInit = QNDDS_SEQUENCE_INIT_MARK;
        s->_mempool = pool;
        s->_allocMemory = alloc;
    }

    // Builds the record on the heap and leaves nothing behind on failure. A newMax of 0 succeeds
    // without a buffer, as it equals the maximum just set. The record itself comes from new, and
    // finalize releases its buffer but not the record.
    static TSeq* create(DDS_ULong newMax)
    {
        TSeq* s = new (std::nothrow) TSeq;
        if (s == nullptr) {
            return nullptr;
        }
        initializeEx(s, nullptr, DDS_BOOLEAN_FALSE);
        if (!setMaximum(s, newMax)) {
            delete s;
            return nullptr;
        }
        return s;
    }

    // A buffer replaced by growth, released only once the operation that
    // grew it has read what it needs: its argument may point into it.
    struct Retired {
        T* buf = nullptr;
        DDS_ULong max = 0;
        QNMemPool* pool = nullptr;
        DDS_Boolean alloc = DDS_BOOLEAN_FALSE;
        // Runs when the operation that declared the holder returns, after its return value has
        // been computed. In the bytewise case max is 0, so only the memory is freed.
        ~Retired()
        {
            if (buf != nullptr) {
                P::finiSlots(buf, max, pool, alloc);
                freeBuffer(buf);
            }
        }
    };

    static bool setMaximum(TSeq* s, DDS_ULong newMax)
    {
        Retired old;
        return setMaximumKeep(s, newMax, old);
    }

    // Changes the capacity and, when the buffer is replaced, leaves the old one in retired for the
    // caller to release. On failure the record keeps its buffer, length and maximum.
    static bool setMaximumKeep(TSeq* s, DDS_ULong newMax, Retired& retired)
    {
        if (!isInit(s) || !s->_owned) {
            return false;
        }
        // Shrinking keeps the same allocation and only lowers the limit: from 8 to 3, slots 3 to 7
        // are finalised and a length of 5 becomes 3. Growing again, even back to 8, allocates a
        // new buffer.
        if (newMax < s->_maximum) {
            // Dropped slots are finalised now: nothing would reach them later.
            if (s->_contiguousBuffer != nullptr) {
                P::finiSlots(s->_contiguousBuffer + newMax, s->_maximum - newMax, s->_mempool,
                             s->_allocMemory);
            }
            if (s->_length > newMax) {
                s->_length = newMax;
            }
            s->_maximum = newMax;
            return true;
        }
        if (newMax == s->_maximum) {
            return true;
        }
        T* buf = allocBuffer(newMax);
        if (buf == nullptr) {
            return false;
        }
        P::initSlots(buf, newMax, s->_mempool, s->_allocMemory);
        T* old = s->_contiguousBuffer;
        if (old != nullptr) {
            if constexpr (P::kElementFns) {
                for (DDS_ULong i = 0; i < s->_length; ++i) {
                    if (!P::copyOne(buf + i, old + i, s->_mempool)) {
                        // Undo: the copies made so far own their memory.
                        P::finiSlots(buf, newMax, s->_mempool, DDS_BOOLEAN_TRUE);
                        freeBuffer(buf);
                        return false;
                    }
                }
                // Each used element was copied through the element function, so the old slots
                // still need finalising, over the full old maximum and with the flag that applied
                // to them.
                retired.buf = old;
                retired.max = s->_maximum;
                retired.pool = s->_mempool;
                retired.alloc = s->_allocMemory;
            } else {
                rawCopy(buf, old, static_cast<size_t>(s->_length) * sizeof(T));
                // The elements moved bytewise: the old slots are not finalised.
                retired.buf = old;
                retired.max = 0;
            }
        }
        // The record is switched over only after the last step that can fail.
        s->_maximum = newMax;
        s->_contiguousBuffer = buf;
        return true;
    }

    // Changes the count alone: no slot is initialised, cleared or finalised, and nothing is
    // allocated. With a maximum of 4, a length of 4 is accepted and 5 is refused.
    static bool setLength(TSeq* s, DDS_ULong n)
    {
        if (s == nullptr || n > s->_maximum) {
            return false;
        }
        s->_length = n;
        return true;
    }

    static bool ensureLength(TSeq* s, DDS_ULong length, DDS_ULong max)
    {
        Retired old;
        return ensureLengthKeep(s, length, max, old);
    }

    // Never lowers the maximum: with a maximum of 8, a call for length 5 and max 6 keeps 8 and
    // sets the length to 5. Growth runs before the length changes, so setMaximumKeep carries over
    // just the elements that were in use, and a failure leaves the old length.
    static bool ensureLengthKeep(TSeq* s, DDS_ULong length, DDS_ULong max, Retired& retired)
    {
        if (!isInit(s) || length > max || !s->_owned) {
            return false;
        }
        if (s->_maximum < max && !setMaximumKeep(s, max, retired)) {
            return false;
        }
        s->_length = length;
        return true;
    }

    // Works for owned and loaned sequences alike and bounds the index by the length, not the
    // maximum. With contiguous storage the pointer leads into the buffer itself, so it dies when
    // an operation replaces or releases that buffer.
    static T* getReference(const TSeq* s, DDS_ULong i)
    {
        if (!isInit(s) || i >= s->_length) {
            return nullptr;
        }
        return elementAt(s, i);
    }

    // Replaces an element that already exists: i must be below the length, so the call never
    // extends the sequence. Loaned sequences are refused.
    static bool set(TSeq* s, DDS_ULong i, const T* v)
    {
        if (!isInit(s) || !s->_owned || i >= s->_length || v == nullptr || s->_contiguousBuffer == nullptr) {
            return false;
        }
        // Storing an element into itself would let its copy free what it reads.
        const bool ok = s->_contiguousBuffer + i == v || P::store(s->_contiguousBuffer + i, v, s->_mempool);
        // Set even when the copy failed, since a partly copied element may already own memory;
        // later finiSlots calls pass this flag on to the finalize function.
        if constexpr (P::kElementFns) {
            s->_allocMemory = DDS_BOOLEAN_TRUE;
        }
        return ok;
    }

    // Fills slot _length of the existing capacity and fails when the sequence is full;
    // appendAutosize is the variant that grows.
    static bool append(TSeq* s, const T* v)
    {
        if (!isInit(s) || !s->_owned || s->_length == s->_maximum || v == nullptr ||
            s->_contiguousBuffer == nullptr) {
            return false;
        }
        const bool ok = P::store(s->_contiguousBuffer + s->_length, v, s->_mempool);
        if constexpr (P::kElementFns) {
            s->_allocMemory = DDS_BOOLEAN_TRUE;
        }
        if (!ok) {
            return false;
        }
        // Counted only after a successful store, so a failed one leaves its slot outside the
        // length; that slot is still finalised later, because release covers the whole maximum.
        ++s->_length;
        return true;
    }

    static bool appendAutosize(TSeq* s, const T* v)
    {
        // At UINT32_MAX the _length + 1 below would wrap to 0.
        if (s == nullptr || v == nullptr || s->_length == UINT32_MAX) {
            return false;
        }
        // The value may be an element of the buffer that growth replaces.
        Retired old;
        // Passing the current length leaves it unchanged and asks for one free slot only: at
        // length 4 and maximum 4 the maximum becomes 5, at length 4 and maximum 8 nothing grows.
        // append then raises the length.
        if (!ensureLengthKeep(s, s->_length, s->_length + 1, old)) {
            return false;
        }
        return append(s, v);
    }

    // Copies n elements of src into slots 0.. of dst (dst is contiguous).
    static bool copyElements(TSeq* dst, const TSeq* src, DDS_ULong n)
    {
        if (n == 0) {
            return true;
        }
        if constexpr (P::kElementFns) {
            bool ok = true;
            for (DDS_ULong i = 0; i < n && ok; ++i) {
                // A null entry in the source leaves the target slot as it is. An element that
                // already sits in its own slot is skipped, since copying it onto itself could free
                // what is being read.
                const T* e = elementAt(src, i);
                if (e != nullptr && e != dst->_contiguousBuffer + i) {
                    ok = P::copyOne(dst->_contiguousBuffer + i, e, dst->_mempool);
                }
            }
            return ok;
        } else {
            if (src->_contiguousBuffer != nullptr) {
                // The source may view the target's own buffer.
                memmove(static_cast<void*>(dst->_contiguousBuffer), static_cast<const void*>(src->_contiguousBuffer),
                        static_cast<size_t>(n) * sizeof(T));
            } else if (src->_discontiguousBuffer != nullptr) {
                for (DDS_ULong i = 0; i < n; ++i) {
                    if (src->_discontiguousBuffer[i] != nullptr) {
                        rawCopy(dst->_contiguousBuffer + i, src->_discontiguousBuffer[i], sizeof(T));
                    }
                }
            }
            return true;
        }
    }

    static bool copyNoAlloc(TSeq* s, const TSeq* src)
    {
        if (!isInit(s) || src == nullptr || s->_maximum < src->_length || !s->_owned) {
            return false;
        }
        if (s == src) {
            return true;
        }
        s->_length = src->_length;
        const bool ok = copyElements(s, src, src->_length);
        if constexpr (P::kElementFns) {
            s->_allocMemory = DDS_BOOLEAN_TRUE;
        }
        return ok;
    }

    static TSeq* copy(TSeq* s, const TSeq* src)
    {
        // A source viewing the target's buffer stays readable until the copy is made.
        Retired old;
        if (!isInit(s) || src == nullptr || !ensureLengthKeep(s, src->_length, src->_length, old)) {
            return nullptr;
        }
        return copyNoAlloc(s, src) ? s : nullptr;
    }

    // Orders by length first and contents second: lengths 3 and 5 give -2 whatever the elements
    // are. A null sequence sorts before a non-null one, and two nulls are equal.
    static DDS_Long compare(const TSeq* s, const TSeq* src)
    {
        if (s == src) {
            return 0;
        }
        if (s == nullptr || src == nullptr) {
            return s == nullptr ? -1 : 1;
        }
        if (s->_length != src->_length) {
            // The subtraction is unsigned: 3 - 5 wraps to 4294967294, and the cast to DDS_Long
            // turns it into -2.
            return static_cast<DDS_Long>(s->_length - src->_length);
        }
        const DDS_ULong n = s->_length;
        if constexpr (!P::kCompareElements) {
            if (n == 0) {
                return 0;
            }
            if (s->_contiguousBuffer != nullptr && src->_contiguousBuffer != nullptr) {
                // Byte order is not numeric order: on a little-endian platform the 32-bit value
                // 256 starts with byte 0 and the value 1 starts with byte 1, so 256 compares as
                // the smaller.
                return signOf(memcmp(static_cast<const void*>(s->_contiguousBuffer),
                                     static_cast<const void*>(src->_contiguousBuffer),
                                     static_cast<size_t>(n) * sizeof(T)));
            }
        }
        // Reached with a compare function, or when at least one side is not contiguous. Both sides
        // go through elementAt, so an owned buffer can be compared with a lent pointer table.
        for (DDS_ULong i = 0; i < n; ++i) {
            const T* a = elementAt(s, i);
            const T* b = elementAt(src, i);
            if (a == nullptr || b == nullptr) {
                if (a != b) {
                    return a == nullptr ? -1 : 1;
                }
                continue;
            }
            int r;
            if constexpr (P::kCompareElements) {
                r = P::compareOne(a, b);
            } else {
                r = signOf(memcmp(static_cast<const void*>(a), static_cast<const void*>(b), sizeof(T)));
            }
            if (r != 0) {
                return r;
            }
        }
        return 0;
    }

    // Makes the sequence hold exactly the first length elements of array, growing if needed. A
    // null array is accepted for length 0, which empties the sequence but keeps its buffer.
    static bool fromArray(TSeq* s, const T* array, DDS_ULong length)
    {
        // The array may lie in the sequence's own buffer: growth keeps that
        // buffer until the copy is made, and copying forward never
        // overwrites a source element before it is read.
        Retired old;
        if (!isInit(s) || (array == nullptr && length != 0) || !ensureLengthKeep(s, length, length, old)) {
            return false;
        }
        if (length == 0) {
            return true;
        }
        if constexpr (P::kElementFns) {
            bool ok = true;
            // For an array that starts at slot 2 of the buffer and a length of 3, the steps copy
            // slot 2 to 0, 3 to 1 and 4 to 2; slot 2 is overwritten only after the first step has
            // read it.
            for (DDS_ULong i = 0; i < length && ok; ++i) {
                if (s->_contiguousBuffer + i != array + i) {
                    ok = P::copyOne(s->_contiguousBuffer + i, array + i, s->_mempool);
                }
                s->_allocMemory = DDS_BOOLEAN_TRUE;
            }
            return ok;
        } else {
            memmove(static_cast<void*>(s->_contiguousBuffer), static_cast<const void*>(array),
                    static_cast<size_t>(length) * sizeof(T));
            return true;
        }
    }

    // The limit is the maximum, not the length: with length 2 and maximum 4, a request for 4
    // copies all four slots. A null array is accepted only for length 0.
    static bool toArray(const TSeq* s, T* array, DDS_ULong length)
    {
        if (!isInit(s) || length > s->_maximum) {
            return false;
        }
        if (length == 0) {
            return true;
        }
        if (array == nullptr) {
            return false;
        }
        if (s->_contiguousBuffer != nullptr) {
            if constexpr (P::kElementFns) {
                bool ok = true;
                for (DDS_ULong i = 0; i < length && ok; ++i) {
                    ok = P::copyOne(array + i, s->_contiguousBuffer + i, s->_mempool);
                }
                return ok;
            } else {
                rawCopy(array, s->_contiguousBuffer, static_cast<size_t>(length) * sizeof(T));
                return true;
            }
        }
        if (s->_discontiguousBuffer != nullptr) {
            for (DDS_ULong i = 0; i < length; ++i) {
                const T* e = s->_discontiguousBuffer[i];
                // A missing element fails the call; the elements before it have already been
                // written to array.
                if (e == nullptr) {
                    return false;
                }
                if (!P::copyOne(array + i, e, s->_mempool)) {
                    return false;
                }
            }
            return true;
        }
        return false;
    }

    // A loan needs an owned sequence with no capacity, so call clear or set the maximum to 0
    // first; the ownership test keeps a second loan from replacing the first.
    static bool canLoan(const TSeq* s) { return isInit(s) && s->_maximum == 0 && s->_owned; }

    // A buffer left behind by lowering the maximum to 0 holds no live
    // element (its slots were finalised then); it goes back to the pool so
    // that element access during the loan reaches the lent elements.
    static void dropLeftover(TSeq* s)
    {
        if (s->_contiguousBuffer != nullptr) {
            freeBuffer(s->_contiguousBuffer);
            s->_contiguousBuffer = nullptr;
        }
    }

    // From here until unloan _owned is false, so operations that change the capacity, store or
    // clear refuse the sequence, while getReference, compare and toArray still read it. The buffer
    // stays the lender's, who must keep it alive for that time.
    static bool loanContiguous(TSeq* s, T* buffer, DDS_ULong newLength, DDS_ULong newMax)
    {
        if (!canLoan(s)) {
            return false;
        }
        dropLeftover(s);
        s->_owned = DDS_BOOLEAN_FALSE;
        s->_maximum = newMax;
        s->_length = newLength;
        s->_contiguousBuffer = buffer;
        return true;
    }

    // Sets only the pointer table: with the contiguous pointer null, elementAt follows buffer[i].
    // The table must outlive the loan, as must the elements its entries point to.
    static bool loanDiscontiguous(TSeq* s, T** buffer, DDS_ULong newLength, DDS_ULong newMax)
    {
        if (!canLoan(s)) {
            return false;
        }
        dropLeftover(s);
        s->_owned = DDS_BOOLEAN_FALSE;
        s->_maximum = newMax;
        s->_length = newLength;
        s->_discontiguousBuffer = buffer;
        return true;
    }

    // Forgets the lent buffer without finalising or freeing anything, as both are up to the
    // lender. The sequence ends up owned and empty, ready for growth or another loan.
    static bool unloan(TSeq* s)
    {
        if (!isInit(s) || s->_owned) {
            return false;
        }
        s->_owned = DDS_BOOLEAN_TRUE;
        s->_maximum = 0;
        s->_length = 0;
        s->_contiguousBuffer = nullptr;
        s->_discontiguousBuffer = nullptr;
        return true;
    }

    // Releases the buffer but leaves the init mark, the pool and the allocation flag in place, so
    // an initialised sequence can be filled again.
    static bool clear(TSeq* s)
    {
        if (s == nullptr || !s->_owned) {
            return false;
        }
        if (s->_contiguousBuffer != nullptr) {
            // Covers the maximum and not the length, because initSlots ran on all slots.
            P::finiSlots(s->_contiguousBuffer, s->_maximum, s->_mempool, s->_allocMemory);
            freeBuffer(s->_contiguousBuffer);
            s->_contiguousBuffer = nullptr;
        }
        s->_discontiguousBuffer = nullptr;
        s->_readerPtr = nullptr;
        s->_dataPtr = nullptr;
        s->_maximum = 0;
        s->_length = 0;
        return true;
    }

    // Returns true on a null, uninitialised or already finalised record, so a second call does
    // nothing. End a loan with unloan first, because clear refuses a sequence that does not own
    // its buffer.
    static bool finalize(TSeq* s)
    {
        if (!isInit(s)) {
            return true;
        }
        s->_sequenceInit = QNDDS_SEQUENCE_FINAL_MARK;
        return clear(s);
    }

    // Copies the record and not the elements: both then name the same buffer and carry the same
    // _owned value. Only one of them may release or grow it, and whatever s held before must have
    // been released by the caller.
    static void shallowCopy(TSeq* s, const TSeq* other)
    {
        if (s != nullptr && other != nullptr && s != other) {
            memcpy(static_cast<void*>(s), static_cast<const void*>(other), sizeof(TSeq));
        }
    }
};

}  // namespace qndds_seq

#define QNDDS_SEQ_B(v) ((v) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE)

/* The 29 operations over an Ops instantiation (shallow_copy separate). */
#define QNDDS_SEQUENCE_DEFINE_OPS_NO_SHALLOW(TSeq, T, OPS)                                         \
    DDS_Boolean TSeq##_is_initialized(const TSeq* self) { return QNDDS_SEQ_B(OPS::isInit(self)); } \
    void TSeq##_initialize(TSeq* self) { OPS::initializeEx(self, nullptr, DDS_BOOLEAN_FALSE); }    \
    void TSeq##_initialize_ex(TSeq* self, QNMemPool* mempool, DDS_Boolean allocateMemory)          \
    {                                                                                              \
        OPS::initializeEx(self, mempool, allocateMemory);                                          \
    }                                                                                              \
    TSeq* TSeq##_new(DDS_ULong newMax) { return OPS::create(newMax); }                             \
    DDS_ULong TSeq##_get_maximum(const TSeq* self) { return self != nullptr ? self->_maximum : 0; } \
    DDS_Boolean TSeq##_set_maximum(TSeq* self, DDS_ULong newMax)                                   \
    {                                                                                              \
        return QNDDS_SEQ_B(OPS::setMaximum(self, newMax));                                         \
    }                                                                                              \
    DDS_ULong TSeq##_get_length(const TSeq* self) { return self != nullptr ? self->_length : 0; }  \
    DDS_Boolean TSeq##_set_length(TSeq* self, DDS_ULong newLength)                                 \
    {                                                                                              \
        return QNDDS_SEQ_B(OPS::setLength(self, newLength));                                       \
    }                                                                                              \
    DDS_Boolean TSeq##_ensure_length(TSeq* self, DDS_ULong length, DDS_ULong max)                  \
    {                                                                                              \
        return QNDDS_SEQ_B(OPS::ensureLength(self, length, max));                                  \
    }                                                                                              \
    T* TSeq##_get_reference(const TSeq* self, DDS_ULong index) { return OPS::getReference(self, index); } \
    DDS_Boolean TSeq##_set(TSeq* self, DDS_ULong index, const T* newValue)                         \
    {                                                                                              \
        return QNDDS_SEQ_B(OPS::set(self, index, newValue));                                       \
    }                                                                                              \
    DDS_Boolean TSeq##_append(TSeq* self, const T* newValue)                                       \
    {                                                                                              \
        return QNDDS_SEQ_B(OPS::append(self, newValue));                                           \
    }                                                                                              \
    DDS_Boolean TSeq##_append_autosize(TSeq* self, const T* newValue)                              \
    {                                                                                              \
        return QNDDS_SEQ_B(OPS::appendAutosize(self, newValue));                                   \
    }                                                                                              \
    DDS_Boolean TSeq##_copy_no_alloc(TSeq* self, const TSeq* src)                                  \
    {                                                                                              \
        return QNDDS_SEQ_B(OPS::copyNoAlloc(self, src));                                           \
    }                                                                                              \
    TSeq* TSeq##_copy(TSeq* self, const TSeq* src) { return OPS::copy(self, src); }                \
    DDS_Long TSeq##_compare(const TSeq* self, const TSeq* src) { return OPS::compare(self, src); } \
    DDS_Boolean TSeq##_from_array(TSeq* self, const T* array, DDS_ULong length)                    \
    {                                                                                              \
        return QNDDS_SEQ_B(OPS::fromArray(self, array, length));                                   \
    }                                                                                              \
    DDS_Boolean TSeq##_to_array(const TSeq* self, T* array, DDS_ULong length)                      \
    {                                                                                              \
        return QNDDS_SEQ_B(OPS::toArray(self, array, length));                                     \
    }                                                                                              \
    DDS_Boolean TSeq##_loan_contiguous(TSeq* self, T* buffer, DDS_ULong newLength, DDS_ULong newMax) \
    {                                                                                              \
        return QNDDS_SEQ_B(OPS::loanContiguous(self, buffer, newLength, newMax));                  \
    }                                                                                              \
    DDS_Boolean TSeq##_loan_discontiguous(TSeq* self, T** buffer, DDS_ULong newLength,             \
                                          DDS_ULong newMax)                                        \
    {                                                                                              \
        return QNDDS_SEQ_B(OPS::loanDiscontiguous(self, buffer, newLength, newMax));               \
    }                                                                                              \
    DDS_Boolean TSeq##_unloan(TSeq* self) { return QNDDS_SEQ_B(OPS::unloan(self)); }               \
    T* TSeq##_get_contiguous_buffer(const TSeq* self)                                              \
    {                                                                                              \
        return OPS::isInit(self) ? self->_contiguousBuffer : nullptr;                              \
    }                                                                                              \
    T** TSeq##_get_discontiguous_buffer(const TSeq* self)                                          \
    {                                                                                              \
        return OPS::isInit(self) ? self->_discontiguousBuffer : nullptr;                           \
    }                                                                                              \
    void TSeq##_get_reader_and_data_ptr(const TSeq* self, void** readerPtr, void** dataPtr)        \
    {                                                                                              \
        if (self == nullptr) {                                                                     \
            return;                                                                                \
        }                                                                                          \
        if (readerPtr != nullptr) {                                                                \
            *readerPtr = self->_readerPtr;                                                         \
        }                                                                                          \
        if (dataPtr != nullptr) {                                                                  \
            *dataPtr = self->_dataPtr;                                                             \
        }                                                                                          \
    }                                                                                              \
    void TSeq##_set_reader_and_data_ptr(TSeq* self, void* readerPtr, void* dataPtr)                \
    {                                                                                              \
        if (self != nullptr) {                                                                     \
            self->_readerPtr = readerPtr;                                                          \
            self->_dataPtr = dataPtr;                                                              \
        }                                                                                          \
    }                                                                                              \
    DDS_Boolean TSeq##_has_ownership(const TSeq* self)                                             \
    {                                                                                              \
        return self != nullptr ? self->_owned : DDS_BOOLEAN_FALSE;                                 \
    }                                                                                              \
    DDS_Boolean TSeq##_clear(TSeq* self) { return QNDDS_SEQ_B(OPS::clear(self)); }                 \
    DDS_Boolean TSeq##_finalize(TSeq* self) { return QNDDS_SEQ_B(OPS::finalize(self)); }

#define QNDDS_SEQUENCE_DEFINE_SHALLOW(TSeq, T, OPS)                                                \
    void TSeq##_shallow_copy(TSeq* self, const TSeq* other) { OPS::shallowCopy(self, other); }

/* POLICY is one type name (typedef it first when it holds a comma). */
#define QNDDS_SEQUENCE_DEFINE_WITH(TSeq, T, POLICY)                                                \
    typedef ::qndds_seq::Ops<TSeq, T, POLICY> TSeq##_Ops;                                          \
    QNDDS_SEQUENCE_DEFINE_OPS_NO_SHALLOW(TSeq, T, TSeq##_Ops)                                      \
    QNDDS_SEQUENCE_DEFINE_SHALLOW(TSeq, T, TSeq##_Ops)

/* The same without shallow_copy, for members that give it another linkage
 * (define it then with QNDDS_SEQUENCE_DEFINE_SHALLOW(TSeq, T, TSeq##_Ops)). */
#define QNDDS_SEQUENCE_DEFINE_WITH_NO_SHALLOW(TSeq, T, POLICY)                                     \
    typedef ::qndds_seq::Ops<TSeq, T, POLICY> TSeq##_Ops;                                          \
    QNDDS_SEQUENCE_DEFINE_OPS_NO_SHALLOW(TSeq, T, TSeq##_Ops)

#define QNDDS_SEQUENCE_DEFINE_BYTES(TSeq, T) QNDDS_SEQUENCE_DEFINE_WITH(TSeq, T, ::qndds_seq::BytePolicy<T>)

// T needs a default constructor and a copy assignment, as new slots are built with T() and set and
// append use operator=.
#define QNDDS_SEQUENCE_DEFINE_ASSIGNED(TSeq, T)                                                    \
    QNDDS_SEQUENCE_DEFINE_WITH(TSeq, T, ::qndds_seq::AssignedPolicy<T>)

/* The element functions' own results are ignored for initialise and
 * finalise; a copy that reports failure makes the operation fail. */
#define QNDDS_SEQUENCE_ELEMENT_FNS(TSeq, T, TINITIALIZE, TCOPY, TFINALIZE)                         \
    static void init(T* e, QNMemPool* p, DDS_Boolean a) { (void)TINITIALIZE(e, p, a); }           \
    static bool copy(T* d, const T* s, QNMemPool* p)                                               \
    {                                                                                              \
        return ::qndds_seq::callCopy([&]() { return TCOPY(d, const_cast<T*>(s), p); });            \
    }                                                                                              \
    static void fini(T* e, QNMemPool* p, DDS_Boolean a) { (void)TFINALIZE(e, p, a); }

/* Defines TSeq##_Policy over the element functions. */
#define QNDDS_SEQUENCE_ELEMENT_POLICY(TSeq, T, TINITIALIZE, TCOPY, TFINALIZE)                      \
    struct TSeq##_ElementFns {                                                                     \
        static constexpr bool kCompareElements = false;                                            \
        QNDDS_SEQUENCE_ELEMENT_FNS(TSeq, T, TINITIALIZE, TCOPY, TFINALIZE)                         \
        static int compare(const T*, const T*) { return 0; }                                       \
    };                                                                                             \
    typedef ::qndds_seq::ElementPolicy<T, TSeq##_ElementFns> TSeq##_Policy;

// The casts let TCOMPARE take non-const pointers. Its result must be negative, 0 or positive by
// order, as compare returns the first non-zero one unchanged. The struct and typedef names derive
// from TSeq, so each sequence type can be expanded only once in a scope.
#define QNDDS_SEQUENCE_ELEMENT_POLICY_CMP(TSeq, T, TINITIALIZE, TCOPY, TFINALIZE, TCOMPARE)        \
    struct TSeq##_ElementFns {                                                                     \
        static constexpr bool kCompareElements = true;                                             \
        QNDDS_SEQUENCE_ELEMENT_FNS(TSeq, T, TINITIALIZE, TCOPY, TFINALIZE)                         \
        static int compare(const T* a, const T* b)                                                 \
        {                                                                                          \
            return static_cast<int>(TCOMPARE(const_cast<T*>(a), const_cast<T*>(b)));               \
        }                                                                                          \
    };                                                                                             \
    typedef ::qndds_seq::ElementPolicy<T, TSeq##_ElementFns> TSeq##_Policy;

// The policy comes first, since the second macro refers to it by name; that typedef also hides the
// comma in the ElementPolicy argument list, which would split the macro argument.
#define QNDDS_SEQUENCE_DEFINE_ELEMENT(TSeq, T, TINITIALIZE, TCOPY, TFINALIZE)                      \
    QNDDS_SEQUENCE_ELEMENT_POLICY(TSeq, T, TINITIALIZE, TCOPY, TFINALIZE)                          \
    QNDDS_SEQUENCE_DEFINE_WITH(TSeq, T, TSeq##_Policy)

// Choose this one when elements hold pointers or padding: compare then calls TCOMPARE and not
// memcmp, whose result would depend on addresses and unused bytes.
#define QNDDS_SEQUENCE_DEFINE_ELEMENT_CMP(TSeq, T, TINITIALIZE, TCOPY, TFINALIZE, TCOMPARE)        \
    QNDDS_SEQUENCE_ELEMENT_POLICY_CMP(TSeq, T, TINITIALIZE, TCOPY, TFINALIZE, TCOMPARE)            \
    QNDDS_SEQUENCE_DEFINE_WITH(TSeq, T, TSeq##_Policy)

#include "QNSequenceClass.h"

#endif /* QNDDS_SEQUENCE_IMPL_H */
