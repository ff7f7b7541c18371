// An output's writes: the checks before a sample leaves, one sample to each
// writer with its own counter, honest results of the DDS write function.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "KernelLogCapture.h"
#include "OMKKernel/BaseTypeSupport.h"
#include "OMKKernel/HandleWrapper.h"
#include "OMKKernel/Sender.h"

namespace {

// What the fake DDS write function saw, and what it answers per writer.
struct WriteCall {
    // Compared by address with writerAt(i); the pointer is never followed.
    DDS::DataWriter* writer;
    int32_t value;
    // True when a destination pointer came along; the uuid itself is not kept.
    bool directed;
    // Holds {-1, 0} when no timestamp pointer was passed, so a missing stamp cannot pass for a
    // real one.
    OMKTimeval stamp;
};
// Global because fakeWrite is a plain function pointer without a context argument; SetUp empties
// it so that no test sees another's calls.
std::vector<WriteCall> g_calls;
// A writer without an entry here is answered with 0, the success code.
std::map<DDS::DataWriter*, int> g_answers;

// Records the call before it looks up the answer, so a write that is told to fail still shows up
// in g_calls. The sample must hold at least four bytes, as the length argument is ignored.
int fakeWrite(DDS::DataWriter* writer, const void* sample, uint32_t, const OMKUuid* destination,
              const OMKTimeval* timestamp)
{
    int32_t v;
    std::memcpy(&v, sample, sizeof(v));
    g_calls.push_back({writer, v, destination != nullptr, timestamp != nullptr ? *timestamp : OMKTimeval{-1, 0}});
    auto it = g_answers.find(writer);
    return it != g_answers.end() ? it->second : 0;
}

// Stand-ins for writers: only their addresses are used.
char g_writerBytes[3];
// Indices 0 and 1 are the writers that SetUp registers; index 2 stays unregistered and serves as
// the foreign one.
DDS::DataWriter* writerAt(int i) { return reinterpret_cast<DDS::DataWriter*>(&g_writerBytes[i]); }

// Fixture with one output on two fake writers. Its type support is the real INT32 one, with just
// the DDS write function replaced, so the checks and counters under test are the sender's own.
class Sender : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_answers.clear();
        // A copy, so that replacing the write function leaves the shared table as it is.
        type = baseTypeSupports.at(OMK_UUID_INT32);
        type.ddsSupport.ddsDataWrite = fakeWrite;
        // The handle owns the sender and hands out the pointer through the last argument; TearDown
        // therefore frees the handle and never deletes the sender itself.
        handle = HandleWrapper::allocate<CSender>(HandleWrapper::Output, "out1", nullptr, sender);
        ASSERT_NE(nullptr, sender);
        sender->setTypeSupport(&type);
        // The order matters: the tests take front() and index 0 as topicA, back() and index 1 as
        // topicB.
        sender->m_writers.emplace_back("topicA", writerAt(0), nullptr);
        sender->m_writers.emplace_back("topicB", writerAt(1), nullptr);
        // The fake writers have no DDS side to ask for readers.
        for (CSender::WriterInfo& w : sender->m_writers) w.awaitPeer.store(false);
    }
    void TearDown() override { HandleWrapper::deallocate(handle); }

    // Loads the atomic counters into plain numbers in writer order, so that a test can compare
    // both at once, as in {1, 2}.
    std::vector<uint64_t> counters() const
    {
        std::vector<uint64_t> out;
        for (const auto& w : sender->m_writers) out.push_back(w.counter.load());
        return out;
    }

    TypeSupport type;
    CSender* sender = nullptr;
    HandleWrapper* handle = nullptr;
    kerneltest::LogCapture log;
};

// Each case breaks one precondition and leaves the others met, so the return code and the record
// belong to that check alone. A write before START is refused without a record, unlike the other
// two.
TEST_F(Sender, RefusedWritesSendNothingAndCountNothing)
{
    const int32_t v = 1;
    struct Case {
        const char* what;
        bool flag;
        uint32_t length;
        DDS::DataWriter* writer;  // third form when not null
        _OMKReturnCode rc;
        std::vector<kerneltest::Captured> records;
    } cases[] = {
        {"before START", false, 4, nullptr, OMK_RETCODE_ILLEGAL_OPERATION, {}},
        {"one byte short", true, 3, nullptr, OMK_RETCODE_BAD_PARAMETER,
         {{omklog::ERRR, "Framework", "out1不能发送数据，输入数据无效"}}},
        {"a foreign writer", true, 4, writerAt(2), OMK_RETCODE_PRECONDITION_NOT_MET,
         {{omklog::ERRR, "Framework", "发送者out1不能发送数据，未注册的DDS::DataWriter"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sender->flag(c.flag);
        const _OMKReturnCode rc = c.writer != nullptr ? sender->write(&v, c.length, c.writer, nullptr, nullptr)
                                                      : sender->write(&v, c.length);
        EXPECT_EQ(c.rc, rc);
        // take() also empties the capture, so the next case starts without this one's records.
        EXPECT_EQ(c.records, log.take());
        EXPECT_TRUE(g_calls.empty());
        EXPECT_EQ((std::vector<uint64_t>{0, 0}), counters());
    }
}

TEST_F(Sender, OneWriteReachesBothWritersAndStatusListsThem)
{
    sender->flag(true);
    const int32_t v = 42;
    EXPECT_EQ(OMK_RETCODE_OK, sender->write(&v, 4));
    ASSERT_EQ(2u, g_calls.size());
    EXPECT_EQ(writerAt(0), g_calls[0].writer);
    EXPECT_EQ(writerAt(1), g_calls[1].writer);
    EXPECT_EQ(42, g_calls[1].value);
    // No stamp was passed, so the sender supplied the current time: the nanoseconds stay below one
    // second and are whole microseconds, hence a multiple of 1000.
    EXPECT_GT(g_calls[0].stamp.sec, 0);
    EXPECT_LT(g_calls[0].stamp.nanosec, 1000000000u);
    EXPECT_EQ(0u, g_calls[0].stamp.nanosec % 1000u);
    EXPECT_EQ((std::vector<uint64_t>{1, 1}), counters());

    std::vector<aub::IOStatus> status;
    sender->status(status);
    ASSERT_EQ(2u, status.size());
    EXPECT_EQ("out1", status[0].interfaceName);
    EXPECT_EQ("topicA", status[0].topicName);
    EXPECT_EQ("topicB", status[1].topicName);
    EXPECT_EQ(1u, status[1].counter);
    EXPECT_NE(0, status[1].lastTime);
    EXPECT_EQ(0u, status[1].writeSeqNum);

    // The given stamp is passed on; the third form reaches one writer only.
    const OMKTimeval stamp{7, 8000};
    // Its value plays no part; fakeWrite notes just that a destination was given.
    const OMKUuid to{{1}};
    EXPECT_EQ(OMK_RETCODE_OK, sender->write(&v, 4, writerAt(1), &to, &stamp));
    ASSERT_EQ(3u, g_calls.size());
    EXPECT_EQ(writerAt(1), g_calls[2].writer);
    EXPECT_TRUE(g_calls[2].directed);
    EXPECT_EQ(7, g_calls[2].stamp.sec);
    EXPECT_EQ(8000u, g_calls[2].stamp.nanosec);
    // The first write raised both counters to {1, 1}; this one went to topicB alone and makes it
    // {1, 2}.
    EXPECT_EQ((std::vector<uint64_t>{1, 2}), counters());

    sender->reset();
    EXPECT_EQ((std::vector<uint64_t>{0, 0}), counters());
    EXPECT_EQ(0, sender->m_writers.back().lastTime.load());
}

// The first writer fails and the second must still get its sample: two calls are seen, the
// failure's code is returned although the last write succeeded, and the failed writer keeps
// counter and last time at 0.
TEST_F(Sender, FailedDdsWriteGivesItsCodeAndCountsOnlyTheWriterThatTookIt)
{
    sender->flag(true);
    g_answers[writerAt(0)] = DDS_RETCODE_OUT_OF_RESOURCES;
    const int32_t v = 5;
    EXPECT_EQ(OMK_RETCODE_OUT_OF_RESOURCES, sender->write(&v, 4));
    EXPECT_EQ(2u, g_calls.size());
    EXPECT_EQ((std::vector<uint64_t>{0, 1}), counters());
    EXPECT_EQ(0, sender->m_writers.front().lastTime.load());
}

// An output without writers has nothing to send and that counts as success. The missing type
// support is refused even with an empty writer list, so that check does not depend on there being
// a writer.
TEST_F(Sender, NoWritersGivesOkAndWithoutTypeSupportIsRefused)
{
    sender->m_writers.clear();
    sender->flag(true);
    const int32_t v = 5;
    EXPECT_EQ(OMK_RETCODE_OK, sender->write(&v, 4));
    EXPECT_TRUE(g_calls.empty());
    sender->setTypeSupport(nullptr);
    EXPECT_EQ(OMK_RETCODE_PRECONDITION_NOT_MET, sender->write(&v, 4));
    EXPECT_EQ((std::vector<kerneltest::Captured>{{omklog::ERRR, "Framework", "发送者out1不能发送数据，未注册类型支持"}}),
              log.take());
    EXPECT_EQ(sender, handle_cast<CSender>(handle));
}

TEST_F(Sender, InitializePreparesTheHead)
{
    aub::UUID source;
    // One recognisable byte is enough to show that initialize() copied the source set beforehand
    // into the head.
    source.Data[0] = 0xab;
    sender->setSource(source);
    sender->initialize();
    EXPECT_EQ(0xab, sender->m_head.sourceUuid[0]);
    EXPECT_EQ(0, std::memcmp(sender->m_head.unicode, sender->m_unicode, 16));
}

}  // namespace
