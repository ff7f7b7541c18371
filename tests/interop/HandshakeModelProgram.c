/* A C11 model against the shared library alone: it joins the task of
 * ModelConfig.xml and leaves once the task server's event "bye" carries its
 * own process id (or after 120 s). Exit status 0 only after that event. */
#define _POSIX_C_SOURCE 200809L
#include "OMKKernel/OMKKernel.h"

#include <stdatomic.h>
#include <stdio.h>
#include <string.h>
#include <threads.h>
#include <time.h>
#include <unistd.h>

static char g_pid[16];
static atomic_int g_bye;

static int onEvent(const char* name, const void* data, uint32_t length)
{
    if (strcmp(name, "bye") == 0 && data != NULL && length == strlen(g_pid) && memcmp(data, g_pid, length) == 0)
        atomic_store(&g_bye, 1);
    return 0;
}

int main(void)
{
    const OMKTypeInfo info = {"5e1f0000-0000-4000-8000-0000000000c1", "HandshakeModel", "a model that greets", "1.0"};
    const struct timespec slice = {0, 10 * 1000 * 1000};
    OMKHandle model;
    int ticks = 0;
    snprintf(g_pid, sizeof g_pid, "%ld", (long)getpid());
    model = omkCreateObject(&info, "ModelConfig.xml", "1.0", NULL);
    if (model == OMK_INVALID_HANDLE)
        return 3;
    omkObjectRegisterReceivedEvent(model, "bye");
    omkObjectRegisterEventCallback(model, onEvent);
    if (omkObjectJoin(model) != 0)
        return 4;
    /* The event comes on the library's thread; this one only waits for it. */
    while (!atomic_load(&g_bye) && ticks++ < 12000)
        thrd_sleep(&slice, NULL);
    omkObjectExit(model, 0);
    omkCloseHandle(model);
    return atomic_load(&g_bye) ? 0 : 1;
}
