/* A C11 active model driven by a task server, against the shared library
 * alone: it registers an INT32 input "in" and output "out" and the events
 * "go" and "task_end", sets step-wait on and joins the task of
 * ModelConfig.xml. It waits for INIT and ends it, reads and ends every other
 * command, waits for each step, writes the round to its output, waits for
 * the other model's sample of the round on its input (the clock does not go
 * on before the step ends), ends the step, and reads "go"; "task_end" ends
 * it. Writes "report.txt": init, commands, steps, reads (samples of the
 * step's own round), go, ended, exit. */
#include "OMKKernel/OMKKernel.h"

#include <stdio.h>

/* The same model runs on Windows against OMKKernel.dll (scripts/cross-task). */
#ifdef _WIN32
#include <windows.h>

static double nowMs(void)
{
    return (double)GetTickCount64();
}

static void pauseBriefly(void)
{
    Sleep(1);
}
#else
#include <threads.h>
#include <time.h>

static double nowMs(void)
{
    struct timespec t;
    timespec_get(&t, TIME_UTC);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static void pauseBriefly(void)
{
    const struct timespec pause = {0, 200000};
    thrd_sleep(&pause, NULL);
}
#endif

int main(void)
{
    const OMKTypeInfo info = {"7c0de000-0000-4000-8000-00000000000c", "CTaskModel", "a C model", "1.0"};
    OMKHandle model = omkCreateObject(&info, "ModelConfig.xml", "1.0", NULL);
    OMKHandle in;
    OMKHandle out;
    OMKCommandData command;
    OMKStepPara step;
    OMKMessageHead head;
    char payload[64];
    uint32_t size = 0;
    int init = -1, commands = 0, steps = 0, reads = 0, go = 0, ended = 0, failures = 0;
    double deadline;
    FILE* report;
    if (model == OMK_INVALID_HANDLE)
        return 3;
    in = omkObjectRegisterInputFunction(model, "in", OMK_UUID_INT32, NULL);
    out = omkObjectRegisterOutputFunction(model, "out", OMK_UUID_INT32);
    omkObjectRegisterReceivedEvent(model, "go");
    omkObjectRegisterReceivedEvent(model, "task_end");
    omkObjectSetStepWait(model, true);
    if (in == OMK_INVALID_HANDLE || out == OMK_INVALID_HANDLE || omkObjectJoin(model) != 0)
        return 4;
    init = omkObjectCommandInitWait(model, 60000);
    if (init == 0)
        omkObjectCommandInitEnd(model, 0, "");
    deadline = nowMs() + 120000.0;
    while (!ended && nowMs() < deadline) {
        int32_t value = 0;
        int rc = omkObjectCommandRead(model, &command, 0);
        if (rc == 0) {
            ++commands;
            omkObjectCommandEnd(model, &command, 0, "");
        }
        rc = omkObjectStepWait(model, &step, 2);
        if (rc == 0) {
            const int32_t round = (int32_t)step.currentRound;
            const double by = nowMs() + 5000.0;
            ++steps;
            if (omkDataWrite(out, &round, sizeof(round)) != 0)
                ++failures;
            while ((rc = omkDataRead(in, &head, &value, sizeof(value))) == 11 && nowMs() < by)
                pauseBriefly();
            if (rc == 0 && value == round)
                ++reads;
            omkObjectStepEnd(model, step.currentRound);
        }
        if (omkObjectEventRead(model, "go", payload, sizeof(payload), &size, 0) == 0)
            ++go;
        if (omkObjectEventRead(model, "task_end", payload, sizeof(payload), &size, 0) == 0)
            ended = 1;
    }
    omkObjectExit(model, 0);
    report = fopen("report.txt", "w");
    if (report != NULL) {
        fprintf(report, "init %d\ncommands %d\nsteps %d\nreads %d\ngo %d\nended %d\nfailures %d\nexit %d\n", init,
                commands, steps, reads, go, ended, failures, omkCloseHandle(model));
        fclose(report);
    }
    return ended && failures == 0 ? 0 : 1;
}
