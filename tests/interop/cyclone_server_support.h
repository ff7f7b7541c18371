/* What the task servers on Cyclone DDS's C API share: their lines on
 * standard output, the big-endian words of the control-message header, and
 * the table of the models that greeted them (by the process id the header
 * names), their endpoints' QoS. Each server program includes it once. */
#ifndef CYCLONE_SERVER_SUPPORT_H
#define CYCLONE_SERVER_SUPPORT_H

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "dds/dds.h"

#define MAX_MODELS 256
#define HEADER_SIZE 36

struct Model {
    uint32_t pid;
    int handshakes;
    int answered;
    dds_time_t lastBye;
};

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

/* Reliable and volatile, keeping all samples or the last depth. */
static dds_qos_t* reliableQos(int keepAll, int32_t depth)
{
    dds_qos_t* q = dds_create_qos();
    dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(10));
    dds_qset_durability(q, DDS_DURABILITY_VOLATILE);
    dds_qset_history(q, keepAll ? DDS_HISTORY_KEEP_ALL : DDS_HISTORY_KEEP_LAST, depth);
    return q;
}

#endif
