// Replacing the sequence-number store on Windows: the file's access follows
// its folder, and rename does not replace an existing file there.
#include "QNCustomerXmlParser.h"

#include "QNWindows.h"

void QNCustomerFileKeepMode(int fd, const char* path)
{
    (void)fd;
    (void)path;
}

int QNCustomerFileReplace(const char* tmp, const char* path)
{
    return MoveFileExA(tmp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}
