/* The generated C reader of probe.idl, one role per run:
 *   decode CASES          reads each byte string of CASES with ProbeDeserialize
 *   write                 prints the bytes ProbeSerialize writes for the full case
 *   sub DOMAIN TOPIC N    takes samples from a reliable, transient-local reader
 *                         until the marker of case N - 1 has come
 * Every delivered sample is printed as "S <dump>", the end of case i as
 * "M <i>" (in a subscriber: the marker sample of id 1000000 + i). */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "CDRSerializer.h"
#include "CaseFile.h"
#include "DataReader.h"
#include "DefaultQos.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "Subscriber.h"
#include "Topic.h"
#include "probe.h"
#include "probeDataReader.h"
#include "probeTypeSupport.h"
#include "ProbeDump.h"

enum { MARKER = 1000000, WAIT_SECONDS = 200 };

/* Seconds on the monotonic clock, so setting the wall clock during a run does not move the
   deadline in subscribe. */
static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Runs each case on a fresh sample and prints its end line whatever the result, so an "M 3" with
   no "S" line since "M 2" means that case 3 was rejected. */
static int decode(const char* path)
{
    unsigned n = 0, i;
    ProbeCase* cases = probeCases(path, &n);
    for (i = 0; i < n; ++i) {
        Probe sample;
        /* A buffer of the case's own size: a read past it is an overrun. */
        QN_INT8* exact = (QN_INT8*)malloc(cases[i].length + 1);
        CDRDeserializer* cdr;
        /* The buffer has one byte more than the case, so malloc is never asked for zero bytes; the
           deserializer is told only the case's length. */
        memcpy(exact, cases[i].bytes, cases[i].length);
        cdr = CDRDeserializerInitialWBuf(exact, cases[i].length, true);
        if (!ProbeInitializeEx(&sample, NULL, true)) {
            printf("FAIL initialize\n");
            return 1;
        }
        if (ProbeDeserialize(&sample, cdr, NULL) == 0)
            probePrint(&sample);
        printf("\nM %u\n", i);
        CDRDeserializerDestoryBuffer(cdr);
        ProbeFinalizeEx(&sample, NULL, true);
        /* Freed last, after the deserializer that reads from it is gone. */
        free(exact);
    }
    probeCasesFree(cases, n);
    return 0;
}

/* Prints the bytes as lowercase hex on one line, the form the test compares with the first row of
   the table. Returns 1 without printing when a step fails. */
static int writeFull(void)
{
    static QN_INT8 buf[4096];
    Probe s;
    Inner inner;
    DDS_ULong k, used;
    DDS_String w0 = (DDS_String) "x", w1 = (DDS_String) "yz";
    CDRSerializer* cdr = CDRSerializerInitialWBuf(buf, sizeof buf, true);
    if (!ProbeInitializeEx(&s, NULL, true))
        return 1;
    s.flags = 5;
    s.id = 1;
    s.pair[0] = 2;
    s.pair[1] = -3;
    s.small = 4;
    s.big = 0x0102030405060708LL;
    /* The strcpy calls write into storage that ProbeInitializeEx has prepared, so they have to
       follow it. */
    strcpy(s.name, "ab");
    strcpy(s.note, "hello");
    if (!DDS_LongSeq_ensure_length(&s.nums, 2, 2) || !DDS_StringSeq_ensure_length(&s.words, 2, 2))
        return 1;
    *DDS_LongSeq_get_reference(&s.nums, 0) = 7;
    *DDS_LongSeq_get_reference(&s.nums, 1) = 8;
    if (!DDS_StringSeq_set(&s.words, 0, &w0) || !DDS_StringSeq_set(&s.words, 1, &w1))
        return 1;
    s.color = LIME;
    /* The discriminator decides which union member counts: LIME goes with word, as in probePrint. */
    s.pick._d = LIME;
    strcpy(s.pick._u.word, "w");
    inner.a = 9;
    s.inner = &inner;
    s.tail = 10;
    if (ProbeSerialize(&s, cdr) != 0)
        return 1;
    /* The serializer reports the space left, not the bytes written: with 4000 of 4096 bytes left,
       used would be 96. */
    used = sizeof buf - CDRSerializerGetBufferSpace(cdr);
    /* A space goes before every fourth byte but the first, so eight bytes print as two groups of
       eight digits. */
    for (k = 0; k < used; ++k)
        printf("%s%02x", k != 0 && k % 4 == 0 ? " " : "", (unsigned)(unsigned char)buf[k]);
    printf("\n");
    CDRSerializerDestoryBuffer(cdr);
    /* inner is a local variable; unhooking it keeps ProbeFinalizeEx from treating stack memory as
       part of the sample. */
    s.inner = NULL;
    ProbeFinalizeEx(&s, NULL, true);
    return 0;
}

/* Returns 0 only when the last marker came before the deadline; a failed setup step or a timeout
   gives 1. */
static int subscribe(int domain, const char* topicName, unsigned count)
{
    DDS_DomainParticipantFactory* factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipantQos dpQos;
    DDS_DomainParticipant* dp;
    DDS_Topic* topic;
    DDS_Subscriber* sub;
    DDS_DataReaderQos q;
    ProbeDataReader* reader;
    /* One more than the case number of the latest marker. With count 3, the marker 1000002 sets it
       to 3 and ends the loop. */
    unsigned next = 0;
    const double end = now() + WAIT_SECONDS;
    if (factory == NULL)
        return 1;
    DDS_DefaultDomainParticipantQosInitial(&dpQos);
    DDS_DomainParticipantFactory_get_default_participant_qos(factory, &dpQos);
    dp = DDS_DomainParticipantFactory_create_participant(factory, (DDS_DomainId_t)domain, &dpQos, NULL,
                                                         DDS_STATUS_MASK_NONE);
    /* The type has to be registered before create_topic can refer to it by name. */
    if (dp == NULL || ProbeTypeSupport_register_type(dp, ProbeTypeSupport_get_type_name()) != DDS_RETCODE_OK) {
        printf("FAIL participant\n");
        return 1;
    }
    topic = DDS_DomainParticipant_create_topic(dp, topicName, ProbeTypeSupport_get_type_name(), &DDS_TOPIC_QOS_DEFAULT,
                                               NULL, DDS_STATUS_MASK_NONE);
    sub = DDS_DomainParticipant_create_subscriber(dp, &DDS_SUBSCRIBER_QOS_DEFAULT, NULL, DDS_STATUS_MASK_NONE);
    if (topic == NULL || sub == NULL) {
        printf("FAIL topic\n");
        return 1;
    }
    DDS_DefaultDataReaderQosInitial(&q);
    DDS_Subscriber_get_default_datareader_qos(sub, &q);
    /* Transient-local delivers samples written before the reader matched, and keep-all stops newer
       samples from replacing ones not yet taken; a lost marker would show up as a missing case. */
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    reader = (ProbeDataReader*)DDS_Subscriber_create_datareader(sub, (DDS_TopicDescription*)topic, &q, NULL,
                                                                DDS_STATUS_MASK_NONE);
    if (reader == NULL) {
        printf("FAIL reader\n");
        return 1;
    }
    /* The test waits for this line from each reader before it creates its writer. */
    printf("READY\n");
    fflush(stdout);
    while (next < count && now() < end) {
        ProbeSeq data;
        DDS_SampleInfoSeq infos;
        DDS_ULong i;
        ProbeSeq_initialize(&data);
        DDS_SampleInfoSeq_initialize(&infos);
        if (ProbeDataReader_take(reader, &data, &infos, 0x7FFFFFFF, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                 DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            /* Anything but OK, having no data included, means a pause of 1,000,000 ns (1 ms) and
               another try until the deadline. */
            struct timespec pause = {0, 1000000};
            nanosleep(&pause, NULL);
            continue;
        }
        for (i = 0; i < infos._length; ++i) {
            Probe* s = ProbeSeq_get_reference(&data, i);
            /* Such an entry reports only a change of instance state; its data holds no sample to
               print. */
            if (!DDS_SampleInfoSeq_get_reference(&infos, i)->valid_data)
                continue;
            /* The id alone tells markers from cases: 1000004 prints "M 4" and sets next to 5,
               while smaller ids are dumped. */
            if (s->id >= MARKER) {
                printf("\nM %u\n", (unsigned)(s->id - MARKER));
                next = (unsigned)(s->id - MARKER) + 1;
            } else {
                probePrint(s);
            }
        }
        /* s points into the loaned data, so the loan goes back only after the whole batch is
           printed. */
        ProbeDataReader_return_loan(reader, &data, &infos);
        fflush(stdout);
    }
    /* Torn down from the inside out: a participant that still has entities cannot be deleted. */
    DDS_DomainParticipant_delete_contained_entities(dp);
    DDS_DomainParticipantFactory_delete_participant(factory, dp);
    DDS_DomainParticipantFactory_finalize_instance();
    if (next < count) {
        printf("FAIL only %u of %u cases came\n", next, count);
        return 1;
    }
    printf("DONE\n");
    return 0;
}

int main(int argc, char** argv)
{
    /* Line buffering has to be set before the first output; it passes each finished line on even
       when stdout is a pipe. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (argc == 3 && strcmp(argv[1], "decode") == 0)
        return decode(argv[2]);
    if (argc == 2 && strcmp(argv[1], "write") == 0)
        return writeFull();
    if (argc == 5 && strcmp(argv[1], "sub") == 0)
        return subscribe(atoi(argv[2]), argv[3], (unsigned)atoi(argv[4]));
    printf("usage: %s decode CASES | write | sub DOMAIN TOPIC N\n", argv[0]);
    return 2;
}
