/*
 * Turns lists of named text properties into the settings of the process, its participants, data
 * writers and data readers. A record is first filled with defaults; a setter then walks the
 * property sequence, finds each key in a table or a chain of comparisons and evaluates the text.
 * Integer values may be arithmetic expressions, which are rewritten to postfix and computed on a
 * stack. The process-wide record is filled during static initialisation, and some of its values
 * are mirrored into statics of the network code. The last two functions compare the local payload
 * alignment with that of a remote endpoint.
 */
#include "SystemConfiguration.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "NetworkUtility.h"
#include "QNMemPoolImpl.h"
#include "QNNetRecvThread.h"
#include "QNNetwork.h"
#include "QNNeverDestroyed.h"
#include "QNRegularFile.h"
#include "QosLog.h"

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/SystemConfiguration";

#define SYSCFG_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

namespace {
// Must stay above g_qnddsSysConfig and s_globalDefaults: within one file, statics are initialised
// in the order of their definition, and both of those use this storage.
QNNeverDestroyed<QNDDSSystemConfig> s_sysConfig;
}  // namespace

QNDDSSystemConfig& g_qnddsSysConfig = s_sysConfig.value;

namespace {
// Its only job is to run the defaults from a constructor, before any setter called from main. The
// order between source files is not fixed by the language, so a static object elsewhere cannot
// count on finding the defaults in place.
struct GlobalDefaults {
    GlobalDefaults() { QNDDSSystemGlobalConfigInitialize(&g_qnddsSysConfig); }
} s_globalDefaults;
}  // namespace

/* Words other threads read while a setter runs. */
template <class T>
static inline void storeWord(T* p, T v)
{
    // Relaxed order keeps a single word from being read half written, but says nothing about other
    // words: a thread may see a new value of one setting and still the old value of another set
    // just before it.
    __atomic_store_n(p, v, __ATOMIC_RELAXED);
}

// The two halves are stored one after the other. Each is whole in itself, but the pair is not one
// atomic unit.
static inline void storeDuration(DDS_Duration_t* p, const DDS_Duration_t& v)
{
    storeWord(&p->sec, v.sec);
    storeWord(&p->nanosec, v.nanosec);
}

static inline DDS_Duration_t loadDuration(const DDS_Duration_t* p)
{
    DDS_Duration_t d;
    d.sec = __atomic_load_n(&p->sec, __ATOMIC_RELAXED);
    d.nanosec = __atomic_load_n(&p->nanosec, __ATOMIC_RELAXED);
    return d;
}

/* ---- the evaluator -------------------------------------------------------- */

template <class T>
int QNDDSSystemConfigStack<T>::init()
{
    // The memory comes from here and goes in destroy(), so a user of the stack pairs the two by
    // hand on each way out. After a failed init there is nothing to release.
    m_base = (T*)malloc(100 * sizeof(T));
    if (!m_base) {
        SYSCFG_LOG(QNLOG_ERROR, "malloc for SystemConfigStack failed.");
        return -1;
    }
    m_top = 0;
    m_stackSize = 100;
    return 0;
}

template <class T>
int QNDDSSystemConfigStack<T>::push(T x)
{
    if ((QN_INT32)m_top >= m_stackSize) {
        // Grows by half: 100, 150, 225 and so on.
        QN_INT32 size = m_stackSize + m_stackSize / 2;
        // The result goes to a separate pointer first. When realloc fails, the old block is still
        // valid and still owned by m_base, so the stack stays usable and destroy() can free it.
        T* grown = (T*)realloc(m_base, (size_t)size * sizeof(T));
        if (!grown) {
            SYSCFG_LOG(QNLOG_ERROR, "realloc for SystemConfigStack failed.");
            return -1;
        }
        m_base = grown;
        m_stackSize = size;
    }
    m_base[m_top++] = x;
    return 0;
}

// An empty stack answers 0xFF, which CompareNumber ranks below the operators. The specialisation
// has to stand before the explicit instantiations further down, or the generic version would
// already have been generated for char.
template <>
char QNDDSSystemConfigStack<char>::top() const
{
    return m_top ? m_base[m_top - 1] : (char)0xFF;
}

// An empty stack answers -1, which cannot be told from a stored -1. Code for which the difference
// matters checks m_top first, as countSuffix64 does.
template <class T>
T QNDDSSystemConfigStack<T>::top() const
{
    return m_top ? m_base[m_top - 1] : (T)-1;
}

// Returns whether something was removed, not the value; read top() before calling it.
template <class T>
int QNDDSSystemConfigStack<T>::pop()
{
    if (!m_top) return 0;
    m_top--;
    return 1;
}

// Leaves the stack without storage, so it needs init() again before the next push.
template <class T>
void QNDDSSystemConfigStack<T>::destroy()
{
    free(m_base);
    m_base = NULL;
    m_top = 0;
    m_stackSize = 0;
}

// The member bodies are in this source file, so other files can link only to the element types
// instantiated here. A further type used elsewhere needs a line of its own.
template struct QNDDSSystemConfigStack<char>;
template struct QNDDSSystemConfigStack<int>;
template struct QNDDSSystemConfigStack<long long>;

// Gives operator precedence. '(' and '#' both fall to -1, which is what stops the popping loop in
// QNInfixToSuffix at an open parenthesis or at the bottom of the stack without a test for either.
int CompareNumber(char x)
{
    if (x == '*' || x == '/') return 1;
    if (x == '+' || x == '-') return 0;
    return -1;
}

/* Appends n bytes and a space to the postfix text, which must keep room for its NUL. */
static bool suffixPut(char* suffix, size_t* len, const char* s, size_t n)
{
    // The left side is the length after the append, and it must stay below the buffer size to
    // leave a byte for the NUL. With 10 bytes used and 3 to add, the new length is 14 and the
    // buffer needs at least 15. On false nothing has been written.
    if (*len + n + 1 >= QNDDS_SYSCONFIG_SUFFIX_SIZE) return false;
    memcpy(suffix + *len, s, n);
    *len += n;
    // The space keeps neighbouring numbers apart: without it "12" and "3" would read as 123.
    suffix[(*len)++] = ' ';
    return true;
}

/* Numbers and operators must alternate: an operator follows a number or ")",
 * a number or "(" follows the start, an operator or "(". */
int QNInfixToSuffix(const char* mid, char* suffix)
{
    // Numbers go straight to the output while operators wait on a stack until one of lower or
    // equal precedence, a ")" or the end releases them. "2+3*4" becomes "2 3 4 * + ": the '*' does
    // not release the waiting '+', so it comes out first. On -1 the output may hold part of the
    // text without a NUL and must not be read.
    if (!mid || !suffix) return -1;
    QNDDSSystemConfigStack<char> ops;
    if (ops.init() != 0) return -1;
    // The locals with initialisers stand ahead of the first goto because C++ forbids a jump past
    // them into their scope.
    int rc = -1;
    size_t len = 0;
    int open = 0;
    int close = 0;
    // Starts as false, so an expression cannot begin with an operator: "-5" is refused, while
    // "0-5" is accepted.
    bool lastWasNumber = false; /* the last token was a number or ")" */
    // The bottom marker. It is never popped, so top() always has an element in the loops below,
    // and reaching it means that no operator or parenthesis is left.
    if (ops.push('#') != 0) goto out;
    for (const char* p = mid; *p; p++) {
        char c = *p;
        if (c == '(') {
            // There is no implied multiplication: "2(3)" is refused.
            if (lastWasNumber) goto out;
            if (ops.push('(') != 0) goto out;
            open++;
        } else if (c == ')') {
            close++;
            if (!lastWasNumber) goto out;
            // Releases the operators inside the parentheses. Meeting '#' means that no "(" is
            // open, as in "1)". lastWasNumber stays true afterwards, so the whole group counts as
            // an operand and "(1+2)*3" can go on.
            while (ops.top() != '(') {
                if (ops.top() == '#') goto out;
                char op = ops.top();
                if (!suffixPut(suffix, &len, &op, 1)) goto out;
                ops.pop();
            }
            // Drops the "(" itself; parentheses do not reach the postfix text.
            ops.pop();
        } else if (c == '+' || c == '-' || c == '*' || c == '/') {
            if (!lastWasNumber) goto out;
            lastWasNumber = false;
            // Equal precedence also releases, which makes operators group from the left: "8-3-2"
            // becomes "8 3 - 2 - ", worth 3. With > in place of >= it would be computed as
            // 8-(3-2), worth 7.
            while (CompareNumber(ops.top()) >= CompareNumber(c)) {
                char op = ops.top();
                if (!suffixPut(suffix, &len, &op, 1)) goto out;
                ops.pop();
            }
            if (ops.push(c) != 0) goto out;
        } else if (c >= '0' && c <= '9') {
            if (lastWasNumber) goto out; /* two numbers without an operator */
            const char* q = p;
            while (q[1] >= '0' && q[1] <= '9') q++;
            if (!suffixPut(suffix, &len, p, (size_t)(q - p + 1))) goto out;
            // Stays on the last digit, since the loop's own increment moves past it.
            p = q;
            lastWasNumber = true;
        } else if (c == '{' || c == '}' || c == ' ') {
            // Braces are skipped wherever they stand, without pairing. This lets a duration
            // written as "{2,0}" work: its halves "{2" and "0}" evaluate to 2 and 0. A skipped
            // space does not reset lastWasNumber, so "1 2" is still refused.
            continue;
        } else {
            goto out;
        }
    }
    // Refuses an unclosed "(" by the counts, and an empty text or one that ends in an operator,
    // such as "3+", by the flag.
    if (open != close || !lastWasNumber) goto out;
    // With the parentheses balanced, only operators remain above the marker.
    while (ops.top() != '#') {
        char op = ops.top();
        if (!suffixPut(suffix, &len, &op, 1)) goto out;
        ops.pop();
    }
    suffix[len] = '\0';
    rc = 0;
out:
    ops.destroy();
    return rc;
}

/* Values are computed in 64 bits; a literal or a result outside
 * -2^31 .. 2^32-1, a division by zero or a missing operand makes the
 * expression invalid (-1). Results keep their 32-bit pattern. */
static bool countSuffix64(const char* suffix, long long* out)
{
    const long long lo = -2147483648LL;
    const long long hi = 4294967295LL;
    QNDDSSystemConfigStack<long long> st;
    if (st.init() != 0) return false;
    bool ok = true;
    for (const char* p = suffix; *p && ok; p++) {
        char c = *p;
        if (c == ' ') continue;
        if (c >= '0' && c <= '9') {
            long long v = 0;
            for (; *p >= '0' && *p <= '9'; p++) {
                // Digits beyond the limit are still consumed but no longer added, so a literal of
                // any length cannot overflow the 64-bit value. It stays above hi and is refused
                // below.
                if (v <= hi) v = v * 10 + (*p - '0');
            }
            if (v > hi) ok = false;
            // The inner loop stopped behind the number; stepping back makes up for the outer
            // loop's increment.
            p--;
            if (ok && st.push(v) != 0) ok = false;
            continue;
        }
        // Has to come before the reads, as top() on an empty stack would supply -1 as if it were
        // an operand.
        if (st.m_top < 2) {
            ok = false;
            break;
        }
        // The right operand was pushed last, so it comes off first: for "8 3 - " r is 3 and l is
        // 8. Swapping the two would break subtraction and division.
        long long r = st.top();
        st.pop();
        long long l = st.top();
        st.pop();
        long long v = 0;
        switch (c) {
        case '+': v = l + r; break;
        case '-': v = l - r; break;
        case '*': v = l * r; break;
        case '/':
            if (r == 0) {
                ok = false;
                break;
            }
            // Integer division drops the remainder towards zero, so the order of factors matters:
            // "1/2*4" is 0 while "4*1/2" is 2.
            v = l / r;
            break;
        default: ok = false; break;
        }
        // Applies to each intermediate result and not just the last: "4294967295+1-1" is refused
        // at the addition, although its final value would fit.
        if (ok && (v < lo || v > hi)) ok = false;
        if (ok && st.push(v) != 0) ok = false;
    }
    // A well-formed expression leaves exactly one value. An empty text leaves none, and "1 2 "
    // leaves two.
    if (ok && st.m_top != 1) ok = false;
    if (ok) *out = st.top();
    st.destroy();
    return ok;
}

// The result is -1 for an invalid expression and also for a valid one worth -1 or 4294967295, as
// those share the same 32 bits. Callers that take -1 as failure therefore refuse these values too.
int CountSuffix(const char* suffix)
{
    long long v = 0;
    if (!suffix || !countSuffix64(suffix, &v)) return -1;
    return (int)(QN_UINT32)(unsigned long long)v;
}

// Evaluates one setting, for example "64*1024" to 65536. Only decimal digits are known, so "0x10"
// fails at the 'x'.
int QNDDSSystemConfigCharToInt(const char* value)
{
    if (!value) return -1;
    char suffix[QNDDS_SYSCONFIG_SUFFIX_SIZE];
    if (QNInfixToSuffix(value, suffix) != 0) return -1;
    return CountSuffix(suffix);
}

/* The first two non-empty parts of text separated by sep. */
static int splitTwo(const char* text, char sep, std::string parts[2])
{
    // Empty parts are skipped and do not keep their position: ",5,,7,9" split at commas gives "5"
    // and "7", and the 9 is ignored. The return value is the number of parts found; those not
    // found stay empty.
    int n = 0;
    const char* p = text;
    while (*p && n < 2) {
        const char* q = strchr(p, sep);
        size_t len = q ? (size_t)(q - p) : strlen(p);
        if (len) parts[n++].assign(p, len);
        if (!q) break;
        p = q + 1;
    }
    return n;
}

// Expects seconds and nanoseconds separated by a comma, each of which may be an expression. "5"
// alone is an error. The duration is written only when both halves are valid, so on failure the
// caller's value survives.
DDS_ReturnCode_t QNDDSSystemConfigCharToDuration(const char* value, DDS_Duration_t* duration)
{
    if (!value || !duration) return DDS_RETCODE_ERROR;
    std::string parts[2];
    if (splitTwo(value, ',', parts) < 2) return DDS_RETCODE_ERROR;
    int sec = QNDDSSystemConfigCharToInt(parts[0].c_str());
    int nsec = QNDDSSystemConfigCharToInt(parts[1].c_str());
    // Also catches halves above 2147483647, which arrive as negative ints.
    if (sec < 0 || nsec < 0) return DDS_RETCODE_ERROR;
    duration->sec = sec;
    duration->nanosec = (DDS_ULong)nsec;
    return DDS_RETCODE_OK;
}

// Accepts "dev:" with a device path, or "clockId:" with a name or a number. The return value is a
// status; the clock itself goes to m_getTimeKind. Without two parts around a colon it returns 1
// and stores nothing.
clockid_t QNDDSSystemConfigCharToClockid(const char* value, QNDDSSystemConfig* globalConfig)
{
    // The position in the table is stored as the clock id, so the order has to follow the Linux
    // numbering: "clockId:CLOCK_BOOTTIME" stores 7.
    static const char* const kNames[8] = {"CLOCK_REALTIME",          "CLOCK_MONOTONIC",       "CLOCK_PROCESS_CPUTIME_ID",
                                          "CLOCK_THREAD_CPUTIME_ID", "CLOCK_MONOTONIC_RAW",   "CLOCK_REALTIME_COARSE",
                                          "CLOCK_MONOTONIC_COARSE",  "CLOCK_BOOTTIME"};
    if (!value || !globalConfig) return -1;
    std::string parts[2];
    if (splitTwo(value, ':', parts) < 2) return 1;
    if (parts[0] == "dev") {
        // Linux can read a clock device through an id built from its descriptor: the inverted
        // descriptor shifted left by three, with 3 in the low bits. Descriptor 5 gives -45. The
        // shift is done on an unsigned value because shifting a negative one is not portable.
        int fd = open(parts[1].c_str(), O_RDONLY);
        if (fd < 0) {
            // Saved at once, since the calls made for logging may change errno.
            int e = errno;
            SYSCFG_LOG(QNLOG_WARNING, "open %s failed(%d %s).\n", parts[1].c_str(), e, strerror(e));
            return -2;
        }
        /* the descriptor stays open for the life of the process */
        storeWord(&globalConfig->m_getTimeKind, (clockid_t)((((unsigned)~fd) << 3) | 3u));
        return 0;
    }
    if (parts[0] == "clockId") {
        for (int i = 0; i < 8; i++) {
            if (parts[1] == kNames[i]) {
                storeWord(&globalConfig->m_getTimeKind, (clockid_t)i);
                return 0;
            }
        }
        // Not one of the names, so the part is taken as an expression, which must give 0 to 7.
        int v = QNDDSSystemConfigCharToInt(parts[1].c_str());
        if (v < 0) {
            SYSCFG_LOG(QNLOG_WARNING, "%s was not declared.\n", parts[1].c_str());
            return -1;
        }
        if (v > 7) {
            SYSCFG_LOG(QNLOG_WARNING, "%s was out of range[0,7].\n", parts[1].c_str());
            return -1;
        }
        storeWord(&globalConfig->m_getTimeKind, (clockid_t)v);
        return 0;
    }
    SYSCFG_LOG(QNLOG_WARNING, "%s was not declared.\n", parts[0].c_str());
    return -1;
}

/* ---- defaults ------------------------------------------------------------- */

static DDS_Duration_t dur(DDS_Long sec, DDS_ULong nsec)
{
    DDS_Duration_t d;
    d.sec = sec;
    d.nanosec = nsec;
    return d;
}

// Fills the record with plain stores, so it belongs before the time other threads read the
// settings. It does not write the mirrored statics of the network classes; those change when a
// setter handles their key.
void QNDDSSystemGlobalConfigInitialize(QNDDSSystemConfig* c)
{
    if (!c) return;
    c->m_intSockPortBase = 7399;
    c->m_udpMaxPacketLength = 65408;
    c->m_tcpMaxPacketLength = 2100000;
    c->m_shmemMaxPacketLength = 0x100000;
    c->m_rapidioMaxPacketLength = 0x400000;
    c->m_portDelayEmptyWaiting = 100;
    c->m_rioPeerWaitingDbAckCount = 30000;
    c->m_rioPeerWaitingDbAckTime = 1;
    c->m_rioPeerSendSleepTime = 0;
    c->m_idleWaitTime = 10000;
    c->m_loptRecvBufSize = 0x4000000;
    c->m_udpDelayCount = 0;
    c->m_udpDelayTime = 1000;
    c->m_udpDelaySize = 61440;
    c->m_udpDelayMode = 0;
    c->m_udpAutoSwitchRecvMode = false;
    c->m_udpRecvCountLimit = 1000;
    c->m_udpLoopCountLimit = 1000000;
    c->m_udpSwitchScale = 3;
    c->m_loptSendBufSize = 0x4000000;
    c->m_sendBufferSize = 0x400000;
    c->m_maxPortMsgSize = 0x400400;
    // Durations are seconds and nanoseconds: 100 ms here and 10 ms in the next line.
    c->m_defalutMaxBlockingTime = dur(0, 100000000);
    c->m_defaultDatapSuppression = dur(0, 10000000);
    c->m_udpMaxBatchNum = 1024;
    c->m_udpMaxBatchLen = 0x2000000;
    c->m_tcpMaxBatchNum = 1024;
    c->m_tcpMaxBatchLen = 0x2000000;
    c->m_tcpListenThreadTimeOut = dur(2, 0);
    c->m_tcpKeepidleTime = 5;
    c->m_tcpKeepintvlTime = 1;
    c->m_tcpKeepcntCount = 3;
    c->m_tcpUserTimeout = 1000;
    // Starts as an empty list, so no interface is disabled until a property names one.
    DDS_StringSeq_initialize(&c->m_disabledInterfaces);
    c->m_selectTimeOut = dur(1, 0);
    c->m_check_if_up = true;
    c->m_check_if_running = true;
    c->m_enable_lo = true;
    c->m_enable_autosort = true;
    c->m_auto_sort_timeout = 1000;
    c->m_enable_signal = false;
    c->m_enable_xml_cfg = false;
    c->m_fpgaBoxId = 0;
    c->m_fpgaRetryCount = 8;
    c->m_fpgaWaitingTime = 1000;
    c->m_enable_db_pp = false;
    c->m_fpga_affinity_mask = 0xFFFF;
    c->m_srio_affinity_mask = 0xFFFF;
    c->m_fpga_enable_cp = false;
    c->m_fpga_enable_cmp = false;
    c->m_mempool_memmode = 1;
    c->m_ignore_unknown_submessage = true;
    c->m_identification = 0;
    c->m_useCPUID = 0;
    c->m_tcpBatchSendSize = 0;
    c->m_tcpMinSubcontractSize = 0;
    // A clock that does not jump when the system time is set; "sysctl.global.time.clock_id"
    // replaces it.
    c->m_getTimeKind = CLOCK_MONOTONIC;
}

void QNDDSSystemDomainParticipantConfigInitialize(QNDDSSystemDomainParticipantConfig* c)
{
    if (!c) return;
    // Stands for no domain id given. The setter returns to the same value when it refuses an id.
    c->m_domain_id = -1;
    c->m_cleanPreMatchParticipantDuration = dur(600, 0);
    c->m_recvBufferCount = 1;
    c->m_useCallbackThread = false;
    // The setter stores only values from 0 up, so -1 remains recognisable as no mask given.
    c->m_callback_thread_affinity_mask = -1;
}

void QNDDSSystemDataWriterConfigInitialize(QNDDSSystemDataWriterConfig* c, bool isBuiltin)
{
    if (!c) return;
    c->m_noSerializingLengthLimit = 9000;
    // Built-in writers get the largest signed 32-bit value for the four limits, in practice no
    // limit. Other writers get 300, 600, 400 and 1024 times 2^20, with the waiting limit below the
    // blocking limit in both pairs. Keep that order when changing a default.
    c->m_sampleSpaceWaitingLimit = isBuiltin ? 0x7FFFFFFFu : 0x12C00000u;
    c->m_sampleSpaceBlockingLimit = isBuiltin ? 0x7FFFFFFFu : 0x25800000u;
    c->m_loanSampleSpaceWaitingLimit = isBuiltin ? 0x7FFFFFFFu : 0x19000000u;
    c->m_loanSampleSpaceBlockingLimit = isBuiltin ? 0x7FFFFFFFu : 0x40000000u;
    c->m_maxSpareSamples = 128;
    c->m_fragmentLength = 0x400000;
    c->m_mergeZeroCopy = false;
    c->m_alignPayloadSize = 0;
    DDS_ULongSeq_initialize(&c->m_asynchronous_send_thread_affinity_masks);
    c->m_asynchronous_send_thread_max_flush_delay = dur(0, 100000000);
}

void QNDDSSystemDataReaderConfigInitialize(QNDDSSystemDataReaderConfig* c)
{
    if (!c) return;
    c->m_defalutHbSuppression = dur(0, 100000000);
    // Samples asked for per ACKNACK (its set spans up to 256 numbers): 8
    // fell far short of the repair 20 % loss needs, 64 keeps up with it and
    // bounds a request's burst to a quarter of the set's most.
    c->m_maxNackNum = 64;
    c->m_maxNackFragNum = 2;
    c->m_maxSampleSize = 0x10000;
    c->m_recvBufferCount = 1;
    c->m_alignPayloadSize = 0;
    c->m_useDataArrived = false;
    c->m_maxReassemblyBytes = 64u * 1024u * 1024u;
}

/* ---- the setters ---------------------------------------------------------- */

namespace {

// Both formats take the key and then the value, which lets parseDuration choose between them at
// run time.
const char* const kFailed = "set %s(%s) failed.";
const char* const kBadFormat = "set %s(%s) failed with error value format.";

// Passing a null pointer to %s is undefined, and the warnings that use this are issued for
// properties whose name or value may be missing.
const char* orNull(const char* s)
{
    return s ? s : "(null)";
}

/* A bool value: true when it is exactly "true" or "false". */
bool parseBool(const char* key, const char* value, bool* out)
{
    // The comparison is exact, so "True", "1" and " true" are refused. The output is then left
    // alone and the setting keeps its earlier value.
    if (!strcmp(value, "true")) {
        *out = true;
        return true;
    }
    if (!strcmp(value, "false")) {
        *out = false;
        return true;
    }
    SYSCFG_LOG(QNLOG_WARNING, kBadFormat, key, value);
    return false;
}

// Only -1 counts as failure; other negative results pass, because the target fields are mostly
// unsigned. "3000000000" arrives as -1294967296 and turns back into 3000000000 when the caller
// casts it to QN_UINT32.
bool parseInt(const char* key, const char* value, int* out)
{
    int v = QNDDSSystemConfigCharToInt(value);
    if (v == -1) {
        SYSCFG_LOG(QNLOG_WARNING, kFailed, key, value);
        return false;
    }
    *out = v;
    return true;
}

// formatMessage chooses only the wording of the warning, not how the text is parsed. The output
// changes only on success.
bool parseDuration(const char* key, const char* value, DDS_Duration_t* out, bool formatMessage)
{
    DDS_Duration_t d = *out;
    if (QNDDSSystemConfigCharToDuration(value, &d) != DDS_RETCODE_OK) {
        SYSCFG_LOG(QNLOG_WARNING, formatMessage ? kBadFormat : kFailed, key, value);
        return false;
    }
    *out = d;
    return true;
}

/* An integer key of a record, and the static it also sets (or null). */
template <class R>
struct RecordKey {
    // The pointer to member lets one loop serve all integer settings of a record. The default for
    // statics lets the writer and reader tables leave the third value out.
    const char* key;
    QN_UINT32 R::*field;
    std::atomic<QN_UINT32>* statics = NULL;
};
typedef RecordKey<QNDDSSystemConfig> UIntKey;

struct BoolKey {
    const char* key;
    bool QNDDSSystemConfig::*field;
};

// The static here is a plain duration and not an atomic, so it has to be written through
// storeDuration.
struct DurationKey {
    const char* key;
    DDS_Duration_t QNDDSSystemConfig::*field;
    DDS_Duration_t* statics;
    bool formatMessage;
};

// Rows accept whatever parseInt lets through. A key with a range of its own needs a separate
// branch in setGlobalOne, as the packet lengths and the socket port have. A new row also wants a
// default in QNDDSSystemGlobalConfigInitialize.
const UIntKey kGlobalInts[] = {
    {"sysctl.global.rio.delay_empty_waiting_us", &QNDDSSystemConfig::m_portDelayEmptyWaiting, NULL},
    {"sysctl.global.rio.waiting_db_ack_count", &QNDDSSystemConfig::m_rioPeerWaitingDbAckCount, NULL},
    {"sysctl.global.rio.waiting_db_ack_time", &QNDDSSystemConfig::m_rioPeerWaitingDbAckTime, NULL},
    {"sysctl.global.rio.send_sleep_time", &QNDDSSystemConfig::m_rioPeerSendSleepTime, NULL},
    {"sysctl.global.net.idlewaittime", &QNDDSSystemConfig::m_idleWaitTime, NULL},
    {"sysctl.global.net.recvbufsize", &QNDDSSystemConfig::m_loptRecvBufSize, NULL},
    {"sysctl.global.net.delay_count", &QNDDSSystemConfig::m_udpDelayCount, NULL},
    {"sysctl.global.net.delay_time", &QNDDSSystemConfig::m_udpDelayTime, NULL},
    {"sysctl.global.net.delay_size", &QNDDSSystemConfig::m_udpDelaySize, NULL},
    {"sysctl.global.net.delay_mode", &QNDDSSystemConfig::m_udpDelayMode, NULL},
    {"sysctl.global.net.recv_count_limit", &QNDDSSystemConfig::m_udpRecvCountLimit, NULL},
    {"sysctl.global.net.loop_count_limit", &QNDDSSystemConfig::m_udpLoopCountLimit, NULL},
    {"sysctl.global.net.switch_scale", &QNDDSSystemConfig::m_udpSwitchScale, NULL},
    {"sysctl.global.net.sendbufsize", &QNDDSSystemConfig::m_loptSendBufSize, NULL},
    {"sysctl.global.rio.sendbuffersize", &QNDDSSystemConfig::m_sendBufferSize, NULL},
    {"sysctl.global.rio.max_mport_msg_size", &QNDDSSystemConfig::m_maxPortMsgSize, NULL},
    {"sysctl.global.net.udp_max_batch_num", &QNDDSSystemConfig::m_udpMaxBatchNum, &QNNetUDPRecvThread::s_maxBatchNum},
    {"sysctl.global.net.udp_max_batch_len", &QNDDSSystemConfig::m_udpMaxBatchLen, &QNNetUDPRecvThread::s_maxBatchLen},
    {"sysctl.global.net.tcp_max_batch_num", &QNDDSSystemConfig::m_tcpMaxBatchNum, &QNNetTCPRecvThread::s_maxBatchNum},
    {"sysctl.global.net.tcp_max_batch_len", &QNDDSSystemConfig::m_tcpMaxBatchLen, &QNNetTCPRecvThread::s_maxBatchLen},
    {"sysctl.global.net.tcp_keepidle_time", &QNDDSSystemConfig::m_tcpKeepidleTime,
     &QNNetTCPListenThread::S_TCP_KEEPIDLE_TIME},
    {"sysctl.global.net.tcp_keepintvl_time", &QNDDSSystemConfig::m_tcpKeepintvlTime,
     &QNNetTCPListenThread::S_TCP_KEEPINTVL_TIME},
    {"sysctl.global.net.tcp_keepcnt_count", &QNDDSSystemConfig::m_tcpKeepcntCount,
     &QNNetTCPListenThread::S_TCP_KEEPCNT_COUNT},
    {"sysctl.global.net.tcp_user_timeout", &QNDDSSystemConfig::m_tcpUserTimeout,
     &QNNetTCPListenThread::S_TCP_USER_TIMEOUT},
    {"sysctl.global.net.auto_sort_timeout", &QNDDSSystemConfig::m_auto_sort_timeout, NULL},
    {"sysctl.global.fpga.box_id", &QNDDSSystemConfig::m_fpgaBoxId, NULL},
    {"sysctl.global.fpga.affinity_mask", &QNDDSSystemConfig::m_fpga_affinity_mask, NULL},
    {"sysctl.global.srio.affinity_mask", &QNDDSSystemConfig::m_srio_affinity_mask, NULL},
    {"sysctl.global.net.tcp_send_batch_len", &QNDDSSystemConfig::m_tcpBatchSendSize, &QNNetLocator::s_maxBatchSize},
    {"sysctl.global.net.tcp_min_subcontract_len", &QNDDSSystemConfig::m_tcpMinSubcontractSize,
     &QNNetLocator::s_minSubcontractSize},
};

const BoolKey kGlobalBools[] = {
    {"sysctl.global.net.auto_switch_recv_mode", &QNDDSSystemConfig::m_udpAutoSwitchRecvMode},
    {"sysctl.global.net.check_if_up", &QNDDSSystemConfig::m_check_if_up},
    {"sysctl.global.net.check_if_running", &QNDDSSystemConfig::m_check_if_running},
    {"sysctl.global.net.enable_lo", &QNDDSSystemConfig::m_enable_lo},
    {"sysctl.global.net.enable_sort_addr", &QNDDSSystemConfig::m_enable_autosort},
    {"sysctl.global.net.reconnect_anyway", &QNDDSSystemConfig::m_reconnect_anyway},
    {"sysctl.global.fpga.enable_signal", &QNDDSSystemConfig::m_enable_signal},
    {"sysctl.global.fpga.enable_xml_cfg", &QNDDSSystemConfig::m_enable_xml_cfg},
    {"sysctl.global.fpga.enable_db_pp", &QNDDSSystemConfig::m_enable_db_pp},
    {"sysctl.global.fpga.enable_cp", &QNDDSSystemConfig::m_fpga_enable_cp},
    {"sysctl.global.fpga.enable_cmp", &QNDDSSystemConfig::m_fpga_enable_cmp},
    {"sysctl.global.ignore_unknown_submessage", &QNDDSSystemConfig::m_ignore_unknown_submessage},
};

// The last two rows name no static because their copies have another shape; setGlobalOne writes
// those by hand.
const DurationKey kGlobalDurations[] = {
    {"sysctl.global.net.defalut_max_blocking_time", &QNDDSSystemConfig::m_defalutMaxBlockingTime,
     &DEFALUT_MAX_BLOCKING_TIME, true},
    {"sysctl.global.net.default_datap_suppression", &QNDDSSystemConfig::m_defaultDatapSuppression,
     &DEFAULT_DATAP_SUPPRESSION, false},
    {"sysctl.global.net.tcp_listen_timeout", &QNDDSSystemConfig::m_tcpListenThreadTimeOut, NULL, false},
    {"sysctl.global.net.select_timeout", &QNDDSSystemConfig::m_selectTimeOut, NULL, true},
};

// The order is shared with the field arrays in setPacketLength and globalDebug, and index 0
// carries the extra UDP limit. A change of order has to be made in all three places.
const char* const kPacketKeys[4] = {
    "sysctl.global.net.qnnet_ipv4_udp_max_packet_length", "sysctl.global.net.qnnet_ipv4_tcp_max_packet_length",
    "sysctl.global.net.qnnet_shmem_max_packet_length", "sysctl.global.net.qnnet_rapidio_max_packet_length"};

void setPacketLength(QNDDSSystemConfig* c, int which, const char* key, const char* value)
{
    QN_UINT32* fields[4] = {&c->m_udpMaxPacketLength, &c->m_tcpMaxPacketLength, &c->m_shmemMaxPacketLength,
                            &c->m_rapidioMaxPacketLength};
    int v = 0;
    if (!parseInt(key, value, &v)) return;
    QN_UINT32 u = (QN_UINT32)v;
    if (which == 0 && u > 65408u) {
        SYSCFG_LOG(QNLOG_WARNING, "set %s(%s) failed,the value set must be less than %u ", key, value, 65408u);
        return;
    }
    if (u > 0xFFFFFFFCu) { /* would wrap to 0 when rounded up */
        SYSCFG_LOG(QNLOG_WARNING, kFailed, key, value);
        return;
    }
    // Rounds up to a multiple of four: 1001 becomes 1004. The UDP limit survives this, since 65408
    // is itself a multiple of four and 65405 rounds exactly to it.
    u = (u + 3u) & ~3u;
    storeWord(fields[which], u);
    // The 512 bytes are taken off in the message only; the stored length is the full rounded
    // value.
    SYSCFG_LOG(QNLOG_USER_INFO,
               "need 512B for reserve packet length , The actual  package length set for sample of the four bytes "
               "alignment is  %dB",
               (int)(u - 512u));
}

// Sets the retry count from the first part and the waiting time from the second, each on its own:
// "8" stores the count and warns about the time, and "x,500" stores just the time. As splitTwo
// skips empty parts, the 500 in ",500" is taken as the count.
void setRetryLimit(QNDDSSystemConfig* c, const char* key, const char* value)
{
    std::string parts[2];
    splitTwo(value, ',', parts);
    QN_UINT32* fields[2] = {&c->m_fpgaRetryCount, &c->m_fpgaWaitingTime};
    for (int i = 0; i < 2; i++) {
        int v = parts[i].empty() ? -1 : QNDDSSystemConfigCharToInt(parts[i].c_str());
        if (v == -1) {
            SYSCFG_LOG(QNLOG_WARNING, "set %s(%s of %s) failed.", key, parts[i].c_str(), value);
            continue;
        }
        storeWord(fields[i], (QN_UINT32)v);
    }
}

// The property's value is the path of a file, and the number is read from that file.
void setIdentification(QNDDSSystemConfig* c, const char* key, const char* path)
{
    // The file holds one number; a device or a pipe must not hang the start.
    QNFileRefusal refusal = QNFILE_OPENED;
    long long size = 0;
    FILE* f = QNOpenRegularFile(path, 65536, &refusal, &size);
    if (!f) {
        int e = errno;
        if (refusal == QNFILE_CANNOT_OPEN) {
            SYSCFG_LOG(QNLOG_WARNING, "set %s(%s) failed(%d %s).", key, path, e, strerror(e));
        } else {
            SYSCFG_LOG(QNLOG_WARNING, "set %s(%s) failed: not a regular file of at most 65536 bytes.", key, path);
        }
        return;
    }
    char line[128];
    // Only the first line counts, and it is read as a plain decimal number, not as an expression.
    // An empty file leaves the earlier identification in place, while a line without leading
    // digits gives 0.
    if (fgets(line, sizeof line, f)) storeWord(&c->m_identification, (QN_UINT32)strtoul(line, NULL, 10));
    fclose(f);
}

// Unlike the other global keys, this one adds up: each property with this name appends another
// interface, and duplicates are not filtered out.
void appendDisabledInterface(QNDDSSystemConfig* c, const char* value)
{
    DDS_StringSeq* seq = &c->m_disabledInterfaces;
    if (!DDS_StringSeq_is_initialized(seq)) DDS_StringSeq_initialize(seq);
    DDS_ULong len = DDS_StringSeq_get_length(seq);
    // Makes room for one more entry before the append. The second test catches a maximum that did
    // not end up above the current length.
    if (!DDS_StringSeq_set_maximum(seq, DDS_StringSeq_get_maximum(seq) + 1) ||
        len >= DDS_StringSeq_get_maximum(seq)) {
        SYSCFG_LOG(QNLOG_WARNING, kFailed, "sysctl.global.network.disabled_interface", value);
        return;
    }
    DDS_String s = const_cast<DDS_String>(value);
    DDS_StringSeq_append(seq, &s);
}

/* One heading and its lines, as one debug record. */
struct DebugText {
    // The lines are collected here so that the record leaves in a single log call and cannot be
    // mixed with output from other threads.
    std::string text;
    explicit DebugText(const char* heading) : text(heading) { text += "\n"; }
    void u(const char* key, QN_UINT32 v)
    {
        char b[160];
        // A line longer than the buffer is cut off and not written past it, but it then loses its
        // newline; keep keys well below 160 characters.
        snprintf(b, sizeof b, "%s : %u\n", key, v);
        text += b;
    }
    void d(const char* key, const DDS_Duration_t& v)
    {
        char b[160];
        snprintf(b, sizeof b, "%s : {%d,%u}\n", key, (int)v.sec, (unsigned)v.nanosec);
        text += b;
    }
    void i(const char* key, int v, const char* tail = "")
    {
        char b[160];
        snprintf(b, sizeof b, "%s : %d%s\n", key, v, tail);
        text += b;
    }
};

// Asked before a DebugText is built, so that the formatting costs nothing when the record is not
// wanted. Pass the same number to debugEmit.
bool debugWanted(unsigned number)
{
    return QNLogVerifyDebugCondition(number, "SYSTEML_CONFIG", &GUID_UNKNOWN);
}

// The function name and line come from the caller, because __FUNCTION__ and __LINE__ used in here
// would name this helper.
void debugEmit(unsigned number, const DebugText& t, const char* func, unsigned line)
{
    QNLogAquireLock();
    // The text is an argument to "%s" and not the format itself, so a percent sign in it is
    // printed as it stands.
    QNLogToConsole(QNLOG_ADMIN_INFO, &GUID_UNKNOWN, "SYSTEML_CONFIG", number, kUnit, func, line, "%s",
                   t.text.c_str());
    QNLogReleaseLock();
}

const char* const kGlobalHeading = "QNDDSSystemConfig set Global Config value finish";

// Batch limits and TCP timings are read from the network statics and not from the record, so the
// output shows what the network threads work with.
void globalDebug(const QNDDSSystemConfig* c)
{
    if (debugWanted(2450)) {
        DebugText t(kGlobalHeading);
        t.u("sysctl.global.net.int_sockport_base", QNNetRecvThread::s_intSockPortBase.load(std::memory_order_relaxed));
        for (int k = 0; k < 4; k++) {
            const QN_UINT32 v[4] = {c->m_udpMaxPacketLength, c->m_tcpMaxPacketLength, c->m_shmemMaxPacketLength,
                                    c->m_rapidioMaxPacketLength};
            t.u(kPacketKeys[k], v[k]);
        }
        t.d("sysctl.global.net.defalut_max_blocking_time", loadDuration(&DEFALUT_MAX_BLOCKING_TIME));
        t.u("sysctl.global.net.idlewaittime", c->m_idleWaitTime);
        t.u("sysctl.global.net.sendbufsize", c->m_loptSendBufSize);
        t.u("sysctl.global.net.recvbufsize", c->m_loptRecvBufSize);
        t.u("sysctl.global.rio.sendbuffersize", c->m_sendBufferSize);
        t.u("sysctl.global.rio.max_mport_msg_size", c->m_maxPortMsgSize);
        t.d("sysctl.global.net.default_datap_suppression", c->m_defaultDatapSuppression);
        t.u("sysctl.global.net.udp_max_batch_num", QNNetUDPRecvThread::s_maxBatchNum.load(std::memory_order_relaxed));
        t.u("sysctl.global.net.udp_max_batch_len", QNNetUDPRecvThread::s_maxBatchLen.load(std::memory_order_relaxed));
        QNNetTimeVal sel = QNNetRecvThread::getSelectTimeOut();
        t.d("sysctl.global.net.select_timeout", dur(sel.sec, (DDS_ULong)sel.nanosec));
        t.u("sysctl.global.net.check_if_up", c->m_check_if_up);
        t.u("sysctl.global.net.check_if_running", c->m_check_if_running);
        t.u("sysctl.global.net.enable_lo", c->m_enable_lo);
        t.u("sysctl.global.net.enable_sort_addr", c->m_enable_autosort);
        t.u("sysctl.global.net.auto_sort_timeout", c->m_auto_sort_timeout);
        t.u("sysctl.global.fpga.enable_xml_cfg", c->m_enable_xml_cfg);
        debugEmit(2450, t, __FUNCTION__, __LINE__);
    }
    if (debugWanted(2453)) {
        DebugText t(kGlobalHeading);
        t.u("sysctl.global.net.tcp_max_batch_num", QNNetTCPRecvThread::s_maxBatchNum.load(std::memory_order_relaxed));
        t.u("sysctl.global.net.tcp_max_batch_len", QNNetTCPRecvThread::s_maxBatchLen.load(std::memory_order_relaxed));
        t.d("sysctl.global.net.tcp_listen_timeout",
            dur((DDS_Long)QNNetTCPListenThread::S_TIMEOUT_SEC.load(std::memory_order_relaxed),
                QNNetTCPListenThread::S_TIMEOUT_NANOSEC.load(std::memory_order_relaxed)));
        t.u("sysctl.global.net.tcp_keepidle_time",
            QNNetTCPListenThread::S_TCP_KEEPIDLE_TIME.load(std::memory_order_relaxed));
        t.u("sysctl.global.net.tcp_keepintvl_time",
            QNNetTCPListenThread::S_TCP_KEEPINTVL_TIME.load(std::memory_order_relaxed));
        t.u("sysctl.global.net.tcp_keepcnt_count",
            QNNetTCPListenThread::S_TCP_KEEPCNT_COUNT.load(std::memory_order_relaxed));
        t.u("sysctl.global.net.tcp_user_timeout",
            QNNetTCPListenThread::S_TCP_USER_TIMEOUT.load(std::memory_order_relaxed));
        debugEmit(2453, t, __FUNCTION__, __LINE__);
    }
    if (debugWanted(2455)) {
        DebugText t(kGlobalHeading);
        t.i("sysctl.global.time.clock_id", (int)__atomic_load_n(&g_clockId, __ATOMIC_RELAXED));
        debugEmit(2455, t, __FUNCTION__, __LINE__);
    }
}

/* Applies one global property; false when the name is no key. */
bool setGlobalOne(QNDDSSystemConfig* c, const char* key, const char* value)
{
    // The result says whether the key is known, not whether the value was accepted. A refused
    // value has already been logged by its parser, and returning false for it would add a
    // misleading unknown-property warning.
    for (const UIntKey& k : kGlobalInts) {
        if (strcmp(key, k.key)) continue;
        int v = 0;
        if (parseInt(key, value, &v)) {
            storeWord(&(c->*k.field), (QN_UINT32)v);
            if (k.statics) k.statics->store((QN_UINT32)v, std::memory_order_relaxed);
        }
        return true;
    }
    for (const BoolKey& k : kGlobalBools) {
        if (strcmp(key, k.key)) continue;
        bool b = false;
        if (parseBool(key, value, &b)) storeWord(&(c->*k.field), b);
        return true;
    }
    for (const DurationKey& k : kGlobalDurations) {
        if (strcmp(key, k.key)) continue;
        DDS_Duration_t d = c->*k.field;
        if (parseDuration(key, value, &d, k.formatMessage)) {
            storeDuration(&(c->*k.field), d);
            if (k.statics) storeDuration(k.statics, d);
            // The table loop does not know which row it is on, so the two settings with
            // differently shaped copies are recognised by the address of their field.
            if (&(c->*k.field) == &c->m_tcpListenThreadTimeOut) {
                QNNetTCPListenThread::S_TIMEOUT_SEC.store((QN_UINT32)d.sec, std::memory_order_relaxed);
                QNNetTCPListenThread::S_TIMEOUT_NANOSEC.store((QN_UINT32)d.nanosec, std::memory_order_relaxed);
            } else if (&(c->*k.field) == &c->m_selectTimeOut) {
                QNNetTimeVal tv;
                tv.sec = d.sec;
                tv.nanosec = (QN_INT32)d.nanosec;
                QNNetRecvThread::setSelectTimeOut(tv);
            }
        }
        return true;
    }
    for (int i = 0; i < 4; i++) {
        if (!strcmp(key, kPacketKeys[i])) {
            setPacketLength(c, i, key, value);
            return true;
        }
    }
    if (!strcmp(key, "sysctl.global.net.int_sockport_base")) {
        int v = 0;
        if (!parseInt(key, value, &v)) return true;
        // The cast folds both ends into one test: "0-5" becomes 4294967291 and is refused along
        // with 70000. What passes fits the 16-bit field.
        if ((QN_UINT32)v > 65535u) {
            SYSCFG_LOG(QNLOG_WARNING, kFailed, key, value);
            return true;
        }
        storeWord(&c->m_intSockPortBase, (QN_UINT16)v);
        QNNetRecvThread::s_intSockPortBase.store((QN_UINT16)v, std::memory_order_relaxed);
        return true;
    }
    if (!strcmp(key, "sysctl.global.network.disabled_interface")) {
        appendDisabledInterface(c, value);
        return true;
    }
    if (!strcmp(key, "sysctl.global.fpga.retry_limit")) {
        setRetryLimit(c, key, value);
        return true;
    }
    if (!strcmp(key, "sysctl.global.mempool.mem_mode")) {
        int v = 0;
        if (parseInt(key, value, &v)) {
            // The mode is kept twice, in the record and in the global memory pool, and both must
            // change together.
            storeWord(&c->m_mempool_memmode, (QN_INT32)v);
            QNGlobalMemPoolSetMemMode(v);
        }
        return true;
    }
    if (!strcmp(key, "sysctl.global.identification_path")) {
        setIdentification(c, key, value);
        return true;
    }
    if (!strcmp(key, "sysctl.global.use_cpu_id")) {
        bool b = false;
        // The text is a bool but the field is an integer, which keeps this key out of
        // kGlobalBools.
        if (parseBool(key, value, &b)) storeWord(&c->m_useCPUID, (QN_UINT32)(b ? 1 : 0));
        return true;
    }
    if (!strcmp(key, "sysctl.global.time.clock_id")) {
        // The parser stores into the record itself, and g_clockId is then copied from there. Only
        // a negative status counts as failure; for status 1 the clock already in the record is
        // copied.
        clockid_t r = QNDDSSystemConfigCharToClockid(value, c);
        if (r < 0)
            SYSCFG_LOG(QNLOG_WARNING, kFailed, key, value);
        else
            storeWord(&g_clockId, __atomic_load_n(&c->m_getTimeKind, __ATOMIC_RELAXED));
        return true;
    }
    return false;
}

/* Walks the value sequence: each property with both texts goes to apply; the
 * others, and names apply does not know, get the unknown-property warning. */
template <class F>
void forEachProperty(const DDS_PropertyQosPolicy& property, const char* record, F apply)
{
    // Properties are applied in sequence order, so when a key with a single value appears twice,
    // the later valid one wins.
    DDS_ULong n = DDS_PropertySeq_get_length(&property.value);
    for (DDS_ULong i = 0; i < n; i++) {
        const DDS_Property_t* p = DDS_PropertySeq_get_reference(&property.value, i);
        if (!p) continue;
        // The null tests come first and stop the evaluation, so apply, which uses strcmp, never
        // receives a null text.
        if (!p->name || !p->value || !apply((const char*)p->name, (const char*)p->value))
            SYSCFG_LOG(QNLOG_WARNING, "%s ignore unknown property (%s):(%s)", record, orNull(p->name),
                       orNull(p->value));
    }
}

}  // namespace

void QNDDSSystemConfigSetGlobalConfig(QNDDSSystemConfig* c, const DDS_PropertyQosPolicy& property)
{
    if (!c) return;
    forEachProperty(property, "QNDDSSystemGlobalConfig",
                    [c](const char* key, const char* value) { return setGlobalOne(c, key, value); });
    // Runs once after the whole list, so the two flags are handed over together whatever their
    // order in the properties, and also when neither was given.
    QNConfigIfaFlag(c->m_check_if_up, c->m_check_if_running);
    globalDebug(c);
}

void QNDDSSystemConfigSetDomainParticipantConfig(QNDDSSystemDomainParticipantConfig* c,
                                                 const DDS_PropertyQosPolicy& property)
{
    if (!c) return;
    forEachProperty(property, "QNDDSSystemDomainParticipantConfig", [c](const char* key, const char* value) {
        int v = 0;
        if (!strcmp(key, "sysctl.dp.domain_id")) {
            v = QNDDSSystemConfigCharToInt(value);
            // Accepts 0 to 232. With the standard RTPS port rule, 7400 + 250 * id, 232 is the last
            // id whose ports fit below 65536. A refused id does not keep the earlier one but goes
            // back to -1.
            if (v < 0 || v > 232) {
                SYSCFG_LOG(QNLOG_WARNING, kFailed, key, value);
                v = -1;
            }
            c->m_domain_id = v;
        } else if (!strcmp(key, "sysctl.dp.prematch_dp_clean_duration")) {
            parseDuration(key, value, &c->m_cleanPreMatchParticipantDuration, false);
        } else if (!strcmp(key, "sysctl.dp.recv_buffer_count")) {
            v = QNDDSSystemConfigCharToInt(value);
            // Covers a failed expression as well as zero; the earlier count then stays.
            if (v < 1)
                SYSCFG_LOG(QNLOG_WARNING, kFailed, key, value);
            else
                c->m_recvBufferCount = v;
        } else if (!strcmp(key, "sysctl.dp.use_callback_thread")) {
            parseBool(key, value, &c->m_useCallbackThread);
        } else if (!strcmp(key, "sysctl.dp.callback_thread_affinity_mask")) {
            v = QNDDSSystemConfigCharToInt(value);
            // A mask with bit 31 set is negative as an int and is refused here, so bit 30 is the
            // highest that can be used.
            if (v < 0)
                SYSCFG_LOG(QNLOG_WARNING, kFailed, key, value);
            else
                c->m_callback_thread_affinity_mask = v;
        } else if (strcmp(key, "qndds.pub_topic") && strcmp(key, "qndds.sub_topic") &&
                   strcmp(key, "qndds.topic_prematch")) {
            // The three "qndds." names tested above are accepted without being stored here, which
            // keeps them from being reported as unknown.
            return false;
        }
        return true;
    });
    if (debugWanted(2460)) {
        DebugText t("QNDDSSystemConfig set participant config value finish");
        t.i("sysctl.dp.domain_id", c->m_domain_id);
        t.d("sysctl.dp.prematch_dp_clean_duration", c->m_cleanPreMatchParticipantDuration);
        debugEmit(2460, t, __FUNCTION__, __LINE__);
    }
}

namespace {

typedef RecordKey<QNDDSSystemDataWriterConfig> WriterKey;

const WriterKey kWriterInts[] = {
    {"sysctl.dw.no_serializing_length_limit", &QNDDSSystemDataWriterConfig::m_noSerializingLengthLimit},
    {"sysctl.dw.sample_space_waiting_limit", &QNDDSSystemDataWriterConfig::m_sampleSpaceWaitingLimit},
    {"sysctl.dw.sample_space_blocking_limit", &QNDDSSystemDataWriterConfig::m_sampleSpaceBlockingLimit},
    {"sysctl.dw.loan_sample_space_waiting_limit", &QNDDSSystemDataWriterConfig::m_loanSampleSpaceWaitingLimit},
    {"sysctl.dw.loan_sample_space_blocking_limit", &QNDDSSystemDataWriterConfig::m_loanSampleSpaceBlockingLimit},
    {"sysctl.dw.max_spare_samples", &QNDDSSystemDataWriterConfig::m_maxSpareSamples},
    {"sysctl.dw.statistic.fragment_length", &QNDDSSystemDataWriterConfig::m_fragmentLength},
    {"sysctl.dw.align_payload", &QNDDSSystemDataWriterConfig::m_alignPayloadSize},
};

typedef RecordKey<QNDDSSystemDataReaderConfig> ReaderKey;

/* Stored as evaluated, -1 included, without a message. */
const ReaderKey kReaderInts[] = {
    {"sysctl.dr.max_nack_sample_num", &QNDDSSystemDataReaderConfig::m_maxNackNum},
    {"sysctl.dr.max_nackfrag_num", &QNDDSSystemDataReaderConfig::m_maxNackFragNum},
    {"sysctl.dr.max_sample_size", &QNDDSSystemDataReaderConfig::m_maxSampleSize},
    {"sysctl.dr.align_payload", &QNDDSSystemDataReaderConfig::m_alignPayloadSize},
    {"sysctl.dr.max_reassembly_bytes", &QNDDSSystemDataReaderConfig::m_maxReassemblyBytes},
};

}  // namespace

void QNDDSSystemConfigSetDataWriterConfig(QNDDSSystemDataWriterConfig* c, const DDS_PropertyQosPolicy& property)
{
    if (!c) return;
    forEachProperty(property, "QNDDSSystemDataWriterConfig", [c](const char* key, const char* value) {
        for (const WriterKey& k : kWriterInts) {
            if (strcmp(key, k.key)) continue;
            int v = 0;
            if (parseInt(key, value, &v)) c->*k.field = (QN_UINT32)v;
            return true;
        }
        if (!strcmp(key, "sysctl.dw.merge_zerocopy")) {
            parseBool(key, value, &c->m_mergeZeroCopy);
            return true;
        }
        return false;
    });
    if (debugWanted(2465)) {
        DebugText t("QNDDSSystemConfig set DataWriter Config value finish");
        // Driven by the table, so a new writer key appears in the debug record without further
        // work. The alignment is the one row left out.
        for (const WriterKey& k : kWriterInts)
            if (k.field != &QNDDSSystemDataWriterConfig::m_alignPayloadSize) t.u(k.key, c->*k.field);
        t.u("sysctl.dw.merge_zerocopy", c->m_mergeZeroCopy);
        debugEmit(2465, t, __FUNCTION__, __LINE__);
    }
}

void QNDDSSystemConfigSetDataReaderConfig(QNDDSSystemDataReaderConfig* c, const DDS_PropertyQosPolicy& property)
{
    if (!c) return;
    forEachProperty(property, "QNDDSSystemDataReaderConfig", [c](const char* key, const char* value) {
        for (const ReaderKey& k : kReaderInts) {
            if (strcmp(key, k.key)) continue;
            // The cast turns the -1 of a failed expression into 4294967295, and the earlier value
            // is not kept as it is for writers.
            c->*k.field = (QN_UINT32)QNDDSSystemConfigCharToInt(value);
            return true;
        }
        if (!strcmp(key, "sysctl.dr.defalut_hb_suppression")) {
            parseDuration(key, value, &c->m_defalutHbSuppression, false);
        } else if (!strcmp(key, "sysctl.dr.recv_buffer_count")) {
            // As an unsigned number a failed -1 is far above 2, so one test covers failures and
            // counts that are too large. Both fall back to 1, the default; 0, 1 and 2 are stored
            // as given.
            QN_UINT32 v = (QN_UINT32)QNDDSSystemConfigCharToInt(value);
            if (v > 2) {
                SYSCFG_LOG(QNLOG_WARNING, kFailed, key, value);
                v = 1;
            }
            c->m_recvBufferCount = v;
        } else if (!strcmp(key, "sysctl.dr.use_data_arrived")) {
            parseBool(key, value, &c->m_useDataArrived);
        } else {
            return false;
        }
        return true;
    });
    if (debugWanted(2470)) {
        DebugText t("QNDDSSystemConfig set DataReader Config value finish");
        t.d("sysctl.dr.defalut_hb_suppression", c->m_defalutHbSuppression);
        t.i("sysctl.dr.max_nack_sample_num", (int)c->m_maxNackNum, " ");
        t.i("sysctl.dr.max_nackfrag_num", (int)c->m_maxNackFragNum);
        debugEmit(2470, t, __FUNCTION__, __LINE__);
    }
}

/* A remote endpoint's payload alignment against the local one; a remote
 * endpoint that does not send it matches any. */
static bool alignPayloadMatch(const char* key, const DDS_PropertyList* remote, QN_UINT32 local, bool localIsReader)
{
    // An endpoint that did not announce the property is accepted before any comparison.
    DDS_Property* p = remote ? DDS_PropertyListGet(remote, key) : NULL;
    if (!p) return true;
    // The remote text is evaluated like a local setting, so "4*2" matches a local 8. The two must
    // be equal: a remote 4 does not match a local 8. A missing text evaluates to -1.
    int v = QNDDSSystemConfigCharToInt(p->value);
    if ((QN_UINT32)v == local) return true;
    if (localIsReader)
        SYSCFG_LOG(QNLOG_WARNING, "Match failed: %s incompatible writer(%s) reader(%d)", key, orNull(p->value),
                   (int)local);
    else
        SYSCFG_LOG(QNLOG_WARNING, "Match failed: %s incompatible writer(%d) reader(%s)", key, (int)local,
                   orNull(p->value));
    return false;
}

// Used on the reader's side, so it looks up the writer's key in the remote list and compares it
// with the reader's own alignment. Without a local configuration there is nothing to compare, and
// the result is a match.
bool QNDDSSystemDataReaderConfigRxO(QNDDSSystemDataReaderConfig* drConfig, const DDS_PropertyList* dwPropertyList)
{
    return !drConfig ||
           alignPayloadMatch("sysctl.dw.align_payload", dwPropertyList, drConfig->m_alignPayloadSize, true);
}

// The counterpart on the writer's side, with the reader's key. The last argument only decides
// which side the warning shows as local.
bool QNDDSSystemDataWriterConfigRxO(QNDDSSystemDataWriterConfig* dwConfig, const DDS_PropertyList* drPropertyList)
{
    return !dwConfig ||
           alignPayloadMatch("sysctl.dr.align_payload", drPropertyList, dwConfig->m_alignPayloadSize, false);
}
