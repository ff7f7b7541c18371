#pragma once
// The receiving endpoint of the request/reply layer: one reader of
// TelecomMessage samples on one topic of the messaging domain, whose
// matching and data events go to its owner's event queue.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DataReaderListener.h"
#include "QNTelecom/Message/MessagePublic.h"

namespace DDS {
class DataReader;
}
struct TelecomMessage;

namespace net {

namespace details {

class CDataReaderListener : public DDS::DataReaderListener {
public:
    explicit CDataReaderListener(CMessageEventQueue* eventQueue);
    void on_data_available(DDS::DataReader* reader) override;
    void on_subscription_matched(DDS::DataReader* reader, const DDS_SubscriptionMatchedStatus& status) override;

private:
    CMessageEventQueue* m_eventQueue;
};

// The payload of a sample: its bytes copied once, or expanded when they hold
// the compressed frame. False for a frame that does not expand.
bool payloadOf(const char* bytes, uint32_t length, int32_t compress, base::CByteArray& out);

}  // namespace details

class CMessageReader {
public:
    CMessageReader(CMessageEventQueue& eventQueue, const std::string& topicName);
    ~CMessageReader();
    CMessageReader(const CMessageReader&) = delete;
    CMessageReader& operator=(const CMessageReader&) = delete;

    // Every queued event, waiting up to waitMs for the first; false on time-out.
    bool wait(CMessageEventList& events, int waitMs);
    // Queues an Invalid event so that a waiting loop returns.
    void wakeup();
    // Decides per message, from its writer and whether it is compressed,
    // whether it is taken at all.
    typedef std::function<bool(const CInstanceHandle& writer, bool compressed)> WriterFilter;
    // Appends what has arrived; true when at least one message was appended.
    // Messages of writers the filter refuses are dropped unread; a compressed
    // one is expanded only when its writer is matched and its declared size
    // is within the messaging domain's bound.
    bool take(std::vector<MessageContext>* out, const WriterFilter& accepted = WriterFilter());
    void guid(CInstanceHandle* out);

    // Whether the messaging domain gave a DDS reader.
    bool isValid() const { return m_dataReader != nullptr; }
    // Compressed messages that did not expand, or were not to be expanded, and were dropped.
    unsigned long long dropped() const { return m_dropped.load(); }
    // The most bytes a compressed message may expand to.
    uint32_t maxDecompressedSize() const { return m_maxDecompressed; }

private:
    DDS::DataReader* m_dataReader;
    details::CDataReaderListener* m_listener;
    bool isMatched(const DDS_InstanceHandle_t& writer);
    bool expandable(const TelecomMessage& message, const CInstanceHandle& writer, const DDS_InstanceHandle_t& handle);

    CMessageEventQueue& m_eventQueue;
    std::atomic<unsigned long long> m_dropped{0};
    uint32_t m_maxDecompressed;
};

}  // namespace net
