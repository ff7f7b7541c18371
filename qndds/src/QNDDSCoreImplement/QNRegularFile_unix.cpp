// Opening a regular file for reading on Linux.
#include "QNRegularFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE* QNOpenRegularFile(const char* path, long long maxBytes, QNFileRefusal* refusal, long long* size)
{
    *refusal = QNFILE_CANNOT_OPEN;
    *size = 0;
    // Non-blocking, so that a pipe without a writer cannot hold the open.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return NULL;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *refusal = QNFILE_NOT_REGULAR;
        return NULL;
    }
    *size = (long long)st.st_size;
    if (*size > maxBytes) {
        close(fd);
        *refusal = QNFILE_TOO_LARGE;
        return NULL;
    }
    int flags = fcntl(fd, F_GETFL);
    FILE* f = flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? NULL : fdopen(fd, "rb");
    if (f == NULL) {
        int e = errno;
        close(fd);
        errno = e;
        return NULL;
    }
    *refusal = QNFILE_OPENED;
    return f;
}
