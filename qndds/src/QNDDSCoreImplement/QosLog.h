#ifndef QNDDS_QOSLOG_H
#define QNDDS_QOSLOG_H
/* One log record of the QoS units: no GUID, no topic, debug number 0, the
 * unit's own source name and the function's name and line. */
#include "QNLog.h"

#define QOS_LOG(unit, type, ...)                                                            \
    do {                                                                                    \
        QNLogAquireLock();                                                                  \
        QNLogToConsole((type), NULL, NULL, 0, (unit), __FUNCTION__, __LINE__, __VA_ARGS__); \
        QNLogReleaseLock();                                                                 \
    } while (0)

#endif /* QNDDS_QOSLOG_H */
