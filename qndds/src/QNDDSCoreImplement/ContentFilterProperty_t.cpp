// Content-filter property codec.
#include "ContentFilterProperty_t.h"

#include <string.h>

#include "QNLog.h"
#include "QNMemPool.h"
#include "QNRawCodec.h"
#include "QNSeqTypeDefine.h"

// Converts a filter property between its struct and a byte block: four texts, each a 32-bit
// length, the bytes with their NUL and padding, followed by the string sequence of expression
// parameters. The size, write and read entry points visit the fields in the same order, and a
// change to one has to be made in all three. Writing and reading stop at the first failure and
// return a negative code that narrows down the field and the step.
const char* const QN_FILTER_CLASSNAME = "DDSSQL";

namespace {

using namespace rawcodec;

QN_UINT32 pad4(QN_UINT32 n)
{
    return align4(n) - n;
}

QN_INT32 wrPos(const MessageBlock* b)
{
    return b == NULL ? 0 : (QN_INT32)b->m_wrPtr;
}
QN_INT32 rdPos(const MessageBlock* b)
{
    return b == NULL ? 0 : (QN_INT32)b->m_rdPtr;
}
QN_INT32 cap(const MessageBlock* b)
{
    return b == NULL ? 0 : (QN_INT32)b->m_maxSize;
}

// One text field: its length, its bytes and NUL, then padding; codes
// base, base - 1, base - 2.
QN_INT32 writeText(RawWriter& w, const char* text, QN_INT32 base, const char* what)
{
    const QN_UINT32 n = wireTextLength(text);
    if (!w.putU32(n)) {
        QNDDS_LOG(QNLOG_ERROR, "serialize length falied(%d, %d).", wrPos(w.m_block), cap(w.m_block));
        return base;
    }
    // A null text goes out as a single NUL byte, so it reads back as an empty string and not as
    // null.
    if (!(text == NULL ? w.put(kZeros, 1) : w.put(text, n))) {
        QNDDS_LOG(QNLOG_ERROR, what, wrPos(w.m_block), cap(w.m_block), (QN_INT32)n);
        return base - 1;
    }
    if (!w.pad()) {
        QNDDS_LOG(QNLOG_ERROR, "serialize align falied(%d, %d).", wrPos(w.m_block), cap(w.m_block));
        return base - 2;
    }
    return 0;
}

// Log formats for one field. mallocMessage is given one integer and textMessage three, so their
// placeholders have to match.
struct TextStep {
    const char* mallocMessage;
    const char* textMessage;
};

// Codes base (length), base - 1 (memory), base - 2 (text), base - 3 (padding).
QN_INT32 readText(RawReader& r, char** out, QN_INT32 base, const TextStep& step)
{
    QN_UINT32 n = 0;
    // A length of zero is refused because even an empty text carries its NUL. A length above the
    // bytes left is refused before memory is requested, so a corrupt length cannot cause a huge
    // allocation.
    if (!r.getU32(&n) || n == 0 || n > r.remains()) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize length falied(%d, %d).", rdPos(r.m_block), cap(r.m_block));
        return base;
    }
    char* text = static_cast<char*>(QNMalloc(NULL, n));
    if (text == NULL) {
        QNDDS_LOG(QNLOG_ERROR, step.mallocMessage, (QN_INT32)n);
        return base - 1;
    }
    // The last byte must be the NUL, or the result could not be used as a C string. *out is not
    // set yet, so the buffer is freed here.
    if (!r.get(text, n) || text[n - 1] != '\0') {
        QNDDS_LOG(QNLOG_ERROR, step.textMessage, rdPos(r.m_block), cap(r.m_block), (QN_INT32)n);
        QNDealloc(NULL, text);
        return base - 2;
    }
    *out = text;
    // *out already holds the text, so after bad padding the caller's clean-up frees it; freeing it
    // here as well would be a double free.
    if (!r.skipPad()) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize align falied(%d, %d).", rdPos(r.m_block), cap(r.m_block));
        return base - 3;
    }
    return 0;
}

}  // namespace

QN_UINT32 ContentFilterPropertyGetSerializeSize(const DDS_ContentFilterProperty_t* self)
{
    if (self == NULL) {
        return 0;
    }
    const char* texts[4] = {self->contentFilteredTopicName, self->relatedTopicName, self->filterClassName,
                            self->filterExpression};
    QN_UINT32 size = 0;
    for (const char* t : texts) {
        // The length counts the NUL: "Square" takes 4 + 7 = 11 bytes and is padded to 12, where
        // the next length starts.
        size += 4 + wireTextLength(t);
        size += pad4(size);
    }
    return size + QNStringSeqGetSerializeSize(&self->expressionParameters);
}

QN_INT32 ContentFilterPropertySerialize(const DDS_ContentFilterProperty_t* self, MessageBlock* dst,
                                        bool littleEndian)
{
    if (self == NULL || dst == NULL) {
        return -1;
    }
    RawWriter w(dst, littleEndian);
    QN_INT32 r = writeText(w, self->contentFilteredTopicName, -1, "serialize topic name falied(%d, %d, %d).");
    if (r == 0) {
        // Each text has three codes of its own: -1 to -3, -4 to -6, -7 to -9 and -10 to -12, which
        // leaves -13 for the sequence.
        r = writeText(w, self->relatedTopicName, -4, "serialize related topic name falied(%d, %d, %d).");
    }
    if (r == 0) {
        r = writeText(w, self->filterClassName, -7, "serialize filter class name falied(%d, %d, %d).");
    }
    if (r == 0) {
        r = writeText(w, self->filterExpression, -10, "serialize filter expression falied(%d, %d, %d).");
    }
    if (r == 0 && !QNStringSeqSerialize(&self->expressionParameters, dst, littleEndian)) {
        QNDDS_LOG(QNLOG_ERROR, "serialize expression Parameters falied(%d, %d).", wrPos(dst), cap(dst));
        r = -13;
    }
    return r;
}

QN_INT32 ContentFilterPropertyDeserialize(DDS_ContentFilterProperty_t* self, MessageBlock* src, bool littleEndian)
{
    // Text pointers already in self are overwritten below without being freed, so the struct must
    // not own texts on entry.
    if (self == NULL || src == NULL) {
        return -1;
    }
    static const TextStep steps[4] = {
        {"malloc for contentfiltertopicname failed.(%d)", "deserialize contentfiteredtopicname falied(%d, %d, %d)."},
        {"malloc for relatedtopicname failed.(%d)", "deserialize relatedtopicname falied(%d, %d, %d)."},
        {"malloc for filterclassname failed.(%d)", "deserialize filterclassname falied(%d, %d, %d)."},
        {"malloc for filterexpression failed.(%d)", "deserialize fiterexpression falied(%d, %d, %d)."}};
    char** fields[4] = {&self->contentFilteredTopicName, &self->relatedTopicName, &self->filterClassName,
                        &self->filterExpression};
    // Clearing the pointers first lets the clean-up loop run over fields that were not reached.
    for (char** f : fields) {
        *f = NULL;
    }
    RawReader r(src, littleEndian);
    QN_INT32 result = 0;
    for (int i = 0; i < 4 && result == 0; ++i) {
        // Codes step by four: filterClassName (i = 2) has base -9, so a failed allocation gives
        // -10 and bad padding -12.
        result = readText(r, fields[i], -1 - 4 * i, steps[i]);
    }
    if (result == 0 && !QNStringSeqDeserialize(&self->expressionParameters, src, littleEndian)) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize expression parameter falied(%d, %d).", rdPos(src), cap(src));
        result = -17;
    }
    if (result != 0) {
        for (char** f : fields) {
            QNDealloc(NULL, *f);
            *f = NULL;
        }
    }
    return result;
}
