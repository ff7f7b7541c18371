#include "QNFileSystem.h"

#include <cstdio>
#include <cwchar>
#include <deque>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#include <dbghelp.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "QNFileSystem_p.h"
#include "QNGlobal.h"

namespace base {

namespace {

std::wstring wide(const std::string& s)
{
    return qnMultiByteToWideChar(s, Default);
}

std::string narrow(const std::wstring& s)
{
    return qnWideCharToMultiByte(s, Default);
}

bool attributes(const std::string& src, WIN32_FILE_ATTRIBUTE_DATA* data)
{
    const std::wstring w = wide(src);
    return !w.empty() && GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, data) != 0;
}

int64_t fileTime(const FILETIME& ft)
{
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

uint64_t fileSize(DWORD high, DWORD low)
{
    return (static_cast<uint64_t>(high) << 32) | low;
}

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

size_t lastSeparator(const std::string& s)
{
    for (size_t i = s.size(); i > 0; --i) {
        if (isSeparator(s[i - 1]))
            return i - 1;
    }
    return std::string::npos;
}

// The shell's file operations want lists ended by two zeros.
std::wstring shellList(const std::string& path)
{
    std::wstring w = wide(CFileSystem::absolute(path));
    w.push_back(L'\0');
    return w;
}

}  // namespace

namespace details {

int openToRead(const std::string& src, bool* regular, int64_t* size)
{
    const std::wstring w = wide(src);
    const int fd = w.empty() ? -1 : _wopen(w.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0)
        return -1;
    // A device such as CON opens at once but would wait in its first read.
    struct _stat64 st;
    *regular = _fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
    *size = *regular ? static_cast<int64_t>(st.st_size) : 0;
    return fd;
}

int64_t readSome(int fd, void* buffer, size_t count)
{
    const unsigned chunk = count < 0x40000000u ? static_cast<unsigned>(count) : 0x40000000u;
    return _read(fd, buffer, chunk);
}

void closeFile(int fd)
{
    _close(fd);
}

}  // namespace details

FileInfo::FileInfo(const std::string& path) : type(None), lastWriteTime(0), size(0)
{
    const std::string full = CFileSystem::absolute(path);
    if (full.empty()) {
        std::fprintf(stderr, "%s%s\n", qnEncodingConvert("未找到路径：", UTF8, GB2312).c_str(),
                     path.c_str());
        return;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!attributes(full, &data)) {
        std::fprintf(stderr, "%s%s\n", qnEncodingConvert("未找到文件或目录：", UTF8, GB2312).c_str(),
                     path.c_str());
        type = NotFound;
        return;
    }
    filepath = full;
    type = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Directory : RegularFile;
    lastWriteTime = fileTime(data.ftLastWriteTime);
    if (type == RegularFile)
        size = fileSize(data.nFileSizeHigh, data.nFileSizeLow);
}

bool CFileSystem::isDirectory(const std::string& src)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return attributes(src, &data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CFileSystem::isFile(const std::string& src)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return attributes(src, &data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool CFileSystem::isReadable(const std::string& src)
{
    const std::wstring w = wide(src);
    return !w.empty() && (_waccess(w.c_str(), 4) == 0 || _waccess(w.c_str(), 6) == 0);
}

bool CFileSystem::isExecutable(const std::string& src)
{
    const std::wstring ext = wide(fileSuffix(src));
    return _wcsicmp(ext.c_str(), L".exe") == 0 || _wcsicmp(ext.c_str(), L".com") == 0;
}

bool CFileSystem::exists(const std::string& src)
{
    const std::wstring w = wide(src);
    return !w.empty() && _waccess(w.c_str(), 0) == 0;
}

bool CFileSystem::makePath(const std::string& src)
{
    if (src.empty())
        return false;
    return MakeSureDirectoryPathExists((absolute(src) + "\\").c_str()) != FALSE;
}

bool CFileSystem::makeDir(const std::string& src)
{
    if (src.empty())
        return false;
    return MakeSureDirectoryPathExists(absolute(src).c_str()) != FALSE;
}

bool CFileSystem::removeAll(const std::string& src)
{
    if (!exists(src))
        return false;
    const std::wstring from = shellList(src);
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    return SHFileOperationW(&op) == 0;
}

bool CFileSystem::copyFiles(const std::string& src, const std::string& des)
{
    if (src.empty() || des.empty() || !exists(src))
        return false;
    const std::wstring from = shellList(src);
    const std::wstring to = shellList(des);
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_COPY;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;
    return SHFileOperationW(&op) == 0;
}

bool CFileSystem::copyFile(const std::string& src, const std::string& des)
{
    if (src.empty() || des.empty() || !exists(src) || !makeDir(des))
        return false;
    const std::wstring from = wide(src);
    const std::wstring to = wide(des);
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) {
        std::fprintf(stderr, "CopyFileW failed with error: %lu\n", GetLastError());
        return false;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(from.c_str(), GetFileExInfoStandard, &data)) {
        std::fprintf(stderr, "GetFileAttributesExW failed with error: %lu\n", GetLastError());
        return false;
    }
    HANDLE h = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "CreateFileW failed with error: %lu\n", GetLastError());
        return false;
    }
    const bool ok = SetFileTime(h, &data.ftCreationTime, &data.ftLastAccessTime, &data.ftLastWriteTime) != 0;
    if (!ok)
        std::fprintf(stderr, "SetFileTime failed with error: %lu\n", GetLastError());
    CloseHandle(h);
    return ok;
}

uint64_t CFileSystem::size(const std::string& src)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!attributes(src, &data))
        return 0;
    return fileSize(data.nFileSizeHigh, data.nFileSizeLow);
}

int64_t CFileSystem::filetime()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return fileTime(ft);
}

int64_t CFileSystem::ticksPerTime_t()
{
    return 10000000;
}

bool CFileSystem::rename(const std::string& oldpath, const std::string& newpath)
{
    if (oldpath.empty() || newpath.empty() || !exists(oldpath))
        return false;
    return MoveFileExW(wide(oldpath).c_str(), wide(newpath).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != 0;
}

std::string CFileSystem::absolute(const std::string& src)
{
    const std::wstring w = wide(src);
    if (w.empty() || PathIsNetworkPathW(w.c_str()) || PathIsURLW(w.c_str()))
        return src;
    wchar_t buffer[4096];
    const DWORD n = GetFullPathNameW(w.c_str(), 4096, buffer, nullptr);
    if (n == 0 || n >= 4096)
        return src;
    return narrow(std::wstring(buffer, n));
}

std::string CFileSystem::filename(const std::string& src)
{
    const size_t pos = lastSeparator(src);
    return pos == std::string::npos ? src : src.substr(pos + 1);
}

std::string CFileSystem::fileSuffix(const std::string& src)
{
    const std::wstring w = wide(src);
    if (w.empty())
        return std::string();
    return narrow(PathFindExtensionW(w.c_str()));
}

std::string CFileSystem::parentPath(const std::string& src)
{
    const size_t pos = lastSeparator(src);
    return pos == std::string::npos ? std::string() : src.substr(0, pos);
}

std::string CFileSystem::currentDirectory()
{
    wchar_t buffer[4096];
    const DWORD n = GetCurrentDirectoryW(4096, buffer);
    if (n == 0 || n >= 4096)
        return std::string();
    return narrow(std::wstring(buffer, n));
}

void CFileSystem::currentDirectory(const std::string& path)
{
    if (!path.empty())
        SetCurrentDirectoryW(wide(path).c_str());
}

std::string CFileSystem::applicationFileName()
{
    return filename(moduleFilePath(std::string()));
}

std::string CFileSystem::applicationDirPath()
{
    return moduleDirPath(std::string());
}

std::string CFileSystem::moduleFilePath(const std::string& name)
{
    HMODULE module = name.empty() ? GetModuleHandleW(nullptr) : GetModuleHandleW(wide(name).c_str());
    if (module == nullptr)
        return std::string();
    wchar_t buffer[4096];
    const DWORD n = GetModuleFileNameW(module, buffer, 4096);
    if (n == 0 || n >= 4096)
        return std::string();
    return narrow(std::wstring(buffer, n));
}

std::string CFileSystem::moduleDirPath(const std::string& name)
{
    return parentPath(moduleFilePath(name));
}

std::string CFileSystem::homeDirPath()
{
    return absolute(qnGetEnvironmentValue("USERPROFILE"));
}

FileInfoList CFileSystem::entryInfoList(const std::string& src, int filter, bool isRecursive)
{
    FileInfoList result;
    if (!exists(src))
        return result;
    const bool dirs = (filter & Dirs) != 0;
    const bool files = (filter & Files) != 0;
    const bool skipDot = (filter & NoDot) != 0;
    const bool skipDotDot = (filter & NoDotDot) != 0;
    std::deque<std::wstring> queue;
    queue.push_back(wide(absolute(src)));
    while (!queue.empty()) {
        const std::wstring folder = queue.front();
        queue.pop_front();
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW((folder + L"\\*.*").c_str(), &data);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        do {
            const std::wstring name = data.cFileName;
            const std::wstring path = folder + L"\\" + name;
            const bool isDot = name == L".";
            const bool isDotDot = name == L"..";
            const bool isDir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (isDir) {
                if (isRecursive && !isDot && !isDotDot)
                    queue.push_back(path);
                if (!dirs || (isDot && skipDot) || (isDotDot && skipDotDot))
                    continue;
            } else if (!files) {
                continue;
            }
            FileInfo info;
            wchar_t canonical[4096];
            info.filepath = narrow(PathCanonicalizeW(canonical, path.c_str()) ? std::wstring(canonical) : path);
            info.type = isDir ? FileInfo::Directory : FileInfo::RegularFile;
            info.lastWriteTime = fileTime(data.ftLastWriteTime);
            info.size = fileSize(data.nFileSizeHigh, data.nFileSizeLow);
            result.push_back(info);
        } while (FindNextFileW(h, &data));
        FindClose(h);
        if (!isRecursive)
            break;
    }
    return result;
}

}  // namespace base
