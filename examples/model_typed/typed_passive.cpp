// typed_passive: a passive model of the C++ interface whose input and
// output carry the qnddsgen type install_test::Position. The kernel calls
// it for each command, step, sample, match and event; it answers START once
// its input and output have found their peers, each step writes a Position
// of the round, and each sample of the neighbour is checked to be the round
// after the one before, every field intact.
//
// Exits 0 when every step sent its sample, every sample received was
// intact and followed the one before, and the task ended with "task_end".
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/OMKModelBase.h"

#include "Position.h"
#include "PositionBinding.h"
#include "PositionSamples.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

const char kName[] = "typed_passive";
const char kNeighbour[] = "typed_active";
const auto kRunLimit = std::chrono::seconds(60);
const auto kMatchLimit = std::chrono::seconds(4);  // within the stand-in's 5 s for an answer
using Clock = std::chrono::steady_clock;

class TypedModel : public omk::ModelBase, public omk::DataReaderListener, public omk::DataWriterListener {
public:
    explicit TypedModel(const omk::TypeInfo& info)
        : omk::ModelBase(info), reader(POSITION_TYPE_UUID), writer(POSITION_TYPE_UUID)
    {
        install_test::PositionInitialize(&mine);
    }
    ~TypedModel() override { install_test::PositionFinalize(&mine); }

    // The type first, then its DDS binding, then the reader and writer of it.
    bool setUp()
    {
        return registerTypeSupport(positionTypeSupport()) &&
               registerDDSTypeSupport(POSITION_TYPE_UUID, positionDDSTypeSupport()) &&
               registerInput("in", &reader, this) && registerOutput("out", &writer, this) &&
               registerReceivedEvent("task_end");
    }

    int onInitialize() override { return 0; }

    // A sample written before its reader matched the writer is lost: START
    // is answered, and the clock runs, once the input and the output have
    // found their peers.
    int onCommandCallback(const OMKCommandData* data) override
    {
        if (data->command != OMK_COMMAND_START)
            return 0;
        const auto by = Clock::now() + kMatchLimit;
        while ((readerPeers.load() <= 0 || writerPeers.load() <= 0) && Clock::now() < by)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return readerPeers.load() > 0 && writerPeers.load() > 0 ? 0 : 1;
    }

    void onSubscriptionMatched(omk::DataReader*, DDS::DataReader*, const OMKUuid&, bool matched) override
    {
        readerPeers += matched ? 1 : -1;
    }

    void onPublicationMatched(omk::DataWriter*, DDS::DataWriter*, const OMKUuid&, bool matched) override
    {
        writerPeers += matched ? 1 : -1;
    }

    // On the stepper's thread; the next step waits for its return.
    int onStepCallback(const OMKStepPara* para) override
    {
        const int32_t round = static_cast<int32_t>(para->currentRound);
        ++steps;
        fillPosition(mine, round, kName);
        if (writer.write(&mine, sizeof mine) == OMK_RETCODE_OK)
            ++sent;
        return 0;
    }

    // On a DDS receive thread; the sample is the kernel's until the return.
    void onDataAvailable(omk::DataReader*, const void* data, unsigned size) override
    {
        if (size != sizeof(install_test::Position))
            return;
        const auto& p = *static_cast<const install_test::Position*>(data);
        if (isPosition(p, last.load() + 1, kNeighbour))
            ++received;
        else
            ++bad;
        last = p.id;
    }

    int onEventCallback(const char* name, const void*, unsigned) override
    {
        if (std::strcmp(name, "task_end") == 0) {
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
            endedCv.notify_all();
        }
        return 0;
    }

    bool waitForEnd()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return endedCv.wait_for(lock, kRunLimit, [this] { return ended; });
    }

    bool allWell() const
    {
        std::printf("%s: %ld steps, %ld sent, %ld received intact, %ld not\n", kName, steps.load(), sent.load(),
                    received.load(), bad.load());
        return steps.load() > 0 && sent.load() == steps.load() && received.load() == steps.load() && bad.load() == 0;
    }

private:
    // The reader, the writer and this listener outlive the model's use of them.
    omk::DataReader reader;
    omk::DataWriter writer;
    install_test::Position mine;  // written on the stepper's thread only
    std::atomic<long> steps{0}, sent{0}, received{0}, bad{0};
    std::atomic<int32_t> last{0};
    std::atomic<int> readerPeers{0}, writerPeers{0};
    std::mutex mutex;
    std::condition_variable endedCv;
    bool ended = false;
};

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const omk::TypeInfo info = {"7c0de000-0000-4000-8000-0000000000f2", "TypedPassive", "a passive typed model",
                                "1.0"};
    TypedModel model(info);
    model.setConfigFile("ModelConfig.xml");
    model.setVersion("1.0");
    if (!model.setUp()) {
        std::fprintf(stderr, "%s: type, input, output or event refused\n", kName);
        return 1;
    }
    if (!model.join(0)) {
        std::fprintf(stderr, "%s: join failed\n", kName);
        return 1;
    }
    std::printf("%s: joined the task, passive\n", kName);
    const bool ended = model.waitForEnd();
    model.exit(0);
    if (!ended)
        std::fprintf(stderr, "%s: no task_end\n", kName);
    return model.allWell() && ended ? 0 : 1;
}
