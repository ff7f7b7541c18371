// Kernel object records, text helpers and the kernel log statement.
#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>
#include <string>
#include <utility>

#include "KernelLogCapture.h"
#include "OMKKernel/HandleWrapper.h"
#include "OMKKernel/Object.h"
#include "OMKKernel/Utils.h"

namespace {

void* createSample()
{
    return nullptr;
}

int copySample(void*, const void*)
{
    return 0;
}

void timerFunction(int64_t, int64_t, int64_t) {}

}  // namespace

TEST(KernelObjects, Defaults)
{
    const TaskInfo task;
    EXPECT_EQ(task.uuid, "");
    EXPECT_EQ(task.name, "");
    EXPECT_EQ(task.timeStep, 1000);
    EXPECT_EQ(task.waitMs, -1);
    EXPECT_TRUE(task.passive);

    const TypeSupport support;
    EXPECT_EQ(support.size, 0u);
    EXPECT_TRUE(support.info.uuid.empty() && support.alias.empty() && support.unicode.empty());
    EXPECT_EQ(support.fnCreate, nullptr);
    EXPECT_EQ(support.fnDeserialize, nullptr);
    EXPECT_EQ(support.ddsSupport.typeSupport, nullptr);
    EXPECT_EQ(support.ddsSupport.ddsDataWrite, nullptr);
    EXPECT_EQ(support.ddsSupport.ddsDataAvailable, nullptr);

    const ObjectProperty property;
    EXPECT_EQ(property.pointer, nullptr);
    EXPECT_EQ(property.size, 0u);
    EXPECT_EQ(property.typeSupport, nullptr);

    const CObject object;
    EXPECT_EQ(object.selfHandle(), nullptr);
    EXPECT_EQ(object.m_parentHandle, nullptr);
    EXPECT_EQ(object.parent(), nullptr);
    EXPECT_TRUE(object.m_childs.empty());
    EXPECT_EQ(object.name(), "");
}

TEST(KernelObjects, TypeSupportCopiesTextsAndFunctions)
{
    char name[] = "Position";
    char alias[] = "Pos";
    OMKTypeSupport c = {};
    c.info.uuid = "12345678-9abc-def0-1234-56789abcdef0";
    c.info.name = name;
    c.info.note = nullptr;
    c.info.version = "2.1";
    c.size = 24;
    c.alias = alias;
    c.unicode = nullptr;
    c.fnCreate = &createSample;
    c.fnCopy = &copySample;

    const TypeSupport copy(c);
    // The caller's texts may go away after registration.
    std::memset(name, 'x', sizeof(name) - 1);
    std::memset(alias, 'x', sizeof(alias) - 1);
    EXPECT_EQ(copy.info.uuid, "12345678-9abc-def0-1234-56789abcdef0");
    EXPECT_EQ(copy.info.name, "Position");
    EXPECT_EQ(copy.info.note, "");
    EXPECT_EQ(copy.info.version, "2.1");
    EXPECT_EQ(copy.alias, "Pos");
    EXPECT_EQ(copy.unicode, "");
    EXPECT_EQ(copy.size, 24u);
    EXPECT_EQ(copy.fnCreate, &createSample);
    EXPECT_EQ(copy.fnCopy, &copySample);
    EXPECT_EQ(copy.fnDestroy, nullptr);
    EXPECT_EQ(copy.ddsSupport.ddsDataWrite, nullptr);

    TypeSupport source = copy;
    const TypeSupport moved(std::move(source));
    EXPECT_EQ(moved.info.name, "Position");
    EXPECT_EQ(moved.fnCreate, &createSample);
}

TEST(KernelObjects, TimerKeepsItsFunction)
{
    CTimer* timer = nullptr;
    HandleWrapper* handle = HandleWrapper::allocate(HandleWrapper::Timer, "tick", nullptr, timer);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(timer->m_cb, nullptr);
    EXPECT_EQ(timer->m_timestamp, 0);
    timer->setCallback(&timerFunction);
    EXPECT_EQ(handle_cast<CTimer>(handle)->m_cb, &timerFunction);
    EXPECT_EQ(omkCloseHandle(handle), 0);
}

TEST(KernelObjects, SafeConvert)
{
    EXPECT_STREQ(utils::safeConvert("text", "fallback"), "text");
    EXPECT_STREQ(utils::safeConvert(nullptr, "fallback"), "fallback");

    const char bytes[] = {'a', 'b', '\0', 'c', 'd'};
    struct Case {
        const char* text;
        uint32_t length;
        const char* fallback;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, 3, "fb", "fb"},
        {nullptr, 3, nullptr, ""},
        {"hello", 0xFFFFFFFFu, "fb", "hello"},
        {"hello", 3, "fb", "hel"},
        {"hello", 0, "fb", ""},
        {bytes, 5, "fb", std::string(bytes, 5)},  // exactly length bytes, zeros included
        {bytes, 0xFFFFFFFFu, "fb", "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utils::safeConvert(c.text, c.length, c.fallback), c.expected) << c.expected;
}

TEST(KernelObjects, LogStatementReachesTheSink)
{
    kerneltest::LogCapture capture;
    int evaluated = 0;
    const char* missing = nullptr;
    OMK_LOG(omklog::WARN) << "a" << ++evaluated << missing << true << std::string("s") << 4294967295u
                          << -5ll << std::hex << 255;
    OMK_LOG_CAT(omklog::VERB, "User") << "u";
    EXPECT_EQ(evaluated, 1);
    const std::vector<kerneltest::Captured> expected = {
        {omklog::WARN, "Framework", "a1(null)trues4294967295-5ff"},
        {omklog::VERB, "User", "u"},
    };
    EXPECT_EQ(capture.take(), expected);
}

TEST(KernelObjects, RecordContext)
{
    omklog::CRecord record(omklog::ERRR, "file.cpp", 12, "fn", "Framework");
    const omklog::CLogContext& c = record.context();
    EXPECT_EQ(c.severity, omklog::ERRR);
    EXPECT_EQ(c.line, 12);
    EXPECT_STREQ(c.file, "file.cpp");
    EXPECT_STREQ(c.function, "fn");
    EXPECT_STREQ(c.category, "Framework");
    EXPECT_GT(c.timestamp, 0);
    record << "x";
    EXPECT_EQ(record.message(), "");
    record.ready();
    EXPECT_EQ(record.message(), "x");

    const omklog::CLogContext empty;
    EXPECT_EQ(empty.severity, omklog::NONE);
    EXPECT_EQ(empty.line, 0);
    EXPECT_EQ(empty.file, nullptr);
    EXPECT_EQ(empty.category, nullptr);
}
