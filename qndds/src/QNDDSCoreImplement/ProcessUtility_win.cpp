// Process facts on Windows, from the module file name and the logon name.
#include "ProcessUtility.h"

#include <process.h>
#include <string.h>

#include "ProcessUtility_p.h"
#include "QNLog.h"
#include "QNWindows.h"

namespace {

// Returns the caller's buffer so that the call can stand inside a log call's argument list. System
// messages may contain insert marks such as %1; they are left as they are because no arguments are
// supplied for them. When no text is found the result is an empty string.
const char* errorText(DWORD err, char* buffer, DWORD size)
{
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, err, 0, buffer, size, NULL) == 0) {
        buffer[0] = '\0';
    }
    return buffer;
}

}  // namespace

// A NULL module handle names the program's executable, even when this code sits in a DLL.
int QNGetProcessName(char* processName, unsigned length)
{
    char path[MAX_PATH] = {0};
    GetModuleFileNameA(NULL, path, MAX_PATH);
    return QNProcessCopyName(path, '\\', processName, length);
}

int QNGetProcessId(void)
{
    return _getpid();
}

int QNGetProcessPath(char* processPath, unsigned length)
{
    char path[MAX_PATH] = {0};
    DWORD cnt = GetModuleFileNameA(NULL, path, MAX_PATH);
    if (cnt == 0) {
        // Read before the logging calls, which could change the thread's last error.
        DWORD err = GetLastError();
        char text[256];
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "GetModuleFileName failed(%d %s) ret(%d).",
                       (int)err, errorText(err, text, sizeof(text)), (int)cnt);
        QNLogReleaseLock();
        return -1;
    }
    return QNProcessCopyPath(path, (unsigned)cnt, processPath, length);
}

int QNGetUserName(char* userName, unsigned length)
{
    // In and out: GetUserNameA takes the capacity here and writes back the length, so a copy is
    // passed.
    DWORD size = length;
    if (!GetUserNameA(userName, &size)) {
        DWORD err = GetLastError();
        char text[256];
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, "GetUserName failed(%d %s)", (int)err,
                       errorText(err, text, sizeof(text)));
        QNLogReleaseLock();
        return -1;
    }
    return 0;
}

// The function's own address finds the module, so this works whether the code is linked into a
// program or a DLL.
void QNKeepModuleLoaded(void)
{
    HMODULE module = NULL;
    // A pinned DLL stays until the process ends; pinning again changes nothing.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(&QNKeepModuleLoaded), &module);
}
