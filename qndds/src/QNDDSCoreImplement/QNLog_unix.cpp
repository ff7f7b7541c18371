// The DDS logger's platform half on Linux: thread ids and console colours.
#include "QNLog_p.h"

#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

QN_UINT64 QNLogThreadId()
{
    // The raw system call returns the kernel's thread id, the number that ps and gdb show, unlike
    // pthread_self().
    return (QN_UINT64)syscall(SYS_gettid);
}

void QNLogWriteConsole(DDS_LogType type, const char* buffer)
{
    const char* colour = "";
    switch (type) {
    case QNLOG_ERROR:
        colour = "\033[1;31m";
        break;
    case QNLOG_ADMIN_INFO:
        colour = "\033[1;32m";
        break;
    case QNLOG_USER_INFO:
        colour = "\033[0m";
        break;
    case QNLOG_WARNING:
        colour = "\033[1;33m";
        break;
    // An unlisted level, such as LOGTYPE_UNKNOWN, keeps the empty prefix.
    default:
        break;
    }
    fputs(colour, stdout);
    fputs(buffer, stdout);
    // Resets the attributes so that later output does not inherit this record's colour.
    fputs("\033[0m", stdout);
    fflush(stdout);
}
