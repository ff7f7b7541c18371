#ifndef QNDDS_DOMAINPARTICIPANTFACTORYMONITORING_H
#define QNDDS_DOMAINPARTICIPANTFACTORYMONITORING_H
/* The factory's monitoring side: the distributed-log entities and the debug
 * commands read from a command file, answered in a response file. */
#include <stddef.h>
#include <stdio.h>

#include "Duration_t.h"
#include "QNDDSBasicTypes.h"
#include "QNTimer.h"

typedef struct QNDDSInteractiveCmdReqID {
    QN_INT32 hostId;
    QN_INT32 appId; /* the process that is to obey */
    QN_INT32 seq;
} QNDDSInteractiveCmdReqID;

typedef enum QNDDSInteractiveCmdKind {
    QNDDS_SET_LOG_ENABLE_RANGE = 0,
    QNDDS_SET_LOG_DISABLE_RANGE = 1,
    QNDDS_SET_LOG_ENABLE_TOPIC = 2,
    QNDDS_SET_LOG_DISABLE_TOPIC = 3,
    QNDDS_SET_LOG_ENABLE_ENTITYID = 4,
    QNDDS_SET_LOG_DISABLE_ENTITYID = 5,
    QNDDS_SET_LOG_MASK = 6,
    QNDDS_GET_VARIABLE_VALUE = 7,
    QNDDS_SET_LOG_STYLE = 8
} QNDDSInteractiveCmdKind;

typedef struct QNDDSInteractiveCMD {
    QNDDSInteractiveCmdReqID cmdId;
    QNDDSInteractiveCmdKind cmdKind;
    char cmdParameter[1024];
} QNDDSInteractiveCMD;

typedef struct QNDDSInteractiveResponse {
    QNDDSInteractiveCmdReqID cmdId;
    QN_UINT32 ret;
    char response[1074];
} QNDDSInteractiveResponse;

#define QNDDS_DEBUG_CMD_FILE "qndds_debug_file.qndebug"
#define QNDDS_DEBUG_RESPONSE_FILE "qndds_debug_response_file.qndebug"

QNDDS_BEGIN_C
/* 0 (also when they exist already), or 1 after undoing what was made. */
int QNDDSInitDistLogEntities(void);
/* 1 without a factory, else 0. */
int QNDDSDeleteDistLogEntities(void);

/* The factory's 100 ms tick (event parameter: the factory) and its direct
 * call without an event; 0. */
int QNDDSInteractiveEvent(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event);
/* Held while the factory's QoS is rewritten, which the tick reads. */
void QNDDSInteractiveLockAcquire(void);
void QNDDSInteractiveLockRelease(void);
/* 0 with *time set; 1 when the file cannot be opened; -1 when its status cannot be read. */
int QNDDSFileModifiedTime(const char* path, DDS_Duration_t* time);
/* The command file, opened for reading when it may steer this process (null
 * otherwise, *refused true when it exists but may not). */
FILE* QNDDSOpenCommandFile(const char* path, bool* refused);
/* Replaces the response file in one step with text. */
void QNDDSWriteResponseFile(const char* path, const char* text);
/* 0, or the logger operation's negative result (then written into the response). */
int QNDDSProcessInteractiveCmdRequest(const QNDDSInteractiveCMD* cmd, QNDDSInteractiveResponse* response);
/* Splits "name:number*number*...*" into the caller's buffers: the name, cut
 * to nameSize - 1 characters and always terminated, and at most maxCmds
 * numbers (all are counted when cmds is null). 0, or -1 when the name or the
 * numbers did not all fit (what fitted is kept). */
QNDDS_API int QNDDSRemoteDbgParserCmd(const char* cmdStr, char* entranceObjName, size_t nameSize, int* cmds,
                                      int maxCmds, int* cmdCount);
/* Obeys every line of an open command file; the response text (the last
 * failure or ignore notice, empty when none) goes to response. */
void QNDDSProcessInteractiveCmdLines(FILE* in, char* response, size_t responseSize);
QNDDS_END_C

#define DPF_MON_LOG(type, ...)                                                                               \
    do {                                                                                                     \
        QNLogAquireLock();                                                                                   \
        QNLogToConsole((type), NULL, NULL, 0, "qndds/src/QNDDSCoreImplement/DomainParticipantFactoryImpl", \
                       __FUNCTION__, __LINE__, __VA_ARGS__);                                                 \
        QNLogReleaseLock();                                                                                  \
    } while (0)

#endif /* QNDDS_DOMAINPARTICIPANTFACTORYMONITORING_H */
