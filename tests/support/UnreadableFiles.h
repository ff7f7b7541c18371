#pragma once
// Files a careless user may name where a small text file belongs: a device
// read without end, a pipe nobody writes, a folder and a file far too large
// (sparse: its size is what counts). A reader of such a file must refuse it
// at once: run it in a child (childtest::runCaptured), which is killed when
// it hangs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace unreadable {

struct Kind {
    const char* name;
    // Makes path as such a file; false when it cannot.
    bool (*make)(const std::string& path);
};

inline const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> all = {
        {"a link to /dev/zero", [](const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; }},
        {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        {"a directory", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }},
        {"a 100 MB file",
         [](const std::string& p) {
             const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             const bool ok = fd >= 0 && ::ftruncate(fd, 100LL << 20) == 0;
             if (fd >= 0) ::close(fd);
             return ok;
         }},
    };
    return all;
}

}  // namespace unreadable
