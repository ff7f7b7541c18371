// Wire codec and log form of sequence-number sets.
#include "SequenceNumberSet.h"

#include <string.h>

#include "MessageBlock.h"
#include "QNEndian.h"
#include "QNLog.h"

namespace {
// Rounds a bit count up to whole 32-bit words: 0 gives 0, 1 and 32 give 1, 33 gives 2, and the
// limit of 256 gives 8.
QN_UINT32 wordsOf(QN_UINT32 numBits)
{
    return (numBits + 31u) / 32u;
}
}  // namespace

QN_UINT32 SequenceNumberSetGetSize(const SequenceNumberSet* set)
{
    return 12u + 4u * wordsOf(set->m_numBits);
}

bool SequenceNumberSetSerialize(const SequenceNumberSet* set, MessageBlock* block, bool littleEndian)
{
    // Checked before anything is copied, because out has room for three header words plus eight
    // bitmap words. A set of exactly 256 bits fills it.
    if (set->m_numBits > SEQUENCENUMBERSET_MAX_BITS) {
        return false;
    }
    const bool swap = littleEndian != QNHostIsLittleEndian();
    const QN_UINT32 words = wordsOf(set->m_numBits);
    QN_UINT32 out[3 + 8];
    out[0] = static_cast<QN_UINT32>(set->m_base.high);
    out[1] = set->m_base.low;
    out[2] = set->m_numBits;
    // Copies just the words the bit count covers. For 40 bits that is two words, so 20 bytes go
    // out, the same size SequenceNumberSetGetSize reports; an empty set goes out as 12 bytes.
    memcpy(&out[3], set->m_bitMap, words * 4u);
    if (swap) {
        for (QN_UINT32 i = 0; i < 3 + words; ++i) {
            out[i] = SwitchEndian32(out[i]);
        }
    }
    return MessageBlockWriteData(block, out, (3 + words) * 4u) == 0;
}

bool SequenceNumberSetDeserialize(SequenceNumberSet* set, MessageBlock* block, bool littleEndian)
{
    const bool swap = littleEndian != QNHostIsLittleEndian();
    QN_UINT32 head[3];
    if (MessageBlockReadData(block, head, sizeof(head)) != 0) {
        return false;
    }
    if (swap) {
        for (QN_UINT32& v : head) {
            v = SwitchEndian32(v);
        }
    }
    set->m_base.high = static_cast<QN_INT32>(head[0]);
    set->m_base.low = head[1];
    set->m_numBits = head[2];
    // The count is usable only after the swap, and it must be checked before it sizes the read
    // into the eight-word m_bitMap. On this failure the 12 header bytes are already read and the
    // set's base and count overwritten.
    if (set->m_numBits > SEQUENCENUMBERSET_MAX_BITS) {
        return false;
    }
    const QN_UINT32 words = wordsOf(set->m_numBits);
    // An empty set has no bitmap on the wire, so nothing more is read. Bitmap words beyond the
    // count keep their earlier contents.
    if (words > 0 && MessageBlockReadData(block, set->m_bitMap, words * 4u) != 0) {
        return false;
    }
    if (swap) {
        for (QN_UINT32 i = 0; i < words; ++i) {
            set->m_bitMap[i] = SwitchEndian32(set->m_bitMap[i]);
        }
    }
    return true;
}

void SequenceNumberSetPrintData(const SequenceNumberSet* set)
{
    if (set == NULL) {
        return;
    }
    QNLogBeginLog(QNLOG_ERROR, __FILE__, __FUNCTION__, __LINE__, true);
    QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "m_base(%d %u)\n",
                   set->m_base.high, set->m_base.low);
    QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "m_numBits(%u)\n", set->m_numBits);
    QN_UINT32 words = wordsOf(set->m_numBits);
    // The count is not checked on this path, so the clamp keeps the loop inside m_bitMap.
    if (words > 8) {
        words = 8;
    }
    for (QN_UINT32 i = 0; i < words; ++i) {
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "m_bitMap[%u] = (%08x)", i,
                       set->m_bitMap[i]);
        if (i + 1 < words && i != 7) {
            QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "\n");
        }
    }
    QNLogEndLog();
}
