/* A task server on Eclipse Cyclone DDS's public C API only, that steps its
 * models on a forced clock: it reads the telecom request topic of a task and
 * writes its reply topic in the messaging domain, and runs the clock's
 * topics in domain 0 (GALT out, the clients' advance announcements in). Every
 * control message it writes goes to every model (a standard writer has no
 * way to address one reader), so all models get the same design.
 *
 *   interop_cyclone_stepping_server MESSAGING_DOMAIN SERVER_NAME MODELS STEPS STEP_MS CLOCK_ID MESSAGES
 *
 * MESSAGES is a folder with design.bin, param.bin, start.bin and stop.bin:
 * whole control messages (header and payload) as the models read them.
 * Lines on stdout:
 *   S                      endpoints made
 *   J <models>             that many models greeted
 *   N <in 0> <messaging>   participants its two participants discovered
 *                          (themselves included), after J and before E
 *   D|P|G|Q <answered>     that many models answered the design, the
 *                          parameters (reply and INIT result), START, STOP
 *   R <clients>            the clock runs with that many clients
 *   T <galt ms> <steps/s>  the clock once a second
 *   L <pid> <advance ms>   a client behind a clock that stood still
 *   C <steps> <seconds>    the clock reached its pause time (or stood still)
 *   X <text>               a failure
 *   E <models> <steps> <answered STOP>
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ClockTypes.h"
#include "TelecomTypes.h"
#include "cyclone_server_support.h"
#include "dds/dds.h"

#define PHASE_LIMIT DDS_SECS(60)
#define STALL_LIMIT DDS_SECS(20)
#define REPUBLISH DDS_MSECS(10)

enum { CLOCK_READY = 1, CLOCK_RUNNING = 2, CLOCK_PAUSING = 3, CLOCK_FORCE = 2 };

struct Client {
    unsigned char guid[16];
    int64_t advanceNs;
};

static struct Client clients[MAX_MODELS];
static int clientCount;
static uint64_t clockId;

/* What the phase under way counts: main and sub type of the answer, how many
 * each model owes, and a second kind that counts too (0: none). */
static uint32_t wantMain, wantSub, wantSub2;
static int wantEach;

static int64_t le64(const unsigned char* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return (int64_t)v;
}

static void putLe64(unsigned char* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

static void putLe32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

static void received(const TelecomMessage* m)
{
    const unsigned char* d = (const unsigned char*)m->data._buffer;
    const uint32_t n = m->data._length;
    if (m->compress != 0 || d == NULL || n < HEADER_SIZE) return;
    const uint32_t pid = be32(d + 12), mainType = be32(d + 20), subType = be32(d + 24);
    if (mainType == 1 && subType == 0) {
        modelOf(pid, 1);
        return;
    }
    if (wantEach == 0 || mainType != wantMain || (subType != wantSub && subType != wantSub2)) return;
    struct Model* model = modelOf(pid, 0);
    if (model != NULL) model->answered++;
}

static int answeredAll(void)
{
    int all = 0;
    for (int i = 0; i < modelCount; ++i) all += models[i].answered >= wantEach;
    return all;
}

static int readFile(const char* dir, const char* name, unsigned char** out, uint32_t* size)
{
    char path[1024];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    FILE* f = fopen(path, "rb");
    if (f == NULL) return 0;
    unsigned char* buf = malloc(1 << 20);
    const size_t n = buf == NULL ? 0 : fread(buf, 1, 1 << 20, f);
    fclose(f);
    if (n < HEADER_SIZE) {
        free(buf);
        return 0;
    }
    *out = buf;
    *size = (uint32_t)n;
    return 1;
}

struct Server {
    dds_entity_t request, reply, galt, advance, waitset;
    int64_t galtNs, pauseNs;
    int state;
    dds_time_t published;
};

static void takeRequests(struct Server* s)
{
    void* samples[64] = {NULL};
    dds_sample_info_t infos[64];
    dds_return_t n;
    while ((n = dds_take(s->request, samples, infos, 64, 64)) > 0) {
        for (int i = 0; i < n; ++i) {
            if (infos[i].valid_data) received(samples[i]);
        }
        dds_return_loan(s->request, samples, n);
    }
}

static void takeAdvances(struct Server* s)
{
    void* samples[64] = {NULL};
    dds_sample_info_t infos[64];
    dds_return_t n;
    while ((n = dds_take(s->advance, samples, infos, 64, 64)) > 0) {
        for (int i = 0; i < n; ++i) {
            const DDS_Bytes* b = samples[i];
            if (!infos[i].valid_data || b->value._length < 40) continue;
            const unsigned char* d = b->value._buffer;
            if ((uint64_t)le64(d) != clockId) continue;
            const int64_t t = le64(d + 24) * 1000000000LL + le64(d + 32);
            int c = 0;
            while (c < clientCount && memcmp(clients[c].guid, d + 8, 16) != 0) ++c;
            if (c == clientCount) {
                if (clientCount == MAX_MODELS) continue;
                memcpy(clients[clientCount++].guid, d + 8, 16);
            }
            clients[c].advanceNs = t;
        }
        dds_return_loan(s->advance, samples, n);
    }
}

static void publish(struct Server* s)
{
    unsigned char image[32];
    putLe64(image, clockId);
    putLe32(image + 8, (uint32_t)s->state);
    putLe32(image + 12, CLOCK_FORCE);
    putLe64(image + 16, (uint64_t)(s->galtNs / 1000000000LL));
    putLe64(image + 24, (uint64_t)(s->galtNs % 1000000000LL));
    DDS_Bytes b;
    b.value._buffer = image;
    b.value._length = b.value._maximum = sizeof image;
    b.value._release = false;
    const dds_return_t rc = dds_write(s->galt, &b);
    if (rc != DDS_RETCODE_OK) line("X galt write %d\n", (int)rc);
    s->published = dds_time();
}

/* Writes the message to every model, then waits until each answered it
 * (each answer of the kinds asked counts). */
static int phase(struct Server* s, const char* dir, const char* file, char tag, uint32_t sub, uint32_t sub2,
                 int each)
{
    unsigned char* bytes = NULL;
    uint32_t size = 0;
    if (!readFile(dir, file, &bytes, &size)) {
        line("X cannot read %s\n", file);
        return 0;
    }
    for (int i = 0; i < modelCount; ++i) models[i].answered = 0;
    wantMain = 301;
    wantSub = sub;
    wantSub2 = sub2;
    wantEach = each;
    TelecomMessage m;
    memset(&m, 0, sizeof m);
    m.data._buffer = (char*)bytes;
    m.data._length = m.data._maximum = size;
    m.data._release = false;
    const dds_return_t rc = dds_write(s->reply, &m);
    free(bytes);
    if (rc != DDS_RETCODE_OK) line("X write %s %d\n", file, (int)rc);
    const dds_time_t end = dds_time() + PHASE_LIMIT;
    while (answeredAll() < modelCount && dds_time() < end) {
        dds_waitset_wait(s->waitset, NULL, 0, DDS_MSECS(10));
        takeRequests(s);
        takeAdvances(s);
    }
    const int answered = answeredAll();
    line("%c %d\n", tag, answered);
    wantEach = 0;
    return answered == modelCount;
}

/* The forced clock from 0 to the pause time: each GALT is the least time
 * every client asked for. Returns the steps made. */
static long runClock(struct Server* s, long steps, long stepMs)
{
    s->galtNs = 0;
    s->pauseNs = (int64_t)steps * stepMs * 1000000LL;
    s->state = CLOCK_READY;
    publish(s);
    const dds_time_t rowsBy = dds_time() + PHASE_LIMIT;
    while (clientCount < modelCount && dds_time() < rowsBy) {
        dds_waitset_wait(s->waitset, NULL, 0, DDS_MSECS(10));
        takeAdvances(s);
        takeRequests(s);
    }
    line("R %d\n", clientCount);
    s->state = CLOCK_RUNNING;
    publish(s);
    const dds_time_t began = dds_time();
    dds_time_t changed = began, told = began;
    int64_t toldNs = 0;
    while (s->state == CLOCK_RUNNING) {
        takeAdvances(s);
        takeRequests(s);
        int64_t next = clientCount > 0 ? clients[0].advanceNs : s->galtNs;
        for (int c = 1; c < clientCount; ++c) {
            if (clients[c].advanceNs < next) next = clients[c].advanceNs;
        }
        if (next < s->galtNs) next = s->galtNs;
        const dds_time_t now = dds_time();
        if (now - told >= DDS_SECS(1)) {
            line("T %lld %.1f\n", (long long)(s->galtNs / 1000000), (double)(s->galtNs - toldNs) / (stepMs * 1e6) /
                                                                        ((double)(now - told) / 1e9));
            told = now;
            toldNs = s->galtNs;
        }
        if (next == s->galtNs) {
            if (now - changed >= STALL_LIMIT) {
                line("X the clock stood still at %lld ms\n", (long long)(s->galtNs / 1000000));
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

int main(int argc, char** argv)
{
    if (argc < 8) {
        fprintf(stderr, "usage: %s MESSAGING_DOMAIN SERVER_NAME MODELS STEPS STEP_MS CLOCK_ID MESSAGES\n", argv[0]);
        return 2;
    }
    const dds_domainid_t messaging = (dds_domainid_t)strtoul(argv[1], NULL, 10);
    const int expected = atoi(argv[3]);
    const long steps = atol(argv[4]), stepMs = atol(argv[5]);
    clockId = strtoull(argv[6], NULL, 10);
    const char* dir = argv[7];
    char requestTopic[256], replyTopic[256], galtTopic[128], advanceTopic[128];
    snprintf(requestTopic, sizeof requestTopic, "%s_REQUEST", argv[2]);
    snprintf(replyTopic, sizeof replyTopic, "%s_REPLY", argv[2]);
    snprintf(galtTopic, sizeof galtTopic, "cs_glat_all_msg_%016llx", (unsigned long long)clockId);
    snprintf(advanceTopic, sizeof advanceTopic, "cs_advance_logic_time_msg_%016llx", (unsigned long long)clockId);

    struct Server s;
    memset(&s, 0, sizeof s);
    const dds_entity_t msgPp = dds_create_participant(messaging, NULL, NULL);
    const dds_entity_t clockPp = messaging == 0 ? msgPp : dds_create_participant(0, NULL, NULL);
    if (msgPp < 0 || clockPp < 0) {
        line("X participants %d %d\n", (int)msgPp, (int)clockPp);
        return 1;
    }
    dds_qos_t* q = reliableQos(1, 1);
    const dds_entity_t reqTopic = dds_create_topic(msgPp, &TelecomMessage_desc, requestTopic, NULL, NULL);
    const dds_entity_t repTopic = dds_create_topic(msgPp, &TelecomMessage_desc, replyTopic, NULL, NULL);
    const dds_entity_t advTopic = dds_create_topic(clockPp, &DDS_Bytes_desc, advanceTopic, NULL, NULL);
    const dds_entity_t glTopic = dds_create_topic(clockPp, &DDS_Bytes_desc, galtTopic, NULL, NULL);
    /* Keep-all readers: 40 clients announce within one burst after each
     * GALT, and a shallow history would keep only the last of them. */
    s.request = dds_create_reader(msgPp, reqTopic, q, NULL);
    s.advance = dds_create_reader(clockPp, advTopic, q, NULL);
    dds_delete_qos(q);
    q = reliableQos(0, 64);
    s.reply = dds_create_writer(msgPp, repTopic, q, NULL);
    dds_delete_qos(q);
    q = reliableQos(0, 100);
    s.galt = dds_create_writer(clockPp, glTopic, q, NULL);
    dds_delete_qos(q);
    s.waitset = dds_create_waitset(DDS_CYCLONEDDS_HANDLE);
    if (s.request < 0 || s.advance < 0 || s.reply < 0 || s.galt < 0 || s.waitset < 0) {
        line("X endpoints %d %d %d %d\n", (int)s.request, (int)s.advance, (int)s.reply, (int)s.galt);
        return 1;
    }
    dds_waitset_attach(s.waitset, dds_create_readcondition(s.request, DDS_ANY_STATE), 0);
    dds_waitset_attach(s.waitset, dds_create_readcondition(s.advance, DDS_ANY_STATE), 1);
    const dds_entity_t seenClock = dds_create_reader(clockPp, DDS_BUILTIN_TOPIC_DCPSPARTICIPANT, NULL, NULL);
    const dds_entity_t seenMsg =
        clockPp == msgPp ? seenClock : dds_create_reader(msgPp, DDS_BUILTIN_TOPIC_DCPSPARTICIPANT, NULL, NULL);
    line("S\n");

    const dds_time_t joinBy = dds_time() + DDS_SECS(120);
    while (modelCount < expected && dds_time() < joinBy) {
        dds_waitset_wait(s.waitset, NULL, 0, DDS_MSECS(10));
        takeRequests(&s);
        takeAdvances(&s);
    }
    line("J %d\n", modelCount);
    line("N %d %d\n", participantsSeen(seenClock), participantsSeen(seenMsg));
    int ok = modelCount == expected;
    /* A greeting comes once the model's writer is acknowledged; its reader
     * of the replies may still be matching: a moment for discovery. */
    const dds_time_t settle = dds_time() + DDS_SECS(2);
    while (dds_time() < settle) {
        dds_waitset_wait(s.waitset, NULL, 0, DDS_MSECS(10));
        takeRequests(&s);
    }
    ok = phase(&s, dir, "design.bin", 'D', 22, 0, 1) && ok;
    ok = phase(&s, dir, "param.bin", 'P', 32, 43, 2) && ok;
    ok = phase(&s, dir, "start.bin", 'G', 42, 43, 2) && ok;
    const long made = runClock(&s, steps, stepMs);
    ok = made == steps && ok;
    const int stopOk = phase(&s, dir, "stop.bin", 'Q', 42, 43, 2);
    line("N %d %d\n", participantsSeen(seenClock), participantsSeen(seenMsg));
    line("E %d %ld %d\n", modelCount, made, answeredAll());
    dds_delete(msgPp);
    if (clockPp != msgPp) dds_delete(clockPp);
    return ok && stopOk ? 0 : 1;
}
