// Participant ids on Windows: each copy of the library loaded into the
// process (one per DLL that links it) draws from a range of its own, so that
// participants of different copies never share a GUID.
#include "DomainParticipantImpl.h"

#include "QNLog.h"
#include "QNWindows.h"

#include <psapi.h>

extern "C" {
// Counts the loaded modules that export the variable declared here, finds which of them this code
// was linked into, and gives that module an equal slice of the 32-bit id space. The range function
// asks the scan for count and index and divides by them. The variable's address is what identifies
// a copy, not its value, and its exported name has to stay equal to the string the scan looks up.
__declspec(dllexport) QN_INT32 g_ddsModuleInstanceId = 0;
}

QN_INT32 QNGetCurrentQNDDSModuleAndIndex(QN_INT32* count)
{
    static HMODULE modules[1024];
    DWORD needed = 0;
    HANDLE self = GetCurrentProcess();
    if (!EnumProcessModules(self, modules, sizeof(modules), &needed)) {
        const DWORD e = GetLastError();
        QNDDS_LOG(QNLOG_WARNING, "EnumProcessModules failed(%d %s) use process id instead.", (int)e,
                  "EnumProcessModules");
        *count = 1;
        return 0;
    }
    DWORD n = needed / sizeof(HMODULE);
    if (n > 1024) {
        n = 1024;
    }
    QN_INT32 found = 0;
    QN_INT32 index = 0;
    for (DWORD i = 0; i < n; ++i) {
        FARPROC symbol = GetProcAddress(modules[i], "g_ddsModuleInstanceId");
        if (symbol == NULL) {
            continue;
        }
        // Each copy has its own variable at its own address, so the match marks the module that
        // holds this code.
        if (reinterpret_cast<void*>(symbol) == static_cast<void*>(&g_ddsModuleInstanceId)) {
            index = found;
        }
        ++found;
        if (QNLogVerifyDebugCondition(240, NULL, NULL)) {
            char name[261] = {0};
            DWORD len = GetModuleFileNameExA(self, modules[i], name, 260);
            name[len < 260 ? len : 260] = '\0';
            QNLogAquireLock();
            QNLogToConsole(QNLOG_ADMIN_INFO, NULL, NULL, 240, __FILE__, __FUNCTION__, __LINE__,
                           "found different dds instances(%d) in module(%s(%d)).", (int)found, name, (int)len);
            QNLogReleaseLock();
        }
    }
    *count = found;
    return index;
}

void DomainParticipantModuleIdRange(QN_UINT32* base, QN_UINT32* max)
{
    QN_INT32 count = 0;
    QN_INT32 index = QNGetCurrentQNDDSModuleAndIndex(&count);
    if (count <= 0) {
        count = 1;
        index = 0;
    }
    // Needs 64 bits, as the dividend does not fit in 32. With three copies step is 0x55555555:
    // index 1 gets 0x55555555 to 0xAAAAAAA9, and index 2 runs to 0xFFFFFFFF, so the remainder of
    // the division goes to the last copy.
    const QN_UINT64 step = 0x100000000ull / (QN_UINT64)count;
    *base = (QN_UINT32)(step * (QN_UINT64)index);
    *max = index == count - 1 ? 0xFFFFFFFFu : (QN_UINT32)(step * (QN_UINT64)(index + 1) - 1);
}
