#include "QNFileSystem.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <exception>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "QNFileSystem_p.h"
#include "QNGlobal.h"

namespace fs = std::filesystem;

namespace base {

namespace {

// Runs op; a path-library error becomes one line on standard error and the
// fallback result.
template <typename R, typename Op>
R guarded(const char* prefix, R fallback, Op op)
{
    try {
        return op();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s%s\n", prefix, e.what());
        return fallback;
    }
}

bool statusKnown(const fs::file_status& st)
{
    return st.type() != fs::file_type::none && st.type() != fs::file_type::not_found &&
           st.type() != fs::file_type::unknown;
}

// Seconds between the path library's clock and the system clock; whole
// seconds, so rounding the measured difference recovers it exactly.
std::chrono::seconds fileClockOffset()
{
    static const std::chrono::seconds offset = [] {
        const auto sys = std::chrono::system_clock::now().time_since_epoch();
        const auto file = fs::file_time_type::clock::now().time_since_epoch();
        return std::chrono::round<std::chrono::seconds>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(sys) -
            std::chrono::duration_cast<std::chrono::nanoseconds>(file));
    }();
    return offset;
}

int64_t toTimeT(fs::file_time_type t)
{
    const auto s = std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()) + fileClockOffset();
    return static_cast<int64_t>(s.count());
}

void moduleAnchor() {}

}  // namespace

namespace details {

int openToRead(const std::string& src, bool* regular, int64_t* size)
{
    // Non-blocking, so that a pipe without a writer cannot hold the open.
    const int fd = ::open(src.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    *regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    *size = *regular ? static_cast<int64_t>(st.st_size) : 0;
    const int flags = ::fcntl(fd, F_GETFL);
    if (*regular && flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int64_t readSome(int fd, void* buffer, size_t count)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, count);
        if (n >= 0 || errno != EINTR)
            return static_cast<int64_t>(n);
    }
}

void closeFile(int fd)
{
    ::close(fd);
}

}  // namespace details

FileInfo::FileInfo(const std::string& path) : type(None), lastWriteTime(0), size(0)
{
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec);
    filepath = ec ? path : abs.string();
    const fs::file_status st = fs::status(path, ec);
    switch (st.type()) {
    case fs::file_type::regular: {
        type = RegularFile;
        const auto n = fs::file_size(path, ec);
        size = ec ? 0 : static_cast<uint64_t>(n);
        break;
    }
    case fs::file_type::directory:
        type = Directory;
        break;
    case fs::file_type::not_found:
        type = NotFound;
        break;
    default:
        break;
    }
    // Error-code forms: an entry that vanished after listing must not throw.
    const auto t = fs::last_write_time(path, ec);
    if (!ec)
        lastWriteTime = toTimeT(t);
}

bool CFileSystem::isDirectory(const std::string& src)
{
    return guarded("CFileSystem::isDirectory: ", false, [&] { return fs::is_directory(src); });
}

bool CFileSystem::isFile(const std::string& src)
{
    return guarded("CFileSystem::isFile: ", false, [&] { return fs::is_regular_file(src); });
}

bool CFileSystem::isReadable(const std::string& src)
{
    return guarded("CFileSystem::isReadable: ", false, [&] {
        const fs::file_status st = fs::status(src);
        return statusKnown(st) && (st.permissions() & fs::perms::owner_read) != fs::perms::none;
    });
}

bool CFileSystem::isExecutable(const std::string& src)
{
    return guarded("CFileSystem::isExecutable: ", false, [&] {
        const fs::file_status st = fs::status(src);
        return statusKnown(st) && (st.permissions() & fs::perms::owner_exec) != fs::perms::none;
    });
}

bool CFileSystem::exists(const std::string& src)
{
    return guarded("CFileSystem::exists: ", false, [&] { return fs::exists(src); });
}

bool CFileSystem::makePath(const std::string& src)
{
    return guarded("CFileSystem::makePath: ", false, [&] {
        if (fs::exists(src))
            return fs::is_directory(src);
        fs::create_directories(src);
        return fs::is_directory(src);
    });
}

bool CFileSystem::makeDir(const std::string& src)
{
    return guarded("CFileSystem::makeDir: ", false, [&] {
        const fs::path parent = fs::path(src).parent_path();
        if (parent.empty())
            return false;
        if (fs::exists(parent))
            return true;
        fs::create_directories(parent);
        return fs::is_directory(parent);
    });
}

bool CFileSystem::removeAll(const std::string& src)
{
    return guarded("CFileSystem::removeAll: ", false, [&] {
        if (!fs::exists(fs::symlink_status(src)))
            return true;
        fs::remove_all(src);
        return !fs::exists(fs::symlink_status(src));
    });
}

bool CFileSystem::copyFiles(const std::string& src, const std::string& des)
{
    return guarded("CFileSystem::copyFiles: ", false, [&] {
        if (!fs::exists(src) || !makeDir(des))
            return false;
        fs::copy(src, des, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return true;
    });
}

bool CFileSystem::copyFile(const std::string& src, const std::string& des)
{
    return guarded("CFileSystem::copyFile: ", false, [&] {
        if (!fs::exists(src) || !makeDir(des))
            return false;
        return fs::copy_file(src, des, fs::copy_options::overwrite_existing);
    });
}

uint64_t CFileSystem::size(const std::string& src)
{
    return guarded("CFileSystem::size: ", uint64_t(0),
                   [&] { return static_cast<uint64_t>(fs::file_size(src)); });
}

int64_t CFileSystem::filetime()
{
    return static_cast<int64_t>(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
}

int64_t CFileSystem::ticksPerTime_t()
{
    return 1;
}

bool CFileSystem::rename(const std::string& oldpath, const std::string& newpath)
{
    return guarded("CFileSystem::rename: ", false, [&] {
        fs::rename(oldpath, newpath);
        return true;
    });
}

std::string CFileSystem::absolute(const std::string& src)
{
    return guarded("CFileSystem::absolute: ", src, [&] { return fs::absolute(src).string(); });
}

std::string CFileSystem::filename(const std::string& src)
{
    return fs::path(src).filename().string();
}

std::string CFileSystem::fileSuffix(const std::string& src)
{
    return fs::path(src).extension().string();
}

std::string CFileSystem::parentPath(const std::string& src)
{
    return fs::path(src).parent_path().string();
}

std::string CFileSystem::currentDirectory()
{
    return guarded("CFileSystem::currentDirectory: ", std::string(),
                   [&] { return fs::absolute(fs::current_path()).string(); });
}

void CFileSystem::currentDirectory(const std::string& path)
{
    guarded("CFileSystem::currentDirectory: ", 0, [&] {
        const fs::path p = fs::absolute(path);
        if (fs::is_directory(p))
            fs::current_path(p);
        return 0;
    });
}

std::string CFileSystem::applicationFileName()
{
    return guarded("CFileSystem::applicationFileName: ", std::string(),
                   [&] { return fs::path(moduleFilePath(std::string())).filename().string(); });
}

std::string CFileSystem::applicationDirPath()
{
    return moduleDirPath(std::string());
}

std::string CFileSystem::moduleFilePath(const std::string& name)
{
    if (!name.empty()) {
        Dl_info info;
        if (dladdr(reinterpret_cast<void*>(&moduleAnchor), &info) != 0 && info.dli_fname != nullptr &&
            info.dli_fname[0] != '\0')
            return info.dli_fname;
    }
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer));
    // A full buffer may be a cut path.
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof(buffer)))
        return currentDirectory();
    return std::string(buffer, static_cast<size_t>(n));
}

std::string CFileSystem::moduleDirPath(const std::string& name)
{
    return guarded("CFileSystem::moduleDirPath: ", std::string("."), [&] {
        const std::string file = moduleFilePath(name);
        if (fs::is_directory(file))
            return file;
        return fs::path(file).parent_path().string();
    });
}

std::string CFileSystem::homeDirPath()
{
    return absolute(qnGetEnvironmentValue("HOME"));
}

FileInfoList CFileSystem::entryInfoList(const std::string& src, int filter, bool isRecursive)
{
    FileInfoList result;
    if (!isDirectory(src))
        return result;
    const bool dirs = (filter & Dirs) != 0;
    const bool files = (filter & Files) != 0;
    std::deque<std::string> queue;
    queue.push_back(src);
    try {
        do {
            const std::string folder = queue.front();
            queue.pop_front();
            for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
                FileInfo info(entry.path().string());
                if (info.isDirectory()) {
                    if (dirs)
                        result.push_back(info);
                    // A linked folder is listed but not entered: links can form cycles.
                    if (isRecursive && !entry.is_symlink())
                        queue.push_back(info.filepath);
                } else if (files && info.isRegularFile()) {
                    result.push_back(info);
                }
            }
        } while (isRecursive && !queue.empty());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "CFileSystem::entryInfoList: %s\n", e.what());
    }
    return result;
}

}  // namespace base
