/* A task server on Eclipse Cyclone DDS's public C API only. It reads the
 * telecom request topic of a task with a standard reliable, volatile reader
 * and writes its reply topic with a standard writer, which reaches every
 * model at once: every model gets every control message.
 *
 * Greeting (three arguments): every handshake (a control-message header
 * alone, main type 1, sub type 0) is counted by the sender's process id; the
 * server then sends that model the event "bye" with its process id as data
 * and as sequence number, again every 200 ms until the model's event result
 * (301/53) of that sequence number comes (every model answers every event:
 * only that one counts). Lines on stdout:
 *   S            endpoints made
 *   H <pid>      a handshake of that process (each one, duplicates too)
 *   A <pid>      that model answered
 *   X <text>     a failure
 *   E <models> <handshakes> <answered>   the end, after every model answered
 *                (or the time was up) and one more second for late duplicates
 *
 * Task run (seven or eight arguments): the telecom topics in the messaging
 * domain, the clock's topics in domain 0 (GALT out, the clients' advance
 * announcements in). Once MODELS models greeted it and its writer reaches
 * them all: one design (in data domain DATA_DOMAIN; with TOPIC, input "in"
 * and output "out" on that one reliable topic, else no endpoints), the
 * initial parameters, START with the time step, a forced clock of its own up
 * to STEPS steps (each GALT the least advance time every client announced),
 * STOP and the event "task_end". Every answer of every model is checked; a
 * phase that fails ends the run. Lines:
 *   S, H <pid>, X <text>   as above
 *   J <models>             that many models greeted, and the writer reaches them
 *   N <in 0> <messaging>   participants its participants discovered
 *                          (themselves included), after J and before E
 *   D|P|G|Q|F <answered>   that many models answered the design, the
 *                          parameters (reply and INIT result), START, STOP,
 *                          "task_end" (each with the answers it owes)
 *   R <clients>            the clock runs with that many clients
 *   T <galt ms> <steps/s>  the clock once a second
 *   L <pid> <advance ms>   a client behind a clock that stood still
 *   C <steps> <seconds>    the clock reached its pause time (or stood still)
 *   E <models> <failures>  the end
 *
 *   interop_cyclone_task_server DOMAIN SERVER_NAME MODELS
 *   interop_cyclone_task_server MESSAGING_DOMAIN SERVER_NAME MODELS CLOCK_ID STEPS STEP_MS DATA_DOMAIN [TOPIC]
 */
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "InteropTypes.h"
#include "TelecomTypes.h"
#include "dds/dds.h"

#define MAX_MODELS 256
#define HEADER_SIZE 36
#define GREET_LIMIT DDS_SECS(300)
#define BYE_PERIOD DDS_MSECS(200)
#define JOIN_LIMIT DDS_SECS(120)
#define PHASE_LIMIT DDS_SECS(60)
#define STALL_LIMIT DDS_SECS(20)
#define REPUBLISH DDS_MSECS(10)

enum { CLOCK_READY = 1, CLOCK_RUNNING = 2, CLOCK_PAUSING = 3, CLOCK_FORCE = 2 };

/* The answers of a task run, counted per model. */
enum Answer { DESIGNED, PARAMETERS, INITIALISED, RECEIPT, RESULT, EVENT_RECEIPT, FAILED, ANSWER_KINDS };

/* The sequence numbers of the run's START, STOP and "task_end". */
enum { SEQ_START = 1, SEQ_STOP = 2, SEQ_END = 3 };

struct Model {
    uint32_t pid;
    int handshakes;
    int answered; /* greeting: its "bye" answered */
    dds_time_t lastBye;
    int answers[ANSWER_KINDS];
};

static struct Model models[MAX_MODELS];
static int modelCount;
static int failures;
static int greeting; /* the greeting, not a task run */

struct Client {
    unsigned char guid[16];
    int64_t advanceNs;
};

static struct Client clients[MAX_MODELS];
static int clientCount;

struct Server {
    dds_entity_t request, reply, waitset;
    /* Task run only: the clock's endpoints, the participants' readers of
     * the discovered participants. */
    dds_entity_t galt, advance, seenClock, seenMsg;
    uint64_t clockId;
    int64_t galtNs, pauseNs;
    int32_t state;
    dds_time_t published;
};

static void line(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}

static void failure(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf("X ");
    vprintf(format, args);
    printf("\n");
    fflush(stdout);
    va_end(args);
    ++failures;
}

/* The control messages are big-endian; the clock's samples are the
 * little-endian images of its structures. */
static uint32_t be32(const unsigned char* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

static uint64_t be64(const unsigned char* p) { return (uint64_t)be32(p) << 32 | be32(p + 4); }

static unsigned char* putBe32(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
    return p + 4;
}

static unsigned char* putBe64(unsigned char* p, uint64_t v) { return putBe32(putBe32(p, (uint32_t)(v >> 32)), (uint32_t)v); }

static int64_t le64(const unsigned char* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return (int64_t)v;
}

static void putLe(unsigned char* p, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

static unsigned char* putBytes(unsigned char* p, const char* data, size_t n)
{
    p = putBe32(p, (uint32_t)n);
    memcpy(p, data, n);
    return p + n;
}

static unsigned char* putString(unsigned char* p, const char* text) { return putBytes(p, text, strlen(text)); }

static struct Model* modelOf(uint32_t pid, int create)
{
    for (int i = 0; i < modelCount; ++i) {
        if (models[i].pid == pid) return &models[i];
    }
    if (!create || modelCount == MAX_MODELS) return NULL;
    struct Model* m = &models[modelCount++];
    memset(m, 0, sizeof *m);
    m->pid = pid;
    return m;
}

/* The header of a control message to the models. */
static unsigned char* putHeader(unsigned char* p, uint32_t mainType, uint32_t subType)
{
    p = putBe32(p, 2);          /* major */
    p = putBe32(p, 0);          /* minor, patch */
    p = putBe32(p, 0x0100007F); /* 127.0.0.1 as the header holds it */
    p = putBe32(p, (uint32_t)getpid());
    p = putBe32(p, 1);          /* client type */
    p = putBe32(p, mainType);
    p = putBe32(p, subType);
    p = putBe32(p, 0);          /* reply result */
    return putBe32(p, 0);       /* reserve */
}

static int writeBytes(const struct Server* s, unsigned char* buf, size_t n)
{
    TelecomMessage m;
    memset(&m, 0, sizeof m);
    m.data._buffer = (char*)buf;
    m.data._length = m.data._maximum = (uint32_t)n;
    m.data._release = false;
    const dds_return_t rc = dds_write(s->reply, &m);
    if (rc != DDS_RETCODE_OK) failure("write %ld", (long)-rc);
    return rc == DDS_RETCODE_OK;
}

/* An event: header, sequence number, name, data. */
static int sendEvent(const struct Server* s, uint64_t sequence, const char* name, const char* data, size_t n)
{
    unsigned char buf[HEADER_SIZE + 8 + 4 + 64 + 4 + 64];
    if (strlen(name) > 64 || n > 64) return 0;
    unsigned char* p = putHeader(buf, 301, 51);
    p = putBe64(p, sequence);
    p = putString(p, name);
    p = putBytes(p, data, n);
    return writeBytes(s, buf, (size_t)(p - buf));
}

/* The event "bye" for one process, its process id as data and as sequence number. */
static int sendBye(const struct Server* s, uint32_t pid)
{
    char text[16];
    const int n = snprintf(text, sizeof text, "%lu", (unsigned long)pid);
    return sendEvent(s, pid, "bye", text, (size_t)n);
}

/* One design: with a topic, input "in" and output "out" on it. */
static int sendDesign(const struct Server* s, uint32_t dataDomain, const char* topic)
{
    unsigned char buf[256 + 2 * 64];
    if (topic != NULL && strlen(topic) > 64) return 0;
    unsigned char* p = putHeader(buf, 301, 21);
    p = putBe32(p, dataDomain);
    for (int io = 0; io < 2; ++io) {
        p = putBe32(p, topic != NULL); /* inputs, then outputs */
        if (topic == NULL) continue;
        p = putString(p, io == 0 ? "in" : "out");
        p = putString(p, topic);
        p = putBe32(p, 1);  /* reliable */
        p = putBe32(p, 0);  /* every sample */
        p = putBe64(p, 0);  /* interval */
        p = putBe64(p, 0);  /* time-out warning */
    }
    p = putBe32(p, 0); /* threads */
    return writeBytes(s, buf, (size_t)(p - buf));
}

/* No parameters; the task starts now. */
static int sendParameters(const struct Server* s)
{
    unsigned char buf[128];
    const dds_time_t now = dds_time();
    unsigned char* p = putHeader(buf, 301, 31);
    p = putString(p, "");
    p = putString(p, "");
    p = putBe32(p, 0);
    p = putBe64(p, (uint64_t)(now / DDS_NSECS_IN_SEC));
    p = putBe64(p, (uint64_t)(now % DDS_NSECS_IN_SEC));
    return writeBytes(s, buf, (size_t)(p - buf));
}

static int sendCommand(const struct Server* s, int64_t sequence, uint32_t command, int64_t stepMs)
{
    unsigned char buf[128];
    unsigned char* p = putHeader(buf, 301, 41);
    p = putBe64(p, (uint64_t)sequence);
    p = putBe32(p, command);
    p = putBe64(p, 0);               /* time stamp */
    p = putBe64(p, (uint64_t)stepMs);
    p = putBe32(p, 0);               /* no data */
    return writeBytes(s, buf, (size_t)(p - buf));
}

/* A handshake, counted by its sender's process id. */
static void greeted(const unsigned char* d, uint32_t n)
{
    const uint32_t pid = be32(d + 12);
    if (n != HEADER_SIZE || be32(d) != 2 || be32(d + 4) != 0 || be32(d + 16) != 6) {
        failure("malformed handshake of %lu (%lu bytes)", (unsigned long)pid, (unsigned long)n);
        return;
    }
    struct Model* model = modelOf(pid, 1);
    if (model == NULL) return;
    model->handshakes++;
    line("H %lu\n", (unsigned long)pid);
}

/* Greeting: the event result of a model's own "bye". */
static void byeAnswered(struct Model* model, uint32_t subType, const unsigned char* body, uint32_t size)
{
    if (subType != 53 || size < 8 || be64(body) != model->pid || model->answered) return;
    model->answered = 1;
    line("A %lu\n", (unsigned long)model->pid);
}

/* Task run: an answer, checked and counted by its kind. */
static void runAnswered(struct Model* model, uint32_t subType, const unsigned char* body, uint32_t size)
{
    int kind = -1, ok = 0;
    switch (subType) {
    case 22: /* reply result first */
    case 32:
    case 52:
        kind = subType == 22 ? DESIGNED : subType == 32 ? PARAMETERS : EVENT_RECEIPT;
        ok = size >= 8 && be32(body) == 0;
        break;
    case 42: /* the command's sequence number and command */
        kind = RECEIPT;
        ok = size >= 12 && (be64(body) == SEQ_START || be64(body) == SEQ_STOP);
        break;
    case 43: /* sequence number (0: INIT), code */
        kind = size >= 8 && be64(body) == 0 ? INITIALISED : RESULT;
        ok = size >= 16 && be32(body + 8) == 0;
        break;
    default:
        return;
    }
    if (!ok) {
        model->answers[FAILED]++;
        failure("model %lu answered 301/%lu with %lu octets, code %lu", (unsigned long)model->pid,
                (unsigned long)subType, (unsigned long)size,
                size >= (subType == 43 ? 12u : 4u) ? (unsigned long)be32(subType == 43 ? body + 8 : body) : 0ul);
        return;
    }
    model->answers[kind]++;
}

static void received(const TelecomMessage* m)
{
    const unsigned char* d = (const unsigned char*)m->data._buffer;
    const uint32_t n = m->data._length;
    if (m->compress != 0 || d == NULL || n < HEADER_SIZE) return;
    const uint32_t pid = be32(d + 12), mainType = be32(d + 20), subType = be32(d + 24);
    if (mainType == 1 && subType == 0) {
        greeted(d, n);
        return;
    }
    if (mainType != 301) return;
    struct Model* model = modelOf(pid, 0);
    if (model == NULL) {
        if (!greeting) failure("an answer 301/%lu of %lu, which never greeted", (unsigned long)subType, (unsigned long)pid);
        return;
    }
    (greeting ? byeAnswered : runAnswered)(model, subType, d + HEADER_SIZE, n - HEADER_SIZE);
}

/* The clients' announcements: clock id, client id, advance time. */
static void advanced(const struct Server* s, const DDS_Bytes* b)
{
    if (b->value._length != 40) return;
    const unsigned char* d = b->value._buffer;
    if ((uint64_t)le64(d) != s->clockId) return;
    int c = 0;
    while (c < clientCount && memcmp(clients[c].guid, d + 8, 16) != 0) ++c;
    if (c == clientCount) {
        if (clientCount == MAX_MODELS) return;
        memcpy(clients[clientCount++].guid, d + 8, 16);
    }
    clients[c].advanceNs = le64(d + 24) * 1000000000LL + le64(d + 32);
}

/* Takes what came on a reader: the requests, or else the announcements. */
static void takeAll(const struct Server* s, dds_entity_t reader)
{
    void* samples[64] = {NULL};
    dds_sample_info_t infos[64];
    dds_return_t n;
    while ((n = dds_take(reader, samples, infos, 64, 64)) > 0) {
        for (int i = 0; i < n; ++i) {
            if (!infos[i].valid_data) continue;
            if (reader == s->request) {
                received(samples[i]);
            } else {
                advanced(s, samples[i]);
            }
        }
        dds_return_loan(reader, samples, n);
    }
    if (n < 0) failure("take %ld", (long)-n);
}

static void takeRequests(const struct Server* s) { takeAll(s, s->request); }

static void takeAdvances(const struct Server* s) { takeAll(s, s->advance); }

/* Waits up to a limit for what came on the server's readers, and takes it. */
static void await(const struct Server* s, dds_duration_t limit)
{
    dds_waitset_wait(s->waitset, NULL, 0, limit);
    takeRequests(s);
    if (s->advance > 0) takeAdvances(s);
}

static void publish(struct Server* s)
{
    unsigned char image[32];
    putLe(image, s->clockId, 8);
    putLe(image + 8, (uint32_t)s->state, 4);
    putLe(image + 12, CLOCK_FORCE, 4);
    putLe(image + 16, (uint64_t)(s->galtNs / 1000000000LL), 8);
    putLe(image + 24, (uint64_t)(s->galtNs % 1000000000LL), 8);
    DDS_Bytes b;
    b.value._buffer = image;
    b.value._length = b.value._maximum = sizeof image;
    b.value._release = false;
    const dds_return_t rc = dds_write(s->galt, &b);
    if (rc != DDS_RETCODE_OK) failure("GALT write %ld", (long)-rc);
    s->published = dds_time();
}

/* The models that gave every answer of the kinds asked, as many as asked. */
static int answeredAll(const int* kinds, const int* counts, int n)
{
    int all = 0;
    for (int i = 0; i < modelCount; ++i) {
        int done = 1;
        for (int k = 0; k < n; ++k) done = done && models[i].answers[kinds[k]] >= counts[k];
        all += done;
    }
    return all;
}

/* After the message was sent (sent), until every model answered it. */
static int phase(const struct Server* s, int sent, char tag, const char* what, const int* kinds, const int* counts, int n)
{
    const dds_time_t end = dds_time() + PHASE_LIMIT;
    while (sent && answeredAll(kinds, counts, n) < modelCount && dds_time() < end) await(s, DDS_MSECS(10));
    const int answered = answeredAll(kinds, counts, n);
    line("%c %d\n", tag, answered);
    if (sent && answered < modelCount) {
        failure("%d of %d models did not answer %s within %lld s", modelCount - answered, modelCount, what,
                (long long)(PHASE_LIMIT / DDS_NSECS_IN_SEC));
    }
    return sent && answered == modelCount;
}

/* The forced clock from 0 to the pause time: each GALT is the least time
 * every client asked for. Returns the steps made. */
static long runClock(struct Server* s, long steps, long stepMs)
{
    s->galtNs = 0;
    s->pauseNs = (int64_t)steps * stepMs * 1000000LL;
    s->state = CLOCK_READY;
    publish(s);
    /* Every model announces itself before the clock runs, so none misses a step. */
    const dds_time_t rowsBy = dds_time() + PHASE_LIMIT;
    while (clientCount < modelCount && dds_time() < rowsBy) await(s, DDS_MSECS(10));
    line("R %d\n", clientCount);
    if (clientCount < modelCount) {
        failure("%d of %d models followed the clock", clientCount, modelCount);
        return 0;
    }
    s->state = CLOCK_RUNNING;
    publish(s);
    const dds_time_t began = dds_time();
    dds_time_t changed = began, told = began;
    int64_t toldNs = 0;
    while (s->state == CLOCK_RUNNING) {
        takeAdvances(s);
        takeRequests(s);
        int64_t next = clients[0].advanceNs;
        for (int c = 1; c < clientCount; ++c) {
            if (clients[c].advanceNs < next) next = clients[c].advanceNs;
        }
        if (next < s->galtNs) next = s->galtNs;
        const dds_time_t now = dds_time();
        if (now - told >= DDS_SECS(1)) {
            line("T %lld %.1f\n", (long long)(s->galtNs / 1000000),
                 (double)(s->galtNs - toldNs) / (stepMs * 1e6) / ((double)(now - told) / 1e9));
            told = now;
            toldNs = s->galtNs;
        }
        if (next == s->galtNs) {
            if (now - changed >= STALL_LIMIT) {
                failure("the clock stood still at %lld ms", (long long)(s->galtNs / 1000000));
                for (int c = 0; c < clientCount; ++c) {
                    if (clients[c].advanceNs > s->galtNs) continue;
                    /* The identity holds the client's address, then its process id. */
                    line("L %lu %lld\n", (unsigned long)le64(clients[c].guid + 4) & 0xffffffffUL,
                         (long long)(clients[c].advanceNs / 1000000));
                }
                s->state = CLOCK_PAUSING;
                publish(s);
                break;
            }
            if (now - s->published >= REPUBLISH) publish(s);
            dds_waitset_wait(s->waitset, NULL, 0, DDS_MSECS(1));
            continue;
        }
        if (next >= s->pauseNs) {
            next = s->pauseNs;
            s->state = CLOCK_PAUSING;
        }
        s->galtNs = next;
        changed = now;
        publish(s);
    }
    const long made = (long)(s->galtNs / (stepMs * 1000000LL));
    line("C %ld %.2f\n", made, (double)(dds_time() - began) / 1e9);
    return made;
}

/* The participants a participant of ours has discovered (itself included). */
static int participantsSeen(dds_entity_t reader)
{
    void* samples[256] = {NULL};
    dds_sample_info_t infos[256];
    const dds_return_t n = dds_read(reader, samples, infos, 256, 256);
    int alive = 0;
    for (int i = 0; i < n; ++i) alive += infos[i].valid_data && infos[i].instance_state == DDS_ALIVE_INSTANCE_STATE;
    if (n > 0) dds_return_loan(reader, samples, n);
    return alive;
}

/* The whole run of a task; 1 when every phase passed. */
static int runTask(struct Server* s, int expected, long steps, long stepMs, uint32_t dataDomain, const char* topic)
{
    const dds_time_t joinBy = dds_time() + JOIN_LIMIT;
    dds_publication_matched_status_t st = {0};
    /* A greeting comes once the model's writer is acknowledged; its reader
     * of the replies may still be matching. */
    while ((modelCount < expected || st.current_count < (uint32_t)expected) && dds_time() < joinBy) {
        await(s, DDS_MSECS(10));
        if (dds_get_publication_matched_status(s->reply, &st) != DDS_RETCODE_OK) st.current_count = 0;
    }
    line("J %d\n", modelCount);
    line("N %d %d\n", participantsSeen(s->seenClock), participantsSeen(s->seenMsg));
    if (modelCount < expected || st.current_count < (uint32_t)expected) {
        failure("%d of %d models greeted the server, its writer reaches %lu", modelCount, expected,
                (unsigned long)st.current_count);
        return 0;
    }
    const int designed[] = {DESIGNED}, initialised[] = {PARAMETERS, INITIALISED}, commanded[] = {RECEIPT, RESULT},
              ended[] = {EVENT_RECEIPT};
    const int once[] = {1, 1}, twice[] = {2, 2};
    const int ok = phase(s, sendDesign(s, dataDomain, topic), 'D', "301/22", designed, once, 1) &&
                   phase(s, sendParameters(s), 'P', "301/32 and 301/43 of INIT", initialised, once, 2) &&
                   phase(s, sendCommand(s, SEQ_START, 1, stepMs), 'G', "301/42 and 301/43 of START", commanded, once, 2) &&
                   runClock(s, steps, stepMs) == steps &&
                   phase(s, sendCommand(s, SEQ_STOP, 0, stepMs), 'Q', "301/42 and 301/43 of STOP", commanded, twice, 2) &&
                   phase(s, sendEvent(s, SEQ_END, "task_end", "", 0), 'F', "301/52 of task_end", ended, once, 1);
    line("N %d %d\n", participantsSeen(s->seenClock), participantsSeen(s->seenMsg));
    return ok;
}

/* Until every model greeted and answered its "bye" (or the time is up),
 * and one more second for late duplicates; 1 when each greeted once and
 * answered. */
static int greet(const struct Server* s, int expected)
{
    const dds_time_t end = dds_time() + GREET_LIMIT;
    dds_time_t allAnswered = 0;
    while (dds_time() < end) {
        await(s, DDS_MSECS(2));
        const dds_time_t now = dds_time();
        int answered = 0;
        for (int i = 0; i < modelCount; ++i) {
            struct Model* m = &models[i];
            answered += m->answered;
            if (m->answered || now - m->lastBye < BYE_PERIOD) continue;
            m->lastBye = now;
            sendBye(s, m->pid);
        }
        if (answered >= expected && allAnswered == 0) allAnswered = now;
        if (allAnswered != 0 && now - allAnswered > DDS_SECS(1)) break;
    }
    int handshakes = 0, answered = 0;
    for (int i = 0; i < modelCount; ++i) {
        handshakes += models[i].handshakes;
        answered += models[i].answered;
    }
    line("E %lu %lu %lu\n", (unsigned long)modelCount, (unsigned long)handshakes, (unsigned long)answered);
    return modelCount == expected && handshakes == expected && answered == expected;
}

/* Reliable and volatile, keeping all samples or the last depth. */
static dds_qos_t* reliableQos(int keepAll, int32_t depth)
{
    dds_qos_t* q = dds_create_qos();
    dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(10));
    dds_qset_durability(q, DDS_DURABILITY_VOLATILE);
    dds_qset_history(q, keepAll ? DDS_HISTORY_KEEP_ALL : DDS_HISTORY_KEEP_LAST, depth);
    return q;
}

/* The clock's topics in domain 0, on the messaging participant when that
 * is in domain 0 too. */
static int makeClock(struct Server* s, dds_entity_t msgPp, dds_domainid_t messaging)
{
    char galtName[64], advanceName[64];
    snprintf(galtName, sizeof galtName, "cs_glat_all_msg_%016llx", (unsigned long long)s->clockId);
    snprintf(advanceName, sizeof advanceName, "cs_advance_logic_time_msg_%016llx", (unsigned long long)s->clockId);
    const dds_entity_t pp = messaging == 0 ? msgPp : dds_create_participant(0, NULL, NULL);
    const dds_entity_t galtTopic = pp < 0 ? pp : dds_create_topic(pp, &DDS_Bytes_desc, galtName, NULL, NULL);
    const dds_entity_t advanceTopic = pp < 0 ? pp : dds_create_topic(pp, &DDS_Bytes_desc, advanceName, NULL, NULL);
    /* Keep-all: the clients of a step announce in one burst after each
     * GALT, and a shallow history would keep only the last of them. */
    dds_qos_t* q = reliableQos(1, 1);
    s->advance = advanceTopic < 0 ? advanceTopic : dds_create_reader(pp, advanceTopic, q, NULL);
    dds_delete_qos(q);
    q = reliableQos(0, 100);
    s->galt = galtTopic < 0 ? galtTopic : dds_create_writer(pp, galtTopic, q, NULL);
    dds_delete_qos(q);
    s->seenClock = pp < 0 ? pp : dds_create_reader(pp, DDS_BUILTIN_TOPIC_DCPSPARTICIPANT, NULL, NULL);
    s->seenMsg = pp == msgPp ? s->seenClock : dds_create_reader(msgPp, DDS_BUILTIN_TOPIC_DCPSPARTICIPANT, NULL, NULL);
    if (s->advance < 0 || s->galt < 0 || s->seenClock < 0 || s->seenMsg < 0) {
        failure("clock endpoints %ld %ld %ld %ld", (long)-s->advance, (long)-s->galt, (long)-s->seenClock,
                (long)-s->seenMsg);
        return 0;
    }
    return dds_waitset_attach(s->waitset, dds_create_readcondition(s->advance, DDS_ANY_STATE), 1) == DDS_RETCODE_OK;
}

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 8 && argc != 9) {
        fprintf(stderr,
                "usage: %s DOMAIN SERVER_NAME MODELS [CLOCK_ID STEPS STEP_MS DATA_DOMAIN [TOPIC]]\n", argv[0]);
        return 2;
    }
    greeting = argc == 4;
    const dds_domainid_t messaging = (dds_domainid_t)strtoul(argv[1], NULL, 10);
    const int expected = atoi(argv[3]);
    char requestTopic[256], replyTopic[256];
    snprintf(requestTopic, sizeof requestTopic, "%s_REQUEST", argv[2]);
    snprintf(replyTopic, sizeof replyTopic, "%s_REPLY", argv[2]);
    struct Server s;
    memset(&s, 0, sizeof s);
    const dds_entity_t pp = dds_create_participant(messaging, NULL, NULL);
    if (pp < 0) {
        failure("participant %ld", (long)-pp);
        return 1;
    }
    const dds_entity_t reqTopic = dds_create_topic(pp, &TelecomMessage_desc, requestTopic, NULL, NULL);
    const dds_entity_t repTopic = dds_create_topic(pp, &TelecomMessage_desc, replyTopic, NULL, NULL);
    dds_qos_t* q = reliableQos(1, 1);
    s.request = reqTopic < 0 ? reqTopic : dds_create_reader(pp, reqTopic, q, NULL);
    dds_delete_qos(q);
    q = reliableQos(0, 64);
    s.reply = repTopic < 0 ? repTopic : dds_create_writer(pp, repTopic, q, NULL);
    dds_delete_qos(q);
    s.waitset = dds_create_waitset(DDS_CYCLONEDDS_HANDLE);
    if (s.request < 0 || s.reply < 0 || s.waitset < 0 ||
        dds_waitset_attach(s.waitset, dds_create_readcondition(s.request, DDS_ANY_STATE), 0) != DDS_RETCODE_OK) {
        failure("endpoints %ld %ld %ld", (long)-s.request, (long)-s.reply, (long)-s.waitset);
        dds_delete(pp);
        return 1;
    }
    if (!greeting) {
        s.clockId = strtoull(argv[4], NULL, 10);
        if (!makeClock(&s, pp, messaging)) {
            dds_delete(DDS_CYCLONEDDS_HANDLE);
            return 1;
        }
    }
    line("S\n");
    int ok;
    if (greeting) {
        ok = greet(&s, expected);
    } else {
        ok = runTask(&s, expected, atol(argv[5]), atol(argv[6]), (uint32_t)strtoul(argv[7], NULL, 10),
                     argc == 9 ? argv[8] : NULL);
        line("E %d %d\n", modelCount, failures);
    }
    dds_delete(DDS_CYCLONEDDS_HANDLE);
    return ok && failures == 0 ? 0 : 1;
}
