// omk_model_cpp: a passive model in C++. The runtime calls the model's
// callbacks for each command, step, sample and event; the program's main
// thread only joins and waits for the end.
//
// Every step it writes the round number to its output "out"; every sample
// of the other model arrives in onDataAvailable and is checked to follow the
// one before without a gap.
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/OMKModelBase.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

const char kName[] = "model_cpp";
const char kNeighbour[] = "model_c";
const auto kRunLimit = std::chrono::seconds(60);
const auto kMatchLimit = std::chrono::seconds(10);

using Clock = std::chrono::steady_clock;

const char* commandName(int32_t command)
{
    static const char* const names[] = {"INVALID", "INIT", "START", "STOP", "PAUSE",
                                        "RESUME", "RESET", "STEP", "RELEASE"};
    return command >= 0 && command < int32_t(sizeof names / sizeof names[0]) ? names[command] : "UNKNOWN";
}

class ExampleModel : public omk::ModelBase, public omk::DataReaderListener, public omk::DataWriterListener {
public:
    explicit ExampleModel(const omk::TypeInfo& info) : omk::ModelBase(info), reader(OMK_UUID_INT32), writer(OMK_UUID_INT32)
    {
    }

    bool setUp()
    {
        return registerInput("in", &reader, this) && registerOutput("out", &writer, this) &&
               registerReceivedEvent("task_end");
    }

    int onInitialize() override
    {
        std::printf("%s: command INIT: 0\n", kName);
        return 0;
    }

    int onCommandCallback(const OMKCommandData* data) override
    {
        int result = 0;
        // No step's sample may go into the void: START waits until the
        // input and the output have found their peers.
        if (data->command == OMK_COMMAND_START) {
            const auto by = Clock::now() + kMatchLimit;
            while ((readerPeers.load() <= 0 || writerPeers.load() <= 0) && Clock::now() < by)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            result = readerPeers.load() > 0 && writerPeers.load() > 0 ? 0 : 1;
        }
        std::printf("%s: command %s (no. %d): %d\n", kName, commandName(data->command), int(data->sequenceNo), result);
        return result;
    }

    int onStepCallback(const OMKStepPara* para) override
    {
        const int32_t round = int32_t(para->currentRound);
        const int64_t now = Clock::now().time_since_epoch().count();
        if (steps++ == 0)
            firstStep = now;
        lastStep = now;
        if (writer.write(&round, sizeof round) == OMK_RETCODE_OK)
            ++sent;
        if (steps <= 5 || round % 100 == 0)
            std::printf("%s: step %d at %lld ms: sent %d, last received %d from %s\n", kName, int(round),
                        static_cast<long long>(para->timestamp), int(round), int(last.load()), kNeighbour);
        return 0;
    }

    void onDataAvailable(omk::DataReader*, const void* data, unsigned size) override
    {
        if (size != sizeof(int32_t))
            return;
        int32_t value;
        std::memcpy(&value, data, sizeof value);
        if (value != last.load() + 1)
            ++gaps;
        last = value;
        ++received;
    }

    void onSubscriptionMatched(omk::DataReader*, DDS::DataReader*, const OMKUuid&, bool matched) override
    {
        readerPeers += matched ? 1 : -1;
    }

    void onPublicationMatched(omk::DataWriter*, DDS::DataWriter*, const OMKUuid&, bool matched) override
    {
        writerPeers += matched ? 1 : -1;
    }

    int onEventCallback(const char* name, const void*, unsigned) override
    {
        if (std::strcmp(name, "task_end") == 0) {
            std::printf("%s: event task_end\n", kName);
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
            endedCv.notify_all();
        }
        return 0;
    }

    // Waits for the end event; false when it did not come in time.
    bool waitForEnd()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return endedCv.wait_for(lock, kRunLimit, [this] { return ended; });
    }

    void printSummary() const
    {
        const double seconds = std::chrono::duration<double>(Clock::duration(lastStep - firstStep)).count();
        const long n = steps.load();
        std::printf("%s: %ld steps, %ld sent, %ld received, %ld gaps, %.0f steps/s\n", kName, n, sent.load(),
                    received.load(), gaps.load(), n > 1 && seconds > 0 ? double(n - 1) / seconds : 0.0);
    }

    bool allWell() const { return gaps.load() == 0 && sent.load() == steps.load(); }

private:
    // The reader, the writer and this listener must outlive the model object.
    omk::DataReader reader;
    omk::DataWriter writer;
    std::atomic<long> steps{0}, sent{0}, received{0}, gaps{0};
    std::atomic<int32_t> last{0};
    std::atomic<int> readerPeers{0}, writerPeers{0};
    std::atomic<int64_t> firstStep{0}, lastStep{0};  // steady clock ticks
    std::mutex mutex;
    std::condition_variable endedCv;
    bool ended = false;
};

}  // namespace

int main()
{
    // Line by line, also into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const omk::TypeInfo info = {"7c0de000-0000-4000-8000-0000000000e2", "ExampleModelCpp", "the C++ example model",
                                "1.0"};
    ExampleModel model(info);
    model.setConfigFile("ModelConfig.xml");
    model.setVersion("1.0");
    if (!model.setUp()) {
        std::fprintf(stderr, "%s: input, output or event refused\n", kName);
        return 1;
    }
    if (!model.join(0)) {
        std::fprintf(stderr, "%s: join failed\n", kName);
        return 1;
    }
    std::printf("%s: joined the task, passive\n", kName);
    const bool ended = model.waitForEnd();
    model.exit(0);
    model.printSummary();
    if (!ended)
        std::fprintf(stderr, "%s: no task_end within %lld s\n", kName, static_cast<long long>(kRunLimit.count()));
    return ended && model.allWell() ? 0 : 1;
}
