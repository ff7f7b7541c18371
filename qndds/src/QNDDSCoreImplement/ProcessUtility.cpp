// Process facts on Linux, read from /proc.
#include "ProcessUtility.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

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
    const char* slash = strrchr(path, '/');
    const char* name = slash != NULL ? slash + 1 : path;
    size_t nameLen = strlen(name);
    if (processName == NULL || length < nameLen + 1) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__,
                       "buffer(%u) in parameter is not enough for path(%u).", length, (unsigned)nameLen);
        QNLogReleaseLock();
        return -1;
    }
    memcpy(processName, name, nameLen + 1);
    return 0;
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
    if (processPath == NULL || length < (unsigned)cnt + 1) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__,
                       "length(%u) is not enough(%u) in parameter.", length, (unsigned)cnt + 1);
        QNLogReleaseLock();
        return -2;
    }
    memcpy(processPath, path, (size_t)cnt + 1);
    return 0;
}

int QNGetUserName(char* userName, unsigned length)
{
    (void)length;
    memcpy(userName, "LINUX USER", 11);
    return 0;
}
