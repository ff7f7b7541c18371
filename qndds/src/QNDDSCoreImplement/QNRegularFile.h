#ifndef QNDDS_QNREGULARFILE_H
#define QNDDS_QNREGULARFILE_H
/* Opening a file a user names for reading: only a regular file of a bounded
 * size, and never waiting in the open itself (a pipe without a writer). */
#include <stdio.h>

enum QNFileRefusal {
    QNFILE_OPENED = 0,
    QNFILE_CANNOT_OPEN = 1, /* errno tells why */
    QNFILE_NOT_REGULAR = 2, /* a device, a pipe, a folder: read without end or never */
    QNFILE_TOO_LARGE = 3    /* *size holds its size */
};

/* The open file, or NULL with *refusal set; *size is the file's size. */
FILE* QNOpenRegularFile(const char* path, long long maxBytes, QNFileRefusal* refusal, long long* size);

#endif /* QNDDS_QNREGULARFILE_H */
