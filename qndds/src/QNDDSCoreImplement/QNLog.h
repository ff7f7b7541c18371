#ifndef QNDDS_QNLOG_H
#define QNDDS_QNLOG_H
/* The DDS core's logger. Every record: QNLogAquireLock(), QNLogToConsole(...),
 * QNLogReleaseLock(); the lock may be held across several records. Debug
 * records (QNLOG_ADMIN_INFO) are guarded by QNLogVerifyDebugCondition and are
 * often bracketed by QNLogBeginLogWNo / QNLogEndLog so that a header and
 * several pieces form one record. */
#include <stdbool.h>
#include <stddef.h>
#include <stdio.h>

#include "Duration_t.h"
#include "Guid_t.h"
#include "InstanceHandle_t.h"
#include "QNDDSBasicTypes.h"
#include "QNThreadMutex.h"

typedef enum DDS_LogType {
    QNLOG_ERROR = 2,
    QNLOG_ADMIN_INFO = 4, /* debug records */
    QNLOG_USER_INFO = 8,
    QNLOG_WARNING = 16,
    LOGTYPE_UNKNOWN = 512
} DDS_LogType;

typedef enum QNLogDisplayStyle {
    GRACEFUL_STYLE = 0,
    PRACTICAL_STYLE = 2,
    META_STYLE = 4,
    DEBUG_STYLE = 6,
    UNKNOWN_STYLE = 7 /* shown as graceful */
} QNLogDisplayStyle;

typedef enum QNLogBackupMode {
    QNLOG_BACKUP_NOTUSED = 0,       /* one fixed file, truncated when opened */
    QNLOG_BACKUP_EXIST_FILE = 1,    /* one fixed file; an existing one is moved aside */
    QNLOG_BACKUP_FILE_SIZE = 2,     /* a new time-stamped file at the size limit (KiB) */
    QNLOG_BACKUP_TIME_INTERVAL = 3  /* a new time-stamped file every interval (s) */
} QNLogBackupMode;

typedef struct QNLogBackupParam {
    QNLogBackupMode mode;
    QN_INT32 param;
} QNLogBackupParam;

typedef struct QNLogParam {
    QN_UINT32 consoleMask;
    QN_UINT32 fileMask;
    QN_UINT32 distMask;
    QNLogDisplayStyle style;
    char* logFileDir;
    char* logFileName;
    QNLogBackupParam backupParam;
} QNLogParam;

/* The distributed-log sample, type "QNDDSLogMessage" on "QNDDS_DIST_LOG_TOPIC";
 * its operations are in DDSDistlog.h. */
typedef struct DDSLogMessage {
    QN_UINT8 version[2];
    QN_UINT32 rtps_host_id;
    QN_UINT32 rtps_app_id;
    char* rtps_app_name;
    QN_UINT32 level;
    char* function;
    QN_INT32 debug_num;
    char* debug_topic_name;
    char* content;
    QN_UINT64 thread_id;
    char* file;
    QN_UINT32 line_no;
    QN_UINT32 entity_id[4];
    QN_INT64 time;
    /* Bytes held by rtps_app_name, function, debug_topic_name, content and
     * file, so a received or copied string never runs past its buffer (0:
     * not known, the buffer is replaced before it is written). */
    QN_UINT32 m_bufferSizes[5];
} DDSLogMessage;
typedef DDSLogMessage QNLogMessage;

typedef int (*QNLogCallbackInitialize)(void* param);
typedef int (*QNLogCallbackOutput)(DDS_LogType type, const char* topicName, unsigned debugNo, const char* time,
                                   const char* file, const char* func, unsigned line, const char* content,
                                   void* param);
typedef int (*QNLogCallbackFinalize)(void* param);

/* A listener; the application owns it and keeps it alive while registered. */
typedef struct QNLogCallback {
    QNLogCallbackInitialize initialize_callback; /* may be null */
    QNLogCallbackOutput log_output_callback;     /* required */
    QNLogCallbackFinalize finalize_callback;     /* may be null */
    void* log_callback_param;
} QNLogCallback;

#ifdef __cplusplus
struct DomainParticipantImpl;
struct PublisherImpl;
struct DataWriterImpl;
#else
typedef struct DomainParticipantImpl DomainParticipantImpl;
typedef struct PublisherImpl PublisherImpl;
typedef struct DataWriterImpl DataWriterImpl;
#endif

/* Write of one distributed-log sample; the data-writer code installs its
 * DataWriterWrite here. While it is null nothing is published. */
typedef DDS_ReturnCode_t (*QNLogDistWriteFunc)(DataWriterImpl* dw, void* sample, const DDS_InstanceHandle_t* handle);

#define QNDDS_ANY_LOG_TOPIC_NAME "QNDDS_ANY_LOG_TOPIC_NAME___"

#ifdef __cplusplus
#include "QNBasicAllocator.h"
#include "QNSet.h"

typedef QNSet<GUID_t, GUIDCompareClass, QNBasicAllocator<GUID_t> > EntitySet;
typedef QNSet<const char*, StringCompareClass, QNBasicAllocator<const char*> > TopicNameSet;

/* Debug filters: which debug numbers, topics and entities produce records. */
struct QNLogFilterInfo {
    EntitySet m_enabledEntitys;
    TopicNameSet m_enabledTopicNames; /* names are copies from the process-wide pool */
    QN_UINT32 m_debugNoMask[2048];    /* number n is bit n % 32 of word n / 32 */
    bool m_allowAnyEntity;
    bool m_allowAnyTopicName;
};

/* The process-wide logger, allocated from the process-wide pool. */
struct QNLOGINFO {
    static const int s_maxListenerCount = 256;
    static const unsigned s_logBufferMaxLength = 16384;
    static const unsigned s_logMetaMaxLength = 256;

    QNLogParam m_logParam;
    FILE* m_logfile;
    char* m_logFileName;
    char* m_logFileFormat;
    DDS_Duration_t m_logFileCreatedTime;
    bool m_logFileBackupFlag;
    char* m_outputContent;
    QN_UINT32 m_outputBufferLen;
    QNThreadMutex m_bufferLock;
    bool m_enableDistLog;
    QN_UINT32 m_distLogMask;
    QNLogMessage m_distLogSample;
    bool m_isContigousLogging;
    QN_UINT32 m_recursionCount;
    DDS_LogType m_contigousType;
    bool m_combie;
    bool m_init;
    QNLogFilterInfo* m_filterInfo;
    QNLogCallback* m_listeners[256];
    QN_INT32 m_listenerCount;
    /* Listeners get the content in their own buffer, so a listener that logs
     * does not overwrite what the later listeners see. */
    char* m_listenerContent;
    bool m_callingListeners;
    size_t m_logFileNameLen; /* size of the m_logFileName buffer */
};

extern QNLOGINFO* g_logInfo;

/* False only when the logger runs and either no sink takes debug records or
 * the entity filter lets no entity pass: the cheap test a hot path makes
 * before it works out the arguments of a debug record naming its entity. */
extern QN_UINT32 g_logEntityDebugGate; /* kept by every change of the masks and filters */
inline bool QNLogEntityDebugWanted()
{
    return __atomic_load_n(&g_logEntityDebugGate, __ATOMIC_RELAXED) != 0;
}
#endif

QNDDS_BEGIN_C

extern const QN_UINT8 QNDDS_VERSION_NUM[2];
extern const QN_UINT8 QNDDS_LOG_VERSION_NUM[2];
extern const char* const STYLE_FORMAT[8];
extern const char* const VERSION_FIRSTLINE;
extern const char* const GRACEFUL_ENDLINE;
extern const char* g_distLogTypeName;
extern const char* g_distLogTopicName;

/* Entities of the distributed log; created and cleared by the participant factory. */
extern DomainParticipantImpl* g_distLogDP;
extern PublisherImpl* g_distLogPublisher;
extern DataWriterImpl* g_distLogDw;
extern QNLogDistWriteFunc g_distLogWrite;

void QNLogParamInitial(QNLogParam* param);
int QNLogInitial(const QNLogParam* param);
int QNLogDestroy(void);

void QNLogAquireLock(void);
void QNLogReleaseLock(void);

void QNLogToConsole(DDS_LogType type, const GUID_t* guid, const char* topicName, unsigned debugNo,
                    const char* file, const char* func, unsigned line, const char* content, ...)
    __attribute__((format(printf, 8, 9)));

void QNLogBeginLog(DDS_LogType type, const char* file, const char* func, unsigned line, bool combie);
void QNLogBeginLogWNo(DDS_LogType type, const char* file, const char* func, unsigned line, bool combie,
                      const char* topicName, unsigned debugNo);
void QNLogEndLog(void);

void QNLogSetMask(unsigned consoleMask, unsigned fileMask, unsigned distMask);
void QNLogSetDisplayStyle(QNLogDisplayStyle style);
void QNLogEnableDistLog(unsigned distLogMask, unsigned hostId, unsigned appId);
void QNLogDisableDistLog(void);
void QNLogFlushDistLogBuffer(DDS_LogType type, bool display);
void QNLogFlushOutputBuffer(DDS_LogType type, bool consoleDisplay, bool fileDisplay);
/* Distributed-log records go as copies into a bounded queue that one thread
 * of its own writes, so a logging thread never waits for the write nor holds
 * the logger's lock across it. A full queue drops the record and counts it;
 * records logged by that thread itself are not published. The thread runs
 * while the distributed-log entities exist. */
#define QNLOG_DIST_QUEUE_CAPACITY 1024u
int QNLogStartDistLogThread(void);  /* 0, or -1 when no thread could be started */
void QNLogStopDistLogThread(void);  /* writes what is queued, then ends the thread */
QN_UINT64 QNLogDistLogDropped(void);
/* True once the queue is empty and no write runs, within timeoutMs. */
bool QNLogDistLogWaitIdle(unsigned timeoutMs);
/* The record header; characters written, or (unsigned)-1 for a null buffer. */
unsigned QNLogMetaInfoToString(char* buffer, unsigned maxlen, DDS_LogType type, const char* timeStr,
                               const char* file, const char* func, unsigned line, const char* topicName,
                               unsigned debugNo);
int QNLogCreateLogFile(void);
bool QNLogCheckBackupCondition(void);
void QNLogPrintDDSVersion(void);

/* The part after the last '/' or '\\'; null stays null. */
char* QNLogGetFileName(const char* file);

/* Debug filters. */
#ifdef __cplusplus
int QNLogFilterInfoInitial(QNLogFilterInfo* info);
#endif
bool QNLogVerifyDebugCondition(unsigned debugNo, const char* topicName, const GUID_t* guid);
bool QNLogVerifyDebugCondition2(unsigned debugNo, const char* topicName, const GUID_t* guid);
bool QNLogDebugMask(unsigned debugNum);
int QNLogDebugMaskEnableRange(unsigned beginNum, unsigned endNum);
int QNLogDebugMaskDisableRange(unsigned beginNum, unsigned endNum);
int QNLogDebugMaskEnableTopicName(const char* topicName);
char QNLogDebugMaskDisableTopicName(const char* topicName);
int QNLogDebugMaskEnableEntityId(const DDS_InstanceHandle_t* handle);
int QNLogDebugMaskDisableEntityId(const DDS_InstanceHandle_t* handle);

/* Listeners. */
QNDDS_API int QNLogSetListener(QNLogCallback* listener);
QNDDS_API int QNLogRemoveListener(QNLogCallback* listener);
int QNLogCallListeners(DDS_LogType type, const char* topicName, unsigned debugNo, const char* time,
                       const char* file, const char* func, unsigned line, const char* content);

QNDDS_END_C

/* One record of the given level with no GUID, topic or debug number. */
#define QNDDS_LOG(type, ...)                                                                   \
    do {                                                                                       \
        QNLogAquireLock();                                                                     \
        QNLogToConsole((type), NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__, __VA_ARGS__); \
        QNLogReleaseLock();                                                                    \
    } while (0)

#endif /* QNDDS_QNLOG_H */
