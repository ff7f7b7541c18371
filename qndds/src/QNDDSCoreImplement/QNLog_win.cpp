// The DDS logger's platform half on Windows: thread ids and the console's
// text attributes.
#include "QNLog_p.h"

#include <stdio.h>

#include "QNWindows.h"

QN_UINT64 QNLogThreadId()
{
    return (QN_UINT64)GetCurrentThreadId();
}

void QNLogWriteConsole(DDS_LogType type, const char* buffer)
{
    const WORD plain = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
    WORD colour = plain;
    switch (type) {
    case QNLOG_ERROR:
        colour = FOREGROUND_INTENSITY | FOREGROUND_RED;
        break;
    case QNLOG_ADMIN_INFO:
        colour = FOREGROUND_INTENSITY | FOREGROUND_GREEN;
        break;
    case QNLOG_WARNING:
        colour = FOREGROUND_INTENSITY | FOREGROUND_RED | FOREGROUND_GREEN;
        break;
    // QNLOG_USER_INFO and unlisted levels stay in the plain colour.
    default:
        break;
    }
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    // A console attribute applies to text as it reaches the console, so anything still buffered
    // must go out before the colour changes.
    fflush(stdout);
    SetConsoleTextAttribute(console, colour);
    fputs(buffer, stdout);
    // The record must leave the buffer while its colour is set, or it would appear in the plain
    // one.
    fflush(stdout);
    SetConsoleTextAttribute(console, plain);
}
