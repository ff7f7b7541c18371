/* An outside RTPS peer for the interoperability tests, on Eclipse Cyclone
 * DDS's public C API only. It publishes or subscribes DDS_KeyedString or
 * DDS_Bytes and talks with the test over stdin/stdout in one-byte tokens:
 *   M  matched the test's endpoint           G  (from the test) go on
 *   d  disposed k0, u  unregistered k1       A  everything acknowledged
 *   R  received everything complete, in order
 *   X  reader deleted                        L  about to delete the participant
 *   F  failed (a line on stderr says why)
 * Every wait is bounded; the test reaps the process whatever happens.
 *
 *   interop_cyclone_peer pub-keyed|sub-keyed|pub-bytes|sub-bytes DOMAIN COUNT [SIZE]
 */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "InteropTypes.h"
#include "dds/dds.h"

#define KEYS 7
#define MATCH_WAIT DDS_SECS(30)
#define DATA_WAIT DDS_SECS(120)

static void token(char t)
{
    if (write(1, &t, 1) != 1) {
        fprintf(stderr, "peer: cannot write token %c\n", t);
    }
}

static int fail(const char* what, dds_return_t rc)
{
    fprintf(stderr, "peer: %s failed (%s)\n", what, dds_strretcode(rc));
    token('F');
    return 1;
}

/* The next token from the test within the limit; 0 on time-out or end. */
static char expect(char want, int millis)
{
    struct pollfd p = {0, POLLIN, 0};
    char c = 0;
    if (poll(&p, 1, millis) != 1 || read(0, &c, 1) != 1) {
        fprintf(stderr, "peer: no token %c from the test\n", want);
        return 0;
    }
    return c == want ? c : 0;
}

static int waitMatched(dds_entity_t e, int writer)
{
    const dds_time_t end = dds_time() + MATCH_WAIT;
    while (dds_time() < end) {
        int32_t current = 0;
        if (writer) {
            dds_publication_matched_status_t s;
            if (dds_get_publication_matched_status(e, &s) == DDS_RETCODE_OK) current = s.current_count;
        } else {
            dds_subscription_matched_status_t s;
            if (dds_get_subscription_matched_status(e, &s) == DDS_RETCODE_OK) current = s.current_count;
        }
        if (current > 0) return 1;
        dds_sleepfor(DDS_MSECS(10));
    }
    fprintf(stderr, "peer: no match within 30 s\n");
    return 0;
}

static dds_qos_t* endpointQos(int writer)
{
    dds_qos_t* q = dds_create_qos();
    /* 10.5 s and 0.5 s: in the fraction form on the wire. */
    dds_qset_reliability(q, DDS_RELIABILITY_RELIABLE, DDS_SECS(10) + DDS_MSECS(500));
    dds_qset_history(q, DDS_HISTORY_KEEP_ALL, 0);
    if (writer) {
        dds_qset_deadline(q, DDS_MSECS(500));
        dds_qset_resource_limits(q, 1024, DDS_LENGTH_UNLIMITED, DDS_LENGTH_UNLIMITED);
    }
    return q;
}

/* A writer on the topic, matched with the test's reader, which has said go;
 * negative after failing. */
static dds_entity_t matchedWriter(dds_entity_t pp, const dds_topic_descriptor_t* desc, const char* name)
{
    dds_entity_t topic = dds_create_topic(pp, desc, name, NULL, NULL);
    dds_qos_t* q = endpointQos(1);
    dds_entity_t w = topic < 0 ? topic : dds_create_writer(pp, topic, q, NULL);
    dds_delete_qos(q);
    if (w < 0) {
        fail("create writer", w);
        return w;
    }
    if (!waitMatched(w, 1)) {
        fail("match", DDS_RETCODE_TIMEOUT);
        return DDS_RETCODE_TIMEOUT;
    }
    token('M');
    return expect('G', 30000) ? w : DDS_RETCODE_TIMEOUT;
}

static int acknowledged(dds_entity_t w)
{
    dds_return_t rc = dds_wait_for_acks(w, DATA_WAIT);
    if (rc != DDS_RETCODE_OK) return fail("wait for acknowledgements", rc);
    token('A');
    return 0;
}

static int publishKeyed(dds_entity_t pp, long count)
{
    const dds_entity_t w = matchedWriter(pp, &DDS_KeyedString_desc, "InteropKeyedString");
    if (w < 0) return 1;
    char key[16], value[32];
    for (long i = 0; i < count; ++i) {
        if (i == count / 3 || i == 2 * count / 3) {
            const int dispose = i == count / 3;
            DDS_KeyedString k = {dispose ? "k0" : "k1", ""};
            dds_return_t rc = dispose ? dds_dispose(w, &k) : dds_unregister_instance(w, &k);
            if (rc != DDS_RETCODE_OK) return fail(dispose ? "dispose" : "unregister", rc);
            token(dispose ? 'd' : 'u');
            /* The test has seen the instance change before the stream goes on. */
            if (!expect('G', 30000)) return 1;
        }
        snprintf(key, sizeof key, "k%ld", i % KEYS);
        snprintf(value, sizeof value, "%ld", i);
        DDS_KeyedString s = {key, value};
        dds_return_t rc = dds_write(w, &s);
        if (rc != DDS_RETCODE_OK) return fail("write", rc);
    }
    return acknowledged(w);
}

static int publishBytes(dds_entity_t pp, long count, long size)
{
    const dds_entity_t w = matchedWriter(pp, &DDS_Bytes_desc, "InteropBytes");
    if (w < 0) return 1;
    unsigned char* buf = malloc((size_t)size);
    if (buf == NULL) return fail("malloc", DDS_RETCODE_OUT_OF_RESOURCES);
    for (long i = 0; i < count; ++i) {
        for (long j = 0; j < size; ++j) buf[j] = (unsigned char)(i + j);
        DDS_Bytes s;
        s.value._maximum = s.value._length = (uint32_t)size;
        s.value._buffer = buf;
        s.value._release = false;
        dds_return_t rc = dds_write(w, &s);
        if (rc != DDS_RETCODE_OK) {
            free(buf);
            return fail("write", rc);
        }
    }
    free(buf);
    return acknowledged(w);
}

/* Takes until `count` valid samples came, each the next one: keyed values
 * count up from 0 with key k(i % 7), so per key by 7 from the key's number
 * (a take returns them instance by instance); byte samples hold
 * (i + j) mod 256. */
static int subscribe(dds_entity_t pp, int keyed, long count, long size)
{
    dds_entity_t topic = keyed ? dds_create_topic(pp, &DDS_KeyedString_desc, "InteropKeyedString", NULL, NULL)
                               : dds_create_topic(pp, &DDS_Bytes_desc, "InteropBytes", NULL, NULL);
    dds_qos_t* q = endpointQos(0);
    dds_entity_t r = topic < 0 ? topic : dds_create_reader(pp, topic, q, NULL);
    dds_delete_qos(q);
    if (r < 0) return fail("create reader", r);
    if (!waitMatched(r, 0)) return fail("match", DDS_RETCODE_TIMEOUT);
    token('M');
    void* samples[64] = {NULL};
    dds_sample_info_t infos[64];
    long next = 0, perKey[KEYS];
    for (int k = 0; k < KEYS; ++k) perKey[k] = k;
    const dds_time_t end = dds_time() + DATA_WAIT;
    while (next < count && dds_time() < end) {
        const dds_return_t n = dds_take(r, samples, infos, 64, 64);
        if (n < 0) return fail("take", n);
        if (n == 0) {
            dds_sleepfor(DDS_MSECS(2));
            continue;
        }
        for (int k = 0; k < n; ++k) {
            if (!infos[k].valid_data) continue;
            int good;
            if (keyed) {
                const DDS_KeyedString* s = samples[k];
                const long key = s->key != NULL && s->key[0] == 'k' ? strtol(s->key + 1, NULL, 10) : -1;
                good = key >= 0 && key < KEYS && s->value != NULL && strtol(s->value, NULL, 10) == perKey[key];
                if (good) perKey[key] += KEYS;
            } else {
                const DDS_Bytes* s = samples[k];
                good = s->value._length == (uint32_t)size;
                for (long j = 0; good && j < size; ++j) good = s->value._buffer[j] == (unsigned char)(next + j);
            }
            if (!good) {
                if (keyed) {
                    const DDS_KeyedString* s = samples[k];
                    fprintf(stderr, "peer: sample %ld wrong or out of order: [%s] \"%s\"\n", next,
                            s->key ? s->key : "(null)", s->value ? s->value : "(null)");
                } else {
                    fprintf(stderr, "peer: sample %ld wrong or out of order\n", next);
                }
                dds_return_loan(r, samples, n);
                return fail("order", DDS_RETCODE_ERROR);
            }
            ++next;
        }
        dds_return_loan(r, samples, n);
    }
    if (next < count) {
        fprintf(stderr, "peer: %ld of %ld samples within the limit\n", next, count);
        return fail("receive", DDS_RETCODE_TIMEOUT);
    }
    token('R');
    /* The reader says goodbye; the test's writer must let it go. */
    dds_return_t rc = dds_delete(r);
    if (rc != DDS_RETCODE_OK) return fail("delete reader", rc);
    token('X');
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s pub-keyed|sub-keyed|pub-bytes|sub-bytes DOMAIN COUNT [SIZE]\n", argv[0]);
        return 2;
    }
    const char* mode = argv[1];
    const dds_domainid_t domain = (dds_domainid_t)strtoul(argv[2], NULL, 10);
    const long count = strtol(argv[3], NULL, 10);
    const long size = argc > 4 ? strtol(argv[4], NULL, 10) : 0;
    dds_entity_t pp = dds_create_participant(domain, NULL, NULL);
    if (pp < 0) return fail("create participant", pp);
    int rc;
    if (strcmp(mode, "pub-keyed") == 0) {
        rc = publishKeyed(pp, count);
    } else if (strcmp(mode, "pub-bytes") == 0) {
        rc = publishBytes(pp, count, size);
    } else if (strcmp(mode, "sub-keyed") == 0) {
        rc = subscribe(pp, 1, count, 0);
    } else if (strcmp(mode, "sub-bytes") == 0) {
        rc = subscribe(pp, 0, count, size);
    } else {
        fprintf(stderr, "peer: unknown mode %s\n", mode);
        rc = 2;
    }
    if (rc == 0 && !expect('G', 60000)) rc = 1;
    if (rc == 0) token('L');
    /* Deleting the participant sends its goodbyes. */
    dds_return_t d = dds_delete(pp);
    if (d != DDS_RETCODE_OK) fprintf(stderr, "peer: delete participant failed (%s)\n", dds_strretcode(d));
    return rc;
}
