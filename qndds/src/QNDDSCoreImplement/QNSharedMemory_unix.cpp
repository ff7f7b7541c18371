// The Linux halves of the shared-memory transport: System V segments, a
// robust process-shared mutex in the meta segment. Segments and semaphores
// are owner-only.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include "QNLog.h"
#include "QNSharedMemory.h"
#include "QNSleep.h"

QN_INT32 QNShmemMetaKey(void)
{
    return (QN_INT32)((QN_UINT32)QNSHMEM_META_KEY + ((QN_UINT32)geteuid() << 16));
}

namespace {

const int s_perm = 0600;

QN_UINT32 segmentSize(int shmid)
{
    struct shmid_ds ds;
    if (shmctl(shmid, IPC_STAT, &ds) != 0) {
        return 0;
    }
    return ds.shm_segsz > 0xFFFFFFFFu ? 0 : (QN_UINT32)ds.shm_segsz;
}

// A segment found by its key is used only when it is this user's own and
// owner-only: another local user could have made it first and would then
// read or steer our traffic.
bool ownSegment(int shmid, key_t key)
{
    struct shmid_ds ds;
    if (shmctl(shmid, IPC_STAT, &ds) != 0) {
        return false;
    }
    const uid_t me = geteuid();
    if (ds.shm_perm.uid == me && ds.shm_perm.cuid == me && (ds.shm_perm.mode & 077) == 0) {
        return true;
    }
    QNDDS_LOG(QNLOG_ERROR, "shared memory segment(key %d) of uid(%u) mode(%o) is not this user's own: refused.",
              (int)key, (unsigned)ds.shm_perm.uid, (unsigned)(ds.shm_perm.mode & 0777));
    return false;
}

}  // namespace

// Attaches the meta segment and makes its lock usable: set up by the process
// that created it, or by one that finds itself alone in it, never while
// another process may be using the lock.
bool QNShmSysOpenMeta(QNSharedMemory* s)
{
    bool created = false;
    const key_t key = QNShmemMetaKey();
    int id = shmget(key, QNSHMEM_META_SIZE, IPC_CREAT | IPC_EXCL | s_perm);
    if (id >= 0) {
        created = true;
    } else {
        id = shmget(key, QNSHMEM_META_SIZE, s_perm);
    }
    if (id < 0) {
        printf("shmget create shm failed(%d).\n", errno);
        return false;
    }
    if (!created && !ownSegment(id, key)) {
        return false;
    }
    void* p = shmat(id, NULL, 0);
    if (p == (void*)-1) {
        printf("shmat failed.\n");
        return false;
    }
    s->m_metaId = id;
    s->m_metaData = static_cast<QNShmemMetaData*>(p);
    QNShmemMetaData* meta = s->m_metaData;
    for (int attempt = 0; attempt < 5000; ++attempt) {
        QN_UINT32 state = __atomic_load_n(&meta->m_initState, __ATOMIC_ACQUIRE);
        if (state == 2 && !created) {
            // Ready, unless every earlier user has gone: then it is set up
            // again, first claimed, then the claim checked against late
            // attachers.
            struct shmid_ds ds;
            if (shmctl(id, IPC_STAT, &ds) != 0) {
                printf("shmctl SHM_STAT failed(%d).\n", errno);
                return false;
            }
            if (ds.shm_nattch > 1) {
                break;
            }
            QN_UINT32 expect = 2;
            if (!__atomic_compare_exchange_n(&meta->m_initState, &expect, 1, false, __ATOMIC_ACQ_REL,
                                             __ATOMIC_ACQUIRE)) {
                continue;
            }
            if (shmctl(id, IPC_STAT, &ds) != 0 || ds.shm_nattch > 1) {
                __atomic_store_n(&meta->m_initState, 2, __ATOMIC_RELEASE);
                break;
            }
            state = 1;
        } else if (state == 0 || (state == 1 && created)) {
            QN_UINT32 expect = state;
            if (!__atomic_compare_exchange_n(&meta->m_initState, &expect, 1, false, __ATOMIC_ACQ_REL,
                                             __ATOMIC_ACQUIRE)) {
                continue;
            }
            state = 1;
            created = true;
        } else if (state == 1) {
            // Someone sets it up; a setter that died leaves us alone in it.
            struct shmid_ds ds;
            if (shmctl(id, IPC_STAT, &ds) == 0 && ds.shm_nattch == 1) {
                created = true;
                continue;
            }
            QNSleep(1);
            continue;
        } else {
            break;
        }
        if (QNNamedMutexInitial(&meta->m_lock, NULL) != 0) {
            printf("QNNameMutexInitial failed.\n");
            __atomic_store_n(&meta->m_initState, 0, __ATOMIC_RELEASE);
            return false;
        }
        meta->m_waitingCount = 0;
        __atomic_store_n(&meta->m_initState, 2, __ATOMIC_RELEASE);
        break;
    }
    if (__atomic_load_n(&meta->m_initState, __ATOMIC_ACQUIRE) != 2) {
        printf("shared memory meta segment not ready.\n");
        return false;
    }
    s->m_lock = &meta->m_lock;
    return true;
}

void QNShmSysCloseMeta(QNSharedMemory* s)
{
    if (s->m_metaData != NULL) {
        shmdt(s->m_metaData);
        s->m_metaData = NULL;
    }
}

void QNShmSysDetachRecv(QNShmemRecvLocator* r)
{
    if (r->m_buffer != NULL && shmdt(r->m_buffer) != 0) {
        printf("shmdt failed.\n");
    }
    r->m_buffer = NULL;
}

QNMappedShmem* QNShmSysOpenWaiting(QNShmemMetaData* meta, QN_UINT32 k, QN_INT32* idOut, QN_UINT32* realOut)
{
    const key_t key = meta->m_waitingkey[k];
    int id = key > 0 ? shmget(key, 0, s_perm) : -1;
    if (id >= 0 && !ownSegment(id, key)) {
        id = -1;  // never removed: it is not ours
    }
    if (id < 0) {
        printf("shmget %u failed with errno %d.\n", (unsigned)key, errno);
        return NULL;
    }
    const QN_UINT32 real = segmentSize(id);
    void* p = QNShmemMetaWaitingValid(meta, k, real) ? shmat(id, NULL, 0) : (void*)-1;
    if (p == (void*)-1) {
        printf("shmat failed.\n");
        shmctl(id, IPC_RMID, NULL);
        return NULL;
    }
    *idOut = id;
    *realOut = real;
    return static_cast<QNMappedShmem*>(p);
}

void QNShmSysRejectWaiting(QNMappedShmem* seg, QN_INT32 id)
{
    shmdt(seg);
    shmctl(id, IPC_RMID, NULL);
}

void QNShmSysAttached(QN_INT32 id)
{
    // Freed by the system once both sides have detached.
    if (shmctl(id, IPC_RMID, NULL) != 0) {
        printf("shmctl IPC_RMID failed(%d).\n", errno);
    }
}

QNMappedShmem* QNShmSysCreateLink(QNShmemSendLocator* l, QN_UINT32 size)
{
    int id = -1;
    key_t key = 1;
    for (; key <= 65534; ++key) {
        id = shmget(key, size, IPC_CREAT | IPC_EXCL | s_perm);
        if (id >= 0 || errno != EEXIST) {
            break;
        }
    }
    void* p = id >= 0 ? shmat(id, NULL, 0) : (void*)-1;
    if (p == (void*)-1) {
        int e = errno;
        if (id >= 0) {
            shmctl(id, IPC_RMID, NULL);
        }
        printf("shmget IPC_CREATE failed(%d).\n", e);
        return NULL;
    }
    l->m_shmid = id;
    l->m_key = key;
    return static_cast<QNMappedShmem*>(p);
}

void QNShmSysForgetUnattached(QNShmemSendLocator* l)
{
    shmctl(l->m_shmid, IPC_RMID, NULL);
}

bool QNShmSysDetachSend(QNShmemSendLocator* l)
{
    if (shmdt(l->m_buffer) != 0) {
        printf("shmdt failed error(%u).\n", (unsigned)errno);
        return false;
    }
    return true;
}
