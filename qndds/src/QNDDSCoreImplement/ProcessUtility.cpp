// Process facts of the DDS core: the checked copies both platforms share.
#include "ProcessUtility.h"

#include <string.h>

#include "ProcessUtility_p.h"
#include "QNLog.h"

// Without a separator the whole path is the name. For "/opt/app/run" the name is "run", so length
// must be at least 4; a shorter buffer is left untouched.
int QNProcessCopyName(const char* path, char separator, char* processName, unsigned length)
{
    const char* slash = strrchr(path, separator);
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

// cnt excludes the terminator, yet cnt + 1 bytes are copied, so path[cnt] must already be NUL. A
// path of 12 characters needs a length of 13 or more.
int QNProcessCopyPath(const char* path, unsigned cnt, char* processPath, unsigned length)
{
    if (processPath == NULL || length < cnt + 1) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__,
                       "length(%u) is not enough(%u) in parameter.", length, cnt + 1);
        QNLogReleaseLock();
        return -2;
    }
    memcpy(processPath, path, (size_t)cnt + 1);
    return 0;
}
