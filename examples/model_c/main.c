/*
 * omk_model_c: an active model in C. The program itself asks the runtime
 * for each command, step and event and answers them in its own loop.
 *
 * Every step it writes the round number to its output "out" and reads its
 * input "in" until that holds the same round from the other model. The clock
 * goes on only once both models ended the step, so the neighbour cannot
 * write the next round before this one has been seen: the input keeps only
 * the latest sample, yet none is missed.
 */
#include "OMKKernel/OMKKernel.h"

#include <stdio.h>
#include <string.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <threads.h>
#include <time.h>
#endif

#define NAME "model_c"
#define NEIGHBOUR "model_cpp"
/* The whole run, and one round's sample, may take no longer. */
#define RUN_LIMIT_MS 60000.0
#define SAMPLE_LIMIT_MS 1000.0

/* A clock in milliseconds and a short pause between two polls: C11's on
 * Linux; Win32's on Windows, whose C run time (msvcrt) has neither
 * <threads.h> nor timespec_get. */
#ifdef _WIN32
static double nowMs(void)
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return (double)counter.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

static void pauseBriefly(void)
{
    Sleep(1);
}
#else
static double nowMs(void)
{
    struct timespec t;
    timespec_get(&t, TIME_UTC);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static void pauseBriefly(void)
{
    const struct timespec pause = {0, 100000};
    thrd_sleep(&pause, NULL);
}
#endif

static const char* commandName(int32_t command)
{
    static const char* const names[] = {"INVALID", "INIT",  "START", "STOP", "PAUSE",
                                        "RESUME",  "RESET", "STEP",  "RELEASE"};
    return command >= 0 && command < (int32_t)(sizeof names / sizeof names[0]) ? names[command] : "UNKNOWN";
}

/* Polls the input until it holds the round; returns the last value seen. */
static int32_t readRound(OMKHandle in, int32_t round, int32_t last)
{
    const double by = nowMs() + SAMPLE_LIMIT_MS;
    OMKMessageHead head;
    int32_t value = last;
    while (value != round && nowMs() < by) {
        if (omkDataRead(in, &head, &value, sizeof value) != OMK_RETCODE_OK)
            pauseBriefly();
    }
    return value;
}

int main(void)
{
    const OMKTypeInfo info = {"7c0de000-0000-4000-8000-0000000000e1", "ExampleModelC", "the C example model", "1.0"};
    OMKHandle model;
    OMKHandle in;
    OMKHandle out;
    OMKCommandData command;
    OMKStepPara step;
    char payload[256];
    uint32_t length = 0;
    long steps = 0, sent = 0, received = 0, gaps = 0;
    int32_t last = 0;
    int ended = 0;
    double firstStepMs = 0.0, lastStepMs = 0.0, deadline;
    int rc;

    /* Line by line, also into a pipe. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    model = omkCreateObject(&info, "ModelConfig.xml", "1.0", NULL);
    if (model == OMK_INVALID_HANDLE) {
        fprintf(stderr, NAME ": no model object\n");
        return 1;
    }
    out = omkObjectRegisterOutputFunction(model, "out", OMK_UUID_INT32);
    in = omkObjectRegisterInputFunction(model, "in", OMK_UUID_INT32, NULL);
    omkObjectRegisterReceivedEvent(model, "task_end");
    omkObjectSetStepWait(model, true);
    if (out == OMK_INVALID_HANDLE || in == OMK_INVALID_HANDLE) {
        fprintf(stderr, NAME ": input or output refused\n");
        omkCloseHandle(model);
        return 1;
    }
    rc = omkObjectJoin(model);
    if (rc != 0) {
        fprintf(stderr, NAME ": join failed (%d)\n", rc);
        omkCloseHandle(model);
        return 1;
    }
    printf(NAME ": joined the task, active\n");

    rc = omkObjectCommandInitWait(model, (int)RUN_LIMIT_MS);
    if (rc == 0) {
        omkObjectCommandInitEnd(model, 0, "");
        printf(NAME ": command INIT: 0\n");
    } else {
        fprintf(stderr, NAME ": no INIT (%d)\n", rc);
    }

    deadline = nowMs() + RUN_LIMIT_MS;
    while (!ended && nowMs() < deadline) {
        if (omkObjectCommandRead(model, &command, 0) == 0) {
            omkObjectCommandEnd(model, &command, 0, "");
            printf(NAME ": command %s (no. %d): 0\n", commandName(command.command), (int)command.sequenceNo);
        }
        if (omkObjectStepWait(model, &step, 10) == 0) {
            const int32_t round = (int32_t)step.currentRound;
            const int32_t before = last;
            lastStepMs = nowMs();
            if (steps++ == 0)
                firstStepMs = lastStepMs;
            if (omkDataWrite(out, &round, sizeof round) == OMK_RETCODE_OK)
                ++sent;
            if (steps <= 5 || round % 100 == 0)
                printf(NAME ": step %d at %lld ms: sent %d, last received %d from " NEIGHBOUR "\n", (int)round,
                       (long long)step.timestamp, (int)round, (int)before);
            last = readRound(in, round, last);
            if (last == round)
                ++received;
            else
                ++gaps;
            omkObjectStepEnd(model, step.currentRound);
        }
        if (omkObjectEventRead(model, "task_end", payload, sizeof payload, &length, 0) == 0) {
            printf(NAME ": event task_end\n");
            ended = 1;
        }
    }
    omkObjectExit(model, 0);
    omkCloseHandle(model);

    printf(NAME ": %ld steps, %ld sent, %ld received, %ld gaps, %.0f steps/s\n", steps, sent, received, gaps,
           steps > 1 ? (double)(steps - 1) * 1000.0 / (lastStepMs - firstStepMs) : 0.0);
    if (!ended)
        fprintf(stderr, NAME ": no task_end within %.0f s\n", RUN_LIMIT_MS / 1000.0);
    return ended && gaps == 0 && sent == steps ? 0 : 1;
}
