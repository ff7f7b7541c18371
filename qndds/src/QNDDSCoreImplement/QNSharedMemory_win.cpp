// The shared-memory transport of the Windows build: not carried yet. Every
// link fails, so participants exchange over UDP and TCP only.
#include "QNSharedMemory.h"

QNSharedMemory* g_QNSharedMemory = NULL;
std::atomic<QN_UINT32> g_QNShmemBrokenLinks(0);

QN_INT32 QNShmemMetaKey(void)
{
    return QNSHMEM_META_KEY;
}

QN_INT32 QNShmemInitial(void)
{
    return -1;
}

QN_INT32 QNShmemFinalize(void)
{
    return 0;
}

QNShmemSendLocator* QNShmemAddSend(QNShmSrcId, QNShmDstId, QN_UINT32, QNNetSocksAddr*)
{
    return NULL;
}

QN_INT32 QNShmemRemoveSend(QNShmemSendLocator*)
{
    return 0;
}

QN_INT32 QNShmemAddRecv(QNShmDstId, QN_SHARED_MEMORY_CALLBACK, void*)
{
    return -1;
}

QN_INT32 QNShmemRemoveRecv(QNShmDstId, QNShmDstId)
{
    return 0;
}

QN_INT32 QNShmemWrite(QNShmemSendLocator*, const QNNetBuf*, QN_UINT32)
{
    return 1;
}

void QNShmemRecvSetFaults(double, QN_UINT64)
{
}

void* QNSharedMemoryCallBack(void*)
{
    return NULL;
}

void* QNSharedMemoryAcceptCallBack(void*)
{
    return NULL;
}
