#include "RunFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

namespace runfiles {

namespace {

enum class Kind
{
    File,        // a file the run wrote: there before (with `former`) or not
    Folder,      // a folder the run created
    LinkToFile,  // a symbolic link (to `former`) the run replaced by a file
    LinkToFolder // a symbolic link (to `former`) the run replaced by a folder
};

struct Entry
{
    std::string path;
    Kind kind = Kind::File;
    bool existed = false;  // File: a file that was there before the run
    std::string former;    // its text then, or the link's target
    mode_t mode = 0;
};

struct Journal
{
    std::vector<Entry> entries;
    std::set<std::string> seen;
    std::string outputFolder;
};

Journal& journal()
{
    static Journal j;
    return j;
}

bool readAll(int fd, std::string& out)
{
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
}

bool writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool linkTarget(const std::string& path, std::string& target)
{
    std::vector<char> buf(256);
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0)
            return false;
        if (static_cast<std::size_t>(n) < buf.size()) {
            target.assign(buf.data(), static_cast<std::size_t>(n));
            return true;
        }
        if (buf.size() >= (1u << 20))
            return false;
        buf.resize(buf.size() * 2);
    }
}

// Opens without following a link and without blocking on a pipe; only a
// regular file is kept open.
int openRegular(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool below(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
        path[folder.size()] == '/';
}

}  // namespace

void aboutToWrite(const std::string& path)
{
    Journal& j = journal();
    if (!j.seen.insert(path).second)
        return;
    Entry e;
    e.path = path;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        j.entries.push_back(std::move(e));
        return;
    }
    if (S_ISLNK(st.st_mode)) {
        // Written through, the link would change what it points at: it goes,
        // and a failed run makes it again.
        if (!linkTarget(path, e.former) || ::unlink(path.c_str()) != 0)
            return;  // left as it is: the open below refuses it
        e.kind = Kind::LinkToFile;
        j.entries.push_back(std::move(e));
        return;
    }
    if (!S_ISREG(st.st_mode))
        return;  // a folder or device in the way: opening it fails, and it is not the run's
    const int fd = openRegular(path, O_RDONLY);
    if (fd < 0 || !readAll(fd, e.former)) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    ::close(fd);
    e.existed = true;
    e.mode = st.st_mode & 07777;
    j.entries.push_back(std::move(e));
}

std::FILE* openToWrite(const std::string& path, const char* mode)
{
    aboutToWrite(path);
    int flags = O_WRONLY | O_CREAT | O_TRUNC;
    if (std::strcmp(mode, "w+") == 0)
        flags = O_RDWR | O_CREAT | O_TRUNC;
    else if (mode[0] == 'a')
        flags = O_WRONLY | O_CREAT | O_APPEND;
    const int fd = openRegular(path, flags);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return f;
}

void createdFolder(const std::string& path)
{
    Journal& j = journal();
    if (!j.seen.insert(path + "/").second)
        return;
    Entry e;
    e.path = path;
    e.kind = Kind::Folder;
    j.entries.push_back(std::move(e));
}

void setOutputFolder(const std::string& path)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    journal().outputFolder = folder;
}

bool replaceLinkByFolder(const std::string& path)
{
    Journal& j = journal();
    struct stat st;
    if (!below(path, j.outputFolder) || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return false;
    Entry e;
    e.path = path;
    e.kind = Kind::LinkToFolder;
    if (!linkTarget(path, e.former) || ::unlink(path.c_str()) != 0)
        return false;
    if (::mkdir(path.c_str(), 0777) != 0) {
        const int saved = errno;
        if (::symlink(e.former.c_str(), path.c_str()) != 0) {
            // Nothing stands there now: noted, so that a failed run still makes it again.
            e.kind = Kind::LinkToFile;
            j.entries.push_back(std::move(e));
        }
        errno = saved;
        return false;
    }
    j.seen.insert(path + "/");
    j.entries.push_back(std::move(e));
    return true;
}

void keep(const std::string& path)
{
    Journal& j = journal();
    for (auto it = j.entries.begin(); it != j.entries.end(); ++it)
        if (it->kind != Kind::Folder && it->kind != Kind::LinkToFolder && it->path == path) {
            j.entries.erase(it);
            break;
        }
}

void undo()
{
    Journal& j = journal();
    for (auto it = j.entries.rbegin(); it != j.entries.rend(); ++it) {
        const char* path = it->path.c_str();
        switch (it->kind) {
        case Kind::Folder:
            ::rmdir(path);  // only when empty: it may hold what others put there
            break;
        case Kind::LinkToFolder:
            if (::rmdir(path) == 0)
                (void)::symlink(it->former.c_str(), path);
            break;
        case Kind::LinkToFile:
            ::unlink(path);
            (void)::symlink(it->former.c_str(), path);
            break;
        case Kind::File:
            if (it->existed) {
                // The path holds the run's own file: truncated and refilled in place.
                const int fd = openRegular(it->path, O_WRONLY | O_CREAT | O_TRUNC);
                if (fd >= 0) {
                    (void)writeAll(fd, it->former);
                    ::fchmod(fd, it->mode);
                    ::close(fd);
                }
            } else {
                ::unlink(path);
            }
            break;
        }
    }
    forget();
}

void forget()
{
    Journal& j = journal();
    j.entries.clear();
    j.seen.clear();
}

}  // namespace runfiles
