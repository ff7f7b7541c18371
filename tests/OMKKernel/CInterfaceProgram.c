/* The C interface's edge cases, compiled as C11 and linked with the static
 * library. Run in an empty working folder; prints each failed check and
 * exits with their count.
 *   CInterfaceProgram
 *     the cases before a join; the caller reads the log files:
 *     before/<program>.log    the kernel log before any creation (name unchanged)
 *     named/OMKKernel_.log    the kernel log named by a creation without type name
 *   CInterfaceProgram joined <remote configuration> <local configuration>
 *     the cases of a joined active model (needs the loopback network): one
 *     joined to a task server that is not there, one in local mode with an
 *     INT32 input "in" and output "out". */
#include "OMKKernel/OMKKernel.h"

#include <stdio.h>
#include <string.h>
#include <threads.h>
#include <time.h>

/* Shared by the checks of both runs and returned by main as the exit status. A failed check only
   counts and goes on, so later checks still run. The second thread never touches it: it leaves its
   result in a Reader for the main thread to check, so a plain int is enough. */
static int g_failures;

/* The condition is evaluated once, so it may hold a call with side effects. The do/while wrapper
   makes the macro a single statement that takes a semicolon. */
#define CHECK(cond)                                                   \
    do {                                                              \
        if (!(cond)) {                                                \
            fprintf(stderr, "FAIL %d: %s\n", __LINE__, #cond);        \
            ++g_failures;                                             \
        }                                                             \
    } while (0)

/* Widens both sides to long long so that result codes, uint32_t lengths and enum values print with
   one format. Handles and pointers go through CHECK instead. Each argument is evaluated once,
   which matters for calls such as omkCloseHandle or a read that consumes a value. */
#define CHECK_EQ(got, want)                                                                          \
    do {                                                                                             \
        long long g_ = (long long)(got), w_ = (long long)(want);                                     \
        if (g_ != w_) {                                                                              \
            fprintf(stderr, "FAIL %d: %s gave %lld, want %lld\n", __LINE__, #got, g_, w_);           \
            ++g_failures;                                                                            \
        }                                                                                            \
    } while (0)

/* Serves twice: as the type id of the models created here, and in registrations() as a well-formed
   id that names no known data type. */
static const char* kUuid = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";

/* Wall-clock time in milliseconds, for example 2 s and 500000000 ns give 2500.0. Callers use only
   the difference of two readings. */
static double nowMs(void)
{
    struct timespec t;
    timespec_get(&t, TIME_UTC);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

/* Points the kernel log's file at folder, keeping the remembered name. */
static void logTo(const char* folder)
{
    OMKLogParam param;
    /* Clears whatever fields the lines below do not set. */
    memset(&param, 0, sizeof(param));
    param.dirname = folder;
    param.filename = NULL;
    param.toFile = true;
    param.consoleMaxSeverity = 4;
    param.remoteMaxSeverity = 4;
    param.fileMaxSeverity = 4;
    omkLogSet(&param);
    omkLog(__FILE__, __LINE__, "logTo", 4, "log in %s", folder);
}

/* The order of steps matters. The first logTo runs before any creation has succeeded and the
   second after the nameless one, which is why the two folders get different log file names. Each
   handle is closed before the next creation that is meant to succeed. */
static void lifecycle(void)
{
    OMKTypeInfo unnamed = {0};
    OMKTypeInfo named = {0};
    OMKTypeInfo badUuid = {0};
    OMKHandle first;
    OMKHandle second;
    double start;
    named.uuid = kUuid;
    named.name = "CModelT";
    unnamed.uuid = kUuid;
    badUuid.uuid = "not-a-uuid";
    badUuid.name = "CModelBad";

    CHECK(omkCreateObject(NULL, "ModelConfig.xml", "1.0", NULL) == OMK_INVALID_HANDLE);
    logTo("before");

    /* Without a type name or a configuration file. */
    first = omkCreateObject(&unnamed, NULL, "1.0", NULL);
    /* Both values are tested because the interface has two distinct failure results:
       OMK_INVALID_HANDLE here, and NULL from some registrations. */
    CHECK(first != OMK_INVALID_HANDLE && first != NULL);
    CHECK(omkGetName(first) != NULL && strcmp(omkGetName(first), "Unknown-Instance") == 0);
    CHECK(omkGetParent(first) == NULL);
    logTo("named");

    /* One model object per process, until its handle is closed. */
    CHECK(omkCreateObject(&named, NULL, "1.0", NULL) == OMK_INVALID_HANDLE);
    CHECK_EQ(omkCloseHandle(first), 0);
    /* A configuration path that does not exist does not stop the creation, and the name still
       comes from the type info. */
    second = omkCreateObject(&named, "no/such/folder/config.xml", "1.0", NULL);
    CHECK(second != OMK_INVALID_HANDLE && second != NULL);
    CHECK(omkGetName(second) != NULL && strcmp(omkGetName(second), "CModelT") == 0);
    CHECK_EQ(omkCloseHandle(second), 0);

    /* Runs while no model is open, so the refusal can only come from the malformed uuid and not
       from the rule of one object per process. */
    CHECK(omkCreateObject(&badUuid, NULL, "1.0", NULL) == OMK_INVALID_HANDLE);

    /* Wait answers at once, whatever the wait time. */
    second = omkCreateObject(&named, NULL, "1.0", NULL);
    /* The three waits ask for 0, 5000 and unlimited milliseconds. A total under 1000 ms shows that
       none of them slept, since the model has not joined. */
    start = nowMs();
    CHECK_EQ(omkObjectWait(second, 0), 6);
    CHECK_EQ(omkObjectWait(second, 5000), 6);
    CHECK_EQ(omkObjectWait(second, -1), 6);
    CHECK(nowMs() - start < 1000.0);
    CHECK_EQ(omkObjectWait(OMK_INVALID_HANDLE, 0), 3);
    CHECK_EQ(omkObjectExitCode(second), 0);
    /* A bad handle gives 0 here, the same as a model that has not exited, whereas the timestamp
       call sets a bad handle apart with -1. */
    CHECK_EQ(omkObjectExitCode(OMK_INVALID_HANDLE), 0);
    CHECK_EQ(omkObjectExitCode(NULL), 0);
    CHECK_EQ(omkObjectCurrentTimestamp(OMK_INVALID_HANDLE), -1);
    CHECK_EQ(omkObjectCurrentTimestamp(second), 0);
    CHECK_EQ(omkCloseHandle(second), 0);
}

/* Covers what can be registered before a join. One model stays open throughout, and the steps
   build on each other: the queries need the property "p" that the table registers, and later
   checks use the input handle. */
static void registrations(void)
{
    /* The kernel hands this very address back from a query, so the buffer must outlive the
       registration; static storage guarantees that. */
    static int buffer[4];
    struct Case {
        const char* what;
        /* 0 passes NULL in place of the model handle. */
        int useModel;
        const char* name;
        const char* type;
        void* pointer;
        uint32_t size;
        int want;
    };
    OMKTypeInfo info = {0};
    OMKHandle model;
    OMKHandle input;
    void* found = NULL;
    /* Starts at 99 so that the 0 expected after the failed query proves that the query wrote it. */
    uint32_t length = 99;
    size_t i;
    info.uuid = kUuid;
    info.name = "CModelT";
    model = omkCreateObject(&info, NULL, "1.0", NULL);
    CHECK(model != OMK_INVALID_HANDLE);
    {
        /* Rows run from top to bottom and share one model, so their order counts. The refused rows
           come first; the 0 for "registered" then also shows that they left no "p" behind. The
           last row repeats it and gets 14. */
        const struct Case cases[] = {
            {"null handle", 0, "p", "00000000-0000-0000-0000-000000000006", buffer, 4, 3},
            {"size 0", 1, "p", "00000000-0000-0000-0000-000000000006", buffer, 0, 3},
            {"no buffer", 1, "p", "00000000-0000-0000-0000-000000000006", NULL, 4, 3},
            {"unknown type", 1, "p", kUuid, buffer, 4, 3},
            {"empty name", 1, "", "00000000-0000-0000-0000-000000000006", buffer, 4, 3},
            {"registered", 1, "p", "00000000-0000-0000-0000-000000000006", buffer, 4, 0},
            {"same name again", 1, "p", "00000000-0000-0000-0000-000000000006", buffer, 4, 14},
        };
        for (i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
            const int rc = omkObjectRegisterProperty(cases[i].useModel ? model : NULL, cases[i].name,
                                                     cases[i].type, cases[i].pointer, cases[i].size);
            if (rc != cases[i].want) {
                /* Prints the row's label, since CHECK_EQ would report the same line number for
                   each row. */
                fprintf(stderr, "FAIL property %s: %d, want %d\n", cases[i].what, rc, cases[i].want);
                ++g_failures;
            }
        }
    }

    CHECK_EQ(omkObjectQueryProperty(model, NULL, "never", "", &found, &length), 15);
    CHECK_EQ(length, 0);
    CHECK_EQ(omkObjectQueryProperty(model, NULL, "p", "", &found, &length), 0);
    CHECK(found == buffer);
    CHECK_EQ(length, 4);
    /* A known name with a different type id gives 8, as opposed to 15 for a name that was never
       registered. */
    CHECK_EQ(omkObjectQueryProperty(model, NULL, "p", kUuid, &found, &length), 8);
    CHECK_EQ(omkObjectQueryProperty(model, NULL, "", "", &found, &length), 3);
    CHECK_EQ(omkObjectQueryProperty(OMK_INVALID_HANDLE, NULL, "p", "", &found, &length), 3);

    /* A builtin type needs no registration; an unknown one is refused. */
    CHECK(omkObjectRegisterInputFunction(model, "unknown", kUuid, NULL) == OMK_INVALID_HANDLE);
    input = omkObjectRegisterInputFunction(model, "in", OMK_UUID_INT32, NULL);
    CHECK(input != OMK_INVALID_HANDLE);
    CHECK(omkGetParent(input) == model);
    CHECK(omkObjectRegisterInputFunction(model, "in", OMK_UUID_INT32, NULL) == OMK_INVALID_HANDLE);
    /* Uses the fresh name "in2", so the refusal is due to the handle being an input and not a
       model, not to a duplicate name. */
    CHECK(omkObjectRegisterInputFunction(input, "in2", OMK_UUID_INT32, NULL) == OMK_INVALID_HANDLE);
    CHECK(omkObjectRegisterOutputFunction(OMK_INVALID_HANDLE, "out", OMK_UUID_INT32) == OMK_INVALID_HANDLE);

    /* Not carried out: a message, then null or -1. */
    CHECK(omkObjectRegisterExecuteFunction(model, "exec", NULL) == NULL);
    /* NULL means that the model was valid but the call is not carried out; OMK_INVALID_HANDLE
       means that the handle was no model, even when NULL was passed in. */
    CHECK(omkObjectRegisterExecuteFunction(OMK_INVALID_HANDLE, "exec", NULL) == OMK_INVALID_HANDLE);
    CHECK(omkObjectRegisterLuanchFunction(model, "launch") == NULL);
    CHECK(omkObjectRegisterLuanchFunction(NULL, "launch") == OMK_INVALID_HANDLE);
    CHECK(omkObjectRegisterTriggerFunction(model, OMK_TRIGGER_TYPE_STEP, OMK_TRIGGER_WHEN_AFTER, "c", NULL) == NULL);
    CHECK(omkObjectRegisterTriggerFunction(OMK_INVALID_HANDLE, 0, 0, NULL, NULL) == OMK_INVALID_HANDLE);

    /* Registrations without a result take a handle that is no model quietly. */
    omkObjectRegisterDesign(OMK_INVALID_HANDLE, (const unsigned char*)"d", 1);
    /* These calls return nothing, so the test is that the program gets past them. Here the handle
       is live but of the wrong kind, beside the null and invalid ones. */
    omkObjectRegisterTypeSupport(input, NULL);
    omkObjectRegisterDDSTypeSupport(NULL, OMK_UUID_INT32, NULL);
    omkObjectRegisterCommandCallback(OMK_INVALID_HANDLE, NULL);
    omkObjectRegisterEventCallback(OMK_INVALID_HANDLE, NULL);
    omkObjectRegisterStepCallback(OMK_INVALID_HANDLE, NULL);
    omkObjectSetStepWait(OMK_INVALID_HANDLE, true);
    omkObjectRegisterReceivedEvent(OMK_INVALID_HANDLE, "e");
    omkObjectRegisterTimerFunction(OMK_INVALID_HANDLE, "t", NULL);
    CHECK_EQ(omkCloseHandle(model), 0);
}

/* Exercises writes and reads on a model that never joins. Writes stay refused because there is no
   START, but reads can be tested in full: omkDataAvailable puts a value straight into the input. */
static void data(void)
{
    OMKTypeInfo info = {0};
    OMKHandle model;
    OMKHandle input;
    OMKHandle output;
    OMKMessageHead head;
    int32_t value = 42;
    int32_t got = 0;
    int64_t wide = 7;
    info.uuid = kUuid;
    info.name = "CModelT";
    model = omkCreateObject(&info, NULL, "1.0", NULL);
    input = omkObjectRegisterInputFunction(model, "in", OMK_UUID_INT32, NULL);
    output = omkObjectRegisterOutputFunction(model, "out", OMK_UUID_INT32);
    CHECK(input != OMK_INVALID_HANDLE && output != OMK_INVALID_HANDLE);

    CHECK_EQ(omkDataWrite(OMK_INVALID_HANDLE, &value, 0), 3); /* logged even so */
    CHECK_EQ(omkDataWrite(output, NULL, 4), 3);
    CHECK_EQ(omkDataWrite(input, &value, 4), 3);
    CHECK_EQ(omkDataWrite(model, &value, 4), 3);
    CHECK_EQ(omkDataWrite(output, &value, 4), 12); /* before START */
    /* The 8-byte size is wrong for an INT32 output, yet the answer is still 12: the state is
       judged before the size. joinedLocal() gets 3 for the same write after START. */
    CHECK_EQ(omkDataWrite(output, &wide, 8), 12);

    CHECK_EQ(omkDataRead(input, &head, &got, 4), 11);
    /* Neither a null pointer nor a size of 0 delivers anything, so the read after these two calls
       still finds no data (11). */
    omkDataAvailable(input, NULL, NULL, 4);
    omkDataAvailable(input, NULL, &value, 0);
    CHECK_EQ(omkDataRead(input, &head, &got, 4), 11);
    omkDataAvailable(input, NULL, &value, 4);
    /* These three refused reads must not use up the waiting value. The next valid read still gets
       42, and the one after it gets 11 because a successful read consumes the value. */
    CHECK_EQ(omkDataRead(input, &head, &got, 3), 3);
    CHECK_EQ(omkDataRead(input, &head, NULL, 4), 3);
    CHECK_EQ(omkDataRead(output, &head, &got, 4), 3);
    CHECK_EQ(omkDataRead(input, &head, &got, 4), 0);
    CHECK_EQ(got, 42);
    CHECK_EQ(omkDataRead(input, &head, &got, 4), 11);
    omkDataReadEnd(input, NULL);
    omkDataReadEnd(OMK_INVALID_HANDLE, &got);
    CHECK_EQ(omkCloseHandle(model), 0);
}

static OMKHandle createModel(const char* config)
{
    OMKTypeInfo info = {0};
    info.uuid = kUuid;
    info.name = "CModelJ";
    return omkCreateObject(&info, config, "1.0", NULL);
}

/* Carries the handle into the reader thread and the result out. The main thread may look at result
   only after thrd_join. */
struct Reader {
    OMKHandle model;
    int result;
};

static int readForever(void* arg)
{
    struct Reader* reader = (struct Reader*)arg;
    OMKCommandData command;
    reader->result = omkObjectCommandRead(reader->model, &command, -1);
    return 0;
}

/* With no task server, no command, step or event arrives, so the reads end in their empty,
   timed-out or bad-argument results. omkObjectWait marks the phases: 6 before the join, 0 while
   joined, 6 again after the exit. */
static void joinedRemote(const char* config)
{
    static int buffer[1];
    OMKHandle model = createModel(config);
    OMKCommandData command;
    OMKStepPara step;
    char payload[4];
    uint32_t size = 0;
    double start;
    struct Reader reader;
    thrd_t thread;
    /* Registered before the join, after which the property and output registrations below are
       refused. Reading "wanted" later gives 11 for no event yet, while the unregistered "never"
       gives 1. */
    omkObjectRegisterReceivedEvent(model, "wanted");
    CHECK_EQ(omkObjectWait(model, 0), 6);
    CHECK_EQ(omkObjectJoin(model), 0);
    CHECK_EQ(omkObjectWait(model, 1000), 0);
    CHECK_EQ(omkObjectJoin(model), 12);
    CHECK_EQ(omkObjectRegisterProperty(model, "late", OMK_UUID_INT32, buffer, 4), 2);
    CHECK(omkObjectRegisterOutputFunction(model, "late", OMK_UUID_INT32) == OMK_INVALID_HANDLE);

    start = nowMs();
    /* A wait time of 0 answers 11 at once, while a real wait that runs out answers 10. The lower
       bound of 190 ms for a 200 ms wait leaves room for timer and clock granularity. */
    CHECK_EQ(omkObjectCommandRead(model, &command, 0), 11);
    CHECK(nowMs() - start < 100.0);
    start = nowMs();
    CHECK_EQ(omkObjectCommandRead(model, &command, 200), 10);
    CHECK(nowMs() - start >= 190.0);
    CHECK_EQ(omkObjectCommandRead(model, NULL, 0), 3);
    CHECK_EQ(omkObjectCommandInitWait(model, 0), 11);
    CHECK_EQ(omkObjectStepWait(model, &step, 0), 11);
    CHECK_EQ(omkObjectEventSend(model, "", "x", 1), 3);
    CHECK_EQ(omkObjectEventSend(model, NULL, "x", 1), 3);
    CHECK_EQ(omkObjectEventSend(model, "news", "x", 1), 4); /* no task server */
    CHECK_EQ(omkObjectEventRead(model, "never", payload, sizeof(payload), &size, 0), 1);
    CHECK_EQ(omkObjectEventRead(model, "wanted", NULL, sizeof(payload), &size, 0), 3);
    CHECK_EQ(omkObjectEventRead(model, "wanted", payload, 0, &size, 0), 3);
    CHECK_EQ(omkObjectEventRead(model, "wanted", payload, sizeof(payload), &size, 0), 11);
    CHECK_EQ(omkObjectEventRead(OMK_INVALID_HANDLE, "wanted", payload, sizeof(payload), &size, 0), 3);
    /* These four calls give no result and are made with no command or step received, one of them
       with a null name. The model must carry on to the exit below. */
    omkObjectStateSend(model, "state", "on", 2);
    omkObjectStateSend(model, NULL, "on", 2);
    omkObjectCommandEnd(model, NULL, 0, NULL);
    omkObjectStepEnd(model, 1);

    /* An exit on another thread ends a wait without limit with 1. */
    reader.model = model;
    /* A value the read is not expected to give, so a result that was never stored fails the check
       for 1. */
    reader.result = -1;
    CHECK(thrd_create(&thread, readForever, &reader) == thrd_success);
    /* Nothing synchronises this with the reader, so the exit may come before or after it starts to
       wait. Both orders must give 1. */
    omkObjectExit(model, 0);
    /* Must come before result is read and before the model that the thread uses is closed. */
    thrd_join(thread, NULL);
    CHECK_EQ(reader.result, 1);
    CHECK_EQ(omkObjectWait(model, 0), 6);
    CHECK_EQ(omkObjectExitCode(model), 0);
    omkObjectExit(model, 0); /* not running: nothing */
    /* Frees the process's single model slot for joinedLocal(). */
    CHECK_EQ(omkCloseHandle(model), 0);
}

/* In local mode the kernel itself supplies INIT and START, and omkObjectLocalControl takes the
   place of the task server from then on. The output is registered before the join, as it would be
   refused afterwards. */
static void joinedLocal(const char* config)
{
    OMKHandle model = createModel(config);
    OMKHandle out = omkObjectRegisterOutputFunction(model, "out", OMK_UUID_INT32);
    OMKCommandData command;
    int32_t value = 5;
    int64_t wide = 5;
    CHECK_EQ(omkObjectJoin(model), 0);
    CHECK_EQ(omkObjectCommandRead(model, &command, 1000), 0);
    CHECK_EQ(command.command, OMK_COMMAND_INIT);
    CHECK_EQ(command.sequenceNo, 0);
    CHECK_EQ(omkObjectCommandRead(model, &command, 1000), 0);
    CHECK_EQ(command.command, OMK_COMMAND_START);
    /* Once INIT and START have been read, an empty read gives 16 here, not the 11 of the model
       joined to a server. */
    CHECK_EQ(omkObjectCommandRead(model, &command, 0), 16);
    CHECK_EQ(omkDataWrite(out, &wide, 8), 3);
    CHECK_EQ(omkDataWrite(out, &value, 4), 0);
    omkObjectLocalControl(model, OMK_COMMAND_STOP);
    /* STOP closes the output at once: the write is refused although the command itself is read
       only on the next line. */
    CHECK_EQ(omkDataWrite(out, &value, 4), 12);
    CHECK_EQ(omkObjectCommandRead(model, &command, 1000), 0);
    CHECK_EQ(command.command, OMK_COMMAND_STOP);
    /* RELEASE and unknown commands are ignored. */
    omkObjectLocalControl(model, OMK_COMMAND_RELEASE);
    omkObjectLocalControl(model, (OMKCommandType)42);
    omkObjectLocalControl(OMK_INVALID_HANDLE, OMK_COMMAND_START);
    /* Still 16, which shows that the three calls above queued no command. The wait that follows
       gives 0, so STOP and RELEASE have not ended the model. */
    CHECK_EQ(omkObjectCommandRead(model, &command, 0), 16);
    CHECK_EQ(omkObjectWait(model, 0), 0);
    omkObjectLocalControl(model, OMK_COMMAND_START);
    /* START reopens the output without the command having been read. */
    CHECK_EQ(omkDataWrite(out, &value, 4), 0);
    CHECK(omkObjectCurrentTimestamp(model) >= 0);
    omkObjectExit(model, 0);
    CHECK_EQ(omkCloseHandle(model), 0);
}

int main(int argc, char** argv)
{
    /* Needs both configuration paths; with fewer arguments the cases before a join run instead.
       The functions run one after another in one process, which works because each closes its
       model before it returns. */
    if (argc > 3 && strcmp(argv[1], "joined") == 0) {
        joinedRemote(argv[2]);
        joinedLocal(argv[3]);
    } else {
        lifecycle();
        registrations();
        data();
    }
    /* Goes to standard output, where the calling test looks for "failures: 0"; the failed checks
       themselves go to standard error. */
    printf("failures: %d\n", g_failures);
    return g_failures;
}
