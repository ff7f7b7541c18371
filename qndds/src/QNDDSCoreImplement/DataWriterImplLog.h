/*
 * Wraps QNLog console output for the writer's units. Both macros hold the log lock around a single
 * message, so lines from different threads do not mix. The debug form first runs two filter checks
 * and takes the lock only if both pass.
 */
#ifndef QNDDS_DATAWRITERIMPLLOG_H
#define QNDDS_DATAWRITERIMPLLOG_H
/* Logging of the writer's units: failures and anomalies without GUID or
 * topic, traces with the writer's GUID, topic and debug number. */
#include "DataWriterImpl.h"
#include "QNLog.h"
#include "QNTypeToString.h"

/* The do-while makes the macro one statement, so it can stand after an if without braces. */
#define DW_LOG(level, ...)                                                                               \
    do {                                                                                                 \
        QNLogAquireLock();                                                                               \
        QNLogToConsole((level), NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, __VA_ARGS__);           \
        QNLogReleaseLock();                                                                              \
    } while (0)

/* The message arguments are evaluated only when both checks pass, so they must carry no needed
   side effect. dw is evaluated more than once. */
#define DW_DEBUG(dw, no, ...)                                                                            \
    do {                                                                                                 \
        if (QNLogEntityDebugWanted() && QNLogVerifyDebugCondition((no), DataWriterTopicName(dw), &(dw)->guid)) { \
            QNLogAquireLock();                                                                           \
            QNLogToConsole(QNLOG_ADMIN_INFO, &(dw)->guid, DataWriterTopicName(dw), (no), __FILE__,       \
                           __FUNCTION__, __LINE__, __VA_ARGS__);                                         \
            QNLogReleaseLock();                                                                          \
        }                                                                                                \
    } while (0)

#endif /* QNDDS_DATAWRITERIMPLLOG_H */
