// Wire codec and log form of fragment-number sets.
#include "FragmentNumberSet.h"

#include <string.h>

#include "MessageBlock.h"
#include "QNEndian.h"
#include "QNLog.h"

namespace {
QN_UINT32 wordsOf(QN_UINT32 numBits)
{
    return (numBits + 31u) / 32u;
}
}  // namespace

QN_UINT32 FragmentNumberSetGetSize(const FragmentNumberSet* set)
{
    return 8u + 4u * wordsOf(set->m_numBits);
}

QN_INT32 FragmentNumberSetSerialize(const FragmentNumberSet* set, MessageBlock* block, bool littleEndian)
{
    if (set->m_numBits > FRAGMENTNUMBERSET_MAX_BITS) {
        return -1;
    }
    const bool swap = littleEndian != QNHostIsLittleEndian();
    const QN_UINT32 words = wordsOf(set->m_numBits);
    QN_UINT32 out[2 + 8];
    out[0] = set->m_base;
    out[1] = set->m_numBits;
    memcpy(&out[2], set->m_bitMap, words * 4u);
    if (swap) {
        for (QN_UINT32 i = 0; i < 2 + words; ++i) {
            out[i] = SwitchEndian32(out[i]);
        }
    }
    const QN_UINT32 length = (2 + words) * 4u;
    if (MessageBlockWriteData(block, out, length) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "serialilize fragment number set failed(%d %d %d).", (int)block->m_wrPtr,
                  (int)MessageBlockCapacity(block), (int)length);
        return -1;
    }
    return 0;
}

QN_INT32 FragmentNumberSetDeserialize(FragmentNumberSet* set, MessageBlock* block, bool littleEndian)
{
    const bool swap = littleEndian != QNHostIsLittleEndian();
    QN_UINT32 head[2];
    if (MessageBlockReadData(block, head, sizeof(head)) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize fragment header failed(%d %d).", (int)block->m_rdPtr,
                  (int)MessageBlockCapacity(block));
        return -1;
    }
    if (swap) {
        head[0] = SwitchEndian32(head[0]);
        head[1] = SwitchEndian32(head[1]);
    }
    set->m_base = head[0];
    set->m_numBits = head[1];
    if (set->m_numBits > FRAGMENTNUMBERSET_MAX_BITS) {
        return -2;
    }
    const QN_UINT32 words = wordsOf(set->m_numBits);
    if (words > 0 && MessageBlockReadData(block, set->m_bitMap, words * 4u) != 0) {
        QNDDS_LOG(QNLOG_ERROR, "deserialize fragment bit map failed(%d %d).", (int)block->m_rdPtr,
                  (int)MessageBlockCapacity(block));
        return -2;
    }
    if (swap) {
        for (QN_UINT32 i = 0; i < words; ++i) {
            set->m_bitMap[i] = SwitchEndian32(set->m_bitMap[i]);
        }
    }
    return 0;
}

void FragmentNumberSetPrintData(const FragmentNumberSet* set)
{
    if (set == NULL) {
        return;
    }
    QNLogBeginLog(QNLOG_ERROR, __FILE__, __FUNCTION__, __LINE__, true);
    QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "m_base(%d)\n", (int)set->m_base);
    QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "m_numBits(%u)\n", set->m_numBits);
    QN_UINT32 words = wordsOf(set->m_numBits);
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
