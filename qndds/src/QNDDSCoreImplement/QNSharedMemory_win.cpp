// The Windows halves of the shared-memory transport: named file mappings
// backed by the paging file, and a named mutex for the meta list. Mappings
// grant access to this user only, as the Linux segments are owner-only.
#include <stdio.h>
#include <string.h>

#include "QNLog.h"
#include "QNSharedMemory.h"
#include "QNWindows.h"

#include <sddl.h>

namespace {

const char* const s_metaName = "QNSHMEMMETANAME";
const char* const s_lockName = "QNSHMEMMETALOCKNAME";
QNNamedMutex s_metaLock;

HANDLE handleOf(QN_INT32 id)
{
    // Kernel handles carry 32 significant bits.
    return (HANDLE)(INT_PTR)id;
}

QN_INT32 idOf(HANDLE h)
{
    return (QN_INT32)(INT_PTR)h;
}

// A descriptor whose only entry gives this process's user full access; null
// (the default access) when it cannot be built.
SECURITY_ATTRIBUTES* ownerOnly()
{
    static SECURITY_ATTRIBUTES sa;
    static bool ready = false;
    static bool tried = false;
    if (tried) {
        return ready ? &sa : NULL;
    }
    tried = true;
    HANDLE token = NULL;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return NULL;
    }
    char buffer[256];
    DWORD len = 0;
    char* sidText = NULL;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &len) &&
        ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sidText)) {
        char sddl[256];
        snprintf(sddl, sizeof(sddl), "D:P(A;;GA;;;%s)", sidText);
        PSECURITY_DESCRIPTOR sd = NULL;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &sd, NULL)) {
            sa.nLength = sizeof(sa);
            sa.lpSecurityDescriptor = sd;  // kept for the life of the process
            sa.bInheritHandle = FALSE;
            ready = true;
        }
        LocalFree(sidText);
    }
    CloseHandle(token);
    return ready ? &sa : NULL;
}

QN_UINT32 bigEndianEntity(const GUID_t& g)
{
    const QN_UINT8* b = reinterpret_cast<const QN_UINT8*>(&g.m_entityId);
    return ((QN_UINT32)b[0] << 24) | ((QN_UINT32)b[1] << 16) | ((QN_UINT32)b[2] << 8) | b[3];
}

void linkName(const GUID_t& src, const GUID_t& dst, char* name, size_t size)
{
    snprintf(name, size, "%u%u%u-%u%u%u-shmem", (unsigned)src.m_prefix.m_processId,
             (unsigned)src.m_prefix.m_participantId, (unsigned)bigEndianEntity(src), (unsigned)dst.m_prefix.m_processId,
             (unsigned)dst.m_prefix.m_participantId, (unsigned)bigEndianEntity(dst));
}

// A view of the whole mapping; null (printed, the mapping closed) on failure.
// A view longer than the mapping fails.
void* mapAll(HANDLE h, QN_UINT32 size)
{
    void* p = MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (p == NULL) {
        printf("mapViewOfFile failed.");
        CloseHandle(h);
    }
    return p;
}

}  // namespace

QN_INT32 QNShmemMetaKey(void)
{
    return QNSHMEM_META_KEY;
}

bool QNShmSysOpenMeta(QNSharedMemory* s)
{
    bool created = false;
    HANDLE h = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, s_metaName);
    if (h == NULL) {
        h = CreateFileMappingA(INVALID_HANDLE_VALUE, ownerOnly(), PAGE_READWRITE, 0, QNSHMEM_META_SIZE, s_metaName);
        if (h == NULL) {
            printf("createFileMapping failed(%u).", (unsigned)GetLastError());
            return false;
        }
        created = GetLastError() != ERROR_ALREADY_EXISTS;
    }
    void* p = mapAll(h, QNSHMEM_META_SIZE);
    if (p == NULL) {
        return false;
    }
    if (QNNamedMutexInitial(&s_metaLock, s_lockName) != 0) {
        printf("QNNamedMutexInitial failed.");
        UnmapViewOfFile(p);
        CloseHandle(h);
        return false;
    }
    s->m_metaId = idOf(h);
    s->m_metaData = static_cast<QNShmemMetaData*>(p);
    s->m_lock = &s_metaLock;
    if (created) {
        // The creator is the first: there is no attach count to check.
        QNNamedMutexAcquire(&s_metaLock);
        s->m_metaData->m_waitingCount = 0;
        QNNamedMutexRelease(&s_metaLock);
    }
    return true;
}

void QNShmSysCloseMeta(QNSharedMemory* s)
{
    if (s->m_metaData != NULL) {
        UnmapViewOfFile(s->m_metaData);
        CloseHandle(handleOf(s->m_metaId));
        s->m_metaData = NULL;
        s->m_metaId = -1;
    }
    if (s->m_lock != NULL) {
        QNNamedMutexFinalize(s->m_lock);
        s->m_lock = NULL;
    }
}

QNMappedShmem* QNShmSysCreateLink(QNShmemSendLocator* l, QN_UINT32 size)
{
    char name[96];
    linkName(l->m_srcId, l->m_dstId, name, sizeof(name));
    HANDLE h = CreateFileMappingA(INVALID_HANDLE_VALUE, ownerOnly(), PAGE_READWRITE, 0, size, name);
    if (h == NULL || GetLastError() == ERROR_ALREADY_EXISTS) {
        // A mapping of that name is an old link still held open: not ours to reuse.
        printf("createFileMapping failed(%u).", (unsigned)GetLastError());
        if (h != NULL) {
            CloseHandle(h);
        }
        return NULL;
    }
    void* p = mapAll(h, size);
    if (p == NULL) {
        return NULL;
    }
    l->m_shmid = idOf(h);
    l->m_key = 1;  // the name, not a key, finds the mapping
    return static_cast<QNMappedShmem*>(p);
}

void QNShmSysForgetUnattached(QNShmemSendLocator* l)
{
    // A mapping disappears with its last handle.
    (void)l;
}

bool QNShmSysDetachSend(QNShmemSendLocator* l)
{
    if (!UnmapViewOfFile(l->m_buffer)) {
        printf("UnmapViewOfFile failed error(%u).\n", (unsigned)GetLastError());
        return false;
    }
    CloseHandle(handleOf(l->m_shmid));
    return true;
}

QNMappedShmem* QNShmSysOpenWaiting(QNShmemMetaData* meta, QN_UINT32 k, QN_INT32* id, QN_UINT32* realSize)
{
    const QN_UINT32 size = k < QNSHMEM_MAX_WAITING ? meta->m_waitingSize[k] : 0;
    if (!QNShmemMetaWaitingValid(meta, k, size)) {
        return NULL;
    }
    char name[96];
    linkName(meta->m_waitingsrcId[k], meta->m_waitingdstId[k], name, sizeof(name));
    HANDLE h = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name);
    if (h == NULL) {
        printf("createFileMapping failed(%u).", (unsigned)GetLastError());
        return NULL;
    }
    // The view maps, so the size listed is the real one.
    void* p = mapAll(h, size);
    if (p == NULL) {
        return NULL;
    }
    *id = idOf(h);
    *realSize = size;
    return static_cast<QNMappedShmem*>(p);
}

void QNShmSysRejectWaiting(QNMappedShmem* seg, QN_INT32 id)
{
    UnmapViewOfFile(seg);
    CloseHandle(handleOf(id));
}

void QNShmSysAttached(QN_INT32 id)
{
    (void)id;
}

void QNShmSysDetachRecv(QNShmemRecvLocator* r)
{
    if (r->m_buffer != NULL) {
        if (!UnmapViewOfFile(r->m_buffer)) {
            printf("UnmapViewOfFile failed.\n");
        }
        CloseHandle(handleOf(r->m_shmid));
    }
    r->m_buffer = NULL;
}
