// The sequence family over a runtime element descriptor, for element types
// of generated C code. Same rules as the compile-time family: ownership,
// loans, growth that keeps an argument inside the old buffer readable.
#include "QNSequenceErased.h"

#include <stdint.h>
#include <string.h>

#include "QNMemPool.h"

namespace {

using Seq = QNSequenceErased;

// Only the mark tells a live sequence from raw or finalized memory.
bool isInit(const Seq* s) { return s != nullptr && s->_sequenceInit == QNDDS_SEQUENCE_INIT_MARK; }
// An element type with any of these functions is handled slot by slot, since its elements may own
// memory; all others are moved as plain bytes. A compare function alone does not count.
bool hasFns(QNSeqOps o) { return o->initialize != nullptr || o->finalize != nullptr || o->copy != nullptr; }
// The index is widened before multiplying, so where size_t has 64 bits index 70000 with size 70000
// gives 4,900,000,000 instead of wrapping at 32 bits.
char* at(void* buf, DDS_ULong i, QNSeqOps o) { return static_cast<char*>(buf) + static_cast<size_t>(i) * o->size; }
DDS_Boolean b(bool v) { return v ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE; }
int signOf(int v) { return (v > 0) - (v < 0); }

// The contiguous buffer wins when present. The result may be NULL, as entries of a discontiguous
// buffer can be.
void* elementAt(const Seq* s, DDS_ULong i, QNSeqOps o)
{
    if (s->_contiguousBuffer != nullptr)
        return at(s->_contiguousBuffer, i, o);
    if (s->_discontiguousBuffer != nullptr)
        return s->_discontiguousBuffer[i];
    return nullptr;
}

// Computes the size in 64 bits, because QNMalloc takes an unsigned. 2^30 elements of 8 bytes make
// 2^33 bytes, which would be cut to 0; they are refused instead. A request for 0 bytes also yields
// nullptr, so callers ask only when they really grow.
void* allocBuffer(DDS_ULong n, QNSeqOps o)
{
    const uint64_t bytes = static_cast<uint64_t>(n) * o->size;
    if (bytes == 0 || bytes > UINT32_MAX)
        return nullptr;
    return QNMalloc(nullptr, static_cast<unsigned>(bytes));
}

void initSlots(void* buf, DDS_ULong n, QNMemPool* pool, DDS_Boolean alloc, QNSeqOps o)
{
    if (o->initialize == nullptr)
        return;
    for (DDS_ULong i = 0; i < n; ++i)
        o->initialize(at(buf, i, o), pool, alloc);
}

// The alloc flag is handed through to each finalize call, so it has to reflect whether elements
// may hold memory of their own.
void finiSlots(void* buf, DDS_ULong n, QNMemPool* pool, DDS_Boolean alloc, QNSeqOps o)
{
    if (o->finalize == nullptr)
        return;
    for (DDS_ULong i = 0; i < n; ++i)
        o->finalize(at(buf, i, o), pool, alloc);
}

// Any nonzero result of the type's copy function means success. Without one the bytes are copied,
// which cannot fail.
bool copyOne(void* dst, const void* src, QNMemPool* pool, QNSeqOps o)
{
    if (o->copy != nullptr)
        return o->copy(dst, src, pool) != 0;
    memcpy(dst, src, o->size);
    return true;
}

// A buffer replaced by growth, released once the operation has read its argument.
struct Retired
{
    void* buf = nullptr;
    // Number of old slots still to be finalized, which is 0 after a bytewise move.
    DDS_ULong max = 0;
    QNMemPool* pool = nullptr;
    DDS_Boolean alloc = DDS_BOOLEAN_FALSE;
    QNSeqOps ops = nullptr;
    // Runs when the public function that declared the object returns, after its result has been
    // computed. Until then an argument pointing into the old buffer can still be read. Elements
    // are finalized before their memory goes.
    ~Retired()
    {
        if (buf != nullptr) {
            finiSlots(buf, max, pool, alloc, ops);
            QNDealloc(nullptr, buf);
        }
    }
};

// Changes the capacity of an owned sequence and hands a replaced buffer to retired instead of
// freeing it. The new buffer is filled completely before the sequence is touched, so a failed
// growth leaves the sequence as it was.
bool setMaximumKeep(Seq* s, DDS_ULong newMax, Retired& retired, QNSeqOps o)
{
    if (!isInit(s) || !s->_owned)
        return false;
    // Shrinking keeps the same memory and only finalizes the slots that drop out: from 8 to 5,
    // these are slots 5, 6 and 7. Shrinking to 0 therefore leaves a buffer behind, which
    // dropLeftover takes care of before a loan.
    if (newMax < s->_maximum) {
        if (s->_contiguousBuffer != nullptr)
            finiSlots(at(s->_contiguousBuffer, newMax, o), s->_maximum - newMax, s->_mempool, s->_allocMemory, o);
        if (s->_length > newMax)
            s->_length = newMax;
        s->_maximum = newMax;
        return true;
    }
    if (newMax == s->_maximum)
        return true;
    void* buf = allocBuffer(newMax, o);
    if (buf == nullptr)
        return false;
    // All new slots are initialized, not just the used ones, since copy functions write over
    // initialized elements and finalizing later covers the whole maximum.
    initSlots(buf, newMax, s->_mempool, s->_allocMemory, o);
    void* old = s->_contiguousBuffer;
    if (old != nullptr) {
        if (hasFns(o)) {
            for (DDS_ULong i = 0; i < s->_length; ++i) {
                if (!copyOne(at(buf, i, o), at(old, i, o), s->_mempool, o)) {
                    // Copies made so far may have allocated, whatever the sequence's own flag
                    // says, so TRUE is passed here.
                    finiSlots(buf, newMax, s->_mempool, DDS_BOOLEAN_TRUE, o);
                    QNDealloc(nullptr, buf);
                    return false;
                }
            }
            // The elements were copied, so the old slots still hold their own contents and each
            // must be finalized.
            retired.max = s->_maximum;
        } else {
            memcpy(buf, old, static_cast<size_t>(s->_length) * o->size);
            retired.max = 0;  // moved bytewise: nothing to finalise
        }
        retired.buf = old;
        retired.pool = s->_mempool;
        retired.alloc = s->_allocMemory;
        retired.ops = o;
    }
    s->_maximum = newMax;
    s->_contiguousBuffer = buf;
    return true;
}

// Sets the length and grows only if the maximum is below max; a larger capacity is never cut back.
// Requires length <= max and an owned sequence.
bool ensureLengthKeep(Seq* s, DDS_ULong length, DDS_ULong max, Retired& retired, QNSeqOps o)
{
    if (!isInit(s) || length > max || !s->_owned)
        return false;
    if (s->_maximum < max && !setMaximumKeep(s, max, retired, o))
        return false;
    s->_length = length;
    return true;
}

// Adds one element without growing, so a full sequence is refused. The length goes up only after
// the copy succeeded.
bool appendOne(Seq* s, const void* v, QNSeqOps o)
{
    if (!isInit(s) || !s->_owned || s->_length == s->_maximum || v == nullptr || s->_contiguousBuffer == nullptr)
        return false;
    const bool ok = copyOne(at(s->_contiguousBuffer, s->_length, o), v, s->_mempool, o);
    // From now on elements may hold memory, so finalizing must release it. The flag is set even on
    // failure, because a copy may have stopped halfway.
    if (hasFns(o))
        s->_allocMemory = DDS_BOOLEAN_TRUE;
    if (!ok)
        return false;
    ++s->_length;
    return true;
}

// Copies n elements into dst's contiguous buffer, which must already have room for them. Source
// elements that are missing are skipped, leaving the slot with its previous content.
bool copyElements(Seq* dst, const Seq* src, DDS_ULong n, QNSeqOps o)
{
    if (n == 0)
        return true;
    if (hasFns(o)) {
        bool ok = true;
        for (DDS_ULong i = 0; i < n && ok; ++i) {
            const void* e = elementAt(src, i, o);
            // When both sequences share storage, an element is not copied onto itself, as a copy
            // function might release the target's content first.
            if (e != nullptr && e != at(dst->_contiguousBuffer, i, o))
                ok = copyOne(at(dst->_contiguousBuffer, i, o), e, dst->_mempool, o);
        }
        return ok;
    }
    if (src->_contiguousBuffer != nullptr) {
        // The buffers may overlap, hence memmove.
        memmove(dst->_contiguousBuffer, src->_contiguousBuffer, static_cast<size_t>(n) * o->size);
    } else if (src->_discontiguousBuffer != nullptr) {
        for (DDS_ULong i = 0; i < n; ++i)
            if (src->_discontiguousBuffer[i] != nullptr)
                memcpy(at(dst->_contiguousBuffer, i, o), src->_discontiguousBuffer[i], o->size);
    }
    return true;
}

bool copyNoAlloc(Seq* s, const Seq* src, QNSeqOps o)
{
    if (!isInit(s) || src == nullptr || s->_maximum < src->_length || !s->_owned)
        return false;
    if (s == src)
        return true;
    // The length is set first, so after a failed copy the sequence has the source's length with
    // only part of its elements copied.
    s->_length = src->_length;
    const bool ok = copyElements(s, src, src->_length, o);
    if (hasFns(o))
        s->_allocMemory = DDS_BOOLEAN_TRUE;
    return ok;
}

// Only an owned sequence of maximum 0 can take a loan, so no live elements are lost and loans
// cannot be stacked.
bool canLoan(const Seq* s) { return isInit(s) && s->_maximum == 0 && s->_owned; }

void dropLeftover(Seq* s)
{
    // The slots were finalized when the maximum was cut to 0; only the memory itself is left to
    // free. Without this the loan would overwrite the last pointer to it.
    if (s->_contiguousBuffer != nullptr) {
        QNDealloc(nullptr, s->_contiguousBuffer);
        s->_contiguousBuffer = nullptr;
    }
}

// Lends one of the two buffer forms to an owned, empty sequence.
bool loan(Seq* s, void* contiguous, void** discontiguous, DDS_ULong newLength, DDS_ULong newMax)
{
    if (!canLoan(s))
        return false;
    dropLeftover(s);
    s->_owned = DDS_BOOLEAN_FALSE;
    s->_maximum = newMax;
    s->_length = newLength;
    if (contiguous != nullptr)
        s->_contiguousBuffer = contiguous;
    else
        s->_discontiguousBuffer = discontiguous;
    return true;
}

// Returns the sequence to its empty state, keeping pool and flags. It does not ask for the init
// mark, because QNSeqErasedFinalize has already replaced that mark when it calls here. Loaned
// buffers are refused, as they belong to the lender.
bool clearSeq(Seq* s, QNSeqOps o)
{
    if (s == nullptr || !s->_owned)
        return false;
    if (s->_contiguousBuffer != nullptr) {
        finiSlots(s->_contiguousBuffer, s->_maximum, s->_mempool, s->_allocMemory, o);
        QNDealloc(nullptr, s->_contiguousBuffer);
        s->_contiguousBuffer = nullptr;
    }
    s->_discontiguousBuffer = nullptr;
    s->_readerPtr = nullptr;
    s->_dataPtr = nullptr;
    s->_maximum = 0;
    s->_length = 0;
    return true;
}

Seq* S(void* p) { return static_cast<Seq*>(p); }
const Seq* S(const void* p) { return static_cast<const Seq*>(p); }

}  // namespace

extern "C" {

DDS_Boolean QNSeqErasedIsInitialized(const void* self) { return b(isInit(S(self))); }

void QNSeqErasedInitializeEx(void* self, QNMemPool* pool, DDS_Boolean allocateMemory)
{
    Seq* s = S(self);
    if (s == nullptr)
        return;
    // Meant for raw memory: buffers a sequence already holds are forgotten, not freed.
    memset(s, 0, sizeof(Seq));
    s->_owned = DDS_BOOLEAN_TRUE;
    s->_sequenceInit = QNDDS_SEQUENCE_INIT_MARK;
    s->_mempool = pool;
    s->_allocMemory = allocateMemory;
}

// Creates a heap sequence without a pool. A newMax of 0 is fine and allocates no buffer. On
// failure no buffer is attached yet, so freeing the header is enough.
void* QNSeqErasedNew(DDS_ULong newMax, QNSeqOps ops)
{
    Seq* s = static_cast<Seq*>(QNMalloc(nullptr, sizeof(Seq)));
    if (s == nullptr)
        return nullptr;
    QNSeqErasedInitializeEx(s, nullptr, DDS_BOOLEAN_FALSE);
    Retired old;
    if (!setMaximumKeep(s, newMax, old, ops)) {
        QNDealloc(nullptr, s);
        return nullptr;
    }
    return s;
}

DDS_ULong QNSeqErasedGetMaximum(const void* self) { return self != nullptr ? S(self)->_maximum : 0; }

DDS_Boolean QNSeqErasedSetMaximum(void* self, DDS_ULong newMax, QNSeqOps ops)
{
    // Released on return, after the growth is finished.
    Retired old;
    return b(setMaximumKeep(S(self), newMax, old, ops));
}

DDS_ULong QNSeqErasedGetLength(const void* self) { return self != nullptr ? S(self)->_length : 0; }

DDS_Boolean QNSeqErasedSetLength(void* self, DDS_ULong newLength)
{
    Seq* s = S(self);
    if (s == nullptr || newLength > s->_maximum)
        return DDS_BOOLEAN_FALSE;
    s->_length = newLength;
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean QNSeqErasedEnsureLength(void* self, DDS_ULong length, DDS_ULong max, QNSeqOps ops)
{
    Retired old;
    return b(ensureLengthKeep(S(self), length, max, old, ops));
}

void* QNSeqErasedGetReference(const void* self, DDS_ULong index, QNSeqOps ops)
{
    const Seq* s = S(self);
    if (!isInit(s) || index >= s->_length)
        return nullptr;
    return elementAt(s, index, ops);
}

DDS_Boolean QNSeqErasedSet(void* self, DDS_ULong index, const void* value, QNSeqOps ops)
{
    Seq* s = S(self);
    if (!isInit(s) || !s->_owned || index >= s->_length || value == nullptr || s->_contiguousBuffer == nullptr)
        return DDS_BOOLEAN_FALSE;
    void* slot = at(s->_contiguousBuffer, index, ops);
    // Setting an element to itself counts as success and skips the copy.
    const bool ok = slot == value || copyOne(slot, value, s->_mempool, ops);
    if (hasFns(ops))
        s->_allocMemory = DDS_BOOLEAN_TRUE;
    return b(ok);
}

DDS_Boolean QNSeqErasedAppend(void* self, const void* value, QNSeqOps ops) { return b(appendOne(S(self), value, ops)); }

// Grows by a single slot, and only when the sequence is full: at length 4 and maximum 4 the new
// maximum is 5. The value may be an element of this same sequence.
DDS_Boolean QNSeqErasedAppendAutosize(void* self, const void* value, QNSeqOps ops)
{
    Seq* s = S(self);
    // At the largest length, adding 1 would wrap to 0.
    if (s == nullptr || value == nullptr || s->_length == UINT32_MAX)
        return DDS_BOOLEAN_FALSE;
    // Has to outlive the append below, since value may point into the replaced buffer.
    Retired old;
    if (!ensureLengthKeep(s, s->_length, s->_length + 1, old, ops))
        return DDS_BOOLEAN_FALSE;
    return b(appendOne(s, value, ops));
}

DDS_Boolean QNSeqErasedCopyNoAlloc(void* self, const void* src, QNSeqOps ops)
{
    return b(copyNoAlloc(S(self), S(src), ops));
}

// Deep copy that grows the target when needed. Returns the target itself, or nullptr if it is not
// initialized, is loaned or a copy fails.
void* QNSeqErasedCopy(void* self, const void* src, QNSeqOps ops)
{
    Seq* s = S(self);
    const Seq* from = S(src);
    Retired old;
    if (!isInit(s) || from == nullptr || !ensureLengthKeep(s, from->_length, from->_length, old, ops))
        return nullptr;
    return copyNoAlloc(s, from, ops) ? s : nullptr;
}

DDS_Long QNSeqErasedCompare(const void* self, const void* src, QNSeqOps ops)
{
    const Seq* s = S(self);
    const Seq* o = S(src);
    if (s == o)
        return 0;
    if (s == nullptr || o == nullptr)
        return s == nullptr ? -1 : 1;
    // Lengths decide first; elements are compared only between sequences of equal length.
    if (s->_length != o->_length)
        return static_cast<DDS_Long>(s->_length - o->_length);
    for (DDS_ULong i = 0; i < s->_length; ++i) {
        const void* x = elementAt(s, i, ops);
        const void* y = elementAt(o, i, ops);
        // A missing element sorts before a present one, and two missing ones are equal.
        if (x == nullptr || y == nullptr) {
            if (x != y)
                return x == nullptr ? -1 : 1;
            continue;
        }
        // Without a compare function the raw bytes decide, any padding inside the element
        // included; memcmp's result is reduced to -1, 0 or 1.
        int r = ops->compare != nullptr ? ops->compare(x, y) : signOf(memcmp(x, y, ops->size));
        if (r != 0)
            return r;
    }
    return 0;
}

// Sets the length to that of the array, then copies. A NULL array is accepted only with length 0,
// which empties the sequence but keeps its capacity.
DDS_Boolean QNSeqErasedFromArray(void* self, const void* array, DDS_ULong length, QNSeqOps ops)
{
    Seq* s = S(self);
    Retired old;
    if (!isInit(s) || (array == nullptr && length != 0) || !ensureLengthKeep(s, length, length, old, ops))
        return DDS_BOOLEAN_FALSE;
    if (length == 0)
        return DDS_BOOLEAN_TRUE;
    if (!hasFns(ops)) {
        // The array may overlap the sequence's own buffer.
        memmove(s->_contiguousBuffer, array, static_cast<size_t>(length) * ops->size);
        return DDS_BOOLEAN_TRUE;
    }
    bool ok = true;
    for (DDS_ULong i = 0; i < length && ok; ++i) {
        void* slot = at(s->_contiguousBuffer, i, ops);
        const void* from = static_cast<const char*>(array) + static_cast<size_t>(i) * ops->size;
        if (slot != from)
            ok = copyOne(slot, from, s->_mempool, ops);
        s->_allocMemory = DDS_BOOLEAN_TRUE;
    }
    return b(ok);
}

// Bounded by the maximum, not by the current length. A missing element ends the copy with false,
// and the elements before it have already been written to array.
DDS_Boolean QNSeqErasedToArray(const void* self, void* array, DDS_ULong length, QNSeqOps ops)
{
    const Seq* s = S(self);
    if (!isInit(s) || length > s->_maximum)
        return DDS_BOOLEAN_FALSE;
    if (length == 0)
        return DDS_BOOLEAN_TRUE;
    if (array == nullptr)
        return DDS_BOOLEAN_FALSE;
    for (DDS_ULong i = 0; i < length; ++i) {
        const void* e = elementAt(s, i, ops);
        if (e == nullptr || !copyOne(at(array, i, ops), e, s->_mempool, ops))
            return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean QNSeqErasedLoanContiguous(void* self, void* buffer, DDS_ULong newLength, DDS_ULong newMax)
{
    return b(loan(S(self), buffer, nullptr, newLength, newMax));
}

DDS_Boolean QNSeqErasedLoanDiscontiguous(void* self, void** buffer, DDS_ULong newLength, DDS_ULong newMax)
{
    return b(loan(S(self), nullptr, buffer, newLength, newMax));
}

// Forgets the loaned buffers without freeing or finalizing them, which remains the lender's job.
// The sequence is then owned and empty, ready for growth or another loan.
DDS_Boolean QNSeqErasedUnloan(void* self)
{
    Seq* s = S(self);
    if (!isInit(s) || s->_owned)
        return DDS_BOOLEAN_FALSE;
    s->_owned = DDS_BOOLEAN_TRUE;
    s->_maximum = 0;
    s->_length = 0;
    s->_contiguousBuffer = nullptr;
    s->_discontiguousBuffer = nullptr;
    return DDS_BOOLEAN_TRUE;
}

void* QNSeqErasedGetContiguousBuffer(const void* self)
{
    return isInit(S(self)) ? S(self)->_contiguousBuffer : nullptr;
}

void** QNSeqErasedGetDiscontiguousBuffer(const void* self)
{
    return isInit(S(self)) ? S(self)->_discontiguousBuffer : nullptr;
}

void QNSeqErasedGetReaderAndDataPtr(const void* self, void** readerPtr, void** dataPtr)
{
    // Without a sequence the outputs are left unwritten, so callers should preset them.
    const Seq* s = S(self);
    if (s == nullptr)
        return;
    if (readerPtr != nullptr)
        *readerPtr = s->_readerPtr;
    if (dataPtr != nullptr)
        *dataPtr = s->_dataPtr;
}

void QNSeqErasedSetReaderAndDataPtr(void* self, void* readerPtr, void* dataPtr)
{
    Seq* s = S(self);
    if (s == nullptr)
        return;
    // The two pointers are only stored, never followed or freed here; clearing the sequence resets
    // them, ending a loan does not.
    s->_readerPtr = readerPtr;
    s->_dataPtr = dataPtr;
}

DDS_Boolean QNSeqErasedHasOwnership(const void* self) { return self != nullptr ? S(self)->_owned : DDS_BOOLEAN_FALSE; }

DDS_Boolean QNSeqErasedClear(void* self, QNSeqOps ops) { return b(clearSeq(S(self), ops)); }

DDS_Boolean QNSeqErasedFinalize(void* self, QNSeqOps ops)
{
    Seq* s = S(self);
    // Finalizing a sequence that is not live counts as done, so a second call is harmless.
    if (!isInit(s))
        return DDS_BOOLEAN_TRUE;
    // A loaned sequence also gets the final mark, but clearSeq then returns false and leaves the
    // lender's buffer alone.
    s->_sequenceInit = QNDDS_SEQUENCE_FINAL_MARK;
    return b(clearSeq(s, ops));
}

void QNSeqErasedShallowCopy(void* self, const void* other)
{
    // Copies the header alone, so both sequences point to the same buffers with the same ownership
    // flag; for an owned buffer only one of them may release it. What self held before is not
    // freed.
    if (self != nullptr && other != nullptr && self != other)
        memcpy(self, other, sizeof(Seq));
}

}  // extern "C"
