// What a model registers before it joins, and how each refusal is logged.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "OMKKernel/BaseTypeSupport.h"
#include "OMKKernel/Receiver.h"
#include "OMKKernel/Sender.h"
#include "OMKKernel/cpp/OMKModelBaseImp.h"

using kerneltest::Captured;
using modeltest::kPositionUuid;
using modeltest::kVelocityUuid;
using modeltest::ModelFixture;

namespace {

void inputCallback(const OMKMessageHead*, const void*) {}
void timerCallback(int64_t, int64_t, int64_t) {}
int commandCallback(const OMKCommandData*) { return 0; }
int eventCallback(const char*, const void*, uint32_t) { return 0; }
void stepCallback(const OMKStepPara*) {}
int fakeWrite(DDS::DataWriter*, const void*, uint32_t, const OMKUuid*, const OMKTimeval*) { return 0; }

Captured warn(const std::string& text) { return {omklog::WARN, "Framework", text}; }
Captured error(const std::string& text) { return {omklog::ERRR, "Framework", text}; }

struct Refusal {
    const char* what;
    std::function<int64_t()> call;
    int64_t result;
    Captured logged;
};

const int64_t kInvalid = reinterpret_cast<int64_t>(OMK_INVALID_HANDLE);

int64_t asInt(OMKHandle h) { return reinterpret_cast<int64_t>(h); }

class ModelRegistration : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        position = modeltest::testType(kPositionUuid, "Position", "0123456789abcdef0123456789abcdef", "pos");
        velocity = modeltest::testType(kVelocityUuid, "Velocity", "fedcba98");
        ASSERT_TRUE(model->registerTypeSupport(&position));
        records();
    }

    void expectRefusals(const std::vector<Refusal>& cases)
    {
        for (const Refusal& c : cases) {
            EXPECT_EQ(c.call(), c.result) << c.what;
            EXPECT_EQ(records(), std::vector<Captured>{c.logged}) << c.what;
        }
    }

    OMKTypeSupport position;
    OMKTypeSupport velocity;
    int32_t gain = 0;
    char small[2] = {};
};

}  // namespace

TEST_F(ModelRegistration, RefusalsBeforeJoin)
{
    const OMKDDSTypeSupport binding = {nullptr, fakeWrite, nullptr};
    OMKTypeSupport builtinUuid = modeltest::testType(OMK_UUID_INT32, "MyInt");
    OMKTypeSupport builtinName = modeltest::testType(kVelocityUuid, "int32");
    OMKTypeSupport sameName = modeltest::testType(kVelocityUuid, "Position");
    OMKTypeSupport sameUuid = modeltest::testType(kPositionUuid, "Other");
    int32_t value = 0;
    const std::vector<Refusal> cases = {
        {"design null", [&] { return int64_t(model->registerDesign(nullptr, 4)); }, 0, warn("输入的设计内容参数无效")},
        {"design empty", [&] { return int64_t(model->registerDesign(reinterpret_cast<const unsigned char*>("x"), 0)); },
         0, warn("输入的设计内容参数无效")},
        {"type with a builtin UUID", [&] { return int64_t(model->registerTypeSupport(&builtinUuid)); }, 0,
         warn("注册类型支持对象MyInt错误，UUID重复")},
        {"type with a builtin name", [&] { return int64_t(model->registerTypeSupport(&builtinName)); }, 0,
         warn("注册类型支持对象int32错误，名称重复")},
        {"type with a known UUID", [&] { return int64_t(model->registerTypeSupport(&sameUuid)); }, 0,
         warn("注册类型支持对象Other错误，UUID重复")},
        {"type with a known name", [&] { return int64_t(model->registerTypeSupport(&sameName)); }, 0,
         warn("注册类型支持对象Position错误，名称重复")},
        {"binding without UUID", [&] { return int64_t(model->registerDDSTypeSupport("", &binding)); }, 0,
         warn("不能注册类型的DDS支持，未指定类型UUID")},
        {"binding without data", [&] { return int64_t(model->registerDDSTypeSupport(kPositionUuid, nullptr)); }, 0,
         warn(std::string("不能注册类型的DDS支持，无支持数据，类型UUID = ") + kPositionUuid)},
        {"binding of a builtin type", [&] { return int64_t(model->registerDDSTypeSupport(OMK_UUID_INT32, &binding)); },
         0, warn(std::string("不能注册类型的DDS支持，未找到已注册的类型，类型UUID = ") + OMK_UUID_INT32)},
        {"property without name", [&] { return int64_t(model->registerProperty("", OMK_UUID_INT32, &value, 4)); }, 3,
         warn("不能注册对象属性，属性名称为空！")},
        {"property without type", [&] { return int64_t(model->registerProperty("p", nullptr, &value, 4)); }, 3,
         warn("不能注册对象属性p，类型UUID为空！")},
        {"property without buffer", [&] { return int64_t(model->registerProperty("p", OMK_UUID_INT32, nullptr, 4)); },
         3, warn("不能注册对象属性p，缓存区地址或者空间尺寸非法！")},
        {"property of size 0", [&] { return int64_t(model->registerProperty("p", OMK_UUID_INT32, &value, 0)); }, 3,
         warn("不能注册对象属性p，缓存区地址或者空间尺寸非法！")},
        {"property smaller than its type",
         [&] { return int64_t(model->registerProperty("p", OMK_UUID_INT32, small, sizeof small)); }, 3,
         warn("不能注册对象属性p，缓存区地址或者空间尺寸非法！")},
        {"property of an unknown type", [&] { return int64_t(model->registerProperty("p", "nope", &value, 4)); }, 3,
         warn("不能注册对象属性p，查找类型支持对象失败！")},
        {"received event without name", [&] { return int64_t(model->registerReceivedEvent(nullptr)); }, 0,
         warn("注册接收的事件的名称为空。")},
        {"input without name", [&] { return asInt(model->registerInputFunction("", OMK_UUID_INT32, inputCallback)); },
         kInvalid, warn("注册输入函数的名称为空。")},
        {"input of an unknown type", [&] { return asInt(model->registerInputFunction("i", "nope", nullptr)); },
         kInvalid, error("输入函数i未找到已注册的数据类型属性")},
        {"input of no type", [&] { return asInt(model->registerInputFunction("i", static_cast<const char*>(nullptr), nullptr)); }, kInvalid,
         error("输入函数i未找到已注册的数据类型属性")},
        {"C++ input without reader",
         [&] { return int64_t(model->registerInputFunction("i", static_cast<omk::DataReader*>(nullptr), nullptr)); }, 0,
         warn("注册输入函数i失败，读对象或者监听器为空")},
        {"C++ input without name",
         [&] {
             return int64_t(model->registerInputFunction(nullptr, static_cast<omk::DataReader*>(nullptr), nullptr));
         },
         0, warn("注册输入函数的名称为空。")},
        {"output without name", [&] { return asInt(model->registerOutputFunction(nullptr, OMK_UUID_INT32)); },
         kInvalid, warn("注册输出函数的名称为空。")},
        {"output of an unknown type", [&] { return asInt(model->registerOutputFunction("o", "nope")); }, kInvalid,
         error("输出函数o未找到已注册的数据类型属性")},
        {"C++ output without writer",
         [&] { return int64_t(model->registerOutputFunction("o", static_cast<omk::DataWriter*>(nullptr), nullptr)); },
         0, warn("注册输出函数o失败，写对象或者监听器为空")},
        {"timer without name", [&] { return int64_t(model->registerTimerFunction("", timerCallback)); }, 0,
         warn("注册被管理定时器函数的名称为空。")},
    };
    expectRefusals(cases);
    const aub::ModelEntity& e = model->entity();
    EXPECT_EQ(e.types.size(), 1u);
    EXPECT_TRUE(e.properties.empty() && e.inputs.empty() && e.outputs.empty() && e.timers.empty());
    EXPECT_TRUE(e.design.empty() && e.events.empty());
    EXPECT_TRUE(handle->pointer->m_childs.empty());
}

TEST_F(ModelRegistration, RefusalsWhileRunning)
{
    const OMKDDSTypeSupport binding = {nullptr, fakeWrite, nullptr};
    const unsigned char design[] = {1, 2, 3};
    int32_t value = 0;
    CModelTestAccess::setRunning(*model, true);
    const std::vector<Refusal> cases = {
        {"design", [&] { return int64_t(model->registerDesign(design, 3)); }, 0, warn("已运行，不能设置设计内容")},
        {"type", [&] { return int64_t(model->registerTypeSupport(&velocity)); }, 0,
         warn("已运行，不能注册类型支持Velocity")},
        {"binding", [&] { return int64_t(model->registerDDSTypeSupport(kPositionUuid, &binding)); }, 0,
         warn(std::string("不能注册类型的DDS支持，已运行，类型UUID = ") + kPositionUuid)},
        {"property", [&] { return int64_t(model->registerProperty("p", OMK_UUID_INT32, &value, 4)); }, 2,
         warn("已运行，不能注册属性p")},
        {"command callback",
         [&] {
             model->registerCommandCallback(commandCallback);
             return int64_t(0);
         },
         0, warn("已运行，不能注册命令接收回调")},
        {"event callback",
         [&] {
             model->registerEventCallback(eventCallback);
             return int64_t(0);
         },
         0, warn("已运行，不能注册事件接收回调")},
        {"step callback",
         [&] {
             model->registerStepCallback(stepCallback);
             return int64_t(0);
         },
         0, warn("已运行，不能注册步进函数")},
        {"step wait",
         [&] {
             model->setStepWait(true);
             return int64_t(0);
         },
         0, warn("已运行，不能设置步进等待")},
        {"received event", [&] { return int64_t(model->registerReceivedEvent("e")); }, 0,
         warn("已运行，不能注册接收的事件e")},
        {"input", [&] { return asInt(model->registerInputFunction("i", OMK_UUID_INT32, nullptr)); }, kInvalid,
         warn("已运行，不能注册输入函数i")},
        {"output", [&] { return asInt(model->registerOutputFunction("o", OMK_UUID_INT32)); }, kInvalid,
         warn("已运行，不能注册输出函数o")},
        {"timer", [&] { return int64_t(model->registerTimerFunction("t", timerCallback)); }, 0,
         warn("已运行，不能注册被管理定时器函数t")},
    };
    expectRefusals(cases);
    CModelTestAccess::setRunning(*model, false);
    const aub::ModelEntity& e = model->entity();
    EXPECT_EQ(e.types.size(), 1u);
    EXPECT_TRUE(e.properties.empty() && e.inputs.empty() && e.outputs.empty() && e.timers.empty());
    EXPECT_TRUE(handle->pointer->m_childs.empty());
}

TEST_F(ModelRegistration, EntityListsFollowRegistrationOrder)
{
    int32_t a = 0;
    int32_t b = 0;
    ASSERT_TRUE(model->registerTypeSupport(&velocity));
    EXPECT_EQ(model->registerProperty("beta", OMK_UUID_INT32, &b, 4), OMK_RETCODE_OK);
    EXPECT_EQ(model->registerProperty("alpha", kPositionUuid, &a, 4), OMK_RETCODE_BAD_PARAMETER);
    char pos[16];
    EXPECT_EQ(model->registerProperty("alpha", kPositionUuid, pos, sizeof pos), OMK_RETCODE_OK);
    EXPECT_TRUE(model->registerReceivedEvent("zeta"));
    EXPECT_TRUE(model->registerReceivedEvent("eta"));
    EXPECT_TRUE(model->registerReceivedEvent("zeta"));
    OMKHandle in2 = model->registerInputFunction("z_in", kVelocityUuid, inputCallback);
    OMKHandle in1 = model->registerInputFunction("a_in", OMK_UUID_INT32, nullptr);
    OMKHandle out1 = model->registerOutputFunction("out", kPositionUuid);
    EXPECT_TRUE(model->registerTimerFunction("t2", timerCallback));
    EXPECT_TRUE(model->registerTimerFunction("t1", nullptr));
    EXPECT_TRUE(model->registerTimerFunction("t2", nullptr));
    ASSERT_NE(in1, OMK_INVALID_HANDLE);
    ASSERT_NE(in2, OMK_INVALID_HANDLE);
    ASSERT_NE(out1, OMK_INVALID_HANDLE);

    const aub::ModelEntity& e = model->entity();
    ASSERT_EQ(e.types.size(), 2u);
    EXPECT_EQ(e.types[0].name, "Position");
    EXPECT_EQ(e.types[0].uuid, kPositionUuid);
    EXPECT_EQ(e.types[0].note, "test type");
    EXPECT_EQ(e.types[0].designVersion, "2.1");
    EXPECT_EQ(e.types[0].alias, "pos");
    EXPECT_EQ(e.types[0].unicode, "0123456789abcdef");
    EXPECT_EQ(e.types[1].name, "Velocity");
    EXPECT_EQ(e.types[1].unicode, "fedcba98");
    EXPECT_EQ(e.types[1].alias, "");
    ASSERT_EQ(e.properties.size(), 2u);
    EXPECT_EQ(e.properties[0].name, "beta");
    EXPECT_EQ(e.properties[0].typeUuid, OMK_UUID_INT32);
    EXPECT_EQ(e.properties[1].name, "alpha");
    EXPECT_EQ(e.events, (std::vector<std::string>{"zeta", "eta", "zeta"}));
    ASSERT_EQ(e.inputs.size(), 2u);
    EXPECT_EQ(e.inputs[0].name, "z_in");
    EXPECT_EQ(e.inputs[0].typeUuid, kVelocityUuid);
    EXPECT_EQ(e.inputs[1].name, "a_in");
    ASSERT_EQ(e.outputs.size(), 1u);
    EXPECT_EQ(e.outputs[0].typeUuid, kPositionUuid);
    EXPECT_EQ(e.timers, (std::vector<std::string>{"t2", "t1", "t2"}));

    // Every child handle names the model's handle as its parent.
    const std::vector<OMKHandle>& children = handle->pointer->m_childs;
    ASSERT_EQ(children.size(), 6u);
    for (OMKHandle child : children) {
        EXPECT_EQ(handle_object(child)->m_parentHandle, handle);
        EXPECT_EQ(handle_object(child)->parent(), model);
    }
    EXPECT_EQ(static_cast<HandleWrapper*>(in1)->type, HandleWrapper::Input);
    EXPECT_EQ(static_cast<HandleWrapper*>(out1)->type, HandleWrapper::Output);
    EXPECT_EQ(static_cast<HandleWrapper*>(children[3])->type, HandleWrapper::Timer);
    EXPECT_EQ(handle_object(in1)->name(), "a_in");
    CReceiver* receiver = handle_cast<CReceiver>(in1);
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->m_cb, nullptr);
    EXPECT_EQ(receiver->m_typeSupport, &baseTypeSupports.at(OMK_UUID_INT32));
    EXPECT_NE(handle_cast<CReceiver>(in2)->m_cb, nullptr);
    EXPECT_EQ(handle_cast<CSender>(out1)->m_typeSupport, model->findTypeSupport(kPositionUuid));
    EXPECT_EQ(handle_cast<CTimer>(children[3])->m_cb, timerCallback);
}

TEST_F(ModelRegistration, RegistrationsAreLogged)
{
    int32_t v = 0;
    ASSERT_TRUE(model->registerTypeSupport(&velocity));
    ASSERT_EQ(model->registerProperty("gain", OMK_UUID_INT32, &v, 4), OMK_RETCODE_OK);
    ASSERT_NE(model->registerInputFunction("in", OMK_UUID_INT32, nullptr), OMK_INVALID_HANDLE);
    ASSERT_NE(model->registerOutputFunction("out", kVelocityUuid), OMK_INVALID_HANDLE);
    ASSERT_TRUE(model->registerReceivedEvent("alarm"));
    model->registerCommandCallback(commandCallback);
    model->registerEventCallback(eventCallback);
    model->registerStepCallback(stepCallback);
    model->registerStepCallback(static_cast<OMKStepCallback>(nullptr));
    model->setStepWait(false);
    const std::vector<Captured> expected = {
        {omklog::INFO, "Framework", "注册类型支持对象Velocity完成"},
        {omklog::INFO, "Framework", "注册属性对象gain完成，类型int32"},
        {omklog::INFO, "Framework", "注册输入函数in完成，类型int32"},
        {omklog::INFO, "Framework", "注册输出函数out完成，类型Velocity"},
        {omklog::INFO, "Framework", "注册接收的事件alarm完成"},
        {omklog::INFO, "Framework", "注册命令回调函数完成"},
        {omklog::INFO, "Framework", "注册事件回调函数完成"},
        {omklog::INFO, "Framework", "注册步进回调函数完成"},
        {omklog::INFO, "Framework", "设置步进等待false"},
    };
    EXPECT_EQ(records(), expected);
}

TEST_F(ModelRegistration, DuplicatesOfInputsOutputsAndProperties)
{
    int32_t v = 0;
    ASSERT_EQ(model->registerProperty("gain", OMK_UUID_INT32, &v, 4), OMK_RETCODE_OK);
    ASSERT_NE(model->registerInputFunction("in", OMK_UUID_INT32, nullptr), OMK_INVALID_HANDLE);
    ASSERT_NE(model->registerOutputFunction("out", OMK_UUID_INT32), OMK_INVALID_HANDLE);
    records();
    const std::vector<Refusal> cases = {
        {"property", [&] { return int64_t(model->registerProperty("gain", OMK_UUID_INT32, &v, 4)); }, 14,
         warn("不能注册对象属性gain，其已注册！")},
        {"input", [&] { return asInt(model->registerInputFunction("in", kPositionUuid, inputCallback)); }, kInvalid,
         error("输入函数in已注册")},
        {"output", [&] { return asInt(model->registerOutputFunction("out", OMK_UUID_INT32)); }, kInvalid,
         error("输出函数out已注册")},
    };
    expectRefusals(cases);
    EXPECT_EQ(model->entity().inputs.size(), 1u);
    EXPECT_EQ(model->entity().outputs.size(), 1u);
    EXPECT_EQ(handle->pointer->m_childs.size(), 2u);
}

TEST_F(ModelRegistration, QueryProperty)
{
    int32_t gain = 5;
    ASSERT_EQ(model->registerProperty("gain", OMK_UUID_INT32, &gain, 4), OMK_RETCODE_OK);
    records();
    struct Case {
        const char* name;
        const char* type;
        bool withPointer;
        int result;
        unsigned length;
        bool pointerSet;
    };
    const Case cases[] = {
        {"gain", OMK_UUID_INT32, true, OMK_RETCODE_OK, 4, true},
        {"gain", nullptr, true, OMK_RETCODE_OK, 4, true},
        {"gain", "", true, OMK_RETCODE_OK, 4, true},
        {"gain", OMK_UUID_INT64, true, OMK_RETCODE_INCONSISTENT, 0, false},
        {"loss", nullptr, true, OMK_RETCODE_NOT_EXISTS, 0, false},
        {"", nullptr, true, OMK_RETCODE_BAD_PARAMETER, 99, false},
        {"gain", nullptr, false, OMK_RETCODE_BAD_PARAMETER, 99, false},
    };
    void* const untouched = reinterpret_cast<void*>(0x1234);
    for (const Case& c : cases) {
        void* pointer = untouched;
        unsigned length = 99;
        EXPECT_EQ(model->queryProperty("any", c.name, c.type, c.withPointer ? &pointer : nullptr, &length), c.result)
            << c.name << " " << (c.type ? c.type : "null");
        EXPECT_EQ(length, c.length) << c.name;
        EXPECT_EQ(pointer, c.pointerSet ? static_cast<void*>(&gain) : untouched) << c.name;
    }
    void* pointer = nullptr;
    EXPECT_EQ(model->queryProperty(nullptr, "gain", nullptr, &pointer, nullptr), OMK_RETCODE_OK);
    // Nothing is refused while running.
    CModelTestAccess::setRunning(*model, true);
    EXPECT_EQ(model->queryProperty(nullptr, "gain", nullptr, &pointer, nullptr), OMK_RETCODE_OK);
    CModelTestAccess::setRunning(*model, false);
    EXPECT_TRUE(records().empty());
}

TEST_F(ModelRegistration, DdsBindingOnlyForTheModelsOwnTypes)
{
    const OMKDDSTypeSupport first = {nullptr, fakeWrite, nullptr};
    const OMKDDSTypeSupport second = {nullptr, nullptr, nullptr};
    EXPECT_TRUE(model->registerDDSTypeSupport(kPositionUuid, &first));
    EXPECT_EQ(model->findTypeSupport(kPositionUuid)->ddsSupport.ddsDataWrite, fakeWrite);
    const std::vector<Captured> bound = {{omklog::INFO, "Framework", "注册类型Position的DDS支持完成"}};
    EXPECT_EQ(records(), bound);
    EXPECT_TRUE(model->registerDDSTypeSupport(kPositionUuid, &second));
    EXPECT_EQ(model->findTypeSupport(kPositionUuid)->ddsSupport.ddsDataWrite, nullptr);
    EXPECT_EQ(model->findTypeSupport(OMK_UUID_INT32), nullptr);
    EXPECT_NE(baseTypeSupports.at(OMK_UUID_INT32).ddsSupport.ddsDataWrite, nullptr);
}

TEST_F(ModelRegistration, Lookups)
{
    EXPECT_EQ(model->findTypeSupportByUuid(OMK_UUID_STRING), &baseTypeSupports.at(OMK_UUID_STRING));
    EXPECT_EQ(model->findTypeSupportByUuid(kPositionUuid), model->findTypeSupport(kPositionUuid));
    EXPECT_EQ(model->findTypeSupportByUuid(kVelocityUuid), nullptr);
    EXPECT_EQ(model->findTypeSupportByName("real64"), &baseTypeSupports.at(OMK_UUID_REAL64));
    EXPECT_EQ(model->findTypeSupportByName("Position"), model->findTypeSupport(kPositionUuid));
    EXPECT_EQ(model->findTypeSupportByName("Velocity"), nullptr);
    EXPECT_EQ(model->findProperty("gain"), nullptr);
    EXPECT_EQ(model->findTypeSupport(kPositionUuid)->size, 16u);
    EXPECT_EQ(model->findTypeSupport(kPositionUuid)->unicode, "0123456789abcdef0123456789abcdef");
}

TEST_F(ModelRegistration, DesignKeepsEveryByte)
{
    const unsigned char design[] = {0, 0, 0, 3, 0xff, 0, 7};
    EXPECT_TRUE(model->registerDesign(design, sizeof design));
    EXPECT_EQ(model->entity().design, std::string(reinterpret_cast<const char*>(design), sizeof design));
    EXPECT_TRUE(records().empty());
}

TEST_F(ModelRegistration, TriggersAreNeverAccepted)
{
    EXPECT_FALSE(model->registerTriggerFunction("t", OMK_TRIGGER_TYPE_STEP, OMK_TRIGGER_WHEN_AFTER, "x > 1", nullptr));
    EXPECT_FALSE(model->registerTriggerFunction(nullptr, OMK_TRIGGER_TYPE_UNKNOWN, OMK_TRIGGER_WHEN_BEFORE, nullptr,
                                                nullptr));
}

TEST_F(ModelRegistration, CxxReaderAndWriterAreBoundToTheirInputAndOutput)
{
    omk::DataReader reader(kPositionUuid);
    omk::DataWriter writer(OMK_UUID_REAL64);
    omk::DataReaderListener readerListener;
    omk::DataWriterListener writerListener;
    EXPECT_TRUE(model->registerInputFunction("cpp_in", &reader, &readerListener));
    EXPECT_TRUE(model->registerOutputFunction("cpp_out", &writer, &writerListener));
    // A second of each name is refused; the adapters made for it go.
    EXPECT_FALSE(model->registerInputFunction("cpp_in", &reader, &readerListener));
    EXPECT_FALSE(model->registerOutputFunction("cpp_out", &writer, &writerListener));

    const std::vector<OMKHandle>& children = handle->pointer->m_childs;
    ASSERT_EQ(children.size(), 2u);
    CReceiver* receiver = handle_cast<CReceiver>(children[0]);
    CSender* sender = handle_cast<CSender>(children[1]);
    ASSERT_NE(receiver, nullptr);
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(omk::getData<DataReaderImp>(&reader)->m_receiver.load(), receiver);
    EXPECT_EQ(omk::getData<DataWriterImp>(&writer)->m_sender.load(), sender);
    EXPECT_NE(receiver->m_cb, nullptr);
    EXPECT_NE(sender->m_cb, nullptr);
    EXPECT_EQ(model->entity().inputs[0].typeUuid, kPositionUuid);
    EXPECT_EQ(model->entity().outputs[0].typeUuid, OMK_UUID_REAL64);
}
