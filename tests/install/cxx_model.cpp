// A C++17 model program built against an installed OMKKernel alone: a
// model class joins in local mode with the configuration given by
// --local=FILE (a reader and a writer of INT32 on one topic), steps for one
// second receiving its own output and prints the counts; then it runs a
// 10 ms user timer for one second and prints its count, links the C++ type code qnddsgen wrote for Position
// and round-trips one sample through it, and writes a builtin keyed string
// through the DDS C++ interface. Exits 0 when every step worked.
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/OMKModelBase.h"
#include "QNTelecom/QNTelecom.h"

#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "Position.h"
#include "PositionDataWriter.h"
#include "PositionTypeSupport.h"
#include "Publisher.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNDDSDataWriter.h"
#include "Topic.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <type_traits>

namespace {

// Counted up by the timer callback in runTimer. It sits at namespace scope because that callback
// captures nothing, and is atomic because the callback may run on another thread than the one that
// reads it.
std::atomic<int> g_ticks{0};

// Hands cond back so that callers can chain it. Later steps put the call to the left of "&& ok",
// so the check still runs and reports after an earlier failure.
bool check(bool cond, const char* what)
{
    if (!cond)
        std::fprintf(stderr, "cxx_model: failed: %s\n", what);
    return cond;
}

// One object is both the model and the listener of its reader and writer, which closes the loop: a
// step writes its round number, and the reader hands the same number back to onDataAvailable.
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
        // Narrowed to four bytes to fit the INT32 topic; onDataAvailable counts only samples of
        // that size.
        const int32_t round = static_cast<int32_t>(para->currentRound);
        if (counting.load())
            ++steps;
        writer.write(&round, sizeof round);
        return 0;
    }
    int onEventCallback(const char*, const void*, unsigned) override { return 0; }
    void onDataAvailable(omk::DataReader*, const void*, unsigned size) override
    {
        if (counting.load() && size == sizeof(int32_t))
            ++received;
    }

    // Borrowed from runLocal, which deletes the model before the writer goes out of scope.
    omk::DataWriter& writer;
    // commands sums onInitialize and onCommandCallback, whatever counting says; steps and received
    // grow only while counting is true.
    std::atomic<int> commands{0}, steps{0}, received{0};
    std::atomic<bool> counting{true};  // off while the model exits
};

bool runLocal(const char* config)
{
    const omk::TypeInfo info = {"00000000-0000-4000-8000-0000000000c2", "cxx_model", "", "1.0"};
    omk::DataReader reader(OMK_UUID_INT32);  // outlive the model that keeps them
    omk::DataWriter writer(OMK_UUID_INT32);
    LocalModel* model = new LocalModel(info, writer);
    model->setConfigFile(config);
    // The && chain registers both ends before joining and skips the join if either registration
    // fails.
    bool ok = check(model->registerInput("in", &reader, model) && model->registerOutput("out", &writer, model),
                    "reader and writer registered") &&
              check(model->join(0), "joined in local mode");
    if (ok)
        std::this_thread::sleep_for(std::chrono::seconds(1));  // the measured second itself
    // Cleared before exit, so that steps and samples arriving during the exit stay out of the
    // one-second figures.
    model->counting.store(false);
    model->exit(0);
    std::printf("cxx_model: local mode: %d commands, %d steps in 1 s, %d own samples back\n", model->commands.load(),
                model->steps.load(), model->received.load());
    // Commands must come to exactly 2, taken after exit so that those of the exit are included.
    // Steps and samples need only be above zero, as their number depends on timing.
    ok = check(model->commands.load() == 2 && model->steps.load() > 0 && model->received.load() > 0,
               "local steps") &&
         ok;
    delete model;
    return ok;
}

bool runTimer()
{
    // A 10 ms period gives about 100 ticks in the second, but one is enough to pass, so a loaded
    // machine does not fail the run.
    const OMKHandle timer = omkCreateTimer(
        10, 1 /* repeats */, [](int64_t, int64_t, int64_t, void*) { g_ticks.fetch_add(1); }, nullptr);
    if (!check(timer != OMK_INVALID_HANDLE, "timer created"))
        return false;
    omkStartTimer(timer);
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the measured period itself
    omkStopTimer(timer);
    omkDestroyTimer(timer);
    std::printf("cxx_model: timer ticks in 1 s: %d\n", g_ticks.load());
    return check(g_ticks.load() > 0, "timer ticked");
}

void fill(install_test::Position& p)
{
    // Comes before the assignments because the lines below write into label and marks; main pairs
    // it with PositionFinalize.
    install_test::PositionInitialize(&p);
    p.id = 9;
    p.x = 3.0;
    p.y = 4.5;
    std::strcpy(p.label, "south");
    // Length 1 with room for 8, so index 0 is the only element in use.
    p.marks.ensure_length(1, 8);
    p.marks[0] = 21;
}

// Serializes p into a buffer, then reads the same bytes into a second object and compares fields.
bool roundTrip(const install_test::Position& p)
{
    static QN_INT8 buffer[1024];
    CDRSerializer* w = CDRSerializerInitialWBuf(buffer, sizeof buffer, true);
    bool ok = check(install_test::PositionSerialize(&p, w) == 0, "serialize");
    // Bytes used are the buffer's size less the space left: with 960 of 1024 free, n is 64. It has
    // to be read before the serializer is destroyed on the next line.
    const DDS_ULong n = sizeof buffer - CDRSerializerGetBufferSpace(w);
    CDRSerializerDestoryBuffer(w);
    install_test::Position back;
    ok = check(install_test::PositionInitializeEx(&back, nullptr, true), "initialize") && ok;
    // Bounded by n, not by the whole buffer, so the reader sees only what was written.
    CDRDeserializer* r = CDRDeserializerInitialWBuf(buffer, n, true);
    ok = check(install_test::PositionDeserialize(&back, r, nullptr) == 0, "deserialize") && ok;
    CDRDeserializerDestoryBuffer(r);
    ok = check(back.id == 9 && back.y == 4.5 && std::strcmp(back.label, "south") == 0 && back.marks.length() == 1 &&
                   back.marks[0] == 21,
               "fields survive the round trip") &&
         ok;
    // Takes the same arguments as PositionInitializeEx above, so what that call set up is released
    // in the same way.
    install_test::PositionFinalizeEx(&back, nullptr, true);
    std::printf("cxx_model: round trip of %u bytes %s\n", static_cast<unsigned>(n), ok ? "ok" : "FAILED");
    return ok;
}

// Only a missing participant returns early. After that each entity is created only if the one
// before it exists, so any failure ends as a null writer, and the clean-up below still runs.
bool publish(DDS_DomainId_t domain)
{
    typedef DDS::QNDDSDataWriter<DDS_KeyedString> KeyedStringWriter;
    DDS::DomainParticipantFactory* factory = DDS::DomainParticipantFactory::get_instance();
    DDS::DomainParticipant* dp =
        factory ? factory->create_participant(domain, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE)
                : nullptr;
    if (!check(dp != nullptr, "participant created"))
        return false;
    DDS::Topic* topic = dp->create_topic_w_type_support("Position text", DDS::KeyedStringTypeSupport::get_instance(),
                                                        DDS::TOPIC_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    DDS::Publisher* pub =
        topic ? dp->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE) : nullptr;
    auto* writer = pub ? dynamic_cast<KeyedStringWriter*>(
                             pub->create_datawriter(topic, DDS::DATAWRITER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE))
                       : nullptr;
    bool ok = check(writer != nullptr, "writer created");
    if (writer) {
        // Writable arrays, since the sample holds plain char pointers; they stay in scope until
        // the write has returned.
        char key[] = "south";
        char value[] = "9 3.0 4.5";
        DDS_KeyedString sample;
        sample.key = key;
        sample.value = value;
        ok = check(writer->write(sample, DDS::HANDLE_NIL_NATIVE) == DDS_RETCODE_OK, "sample written") && ok;
    }
    // Contained entities go first, because DDS refuses to delete a participant that still has
    // some; the factory is finalized last.
    ok = check(dp->delete_contained_entities() == DDS_RETCODE_OK, "entities deleted") && ok;
    ok = check(factory->delete_participant(dp) == DDS_RETCODE_OK, "participant deleted") && ok;
    DDS::DomainParticipantFactory::finalize_instance();
    std::printf("cxx_model: participant on domain %d wrote 1 sample %s\n", static_cast<int>(domain),
                ok ? "ok" : "FAILED");
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    static_assert(std::is_polymorphic<omk::ModelBase>::value, "the model class has its callbacks");
    static_assert(std::is_same<omk::TypeInfo, OMKTypeInfo>::value, "C and C++ records are one");
    const char* local = nullptr;
    for (int i = 1; i < argc; ++i) {
        // The prefix is 8 characters long, so "--local=a.cfg" leaves "a.cfg". If the option is
        // repeated, the last one wins.
        if (std::strncmp(argv[i], "--local=", 8) == 0)
            local = argv[i] + 8;
    }
    // Linked, not called: starting telecom needs a task set-up.
    void (*volatile finalize)() = &TelecomFinalize;
    // The volatile pointer makes the compiler keep the reference to TelecomFinalize, so the link
    // really needs it. A UUID in text form has 32 hex digits and 4 dashes, hence 36.
    bool ok = check(finalize != nullptr && std::strlen(OMK_UUID_STRING) == 36, "kernel constants");
    // Without the option runLocal is skipped and the run fails, yet the later steps still execute,
    // since each stands to the left of "&& ok".
    ok = check(local != nullptr, "--local=FILE given") && runLocal(local) && ok;
    ok = runTimer() && ok;
    install_test::Position p;
    fill(p);
    // The type support registers its plugin either way.
    ok = check(install_test::PositionTypeSupport::get_instance() != nullptr, "type support") && ok;
    ok = roundTrip(p) && ok;
    ok = publish(32) && ok;
    install_test::PositionFinalize(&p);
    return ok ? 0 : 1;
}
