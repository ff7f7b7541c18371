/* A C11 passive model against the shared library alone that leaves its task
 * the way a careless program does: it joins the task of ModelConfig.xml with
 * an INT32 input "in" (a callback) and output "out", a user timer and the
 * log busy, and once it has stepped 30 times ends the process while every
 * thread of the library still runs, without omkObjectExit or omkCloseHandle.
 * "return": main returns; "exit": the user timer's callback calls exit on
 * the library's thread. Either first lets the library run on for about
 * 200 ms without looking at it, so that what its threads do then is ordered
 * before the exit by nothing. Exit status 0 only after 30 steps; 3 and 4 a
 * failed start, 1 too few steps within 120 s (or, with "exit", no exit from
 * the timer). */
#include "OMKKernel/OMKKernel.h"

#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <threads.h>

enum { kSteps = 30 };

static OMKHandle g_out;
static atomic_int g_steps;
static atomic_int g_samples;
static int g_exitInCallback;
static int g_ticksSinceArmed; /* the timer's thread alone */

static void onStep(const OMKStepPara* step)
{
    const int32_t round = (int32_t)step->currentRound;
    omkDataWrite(g_out, &round, sizeof(round));
    omkLog(__FILE__, __LINE__, __func__, 4, "step %d", (int)round);
    atomic_fetch_add(&g_steps, 1);
}

static void onSample(const OMKMessageHead* head, const void* data)
{
    (void)head;
    (void)data;
    atomic_fetch_add(&g_samples, 1);
}

static void onTick(int64_t count, int64_t intervalMs, int64_t totalMs, void* userData)
{
    (void)count;
    (void)intervalMs;
    (void)totalMs;
    (void)userData;
    if (!g_exitInCallback)
        return;
    if (g_ticksSinceArmed == 0 && atomic_load(&g_steps) < kSteps)
        return;
    if (++g_ticksSinceArmed == 70)
        exit(0);
}

int main(int argc, char** argv)
{
    const OMKTypeInfo info = {"5e1f0000-0000-4000-8000-0000000000e7", "ExitMidTask", "a model that just ends", "1.0"};
    const struct timespec slice = {0, 5 * 1000 * 1000};
    OMKHandle model;
    OMKHandle timer;
    int waited = 0;
    g_exitInCallback = argc > 2 && strcmp(argv[2], "exit") == 0;
    model = omkCreateObject(&info, "ModelConfig.xml", "1.0", NULL);
    if (model == OMK_INVALID_HANDLE)
        return 3;
    g_out = omkObjectRegisterOutputFunction(model, "out", OMK_UUID_INT32);
    if (g_out == OMK_INVALID_HANDLE ||
        omkObjectRegisterInputFunction(model, "in", OMK_UUID_INT32, onSample) == OMK_INVALID_HANDLE)
        return 3;
    omkObjectRegisterStepCallback(model, onStep);
    timer = omkCreateTimer(3, 1, onTick, NULL); /* 1: repeats */
    if (timer == OMK_INVALID_HANDLE)
        return 3;
    omkStartTimer(timer);
    if (omkObjectJoin(model) != 0)
        return 4;
    while (atomic_load(&g_steps) < kSteps && waited++ < 24000)
        thrd_sleep(&slice, NULL);
    if (atomic_load(&g_steps) < kSteps)
        return 1;
    /* With "exit" the timer ends the process long before this loop does. */
    for (waited = 0; waited < (g_exitInCallback ? 2000 : 40); ++waited)
        thrd_sleep(&slice, NULL);
    return g_exitInCallback ? 1 : 0;
}
