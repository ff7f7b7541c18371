// Pre-initialisation print path of the DDS logger: records go to standard
// error as plain text, debug records are dropped.
#include "QNLog.h"

#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {
pthread_mutex_t s_printLock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
}

void QNLogAquireLock(void)
{
    pthread_mutex_lock(&s_printLock);
}

void QNLogReleaseLock(void)
{
    pthread_mutex_unlock(&s_printLock);
}

void QNLogToConsole(DDS_LogType type, const GUID_t* guid, const char* topicName, unsigned debugNo,
                    const char* file, const char* func, unsigned line, const char* content, ...)
{
    (void)guid;
    (void)topicName;
    (void)debugNo;
    (void)file;
    (void)func;
    (void)line;
    if (type == QNLOG_ADMIN_INFO || content == NULL) {
        return;
    }
    char buffer[16385];
    va_list args;
    va_start(args, content);
    int n = vsnprintf(buffer, sizeof(buffer), content, args);
    va_end(args);
    if (n < 0) {
        return;
    }
    pthread_mutex_lock(&s_printLock);
    fprintf(stderr, "%s\n", buffer);
    pthread_mutex_unlock(&s_printLock);
}

void QNLogBeginLog(DDS_LogType type, const char* file, const char* func, unsigned line, bool combie)
{
    QNLogBeginLogWNo(type, file, func, line, combie, "UNKNOWN", 0);
}

void QNLogBeginLogWNo(DDS_LogType, const char*, const char*, unsigned, bool, const char*, unsigned)
{
}

void QNLogEndLog(void)
{
}

char* QNLogGetFileName(const char* file)
{
    if (file == NULL) {
        return NULL;
    }
    const char* base = file;
    for (const char* p = file; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            base = p + 1;
        }
    }
    return const_cast<char*>(base);
}
