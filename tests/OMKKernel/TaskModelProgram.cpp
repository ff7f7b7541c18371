// A C++17 passive model driven by a task server, against the shared library
// alone: a model class with a reader "in" and a writer "out" of INT32, the
// events "go" and "task_end", joined to the task of ModelConfig.xml. It
// writes the round in every step and counts what its callbacks see; START
// waits until its reader and writer have matched their peers, so no step's
// sample goes into the void. "task_end" ends it. Writes "report.txt": init,
// commands, steps, samples, go, matches, ended.
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/OMKModelBase.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

class TaskModel : public omk::ModelBase, public omk::DataReaderListener, public omk::DataWriterListener {
public:
    TaskModel(const omk::TypeInfo& info, omk::DataWriter& w) : omk::ModelBase(info), writer(w) {}

    int onInitialize() override
    {
        ++init;
        return 0;
    }
    int onCommandCallback(const OMKCommandData* data) override
    {
        ++commands;
        if (data->command == OMK_COMMAND_START) {
            const auto by = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while ((readerMatched.load() <= 0 || writerMatched.load() <= 0) && std::chrono::steady_clock::now() < by)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    }
    int onStepCallback(const OMKStepPara* para) override
    {
        ++steps;
        const int32_t round = static_cast<int32_t>(para->currentRound);
        if (writer.write(&round, sizeof round) != OMK_RETCODE_OK)
            ++failures;
        return 0;
    }
    int onEventCallback(const char* name, const void*, unsigned) override
    {
        if (std::strcmp(name, "go") == 0)
            ++go;
        if (std::strcmp(name, "task_end") == 0) {
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
            cv.notify_all();
        }
        return 0;
    }
    void onDataAvailable(omk::DataReader*, const void*, unsigned size) override
    {
        if (size == sizeof(int32_t))
            ++samples;
    }
    void onSubscriptionMatched(omk::DataReader*, DDS::DataReader*, const OMKUuid&, bool matched) override
    {
        readerMatched += matched ? 1 : -1;
        matches += matched ? 1 : 0;
    }
    void onPublicationMatched(omk::DataWriter*, DDS::DataWriter*, const OMKUuid&, bool matched) override
    {
        writerMatched += matched ? 1 : -1;
        matches += matched ? 1 : 0;
    }

    omk::DataWriter& writer;
    std::atomic<int> init{0}, commands{0}, steps{0}, samples{0}, go{0}, failures{0};
    std::atomic<int> readerMatched{0}, writerMatched{0}, matches{0};
    std::mutex mutex;
    std::condition_variable cv;
    bool ended = false;
};

}  // namespace

int main()
{
    const omk::TypeInfo info = {"7c0de000-0000-4000-8000-0000000000cc", "CxxTaskModel", "a C++ model", "1.0"};
    omk::DataReader reader(OMK_UUID_INT32);
    omk::DataWriter writer(OMK_UUID_INT32);
    TaskModel* model = new TaskModel(info, writer);
    model->setConfigFile("ModelConfig.xml");
    model->setVersion("1.0");
    if (!model->registerInput("in", &reader, model) || !model->registerOutput("out", &writer, model) ||
        !model->registerReceivedEvent("go") || !model->registerReceivedEvent("task_end") || !model->join(0))
        return 4;
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(model->mutex);
        ended = model->cv.wait_for(lock, std::chrono::seconds(120), [&] { return model->ended; });
    }
    model->exit(0);
    {
        std::ofstream report("report.txt");
        report << "init " << model->init.load() << "\ncommands " << model->commands.load() << "\nsteps "
               << model->steps.load() << "\nsamples " << model->samples.load() << "\ngo " << model->go.load()
               << "\nmatches " << model->matches.load() << "\nended " << (ended ? 1 : 0)
               << "\nfailures " << model->failures.load() << "\n";
    }
    const int failures = model->failures.load();
    delete model;
    return ended && failures == 0 ? 0 : 1;
}
