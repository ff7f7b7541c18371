/* model_c_passive: a passive model in C11. The kernel calls its functions: each
 * command, each step and each event on the kernel's threads, and each
 * sample of its input "in" on a DDS receive thread. Each step writes the
 * round number (a builtin INT32) to its output "out"; each sample received
 * must be the one after the one before. The main thread joins and waits for
 * the event "task_end".
 *
 * Exits 0 when every step sent its sample, the samples received followed
 * one another without a gap, and the task ended. */
#include "OMKKernel/OMKKernel.h"

#include <stdatomic.h>
#include <stdio.h>
#include <string.h>
#include <threads.h>
#include <time.h>

#define NAME "model_c_passive"
#define RUN_LIMIT_S 60

static OMKHandle g_out;
static atomic_long g_steps, g_sent, g_received, g_gaps, g_commands;
static atomic_int g_last;
static mtx_t g_mutex;
static cnd_t g_ended;
static int g_isEnded;

/* Every command, INIT included; the result goes to the task server. */
static int onCommand(const OMKCommandData* command)
{
    (void)command;
    atomic_fetch_add(&g_commands, 1);
    return 0;
}

/* On the stepper's thread: the next step waits for the return. */
static void onStep(const OMKStepPara* step)
{
    const int32_t round = (int32_t)step->currentRound;
    atomic_fetch_add(&g_steps, 1);
    if (omkDataWrite(g_out, &round, sizeof round) == OMK_RETCODE_OK)
        atomic_fetch_add(&g_sent, 1);
}

/* On a DDS receive thread; head is null, data the sample of the input's type. */
static void onSample(const OMKMessageHead* head, const void* data)
{
    int32_t value;
    (void)head;
    memcpy(&value, data, sizeof value);
    if (value != atomic_load(&g_last) + 1)
        atomic_fetch_add(&g_gaps, 1);
    atomic_store(&g_last, value);
    atomic_fetch_add(&g_received, 1);
}

/* Only the events registered with omkObjectRegisterReceivedEvent come here. */
static int onEvent(const char* name, const void* data, uint32_t length)
{
    (void)data;
    (void)length;
    if (strcmp(name, "task_end") == 0) {
        mtx_lock(&g_mutex);
        g_isEnded = 1;
        cnd_broadcast(&g_ended);
        mtx_unlock(&g_mutex);
    }
    return 0;
}

/* Waits for "task_end"; 0 when it did not come in time. */
static int waitForEnd(void)
{
    struct timespec by;
    int ended;
    timespec_get(&by, TIME_UTC);
    by.tv_sec += RUN_LIMIT_S;
    mtx_lock(&g_mutex);
    while (!g_isEnded && cnd_timedwait(&g_ended, &g_mutex, &by) == thrd_success) {
    }
    ended = g_isEnded;
    mtx_unlock(&g_mutex);
    return ended;
}

int main(void)
{
    const OMKTypeInfo info = {"7c0de000-0000-4000-8000-0000000000f3", "CPassive", "a passive C model", "1.0"};
    OMKHandle model;
    OMKHandle in;
    int rc, ended;

    setvbuf(stdout, NULL, _IOLBF, 0);
    if (mtx_init(&g_mutex, mtx_plain) != thrd_success || cnd_init(&g_ended) != thrd_success)
        return 1;
    model = omkCreateObject(&info, "ModelConfig.xml", "1.0", NULL);
    if (model == OMK_INVALID_HANDLE) {
        fprintf(stderr, NAME ": no model object\n");
        return 1;
    }
    omkObjectRegisterCommandCallback(model, onCommand);
    omkObjectRegisterStepCallback(model, onStep);
    omkObjectRegisterEventCallback(model, onEvent);
    omkObjectRegisterReceivedEvent(model, "task_end");
    g_out = omkObjectRegisterOutputFunction(model, "out", OMK_UUID_INT32);
    in = omkObjectRegisterInputFunction(model, "in", OMK_UUID_INT32, onSample);
    if (g_out == OMK_INVALID_HANDLE || in == OMK_INVALID_HANDLE) {
        fprintf(stderr, NAME ": input or output refused\n");
        omkCloseHandle(model);
        return 1;
    }
    rc = omkObjectJoin(model);
    if (rc != OMK_RETCODE_OK) {
        fprintf(stderr, NAME ": join failed (%d)\n", rc);
        omkCloseHandle(model);
        return 1;
    }
    printf(NAME ": joined the task, passive\n");
    ended = waitForEnd();
    omkObjectExit(model, 0);
    omkCloseHandle(model);

    printf(NAME ": %ld steps, %ld sent, %ld received, %ld gaps, %ld commands\n", atomic_load(&g_steps),
           atomic_load(&g_sent), atomic_load(&g_received), atomic_load(&g_gaps), atomic_load(&g_commands));
    if (!ended)
        fprintf(stderr, NAME ": no task_end within %d s\n", RUN_LIMIT_S);
    return ended && atomic_load(&g_steps) > 0 && atomic_load(&g_sent) == atomic_load(&g_steps) &&
                   atomic_load(&g_received) == atomic_load(&g_steps) && atomic_load(&g_gaps) == 0
               ? 0
               : 1;
}
