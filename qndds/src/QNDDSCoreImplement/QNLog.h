#ifndef QNDDS_QNLOG_H
#define QNDDS_QNLOG_H
/* The DDS core's logger. Every record: QNLogAquireLock(), QNLogToConsole(...),
 * QNLogReleaseLock(); the lock may be held across several records. */
#include <stdbool.h>
#include <stddef.h>

#include "Guid_t.h"
#include "QNDDSBasicTypes.h"

typedef enum DDS_LogType {
    QNLOG_ERROR = 2,
    QNLOG_ADMIN_INFO = 4, /* debug records */
    QNLOG_USER_INFO = 8,
    QNLOG_WARNING = 16,
    LOGTYPE_UNKNOWN = 512
} DDS_LogType;

QNDDS_BEGIN_C

void QNLogAquireLock(void);
void QNLogReleaseLock(void);

void QNLogToConsole(DDS_LogType type, const GUID_t* guid, const char* topicName, unsigned debugNo,
                    const char* file, const char* func, unsigned line, const char* content, ...)
    __attribute__((format(printf, 8, 9)));

void QNLogBeginLog(DDS_LogType type, const char* file, const char* func, unsigned line, bool combie);
void QNLogBeginLogWNo(DDS_LogType type, const char* file, const char* func, unsigned line, bool combie,
                      const char* topicName, unsigned debugNo);
void QNLogEndLog(void);

/* The part after the last '/' or '\\'; null stays null. */
char* QNLogGetFileName(const char* file);

QNDDS_END_C

/* One record of the given level with no GUID, topic or debug number. */
#define QNDDS_LOG(type, ...)                                                                   \
    do {                                                                                       \
        QNLogAquireLock();                                                                     \
        QNLogToConsole((type), NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, __VA_ARGS__); \
        QNLogReleaseLock();                                                                    \
    } while (0)

#endif /* QNDDS_QNLOG_H */
