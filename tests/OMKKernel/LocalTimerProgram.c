/* A C model program that runs a user timer through the shared library:
 * a 20 ms repeating timer for three ticks, stopped for 100 ms, started
 * again for two more, then a one-shot timer; the refusals of create. Prints
 * each tick as "count interval total" and exits 0 when all went as
 * expected. Waits are deadline loops on the monotonic clock. */
#define _POSIX_C_SOURCE 200809L
#include "OMKKernel/OMKKernel.h"

#include <stdatomic.h>
#include <stdio.h>
#include <time.h>

#define MAX_TICKS 64

static atomic_int g_count;
static int64_t g_ticks[MAX_TICKS][3];
static int g_badUser;
static int g_marker;

static void onTick(int64_t count, int64_t intervalMs, int64_t totalMs, void* userData)
{
    int n = atomic_load(&g_count);
    if (userData != &g_marker)
        g_badUser = 1;
    if (n < MAX_TICKS) {
        g_ticks[n][0] = count;
        g_ticks[n][1] = intervalMs;
        g_ticks[n][2] = totalMs;
    }
    atomic_store(&g_count, n + 1);
}

static long long nowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

/* Polls until at least n ticks came or ms passed; 1 when they came. */
static int waitTicks(int n, long long ms)
{
    struct timespec step = {0, 1000000};
    long long end = nowMs() + ms;
    while (atomic_load(&g_count) < n && nowMs() < end)
        nanosleep(&step, NULL);
    return atomic_load(&g_count) >= n;
}

static int check(int cond, const char* what)
{
    if (!cond)
        fprintf(stderr, "failed: %s\n", what);
    return cond;
}

int main(void)
{
    OMKHandle timer;
    int ok = 1;
    int i;
    int atStop;
    atomic_init(&g_count, 0);

    ok &= check(omkCreateTimer(0, 1, onTick, &g_marker) == OMK_INVALID_HANDLE, "interval 0 refused");
    ok &= check(omkCreateTimer(20, 1, NULL, &g_marker) == OMK_INVALID_HANDLE, "null callback refused");

    timer = omkCreateTimer(20, 1, onTick, &g_marker);
    ok &= check(timer != OMK_INVALID_HANDLE, "repeating timer created");
    omkStartTimer(timer);
    ok &= check(waitTicks(3, 5000), "three ticks");
    omkStopTimer(timer);
    atStop = atomic_load(&g_count);
    ok &= check(!waitTicks(atStop + 2, 100), "no tick while stopped");
    atStop = atomic_load(&g_count);
    omkStartTimer(timer);
    ok &= check(waitTicks(atStop + 2, 5000), "ticks after start");
    omkDestroyTimer(timer);
    omkStartTimer(timer); /* destroyed: ignored */

    atStop = atomic_load(&g_count);
    for (i = 0; i < atStop && i < MAX_TICKS; ++i) {
        printf("%lld %lld %lld\n", (long long)g_ticks[i][0], (long long)g_ticks[i][1], (long long)g_ticks[i][2]);
        ok &= check(g_ticks[i][0] == i + 1 && g_ticks[i][1] == 20 && g_ticks[i][2] == 20 * (i + 1), "tick values");
    }

    timer = omkCreateTimer(30, 0, onTick, &g_marker);
    omkStartTimer(timer);
    ok &= check(waitTicks(atStop + 1, 5000), "one-shot tick");
    ok &= check(!waitTicks(atStop + 2, 150), "one-shot ticks once");
    omkDestroyTimer(timer);
    ok &= check(!g_badUser, "user data handed back");
    return ok ? 0 : 1;
}
