// The command and response files of the debug commands on Windows. A file's
// access there follows its folder's; a link (reparse point) is not obeyed.
#include "DomainParticipantFactoryMonitoring.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "QNLog.h"
#include "QNWindows.h"

namespace {

bool regularFile(const char* path, WIN32_FILE_ATTRIBUTE_DATA* data)
{
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, data)) {
        return false;
    }
    return (data->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

}  // namespace

int QNDDSFileModifiedTime(const char* path, DDS_Duration_t* time)
{
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        return 1;
    }
    FILETIME written;
    const BOOL ok = GetFileTime(h, NULL, NULL, &written);
    const DWORD e = GetLastError();
    CloseHandle(h);
    if (!ok) {
        DPF_MON_LOG(QNLOG_WARNING, "GetFileTime failed(%d %s).", (int)e, "GetFileTime");
        return -1;
    }
    // Only compared for change: the two halves of the 64-bit time.
    time->sec = (DDS_Long)written.dwHighDateTime;
    time->nanosec = (DDS_ULong)written.dwLowDateTime;
    return 0;
}

FILE* QNDDSOpenCommandFile(const char* path, bool* refused)
{
    *refused = false;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        return NULL;
    }
    if (!regularFile(path, &data)) {
        *refused = true;
        return NULL;
    }
    return fopen(path, "r");
}

void QNDDSWriteResponseFile(const char* path, const char* text)
{
    // A new file beside the path, moved over it: whatever is there is
    // replaced, never written through.
    const std::string tmp = std::string(path) + ".tmp";
    HANDLE h = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        DPF_MON_LOG(QNLOG_ERROR, "create response file next to(%s) failed(%d).", path, (int)GetLastError());
        return;
    }
    const size_t len = strlen(text);
    DWORD written = 0;
    const bool ok = WriteFile(h, text, (DWORD)len, &written, NULL) && written == len && FlushFileBuffers(h);
    const DWORD e = GetLastError();
    CloseHandle(h);
    if (!ok) {
        DPF_MON_LOG(QNLOG_ERROR, "write response to file(%s) failed(%d).", tmp.c_str(), (int)e);
        DeleteFileA(tmp.c_str());
        return;
    }
    if (!MoveFileExA(tmp.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DPF_MON_LOG(QNLOG_ERROR, "rename response file(%s) to(%s) failed(%d).", tmp.c_str(), path, (int)GetLastError());
        DeleteFileA(tmp.c_str());
    }
}
