// The adapters that hand commands, events, steps and data to a model, and
// the model function objects.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "KernelLogCapture.h"
#include "OMKKernel/Executor.h"
#include "OMKKernel/Function.h"
#include "OMKKernel/Luancher.h"
#include "OMKKernel/cpp/OMKModelBaseImp.h"

using kerneltest::Captured;
using kerneltest::LogCapture;

namespace {

// Drives the adapters with recording targets and checks what arrives, what comes back and what is
// logged. The model and the listener note their calls and can be told to throw. Tests call an
// adapter's callback directly to see plain forwarding, or go through deliver and deliverMatched to
// see an exception turned into a result or an error record. The remaining tests cover the external
// data and type identifiers kept by the function objects, and the adapters that cannot be built
// without a target.
const omk::TypeInfo kInfo = {"6f9619ff-8b86-d011-b42d-00c04fc964ff", "Model", "", "1"};

// Each callback returns its own number, 7 to 10, so a result tells which one was reached. Despite
// its name, throwNext stays set until a test clears it, and onCommandCallback ignores it.
struct RecordingModel : omk::ModelBase {
    RecordingModel() : omk::ModelBase(kInfo) {}
    int onInitialize() override
    {
        // Noted before the throw, so a call that fails is still in the list.
        calls.push_back("init");
        if (throwNext)
            throw std::runtime_error("init failed");
        return 7;
    }
    int onCommandCallback(const OMKCommandData* data) override
    {
        calls.push_back("command " + std::to_string(data->command));
        return 8;
    }
    int onStepCallback(const OMKStepPara* para) override
    {
        calls.push_back("step " + std::to_string(para->currentRound));
        if (throwNext)
            throw std::logic_error("step failed");
        return 9;
    }
    int onEventCallback(const char* name, const void*, unsigned length) override
    {
        calls.push_back(std::string("event ") + name + " " + std::to_string(length));
        // An int is no std::exception and carries no what() text, which leads to the fixed wording
        // expected in the log for the event callback.
        if (throwNext)
            throw 42;
        return 10;
    }
    std::vector<std::string> calls;
    bool throwNext = false;
};

// A plain function pointer carries no context, so what inputFunction receives is kept in globals.
// They outlive a test, so the counter has to be reset before it is compared.
const OMKMessageHead* g_head = nullptr;
const void* g_data = nullptr;
int g_inputCalls = 0;

void inputFunction(const OMKMessageHead* head, const void* data)
{
    g_head = head;
    g_data = data;
    ++g_inputCalls;
}

int commandFunction(const OMKCommandData* data)
{
    // Scaled so that the answer differs from the default 0: OMK_COMMAND_START is 2 and gives 200.
    return data->command * 100;
}

// Compares the full text, not a part of it, and also wants the error severity and the Framework
// category.
bool hasError(const std::vector<Captured>& records, const std::string& text)
{
    for (const auto& r : records) {
        if (r.severity == omklog::ERRR && r.category == "Framework" && r.text == text)
            return true;
    }
    return false;
}

}  // namespace

TEST(CallbackAdapter, NullTargetsAnswerWithTheirDefault)
{
    OMKCommandData command = {};
    command.command = OMK_COMMAND_START;
    struct Case {
        const char* what;
        std::function<int()> call;
        int result;
    };
    // With no target, a command answers 0 but an event answers 1. The last row shows that a set
    // function's own result is returned instead.
    const Case cases[] = {
        {"command function", [&] { return CCommandFunctionCallbacker(nullptr).onCommandCallback(&command); }, 0},
        {"command object", [&] { return CCommandObjectCallbacker(nullptr).onCommandCallback(&command); }, 0},
        {"event function", [] { return CEventFunctionCallbacker(nullptr).onEventCallback("e", "x", 1); }, 1},
        {"event object", [] { return CEventObjectCallbacker(nullptr).onEventCallback("e", "x", 1); }, 1},
        {"command function set", [&] { return CCommandFunctionCallbacker(commandFunction).onCommandCallback(&command); },
         OMK_COMMAND_START * 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.call(), c.result) << c.what;
}

TEST(CallbackAdapter, CommandObjectRoutesInitToOnInitializeAndTheRestToOnCommandCallback)
{
    RecordingModel model;
    CCommandObjectCallbacker adapter(&model);
    const int commands[] = {OMK_COMMAND_INIT, OMK_COMMAND_START, OMK_COMMAND_STOP, OMK_COMMAND_RELEASE};
    std::vector<int> results;
    for (int cmd : commands) {
        OMKCommandData data = {};
        data.command = cmd;
        results.push_back(adapter.onCommandCallback(&data));
    }
    // Only the init command yields 7 from onInitialize; it does not also reach onCommandCallback,
    // as the call list confirms.
    EXPECT_EQ(results, (std::vector<int>{7, 8, 8, 8}));
    EXPECT_EQ(model.calls, (std::vector<std::string>{"init", "command 2", "command 3", "command 8"}));
}

TEST(CallbackAdapter, EventAndStepObjectsReachTheModel)
{
    RecordingModel model;
    EXPECT_EQ(CEventObjectCallbacker(&model).onEventCallback("ev", "abc", 3), 10);
    OMKStepPara step = {5, 100, 500};
    CStepObjectCallbacker(&model).onStepCallback(&step);
    EXPECT_EQ(model.calls, (std::vector<std::string>{"event ev 3", "step 5"}));
}

TEST(CallbackAdapter, InputFunctionReceivesHeadAndDataWithoutLength)
{
    g_inputCalls = 0;
    OMKMessageHead head = {};
    const char sample[] = "sample";
    CReceiverFunctionCallbacker adapter(inputFunction);
    adapter.callback(&head, sample, sizeof(sample));
    EXPECT_EQ(g_inputCalls, 1);
    // Addresses are compared, not contents: the adapter must pass on the caller's own head and
    // data rather than copies.
    EXPECT_EQ(g_head, &head);
    EXPECT_EQ(g_data, sample);
    CReceiverFunctionCallbacker(nullptr).callback(&head, sample, sizeof(sample));  // nothing set: nothing called
    EXPECT_EQ(g_inputCalls, 1);
}

namespace {

// Serves as reader and writer listener at once, so both directions share one matches list. The
// sign holds the matched flag: id byte 3 gives 3 when matched and -3 when not, so tests need a
// first byte other than 0.
struct Listener : omk::DataReaderListener, omk::DataWriterListener {
    void onDataAvailable(omk::DataReader* reader, const void* data, unsigned size) override
    {
        seenReader = reader;
        seenData = data;
        seenSize = size;
        if (throwNext)
            throw std::runtime_error("listener failed");
    }
    void onSubscriptionMatched(omk::DataReader*, DDS::DataReader*, const OMKUuid& id, bool matched) override
    {
        matches.push_back(matched ? id.Data[0] : -id.Data[0]);
    }
    void onPublicationMatched(omk::DataWriter* writer, DDS::DataWriter*, const OMKUuid& id, bool matched) override
    {
        seenWriter = writer;
        matches.push_back(matched ? id.Data[0] : -id.Data[0]);
        if (throwNext)
            throw std::runtime_error("writer listener failed");
    }
    omk::DataReader* seenReader = nullptr;
    omk::DataWriter* seenWriter = nullptr;
    const void* seenData = nullptr;
    unsigned seenSize = 0;
    std::vector<int> matches;
    bool throwNext = false;
};

}  // namespace

TEST(CallbackAdapter, ClassAdaptersBindTheFunctionAndCallTheListener)
{
    // A reader made with a null type reports the void type's UUID.
    omk::DataReader reader(nullptr);
    EXPECT_STREQ(reader.getTypeUuid(), OMK_UUID_VOID);
    omk::DataWriter writer("6f9619ff-8b86-d011-b42d-00c04fc964ff");
    Listener listener;
    CReceiverClassCallbacker in(&reader, &listener);
    CSenderClassCallbacker out(&writer, &listener);
    // Made-up addresses that are only stored and compared; nothing here may dereference them.
    auto* receiver = reinterpret_cast<CReceiver*>(0x1000);
    auto* sender = reinterpret_cast<CSender*>(0x2000);
    in.setReceiver(receiver);
    out.setSender(sender);
    EXPECT_EQ((omk::getData<DataReaderImp>(&reader)->m_receiver.load()), receiver);
    EXPECT_EQ((omk::getData<DataWriterImp>(&writer)->m_sender.load()), sender);

    const int sample = 5;
    in.callback(nullptr, &sample, sizeof(sample));
    EXPECT_EQ(listener.seenReader, &reader);
    EXPECT_EQ(listener.seenData, &sample);
    EXPECT_EQ(listener.seenSize, sizeof(sample));
    OMKUuid id = {{3}};
    in.subscriptionMatched(nullptr, id, true);
    out.publicationMatched(nullptr, id, false);
    EXPECT_EQ(listener.seenWriter, &writer);
    EXPECT_EQ(listener.matches, (std::vector<int>{3, -3}));
}

TEST(CallbackAdapter, AnExceptionFromTheModelStopsWhereTheKernelCallsIt)
{
    // Has to exist before the first deliver call, since the records of all five failures are taken
    // together further down.
    LogCapture capture;
    RecordingModel model;
    model.throwNext = true;

    CCommandObjectCallbacker command(&model);
    OMKCommandData init = {};
    init.command = OMK_COMMAND_INIT;
    std::string error;
    EXPECT_EQ(command.deliver(&init, error), 1);
    EXPECT_EQ(error, "init failed");

    CEventObjectCallbacker event(&model);
    // Starts at 0 so that the 1 found afterwards must have been written by deliver.
    int result = 0;
    EXPECT_FALSE(event.deliver("ev", "x", 1, result));
    EXPECT_EQ(result, 1);

    CStepObjectCallbacker step(&model);
    OMKStepPara para = {1, 10, 10};
    step.deliver(&para);

    omk::DataReader reader("r");
    omk::DataWriter writer("w");
    Listener listener;
    listener.throwNext = true;
    CReceiverClassCallbacker in(&reader, &listener);
    in.deliver(nullptr, "d", 1);
    CSenderClassCallbacker out(&writer, &listener);
    OMKUuid id = {{1}};
    out.deliverMatched(nullptr, id, true);

    const auto records = capture.take();
    EXPECT_TRUE(hasError(records, "命令回调抛出异常：init failed"));
    EXPECT_TRUE(hasError(records, "事件回调抛出异常：非标准异常"));
    EXPECT_TRUE(hasError(records, "步进回调抛出异常：step failed"));
    EXPECT_TRUE(hasError(records, "数据接收回调抛出异常：listener failed"));
    EXPECT_TRUE(hasError(records, "发布匹配回调抛出异常：writer listener failed"));

    // Without an exception the results pass through unchanged.
    model.throwNext = false;
    // Still holds "init failed" from the first delivery; without clearing it, the empty check
    // below would fail even though deliver succeeded.
    error.clear();
    EXPECT_EQ(command.deliver(&init, error), 7);
    EXPECT_TRUE(error.empty());
    EXPECT_TRUE(event.deliver("ev", "x", 1, result));
    EXPECT_EQ(result, 10);
}

TEST(CallbackAdapter, ExternalDataIsSetReadWithItsSizeAndRemoved)
{
    CExecutor function;
    // A marker value: looking up an absent key must return null and leave the size untouched.
    unsigned size = 12345;
    EXPECT_EQ(function.externalData("absent", &size), nullptr);
    EXPECT_EQ(size, 12345u);
    function.externalData("key", "value");
    EXPECT_STREQ(function.externalData("key", &size), "value");
    // The size counts the characters without the terminating zero, although the value can still be
    // read as a C string.
    EXPECT_EQ(size, 5u);
    // The cast selects the reading overload, and a null size pointer asks for the value alone.
    EXPECT_STREQ(function.externalData("key", static_cast<unsigned*>(nullptr)), "value");
    // Setting an existing key replaces its value, and the size follows from 5 to 12.
    function.externalData("key", "longer value");
    EXPECT_STREQ(function.externalData("key", &size), "longer value");
    EXPECT_EQ(size, 12u);
    function.removeExternalData("key");
    // Removing a key that is already gone must be accepted quietly.
    function.removeExternalData("key");
    size = 7;
    EXPECT_EQ(function.externalData("key", &size), nullptr);
    EXPECT_EQ(size, 7u);
    CLuancher launcher;
    EXPECT_EQ(launcher.externalData("key", static_cast<unsigned*>(nullptr)), nullptr);
}

TEST(CallbackAdapter, TypeFunctionDecodesTheTypesUnicode)
{
    CTypeFunction function;
    TypeSupport ts;
    // Two hex digits make one byte, so the 32 digits fill all 16 bytes and the last pair, 0f,
    // gives 15 at index 15.
    ts.unicode = "000102030405060708090a0b0c0d0e0f";
    function.setTypeSupport(&ts);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(function.m_unicode[i], i);
    EXPECT_EQ(function.m_typeSupport, &ts);
    TypeSupport bad;
    // Only two bytes' worth of digits. The result must be all zero: neither the 01 of this text
    // nor the bytes decoded before may remain.
    bad.unicode = "0001";
    function.setTypeSupport(&bad);
    const unsigned char zero[16] = {};
    EXPECT_EQ(std::memcmp(function.m_unicode, zero, 16), 0);
    EXPECT_FALSE(CTypeFunction::LittleEndian);
    aub::UUID source;
    source.Data[15] = 9;
    function.setSource(source);
    EXPECT_EQ(function.m_source.Data[15], 9);
}

// Unlike the command and event adapters, these fail on construction already. EXPECT_DEATH runs
// each one in a child process and matches the condition's text against its error output. For the
// two class adapters only the listener is null here.
TEST(CallbackAdapterDeathTest, AdaptersThatNeedATargetRefuseNone)
{
    EXPECT_DEATH(CStepFunctionCallbacker(nullptr), "m_cb != nullptr");
    EXPECT_DEATH(CStepObjectCallbacker(nullptr), "m_cb != nullptr");
    omk::DataReader reader("r");
    EXPECT_DEATH(CReceiverClassCallbacker(&reader, nullptr), "reader != nullptr && listener != nullptr");
    omk::DataWriter writer("w");
    EXPECT_DEATH(CSenderClassCallbacker(&writer, nullptr), "writer != nullptr && listener != nullptr");
}
