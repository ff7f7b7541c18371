// A C++17 passive model against the shared library alone, in local mode:
//   LocalModeProgram <configuration file>
// counts its commands, writes the round to its output in each step and
// counts its own samples coming back on its input. The second measured
// starts with the first sample back (samples written before the input has
// matched the output are not delivered); then it exits.
// Prints "commands <n> steps <n> received <n> exit 0"; exits 0 when every
// call gave what it should.
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/OMKModelBase.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

class LocalModel : public omk::ModelBase, public omk::DataReaderListener, public omk::DataWriterListener {
public:
    LocalModel(const omk::TypeInfo& info, omk::DataWriter& w) : omk::ModelBase(info), writer(w) {}

    int onInitialize() override
    {
        ++commands;
        return 0;
    }
    int onCommandCallback(const OMKCommandData*) override
    {
        ++commands;
        return 0;
    }
    int onStepCallback(const OMKStepPara* para) override
    {
        if (counting.load() && received.load() > 0)
            ++steps;
        const int32_t round = static_cast<int32_t>(para->currentRound);
        // Once the model exits its outputs are closed: a step under way then gets 12.
        const int rc = writer.write(&round, sizeof(round));
        if (rc != OMK_RETCODE_OK && !(rc == OMK_RETCODE_ILLEGAL_OPERATION && !counting.load()))
            ++failures;
        return 0;
    }
    int onEventCallback(const char*, const void*, unsigned) override { return 0; }
    void onDataAvailable(omk::DataReader*, const void*, unsigned size) override
    {
        if (counting.load() && size == sizeof(int32_t))
            ++received;
    }

    omk::DataWriter& writer;
    std::atomic<int> commands{0};
    std::atomic<int> steps{0};
    std::atomic<int> received{0};
    std::atomic<int> failures{0};
    std::atomic<bool> counting{true};  // off while the model exits
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const omk::TypeInfo info = {"3f2504e0-4f89-11d3-9a0c-0305e82c3302", "CxxLocalModel", "a local C++ model", "1.0"};
    // Readers and writers outlive the model that keeps pointers to them.
    omk::DataReader reader(OMK_UUID_INT32);
    omk::DataWriter writer(OMK_UUID_INT32);
    LocalModel* model = new LocalModel(info, writer);
    model->setConfigFile(argv[1]);
    if (!model->registerInput("in", &reader, model) || !model->registerOutput("out", &writer, model) ||
        !model->join(0))
        return 4;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (model->received.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the measured second itself
    model->counting.store(false);
    model->exit(0);
    const int failures = model->failures.load() + (model->status() != OMK_MODEL_STATUS_EXITED) +
                         (model->localMode() ? 0 : 1) + (model->runningMode() == OMK_MODE_PASSIVE ? 0 : 1);
    std::printf("commands %d steps %d received %d exit 0\n", model->commands.load(), model->steps.load(),
                model->received.load());
    delete model;
    return failures;
}
