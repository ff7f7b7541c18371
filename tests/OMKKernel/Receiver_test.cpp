// An input's side of delivery: size checks, the latest-value buffer and its
// reads, passive callbacks, and the statistics of each delivering reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "KernelLogCapture.h"
#include "OMKKernel/BaseTypeSupport.h"
#include "OMKKernel/HandleWrapper.h"
#include "OMKKernel/Receiver.h"
#include "OMKKernel/Transfer.h"

namespace {

struct Recorded {
    const _OMKMessageHead* head;
    int32_t value;
    unsigned length;
};

// Keeps the head pointer as given, without reading through it, and copies the value out, since the
// sample need not outlive the call.
class RecordingCallbacker : public CReceiverCallbacker {
public:
    void callback(const _OMKMessageHead* head, const void* data, unsigned length) override
    {
        int32_t v = 0;
        std::memcpy(&v, data, sizeof(v));
        calls.push_back({head, v, length});
    }
    std::vector<Recorded> calls;
};

DDS_SampleInfo infoFrom(const uint8_t (&handle)[8], int32_t seqHigh, uint32_t seqLow, int32_t sec, uint32_t nsec)
{
    DDS_SampleInfo info = {};
    // Fills only the first 8 bytes of the publication handle, the ones the statistics test reads
    // back as address and process id; the rest stay zero.
    std::memcpy(info.publication_handle.value, handle, 8);
    info.publication_handle.valid = 1;
    info.write_sequence_number.high = seqHigh;
    info.write_sequence_number.low = seqLow;
    info.source_timestamp.sec = sec;
    info.source_timestamp.nanosec = nsec;
    info.valid_data = 1;
    return info;
}

class Receiver : public ::testing::Test {
protected:
    void open(const char* uuid)
    {
        handle = HandleWrapper::allocate<CReceiver>(HandleWrapper::Input, "in1", nullptr, receiver);
        ASSERT_NE(nullptr, receiver);
        receiver->setTypeSupport(&baseTypeSupports.at(uuid));
        // Not passive, so samples are kept for read(); the passive test switches this after
        // open().
        receiver->setPassive(false);
        // The type support is set before this call, after which the latest-value buffer must
        // exist.
        receiver->initialize();
        ASSERT_NE(nullptr, receiver->m_buffer);
        // The fixture owns the listener; the entry in m_readers is only a pointer to it.
        listener = new TransferReaderListener(receiver);
        receiver->m_readers.push_back(CReceiver::ReaderInfo{"topicA", nullptr, listener});
    }
    void TearDown() override
    {
        // The receiver goes first, while the listener its reader entry points to still exists.
        HandleWrapper::deallocate(handle);
        delete listener;
    }

    // One sample through the data-available entry, as the reader's listener delivers it.
    void deliver(const void* data, uint32_t size, const DDS_SampleInfo* info = nullptr)
    {
        // Names the listener that this delivery counts for. Without it the sample would not be
        // credited to topicA's counter.
        receiver->setCurrentListener(listener);
        omkDataAvailable(handle, info, data, size);
        receiver->setCurrentListener(nullptr);
    }

    CReceiver* receiver = nullptr;
    HandleWrapper* handle = nullptr;
    TransferReaderListener* listener = nullptr;
    kerneltest::LogCapture log;
};

TEST_F(Receiver, ThreeSamplesBeforeOneReadGiveTheThirdThenNoData)
{
    open(OMK_UUID_INT32);
    for (int32_t v : {1, 2, 3}) deliver(&v, 4);
    int32_t got = 0;
    EXPECT_EQ(OMK_RETCODE_OK, receiver->read(nullptr, &got, 4));
    EXPECT_EQ(3, got);
    // The first read used up the buffered value, so a second gives NO_DATA until another sample
    // arrives.
    EXPECT_EQ(OMK_RETCODE_NO_DATA, receiver->read(nullptr, &got, 4));
    // The counter counts deliveries and not reads: 3, although only the last value was read.
    EXPECT_EQ(3u, listener->m_counter.load());
    // A short caller sample is refused; a longer one is accepted.
    deliver(&got, 4);
    // The refused read does not use up the sample: the 8-byte read below still finds it.
    EXPECT_EQ(OMK_RETCODE_BAD_PARAMETER, receiver->read(nullptr, &got, 3));
    int64_t wide = 0;
    EXPECT_EQ(OMK_RETCODE_OK, receiver->read(nullptr, &wide, 8));
}

TEST_F(Receiver, ShortSampleIsDroppedWithItsRecord)
{
    open(OMK_UUID_INT32);
    const int32_t v = 9;
    // 3 bytes for a 4-byte type: the size check comes before both the counter and the buffer, so
    // neither changes.
    deliver(&v, 3);
    // The whole captured list is compared, so any further record would fail the test too.
    EXPECT_EQ((std::vector<kerneltest::Captured>{{omklog::ERRR, "Framework", "in1不能正常解析数据"}}), log.take());
    EXPECT_EQ(0u, listener->m_counter.load());
    EXPECT_EQ(CReceiver::NoUpdate, receiver->m_updateFlag);
    int32_t got = 7;
    EXPECT_EQ(OMK_RETCODE_NO_DATA, receiver->read(nullptr, &got, 4));
}

TEST_F(Receiver, PassiveInputWithCallbackGetsNullHeadDataAndSize)
{
    open(OMK_UUID_INT32);
    RecordingCallbacker cb;
    receiver->setCallback(&cb);
    // A passive input hands the sample straight to its callback: nothing is buffered, the update
    // flag stays at NoUpdate and read() is refused, but the delivery is still counted.
    receiver->setPassive(true);
    const int32_t v = 77;
    deliver(&v, 4);
    ASSERT_EQ(1u, cb.calls.size());
    EXPECT_EQ(nullptr, cb.calls[0].head);
    EXPECT_EQ(77, cb.calls[0].value);
    EXPECT_EQ(4u, cb.calls[0].length);
    int32_t got = 0;
    EXPECT_EQ(OMK_RETCODE_ILLEGAL_OPERATION, receiver->read(nullptr, &got, 4));
    EXPECT_EQ(1u, listener->m_counter.load());
    EXPECT_EQ(CReceiver::NoUpdate, receiver->m_updateFlag);
}

TEST_F(Receiver, NoDataLeavesTheCallersBuiltinValue)
{
    open(OMK_UUID_INT32);
    int32_t got = 7;
    EXPECT_EQ(OMK_RETCODE_NO_DATA, receiver->read(nullptr, &got, 4));
    EXPECT_EQ(7, got);
}

TEST_F(Receiver, NoDataLeavesTheCallersTextAndANewOneReplacesIt)
{
    open(OMK_UUID_STRING);
    // The sample is the std::string object itself, so its size is that of the object and not the
    // length of the text.
    const uint32_t size = sizeof(std::string);
    std::string sent = "abc";
    deliver(&sent, size);
    std::string got;
    EXPECT_EQ(OMK_RETCODE_OK, receiver->read(nullptr, &got, size));
    EXPECT_EQ("abc", got);
    EXPECT_EQ(OMK_RETCODE_NO_DATA, receiver->read(nullptr, &got, size));
    EXPECT_EQ("abc", got);
    // Long enough to live on the heap: the old text must be freed (AddressSanitizer).
    got.assign(100, 'x');
    sent = "de";
    deliver(&sent, size);
    EXPECT_EQ(OMK_RETCODE_OK, receiver->read(nullptr, &got, size));
    EXPECT_EQ("de", got);
    // Empties the caller's text, so the string can be used again afterwards.
    receiver->returnLoan(&got);
    EXPECT_EQ("", got);
}

TEST_F(Receiver, StatisticsRecordOriginSequenceAndSourceTime)
{
    open(OMK_UUID_INT32);
    // The first four bytes are the address, the last four the process id with its high byte first:
    // 0x00003039 is 12345.
    const uint8_t h[8] = {127, 0, 0, 1, 0x00, 0x00, 0x30, 0x39};
    const DDS_SampleInfo info = infoFrom(h, 1, 5, 100, 2500000);
    const int32_t v = 1;
    deliver(&v, 4, &info);
    const aub::UniqueKey uk = listener->lastSourceUniqueKey();
    EXPECT_EQ(12345u, uk.u.processId);
    uint32_t address;
    std::memcpy(&address, h, 4);
    // The address is compared as raw bytes read into an integer, so its value depends on the
    // machine's byte order but the match does not.
    EXPECT_EQ(address, uk.u.address);
    // The high half counts in units of 2^32, so high 1 and low 5 give 4294967301.
    EXPECT_EQ((uint64_t(1) << 32) + 5, listener->m_lastWriteSequenceNumber.load());
    // In microseconds: 100 s are 100000000, and 2500000 ns add 2500.
    EXPECT_EQ(100002500, listener->m_lastSourceTimestamp.load());
}

TEST_F(Receiver, StatusListsEachTopicWithItsOwnCounters)
{
    open(OMK_UUID_INT32);
    TransferReaderListener second(receiver);
    // Entries are listed by status() in the order of m_readers, so topicB comes second.
    receiver->m_readers.push_back(CReceiver::ReaderInfo{"topicB", nullptr, &second});
    const int32_t v = 1;
    deliver(&v, 4);
    deliver(&v, 4);
    // Only the current listener differs from the two deliveries above; the handle and receiver are
    // the same, so the counters must end at 2 and 1.
    receiver->setCurrentListener(&second);
    omkDataAvailable(handle, nullptr, &v, 4);
    receiver->setCurrentListener(nullptr);
    std::vector<aub::IOStatus> status;
    receiver->status(status);
    ASSERT_EQ(2u, status.size());
    EXPECT_EQ("in1", status[0].interfaceName);
    EXPECT_EQ("topicA", status[0].topicName);
    EXPECT_EQ(2u, status[0].counter);
    EXPECT_EQ("topicB", status[1].topicName);
    EXPECT_EQ(1u, status[1].counter);
    // second lives on this test's stack, so its entry is removed before it goes; TearDown still
    // has to take the receiver down after that.
    receiver->m_readers.pop_back();
}

// Two readers of one input delivering at once: each sample counts for the
// listener whose reader delivered it.
TEST_F(Receiver, TwoReadersDeliveringAtOnceEachCountTheirOwn)
{
    open(OMK_UUID_INT32);
    TransferReaderListener second(receiver);
    constexpr int kSamples = 20000;
    auto run = [this](TransferReaderListener* l) {
        for (int i = 0; i < kSamples; ++i) {
            // Both threads set this on the same receiver without a lock, so it must hold a value
            // for each thread. With one shared value a sample could count for the other listener,
            // or for none after the reset below.
            receiver->setCurrentListener(l);
            receiver->available(nullptr, &i, 4);
            receiver->setCurrentListener(nullptr);
        }
    };
    std::thread a(run, listener), b(run, &second);
    a.join();
    b.join();
    // Exact counts: a single sample credited to the wrong side, or a lost increment, would show as
    // a number other than 20000.
    EXPECT_EQ(uint64_t(kSamples), listener->m_counter.load());
    EXPECT_EQ(uint64_t(kSamples), second.m_counter.load());
}

}  // namespace
