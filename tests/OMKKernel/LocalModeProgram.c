/* A C11 active model against the shared library alone, in local mode:
 *   LocalModeProgram <configuration file>
 * reads and ends its commands, for one second waits for each step, reads
 * its input (its own output of the round before, on the same topic) and
 * writes the round to its output; then exits and closes. Prints
 * "commands <n> steps <n> received <n> exit <rc>"; exits 0 when every call
 * gave what it should. */
#include "OMKKernel/OMKKernel.h"

#include <stdio.h>
#include <time.h>

static double nowMs(void)
{
    struct timespec t;
    timespec_get(&t, TIME_UTC);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

int main(int argc, char** argv)
{
    const OMKTypeInfo info = {"3f2504e0-4f89-11d3-9a0c-0305e82c3301", "CLocalModel", "a local C model", "1.0"};
    OMKHandle model;
    OMKHandle in;
    OMKHandle out;
    OMKCommandData command;
    OMKStepPara step;
    OMKMessageHead head;
    int commands = 0;
    int steps = 0;
    int received = 0;
    int failures = 0;
    int32_t last = -1;
    double end;
    if (argc < 2)
        return 2;
    model = omkCreateObject(&info, argv[1], "1.0", NULL);
    if (model == OMK_INVALID_HANDLE)
        return 3;
    in = omkObjectRegisterInputFunction(model, "in", OMK_UUID_INT32, NULL);
    out = omkObjectRegisterOutputFunction(model, "out", OMK_UUID_INT32);
    if (in == OMK_INVALID_HANDLE || out == OMK_INVALID_HANDLE || omkObjectJoin(model) != 0)
        return 4;
    /* INIT and START, issued by the local join. */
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
        const int rc = omkObjectStepWait(model, &step, 200);
        if (rc == 10)
            continue;
        if (rc != 0) {
            ++failures;
            break;
        }
        ++steps;
        if (omkDataRead(in, &head, &value, sizeof(value)) == 0 && value == last)
            ++received;
        round = (int32_t)step.currentRound;
        if (omkDataWrite(out, &round, sizeof(round)) != 0)
            ++failures;
        last = round;
        omkObjectStepEnd(model, step.currentRound);
    }
    omkObjectExit(model, 0);
    failures += omkObjectWait(model, 0) != 6;
    printf("commands %d steps %d received %d exit %d\n", commands, steps, received, omkCloseHandle(model));
    return failures;
}
