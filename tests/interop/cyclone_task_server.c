/* A task server on Eclipse Cyclone DDS's public C API only. It reads the
 * telecom request topic of a task with a standard reliable, volatile reader
 * and writes its reply topic; a standard writer reaches every model at once.
 *
 * Handshake test (three arguments): every handshake (a control-message
 * header alone, main type 1, sub type 0) is counted by the sender's process
 * id; the server then sends that model the event "bye" with its process id
 * as data and as sequence number, again every 200 ms until the model's event
 * result (301/53) of that sequence number comes (every model answers every
 * event: only that one counts). Lines on stdout:
 *   S            endpoints made
 *   H <pid>      a handshake of that process (each one, duplicates too)
 *   A <pid>      that model answered
 *   E <models> <handshakes> <answered>   the end, after every model answered
 *                (or the time was up) and one more second for late duplicates
 *   X <text>     a failure
 *
 * Task run (seven arguments): once MODELS models greeted it and its writer
 * reaches them all, one design for every model (input "in" and output "out"
 * on the one reliable topic "all" of the data domain), the initial
 * parameters, START with the time step, a forced clock of its own on the
 * clock topics of domain 0 (the GALT after every model announced, each new
 * GALT the smallest announced advance time) up to STEPS steps, STOP and the
 * event "task_end". Every answer of every model is checked. Lines:
 *   S, H <pid> as above
 *   R <steps> <ms>   the clock reached its pause after that much wall time
 *   X <text>         a failure
 *   E <models> <failures>   the end
 *
 *   interop_cyclone_task_server DOMAIN SERVER_NAME MODELS
 *   interop_cyclone_task_server DOMAIN SERVER_NAME MODELS CLOCK_ID STEPS STEP_MS DATA_DOMAIN
 */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "InteropTypes.h"
#include "TelecomTypes.h"
#include "dds/dds.h"

#define MAX_MODELS 256
#define RUN_LIMIT DDS_SECS(300)
#define BYE_PERIOD DDS_MSECS(200)
#define HEADER_SIZE 36

struct Model {
    uint32_t pid;
    int handshakes;
    int answered;
    dds_time_t lastBye;
    /* Task run: the answers seen, by kind (see Answer). */
    int answers[8];
};

/* The answers of a task run, counted per model. */
enum Answer { DESIGNED, PARAMETERS, INITIALISED, RECEIPT, RESULT, EVENT_RECEIPT, FAILED, ANSWER_KINDS };

static struct Model models[MAX_MODELS];
static int modelCount;

static void line(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}

static uint32_t be32(const unsigned char* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

static unsigned char* putBe32(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
    return p + 4;
}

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

static uint64_t be64(const unsigned char* p) { return (uint64_t)be32(p) << 32 | be32(p + 4); }

static unsigned char* putBe64(unsigned char* p, uint64_t v) { return putBe32(putBe32(p, (uint32_t)(v >> 32)), (uint32_t)v); }

static unsigned char* putBytes(unsigned char* p, const char* data, size_t n)
{
    p = putBe32(p, (uint32_t)n);
    memcpy(p, data, n);
    return p + n;
}

static unsigned char* putString(unsigned char* p, const char* text) { return putBytes(p, text, strlen(text)); }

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

static int writeBytes(dds_entity_t writer, unsigned char* buf, size_t n)
{
    TelecomMessage m;
    memset(&m, 0, sizeof m);
    m.data._buffer = (char*)buf;
    m.data._length = m.data._maximum = (uint32_t)n;
    m.data._release = false;
    return dds_write(writer, &m);
}

/* An event: header, sequence number, name, data. */
static int sendEvent(dds_entity_t writer, uint64_t sequence, const char* name, const char* data, size_t n)
{
    unsigned char buf[HEADER_SIZE + 8 + 4 + 64 + 4 + 64];
    if (strlen(name) > 64 || n > 64) return DDS_RETCODE_BAD_PARAMETER;
    unsigned char* p = putHeader(buf, 301, 51);
    p = putBe64(p, sequence);
    p = putString(p, name);
    p = putBytes(p, data, n);
    return writeBytes(writer, buf, (size_t)(p - buf));
}

/* The event "bye" for one process, its process id as data and as sequence number. */
static int sendBye(dds_entity_t writer, uint32_t pid)
{
    char text[16];
    const int n = snprintf(text, sizeof text, "%lu", (unsigned long)pid);
    return sendEvent(writer, pid, "bye", text, (size_t)n);
}

/* A handshake, counted by its sender's process id; false when malformed. */
static int greeted(const unsigned char* d, uint32_t n)
{
    const uint32_t pid = be32(d + 12);
    if (n != HEADER_SIZE || be32(d) != 2 || be32(d + 4) != 0 || be32(d + 16) != 6) {
        line("X malformed handshake of %lu (%lu bytes)\n", (unsigned long)pid, (unsigned long)n);
        return 0;
    }
    struct Model* model = modelOf(pid, 1);
    if (model == NULL) return 0;
    model->handshakes++;
    line("H %lu\n", (unsigned long)pid);
    return 1;
}

static void received(const TelecomMessage* m)
{
    const unsigned char* d = (const unsigned char*)m->data._buffer;
    const uint32_t n = m->data._length;
    if (m->compress != 0 || d == NULL || n < HEADER_SIZE) return;
    const uint32_t pid = be32(d + 12), mainType = be32(d + 20), subType = be32(d + 24);
    if (mainType == 1 && subType == 0) {
        greeted(d, n);
    } else if (mainType == 301 && subType == 53 && n >= HEADER_SIZE + 8) {
        const uint64_t sequence = (uint64_t)be32(d + HEADER_SIZE) << 32 | be32(d + HEADER_SIZE + 4);
        struct Model* model = modelOf(pid, 0);
        if (model != NULL && sequence == pid && !model->answered) {
            model->answered = 1;
            line("A %lu\n", (unsigned long)pid);
        }
    }
}

/* Task run: an answer of a model, checked and counted. */
static int64_t g_seqStart = 1, g_seqStop = 2, g_seqEnd = 3;
static int g_failures;

static void failure(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf("X ");
    vprintf(format, args);
    printf("\n");
    fflush(stdout);
    va_end(args);
    ++g_failures;
}

static void answered(const TelecomMessage* m)
{
    const unsigned char* d = (const unsigned char*)m->data._buffer;
    const uint32_t n = m->data._length;
    if (m->compress != 0 || d == NULL || n < HEADER_SIZE) return;
    const uint32_t pid = be32(d + 12), mainType = be32(d + 20), subType = be32(d + 24);
    const unsigned char* body = d + HEADER_SIZE;
    const uint32_t size = n - HEADER_SIZE;
    if (mainType == 1 && subType == 0) {
        if (!greeted(d, n)) ++g_failures;
        return;
    }
    if (mainType != 301) return;
    struct Model* model = modelOf(pid, 0);
    if (model == NULL) {
        failure("an answer 301/%lu of %lu, which never greeted", (unsigned long)subType, (unsigned long)pid);
        return;
    }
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
        ok = size >= 12 && (be64(body) == (uint64_t)g_seqStart || be64(body) == (uint64_t)g_seqStop);
        break;
    case 43: /* sequence number, code */
        kind = be64(body) == 0 ? INITIALISED : RESULT;
        ok = size >= 16 && be32(body + 8) == 0;
        break;
    default:
        return;
    }
    if (!ok) {
        model->answers[FAILED]++;
        failure("model %lu answered 301/%lu with %lu octets, code %lu", (unsigned long)pid, (unsigned long)subType,
                (unsigned long)size, size >= 4 ? (unsigned long)be32(subType == 43 ? body + 8 : body) : 0ul);
        return;
    }
    model->answers[kind]++;
}

/* Takes what came on the request topic, handing each to handle. */
static int takeAll(dds_entity_t reader, void (*handle)(const TelecomMessage*))
{
    void* samples[32] = {NULL};
    dds_sample_info_t infos[32];
    int total = 0;
    for (;;) {
        const dds_return_t n = dds_take(reader, samples, infos, 32, 32);
        if (n < 0) {
            failure("take %ld", (long)-n);
            return total;
        }
        for (int i = 0; i < n; ++i) {
            if (infos[i].valid_data) handle(samples[i]);
        }
        if (n > 0) dds_return_loan(reader, samples, n);
        total += n;
        if (n < 32) return total;
    }
}

/* Until every model gave want answers of the kind, within limit. */
static int awaitAnswers(dds_entity_t reader, int kind, int want, dds_duration_t limit, const char* what)
{
    const dds_time_t end = dds_time() + limit;
    for (;;) {
        takeAll(reader, answered);
        int missing = 0;
        for (int i = 0; i < modelCount; ++i) missing += models[i].answers[kind] < want;
        if (missing == 0) return 1;
        if (dds_time() >= end) {
            failure("%d of %d models did not answer %s within %lld s", missing, modelCount, what,
                    (long long)(limit / DDS_NSECS_IN_SEC));
            return 0;
        }
        dds_sleepfor(DDS_MSECS(1));
    }
}

static int sendDesign(dds_entity_t writer, uint32_t dataDomain)
{
    unsigned char buf[256];
    unsigned char* p = putHeader(buf, 301, 21);
    p = putBe32(p, dataDomain);
    for (int io = 0; io < 2; ++io) {
        p = putBe32(p, 1); /* one input, then one output */
        p = putString(p, io == 0 ? "in" : "out");
        p = putString(p, "all");
        p = putBe32(p, 1);  /* reliable */
        p = putBe32(p, 0);  /* every sample */
        p = putBe64(p, 0);  /* interval */
        p = putBe64(p, 0);  /* time-out warning */
    }
    p = putBe32(p, 0); /* threads */
    return writeBytes(writer, buf, (size_t)(p - buf));
}

static int sendParameters(dds_entity_t writer)
{
    unsigned char buf[128];
    unsigned char* p = putHeader(buf, 301, 31);
    p = putString(p, "");
    p = putString(p, "");
    p = putBe32(p, 0); /* no parameters */
    p = putBe64(p, (uint64_t)(dds_time() / DDS_NSECS_IN_SEC));
    p = putBe64(p, 0);
    return writeBytes(writer, buf, (size_t)(p - buf));
}

static int sendCommand(dds_entity_t writer, int64_t sequence, uint32_t command, int64_t stepMs)
{
    unsigned char buf[128];
    unsigned char* p = putHeader(buf, 301, 41);
    p = putBe64(p, (uint64_t)sequence);
    p = putBe32(p, command);
    p = putBe64(p, 0);               /* time stamp */
    p = putBe64(p, (uint64_t)stepMs);
    p = putBe32(p, 0);               /* no data */
    return writeBytes(writer, buf, (size_t)(p - buf));
}

/* The clock: one row per announcing client, its last advance time. */
struct Row {
    unsigned char client[16];
    int64_t advanceNs;
};
static struct Row rows[MAX_MODELS];
static int rowCount;

static int64_t timeNs(const unsigned char* p)
{
    int64_t sec, nsec;
    memcpy(&sec, p, 8);
    memcpy(&nsec, p + 8, 8);
    return sec * 1000000000 + nsec;
}

static void takeAnnouncements(dds_entity_t reader, uint64_t clockId)
{
    void* samples[32] = {NULL};
    dds_sample_info_t infos[32];
    dds_return_t n;
    while ((n = dds_take(reader, samples, infos, 32, 32)) > 0) {
        for (int i = 0; i < n; ++i) {
            const DDS_Bytes* b = samples[i];
            uint64_t id;
            /* The clients' announcement: clock id, client id, advance time (little-endian image). */
            if (!infos[i].valid_data || b->value._length != 40) continue;
            memcpy(&id, b->value._buffer, 8);
            if (id != clockId) continue;
            struct Row* row = NULL;
            for (int r = 0; r < rowCount && row == NULL; ++r) {
                if (memcmp(rows[r].client, b->value._buffer + 8, 16) == 0) row = &rows[r];
            }
            if (row == NULL && rowCount < MAX_MODELS) {
                row = &rows[rowCount++];
                memcpy(row->client, b->value._buffer + 8, 16);
            }
            if (row != NULL) row->advanceNs = timeNs(b->value._buffer + 24);
        }
        dds_return_loan(reader, samples, n);
    }
}

static int writeGALT(dds_entity_t writer, uint64_t clockId, int32_t state, int64_t galtNs)
{
    unsigned char image[32];
    const int32_t type = 2; /* forced */
    const int64_t sec = galtNs / 1000000000, nsec = galtNs % 1000000000;
    memcpy(image, &clockId, 8);
    memcpy(image + 8, &state, 4);
    memcpy(image + 12, &type, 4);
    memcpy(image + 16, &sec, 8);
    memcpy(image + 24, &nsec, 8);
    DDS_Bytes sample;
    sample.value._buffer = image;
    sample.value._length = sample.value._maximum = sizeof image;
    sample.value._release = false;
    return dds_write(writer, &sample);
}

/* Runs the forced clock to steps steps of stepMs; 0 when it got there. */
static int runClock(dds_entity_t requests, uint64_t clockId, int64_t steps, int64_t stepMs)
{
    char suffix[24];
    snprintf(suffix, sizeof suffix, "_%016llx", (unsigned long long)clockId);
    char galtName[64], advanceName[64];
    snprintf(galtName, sizeof galtName, "cs_glat_all_msg%s", suffix);
    snprintf(advanceName, sizeof advanceName, "cs_advance_logic_time_msg%s", suffix);
    const dds_entity_t pp = dds_create_participant(0, NULL, NULL);
    if (pp < 0) {
        failure("clock participant %ld", (long)-pp);
        return 1;
    }
    const dds_entity_t galtTopic = dds_create_topic(pp, &DDS_Bytes_desc, galtName, NULL, NULL);
    const dds_entity_t advanceTopic = dds_create_topic(pp, &DDS_Bytes_desc, advanceName, NULL, NULL);
    dds_qos_t* q = dds_create_qos();
    dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(10));
    dds_qset_history(q, DDS_HISTORY_KEEP_LAST, 100);
    const dds_entity_t galt = galtTopic < 0 ? galtTopic : dds_create_writer(pp, galtTopic, q, NULL);
    const dds_entity_t advance = advanceTopic < 0 ? advanceTopic : dds_create_reader(pp, advanceTopic, q, NULL);
    dds_delete_qos(q);
    int rc = 1;
    const int64_t pauseNs = steps * stepMs * 1000000;
    if (galt < 0 || advance < 0) {
        failure("clock endpoints %ld %ld", (long)-galt, (long)-advance);
        goto out;
    }
    /* Every model announces itself before the clock runs, so none misses a step. */
    const dds_time_t joinBy = dds_time() + DDS_SECS(60);
    while (rowCount < modelCount) {
        takeAnnouncements(advance, clockId);
        takeAll(requests, answered);
        if (dds_time() >= joinBy) {
            failure("%d of %d models followed the clock", rowCount, modelCount);
            goto out;
        }
        dds_sleepfor(DDS_MSECS(1));
    }
    const dds_time_t began = dds_time();
    int64_t galtNs = 0;
    dds_time_t written = 0, moved = began;
    int32_t state = 2; /* running */
    while (state == 2) {
        takeAnnouncements(advance, clockId);
        takeAll(requests, answered);
        int64_t next = INT64_MAX;
        for (int r = 0; r < rowCount; ++r) {
            if (rows[r].advanceNs < next) next = rows[r].advanceNs;
        }
        const dds_time_t now = dds_time();
        if (next > galtNs || written == 0 || now - written > DDS_MSECS(20)) {
            if (next > galtNs) {
                galtNs = next < pauseNs ? next : pauseNs;
                moved = now;
            }
            if (galtNs >= pauseNs) state = 3; /* pausing */
            const dds_return_t w = writeGALT(galt, clockId, state, galtNs);
            if (w != DDS_RETCODE_OK) failure("GALT write %ld", (long)-w);
            written = now;
        } else if (now - moved > DDS_SECS(20)) {
            failure("the clock stood still at %lld ms", (long long)(galtNs / 1000000));
            goto out;
        } else {
            dds_sleepfor(DDS_USECS(200));
        }
    }
    line("R %lld %lld\n", (long long)(galtNs / (stepMs * 1000000)), (long long)((dds_time() - began) / 1000000));
    rc = 0;
out:
    dds_delete(pp);
    return rc;
}

/* The whole run of a task; the count of failures. */
static int runTask(dds_entity_t reader, dds_entity_t writer, int expected, uint64_t clockId, int64_t steps,
                   int64_t stepMs, uint32_t dataDomain)
{
    const dds_time_t joinBy = dds_time() + DDS_SECS(120);
    for (;;) {
        takeAll(reader, answered);
        dds_publication_matched_status_t st;
        if (modelCount >= expected && dds_get_publication_matched_status(writer, &st) == DDS_RETCODE_OK &&
            st.current_count >= (uint32_t)expected) {
            break;
        }
        if (dds_time() >= joinBy) {
            failure("%d of %d models greeted the server", modelCount, expected);
            return g_failures;
        }
        dds_sleepfor(DDS_MSECS(2));
    }
    const dds_duration_t limit = DDS_SECS(60);
    if (sendDesign(writer, dataDomain) != DDS_RETCODE_OK || !awaitAnswers(reader, DESIGNED, 1, limit, "301/22"))
        return ++g_failures;
    if (sendParameters(writer) != DDS_RETCODE_OK || !awaitAnswers(reader, PARAMETERS, 1, limit, "301/32") ||
        !awaitAnswers(reader, INITIALISED, 1, limit, "301/43 of INIT"))
        return ++g_failures;
    if (sendCommand(writer, g_seqStart, 1, stepMs) != DDS_RETCODE_OK || !awaitAnswers(reader, RECEIPT, 1, limit, "301/42 of START") ||
        !awaitAnswers(reader, RESULT, 1, limit, "301/43 of START"))
        return ++g_failures;
    if (runClock(reader, clockId, steps, stepMs) != 0) return g_failures;
    if (sendCommand(writer, g_seqStop, 0, stepMs) != DDS_RETCODE_OK || !awaitAnswers(reader, RECEIPT, 2, limit, "301/42 of STOP") ||
        !awaitAnswers(reader, RESULT, 2, limit, "301/43 of STOP"))
        return ++g_failures;
    if (sendEvent(writer, (uint64_t)g_seqEnd, "task_end", "", 0) != DDS_RETCODE_OK ||
        !awaitAnswers(reader, EVENT_RECEIPT, 1, limit, "301/52 of task_end"))
        return ++g_failures;
    return g_failures;
}

static dds_qos_t* endpointQos(void)
{
    dds_qos_t* q = dds_create_qos();
    dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(10));
    dds_qset_durability(q, DDS_DURABILITY_VOLATILE);
    dds_qset_history(q, DDS_HISTORY_KEEP_LAST, 64);
    return q;
}

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 8) {
        fprintf(stderr, "usage: %s DOMAIN SERVER_NAME MODELS [CLOCK_ID STEPS STEP_MS DATA_DOMAIN]\n", argv[0]);
        return 2;
    }
    const dds_domainid_t domain = (dds_domainid_t)strtoul(argv[1], NULL, 10);
    const int expected = atoi(argv[3]);
    char requestTopic[256], replyTopic[256];
    snprintf(requestTopic, sizeof requestTopic, "%s_REQUEST", argv[2]);
    snprintf(replyTopic, sizeof replyTopic, "%s_REPLY", argv[2]);
    const dds_entity_t pp = dds_create_participant(domain, NULL, NULL);
    if (pp < 0) {
        line("X participant %lu\n", (unsigned long)-pp);
        return 1;
    }
    const dds_entity_t reqTopic = dds_create_topic(pp, &TelecomMessage_desc, requestTopic, NULL, NULL);
    const dds_entity_t repTopic = dds_create_topic(pp, &TelecomMessage_desc, replyTopic, NULL, NULL);
    dds_qos_t* q = endpointQos();
    const dds_entity_t reader = reqTopic < 0 ? reqTopic : dds_create_reader(pp, reqTopic, q, NULL);
    const dds_entity_t writer = repTopic < 0 ? repTopic : dds_create_writer(pp, repTopic, q, NULL);
    dds_delete_qos(q);
    if (reader < 0 || writer < 0) {
        line("X endpoints %lu %lu\n", (unsigned long)-reader, (unsigned long)-writer);
        dds_delete(pp);
        return 1;
    }
    line("S\n");
    if (argc >= 8) {
        const uint64_t clockId = strtoull(argv[4], NULL, 0);
        const int failures = runTask(reader, writer, expected, clockId, strtoll(argv[5], NULL, 10),
                                     strtoll(argv[6], NULL, 10), (uint32_t)strtoul(argv[7], NULL, 10));
        line("E %lu %lu\n", (unsigned long)modelCount, (unsigned long)failures);
        dds_delete(pp);
        return failures == 0 && modelCount == expected ? 0 : 1;
    }
    void* samples[32] = {NULL};
    dds_sample_info_t infos[32];
    const dds_time_t end = dds_time() + RUN_LIMIT;
    dds_time_t allAnswered = 0;
    while (dds_time() < end) {
        const dds_return_t n = dds_take(reader, samples, infos, 32, 32);
        if (n < 0) {
            line("X take %lu\n", (unsigned long)-n);
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (infos[i].valid_data) received(samples[i]);
        }
        if (n > 0) dds_return_loan(reader, samples, n);
        const dds_time_t now = dds_time();
        int answered = 0;
        for (int i = 0; i < modelCount; ++i) {
            struct Model* m = &models[i];
            answered += m->answered;
            if (m->answered || now - m->lastBye < BYE_PERIOD) continue;
            m->lastBye = now;
            const dds_return_t rc = sendBye(writer, m->pid);
            if (rc != DDS_RETCODE_OK) line("X write %lu\n", (unsigned long)-rc);
        }
        if (answered >= expected && allAnswered == 0) allAnswered = now;
        if (allAnswered != 0 && now - allAnswered > DDS_SECS(1)) break;
        if (n == 0) dds_sleepfor(DDS_MSECS(2));
    }
    int handshakes = 0, answered = 0;
    for (int i = 0; i < modelCount; ++i) {
        handshakes += models[i].handshakes;
        answered += models[i].answered;
    }
    line("E %lu %lu %lu\n", (unsigned long)modelCount, (unsigned long)handshakes, (unsigned long)answered);
    dds_delete(pp);
    return modelCount == expected && handshakes == expected && answered == expected ? 0 : 1;
}
