// The C++ model interface: the model class, its readers and writers.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "CppInterfaceSupport.h"
#include "ModelTestSupport.h"
#include "OMKKernel/cpp/OMKModelBaseImp.h"

namespace {

const omk::TypeInfo kType = {"3f2504e0-4f89-11d3-9a0c-0305e82c3301", "CppModel", "a model class", "2.0"};

// Both interfaces in one empty object, so the same listener can be passed for an input and for an
// output.
struct Listener : omk::DataReaderListener, omk::DataWriterListener {
};

}  // namespace

TEST(CppInterface, OneModelPerProcessUntilItIsDeleted)
{
    // Held by pointer so that it can be deleted halfway through the test, while the rest of the
    // scope goes on.
    std::unique_ptr<cpptest::Model> first(new cpptest::Model(kType));
    try {
        cpptest::Model second(kType);
        // Reached only if the constructor did not throw; FAIL then also leaves the test.
        FAIL() << "a second model was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The model object can have only one instance.");
    }
    // The C interface is refused the same way.
    EXPECT_EQ(omkCreateObject(&kType, nullptr, "1.0", nullptr), OMK_INVALID_HANDLE);
    // Deleting the first model frees the single place. If it did not, the next constructor would
    // throw and end the test. The new model then shows the defaults: ready, passive and not in
    // local mode.
    first.reset();
    cpptest::Model again(kType);
    EXPECT_EQ(again.status(), OMK_MODEL_STATUS_READY);
    EXPECT_EQ(again.runningMode(), OMK_MODE_PASSIVE);
    EXPECT_FALSE(again.localMode());
}

TEST(CppInterface, RegistrationsReportAsBooleans)
{
    cpptest::Model model(kType);
    const OMKTypeSupport custom = modeltest::testType("11111111-2222-3333-4444-555555555555", "Custom");
    // A binding whose three members are all null is still accepted below; what gets refused is a
    // null pointer to the binding, an empty UUID or a type that was not registered.
    const omk::DDSTypeSupport binding = {nullptr, nullptr, nullptr};
    int property = 0;
    Listener listener;
    omk::DataReader reader(OMK_UUID_INT32);
    omk::DataWriter writer(OMK_UUID_INT32);
    // The calls run while the array is being built, from top to bottom, as braced initializers are
    // evaluated in order. Rows therefore depend on those above: "same type again" is false only
    // because "new type" has registered it, and the binding needs that type too. Moving or
    // removing a row can change the result of later ones.
    struct Case {
        const char* what;
        bool got;
        bool want;
    } cases[] = {
        {"new type", model.registerTypeSupport(&custom), true},
        {"same type again", model.registerTypeSupport(&custom), false},
        {"null type", model.registerTypeSupport(nullptr), false},
        {"binding of a registered type", model.registerDDSTypeSupport(custom.info.uuid, &binding), true},
        {"binding of an unknown type", model.registerDDSTypeSupport("66666666-7777-8888-9999-aaaaaaaaaaaa", &binding),
         false},
        {"binding without UUID", model.registerDDSTypeSupport("", &binding), false},
        {"binding null", model.registerDDSTypeSupport(custom.info.uuid, nullptr), false},
        {"property", model.registerProperty("gain", OMK_UUID_INT32, &property, sizeof property), true},
        {"property again", model.registerProperty("gain", OMK_UUID_INT32, &property, sizeof property), false},
        {"property without name", model.registerProperty(nullptr, OMK_UUID_INT32, &property, 4), false},
        {"property of size 0", model.registerProperty("g2", OMK_UUID_INT32, &property, 0), false},
        {"design", model.registerDesign("<d/>", 4), true},
        {"empty design", model.registerDesign("<d/>", 0), false},
        {"null design", model.registerDesign(nullptr, 4), false},
        {"received event", model.registerReceivedEvent("alarm"), true},
        {"received event without name", model.registerReceivedEvent(""), false},
        {"input without listener", model.registerInput("in", &reader, nullptr), false},
        {"input without reader", model.registerInput("in", nullptr, &listener), false},
        {"input without name", model.registerInput(nullptr, &reader, &listener), false},
        {"input", model.registerInput("in", &reader, &listener), true},
        {"input again", model.registerInput("in", &reader, &listener), false},
        {"output", model.registerOutput("out", &writer, &listener), true},
        {"trigger", model.registerTrigger("t", OMK_TRIGGER_TYPE_STEP, OMK_TRIGGER_WHEN_AFTER, "c", nullptr), false},
        {"trigger of nothing", model.registerTrigger(nullptr, OMK_TRIGGER_TYPE_UNKNOWN, OMK_TRIGGER_WHEN_BEFORE,
                                                     nullptr, nullptr),
         false},
        {"event without name", model.sendEvent("", "x", 1), false},
        {"event of null name", model.sendEvent(nullptr, "x", 1), false},
        {"state without name", model.sendState("", "x", 1), false},
    };
    // Nothing is called here any more; the stored results are compared, and a mismatch names its
    // row without stopping the others.
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(CppInterface, ReadersAndWritersBeforeAndAfterRegistration)
{
    // A null type is replaced by the void UUID, so getTypeUuid does not return null.
    omk::DataReader untyped(nullptr);
    omk::DataWriter untypedWriter(nullptr);
    EXPECT_STREQ(untyped.getTypeUuid(), OMK_UUID_VOID);
    EXPECT_STREQ(untypedWriter.getTypeUuid(), OMK_UUID_VOID);
    omk::DataReader reader(OMK_UUID_INT32);
    omk::DataWriter writer(OMK_UUID_INT32);
    EXPECT_EQ(reader.getTypeUuid(), OMK_UUID_INT32);  // the pointer, not a copy
    int32_t value = 3;
    // Before registration there is nothing to read from or write to, so the precondition error
    // comes back. The same calls after registration give a different code, which shows that the
    // registration reached these objects.
    EXPECT_EQ(reader.read(nullptr, nullptr, &value, sizeof value), OMK_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(writer.write(&value, sizeof value), OMK_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(writer.write(&value, sizeof value, nullptr, nullptr), OMK_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(omk::getData<DataReaderImp>(&reader), omk::Helper::getData(&reader));

    cpptest::Model model(kType);
    Listener listener;
    // Asserted rather than expected, because the checks below make sense only on a registered
    // reader and writer.
    ASSERT_TRUE(model.registerInput("in", &reader, &listener));
    ASSERT_TRUE(model.registerOutput("out", &writer, &listener));
    // Registration is what sets the receiver and the sender in the implementation objects behind
    // the reader and writer.
    EXPECT_NE(omk::getData<DataReaderImp>(&reader)->m_receiver.load(), nullptr);
    EXPECT_NE(omk::getData<DataWriterImp>(&writer)->m_sender.load(), nullptr);
    // Passive (the default) with a listener: the samples go to it; and the
    // writers are off until START.
    EXPECT_EQ(reader.read(nullptr, nullptr, &value, sizeof value), OMK_RETCODE_ILLEGAL_OPERATION);
    EXPECT_EQ(writer.write(&value, sizeof value), OMK_RETCODE_ILLEGAL_OPERATION);
    // The overload that takes a time stamp is held back in the same way as the plain one.
    const omk::Timeval stamp = {5, 6};
    EXPECT_EQ(writer.write(&value, sizeof value, &stamp), OMK_RETCODE_ILLEGAL_OPERATION);
}

TEST(CppInterface, SettingsBeforeTheJoin)
{
    cpptest::Model model(kType);
    // Reaches the runtime object behind the C++ class, because the values set below are checked
    // there and not through the class.
    CModel* runtime = cpptest::runtimeOf(model);
    model.setVersion("build 9");
    // A null version is ignored and keeps the one set before; the null configuration file below
    // behaves likewise.
    model.setVersion(nullptr);
    EXPECT_EQ(runtime->entity().buildVersion, "build 9");
    model.setConfigFile("/no/such/ModelConfig.xml");
    model.setConfigFile(nullptr);
    EXPECT_EQ(runtime->configFile(), "/no/such/ModelConfig.xml");
    EXPECT_FALSE(model.join(0));  // no task in a file that is not there
    // A failed join leaves the status as it was before the attempt.
    EXPECT_EQ(model.status(), OMK_MODEL_STATUS_READY);
    // Starts at 1 so that the 0 checked below must have been written by current, not left over.
    // The null call after it only has to return.
    omk::Timeval now = {1, 1};
    model.current(&now);
    EXPECT_EQ(now.sec, 0);
    model.current(nullptr);
    model.exit(0);  // not running: nothing
}

TEST(CppInterface, NullOrMalformedUuidLeavesTheModelUuidZero)
{
    // Three ways to be no UUID: absent, wrong characters, and valid hex digits that are too few.
    // The second member is the text the entity should hold, where null becomes an empty string.
    struct Case {
        const char* uuid;
        const char* text;
    } cases[] = {{nullptr, ""}, {"not-a-uuid", "not-a-uuid"}, {"abcd", "abcd"}};
    for (const Case& c : cases) {
        const omk::TypeInfo info = {c.uuid, "CppModel", nullptr, nullptr};
        // Made inside the loop body so that it is destroyed before the next pass; a second live
        // model would throw.
        cpptest::Model model(info);
        const CModel* runtime = cpptest::runtimeOf(model);
        // The OR is 0 only if both elements are 0. The memcmp below then covers all 16 bytes, so a
        // partly parsed text such as "abcd" would be noticed.
        EXPECT_EQ(runtime->uuid().Data[0] | runtime->uuid().Data[1], 0) << c.text;
        const OMKUuid zero = {};
        EXPECT_EQ(std::memcmp(runtime->uuid().Data, zero.Data, 16), 0) << c.text;
        // The text itself is kept unchanged even though it could not be turned into a UUID.
        EXPECT_EQ(runtime->entity().uuid, c.text);
    }
}
