#ifndef QNDDS_MESSAGEBLOCK_H
#define QNDDS_MESSAGEBLOCK_H
/* A window over one buffer with its own read and write offsets; blocks chain
 * through m_cont and reads and writes spill from one block into the next. */
#include "QNDDSBasicTypes.h"

#ifndef __cplusplus
#include <stdbool.h>
#endif

QNDDS_BEGIN_C

typedef struct MessageBlock {
    QN_INT8* m_base;
    QN_UINT32 m_maxSize;
    QN_UINT32 m_rdPtr;
    QN_UINT32 m_wrPtr;
    struct MessageBlock* m_cont;
    QN_UINT32 m_refCount;
    bool m_release;
    QN_UINT32 m_backUpRdPtr;
    QN_UINT32 m_backUpWrPtr;
} MessageBlock;

QNDDS_API bool MessageBlockInit(MessageBlock* block, QN_INT8* buffer, QN_UINT32 size,
                                MessageBlock* cont, bool release);
QNDDS_API QN_INT32 MessageBlockListDestroyBuffer(MessageBlock* chain);
QNDDS_API QN_INT32 MessageBlockListDestroy(MessageBlock* chain);

/* 0, or -1 (nothing written) when the chain lacks the space. */
QNDDS_API QN_INT32 MessageBlockWriteData(MessageBlock* block, const void* source, QN_UINT32 length);
/* 0, or -1 (nothing read) when the chain lacks the data; a NULL destination skips. */
QNDDS_API QN_INT32 MessageBlockReadData(MessageBlock* block, void* destination, QN_UINT32 length);

QNDDS_API QN_UINT32 MessageBlockSpace(const MessageBlock* block);
QNDDS_API QN_UINT64 MessageBlockTotalSpace(const MessageBlock* block);
QNDDS_API QN_UINT32 MessageBlockTotalLength(const MessageBlock* block);
QNDDS_API QN_UINT32 MessageBlockCapacity(const MessageBlock* block);
QNDDS_API QN_UINT32 MessageBlockTotalCapacity(const MessageBlock* block);

QNDDS_API QN_UINT32 MessageBlockBackupState(MessageBlock* block);
QNDDS_API QN_UINT32 MessageBlockRecoveryState(MessageBlock* block);

/* Chain position: the written bytes of the blocks laid end to end. */
QNDDS_API QN_UINT32 MessageBlockGetRdPtr(const MessageBlock* first);
QNDDS_API MessageBlock* MessageBlockSetRdPtr(MessageBlock* first, QN_UINT32 position);

QNDDS_END_C

#endif /* QNDDS_MESSAGEBLOCK_H */
