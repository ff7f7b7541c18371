/*
 * A passive model for the forced-stepping benchmarks, through the C
 * interface: one INT32 output "out" and one INT32 input "in". Each step
 * writes the step's round; each sample received is checked to follow the
 * neighbour's last one without a gap. The task's end event ends it; it then
 * prints one line of its counts and its peak resident memory. Given a
 * progress file, each step takes at least PACE_US microseconds and then puts
 * the step count and the monotonic time of the step there (two 64-bit
 * numbers), for a test that reads them while the task runs.
 *   bench_forced_stepping_model [CONFIG [END_EVENT [PROGRESS PACE_US]]]
 */
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include "OMKKernel/OMKKernel.h"

/* Step times kept for the tenths: only the pages a run reaches get memory. */
#define MAX_STEPS 1000000
/* No run waits longer for its end event. */
#define END_WAIT_SECONDS 900

static OMKHandle g_out = NULL;
static const char* g_endEvent = "task_end";
static long long g_stepNs[MAX_STEPS];
static atomic_llong g_steps, g_sent, g_writeFailures;
/* The progress file, mapped, and the pace; none without the file. */
static long long* g_progress = NULL;
static long long g_paceNs, g_nextNs;

/* The input's counts; samples of one input may come on more than one thread. */
static pthread_mutex_t g_inLock = PTHREAD_MUTEX_INITIALIZER;
static long long g_received, g_gaps, g_disordered;
static int g_anyReceived;
static int32_t g_expected;

static pthread_mutex_t g_endLock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_endCond = PTHREAD_COND_INITIALIZER;
static int g_ended;

static long long nowNs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* Sleeps until the pace allows the next step. */
static long long paced(void)
{
    long long now = nowNs();
    if (now < g_nextNs) {
        const long long rest = g_nextNs - now;
        struct timespec pause = {(time_t)(rest / 1000000000LL), (long)(rest % 1000000000LL)};
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
        now = nowNs();
    }
    g_nextNs = now + g_paceNs;
    return now;
}

static void onStep(const OMKStepPara* step)
{
    const long long at = g_progress != NULL ? paced() : 0;
    const int32_t round = (int32_t)step->currentRound;
    if (omkDataWrite(g_out, &round, sizeof round) == OMK_RETCODE_OK) {
        atomic_fetch_add(&g_sent, 1);
    } else {
        atomic_fetch_add(&g_writeFailures, 1);
    }
    const long long k = atomic_fetch_add(&g_steps, 1);
    if (k < MAX_STEPS) g_stepNs[k] = nowNs();
    if (g_progress != NULL) {
        __atomic_store_n(&g_progress[1], at, __ATOMIC_RELAXED);
        __atomic_store_n(&g_progress[0], k + 1, __ATOMIC_RELEASE);
    }
}

/* The progress file of the given path, mapped; false when it cannot be. */
static int openProgress(const char* path)
{
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 0;
    void* map = ftruncate(fd, 2 * sizeof(long long)) == 0
                    ? mmap(NULL, 2 * sizeof(long long), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                    : MAP_FAILED;
    close(fd);
    if (map == MAP_FAILED) return 0;
    g_progress = (long long*)map;
    return 1;
}

static void onInput(const OMKMessageHead* head, const void* data)
{
    (void)head;
    if (data == NULL) return;
    int32_t v;
    memcpy(&v, data, sizeof v);
    pthread_mutex_lock(&g_inLock);
    ++g_received;
    if (g_anyReceived && v != g_expected) {
        if (v > g_expected) {
            g_gaps += (long long)v - g_expected;
        } else {
            ++g_disordered;
        }
    }
    if (!g_anyReceived || v >= g_expected) g_expected = v + 1;
    g_anyReceived = 1;
    pthread_mutex_unlock(&g_inLock);
}

static int onEvent(const char* name, const void* data, uint32_t length)
{
    (void)data;
    (void)length;
    if (name != NULL && strcmp(name, g_endEvent) == 0) {
        pthread_mutex_lock(&g_endLock);
        g_ended = 1;
        pthread_cond_signal(&g_endCond);
        pthread_mutex_unlock(&g_endLock);
    }
    return 0;
}

static int onCommand(const OMKCommandData* command)
{
    (void)command;
    return 0;
}

/* Milliseconds the first (last) tenth of the steps took. */
static double tenthMs(long long steps, int last)
{
    const long long n = steps < MAX_STEPS ? steps : MAX_STEPS;
    const long long tenth = n / 10;
    if (tenth < 1) return 0.0;
    const long long from = last ? n - 1 - tenth : 0;
    return (double)(g_stepNs[from + tenth] - g_stepNs[from]) / 1e6;
}

static int waitForEnd(void)
{
    struct timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += END_WAIT_SECONDS;
    int rc = 0;
    pthread_mutex_lock(&g_endLock);
    while (!g_ended && rc != ETIMEDOUT) rc = pthread_cond_timedwait(&g_endCond, &g_endLock, &until);
    const int ended = g_ended;
    pthread_mutex_unlock(&g_endLock);
    return ended;
}

int main(int argc, char** argv)
{
    const char* config = argc > 1 ? argv[1] : NULL;
    if (argc > 2) g_endEvent = argv[2];
    if (argc > 4) {
        g_paceNs = atoll(argv[4]) * 1000LL;
        if (!openProgress(argv[3])) {
            fprintf(stderr, "bench_forced_stepping_model: no progress file %s\n", argv[3]);
            return 2;
        }
    }
    const OMKTypeInfo type = {"6d0c6b5e-0000-4000-8000-00000000f0cd", "ForcedSteppingModel",
                              "writes its round, checks its neighbour's", "1.0"};
    OMKHandle model = omkCreateObject(&type, config, "1.0", NULL);
    if (model == NULL || model == OMK_INVALID_HANDLE) {
        fprintf(stderr, "bench_forced_stepping_model: no model object (%d)\n", omkGetLastError());
        return 2;
    }
    g_out = omkObjectRegisterOutputFunction(model, "out", OMK_UUID_INT32);
    OMKHandle in = omkObjectRegisterInputFunction(model, "in", OMK_UUID_INT32, onInput);
    if (g_out == NULL || g_out == OMK_INVALID_HANDLE || in == NULL || in == OMK_INVALID_HANDLE) {
        fprintf(stderr, "bench_forced_stepping_model: the input or output was refused\n");
        omkCloseHandle(model);
        return 2;
    }
    omkObjectRegisterStepCallback(model, onStep);
    omkObjectRegisterCommandCallback(model, onCommand);
    omkObjectRegisterEventCallback(model, onEvent);
    omkObjectRegisterReceivedEvent(model, g_endEvent);
    const int joined = omkObjectJoin(model);
    if (joined != OMK_RETCODE_OK) {
        fprintf(stderr, "bench_forced_stepping_model: join failed (%d)\n", joined);
        omkCloseHandle(model);
        return 3;
    }
    const int ended = waitForEnd();
    const char* name = omkGetName(model);
    char label[128];
    snprintf(label, sizeof label, "%s", name != NULL ? name : "?");
    omkObjectExit(model, 0);
    omkCloseHandle(model);

    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    getrusage(RUSAGE_SELF, &usage);
    const long long steps = atomic_load(&g_steps);
    pthread_mutex_lock(&g_inLock);
    printf("forced stepping model %s: %lld steps, %lld sent, %lld received, %lld gaps, %lld out of order, "
           "%lld writes failed, peak memory %ld KiB, first tenth %.1f ms, last tenth %.1f ms%s\n",
           label, steps, (long long)atomic_load(&g_sent), g_received, g_gaps, g_disordered,
           (long long)atomic_load(&g_writeFailures), usage.ru_maxrss, tenthMs(steps, 0), tenthMs(steps, 1),
           ended ? "" : ", no end event");
    pthread_mutex_unlock(&g_inLock);
    return ended ? 0 : 1;
}
