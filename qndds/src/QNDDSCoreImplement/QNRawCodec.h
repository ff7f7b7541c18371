#ifndef QNDDS_QNRAWCODEC_H
#define QNDDS_QNRAWCODEC_H
/* The checked raw reader and writer of the parameter-value codecs: 32-bit
 * numbers in the asked byte order, texts with their length and NUL, and
 * padding counted from the codec's first byte. */
#include <string.h>

#include "MessageBlock.h"
#include "QNEndian.h"
#include "QNMemPool.h"
#include "QNBuiltinTypes.h"

namespace rawcodec {

const QN_INT8 kZeros[4] = {0, 0, 0, 0};

inline QN_UINT32 align4(QN_UINT32 n)
{
    return (n + 3u) & ~3u;
}

// Text length as written by the codecs: characters plus NUL; a null text
// goes out as the empty text so that the peer can read it back.
inline QN_UINT32 wireTextLength(const char* text)
{
    return text == NULL ? 1u : static_cast<QN_UINT32>(strlen(text) + 1);
}

// Writes at the block's position; padding counts from the codec's first byte.
struct RawWriter {
    MessageBlock* m_block;
    QN_UINT32 m_written;
    bool m_swap;

    RawWriter(MessageBlock* block, DDS_Boolean littleEndian)
        : m_block(block), m_written(0), m_swap((littleEndian != 0) != QNHostIsLittleEndian())
    {
    }
    bool put(const void* p, QN_UINT32 n)
    {
        if (n == 0) {
            return true;
        }
        if (MessageBlockWriteData(m_block, p, n) != 0) {
            return false;
        }
        m_written += n;
        return true;
    }
    bool putU32(QN_UINT32 v)
    {
        if (m_swap) {
            v = SwitchEndian32(v);
        }
        return put(&v, 4);
    }
    bool pad() { return put(kZeros, align4(m_written) - m_written); }
    bool putText(const char* text)
    {
        QN_UINT32 n = wireTextLength(text);
        if (!putU32(n)) {
            return false;
        }
        return text == NULL ? put(kZeros, 1) : put(text, n);
    }
};

struct RawReader {
    MessageBlock* m_block;
    QN_UINT32 m_read;
    bool m_swap;

    RawReader(MessageBlock* block, DDS_Boolean littleEndian)
        : m_block(block), m_read(0), m_swap((littleEndian != 0) != QNHostIsLittleEndian())
    {
    }
    QN_UINT32 remains() const { return MessageBlockTotalLength(m_block); }
    bool get(void* p, QN_UINT32 n)
    {
        if (n == 0) {
            return true;
        }
        if (n > remains() || MessageBlockReadData(m_block, p, n) != 0) {
            return false;
        }
        m_read += n;
        return true;
    }
    bool getU32(QN_UINT32* v)
    {
        if (!get(v, 4)) {
            return false;
        }
        if (m_swap) {
            *v = SwitchEndian32(*v);
        }
        return true;
    }
    bool skipPad() { return get(NULL, align4(m_read) - m_read); }
    // A text of the stated length from the global pool; it must be there
    // and end in its NUL.
    char* getText()
    {
        QN_UINT32 n = 0;
        if (!getU32(&n) || n == 0 || n > QNDDS_BUILTIN_UNBOUNDED || n > remains()) {
            return NULL;
        }
        char* text = static_cast<char*>(QNMalloc(NULL, n));
        if (text == NULL) {
            return NULL;
        }
        if (!get(text, n) || text[n - 1] != '\0') {
            QNDealloc(NULL, text);
            return NULL;
        }
        return text;
    }
};

}  // namespace rawcodec

#endif /* QNDDS_QNRAWCODEC_H */
