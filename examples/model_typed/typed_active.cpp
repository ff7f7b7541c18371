// typed_active: an active model through the kernel's C functions whose
// input and output carry the qnddsgen type install_test::Position. It joins
// the task its ModelConfig.xml names, answers INIT and every command, and
// each step writes a Position of the round and reads the neighbour's one of
// the same round, checking every field. It is C++ only for the type code:
// the binding of a qnddsgen type needs its C++ DDS classes.
//
// Exits 0 when every step sent its sample and received the neighbour's,
// intact, and the task ended with the event "task_end".
#include "OMKKernel/OMKKernel.h"

#include "Position.h"
#include "PositionBinding.h"
#include "PositionSamples.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

const char kName[] = "typed_active";
const char kNeighbour[] = "typed_passive";
const auto kRunLimit = std::chrono::seconds(60);
const auto kSampleLimit = std::chrono::seconds(10);
using Clock = std::chrono::steady_clock;

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const OMKTypeInfo info = {"7c0de000-0000-4000-8000-0000000000f1", "TypedActive", "an active typed model", "1.0"};
    OMKHandle model = omkCreateObject(&info, "ModelConfig.xml", "1.0", nullptr);
    if (model == OMK_INVALID_HANDLE) {
        std::fprintf(stderr, "%s: no model object\n", kName);
        return 1;
    }
    // The type first, then its DDS binding, then the input and output of it.
    omkObjectRegisterTypeSupport(model, positionTypeSupport());
    omkObjectRegisterDDSTypeSupport(model, POSITION_TYPE_UUID, positionDDSTypeSupport());
    OMKHandle out = omkObjectRegisterOutputFunction(model, "out", POSITION_TYPE_UUID);
    OMKHandle in = omkObjectRegisterInputFunction(model, "in", POSITION_TYPE_UUID, nullptr);
    omkObjectRegisterReceivedEvent(model, "task_end");
    omkObjectSetStepWait(model, true);
    if (out == OMK_INVALID_HANDLE || in == OMK_INVALID_HANDLE) {
        std::fprintf(stderr, "%s: input or output refused\n", kName);
        omkCloseHandle(model);
        return 1;
    }
    const int joined = omkObjectJoin(model);
    if (joined != OMK_RETCODE_OK) {
        std::fprintf(stderr, "%s: join failed (%d)\n", kName, joined);
        omkCloseHandle(model);
        return 1;
    }
    std::printf("%s: joined the task, active\n", kName);
    if (omkObjectCommandInitWait(model, 60000) == OMK_RETCODE_OK)
        omkObjectCommandInitEnd(model, 0, "");

    install_test::Position mine, theirs;
    install_test::PositionInitialize(&mine);
    install_test::PositionInitialize(&theirs);  // every read first releases what it holds
    long steps = 0, sent = 0, received = 0, eventsSent = 0;
    bool ended = false;
    const auto deadline = Clock::now() + kRunLimit;
    while (!ended && Clock::now() < deadline) {
        OMKCommandData command;
        if (omkObjectCommandRead(model, &command, 0) == OMK_RETCODE_OK) {
            omkObjectCommandEnd(model, &command, 0, "");
            if (command.command == OMK_COMMAND_START &&
                omkObjectEventSend(model, "started", kName, sizeof kName - 1) == OMK_RETCODE_OK)
                ++eventsSent;
        }
        OMKStepPara step;
        if (omkObjectStepWait(model, &step, 10) == OMK_RETCODE_OK) {
            const int32_t round = static_cast<int32_t>(step.currentRound);
            ++steps;
            fillPosition(mine, round, kName);
            if (omkDataWrite(out, &mine, sizeof mine) == OMK_RETCODE_OK)
                ++sent;
            // The clock waits for this round's end, so the neighbour's sample
            // of the round arrives before its next one.
            OMKMessageHead head;
            bool got = false;
            const auto by = Clock::now() + kSampleLimit;
            while (!got && Clock::now() < by) {
                if (omkDataRead(in, &head, &theirs, sizeof theirs) == OMK_RETCODE_OK)
                    got = theirs.id == round;
                else
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            if (got && isPosition(theirs, round, kNeighbour))
                ++received;
            omkObjectStepEnd(model, step.currentRound);
        }
        char text[64];
        uint32_t length = 0;
        if (omkObjectEventRead(model, "task_end", text, sizeof text, &length, 0) == OMK_RETCODE_OK)
            ended = true;
    }
    omkObjectExit(model, 0);
    install_test::PositionFinalize(&theirs);
    install_test::PositionFinalize(&mine);
    omkCloseHandle(model);

    std::printf("%s: %ld steps, %ld sent, %ld received intact, %ld event sent\n", kName, steps, sent, received,
                eventsSent);
    if (!ended)
        std::fprintf(stderr, "%s: no task_end\n", kName);
    return ended && steps > 0 && sent == steps && received == steps && eventsSent == 1 ? 0 : 1;
}
