// Opening a regular file for reading on Windows.
#include "QNRegularFile.h"

#include <errno.h>
#include <sys/stat.h>

FILE* QNOpenRegularFile(const char* path, long long maxBytes, QNFileRefusal* refusal, long long* size)
{
    *refusal = QNFILE_CANNOT_OPEN;
    *size = 0;
    FILE* f = fopen(path, "rb");
    if (f == NULL) {
        return NULL;
    }
    // A device such as CON opens at once but would wait in its first read.
    struct _stat64 st;
    if (_fstat64(_fileno(f), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        fclose(f);
        *refusal = QNFILE_NOT_REGULAR;
        return NULL;
    }
    *size = (long long)st.st_size;
    if (*size > maxBytes) {
        fclose(f);
        *refusal = QNFILE_TOO_LARGE;
        return NULL;
    }
    *refusal = QNFILE_OPENED;
    return f;
}
