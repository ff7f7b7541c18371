/* A C11 model program built against an installed OMKKernel alone: it uses
 * the kernel header's types and constants, joins in local mode with the
 * configuration given by --local=FILE (an INT32 input and output on one
 * topic), steps for one second reading its own output back and prints the
 * counts, runs a 10 ms user timer for one second, round-trips one Position sample through the
 * type code qnddsgen wrote, writes it through a DDS participant made with
 * the public API, and makes a participant with the clock service's QoS from
 * the profile file found through QNDDS_HOME (--qos-only: that step alone).
 * Exits 0 when every step worked. */
#define _POSIX_C_SOURCE 200809L
#include "OMKKernel/OMKKernel.h"

#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "Position.h"
#include "PositionDataWriter.h"
#include "PositionTypeSupport.h"
#include "Publisher.h"
#include "QNDDSCSimpleInterface.h"

#include <stdatomic.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

/* Size of the roundTrip buffer, and the figure from which the serialized length is worked out. */
#define BUFFER_SIZE 1024

/* Atomic because ticks are counted while the main thread sleeps in runTimer. */
static atomic_int g_ticks;

static void onTick(int64_t count, int64_t intervalMs, int64_t totalMs, void* userData)
{
    (void)count;
    (void)intervalMs;
    (void)totalMs;
    (void)userData;
    atomic_fetch_add(&g_ticks, 1);
}

/* Returns the condition so that calls can be chained. In "ok = check(...) && ok" the check stands
   on the left, so it runs and reports even after an earlier failure; the other way round it would
   be skipped. */
static int check(int cond, const char* what)
{
    if (!cond)
        fprintf(stderr, "c_model: failed: %s\n", what);
    return cond;
}

static double nowMs(void)
{
    struct timespec t;
    /* The monotonic clock does not jump when the wall clock is set, so the one-second loop in
       runLocal keeps its length. 2 s and 500000000 ns give 2500.0. */
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

/* An active model in local mode: its commands, then one second of steps. */
static int runLocal(const char* config)
{
    const OMKTypeInfo info = {"00000000-0000-4000-8000-0000000000c1", "c_model", "", "1.0"};
    /* The results of these three calls are tested together below, before the model joins. */
    OMKHandle model = omkCreateObject(&info, config, "1.0", NULL);
    OMKHandle in = omkObjectRegisterInputFunction(model, "in", OMK_UUID_INT32, NULL);
    OMKHandle out = omkObjectRegisterOutputFunction(model, "out", OMK_UUID_INT32);
    OMKCommandData command;
    OMKStepPara step;
    OMKMessageHead head;
    int commands = 0, steps = 0, received = 0;
    double end;
    if (!check(model != OMK_INVALID_HANDLE && in != OMK_INVALID_HANDLE && out != OMK_INVALID_HANDLE,
               "model created") ||
        !check(omkObjectJoin(model) == 0, "joined in local mode"))
        return 0;
    /* Each command is answered before the next is read, START included. The loop ends at START or
       at the first read that returns nonzero, so a missing START shows up as a wrong count at the
       end. */
    while (omkObjectCommandRead(model, &command, 1000) == 0) {
        ++commands;
        omkObjectCommandEnd(model, &command, 0, "");
        if (command.command == OMK_COMMAND_START)
            break;
    }
    end = nowMs() + 1000.0;
    while (nowMs() < end) {
        int32_t value = 0;
        int32_t round;
        /* Without a step the loop goes back to the clock test, so it still ends when no steps
           come. */
        if (omkObjectStepWait(model, &step, 200) != 0)
            continue;
        ++steps;
        /* The read comes before this step's write, so the first step cannot get its own sample
           back. Only arrival is counted; the value is not compared. */
        if (omkDataRead(in, &head, &value, sizeof(value)) == 0)
            ++received;
        /* Narrowed to int32_t because the output is registered as INT32 and the write passes
           sizeof(round). */
        round = (int32_t)step.currentRound;
        omkDataWrite(out, &round, sizeof(round));
        /* The step is ended only after its output is written, and with the round number that the
           wait returned. */
        omkObjectStepEnd(model, step.currentRound);
    }
    omkObjectExit(model, 0);
    omkCloseHandle(model);
    printf("c_model: local mode: %d commands, %d steps in 1 s, %d own samples back\n", commands, steps, received);
    /* The command count must be exactly two, the START included. Steps and samples need only be
       above zero, as their number depends on timing. */
    return check(commands == 2 && steps > 0 && received > 0, "local steps");
}

/* One second of a 10 ms timer; the count printed is what a model's step
 * count would be at that period. */
static int runTimer(void)
{
    struct timespec second = {1, 0};
    /* About 100 ticks are due in the second at 10 ms, but the check below asks only for more than
       none, so a slow machine does not fail it. */
    OMKHandle timer = omkCreateTimer(10, 1 /* repeats */, onTick, NULL);
    if (!check(timer != OMK_INVALID_HANDLE, "timer created"))
        return 0;
    omkStartTimer(timer);
    nanosleep(&second, NULL); /* the measured period itself, not a synchronisation */
    omkStopTimer(timer);
    omkDestroyTimer(timer);
    printf("c_model: timer ticks in 1 s: %d\n", atomic_load(&g_ticks));
    return check(atomic_load(&g_ticks) > 0, "timer ticked");
}

static void fill(install_test_Position* p)
{
    /* Must come first: the copy into label and the sequence call below work on members that have
       been initialised. */
    install_test_PositionInitialize(p);
    p->id = 7;
    /* 1.5 and -2.25 are exact in binary, so roundTrip can compare them with == after the trip. */
    p->x = 1.5;
    p->y = -2.25;
    strcpy(p->label, "north");
    /* Sets the length to 2, which makes elements 0 and 1 valid to reference below, with a maximum
       of 8. */
    DDS_LongSeq_ensure_length(&p->marks, 2, 8);
    *DDS_LongSeq_get_reference(&p->marks, 0) = 11;
    *DDS_LongSeq_get_reference(&p->marks, 1) = 12;
}

static int roundTrip(const install_test_Position* p)
{
    static QN_INT8 buffer[BUFFER_SIZE];
    install_test_Position back;
    /* The reader below gets the same last argument, 1, so both sides treat the bytes alike. */
    CDRSerializer* w = CDRSerializerInitialWBuf(buffer, BUFFER_SIZE, 1);
    CDRDeserializer* r;
    DDS_ULong n;
    int ok = check(install_test_PositionSerialize(p, w) == 0, "serialize");
    /* Bytes used are the size less the space left: 984 left would mean 40 written. It has to be
       asked before the serializer is destroyed. */
    n = BUFFER_SIZE - CDRSerializerGetBufferSpace(w);
    /* The bytes are in this function's own static array, which the deserializer reads next. */
    CDRSerializerDestoryBuffer(w);
    /* The target is initialised before deserializing into it, and released at the end with the
       matching FinalizeEx arguments. */
    ok = check(install_test_PositionInitializeEx(&back, NULL, 1), "initialize") && ok;
    r = CDRDeserializerInitialWBuf(buffer, n, 1);
    ok = check(install_test_PositionDeserialize(&back, r, NULL) == 0, "deserialize") && ok;
    CDRDeserializerDestoryBuffer(r);
    /* The length is compared before element 1 is referenced, so a shorter sequence fails the check
       without being indexed. */
    ok = check(back.id == 7 && back.x == 1.5 && back.y == -2.25 && strcmp(back.label, "north") == 0 &&
                   DDS_LongSeq_get_length(&back.marks) == 2 && *DDS_LongSeq_get_reference(&back.marks, 1) == 12,
               "fields survive the round trip") &&
         ok;
    install_test_PositionFinalizeEx(&back, NULL, 1);
    printf("c_model: round trip of %u bytes %s\n", (unsigned)n, ok ? "ok" : "FAILED");
    return ok;
}

static int publish(install_test_Position* p, DDS_DomainId_t domain)
{
    DDS_DomainParticipantFactory* factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipantQos dpQos;
    DDS_DataWriterQos writerQos;
    DDS_DomainParticipant* participant;
    DDS_Topic* topic = NULL;
    DDS_Publisher* publisher = NULL;
    DDS_DataWriter* writer = NULL;
    DDS_InstanceHandle_t handle;
    int ok;

    /* The structure is initialised before the factory's defaults are read into it; the writer QoS
       below follows the same order. */
    DDS_DefaultDomainParticipantQosInitial(&dpQos);
    DDS_DomainParticipantFactory_get_default_participant_qos(factory, &dpQos);
    participant = DDS_DomainParticipantFactory_create_participant(factory, domain, &dpQos, NULL,
                                                                  DDS_STATUS_MASK_NONE);
    if (!check(participant != NULL, "participant created"))
        return 0;
    ok = check(install_test_PositionTypeSupport_register_type(
                   participant, install_test_PositionTypeSupport_get_type_name()) == DDS_RETCODE_OK,
               "type registered");
    /* Each entity is created only if the one before it exists. A failure anywhere leaves writer
       NULL, so the single check after this chain reports it and the clean-up still runs. */
    if (ok)
        topic = DDS_DomainParticipant_create_topic(participant, "Position",
                                                   install_test_PositionTypeSupport_get_type_name(),
                                                   &DDS_TOPIC_QOS_DEFAULT, NULL, DDS_STATUS_MASK_NONE);
    if (topic)
        publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, NULL,
                                                           DDS_STATUS_MASK_NONE);
    if (publisher) {
        DDS_DefaultDataWriterQosInitial(&writerQos);
        DDS_Publisher_get_default_datawriter_qos(publisher, &writerQos);
        writer = DDS_Publisher_create_datawriter(publisher, topic, &writerQos, NULL, DDS_STATUS_MASK_NONE);
    }
    ok = check(writer != NULL, "writer created") && ok;
    if (writer) {
        /* The cast holds because the topic was created with the Position type name, so the writer
           is a Position writer underneath. */
        install_test_PositionDataWriter* typed = (install_test_PositionDataWriter*)writer;
        handle = install_test_PositionDataWriter_register_instance(typed, p);
        ok = check(install_test_PositionDataWriter_write(typed, p, &handle) == DDS_RETCODE_OK, "sample written") &&
             ok;
    }
    /* Goes before deleting the participant, since DDS refuses to delete one that still contains
       entities. */
    ok = check(DDS_DomainParticipant_delete_contained_entities(participant) == DDS_RETCODE_OK, "entities deleted") &&
         ok;
    ok = check(DDS_DomainParticipantFactory_delete_participant(factory, participant) == DDS_RETCODE_OK,
               "participant deleted") &&
         ok;
    /* Ends this factory instance before main goes on to clockQos, which gets its factory from the
       profile file. */
    DDS_DomainParticipantFactory_finalize_instance();
    printf("c_model: participant on domain %d wrote 1 sample %s\n", (int)domain, ok ? "ok" : "FAILED");
    return ok;
}

/* The factory and a participant from the clock QoS profile file: found in
 * the working folder, else under QNDDS_HOME. */
static int clockQos(DDS_DomainId_t domain)
{
    int ok = check(DDS_Init(NULL, "default") != NULL, "factory from the profile file");
    /* Not attempted without a factory. participant is then NULL, so the next check reports a
       failure as well. */
    DDS_DomainParticipant* participant = ok ? DDS_CreateDP(domain, "udp_dp") : NULL;
    ok = check(participant != NULL, "participant with the clock QoS") && ok;
    /* Reached on success and failure alike, so both paths end with the same clean-up. */
    DDS_Finalize();
    printf("c_model: clock QoS profile %s\n", ok ? "found" : "NOT FOUND");
    return ok;
}

int main(int argc, char** argv)
{
    install_test_Position p;
    const char* local = NULL;
    int i;
    for (i = 1; i < argc; ++i) {
        /* Acts as soon as it is met: later arguments are not looked at and no other step runs. */
        if (strcmp(argv[i], "--qos-only") == 0)
            return clockQos(33) ? 0 : 1;
        /* 8 is the length of "--local=", so "--local=a.cfg" leaves "a.cfg". If the option is
           repeated the last one wins; unknown arguments are ignored. */
        if (strncmp(argv[i], "--local=", 8) == 0)
            local = argv[i] + 8;
    }
    /* A UUID in text form has 32 hex digits and 4 hyphens, 36 characters in all. */
    int ok = check(strlen(OMK_UUID_INT32) == 36 && OMK_UNICODE_INT32[0] != '\0', "kernel type constants");
    OMKTypeInfo info = {"00000000-0000-0000-0000-000000000007", "c_model", "", "1.0"};
    ok = check(strcmp(info.name, "c_model") == 0, "kernel records") && ok;
    /* Without the option runLocal is skipped and the result is a failure, but the remaining steps
       still run and report. */
    ok = check(local != NULL, "--local=FILE given") && runLocal(local) && ok;
    ok = runTimer() && ok;
    /* p is filled once for both roundTrip and publish, and finalized only after the last of them
       has used it. */
    fill(&p);
    ok = roundTrip(&p) && ok;
    ok = publish(&p, 31) && ok;
    ok = clockQos(33) && ok;
    install_test_PositionFinalize(&p);
    return ok ? 0 : 1;
}
