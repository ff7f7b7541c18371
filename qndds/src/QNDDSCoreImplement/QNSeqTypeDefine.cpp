// Property, binary-property and send-status sequences, and the raw codecs
// of char, octet, string and property sequences.
#include "QNSeqTypeDefine.h"

#include <string.h>

#include "MessageBlock.h"
#include "QNEndian.h"
#include "QNMemPool.h"
#include "QNRawCodec.h"
#include "QNSequenceImpl.h"

namespace {

using namespace rawcodec;

// Finds element i in whichever buffer form the sequence has, the contiguous one first. The
// discontiguous form stores pointers, so the result can be NULL even for a valid index. The index
// is not checked here; callers keep it below _length.
template <class Seq, class E>
const E* elementOf(const Seq* seq, QN_UINT32 i)
{
    if (seq->_contiguousBuffer != NULL) {
        return seq->_contiguousBuffer + i;
    }
    if (seq->_discontiguousBuffer != NULL) {
        return seq->_discontiguousBuffer[i];
    }
    return NULL;
}

// These overloads let the getByteSeq template reach the C function that belongs to its sequence
// type. The count n serves as both the new length and the required maximum.
inline bool ensureLength(DDS_CharSeq* s, QN_UINT32 n)
{
    return DDS_CharSeq_ensure_length(s, n, n);
}
inline bool ensureLength(DDS_OctetSeq* s, QN_UINT32 n)
{
    return DDS_OctetSeq_ensure_length(s, n, n);
}

// Writes a 32-bit count and then the raw bytes, with no padding behind them, so three octets
// follow their count as exactly three bytes. The count goes out before the buffers are looked at,
// so a false result can leave a count in the block with no data after it.
template <class Seq, class E>
bool putByteSeq(const Seq* seq, RawWriter& w)
{
    if (seq == NULL) {
        return false;
    }
    QN_UINT32 n = seq->_length;
    if (!w.putU32(n)) {
        return false;
    }
    if (n == 0) {
        return true;
    }
    if (seq->_contiguousBuffer != NULL) {
        return w.put(seq->_contiguousBuffer, n);
    }
    if (seq->_discontiguousBuffer != NULL) {
        for (QN_UINT32 i = 0; i < n; ++i) {
            // With a NULL entry there would be fewer bytes than the count already written
            // promises, so it fails the whole write.
            if (seq->_discontiguousBuffer[i] == NULL || !w.put(seq->_discontiguousBuffer[i], 1)) {
                return false;
            }
        }
        return true;
    }
    return false;
}

// Reads what putByteSeq wrote: the count first, then that many bytes in one go into the contiguous
// buffer.
template <class Seq>
bool getByteSeq(Seq* seq, RawReader& r)
{
    QN_UINT32 n = 0;
    if (seq == NULL || !r.getU32(&n)) {
        return false;
    }
    // The octets must be there before the sequence grows for them.
    if (n > QNDDS_BUILTIN_UNBOUNDED || n > r.remains() || !ensureLength(seq, n)) {
        return false;
    }
    // An empty sequence may have no buffer at all, so it must succeed before the buffer test
    // below.
    if (n == 0) {
        return true;
    }
    return seq->_contiguousBuffer != NULL && r.get(seq->_contiguousBuffer, n);
}

// The count goes in front of the entries; it is patched once the
// propagated entries are known. It must lie in the first block.
struct CountPlaceholder {
    MessageBlock* m_block;
    // Offset of the count from m_base, not a pointer.
    QN_UINT32 m_pos;
    // Taken from the writer, so that the patched count has the same byte order as the rest of the
    // message.
    bool m_swap;

    bool patch(QN_UINT32 count) const
    {
        if (m_swap) {
            count = SwitchEndian32(count);
        }
        // Written through memcpy because the position need not be aligned for a 32-bit store.
        memcpy(m_block->m_base + m_pos, &count, 4);
        return true;
    }
};

// Notes where the count will stand and writes a provisional one. All 4 bytes must fit in this
// block, since patch later writes straight to its memory: with m_maxSize 100 and m_wrPtr 98 only 2
// bytes are left and the call fails. Testing m_wrPtr against m_maxSize first keeps the subtraction
// from going below zero.
bool beginCount(MessageBlock* dst, RawWriter& w, QN_UINT32 initial, CountPlaceholder* ph)
{
    if (dst == NULL || dst->m_base == NULL || dst->m_wrPtr > dst->m_maxSize || dst->m_maxSize - dst->m_wrPtr < 4) {
        return false;
    }
    ph->m_block = dst;
    // Must be read before putU32 below writes the count.
    ph->m_pos = dst->m_wrPtr;
    ph->m_swap = w.m_swap;
    return w.putU32(initial);
}

// Copies a string into memory the caller must release with QNDealloc. NULL comes back both for a
// NULL text and for a failed allocation, so callers compare with the source to tell the two apart.
char* dupGlobal(const char* text)
{
    if (text == NULL) {
        return NULL;
    }
    size_t n = strlen(text) + 1;
    // The size is passed on as unsigned; a longer text would be cut to a smaller allocation than
    // the memcpy fills.
    if (n > UINT32_MAX) {
        return NULL;
    }
    char* copy = static_cast<char*>(QNMalloc(NULL, static_cast<unsigned>(n)));
    if (copy != NULL) {
        memcpy(copy, text, n);
    }
    return copy;
}

// The sequence family reads a copy's result as success; these functions
// report 0 for success.
DDS_Boolean propertyCopyElement(DDS_Property_t* dst, const DDS_Property_t* src, QNMemPool* pool)
{
    return PropertyCopy(dst, src, pool) == 0;
}
DDS_Boolean binaryPropertyCopyElement(DDS_BinaryProperty_t* dst, const DDS_BinaryProperty_t* src, QNMemPool* pool)
{
    return BinaryPropertyCopy(dst, src, pool) == 0;
}
DDS_Boolean sendStatusCopyElement(DDS_PublicationSendStatus* dst, const DDS_PublicationSendStatus* src,
                                  QNMemPool* pool)
{
    return PublicationSendStatusCopy(dst, src, pool) == 0;
}

}  // namespace

/* --------------------------------------------------------- element functions */

QN_INT32 PropertyInitialize(DDS_Property_t* ele, QNMemPool*, DDS_Boolean)
{
    // Overwrites the fields without releasing anything, so an element that owns strings has to go
    // through PropertyFinalize first.
    if (ele == NULL) {
        return -1;
    }
    ele->name = NULL;
    ele->value = NULL;
    ele->propagate = 0;
    ele->owned = 0;
    return 0;
}

QN_INT32 PropertyFinalize(DDS_Property_t* ele, QNMemPool*, DDS_Boolean)
{
    if (ele == NULL) {
        return -1;
    }
    // Strings that are not owned are only forgotten, never freed. As the flag and the pointers are
    // cleared, finalizing twice does no harm.
    if (ele->owned) {
        QNDealloc(NULL, ele->name);
        QNDealloc(NULL, ele->value);
        ele->owned = 0;
    }
    ele->name = NULL;
    ele->value = NULL;
    ele->propagate = 0;
    return 0;
}

// Both copies are made before the old strings go, so a failed copy leaves
// the destination as it was.
QN_INT32 PropertyCopy(DDS_Property_t* dst, const DDS_Property_t* src, QNMemPool*)
{
    if (dst == NULL || src == NULL) {
        return -1;
    }
    // Copying an element onto itself keeps its strings and its owned flag as they are.
    if (dst == src) {
        return 0;
    }
    char* name = dupGlobal(src->name);
    char* value = dupGlobal(src->value);
    // A NULL string in the source is legal and stays NULL; only a missing copy of an existing
    // string counts as failure. The copy that did succeed must be released here, as nothing else
    // refers to it.
    if ((src->name != NULL && name == NULL) || (src->value != NULL && value == NULL)) {
        QNDealloc(NULL, name);
        QNDealloc(NULL, value);
        return -1;
    }
    if (dst->owned) {
        QNDealloc(NULL, dst->name);
        QNDealloc(NULL, dst->value);
    }
    dst->name = name;
    dst->value = value;
    dst->propagate = src->propagate;
    // Both strings are now private copies, even if the source merely borrowed its own.
    dst->owned = 1;
    return 0;
}

// Like PropertyInitialize it releases nothing. The value is a sequence of its own and has to be
// initialized before it can be grown or copied into.
QN_INT32 BinaryPropertyInitialize(DDS_BinaryProperty_t* ele, QNMemPool*, DDS_Boolean)
{
    if (ele == NULL) {
        return -1;
    }
    ele->name = NULL;
    DDS_OctetSeq_initialize(&ele->value);
    ele->propagate = 0;
    ele->owned = 0;
    return 0;
}

QN_INT32 BinaryPropertyFinalize(DDS_BinaryProperty_t* ele, QNMemPool*, DDS_Boolean)
{
    if (ele == NULL) {
        return -1;
    }
    // The owned flag covers the name alone; the value sequence keeps track of its own buffer and
    // is finalized in either case.
    if (ele->owned) {
        QNDealloc(NULL, ele->name);
    }
    ele->name = NULL;
    DDS_OctetSeq_finalize(&ele->value);
    ele->propagate = 0;
    ele->owned = 0;
    return 0;
}

// The name is duplicated first, so running out of memory there leaves the destination untouched.
// If the value copy fails afterwards, -1 is returned with the new name and flags already in place.
QN_INT32 BinaryPropertyCopy(DDS_BinaryProperty_t* dst, const DDS_BinaryProperty_t* src, QNMemPool*)
{
    if (dst == NULL || src == NULL) {
        return -1;
    }
    if (dst == src) {
        return 0;
    }
    char* name = dupGlobal(src->name);
    if (src->name != NULL && name == NULL) {
        return -1;
    }
    if (dst->owned) {
        QNDealloc(NULL, dst->name);
    }
    dst->name = name;
    dst->propagate = src->propagate;
    dst->owned = 1;
    // A value that could not be copied is reported, not passed off as done.
    return DDS_OctetSeq_copy(&dst->value, &src->value) == NULL ? -1 : 0;
}

QN_INT32 PublicationSendStatusInitialize(DDS_PublicationSendStatus* ele, QNMemPool*, DDS_Boolean)
{
    if (ele == NULL) {
        return -1;
    }
    memset(&ele->subscription_handle, 0, sizeof(ele->subscription_handle));
    DDS_PublicationSendLocatorSeq_initialize(&ele->send_locators);
    return 0;
}

QN_INT32 PublicationSendStatusFinalize(DDS_PublicationSendStatus* ele, QNMemPool*, DDS_Boolean)
{
    if (ele == NULL) {
        return -1;
    }
    memset(&ele->subscription_handle, 0, sizeof(ele->subscription_handle));
    DDS_PublicationSendLocatorSeq_finalize(&ele->send_locators);
    return 0;
}

// Returns 0 or -1. The handle is assigned before the locators are copied, so after a failed
// locator copy the destination already carries the source's handle.
QN_INT32 PublicationSendStatusCopy(DDS_PublicationSendStatus* dst, const DDS_PublicationSendStatus* src, QNMemPool*)
{
    if (dst == NULL || src == NULL) {
        return -1;
    }
    if (dst == src) {
        return 0;
    }
    dst->subscription_handle = src->subscription_handle;
    return DDS_PublicationSendLocatorSeq_copy(&dst->send_locators, &src->send_locators) == NULL ? -1 : 0;
}

/* ------------------------------------------------------------------ codecs */

DDS_Boolean QNINT8SeqSerialize(const DDS_CharSeq* seq, MessageBlock* dst, DDS_Boolean littleEndian)
{
    RawWriter w(dst, littleEndian);
    return putByteSeq<DDS_CharSeq, DDS_Char>(seq, w);
}

DDS_Boolean QNINT8SeqDeserialize(DDS_CharSeq* seq, MessageBlock* src, DDS_Boolean littleEndian)
{
    RawReader r(src, littleEndian);
    return getByteSeq(seq, r);
}

// Octets use the same wire form as chars, a count and then the bytes; only the sequence type
// differs.
DDS_Boolean QNUINT8SeqSerialize(const DDS_OctetSeq* seq, MessageBlock* dst, DDS_Boolean littleEndian)
{
    RawWriter w(dst, littleEndian);
    return putByteSeq<DDS_OctetSeq, DDS_Octet>(seq, w);
}

DDS_Boolean QNUINT8SeqDeserialize(DDS_OctetSeq* seq, MessageBlock* src, DDS_Boolean littleEndian)
{
    RawReader r(src, littleEndian);
    return getByteSeq(seq, r);
}

// A sequence with neither buffer holds no element and goes out as count 0.
DDS_Boolean QNStringSeqSerialize(const DDS_StringSeq* seq, MessageBlock* dst, DDS_Boolean littleEndian)
{
    if (seq == NULL) {
        return false;
    }
    RawWriter w(dst, littleEndian);
    const bool hasBuffer = seq->_contiguousBuffer != NULL || seq->_discontiguousBuffer != NULL;
    const QN_UINT32 n = hasBuffer ? seq->_length : 0;
    if (!w.putU32(n)) {
        return false;
    }
    for (QN_UINT32 i = 0; i < n; ++i) {
        // A missing element is still written, as a NULL text, because the count in front already
        // includes it.
        const DDS_String* e = elementOf<DDS_StringSeq, DDS_String>(seq, i);
        // Padding goes in front of each text and not behind it, so nothing is added after the last
        // one. QNStringSeqGetSerializeSize has to follow the same order.
        if (!w.pad() || !w.putText(e == NULL ? NULL : *e)) {
            return false;
        }
    }
    return true;
}

// Reads the count, sizes the sequence once, then fills it element by element. With 40 bytes
// remaining a count above 10 is refused before anything is allocated. A failure further on leaves
// the sequence at its new length with only the first elements read.
DDS_Boolean QNStringSeqDeserialize(DDS_StringSeq* seq, MessageBlock* src, DDS_Boolean littleEndian)
{
    RawReader r(src, littleEndian);
    QN_UINT32 n = 0;
    // Every element takes at least its 4-byte length.
    if (seq == NULL || !r.getU32(&n) || n > r.remains() / 4 || !DDS_StringSeq_ensure_length(seq, n, n)) {
        return false;
    }
    for (QN_UINT32 i = 0; i < n; ++i) {
        if (!r.skipPad()) {
            return false;
        }
        char* text = r.getText();
        if (text == NULL) {
            return false;
        }
        DDS_String element = text;
        const bool stored = DDS_StringSeq_set(seq, i, &element);
        // The temporary text is released whether or not the set succeeded, so the sequence must
        // hold its own copy and not this pointer.
        QNDealloc(NULL, text);
        if (!stored) {
            return false;
        }
    }
    return true;
}

// Must add up the bytes the way QNStringSeqSerialize writes them. For two texts with wire lengths
// 3 and 5 the size goes from 4 to 4+4+3 = 11, is rounded up to 12, and ends at 12+4+5 = 21. A
// sequence without buffers takes just the count.
QN_UINT32 QNStringSeqGetSerializeSize(const DDS_StringSeq* seq)
{
    if (seq == NULL || (seq->_contiguousBuffer == NULL && seq->_discontiguousBuffer == NULL)) {
        return 4;
    }
    QN_UINT32 size = 4;
    for (QN_UINT32 i = 0; i < seq->_length; ++i) {
        const DDS_String* e = elementOf<DDS_StringSeq, DDS_String>(seq, i);
        size = align4(size) + 4 + wireTextLength(e == NULL ? NULL : *e);
    }
    return size;
}

// Writes only the properties marked propagate. Their number is not known up front, so the full
// length is written first and replaced at the end: of three properties with two propagated, the
// count starts as 3 and is patched to 2. When an entry fails, the provisional count stays in the
// block.
DDS_Boolean PropertySeqSerialize(const DDS_PropertySeq* seq, MessageBlock* dst, DDS_Boolean littleEndian)
{
    if (seq == NULL) {
        return false;
    }
    RawWriter w(dst, littleEndian);
    CountPlaceholder ph;
    if (!beginCount(dst, w, seq->_length, &ph)) {
        return false;
    }
    QN_UINT32 count = 0;
    for (QN_UINT32 i = 0; i < seq->_length; ++i) {
        const DDS_Property_t* e = DDS_PropertySeq_get_reference(seq, i);
        // A skipped entry leaves no trace in the message, not even padding.
        if (e == NULL || !e->propagate) {
            continue;
        }
        if (!w.pad() || !w.putText(e->name) || !w.pad() || !w.putText(e->value)) {
            return false;
        }
        ++count;
    }
    return ph.patch(count);
}

// Fills the sequence with name and value pairs in the order PropertySeqSerialize writes them. With
// 24 bytes remaining at most 3 entries are accepted, which keeps a bogus count from causing a
// large allocation.
DDS_Boolean PropertySeqDeserialize(DDS_PropertySeq* seq, MessageBlock* src, DDS_Boolean littleEndian)
{
    RawReader r(src, littleEndian);
    QN_UINT32 n = 0;
    // Every entry takes at least its two 4-byte lengths.
    if (seq == NULL || !r.getU32(&n) || n > r.remains() / 8 || !DDS_PropertySeq_ensure_length(seq, n, n)) {
        return false;
    }
    for (QN_UINT32 i = 0; i < n; ++i) {
        DDS_Property_t* e = DDS_PropertySeq_get_reference(seq, i);
        if (e == NULL) {
            continue;
        }
        if (!r.skipPad()) {
            return false;
        }
        // The sequence may be reused and its elements may still own strings; those are released
        // before the pointers are overwritten.
        PropertyFinalize(e, NULL, 0);
        PropertyInitialize(e, NULL, 0);
        e->name = r.getText();
        if (e->name == NULL) {
            return false;
        }
        e->owned = 1;  // from here the element frees what it holds
        if (!r.skipPad()) {
            return false;
        }
        e->value = r.getText();
        if (e->value == NULL) {
            return false;
        }
    }
    return true;
}

// Has to apply the same propagate test and the same alignment as PropertySeqSerialize. One entry
// with wire lengths 5 and 2 gives 4+4+5 = 13, rounded up to 16, then 16+4+2 = 22.
QN_UINT32 PropertySeqGetSerializeSize(const DDS_PropertySeq* seq)
{
    QN_UINT32 size = 4;
    if (seq == NULL) {
        return size;
    }
    for (QN_UINT32 i = 0; i < seq->_length; ++i) {
        const DDS_Property_t* e = DDS_PropertySeq_get_reference(seq, i);
        if (e == NULL || !e->propagate) {
            continue;
        }
        size = align4(size) + 4 + wireTextLength(e->name);
        size = align4(size) + 4 + wireTextLength(e->value);
    }
    return size;
}

// Works like PropertySeqSerialize with a provisional count, except that the value goes out as a
// counted run of octets, which may contain zero bytes.
DDS_Boolean BinaryPropertySeqSerialize(const DDS_BinaryPropertySeq* seq, MessageBlock* dst,
                                       DDS_Boolean littleEndian)
{
    if (seq == NULL) {
        return false;
    }
    RawWriter w(dst, littleEndian);
    CountPlaceholder ph;
    if (!beginCount(dst, w, seq->_length, &ph)) {
        return false;
    }
    QN_UINT32 count = 0;
    for (QN_UINT32 i = 0; i < seq->_length; ++i) {
        const DDS_BinaryProperty_t* e = DDS_BinaryPropertySeq_get_reference(seq, i);
        if (e == NULL || !e->propagate) {
            continue;
        }
        // The second pad puts the value's count on a 4-byte boundary, where the deserializer's
        // skipPad expects it.
        if (!w.pad() || !w.putText(e->name) || !w.pad() || !putByteSeq<DDS_OctetSeq, DDS_Octet>(&e->value, w)) {
            return false;
        }
        ++count;
    }
    return ph.patch(count);
}

DDS_Boolean BinaryPropertySeqDeserialize(DDS_BinaryPropertySeq* seq, MessageBlock* src, DDS_Boolean littleEndian)
{
    RawReader r(src, littleEndian);
    QN_UINT32 n = 0;
    // The 8 bytes are the least an entry can take: the length of its name and the count of its
    // value.
    if (seq == NULL || !r.getU32(&n) || n > r.remains() / 8 || !DDS_BinaryPropertySeq_ensure_length(seq, n, n)) {
        return false;
    }
    for (QN_UINT32 i = 0; i < n; ++i) {
        DDS_BinaryProperty_t* e = DDS_BinaryPropertySeq_get_reference(seq, i);
        if (e == NULL || !r.skipPad()) {
            return false;
        }
        // Finalizing releases what a reused element held. Initializing has to follow, because
        // getByteSeq below grows the value and needs a live sequence.
        BinaryPropertyFinalize(e, NULL, 0);
        BinaryPropertyInitialize(e, NULL, 0);
        e->name = r.getText();
        if (e->name == NULL) {
            return false;
        }
        // Set before the value is read, so that the name is released with the element even if the
        // value turns out to be cut short.
        e->owned = 1;
        if (!r.skipPad() || !getByteSeq(&e->value, r)) {
            return false;
        }
        // The sender leaves out entries that are not propagated, so each entry that arrives was
        // marked. The mark is set only once the value is complete.
        e->propagate = 1;
    }
    return true;
}

// Mirrors BinaryPropertySeqSerialize. A name of wire length 6 with a 3-octet value gives 4+4+6 =
// 14, rounded up to 16, then 16+4+3 = 23.
QN_UINT32 BinaryPropertySeqGetSerializeSize(const DDS_BinaryPropertySeq* seq)
{
    QN_UINT32 size = 4;
    if (seq == NULL) {
        return size;
    }
    for (QN_UINT32 i = 0; i < seq->_length; ++i) {
        const DDS_BinaryProperty_t* e = DDS_BinaryPropertySeq_get_reference(seq, i);
        if (e == NULL || !e->propagate) {
            continue;
        }
        size = align4(size) + 4 + wireTextLength(e->name);
        size = align4(size) + 4 + e->value._length;
    }
    return size;
}

/* ---------------------------------------------------------------- sequences */

QNDDS_SEQUENCE_DEFINE_ELEMENT(DDS_PropertySeq, DDS_Property_t, PropertyInitialize, propertyCopyElement,
                              PropertyFinalize)
QNDDS_SEQUENCE_DEFINE_ELEMENT(DDS_BinaryPropertySeq, DDS_BinaryProperty_t, BinaryPropertyInitialize,
                              binaryPropertyCopyElement, BinaryPropertyFinalize)
QNDDS_SEQUENCE_DEFINE_BYTES(DDS_PublicationSendLocatorSeq, DDS_PublicationSendLocator)
QNDDS_SEQUENCE_DEFINE_ELEMENT(DDS_PublicationSendStatusSeq, DDS_PublicationSendStatus,
                              PublicationSendStatusInitialize, sendStatusCopyElement, PublicationSendStatusFinalize)
