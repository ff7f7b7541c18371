/* A task server on Eclipse Cyclone DDS's public C API only, for the
 * handshake test: it reads the telecom request topic of a task with a
 * standard reliable, volatile reader and writes its reply topic. Every
 * handshake (a control-message header alone, main type 1, sub type 0) is
 * counted by the sender's process id; the server then sends that model the
 * event "bye" with its process id as data and as sequence number, again
 * every 200 ms until the model's event result (301/53) of that sequence
 * number comes (every model answers every event: only that one counts).
 * Lines on stdout:
 *   S            endpoints made
 *   H <pid>      a handshake of that process (each one, duplicates too)
 *   A <pid>      that model answered
 *   E <models> <handshakes> <answered>   the end, after every model answered
 *                (or the time was up) and one more second for late duplicates
 *   X <text>     a failure
 *
 *   interop_cyclone_task_server DOMAIN SERVER_NAME MODELS
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "TelecomTypes.h"
#include "cyclone_server_support.h"
#include "dds/dds.h"

#define RUN_LIMIT DDS_SECS(300)
#define BYE_PERIOD DDS_MSECS(200)

static unsigned char* putBe32(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
    return p + 4;
}

/* The event "bye" for one process: header, sequence number, name, data. */
static int sendBye(dds_entity_t writer, uint32_t pid)
{
    char text[16];
    const int n = snprintf(text, sizeof text, "%lu", (unsigned long)pid);
    unsigned char buf[HEADER_SIZE + 8 + 4 + 3 + 4 + sizeof text];
    unsigned char* p = buf;
    p = putBe32(p, 2);          /* major */
    p = putBe32(p, 0);          /* minor, patch */
    p = putBe32(p, 0x0100007F); /* 127.0.0.1 as the header holds it */
    p = putBe32(p, (uint32_t)getpid());
    p = putBe32(p, 1);          /* client type */
    p = putBe32(p, 301);
    p = putBe32(p, 51);
    p = putBe32(p, 0);          /* reply result */
    p = putBe32(p, 0);          /* reserve */
    p = putBe32(p, 0);          /* sequence number: the process id */
    p = putBe32(p, pid);
    p = putBe32(p, 3);
    memcpy(p, "bye", 3);
    p += 3;
    p = putBe32(p, (uint32_t)n);
    memcpy(p, text, (size_t)n);
    p += n;
    TelecomMessage m;
    memset(&m, 0, sizeof m);
    m.data._buffer = (char*)buf;
    m.data._length = m.data._maximum = (uint32_t)(p - buf);
    m.data._release = false;
    return dds_write(writer, &m);
}

static void received(const TelecomMessage* m)
{
    const unsigned char* d = (const unsigned char*)m->data._buffer;
    const uint32_t n = m->data._length;
    if (m->compress != 0 || d == NULL || n < HEADER_SIZE) return;
    const uint32_t pid = be32(d + 12), mainType = be32(d + 20), subType = be32(d + 24);
    if (mainType == 1 && subType == 0) {
        if (n != HEADER_SIZE || be32(d) != 2 || be32(d + 4) != 0 || be32(d + 16) != 6) {
            line("X malformed handshake of %lu (%lu bytes)\n", (unsigned long)pid, (unsigned long)n);
            return;
        }
        struct Model* model = modelOf(pid, 1);
        if (model == NULL) return;
        model->handshakes++;
        line("H %lu\n", (unsigned long)pid);
    } else if (mainType == 301 && subType == 53 && n >= HEADER_SIZE + 8) {
        const uint64_t sequence = (uint64_t)be32(d + HEADER_SIZE) << 32 | be32(d + HEADER_SIZE + 4);
        struct Model* model = modelOf(pid, 0);
        if (model != NULL && sequence == pid && !model->answered) {
            model->answered = 1;
            line("A %lu\n", (unsigned long)pid);
        }
    }
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s DOMAIN SERVER_NAME MODELS\n", argv[0]);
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
    dds_qos_t* q = reliableQos(0, 64);
    const dds_entity_t reader = reqTopic < 0 ? reqTopic : dds_create_reader(pp, reqTopic, q, NULL);
    const dds_entity_t writer = repTopic < 0 ? repTopic : dds_create_writer(pp, repTopic, q, NULL);
    dds_delete_qos(q);
    if (reader < 0 || writer < 0) {
        line("X endpoints %lu %lu\n", (unsigned long)-reader, (unsigned long)-writer);
        dds_delete(pp);
        return 1;
    }
    line("S\n");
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
