#ifndef QNDDS_RTPSCODECSUPPORT_H
#define QNDDS_RTPSCODECSUPPORT_H
/* What every submessage codec shares: the E-flag byte-order rule, the swaps
 * of composite fields and the lines of a dump record. */
#include <string.h>

#include "Guid_t.h"
#include "MessageBlock.h"
#include "QNEndian.h"
#include "QNLog.h"
#include "SequenceNumberFacility.h"
#include "SubmessageHeader.h"

/* Limits a chain to its next `limit` unread bytes while it lives, so that a
 * decoder reads nothing past its own submessage; restored on leaving. */
class ChainWindow {
public:
    ChainWindow(MessageBlock* first, QN_UINT32 limit) : m_cut(NULL), m_wrPtr(0), m_cont(NULL)
    {
        QN_UINT32 left = limit;
        for (MessageBlock* b = first; b != NULL; b = b->m_cont) {
            const QN_UINT32 unread = b->m_wrPtr > b->m_rdPtr ? b->m_wrPtr - b->m_rdPtr : 0;
            if (unread > left || (unread == left && b->m_cont != NULL)) {
                m_cut = b;
                m_wrPtr = b->m_wrPtr;
                m_cont = b->m_cont;
                b->m_wrPtr = b->m_rdPtr + left;
                b->m_cont = NULL;
                return;
            }
            left -= unread;
        }
    }
    ~ChainWindow()
    {
        if (m_cut != NULL) {
            m_cut->m_wrPtr = m_wrPtr;
            m_cut->m_cont = m_cont;
        }
    }
    ChainWindow(const ChainWindow&) = delete;
    ChainWindow& operator=(const ChainWindow&) = delete;

private:
    MessageBlock* m_cut;
    QN_UINT32 m_wrPtr;
    MessageBlock* m_cont;
};

/* E (0x01) set means little-endian; fields are swapped when it differs from the host. */
inline bool SubmessageNeedSwap(QN_UINT8 flags)
{
    return ((flags & 0x01) != 0) != QNHostIsLittleEndian();
}

inline void SwapField16(QN_UINT16* v)
{
    *v = SwitchEndian16(*v);
}

inline void SwapField32(QN_UINT32* v)
{
    *v = SwitchEndian32(*v);
}

inline void SwapFieldS32(QN_INT32* v)
{
    *v = (QN_INT32)SwitchEndian32((QN_UINT32)*v);
}

inline void SwapSequenceNumber(DDS_SequenceNumber_t* sn)
{
    SwapFieldS32(&sn->high);
    SwapField32(&sn->low);
}

/* The byte `offset` bytes past the chain's read position, without reading it. */
inline bool PeekChainByte(const MessageBlock* src, QN_UINT32 offset, QN_UINT8* out)
{
    for (const MessageBlock* b = src; b != NULL; b = b->m_cont) {
        QN_UINT32 unread = b->m_wrPtr - b->m_rdPtr;
        if (offset < unread) {
            *out = (QN_UINT8)b->m_base[b->m_rdPtr + offset];
            return true;
        }
        offset -= unread;
    }
    return false;
}

/* Positions named in codec failure messages. */
inline int BlockWritePos(const MessageBlock* b)
{
    return b == NULL ? 0 : (int)b->m_wrPtr;
}
inline int BlockWriteSize(const MessageBlock* b)
{
    return b == NULL ? 0 : (int)b->m_maxSize;
}
inline int BlockReadPos(const MessageBlock* b)
{
    return b == NULL ? 0 : (int)b->m_rdPtr;
}
inline int BlockReadSize(const MessageBlock* b)
{
    return b == NULL ? 0 : (int)b->m_wrPtr;
}

/* One line of a dump; a dump is bracketed by QNLogBeginLog / QNLogEndLog. */
#define RTPS_DUMP_LINE(...) QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, __VA_ARGS__)
#define RTPS_DUMP_BEGIN() QNLogBeginLog(QNLOG_ERROR, __FILE__, __FUNCTION__, __LINE__, false)
#define RTPS_DUMP_END() QNLogEndLog()

/* The three header lines that open every submessage dump. */
void SubmessageHeaderDump(const SubmessageHeader* header);

/* The lines of DATA and DATA_FRAG from the extra flags to the writer sequence number. */
void DataFixedPartDump(const QN_UINT8 extraFlags[2], QN_UINT16 octetsToInlineQos, const EntityId_t* readerId,
                       const EntityId_t* writerId, const DDS_SequenceNumber_t* writerSN);
/* "m_readerId(%08x)" and "m_writerId(%08x)". */
void EntityIdsDump(const EntityId_t* readerId, const EntityId_t* writerId);

#endif /* QNDDS_RTPSCODECSUPPORT_H */
