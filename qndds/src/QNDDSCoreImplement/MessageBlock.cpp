/*
 * Moves bytes through chains of blocks linked by m_cont, each with its own read and write offset
 * into m_base. Writes fill the free tail of one block and go on in the next, and reads consume in
 * the same order. Both check the whole chain first, so a refused call changes no offset. The rule
 * m_rdPtr <= m_wrPtr <= m_maxSize has to hold, because free and unread counts are unsigned
 * differences. A transfer refused for lack of room or data is logged with a hex dump. Tear-down
 * takes two calls: buffers first, then blocks.
 */
#include "MessageBlock.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "QNLog.h"
#include "QNMemPool.h"

namespace {

// The logger keeps at most this many characters of one record, so a dump
// stops once it has produced that much.
const QN_UINT32 kMaxDumpChars = 16384;

inline QN_UINT32 unreadOf(const MessageBlock* block)
{
    return block->m_wrPtr - block->m_rdPtr;
}

inline unsigned addr32(const void* p)
{
    // Keeps the low 32 bits, the width of the dump's %08x fields; on a 64-bit platform the printed
    // value is only part of the pointer.
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p));
}

// Collects dump text and hands it to the open log block in pieces.
struct DumpWriter {
    char m_text[1024];
    // Pending characters in m_text; append keeps this below 1024, so flush has room for the
    // terminator.
    size_t m_used = 0;
    // Counts the text appended so far, flushed or not; full() compares this one.
    QN_UINT32 m_total = 0;

    bool full() const { return m_total >= kMaxDumpChars; }

    void flush()
    {
        if (m_used > 0) {
            m_text[m_used] = '\0';
            // Takes no log lock of its own, so a flush belongs between QNLogBeginLog and
            // QNLogEndLog. The text goes through %s and is not read as a format.
            QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __func__, __LINE__, "%s", m_text);
            m_used = 0;
        }
    }

    // Formats one piece and flushes first when it would not fit: with 900 characters pending, a
    // piece of 159 would reach 1059, so the 900 go out and the piece starts at 0. The limit is
    // tested before formatting, so the total can pass kMaxDumpChars by less than one piece.
    void append(const char* fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        if (full()) {
            return;
        }
        char piece[160];
        va_list args;
        va_start(args, fmt);
        int n = vsnprintf(piece, sizeof(piece), fmt, args);
        va_end(args);
        if (n <= 0) {
            return;
        }
        // vsnprintf returns the length the text would have had, so a longer piece is counted as
        // the 159 characters really stored.
        size_t len = static_cast<size_t>(n) < sizeof(piece) ? static_cast<size_t>(n) : sizeof(piece) - 1;
        if (m_used + len >= sizeof(m_text)) {
            flush();
        }
        memcpy(m_text + m_used, piece, len);
        m_used += len;
        m_total += static_cast<QN_UINT32>(len);
    }
};

// One record: the headline, then every block from `block` on with its offset
// and the bytes [0, upTo) where upTo is the write or the read offset.
void reportChain(const MessageBlock* block, bool writing, QN_UINT64 total, QN_UINT32 length)
{
    // A null block yields the headline alone, since the loop over the chain does not run.
    QNLogBeginLog(QNLOG_ERROR, __FILE__, __func__, __LINE__, false);
    DumpWriter out;
    if (writing) {
        out.append("assert MessageBlockTotalSpace(%llu) < length(%u) failed.\n",
                   static_cast<unsigned long long>(total), length);
    } else {
        out.append("assert MessageBlockTotalLength(%u) < length(%u) failed.\n",
                   static_cast<QN_UINT32>(total), length);
    }
    for (const MessageBlock* cur = block; cur != NULL && !out.full(); cur = cur->m_cont) {
        if (cur != block) {
            out.append("\n");
        }
        QN_UINT32 upTo = writing ? cur->m_wrPtr : cur->m_rdPtr;
        out.append(writing ? "MessageBlock m_base(%08x), m_wrPtr(%u), m_cont(%08x)"
                           : "MessageBlock m_base(%08x), m_rdPtr(%u), m_cont(%08x)",
                   addr32(cur->m_base), upTo, addr32(cur->m_cont));
        if (cur->m_base == NULL) {
            continue;
        }
        const QN_UINT8* bytes = reinterpret_cast<const QN_UINT8*>(cur->m_base);
        // Each byte costs three characters, so the dump covers somewhat less than 5461 bytes over
        // all blocks before out.full() ends both loops.
        for (QN_UINT32 i = 0; i < upTo && !out.full(); ++i) {
            if (i % 16 == 0) {
                out.append("\n");
            }
            out.append("%02x ", bytes[i]);
        }
    }
    out.flush();
    QNLogEndLog();
}

}  // namespace

// With a null buffer and a size above 0 the block allocates its own; null with size 0 is a valid
// empty block. The release flag decides whether MessageBlockListDestroyBuffer frees m_base. The
// backup offsets are not set here, so MessageBlockBackupState has to run before
// MessageBlockRecoveryState.
bool MessageBlockInit(MessageBlock* block, QN_INT8* buffer, QN_UINT32 size, MessageBlock* cont,
                      bool release)
{
    if (block == NULL) {
        return false;
    }
    block->m_base = buffer;
    block->m_cont = cont;
    block->m_maxSize = size;
    block->m_rdPtr = 0;
    block->m_wrPtr = 0;
    block->m_refCount = 0;
    block->m_release = release;
    if (buffer == NULL && size > 0) {
        block->m_base = static_cast<QN_INT8*>(QNMalloc(NULL, size));
        if (block->m_base == NULL) {
            // A block without buffer must not offer room to writes.
            block->m_maxSize = 0;
            QNLogAquireLock();
            QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __func__, __LINE__,
                           "QNMalloc(NULL, size=%d) for MessageBlock m_base failed.",
                           static_cast<int>(size));
            QNLogReleaseLock();
            return false;
        }
    }
    return true;
}

// Frees only buffers whose m_release is set; others stay with whoever supplied them. m_base
// becomes null either way, which is how MessageBlockListDestroy knows that this step was done.
QN_INT32 MessageBlockListDestroyBuffer(MessageBlock* chain)
{
    for (MessageBlock* cur = chain; cur != NULL; cur = cur->m_cont) {
        if (cur->m_release && cur->m_base != NULL) {
            QNDealloc(NULL, cur->m_base);
        }
        cur->m_base = NULL;
    }
    return 0;
}

QN_INT32 MessageBlockListDestroy(MessageBlock* chain)
{
    MessageBlock* cur = chain;
    while (cur != NULL) {
        // The link has to be read before the block that holds it is freed.
        MessageBlock* next = cur->m_cont;
        if (cur->m_base != NULL) {
            QNLogAquireLock();
            QNLogToConsole(QNLOG_WARNING, NULL, NULL, 0, __FILE__, __func__, __LINE__,
                           "release MessageBlock before release buffer may cause memory leak.");
            QNLogReleaseLock();
        }
        QNDealloc(NULL, cur);
        cur = next;
    }
    return 0;
}

// Returns 0 or -1. A length of 0 succeeds before the pointers are looked at.
QN_INT32 MessageBlockWriteData(MessageBlock* block, const void* source, QN_UINT32 length)
{
    if (length == 0) {
        return 0;
    }
    if (block == NULL) {
        reportChain(NULL, true, 0, length);
        return -1;
    }
    if (source == NULL) {
        return -1;
    }
    if (block->m_maxSize - block->m_wrPtr >= length) {
        memcpy(block->m_base + block->m_wrPtr, source, length);
        block->m_wrPtr += length;
        return 0;
    }
    // The total is checked before the first copy, so a write that cannot fit as a whole writes
    // nothing.
    QN_UINT64 total = MessageBlockTotalSpace(block);
    if (total < length) {
        reportChain(block, true, total, length);
        return -1;
    }
    const QN_UINT8* src = static_cast<const QN_UINT8*>(source);
    QN_UINT32 remains = length;
    MessageBlock* cur = block;
    while (remains > 0 && cur != NULL) {
        QN_UINT32 space = cur->m_maxSize - cur->m_wrPtr;
        // With 4 bytes free here, 10 in the next block and 6 to write, the first round copies 4
        // and the second 2.
        QN_UINT32 n = space < remains ? space : remains;
        if (n > 0) {
            memcpy(cur->m_base + cur->m_wrPtr, src, n);
            cur->m_wrPtr += n;
            src += n;
            remains -= n;
        }
        // Moves on once this block is full, which includes a block that had no room to begin with.
        if (n == space) {
            cur = cur->m_cont;
        }
    }
    return 0;
}

// A null destination skips the bytes: the offsets advance as in a real read but nothing is copied.
QN_INT32 MessageBlockReadData(MessageBlock* block, void* destination, QN_UINT32 length)
{
    if (length == 0) {
        return 0;
    }
    if (block == NULL) {
        reportChain(NULL, false, 0, length);
        return -1;
    }
    if (unreadOf(block) >= length) {
        if (destination != NULL) {
            memcpy(destination, block->m_base + block->m_rdPtr, length);
        }
        block->m_rdPtr += length;
        return 0;
    }
    // The total may be capped at UINT32_MAX, but length cannot exceed that value, so the
    // comparison stays right.
    QN_UINT32 total = MessageBlockTotalLength(block);
    if (total < length) {
        reportChain(block, false, total, length);
        return -1;
    }
    QN_UINT8* dst = static_cast<QN_UINT8*>(destination);
    QN_UINT32 remains = length;
    MessageBlock* cur = block;
    while (remains > 0 && cur != NULL) {
        QN_UINT32 unread = unreadOf(cur);
        QN_UINT32 n = unread < remains ? unread : remains;
        if (n > 0) {
            if (dst != NULL) {
                memcpy(dst, cur->m_base + cur->m_rdPtr, n);
                dst += n;
            }
            cur->m_rdPtr += n;
            remains -= n;
        }
        if (n == unread) {
            cur = cur->m_cont;
        }
    }
    return 0;
}

QN_UINT32 MessageBlockSpace(const MessageBlock* block)
{
    return block == NULL ? 0 : block->m_maxSize - block->m_wrPtr;
}

// Summed in 64 bits because two blocks with 3 GiB free each would already wrap a 32-bit total.
QN_UINT64 MessageBlockTotalSpace(const MessageBlock* block)
{
    QN_UINT64 total = 0;
    for (const MessageBlock* cur = block; cur != NULL; cur = cur->m_cont) {
        total += cur->m_maxSize - cur->m_wrPtr;
    }
    return total;
}

QN_UINT32 MessageBlockTotalLength(const MessageBlock* block)
{
    // Saturates rather than wrapping, so a huge chain never looks short.
    QN_UINT64 total = 0;
    for (const MessageBlock* cur = block; cur != NULL; cur = cur->m_cont) {
        total += unreadOf(cur);
    }
    return total > UINT32_MAX ? UINT32_MAX : static_cast<QN_UINT32>(total);
}

QN_UINT32 MessageBlockCapacity(const MessageBlock* block)
{
    return block == NULL ? 0 : block->m_maxSize;
}

QN_UINT32 MessageBlockTotalCapacity(const MessageBlock* block)
{
    QN_UINT64 total = 0;
    for (const MessageBlock* cur = block; cur != NULL; cur = cur->m_cont) {
        total += cur->m_maxSize;
    }
    return total > UINT32_MAX ? UINT32_MAX : static_cast<QN_UINT32>(total);
}

// Saves the offsets of this one block, not of the chain, and keeps one level: a second backup
// replaces the first.
QN_UINT32 MessageBlockBackupState(MessageBlock* block)
{
    if (block != NULL) {
        block->m_backUpRdPtr = block->m_rdPtr;
        block->m_backUpWrPtr = block->m_wrPtr;
    }
    return 0;
}

// Puts both offsets back. Bytes written since the backup remain in the buffer but are outside the
// readable range and get overwritten by the next write.
QN_UINT32 MessageBlockRecoveryState(MessageBlock* block)
{
    if (block != NULL) {
        block->m_rdPtr = block->m_backUpRdPtr;
        block->m_wrPtr = block->m_backUpWrPtr;
    }
    return 0;
}

// When the blocks are read in order, the sum of the read offsets is the position counted from the
// chain's start, the unit MessageBlockSetRdPtr takes.
QN_UINT32 MessageBlockGetRdPtr(const MessageBlock* first)
{
    QN_UINT32 total = 0;
    for (const MessageBlock* cur = first; cur != NULL; cur = cur->m_cont) {
        total += cur->m_rdPtr;
    }
    return total;
}

// Walks by written length and returns the block holding the position. With 10 and 20 bytes written
// and position 15, the first block is marked fully read (10) and the second gets offset 5. A
// position exactly at a block's end returns the following block, null at the end of the chain.
MessageBlock* MessageBlockSetRdPtr(MessageBlock* first, QN_UINT32 position)
{
    MessageBlock* cur = first;
    QN_UINT64 running = 0;
    while (cur != NULL && running < position) {
        if (running + cur->m_wrPtr > position) {
            cur->m_rdPtr = static_cast<QN_UINT32>(position - running);
            return cur;
        }
        cur->m_rdPtr = cur->m_wrPtr;
        running += cur->m_wrPtr;
        cur = cur->m_cont;
    }
    return cur;
}
