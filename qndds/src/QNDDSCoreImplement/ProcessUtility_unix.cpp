// Process facts on Linux, read from /proc.
#include "ProcessUtility.h"

#include <dlfcn.h>
#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <mutex>

#include "ProcessUtility_p.h"
#include "QNLog.h"

namespace {
const char* const s_selfExe = "/proc/self/exe";
}

int QNGetProcessName(char* processName, unsigned length)
{
    char path[256];
    ssize_t cnt = readlink(s_selfExe, path, sizeof(path));
    // A full buffer may be a cut path: paths of 256 characters and more are unreadable.
    if (cnt < 0 || cnt > 255) {
        int err = errno;
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "readlink(%s) failed(%d %u %s)",
                       s_selfExe, (int)cnt, (unsigned)err, strerror(err));
        QNLogReleaseLock();
        return -2;
    }
    path[cnt] = '\0';
    return QNProcessCopyName(path, '/', processName, length);
}

int QNGetProcessId(void)
{
    return (int)getpid();
}

int QNGetProcessPath(char* processPath, unsigned length)
{
    char path[256];
    ssize_t cnt = readlink(s_selfExe, path, sizeof(path));
    if (cnt < 0 || cnt > 255) {
        int err = errno;
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "readlink(%s) error(%d %s) cnt(%d)",
                       s_selfExe, err, strerror(err), (int)cnt);
        QNLogReleaseLock();
        return -1;
    }
    path[cnt] = '\0';
    return QNProcessCopyPath(path, (unsigned)cnt, processPath, length);
}

int QNGetUserName(char* userName, unsigned length)
{
    (void)length;
    memcpy(userName, "LINUX USER", 11);
    return 0;
}

void QNKeepModuleLoaded(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        Dl_info info;
        if (dladdr(reinterpret_cast<void*>(&QNKeepModuleLoaded), &info) == 0 || info.dli_fname == NULL) {
            return;
        }
        // The handle is kept on purpose: the module is never to be unloaded.
        // The program itself and a static program give no handle, and need none.
        (void)dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    });
}
