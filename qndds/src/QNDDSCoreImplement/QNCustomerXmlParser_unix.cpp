// Replacing the sequence-number store on Linux.
#include "QNCustomerXmlParser.h"

#include <stdio.h>
#include <sys/stat.h>

void QNCustomerFileKeepMode(int fd, const char* path)
{
    struct stat st;
    // The mask drops the file-type and set-id bits; without an old store, stat fails and 0644 is
    // used.
    fchmod(fd, stat(path, &st) == 0 ? (st.st_mode & 0777) : 0644);
}

int QNCustomerFileReplace(const char* tmp, const char* path)
{
    return rename(tmp, path);
}
