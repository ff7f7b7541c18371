// The command and response files of the debug commands on Linux.
#include "DomainParticipantFactoryMonitoring.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "QNLog.h"

// Opens for reading without following a link and without waiting on a FIFO.
static int openForReading(const char* path)
{
    return open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

int QNDDSFileModifiedTime(const char* path, DDS_Duration_t* time)
{
    int fd = openForReading(path);
    if (fd < 0) {
        return 1;
    }
    struct stat st;
    int r = fstat(fd, &st);
    int e = errno;
    close(fd);
    if (r != 0) {
        DPF_MON_LOG(QNLOG_WARNING, "fstat failed(%d %s).", e, strerror(e));
        return -1;
    }
    time->sec = (DDS_Long)st.st_mtim.tv_sec;
    time->nanosec = (DDS_ULong)st.st_mtim.tv_nsec;
    return 0;
}

// The command file is obeyed only when it is a regular file of this
// process's user that nobody else can write: others must not steer the logger.
FILE* QNDDSOpenCommandFile(const char* path, bool* refused)
{
    *refused = false;
    int fd = openForReading(path);
    if (fd < 0) {
        return NULL;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        close(fd);
        *refused = true;
        return NULL;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) {
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    FILE* in = fdopen(fd, "r");
    if (in == NULL) {
        close(fd);
    }
    return in;
}

static bool writeAll(int fd, const char* text)
{
    size_t len = strlen(text);
    size_t done = 0;
    while (done < len) {
        ssize_t w = write(fd, text + done, len - done);
        if (w < 0 && errno == EINTR) {
            continue;
        }
        if (w <= 0) {
            return false;
        }
        done += (size_t)w;
    }
    return fsync(fd) == 0;
}

void QNDDSWriteResponseFile(const char* path, const char* text)
{
    // The response goes to a new private file of the same folder, renamed over
    // the path: whatever is there (a link, a FIFO, a file linked elsewhere) is
    // replaced, never written through.
    const char* slash = strrchr(path, '/');
    const std::string dir = slash == NULL ? std::string() : std::string(path, (size_t)(slash - path + 1));
    std::string tmp = dir + "." + (slash == NULL ? path : slash + 1) + ".XXXXXX";
    int fd = mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0) {
        DPF_MON_LOG(QNLOG_ERROR, "create response file next to(%s) failed(%d).", path, errno);
        return;
    }
    const bool written = writeAll(fd, text);
    const int e = errno;
    close(fd);
    if (!written) {
        DPF_MON_LOG(QNLOG_ERROR, "write response to file(%s) failed(%d).", tmp.c_str(), e);
        unlink(tmp.c_str());
        return;
    }
    if (rename(tmp.c_str(), path) != 0) {
        DPF_MON_LOG(QNLOG_ERROR, "rename response file(%s) to(%s) failed(%d).", tmp.c_str(), path, errno);
        unlink(tmp.c_str());
    }
}

