// The factory's monitoring side: the distributed-log participant, publisher,
// topic and writer, and the debug commands of the command file.
#include "DomainParticipantFactoryMonitoring.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "DDSDistlogTypeSupport.h"
#include "DataWriterImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "PublisherImpl.h"
#include "QNGlobalMemPool.h"
#include "QNLog.h"
#include "TopicImpl.h"

/* ---- distributed log ---- */

static DDS_ReturnCode_t writeDistLogSample(DataWriterImpl* dw, void* sample, const DDS_InstanceHandle_t* handle)
{
    // QNDDSInitDistLogEntities stores this function in g_distLogWrite, so its signature has to
    // match that pointer. The sample arrives as an untyped pointer and has to be of the type
    // registered under g_distLogTypeName.
    return DataWriterWrite(dw, sample, handle);
}

// Rolls back a half-built log setup; g_distLogDP must be set. A failed deletion is only logged and
// the three pointers are cleared regardless, so the next QNDDSInitDistLogEntities builds from
// scratch instead of taking old entities for a finished setup.
static void undoDistLog(DomainParticipantFactoryImpl* f)
{
    DDS_ReturnCode_t r = DomainParticipantDeleteContainedEntities(g_distLogDP);
    if (r != DDS_RETCODE_OK) {
        DPF_MON_LOG(QNLOG_WARNING, "DomainParticipantDeleteContainedEntities failed retCode(%d).", (int)r);
    }
    r = DomainParticipantFactoryDeleteParticipant(f, g_distLogDP);
    if (r != DDS_RETCODE_OK) {
        DPF_MON_LOG(QNLOG_WARNING, "DomainParticipantFactoryDeleteParticipant failed retCode(%d).", (int)r);
    }
    g_distLogDP = NULL;
    g_distLogPublisher = NULL;
    g_distLogDw = NULL;
}

// Builds the entities in order of dependency and starts the log thread last. Returns 0 when the
// log is ready, also if an earlier call built it, and 1 on failure. Once the participant exists, a
// failing step goes through undoDistLog, so a later call can try again.
int QNDDSInitDistLogEntities(void)
{
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryPeekInstance();
    if (f == NULL) {
        DPF_MON_LOG(QNLOG_ERROR, "bad parameter: s_dpfactoryImplInstance(%0x)", 0u);
        return 1;
    }
    // The writer pointer is stored last of the three, so a setup that stopped halfway does not
    // pass as complete. A repeated call returns here and does not start the thread again.
    if (g_distLogDP != NULL && g_distLogPublisher != NULL && g_distLogDw != NULL) {
        return 0;
    }
    g_distLogDP = DomainParticipantFactoryCreateParticipant(
        f, (QN_UINT32)f->m_qos.dds_log.distributed_log_writer_domain_id, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, NULL, 0);
    if (g_distLogDP == NULL) {
        DPF_MON_LOG(QNLOG_ERROR, "DomainParticipantFactoryCreateParticipant for g_distLogDP failed.");
        return 1;
    }
    g_distLogPublisher = DomainParticipantCreatePublisher(g_distLogDP, &DDS_PUBLISHER_QOS_DEFAULT, NULL, 0);
    if (g_distLogPublisher == NULL) {
        DPF_MON_LOG(QNLOG_ERROR, "DomainParticipantCreatePublisher for g_distLogPubPublisher failed.");
        undoDistLog(f);
        return 1;
    }
    // The topic refers to its type by name, so the type has to be registered with this participant
    // before the topic is created.
    if (DDSLogMessageTypeSupportRegisterType(g_distLogDP, g_distLogTypeName) != DDS_RETCODE_OK) {
        DPF_MON_LOG(QNLOG_ERROR, "DDSLogMessageTypeSupportRegisterType(%s) failed.", g_distLogTypeName);
        undoDistLog(f);
        return 1;
    }
    TopicImpl* topic =
        DomainParticipantCreateTopic(g_distLogDP, g_distLogTopicName, g_distLogTypeName, &DDS_TOPIC_QOS_DEFAULT, NULL, 0);
    if (topic == NULL) {
        DPF_MON_LOG(QNLOG_ERROR, "DomainParticipantCreateTopic(%s %s) failed.", g_distLogTopicName, g_distLogTypeName);
        undoDistLog(f);
        return 1;
    }
    DDS_DataWriterQos qos;
    // Prepares the structure before the publisher's defaults are read into it. The matching
    // DDS_DataWriterQosDestroy runs before the null test on the writer, so success and failure
    // both release it.
    DDS_DefaultDataWriterQosInitial(&qos);
    PublisherGetDefaultDataWriterQos(g_distLogPublisher, &qos);
    // Transient local durability keeps samples for readers that join later and ask for it. With
    // KEEP_ALL the resource limits bound the store: 1 instance of 1000 samples gives the total of
    // 1000. Raising the per-instance limit means raising the total too, since DDS requires
    // max_samples to be at least max_samples_per_instance.
    qos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    qos.resource_limits.max_instances = 1;
    qos.resource_limits.max_samples_per_instance = 1000;
    qos.resource_limits.max_samples = 1000;
    PublisherSetDefaultDataWriterQos(g_distLogPublisher, &qos);
    DataWriterImpl* dw = PublisherCreateDataWriter(g_distLogPublisher, topic, &qos, NULL, 0);
    DDS_DataWriterQosDestroy(&qos);
    if (dw == NULL) {
        DPF_MON_LOG(QNLOG_ERROR, "PublisherCreateDataWriter for g_distLogDw failed.");
        undoDistLog(f);
        return 1;
    }
    // The write function and the writer are both in place before the thread starts, so the thread
    // finds them from its first sample on.
    g_distLogWrite = writeDistLogSample;
    g_distLogDw = dw;
    if (QNLogStartDistLogThread() != 0) {
        DPF_MON_LOG(QNLOG_ERROR, "start distributed log thread failed.");
        undoDistLog(f);
        return 1;
    }
    return 0;
}

// Also works on a partial or absent setup, because the publisher and participant are tested before
// use. Without a factory it returns 1 and leaves everything alone, so it must run before the
// factory goes.
int QNDDSDeleteDistLogEntities(void)
{
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryPeekInstance();
    if (f == NULL) {
        return 1;
    }
    // Whatever is queued is written before the writer goes.
    QNLogStopDistLogThread();
    if (g_distLogPublisher != NULL) {
        PublisherDeleteContainedEntities(g_distLogPublisher);
    }
    g_distLogDw = NULL;
    if (g_distLogDP != NULL) {
        DomainParticipantDeleteContainedEntities(g_distLogDP);
        DomainParticipantFactoryDeleteParticipant(f, g_distLogDP);
    }
    // With all three pointers null, a later QNDDSInitDistLogEntities builds the log anew.
    g_distLogPublisher = NULL;
    g_distLogDP = NULL;
    return 0;
}

/* ---- debug commands ---- */

// The direct call and the timer tick never process the command file at once.
static std::mutex s_interactiveLock;
// Modification time of the command file last handled or refused, guarded by s_interactiveLock. The
// one value serves the built-in path and the factory's own path alike.
static DDS_Duration_t s_modifyTime = {0, 0};

// Room for 1023 characters and the terminator. fgets hands over a longer line in pieces, and each
// piece is then judged as a line of its own.
static const unsigned kLineMax = 1024;

// A null response is allowed, so a command can be run for its effect alone. The code is stored
// unsigned: -1 becomes 4294967295 and has to be cast back to be read as negative. Text that does
// not fit is cut.
static void setResponse(QNDDSInteractiveResponse* response, QN_INT32 ret, const char* text)
{
    if (response == NULL) {
        return;
    }
    response->ret = (QN_UINT32)ret;
    snprintf(response->response, sizeof(response->response), "%s", text);
}

static int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // The cast matters because tolower is undefined for negative values other than EOF, which a
    // signed char can hold. 'F' becomes 'f' and gives 15.
    c = (char)tolower((unsigned char)c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// 32 hexadecimal digits into a handle; missing or bad digits leave zero bytes.
static DDS_InstanceHandle_t parseHandle(const char* text)
{
    DDS_InstanceHandle_t h = DDS_HANDLE_NIL_NATIVE;
    memset(h.value, 0, sizeof(h.value));
    bool bad = false;
    for (unsigned i = 0; i < 16 && !bad; ++i) {
        int hi = hexDigit(text[0]);
        // The second digit is read only when the first was good, so the scan stops at the
        // terminator and never steps past it. For "0a1" the first byte becomes 0x0a, then '1' has
        // no partner and the remaining bytes stay zero.
        int lo = hi < 0 ? -1 : hexDigit(text[1]);
        if (lo < 0) {
            bad = true;
            break;
        }
        h.value[i] = (QN_UINT8)(hi * 16 + lo);
        text += 2;
    }
    // The flag was copied from the nil constant, so it has to be worked out again from the bytes
    // actually read.
    h.valid = memcmp(h.value, DDS_HANDLE_NIL_NATIVE.value, sizeof(h.value)) != 0;
    return h;
}

// Only 0, 2, 4 and 6 name a style; 1 or 7, for example, gives UNKNOWN_STYLE, which is still passed
// to the logger.
static QNLogDisplayStyle styleOf(unsigned n)
{
    switch (n) {
    case 0:
        return GRACEFUL_STYLE;
    case 2:
        return PRACTICAL_STYLE;
    case 4:
        return META_STYLE;
    case 6:
        return DEBUG_STYLE;
    default:
        return UNKNOWN_STYLE;
    }
}

// An unknown kind is a notice and not a failure, so the stored code is 0. The sizeof below does
// not evaluate its operand, so response may be null here.
static void ignoreUnknownKind(QNDDSInteractiveResponse* response, unsigned kind)
{
    char text[sizeof(response->response)];
    snprintf(text, sizeof(text), "ignore unknown cmd kind(%u).", kind);
    DPF_MON_LOG(QNLOG_WARNING, "%s", text);
    setResponse(response, 0, text);
}

// Runs one command. A negative result is the logger call's own code; 0 covers success as well as
// null, foreign and unknown requests. Success leaves the response untouched, so a notice from an
// earlier command survives.
int QNDDSProcessInteractiveCmdRequest(const QNDDSInteractiveCMD* cmd, QNDDSInteractiveResponse* response)
{
    if (cmd == NULL) {
        DPF_MON_LOG(QNLOG_WARNING, "ignore null request.");
        return 0;
    }
    const QN_INT32 pid = (QN_INT32)getpid();
    // A command takes effect only in the process whose pid it names; the host id is logged but not
    // compared.
    if (cmd->cmdId.appId != pid) {
        DPF_MON_LOG(QNLOG_WARNING, "ignore request cmd with id(%08x %08x) current(%08x %08x)",
                    (unsigned)cmd->cmdId.hostId, (unsigned)cmd->cmdId.appId, 0u, (unsigned)pid);
        return 0;
    }
    // The parameter is a fixed array that may be filled to its last byte. Forcing a terminator in
    // a copy makes sscanf and the %s formats stop inside it.
    char param[sizeof(cmd->cmdParameter)];
    memcpy(param, cmd->cmdParameter, sizeof(param));
    param[sizeof(param) - 1] = '\0';
    // Read as a number: a kind outside the enumeration is no value of its type.
    static_assert(sizeof(cmd->cmdKind) == sizeof(QN_UINT32), "the kind is a 32-bit field");
    QN_UINT32 kind = 0;
    memcpy(&kind, &cmd->cmdKind, sizeof(kind));
    if (QNLogVerifyDebugCondition(250, "QNDDS_INTERACTIVECMD_TOPIC", NULL)) {
        QNLogAquireLock();
        QNLogToConsole(QNLOG_ADMIN_INFO, NULL, "QNDDS_INTERACTIVECMD_TOPIC", 250,
                       "qndds/src/QNDDSCoreImplement/DomainParticipantFactoryImpl", __FUNCTION__, __LINE__,
                       "received interactive cmd id(%08x %08x %08x) kind(%u) parameter(%s)",
                       (unsigned)cmd->cmdId.hostId, (unsigned)cmd->cmdId.appId, (unsigned)cmd->cmdId.seq, kind, param);
        QNLogReleaseLock();
    }
    // Filled only where r turns negative and read only under that same test after the switch, so a
    // new case that can fail must write it too.
    char text[sizeof(response->response)];
    int r = 0;
    switch (kind) {
    case QNDDS_SET_LOG_ENABLE_RANGE:
    case QNDDS_SET_LOG_DISABLE_RANGE: {
        // These values stand when the parameter holds no number, which puts first above last. "10
        // 20" gives first 10 and last 20.
        unsigned first = 1;
        unsigned last = 0;
        if (sscanf(param, "%u %u", &first, &last) < 1) {
            first = 1;
        }
        const bool enable = kind == QNDDS_SET_LOG_ENABLE_RANGE;
        r = enable ? QNLogDebugMaskEnableRange(first, last) : QNLogDebugMaskDisableRange(first, last);
        if (r < 0) {
            snprintf(text, sizeof(text), enable ? "QNLogDebugMaskEnableRange %u %u failed(%d)."
                                                : "QNLogDebugMaskDisableRange %u %u failed(%d).",
                     first, last, r);
        }
        break;
    }
    case QNDDS_SET_LOG_ENABLE_TOPIC:
    case QNDDS_SET_LOG_DISABLE_TOPIC: {
        const char* name = param[0] != '\0' ? param : NULL;
        const bool enable = kind == QNDDS_SET_LOG_ENABLE_TOPIC;
        // The cast restores the sign of a result held in one byte: 0xFF becomes -1 and is caught
        // by the test for r < 0.
        r = enable ? QNLogDebugMaskEnableTopicName(name) : (int)(signed char)QNLogDebugMaskDisableTopicName(name);
        if (r < 0) {
            snprintf(text, sizeof(text), enable ? "QNLogDebugMaskEnableTopicName %s failed(%d)."
                                                : "QNLogDebugMaskDisableTopicName %s failed(%d).",
                     param, r);
        }
        break;
    }
    case QNDDS_SET_LOG_ENABLE_ENTITYID:
    case QNDDS_SET_LOG_DISABLE_ENTITYID: {
        DDS_InstanceHandle_t h = parseHandle(param);
        const bool enable = kind == QNDDS_SET_LOG_ENABLE_ENTITYID;
        r = enable ? QNLogDebugMaskEnableEntityId(&h) : QNLogDebugMaskDisableEntityId(&h);
        if (r < 0) {
            snprintf(text, sizeof(text), enable ? "QNLogDebugMaskEnableEntityId %s failed(%d)."
                                                : "QNLogDebugMaskDisableEntityId %s failed(%d).",
                     param, r);
        }
        break;
    }
    case QNDDS_SET_LOG_MASK: {
        unsigned console = 0;
        unsigned file = 0;
        unsigned dist = 0;
        // An empty parameter makes sscanf return EOF, which is negative, and all masks become 0.
        // Values left out at the end stay 0 too: "ff" sets console to 0xff and clears the file and
        // distributed masks.
        if (sscanf(param, "%08x %08x %08x", &console, &file, &dist) < 0) {
            console = file = dist = 0;
        }
        QNLogSetMask(console, file, dist);
        break;
    }
    case QNDDS_SET_LOG_STYLE: {
        unsigned style = 0;
        if (sscanf(param, "%u", &style) < 1) {
            style = 0;
        }
        QNLogSetDisplayStyle(styleOf(style));
        break;
    }
    default:
        ignoreUnknownKind(response, kind);
        return 0;
    }
    if (r < 0) {
        DPF_MON_LOG(QNLOG_ERROR, "%s", text);
        setResponse(response, r, text);
        return r;
    }
    return 0;
}

static bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One line of the command file; the response keeps the last notice.
static void processLine(const char* line, QNDDSInteractiveResponse* response)
{
    // The prefix fills positions 0 to 8, position 9 is any separator and position 10 must be a
    // digit. Testing position 9 for the terminator first keeps the read of position 10 inside the
    // string.
    if (strncmp(line, "debug_cmd", 9) != 0 || line[9] == '\0' || !isdigit((unsigned char)line[10])) {
        snprintf(response->response, sizeof(response->response), "ignore line(%s)", line);
        return;
    }
    QNDDSInteractiveCMD cmd;
    memset(&cmd, 0, sizeof(cmd));
    // The response carries this process's pid, so the command passes the pid check in
    // QNDDSProcessInteractiveCmdRequest.
    cmd.cmdId = response->cmdId;
    char* end = NULL;
    unsigned long kind = strtoul(line + 10, &end, 10);
    // QNDDS_SET_LOG_STYLE serves as the highest kind. A new kind numbered above it is ignored here
    // until this bound is moved.
    if (kind > (unsigned long)QNDDS_SET_LOG_STYLE) {
        // Where unsigned long has 64 bits, a plain cast would wrap and report 4294967297 as 1, so
        // larger numbers are shown as the 32-bit maximum.
        ignoreUnknownKind(response, kind > 0xFFFFFFFFul ? 0xFFFFFFFFu : (unsigned)kind);
        return;
    }
    cmd.cmdKind = (QNDDSInteractiveCmdKind)kind;
    const char* p = end;
    while (isBlank(*p)) {
        ++p;
    }
    char trimmed[kLineMax];
    snprintf(trimmed, sizeof(trimmed), "%s", line);
    size_t n = strlen(trimmed);
    while (n > 0 && (trimmed[n - 1] == '\r' || trimmed[n - 1] == '\n' || isBlank(trimmed[n - 1]))) {
        trimmed[--n] = '\0';
    }
    // The offset found in the raw line is used on the trimmed copy. For "debug_cmd 3 100 200" it
    // is 12 and n is 19, so the parameter is "100 200". With only a blank and a newline after the
    // 3, the offset is 12 but n is 11, and the parameter stays empty.
    size_t at = (size_t)(p - line);
    if (at < n) {
        snprintf(cmd.cmdParameter, sizeof(cmd.cmdParameter), "%s", trimmed + at);
    }
    int r = QNDDSProcessInteractiveCmdRequest(&cmd, response);
    if (r < 0) {
        DPF_MON_LOG(QNLOG_ERROR, "QNDDSProcessInteractiveCmdRequest request(%u %s) from line(%s) failed(%d).",
                    (unsigned)cmd.cmdKind, cmd.cmdParameter, trimmed, r);
    }
}

void QNDDSProcessInteractiveCmdLines(FILE* in, char* response, size_t responseSize)
{
    QNDDSInteractiveResponse resp;
    memset(&resp, 0, sizeof(resp));
    resp.cmdId.appId = (QN_INT32)getpid();
    char line[kLineMax];
    while (fgets(line, (int)sizeof(line), in) != NULL) {
        processLine(line, &resp);
    }
    // Commands run even when the caller wants no response. The text is empty if no line left a
    // notice.
    if (response != NULL && responseSize > 0) {
        snprintf(response, responseSize, "%s", resp.response);
    }
}

// Strictly later: equal times give false, so an unchanged file is not run twice.
static bool later(const DDS_Duration_t& a, const DDS_Duration_t& b)
{
    return a.sec != b.sec ? a.sec > b.sec : a.nanosec > b.nanosec;
}

// Keeps the timer tick out while the caller changes what the tick reads. The mutex is not
// recursive, so the holder must not call QNDDSInteractiveEvent before releasing it.
void QNDDSInteractiveLockAcquire(void)
{
    s_interactiveLock.lock();
}

void QNDDSInteractiveLockRelease(void)
{
    s_interactiveLock.unlock();
}

// Called by the timer with an event, or directly with null. It checks the time-based log backup,
// then runs the command file if that is newer than the last one handled. The result is always 0;
// problems are only logged.
int QNDDSInteractiveEvent(QNTIMER_TRIG_TYPE type, QNTimerUserEvent* event)
{
    // Returns before taking the lock, so deleting the timer event does not wait for a command file
    // being processed.
    if (type == DELETING) {
        return 0;
    }
    // The tick carries the factory; the direct call comes from the thread applying its QoS.
    DomainParticipantFactoryImpl* f = event != NULL ? (DomainParticipantFactoryImpl*)event->param
                                                    : DomainParticipantFactoryPeekInstance();
    std::lock_guard<std::mutex> guard(s_interactiveLock);
    if (f != NULL && f->m_qos.dds_log.file_backup_kind == DDS_LOG_BACKUP_TIME_INTERVAL_QOS) {
        // The logger's backup settings change under its own lock.
        QNLogAquireLock();
        QNLogCheckBackupCondition();
        QNLogReleaseLock();
    }
    // A direct call forgets the last time, so a command file that is already there is handled
    // again under the new settings.
    if (event == NULL) {
        s_modifyTime.sec = 0;
        s_modifyTime.nanosec = 0;
    }
    const char* cmdPath = QNDDS_DEBUG_CMD_FILE;
    const char* respPath = QNDDS_DEBUG_RESPONSE_FILE;
    // Starts from the stored time, so if the call leaves t unchanged, the comparison below finds
    // nothing newer.
    DDS_Duration_t t = s_modifyTime;
    int r = QNDDSFileModifiedTime(cmdPath, &t);
    // The built-in path has priority. The response path changes together with the command path, so
    // an answer goes to the place that belongs to the file being read.
    if ((r < 0 || r == 1) && f != NULL && f->m_debugerFilePath != NULL && f->m_debugerResponsePath != NULL) {
        cmdPath = f->m_debugerFilePath;
        respPath = f->m_debugerResponsePath;
        r = QNDDSFileModifiedTime(cmdPath, &t);
    }
    if (r < 0) {
        DPF_MON_LOG(QNLOG_WARNING, "QNDDSFileModifiedTime failed(%d).", r);
        return 0;
    }
    if (!later(t, s_modifyTime)) {
        // The memory state is printed only on a pass without a newer command file, and only with
        // debug condition 251 on and a pool present.
        if (QNLogVerifyDebugCondition(251, "QNDDS_DOMAINPARTICIPANTFACTORY_TOPIC", NULL) && g_gMemPool != NULL) {
            QNLogBeginLogWNo(QNLOG_ADMIN_INFO, "qndds/src/QNDDSCoreImplement/DomainParticipantFactoryImpl",
                             __FUNCTION__, __LINE__, true, "QNDDS_DOMAINPARTICIPANTFACTORY_TOPIC", 251);
            QNLogToConsole(QNLOG_ADMIN_INFO, NULL, NULL, 0, NULL, NULL, 0, "current qndds memory state: \n");
            g_gMemPool->showMemPool();
            QNLogEndLog();
        }
        return 0;
    }
    bool refused = false;
    FILE* in = QNDDSOpenCommandFile(cmdPath, &refused);
    if (in == NULL) {
        // A file that could not be opened for another reason keeps the old stored time and is
        // tried again on the next tick.
        if (refused) {
            // Not retried until the file changes again.
            DPF_MON_LOG(QNLOG_WARNING, "ignore command file(%s): not a private regular file of this user.", cmdPath);
            s_modifyTime = t;
        }
        return 0;
    }
    char response[sizeof(((QNDDSInteractiveResponse*)0)->response)];
    QNDDSProcessInteractiveCmdLines(in, response, sizeof(response));
    // Stores the time read before the file was opened. If the file is changed during processing
    // and gets a later time, the next tick picks it up.
    s_modifyTime = t;
    fclose(in);
    QNDDSWriteResponseFile(respPath, response);
    return 0;
}

/* ---- remote debug command strings ---- */

int QNDDSRemoteDbgParserCmd(const char* cmdStr, char* entranceObjName, size_t nameSize, int* cmds, int maxCmds,
                            int* cmdCount)
{
    // The count is cleared before the argument test, so a null command string still gives the
    // caller a count of 0.
    if (cmdCount != NULL) {
        *cmdCount = 0;
    }
    if (cmdStr == NULL || cmdCount == NULL) {
        return 0;
    }
    // The string comes from a remote tool: nothing past the caller's buffers is written.
    bool cut = false;
    const char* tokenStart = cmdStr;
    // A colon ends the name and each '*' ends a number. "obj:12*34*" gives the name "obj", the
    // commands 12 and 34 and a count of 2. Text after the last '*' is not taken as a command.
    for (const char* p = cmdStr; *p != '\0'; ++p) {
        if (*p == ':') {
            if (entranceObjName != NULL) {
                // The name is measured from the start of the string, so with several colons the
                // last one decides: "a:b:1*" gives "a:b".
                size_t n = (size_t)(p - cmdStr);
                // One byte is kept for the terminator. With nameSize 4, "abcdef:" yields "abc" and
                // the call returns -1; with nameSize 0 nothing is written.
                const size_t room = nameSize != 0 ? nameSize - 1 : 0;
                if (n > room) {
                    n = room;
                    cut = true;
                }
                if (nameSize != 0) {
                    memcpy(entranceObjName, cmdStr, n);
                    entranceObjName[n] = '\0';
                }
            }
            tokenStart = p + 1;
        } else if (*p == '*') {
            // A full array drops the command and leaves the count at maxCmds, so the count can be
            // used as the number of slots. With cmds null there is no limit and the commands are
            // just counted.
            if (cmds != NULL && *cmdCount >= maxCmds) {
                cut = true;
                tokenStart = p + 1;
                continue;
            }
            char token[16];
            size_t n = (size_t)(p - tokenStart);
            // The digits are copied into a terminated buffer for strtol, and anything past 15
            // characters is left out.
            if (n > sizeof(token) - 1) {
                n = sizeof(token) - 1;
            }
            memcpy(token, tokenStart, n);
            token[n] = '\0';
            char* end = NULL;
            long v = strtol(token, &end, 10);
            if (cmds != NULL && end != token) {
                cmds[*cmdCount] = (int)v;
            }
            ++*cmdCount;
            tokenStart = p + 1;
        }
    }
    // -1 reports that the name or the command list was shortened; what did fit is still in the
    // caller's buffers.
    return cut ? -1 : 0;
}
