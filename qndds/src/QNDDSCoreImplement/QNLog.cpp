// The DDS core's logger: coloured console output, a log file with optional
// rotation, listeners, debug filters and the distributed-log sample.
#include "QNLog.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ProcessUtility.h"
#include "QNLog_p.h"
#include "QNMemPool.h"

// The second byte packs two numbers, one in each half: {2, 0x44} is printed by
// QNLogPrintDDSVersion as 2.4.4, from 0x44 >> 4 = 4 and 0x44 & 0x0F = 4.
const QN_UINT8 QNDDS_VERSION_NUM[2] = {2, 0x44};
const QN_UINT8 QNDDS_LOG_VERSION_NUM[2] = {1, 0};

// Formats in pairs: the value of a display style is the index of its plain header, and the entry
// after it is the header for records with a topic or a debug number. The conversions must match
// the argument lists in QNLogMetaInfoToString, which picks the entry at run time, so the two
// change together.
const char* const STYLE_FORMAT[8] = {
    "********************  %s  ********************\nLOGINFO: LEVEL(%s)\nFUNC: %s:%s(LINE: %d)\n",
    "********************  %s  ********************\nLOGINFO: LEVEL(%s) NO(%u) TOPIC(%s)\nFUNC: %s:%s(LINE: %d)\n",
    "[%s] [%s] ",
    "[%s] [%s] ",
    "[%s] [%s] [%s:%s:%d]\n",
    "[%s] [%s] [NO:%d] [%s] [%s:%s:%d]\n",
    "[%s] [%s] ",
    "[%s] [NO:%d] ",
};

const char* const VERSION_FIRSTLINE = "********************  %s  ********************\n";
const char* const GRACEFUL_ENDLINE = "*******************************************************************\n";
const char* g_distLogTypeName = "QNDDSLogMessage";
const char* g_distLogTopicName = "QNDDS_DIST_LOG_TOPIC";

// The participant, publisher and writer of the distributed log. Only the writer and the write
// function below are used by the logging path, and both must be set before QNLogFlushDistLogBuffer
// queues anything.
DomainParticipantImpl* g_distLogDP = NULL;
PublisherImpl* g_distLogPublisher = NULL;
DataWriterImpl* g_distLogDw = NULL;
QNLogDistWriteFunc g_distLogWrite = NULL;

// The one logger of the process, null until QNLogInitial and again after QNLogDestroy. Being
// non-null is not enough to use it: m_bufferLock and m_filterInfo are ready only once m_init is
// set, which isLoggerReady tests.
QNLOGINFO* g_logInfo = NULL;
// Starts open, as refreshEntityDebugGate also leaves it while no logger runs; it is read and
// written atomically, without the logger's lock.
QN_UINT32 g_logEntityDebugGate = 1;

namespace {

// One byte more than the longest record, so the append helpers can be given s_logBufferMaxLength
// as their limit and still write a terminator.
const unsigned s_bufferSize = QNLOGINFO::s_logBufferMaxLength + 1;
const unsigned s_headerMaxLength = 1024;
const unsigned s_timeTextSize = 64;
const char* const s_unknownProcess = "UNKNOWN-PROCESS";

// A record buffer of the logger, taken on first use under its lock: a
// process whose records all go nowhere never holds one. From the system, not
// the pool: it lives as long as the logger, whoever logged first.
bool ensureBuffer(char*& buffer)
{
    if (buffer == NULL) {
        // Pairs with free() in releaseLogger and QNLogDestroy; the other texts of the logger come
        // from QNMalloc and go back through QNDealloc, and the two must not be mixed.
        buffer = static_cast<char*>(malloc(s_bufferSize));
        if (buffer == NULL) {
            printf("create log buffer failed.\n");
            return false;
        }
        buffer[0] = '\0';
    }
    return true;
}

QNLogDisplayStyle effectiveStyle(QNLogDisplayStyle style)
{
    return style == UNKNOWN_STYLE ? GRACEFUL_STYLE : style;
}

const char* orEmpty(const char* text)
{
    return text != NULL ? text : "";
}

// The copy belongs to the caller and is released with freeText. The text must not be null; a null
// result means there was no memory.
char* copyText(const char* text)
{
    size_t len = strlen(text);
    char* copy = static_cast<char*>(QNMalloc(NULL, (unsigned)(len + 1)));
    if (copy != NULL) {
        memcpy(copy, text, len + 1);
    }
    return copy;
}

void freeText(char*& text)
{
    if (text != NULL) {
        QNDealloc(NULL, text);
        text = NULL;
    }
}

// Appends formatted text at *len, never past `limit` characters; keeps the
// terminator. Returns false when formatting itself failed.
bool appendV(char* buffer, unsigned* len, unsigned limit, const char* format, va_list args)
{
    if (*len >= limit) {
        return true;
    }
    unsigned room = limit - *len;
    // The buffer must hold limit + 1 bytes, as room + 1 counts the terminator. vsnprintf returns
    // the length it would have needed, so the count is clamped below: with *len 10 and limit 16, a
    // text of 9 characters stores 6 and leaves *len at 16.
    int n = vsnprintf(buffer + *len, room + 1, format, args);
    if (n < 0) {
        buffer[*len] = '\0';
        return false;
    }
    *len += (unsigned)n < room ? (unsigned)n : room;
    return true;
}

void appendText(char* buffer, unsigned* len, unsigned limit, const char* text)
{
    size_t n = strlen(text);
    if (*len >= limit) {
        return;
    }
    size_t room = limit - *len;
    if (n > room) {
        n = room;
    }
    memcpy(buffer + *len, text, n);
    *len += (unsigned)n;
    buffer[*len] = '\0';
}

// The destination needs maxChars + 1 bytes. strnlen stops at the cut, so a long source is not read
// beyond it, and a null source gives an empty text.
void copyCut(char* dst, const char* src, unsigned maxChars)
{
    size_t n = src != NULL ? strnlen(src, maxChars) : 0;
    if (n > 0) {
        memcpy(dst, src, n);
    }
    dst[n] = '\0';
}

// Doubles every '%' so outside text can sit inside the file-name pattern.
size_t escapedLength(const char* text)
{
    // Counts what appendEscaped will write, without a terminator: "50%" takes 4 characters. The
    // two functions must treat the same characters alike, or the pattern buffer in buildPattern
    // would be the wrong size.
    size_t n = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        n += *p == '%' ? 2 : 1;
    }
    return n;
}

char* appendEscaped(char* out, const char* text)
{
    for (const char* p = text; *p != '\0'; ++p) {
        *out++ = *p;
        if (*p == '%') {
            *out++ = '%';
        }
    }
    // Returns the position after the last character and writes no terminator; buildPattern ends
    // the string with its final memcpy.
    return out;
}

// Builds "<folder>/<name>%s.ddslog" and a file-name buffer that fits it.
bool buildPattern(QNLOGINFO* info, const char* folder)
{
    const char* name = info->m_logParam.logFileName;
    size_t patternLen = escapedLength(folder) + 1 + escapedLength(name) + strlen("%s.ddslog");
    char* pattern = static_cast<char*>(QNMalloc(NULL, (unsigned)(patternLen + 1)));
    // Unescaped lengths are enough here, because formatting turns each doubled percent sign back
    // into one. Of the 34 extra bytes, the slash, ".ddslog" and the terminator take 9, which
    // leaves 25 for the suffix that QNLogCreateLogFile puts in.
    size_t nameBufLen = strlen(folder) + strlen(name) + 34;
    char* fileName = static_cast<char*>(QNMalloc(NULL, (unsigned)nameBufLen));
    if (pattern == NULL || fileName == NULL) {
        if (pattern != NULL) {
            QNDealloc(NULL, pattern);
        }
        if (fileName != NULL) {
            QNDealloc(NULL, fileName);
        }
        return false;
    }
    char* out = appendEscaped(pattern, folder);
    *out++ = '/';
    out = appendEscaped(out, name);
    memcpy(out, "%s.ddslog", strlen("%s.ddslog") + 1);
    fileName[0] = '\0';
    // The previous pattern and name are given up only now that both new buffers exist, so a failed
    // allocation leaves the logger with the pair it had.
    freeText(info->m_logFileFormat);
    freeText(info->m_logFileName);
    info->m_logFileFormat = pattern;
    info->m_logFileName = fileName;
    info->m_logFileNameLen = nameBufLen;
    return true;
}

void closeLogFile(QNLOGINFO* info)
{
    if (info->m_logfile != NULL) {
        fclose(info->m_logfile);
        info->m_logfile = NULL;
    }
}

// Two attempts: the configured folder, then the working folder.
int openWithFallback(QNLOGINFO* info, bool reportTwice)
{
    // QNLogCreateLogFile takes its pattern from g_logInfo, so info must already be stored there.
    // The fallback replaces the pattern only; the configured folder in m_logParam stays as it was
    // given.
    if (buildPattern(info, info->m_logParam.logFileDir) && QNLogCreateLogFile() == 0) {
        return 0;
    }
    printf("QNLogInitial(): create %s file failed.\n", orEmpty(info->m_logFileName));
    if (buildPattern(info, ".") && QNLogCreateLogFile() == 0) {
        return 0;
    }
    printf("QNLogInitial(): create %s file failed.\n", orEmpty(info->m_logFileName));
    if (reportTwice) {
        printf("QNLogInitial(): create %s file failed.\n", orEmpty(info->m_logFileName));
    }
    return -1;
}

void freeDistSample(QNLogMessage* sample)
{
    freeText(sample->rtps_app_name);
    freeText(sample->function);
    freeText(sample->debug_topic_name);
    freeText(sample->content);
    freeText(sample->file);
}

// One queued distributed-log record; its strings keep their capacity, so a
// steady stream of records allocates nothing.
struct DistRecord {
    QN_UINT8 version[2];
    QN_UINT32 hostId;
    QN_UINT32 appId;
    QN_UINT32 level;
    QN_INT32 debugNum;
    QN_UINT64 threadId;
    QN_UINT32 line;
    QN_UINT32 entity[4];
    QN_INT64 time;
    std::string appName;
    std::string function;
    std::string topic;
    std::string content;
    std::string file;
    DataWriterImpl* writer;
    QNLogDistWriteFunc write;
};

// Bounded ring between the logging threads and the one publishing thread, with m guarding every
// other member. The records in use are the count slots from head onwards, wrapping at the end of
// the ring. ready wakes the publisher, idle wakes QNLogDistLogWaitIdle.
struct DistQueue {
    std::mutex m;
    std::condition_variable ready;
    std::condition_variable idle;
    std::vector<DistRecord> ring;
    size_t head = 0;
    size_t count = 0;
    bool running = false;
    bool stopping = false;
    // Set while a record taken from the ring is being written outside the lock; a count of zero
    // alone does not mean that the last write is over.
    bool busy = false;
    std::thread thread;
    // Records refused because the ring was full. It keeps growing over stops and restarts of the
    // thread.
    QN_UINT64 dropped = 0;
};

// Never destroyed: records may be logged while static objects go away.
DistQueue& distQueue()
{
    static DistQueue* q = new DistQueue();
    return *q;
}

// Marks the publishing thread itself. Its own log records are not queued, as each write could
// otherwise produce the next record without end, and QNLogStopDistLogThread uses the mark to avoid
// joining itself.
thread_local bool t_onDistLogThread = false;

void assignText(std::string& dst, const char* src)
{
    dst.assign(src != NULL ? src : "");
}

// Gives the sample a writable char pointer into the string. It is valid for an empty string too,
// where it points at the terminator, and stays valid as long as the string is not changed.
char* textOf(std::string& s)
{
    return &s[0];
}

void enqueueDist(const QNLogMessage* s)
{
    if (t_onDistLogThread) {
        return;
    }
    DistQueue& q = distQueue();
    std::lock_guard<std::mutex> l(q.m);
    if (!q.running || q.stopping) {
        return;
    }
    // A full ring drops the new record and keeps the older ones, so a slow writer never blocks the
    // thread that logs.
    if (q.count == q.ring.size()) {
        ++q.dropped;
        return;
    }
    // First free slot after the used ones, wrapping round: in a ring of 8 with head 6 and count 3
    // it is (6 + 3) % 8 = 1.
    DistRecord& r = q.ring[(q.head + q.count) % q.ring.size()];
    memcpy(r.version, s->version, sizeof(r.version));
    r.hostId = s->rtps_host_id;
    r.appId = s->rtps_app_id;
    r.level = s->level;
    r.debugNum = s->debug_num;
    r.threadId = s->thread_id;
    r.line = s->line_no;
    memcpy(r.entity, s->entity_id, sizeof(r.entity));
    r.time = s->time;
    assignText(r.appName, s->rtps_app_name);
    assignText(r.function, s->function);
    assignText(r.topic, s->debug_topic_name);
    assignText(r.content, s->content);
    assignText(r.file, s->file);
    // The writer and its function travel with the record, so the publishing thread does not read
    // the globals, which may have changed by the time it gets to this record.
    r.writer = g_distLogDw;
    r.write = g_distLogWrite;
    ++q.count;
    q.ready.notify_one();
}

void distLogLoop()
{
    t_onDistLogThread = true;
    DistQueue& q = distQueue();
    DistRecord local;
    std::unique_lock<std::mutex> l(q.m);
    for (;;) {
        // Wakes for work or for a stop. The exit below needs an empty ring, so records queued
        // before the stop are still written.
        q.ready.wait(l, [&q] { return q.count > 0 || q.stopping; });
        if (q.count == 0) {
            break;
        }
        // Swapping instead of copying keeps the time under the lock short and hands the slot the
        // string buffers of the previous record, so their capacity goes round between ring and
        // thread.
        std::swap(local, q.ring[q.head]);
        q.head = (q.head + 1) % q.ring.size();
        --q.count;
        q.busy = true;
        // The lock is released for the write, so logging threads can go on queueing while it runs.
        // The message only borrows the strings of local, which nothing changes until the next
        // swap.
        l.unlock();
        QNLogMessage msg;
        memset(&msg, 0, sizeof(msg));
        memcpy(msg.version, local.version, sizeof(msg.version));
        msg.rtps_host_id = local.hostId;
        msg.rtps_app_id = local.appId;
        msg.rtps_app_name = textOf(local.appName);
        msg.level = local.level;
        msg.function = textOf(local.function);
        msg.debug_num = local.debugNum;
        msg.debug_topic_name = textOf(local.topic);
        msg.content = textOf(local.content);
        msg.thread_id = local.threadId;
        msg.file = textOf(local.file);
        msg.line_no = local.line;
        memcpy(msg.entity_id, local.entity, sizeof(msg.entity_id));
        msg.time = local.time;
        if (local.write != NULL && local.writer != NULL) {
            (void)local.write(local.writer, &msg, &DDS_HANDLE_NIL_NATIVE);
        }
        l.lock();
        q.busy = false;
        q.idle.notify_all();
    }
    q.busy = false;
    q.idle.notify_all();
}

// Placement new in pool memory: the sets inside need their constructors run. destroyFilterInfo is
// the counterpart, with an explicit destructor call before the memory goes back.
QNLogFilterInfo* createFilterInfo()
{
    void* mem = QNMalloc(NULL, sizeof(QNLogFilterInfo));
    if (mem == NULL) {
        return NULL;
    }
    QNLogFilterInfo* info = new (mem) QNLogFilterInfo();
    return info;
}

void destroyFilterInfo(QNLogFilterInfo* info)
{
    if (info == NULL) {
        return;
    }
    // The set stores bare pointers to copies made by QNLogDebugMaskEnableTopicName and does not
    // free them itself, so each one is released here.
    for (TopicNameSet::iterator it = info->m_enabledTopicNames.begin(); it != info->m_enabledTopicNames.end(); ++it) {
        QNDealloc(NULL, const_cast<char*>(*it));
    }
    info->m_enabledTopicNames.clear();
    info->~QNLogFilterInfo();
    QNDealloc(NULL, info);
}

// Releases a logger whose initialisation failed; g_logInfo stays null.
void releaseLogger(QNLOGINFO* info)
{
    // Relies on QNLogInitial having zeroed the structure, so members not reached yet are null and
    // are skipped. The lock is not destroyed here: this function is for failures before it exists,
    // the last being the failure to create it.
    closeLogFile(info);
    freeText(info->m_logParam.logFileDir);
    freeText(info->m_logParam.logFileName);
    freeText(info->m_logFileFormat);
    freeText(info->m_logFileName);
    free(info->m_outputContent);
    free(info->m_listenerContent);
    destroyFilterInfo(info->m_filterInfo);
    info->m_filterInfo = NULL;
    QNDealloc(NULL, info);
    g_logInfo = NULL;
}

bool sameText(const char* a, const char* b)
{
    return a != NULL && b != NULL && strcmp(a, b) == 0;
}

// Puts a copy of text in *slot when one is given and it differs; -1 when the copy cannot be had.
int replaceText(char** slot, const char* text, bool* changed)
{
    // A null text means that the setting is kept, and an equal one leaves *changed alone, so the
    // caller does not reopen the log file for nothing.
    if (text == NULL || sameText(text, *slot)) {
        return 0;
    }
    char* copy = copyText(text);
    if (copy == NULL) {
        return -1;
    }
    // The old text is freed only after the copy succeeded. Since *changed is set but never
    // cleared, one flag can collect the result of several calls.
    freeText(*slot);
    *slot = copy;
    *changed = true;
    return 0;
}

bool isLoggerReady()
{
    return g_logInfo != NULL && g_logInfo->m_init;
}

void fillSampleHeader(QNLOGINFO* info, DDS_LogType type, const char* func, const char* topicName,
                      const char* baseName, unsigned debugNo, unsigned line, const GUID_t* guid, QN_INT64 millis)
{
    QNLogMessage* s = &info->m_distLogSample;
    // Each text buffer of the sample has s_logMetaMaxLength bytes, so the cut is one less to leave
    // room for the terminator. The buffers must exist, which callers check through content:
    // QNLogEnableDistLog sets up all of them or none.
    copyCut(s->function, func, QNLOGINFO::s_logMetaMaxLength - 1);
    copyCut(s->debug_topic_name, topicName, QNLOGINFO::s_logMetaMaxLength - 1);
    copyCut(s->file, baseName, QNLOGINFO::s_logMetaMaxLength - 1);
    s->level = (QN_UINT32)type;
    s->debug_num = (QN_INT32)debugNo;
    s->thread_id = QNLogThreadId();
    s->line_no = line;
    if (guid != NULL) {
        // The entity id is copied as raw bytes of the GUID; a record without an entity carries
        // zeros, so no id is left over from the record before.
        memcpy(s->entity_id, guid, sizeof(s->entity_id));
    } else {
        memset(s->entity_id, 0, sizeof(s->entity_id));
    }
    s->time = millis;
    // Emptied because QNLogToConsole appends to whatever content is there.
    s->content[0] = '\0';
}

}  // namespace

void QNLogParamInitial(QNLogParam* param)
{
    if (param == NULL) {
        return;
    }
    param->consoleMask = 30;
    param->fileMask = 30;
    param->distMask = 30;
    param->style = GRACEFUL_STYLE;
    param->logFileDir = NULL;
    param->logFileName = NULL;
    param->backupParam.mode = QNLOG_BACKUP_NOTUSED;
    param->backupParam.param = 0;
}

// Open while the logger is not running (records then go to the console) or
// while a sink takes debug records and the entity filter lets some entity pass.
static void refreshEntityDebugGate()
{
    const QNLOGINFO* info = g_logInfo;
    bool open = true;
    if (info != NULL && info->m_init && info->m_filterInfo != NULL) {
        const QN_UINT32 masks = __atomic_load_n(&info->m_logParam.consoleMask, __ATOMIC_RELAXED) |
                                __atomic_load_n(&info->m_logParam.fileMask, __ATOMIC_RELAXED) |
                                __atomic_load_n(&info->m_distLogMask, __ATOMIC_RELAXED);
        const QNLogFilterInfo* f = info->m_filterInfo;
        // The gate is a cheap first answer for debug checks. It opens if the masks of the three
        // sinks, taken together, contain the admin bit and the filter has a wildcard or at least
        // one entity; which entity passes is decided later, under the lock, in
        // QNLogVerifyDebugCondition2.
        open = (masks & QNLOG_ADMIN_INFO) != 0 && (f->m_allowAnyEntity || !f->m_enabledEntitys.empty());
    }
    __atomic_store_n(&g_logEntityDebugGate, open ? 1u : 0u, __ATOMIC_RELAXED);
}

// The masks are read without the lock on every debug check, so they change atomically.
static void storeMask(QN_UINT32* mask, QN_UINT32 value)
{
    __atomic_store_n(mask, value, __ATOMIC_RELAXED);
    // The gate is derived from the masks, so it is worked out again after every change of one.
    refreshEntityDebugGate();
}

static int QNLogReconfigure(QNLOGINFO* info, const QNLogParam* param)
{
    // Changes a running logger and is called with m_bufferLock held, so no record is being written
    // while the file is swapped. The display style is not taken from param here;
    // QNLogSetDisplayStyle changes it.
    storeMask(&info->m_logParam.consoleMask, param->consoleMask);
    storeMask(&info->m_logParam.fileMask, param->fileMask);
    info->m_logParam.distMask = param->distMask;
    storeMask(&info->m_distLogMask, param->distMask);
    info->m_logParam.backupParam = param->backupParam;
    bool changed = false;
    if (replaceText(&info->m_logParam.logFileDir, param->logFileDir, &changed) != 0 ||
        replaceText(&info->m_logParam.logFileName, param->logFileName, &changed) != 0) {
        return -1;
    }
    // Masks and backup settings are already in force at this point. The file is reopened only for
    // a new folder or name, because opening it creates the file afresh.
    if (!changed) {
        return 0;
    }
    closeLogFile(info);
    if (openWithFallback(info, false) != 0) {
        return -1;
    }
    printf("QNLogInitial(): log will be write into file: %s.\n", info->m_logFileName);
    return 0;
}

int QNLogInitial(const QNLogParam* param)
{
    if (param == NULL) {
        return -1;
    }
    // A second call on a running logger reconfigures it instead of building another one.
    if (g_logInfo != NULL && g_logInfo->m_init) {
        QNThreadMutexAcquire(&g_logInfo->m_bufferLock);
        int ret = QNLogReconfigure(g_logInfo, param);
        QNThreadMutexRelease(&g_logInfo->m_bufferLock);
        return ret;
    }
    QNLOGINFO* info = g_logInfo;
    if (info == NULL) {
        info = static_cast<QNLOGINFO*>(QNMalloc(NULL, sizeof(QNLOGINFO)));
        if (info == NULL) {
            printf("malloc for global log failed.\n");
            return -1;
        }
        // All pointers become null and m_init false, which is what lets releaseLogger run after a
        // failure at any later step.
        memset(static_cast<void*>(info), 0, sizeof(QNLOGINFO));
        // Published before it is ready because QNLogCreateLogFile reads the global. Until m_init
        // is set, isLoggerReady keeps the other entry points from using the lock and the filter.
        g_logInfo = info;
    }
    // Plain atomic stores rather than storeMask: the entity gate is worked out once, after m_init
    // is set further down.
    __atomic_store_n(&info->m_logParam.consoleMask, param->consoleMask, __ATOMIC_RELAXED);
    __atomic_store_n(&info->m_logParam.fileMask, param->fileMask, __ATOMIC_RELAXED);
    info->m_logParam.distMask = param->distMask;
    info->m_logParam.style = param->style;
    info->m_logParam.backupParam = param->backupParam;

    info->m_logParam.logFileDir = copyText(param->logFileDir != NULL ? param->logFileDir : ".");
    if (param->logFileName != NULL) {
        info->m_logParam.logFileName = copyText(param->logFileName);
    } else {
        char processName[257];
        if (QNGetProcessName(processName, sizeof(processName)) != 0) {
            printf("QNLogInitial(): get process name failed.\n");
            info->m_logParam.logFileName = copyText(s_unknownProcess);
        } else {
            info->m_logParam.logFileName = copyText(processName);
        }
    }
    if (info->m_logParam.logFileDir == NULL || info->m_logParam.logFileName == NULL) {
        printf("malloc for global log failed.\n");
        releaseLogger(info);
        return -1;
    }
    if (openWithFallback(info, true) != 0) {
        releaseLogger(info);
        return -1;
    }
    info->m_logFileBackupFlag = false;
    // The record buffers are taken by the first record that needs them.
    info->m_outputBufferLen = s_bufferSize;
    info->m_outputContent = NULL;
    info->m_listenerContent = NULL;
    info->m_filterInfo = createFilterInfo();
    info->m_enableDistLog = false;
    if (info->m_filterInfo == NULL) {
        printf("QNLogInitial(): create log buffer failed.\n");
        releaseLogger(info);
        return -1;
    }
    if (QNInitializeRecusiveLock(&info->m_bufferLock) != 0) {
        printf("QNLogInitial(): initial log lock faild.\n");
        releaseLogger(info);
        return -1;
    }
    QNLogFilterInfoInitial(info->m_filterInfo);
    __atomic_store_n(&info->m_distLogMask, param->distMask, __ATOMIC_RELAXED);
    info->m_listenerCount = 0;
    info->m_isContigousLogging = false;
    info->m_recursionCount = 0;
    info->m_callingListeners = false;
    // Set last, after lock, filter and file exist, since it is what opens the logger to the other
    // functions. The gate and the version record follow because both depend on it.
    info->m_init = true;
    refreshEntityDebugGate();
    QNLogPrintDDSVersion();
    return 0;
}

int QNLogDestroy(void)
{
    // The publishing thread may log: it ends before the logger goes.
    QNLogStopDistLogThread();
    QNLOGINFO* info = g_logInfo;
    if (info == NULL) {
        return 0;
    }
    if (info->m_init) {
        // Finalize callbacks may still log, so they go before the buffers.
        while (info->m_listenerCount > 0) {
            // Removing from the end avoids shifting the table, and each removal lowers the count
            // by one, so the loop ends.
            QNLogRemoveListener(info->m_listeners[info->m_listenerCount - 1]);
        }
        QNLogDisableDistLog();
    }
    closeLogFile(info);
    freeText(info->m_logParam.logFileDir);
    freeText(info->m_logParam.logFileName);
    freeText(info->m_logFileFormat);
    freeText(info->m_logFileName);
    free(info->m_outputContent);
    free(info->m_listenerContent);
    freeDistSample(&info->m_distLogSample);
    destroyFilterInfo(info->m_filterInfo);
    info->m_filterInfo = NULL;
    // Remembered because m_init is cleared before the lock is destroyed, and the lock exists only
    // if initialisation went through to the end.
    bool hadLock = info->m_init;
    info->m_init = false;
    refreshEntityDebugGate();
    if (hadLock) {
        QNThreadMutexDestroy(&info->m_bufferLock);
    }
    g_logInfo = NULL;
    QNDealloc(NULL, info);
    return 0;
}

void QNLogAquireLock(void)
{
    if (isLoggerReady()) {
        QNThreadMutexAcquire(&g_logInfo->m_bufferLock);
    }
}

void QNLogReleaseLock(void)
{
    if (isLoggerReady()) {
        QNThreadMutexRelease(&g_logInfo->m_bufferLock);
    }
}

void QNLogToConsole(DDS_LogType type, const GUID_t* guid, const char* topicName, unsigned debugNo,
                    const char* file, const char* func, unsigned line, const char* content, ...)
{
    if (content == NULL) {
        return;
    }
    va_list args;
    if (!isLoggerReady()) {
        // Without a running logger, admin records are dropped and the others go to standard output
        // as bare text, with no header.
        if (type == QNLOG_ADMIN_INFO) {
            return;
        }
        va_start(args, content);
        vprintf(content, args);
        va_end(args);
        putchar('\n');
        return;
    }
    QNLOGINFO* info = g_logInfo;
    char timeStr[s_timeTextSize];
    QN_INT64 millis = QNGetNowTimeString(timeStr);
    // The lock is recursive. A block opened by QNLogBeginLogWNo keeps it held, so other threads
    // wait here until the block ends, while the thread that opened it passes.
    QNThreadMutexAcquire(&info->m_bufferLock);
    const bool inBlock = info->m_isContigousLogging;
    if (inBlock) {
        // Records inside a block take the type given at its beginning, so the sinks treat the
        // whole block alike.
        type = info->m_contigousType;
    }
    const unsigned limit = QNLOGINFO::s_logBufferMaxLength;

    // Listeners come first, before m_outputContent is touched, so a listener may log as well. Its
    // record finds m_callingListeners set, skips this step and goes straight to the sinks, which
    // prevents endless recursion and keeps m_listenerContent intact.
    if (info->m_listenerCount > 0 && !info->m_callingListeners && ensureBuffer(info->m_listenerContent)) {
        unsigned len = 0;
        va_start(args, content);
        // The limit is one less than the buffer allows, so the newline still fits after a text
        // that was cut.
        appendV(info->m_listenerContent, &len, limit - 1, content, args);
        va_end(args);
        appendText(info->m_listenerContent, &len, limit, "\n");
        info->m_callingListeners = true;
        int answer = QNLogCallListeners(type, topicName, debugNo, timeStr, file, func, line, info->m_listenerContent);
        info->m_callingListeners = false;
        info->m_listenerContent[0] = '\0';
        // An answer of -1 means that the listeners swallowed the record: it reaches neither
        // console, file nor distributed log.
        if (answer == -1) {
            QNThreadMutexRelease(&info->m_bufferLock);
            return;
        }
    }

    const bool toConsole = (info->m_logParam.consoleMask & (QN_UINT32)type) != 0;
    const bool toFile = (info->m_logParam.fileMask & (QN_UINT32)type) != 0;
    const bool toDist = (info->m_distLogMask & (QN_UINT32)type) != 0;
    if ((!toConsole && !toFile && !toDist) || !ensureBuffer(info->m_outputContent)) {
        QNThreadMutexRelease(&info->m_bufferLock);
        return;
    }
    const char* baseName = QNLogGetFileName(file);
    const QNLogDisplayStyle style = effectiveStyle(info->m_logParam.style);
    char* buffer = info->m_outputContent;
    bool formatted = true;
    if (inBlock) {
        // The header was already written out by the begin call, which left the buffer empty, so a
        // line in a block consists of its text alone.
        unsigned len = (unsigned)strlen(buffer);
        va_start(args, content);
        formatted = appendV(buffer, &len, limit, content, args);
        va_end(args);
    } else {
        unsigned len = QNLogMetaInfoToString(buffer, s_headerMaxLength, type, timeStr, baseName, func, line,
                                             topicName, debugNo);
        if (len == (unsigned)-1) {
            len = 0;
        }
        buffer[len] = '\0';
        // In this style a numbered debug record shows its header only. The message text still
        // reaches the listeners and the distributed log.
        if (type == QNLOG_ADMIN_INFO && debugNo != 0 && style == DEBUG_STYLE) {
            appendText(buffer, &len, limit, "\n");
        } else {
            // Space kept back for the newline and, in the graceful style, the closing line, so a
            // message that is too long loses its own end and not the frame around it.
            unsigned reserve = 1 + (style == GRACEFUL_STYLE ? (unsigned)strlen(GRACEFUL_ENDLINE) : 0);
            va_start(args, content);
            formatted = appendV(buffer, &len, limit - reserve, content, args);
            va_end(args);
            appendText(buffer, &len, limit, "\n");
            if (style == GRACEFUL_STYLE) {
                appendText(buffer, &len, limit, GRACEFUL_ENDLINE);
            }
        }
    }
    if (!formatted) {
        printf("vsprintf to m_outputContent failed output maybe truncated.\n");
    }
    QNLogFlushOutputBuffer(type, toConsole, toFile);

    if (info->m_enableDistLog && info->m_distLogSample.content != NULL) {
        // In a block the header was filled in by QNLogBeginLogWNo. Filling it again would empty
        // the content that a combined block is collecting.
        if (!inBlock) {
            fillSampleHeader(info, type, func, topicName, baseName, debugNo, line, guid, millis);
        }
        char* sampleContent = info->m_distLogSample.content;
        unsigned len = (unsigned)strlen(sampleContent);
        va_start(args, content);
        bool ok = appendV(sampleContent, &len, limit - 1, content, args);
        va_end(args);
        if (!ok) {
            printf("vsprintf to m_distLogSample failed output maybe truncated.\n");
        }
        appendText(sampleContent, &len, limit, "\n");
        // A combined block gathers its lines in one sample, which QNLogEndLog queues; otherwise
        // each line is queued as a sample of its own.
        if (!inBlock || !info->m_combie) {
            QNLogFlushDistLogBuffer(type, toDist);
        }
    }
    QNThreadMutexRelease(&info->m_bufferLock);
}

void QNLogBeginLog(DDS_LogType type, const char* file, const char* func, unsigned line, bool combie)
{
    // Passing a topic name that is not null makes QNLogMetaInfoToString use the debug form of the
    // header, here with number 0.
    QNLogBeginLogWNo(type, file, func, line, combie, "UNKNOWN", 0);
}

void QNLogBeginLogWNo(DDS_LogType type, const char* file, const char* func, unsigned line, bool combie,
                      const char* topicName, unsigned debugNo)
{
    if (!isLoggerReady()) {
        return;
    }
    QNLOGINFO* info = g_logInfo;
    QNThreadMutexAcquire(&info->m_bufferLock);
    // Checked before the depth is raised, so a begin that fails for lack of memory leaves no block
    // open and the matching end returns without effect.
    if (!info->m_isContigousLogging && !ensureBuffer(info->m_outputContent)) {
        QNThreadMutexRelease(&info->m_bufferLock);
        return;
    }
    ++info->m_recursionCount;
    // A nested begin only raises the depth and gives back its own hold on the lock. The type,
    // header and combie of the outermost begin stay in force.
    if (info->m_isContigousLogging) {
        QNThreadMutexRelease(&info->m_bufferLock);
        return;
    }
    info->m_isContigousLogging = true;
    info->m_combie = combie;
    info->m_contigousType = type;
    char timeStr[s_timeTextSize];
    QN_INT64 millis = QNGetNowTimeString(timeStr);
    const char* baseName = QNLogGetFileName(file);
    unsigned len = QNLogMetaInfoToString(info->m_outputContent, s_headerMaxLength, type, timeStr, baseName, func, line,
                                         topicName, debugNo);
    if (len == (unsigned)-1) {
        len = 0;
    }
    info->m_outputContent[len] = '\0';
    if (info->m_enableDistLog && info->m_distLogSample.content != NULL) {
        fillSampleHeader(info, type, func, NULL, baseName, 0, line, NULL, millis);
    }
    // Writes the header at once and empties the buffer. The lock is deliberately not released
    // after this: the block owns it until QNLogEndLog, so lines of other threads cannot get in
    // between, and every begin needs its end on the same thread.
    QNLogFlushOutputBuffer(type, (info->m_logParam.consoleMask & (QN_UINT32)type) != 0,
                           (info->m_logParam.fileMask & (QN_UINT32)type) != 0);
}

void QNLogEndLog(void)
{
    if (!isLoggerReady()) {
        return;
    }
    QNLOGINFO* info = g_logInfo;
    QNThreadMutexAcquire(&info->m_bufferLock);
    if (!info->m_isContigousLogging) {
        QNThreadMutexRelease(&info->m_bufferLock);
        return;
    }
    if (info->m_recursionCount > 0) {
        --info->m_recursionCount;
    }
    // Only the outermost end closes the block. With two begins the depth is 2; the first end
    // brings it to 1 and returns, the second brings it to 0 and goes on.
    if (info->m_recursionCount > 0) {
        QNThreadMutexRelease(&info->m_bufferLock);
        return;
    }
    const QN_UINT32 type = (QN_UINT32)info->m_contigousType;
    char* buffer = info->m_outputContent;
    unsigned len = (unsigned)strlen(buffer);
    appendText(buffer, &len, QNLOGINFO::s_logBufferMaxLength, "\n");
    if (effectiveStyle(info->m_logParam.style) == GRACEFUL_STYLE) {
        appendText(buffer, &len, QNLOGINFO::s_logBufferMaxLength, GRACEFUL_ENDLINE);
    }
    // Queues what a combined block has gathered; for a block that is not combined the content was
    // already sent line by line, and an empty one is skipped.
    QNLogFlushDistLogBuffer(info->m_contigousType, (info->m_distLogMask & type) != 0);
    QNLogFlushOutputBuffer(info->m_contigousType, (info->m_logParam.consoleMask & type) != 0,
                           (info->m_logParam.fileMask & type) != 0);
    // Cleared after both flushes and while the lock is still held, so the next thread to get the
    // lock does not find a block open.
    info->m_isContigousLogging = false;
    // Once for this call and once for the matching begin.
    QNThreadMutexRelease(&info->m_bufferLock);
    QNThreadMutexRelease(&info->m_bufferLock);
}

void QNLogSetMask(unsigned consoleMask, unsigned fileMask, unsigned distMask)
{
    if (g_logInfo == NULL) {
        return;
    }
    QNLogAquireLock();
    storeMask(&g_logInfo->m_logParam.consoleMask, consoleMask);
    storeMask(&g_logInfo->m_logParam.fileMask, fileMask);
    g_logInfo->m_logParam.distMask = distMask;
    storeMask(&g_logInfo->m_distLogMask, distMask);
    QNLogReleaseLock();
}

void QNLogSetDisplayStyle(QNLogDisplayStyle style)
{
    if (!isLoggerReady()) {
        return;
    }
    QNThreadMutexAcquire(&g_logInfo->m_bufferLock);
    g_logInfo->m_logParam.style = style;
    QNThreadMutexRelease(&g_logInfo->m_bufferLock);
}

void QNLogEnableDistLog(unsigned distLogMask, unsigned hostId, unsigned appId)
{
    if (!isLoggerReady()) {
        return;
    }
    QNLOGINFO* info = g_logInfo;
    QNThreadMutexAcquire(&info->m_bufferLock);
    QNLogMessage* s = &info->m_distLogSample;
    // The buffers are made once and reused, so a second call only sets new ids and a new mask and
    // empties the texts.
    if (s->content == NULL) {
        char processName[QNLOGINFO::s_logMetaMaxLength + 1];
        const char* appName = QNGetProcessName(processName, sizeof(processName)) == 0 ? processName : s_unknownProcess;
        s->rtps_app_name = copyText(appName);
        s->function = static_cast<char*>(QNMalloc(NULL, QNLOGINFO::s_logMetaMaxLength));
        s->debug_topic_name = static_cast<char*>(QNMalloc(NULL, QNLOGINFO::s_logMetaMaxLength));
        s->file = static_cast<char*>(QNMalloc(NULL, QNLOGINFO::s_logMetaMaxLength));
        s->content = static_cast<char*>(QNMalloc(NULL, s_bufferSize));
        if (s->rtps_app_name == NULL || s->function == NULL || s->debug_topic_name == NULL || s->file == NULL ||
            s->content == NULL) {
            // Without its buffers the sample cannot be built: stay off.
            freeDistSample(s);
            info->m_enableDistLog = false;
            QNThreadMutexRelease(&info->m_bufferLock);
            return;
        }
    }
    info->m_enableDistLog = true;
    storeMask(&info->m_distLogMask, distLogMask);
    s->version[0] = QNDDS_LOG_VERSION_NUM[0];
    s->version[1] = QNDDS_LOG_VERSION_NUM[1];
    s->rtps_host_id = hostId;
    s->rtps_app_id = appId;
    s->level = 0;
    s->debug_num = 0;
    s->thread_id = 0;
    s->line_no = 0;
    memset(s->entity_id, 0, sizeof(s->entity_id));
    s->time = 0;
    s->function[0] = '\0';
    s->debug_topic_name[0] = '\0';
    s->file[0] = '\0';
    s->content[0] = '\0';
    QNThreadMutexRelease(&info->m_bufferLock);
}

void QNLogDisableDistLog(void)
{
    if (!isLoggerReady() || !g_logInfo->m_enableDistLog) {
        return;
    }
    QNThreadMutexAcquire(&g_logInfo->m_bufferLock);
    g_logInfo->m_enableDistLog = false;
    // Records already in the ring hold their own copies of the texts, so freeing the sample does
    // not touch them.
    freeDistSample(&g_logInfo->m_distLogSample);
    QNThreadMutexRelease(&g_logInfo->m_bufferLock);
}

void QNLogFlushDistLogBuffer(DDS_LogType type, bool display)
{
    if (!isLoggerReady()) {
        return;
    }
    QNLOGINFO* info = g_logInfo;
    QNLogMessage* s = &info->m_distLogSample;
    // Nothing is queued without a writer, a write function and some content. The emptiness test
    // also keeps QNLogEndLog from sending a bare header for a block that gathered no text.
    if (!info->m_enableDistLog || !display || g_distLogDw == NULL || g_distLogWrite == NULL || s->content == NULL ||
        s->content[0] == '\0') {
        return;
    }
    s->level = (QN_UINT32)type;
    enqueueDist(s);
    s->content[0] = '\0';
    // The function, topic and file texts stay while a block is open, because its later lines use
    // the header filled in at the beginning.
    if (!info->m_isContigousLogging) {
        s->function[0] = '\0';
        s->debug_topic_name[0] = '\0';
        s->file[0] = '\0';
    }
}

void QNLogFlushOutputBuffer(DDS_LogType type, bool consoleDisplay, bool fileDisplay)
{
    if (!isLoggerReady()) {
        return;
    }
    QNLOGINFO* info = g_logInfo;
    char* buffer = info->m_outputContent;
    if (buffer == NULL) {
        return;
    }
    if (consoleDisplay) {
        QNLogWriteConsole(type, buffer);
    }
    if (fileDisplay && info->m_logfile != NULL) {
        bool rotate = false;
        if (info->m_logParam.backupParam.mode == QNLOG_BACKUP_FILE_SIZE) {
            long pos = ftell(info->m_logfile);
            // The size limit is given in units of 1024 bytes: a param of 10 rotates once the
            // position reaches 10240. It is tested before writing, so the record that crosses the
            // limit still goes to the old file. A failed ftell gives a negative position and no
            // rotation.
            rotate = pos >= 0 && (QN_INT64)pos >= (QN_INT64)info->m_logParam.backupParam.param * 1024;
        } else if (info->m_logParam.backupParam.mode == QNLOG_BACKUP_TIME_INTERVAL && info->m_logFileBackupFlag) {
            // Taking the request clears the flag, so one request from QNLogCheckBackupCondition
            // causes one rotation.
            info->m_logFileBackupFlag = false;
            rotate = true;
        }
        bool write = true;
        if (rotate) {
            closeLogFile(info);
            if (QNLogCreateLogFile() != 0) {
                printf("QNLogInitial(): create %s file failed\n", orEmpty(info->m_logFileName));
                // The record is left out of the file; m_logfile is null by now, so later records
                // skip this branch too.
                write = false;
            }
        }
        if (write && info->m_logfile != NULL) {
            fputs(buffer, info->m_logfile);
            fflush(info->m_logfile);
        }
    }
    // Emptied whether or not a sink took the text, since the next line of a block is appended to
    // whatever the buffer holds.
    buffer[0] = '\0';
}

// Writes the header into buffer and returns its length, at most maxlen - 1. A null buffer gives
// (unsigned)-1, which callers turn into 0; a failed format, an unlisted style or a logger that is
// not running gives an empty header and 0.
unsigned QNLogMetaInfoToString(char* buffer, unsigned maxlen, DDS_LogType type, const char* timeStr,
                               const char* file, const char* func, unsigned line, const char* topicName,
                               unsigned debugNo)
{
    if (buffer == NULL) {
        return (unsigned)-1;
    }
    if (maxlen == 0) {
        return 0;
    }
    buffer[0] = '\0';
    int n = 0;
    // A record with no file, function, line or debug number gets the version banner, whatever the
    // style; QNLogPrintDDSVersion relies on this.
    if (file == NULL && func == NULL && line == 0 && debugNo == 0) {
        n = snprintf(buffer, maxlen, VERSION_FIRSTLINE, orEmpty(timeStr));
    } else {
        // Either a topic or a number makes it a debug record, which selects the longer format and
        // names an admin record DEBUG instead of ADMIN_INFO.
        const bool debugRecord = topicName != NULL || debugNo != 0;
        const char* level;
        switch (type) {
        case QNLOG_ERROR:
            level = "ERROR";
            break;
        case QNLOG_ADMIN_INFO:
            level = debugRecord ? "DEBUG" : "ADMIN_INFO";
            break;
        case QNLOG_USER_INFO:
            level = "USER_INFO";
            break;
        case QNLOG_WARNING:
            level = "WARNING";
            break;
        default:
            level = "UNKNOWN";
            break;
        }
        if (!isLoggerReady()) {
            return 0;
        }
        const int style = (int)effectiveStyle(g_logInfo->m_logParam.style);
        if (style != GRACEFUL_STYLE && style != PRACTICAL_STYLE && style != META_STYLE && style != DEBUG_STYLE) {
            return 0;
        }
        const char* format = STYLE_FORMAT[style + (debugRecord ? 1 : 0)];
        const char* t = orEmpty(timeStr);
        const char* f = orEmpty(file);
        const char* fn = orEmpty(func);
        const char* topic = orEmpty(topicName);
        switch (style) {
        case GRACEFUL_STYLE:
            n = debugRecord ? snprintf(buffer, maxlen, format, t, level, debugNo, topic, f, fn, (int)line)
                            : snprintf(buffer, maxlen, format, t, level, f, fn, (int)line);
            break;
        case PRACTICAL_STYLE:
            n = snprintf(buffer, maxlen, format, t, level);
            break;
        case META_STYLE:
            n = debugRecord ? snprintf(buffer, maxlen, format, t, level, (int)debugNo, topic, f, fn, (int)line)
                            : snprintf(buffer, maxlen, format, t, level, f, fn, (int)line);
            break;
        default:
            n = debugRecord ? snprintf(buffer, maxlen, format, t, (int)debugNo)
                            : snprintf(buffer, maxlen, format, t, level);
            break;
        }
    }
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // snprintf reports the full length even when it had to cut: with maxlen 1024 and a header of
    // 1500 characters the result is 1023, the number really stored.
    return (unsigned)n < maxlen ? (unsigned)n : maxlen - 1;
}

int QNLogCreateLogFile(void)
{
    QNLOGINFO* info = g_logInfo;
    if (info == NULL || info->m_logFileFormat == NULL || info->m_logFileName == NULL) {
        return -1;
    }
    const QNLogBackupMode mode = info->m_logParam.backupParam.mode;
    char suffix[s_timeTextSize] = "";
    if (mode == QNLOG_BACKUP_FILE_SIZE || mode == QNLOG_BACKUP_TIME_INTERVAL) {
        // The rotating modes put a time into the name, so a new file normally does not replace the
        // one just closed. In the other modes the suffix is empty and the name stays the same from
        // run to run.
        suffix[0] = '_';
        QNGetNowTimeString2(suffix + 1);
    }
    // The pattern was built by buildPattern with every outside percent sign doubled, so the suffix
    // is the only argument it asks for.
    snprintf(info->m_logFileName, info->m_logFileNameLen, info->m_logFileFormat, suffix);
    if (mode == QNLOG_BACKUP_EXIST_FILE && access(info->m_logFileName, F_OK) == 0) {
        const char* base = QNLogGetFileName(info->m_logFileName);
        const char* dot = strrchr(base, '.');
        // The stem ends at the last dot and the time goes in between: app.ddslog becomes app-
        // followed by the time and .ddslog. This has to happen before the open below, whose "w+"
        // mode empties an existing file.
        size_t stemLen = dot != NULL ? (size_t)(dot - base) : strlen(base);
        const char* ext = dot != NULL ? dot : "";
        char timeText[s_timeTextSize];
        QNGetNowTimeString2(timeText);
        char backup[512];
        snprintf(backup, sizeof(backup), "%s/%.*s-%s%s", orEmpty(info->m_logParam.logFileDir), (int)stemLen, base,
                 timeText, ext);
        printf("%s file exist backup to %s\n", info->m_logFileName, backup);
        if (rename(info->m_logFileName, backup) != 0) {
            int err = errno;
            printf("rename %s file to %s failed(%u %s).\n", info->m_logFileName, backup, (unsigned)err, strerror(err));
        }
    }
    info->m_logfile = fopen(info->m_logFileName, "w+");
    if (info->m_logfile == NULL) {
        int err = errno;
        printf("fopen %s file failed(%u %s).\n", info->m_logFileName, (unsigned)err, strerror(err));
        return -1;
    }
    // Starting point of the age measured by QNLogCheckBackupCondition, so every new file starts
    // its interval afresh.
    QNGetNowTime(&info->m_logFileCreatedTime);
    return 0;
}

bool QNLogCheckBackupCondition(void)
{
    QNLOGINFO* info = g_logInfo;
    if (info == NULL || info->m_logFileBackupFlag || info->m_logParam.backupParam.mode != QNLOG_BACKUP_TIME_INTERVAL) {
        return false;
    }
    DDS_Time_t now;
    QNGetNowTime(&now);
    DDS_Duration_t elapsed = DurationSub(&now, &info->m_logFileCreatedTime);
    if ((QN_INT64)elapsed.sec >= (QN_INT64)info->m_logParam.backupParam.param) {
        // Only asks for the rotation; QNLogFlushOutputBuffer carries it out with the next record
        // for the file. With a param of 3600, a file 3600 seconds old or older raises the flag.
        info->m_logFileBackupFlag = true;
    }
    return true;
}

void QNLogPrintDDSVersion(void)
{
    QNLogAquireLock();
    QNLogToConsole(QNLOG_ADMIN_INFO, NULL, NULL, 0, NULL, NULL, 0, "Current QNDDS version(%u.%u.%u) was compiled at %s %s",
                   (unsigned)QNDDS_VERSION_NUM[0], (unsigned)(QNDDS_VERSION_NUM[1] >> 4),
                   (unsigned)(QNDDS_VERSION_NUM[1] & 0x0F), __DATE__, __TIME__);
    QNLogReleaseLock();
}

char* QNLogGetFileName(const char* file)
{
    if (file == NULL) {
        return NULL;
    }
    // The result points into the argument and lives no longer than it does. Both separators count,
    // so dir/sub\a.cpp gives a.cpp, and a path ending in a separator gives an empty name.
    const char* base = file;
    for (const char* p = file; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') {
            base = p + 1;
        }
    }
    return const_cast<char*>(base);
}

// ---- debug filters ----

int QNLogFilterInfoInitial(QNLogFilterInfo* info)
{
    if (info == NULL) {
        return 0;
    }
    memset(info->m_debugNoMask, 0, sizeof(info->m_debugNoMask));
    info->m_allowAnyEntity = false;
    info->m_allowAnyTopicName = false;
    // The mask keeps one bit per debug number, 32 to a word: 7000 is bit 24 of word 218, as 218 *
    // 32 + 24 = 7000. It is the only number enabled at the start.
    info->m_debugNoMask[7000 / 32] |= 1u << (7000 % 32);
    return 0;
}

bool QNLogDebugMask(unsigned debugNum)
{
    if (!isLoggerReady() || debugNum >= 65536) {
        return false;
    }
    // Read without the lock so that a disabled debug record costs little;
    // QNLogDebugMaskChangeRange stores whole words atomically to match. Numbers from 65536 up have
    // no bit and count as disabled.
    QN_UINT32 word = __atomic_load_n(&g_logInfo->m_filterInfo->m_debugNoMask[debugNum / 32], __ATOMIC_RELAXED);
    return (word >> (debugNum % 32)) & 1u;
}

bool QNLogVerifyDebugCondition2(unsigned debugNo, const char* topicName, const GUID_t* guid)
{
    (void)debugNo;
    if (!isLoggerReady()) {
        return true;
    }
    QNLOGINFO* info = g_logInfo;
    QNLogFilterInfo* filter = info->m_filterInfo;
    bool pass = true;
    QNThreadMutexAcquire(&info->m_bufferLock);
    // A null guid or topic skips its own test. When both are given both must pass: an entity that
    // is not enabled refuses the record at once, otherwise the topic decides.
    if (guid != NULL && !filter->m_allowAnyEntity &&
        filter->m_enabledEntitys.find(*guid) == filter->m_enabledEntitys.end()) {
        pass = false;
    } else if (topicName != NULL && !filter->m_allowAnyTopicName) {
        pass = filter->m_enabledTopicNames.find(topicName) != filter->m_enabledTopicNames.end();
    }
    QNThreadMutexRelease(&info->m_bufferLock);
    return pass;
}

bool QNLogVerifyDebugCondition(unsigned debugNo, const char* topicName, const GUID_t* guid)
{
    if (!isLoggerReady()) {
        return true;
    }
    QNLOGINFO* info = g_logInfo;
    QN_UINT32 masks = __atomic_load_n(&info->m_logParam.consoleMask, __ATOMIC_RELAXED) |
                      __atomic_load_n(&info->m_logParam.fileMask, __ATOMIC_RELAXED) |
                      __atomic_load_n(&info->m_distLogMask, __ATOMIC_RELAXED);
    // The cheap tests come first, the masks and then the number, both without the lock; only a
    // record that passes them pays for the lock and the set lookups.
    if ((masks & QNLOG_ADMIN_INFO) == 0) {
        return false;
    }
    if (!QNLogDebugMask(debugNo)) {
        return false;
    }
    return QNLogVerifyDebugCondition2(debugNo, topicName, guid);
}

static int QNLogDebugMaskChangeRange(unsigned beginNum, unsigned endNum, bool enable)
{
    if (!isLoggerReady() || endNum < beginNum) {
        return -1;
    }
    if (beginNum >= 65536) {
        return 0;
    }
    // A range reaching past the last number is cut, so 65000 to 70000 changes 65000 to 65535,
    // while a range lying wholly above changes nothing and still returns 0.
    unsigned last = endNum < 65536 ? endNum : 65535;
    QNThreadMutexAcquire(&g_logInfo->m_bufferLock);
    QN_UINT32* words = g_logInfo->m_filterInfo->m_debugNoMask;
    for (unsigned n = beginNum; n <= last; ++n) {
        QN_UINT32 bit = 1u << (n % 32);
        // The lock keeps two writers from losing each other's bits between load and store. The
        // atomic access is for the readers in QNLogDebugMask, which do not take it.
        QN_UINT32 word = __atomic_load_n(&words[n / 32], __ATOMIC_RELAXED);
        word = enable ? (word | bit) : (word & ~bit);
        __atomic_store_n(&words[n / 32], word, __ATOMIC_RELAXED);
    }
    QNThreadMutexRelease(&g_logInfo->m_bufferLock);
    return 0;
}

int QNLogDebugMaskEnableRange(unsigned beginNum, unsigned endNum)
{
    return QNLogDebugMaskChangeRange(beginNum, endNum, true);
}

int QNLogDebugMaskDisableRange(unsigned beginNum, unsigned endNum)
{
    return QNLogDebugMaskChangeRange(beginNum, endNum, false);
}

int QNLogDebugMaskEnableTopicName(const char* topicName)
{
    if (!isLoggerReady() || topicName == NULL) {
        return -1;
    }
    QNLOGINFO* info = g_logInfo;
    TopicNameSet& names = info->m_filterInfo->m_enabledTopicNames;
    int ret = 0;
    QNThreadMutexAcquire(&info->m_bufferLock);
    // Looked up with the caller's pointer first, so a name already enabled costs no copy. The set
    // needs a copy of its own, as the caller's text may not outlive the call.
    if (names.find(topicName) == names.end()) {
        char* copy = copyText(topicName);
        if (copy == NULL) {
            // Logging with m_bufferLock held works because the lock is recursive.
            QNLogToConsole(QNLOG_ERROR, NULL, NULL, 0, __FILE__, __FUNCTION__, __LINE__,
                           "malloc for enabledTopicNames key failed.");
            ret = -2;
        } else if (!names.insert(copy).second) {
            QNDealloc(NULL, copy);
        }
    }
    if (ret == 0 && strcmp(topicName, QNDDS_ANY_LOG_TOPIC_NAME) == 0) {
        info->m_filterInfo->m_allowAnyTopicName = true;
    }
    QNThreadMutexRelease(&info->m_bufferLock);
    return ret;
}

char QNLogDebugMaskDisableTopicName(const char* topicName)
{
    if (!isLoggerReady() || topicName == NULL) {
        return (char)-1;
    }
    QNLOGINFO* info = g_logInfo;
    TopicNameSet& names = info->m_filterInfo->m_enabledTopicNames;
    QNThreadMutexAcquire(&info->m_bufferLock);
    TopicNameSet::iterator it = names.find(topicName);
    if (it != names.end()) {
        // The pointer is saved first because erase invalidates the iterator, and the string is
        // freed once the set no longer refers to it.
        char* stored = const_cast<char*>(*it);
        names.erase(it);
        QNDealloc(NULL, stored);
    }
    if (strcmp(topicName, QNDDS_ANY_LOG_TOPIC_NAME) == 0) {
        info->m_filterInfo->m_allowAnyTopicName = false;
    }
    QNThreadMutexRelease(&info->m_bufferLock);
    return 0;
}

static int QNLogDebugMaskChangeEntity(const DDS_InstanceHandle_t* handle, bool enable)
{
    if (!isLoggerReady() || handle == NULL) {
        return -1;
    }
    QNLOGINFO* info = g_logInfo;
    GUID_t guid;
    GUIDFromDDS_InstanceHandle(&guid, handle);
    // The nil handle stands for every entity. Disabling it ends the wildcard only, and entities
    // enabled one by one still pass.
    const bool any = *handle == DDS_HANDLE_NIL_NATIVE;
    QNThreadMutexAcquire(&info->m_bufferLock);
    if (enable) {
        info->m_filterInfo->m_enabledEntitys.insert(guid);
    } else {
        info->m_filterInfo->m_enabledEntitys.erase(guid);
    }
    if (any) {
        info->m_filterInfo->m_allowAnyEntity = enable;
    }
    // The gate depends on whether any entity is enabled, so it is worked out again while the lock
    // still protects the set.
    refreshEntityDebugGate();
    QNThreadMutexRelease(&info->m_bufferLock);
    return 0;
}

int QNLogDebugMaskEnableEntityId(const DDS_InstanceHandle_t* handle)
{
    return QNLogDebugMaskChangeEntity(handle, true);
}

int QNLogDebugMaskDisableEntityId(const DDS_InstanceHandle_t* handle)
{
    return QNLogDebugMaskChangeEntity(handle, false);
}

// ---- listeners ----

int QNLogSetListener(QNLogCallback* listener)
{
    if (!isLoggerReady() || listener == NULL || listener->log_output_callback == NULL) {
        return -1;
    }
    // The initialise callback runs before the listener is entered and outside the lock; a negative
    // answer keeps the listener out.
    if (listener->initialize_callback != NULL && listener->initialize_callback(listener->log_callback_param) < 0) {
        return -1;
    }
    QNLOGINFO* info = g_logInfo;
    int position = -1;
    QNThreadMutexAcquire(&info->m_bufferLock);
    if (info->m_listenerCount < QNLOGINFO::s_maxListenerCount) {
        position = info->m_listenerCount;
        // Only the pointer is stored, so the QNLogCallback must stay alive until
        // QNLogRemoveListener has returned for it.
        info->m_listeners[position] = listener;
        ++info->m_listenerCount;
    }
    QNThreadMutexRelease(&info->m_bufferLock);
    return position;
}

int QNLogRemoveListener(QNLogCallback* listener)
{
    if (!isLoggerReady() || listener == NULL) {
        return -1;
    }
    QNLOGINFO* info = g_logInfo;
    int ret = -1;
    QNThreadMutexAcquire(&info->m_bufferLock);
    for (int i = 0; i < info->m_listenerCount; ++i) {
        if (info->m_listeners[i] != listener) {
            continue;
        }
        // The finalize callback runs while the listener is still in the table, and its answer
        // becomes the result. A listener that is not found gives -1.
        ret = listener->finalize_callback != NULL ? listener->finalize_callback(listener->log_callback_param) : 0;
        // Closes the gap and keeps the order: removing A from A, B, C leaves B, C and a null in
        // the freed place.
        for (int j = i + 1; j < info->m_listenerCount; ++j) {
            info->m_listeners[j - 1] = info->m_listeners[j];
        }
        --info->m_listenerCount;
        info->m_listeners[info->m_listenerCount] = NULL;
        break;
    }
    QNThreadMutexRelease(&info->m_bufferLock);
    return ret;
}

int QNLogCallListeners(DDS_LogType type, const char* topicName, unsigned debugNo, const char* time,
                       const char* file, const char* func, unsigned line, const char* content)
{
    if (!isLoggerReady()) {
        return -1;
    }
    QNLOGINFO* info = g_logInfo;
    int answer = 0;
    QNThreadMutexAcquire(&info->m_bufferLock);
    for (int i = 0; i < info->m_listenerCount; ++i) {
        QNLogCallback* l = info->m_listeners[i];
        int r = l->log_output_callback(type, topicName, debugNo, time, file, func, line, content,
                                       l->log_callback_param);
        // Every listener is called, but the first answer other than 0 is the one returned: 0, 5,
        // -1 gives 5, so QNLogToConsole would not take the record as swallowed.
        if (answer == 0) {
            answer = r;
        }
    }
    QNThreadMutexRelease(&info->m_bufferLock);
    return answer;
}

int QNLogStartDistLogThread(void)
{
    DistQueue& q = distQueue();
    std::lock_guard<std::mutex> l(q.m);
    if (q.running) {
        return 0;
    }
    try {
        if (q.ring.empty()) {
            q.ring.resize(QNLOG_DIST_QUEUE_CAPACITY);
        }
        q.head = 0;
        q.count = 0;
        q.stopping = false;
        // Started with q.m held, so the new thread waits at its first lock until this function has
        // finished. If the ring or the thread cannot be had, running stays false and a later call
        // can try again.
        q.thread = std::thread(distLogLoop);
    } catch (const std::exception&) {
        return -1;
    }
    q.running = true;
    return 0;
}

void QNLogStopDistLogThread(void)
{
    if (t_onDistLogThread) {
        return;
    }
    DistQueue& q = distQueue();
    std::thread t;
    {
        std::lock_guard<std::mutex> l(q.m);
        if (!q.running || q.stopping) {
            return;
        }
        q.stopping = true;
        q.ready.notify_all();
        // The thread object is moved out so that it can be joined without the lock, which the loop
        // needs to empty the ring. New records are refused from here on because stopping is set.
        t.swap(q.thread);
    }
    if (t.joinable()) {
        t.join();
    }
    std::lock_guard<std::mutex> l(q.m);
    // Cleared only after the join, so QNLogStartDistLogThread cannot start a second thread while
    // the first is still emptying the ring.
    q.running = false;
    q.stopping = false;
    q.head = 0;
    q.count = 0;
}

QN_UINT64 QNLogDistLogDropped(void)
{
    DistQueue& q = distQueue();
    std::lock_guard<std::mutex> l(q.m);
    return q.dropped;
}

bool QNLogDistLogWaitIdle(unsigned timeoutMs)
{
    DistQueue& q = distQueue();
    std::unique_lock<std::mutex> l(q.m);
    // Both conditions are needed: count drops when a record is taken, busy only when its write has
    // returned. The result is false on a timeout, and true at once if nothing is queued or being
    // written.
    return q.idle.wait_for(l, std::chrono::milliseconds(timeoutMs), [&q] { return q.count == 0 && !q.busy; });
}
