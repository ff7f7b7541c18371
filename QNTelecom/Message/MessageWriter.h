#pragma once
// The sending endpoint of the request/reply layer: one writer of
// TelecomMessage samples on one topic of the messaging domain. Payloads of
// 8 MiB and more travel compressed; a send may address one reader.
#include <atomic>
#include <string>

#include "DataWriter.h"
#include "QNTelecom/Message/MessagePublic.h"

struct DataWriterImpl;

namespace net {

class CMessageWriter;

namespace details {

class CMessageWriterListener : public DDS::DataWriterListener {
public:
    CMessageWriterListener(CMessageWriter* mng, CMessageEventQueue* eventQueue);
    void on_publication_matched(DDS::DataWriter* writer, const DDS_PublicationMatchedStatus& status) override;

private:
    CMessageWriter* m_mng;
    CMessageEventQueue* m_eventQueue;
};

}  // namespace details

class CMessageWriter {
public:
    // From this size on a payload is compressed.
    static const int LARGE_SIZE = 8388608;

    CMessageWriter(CMessageEventQueue& eventQueue, const std::string& topicName, bool isRequester);
    ~CMessageWriter();
    CMessageWriter(const CMessageWriter&) = delete;
    CMessageWriter& operator=(const CMessageWriter&) = delete;

    // The write's DDS return code, or -1 while the writer is released.
    // A valid target receives it alone.
    int send(int requestNo, const CInstanceHandle& requestGuid, const base::CByteArray& data,
             const CInstanceHandle& target);
    int send(int requestNo, const CInstanceHandle& requestGuid, const void* data, int length,
             const CInstanceHandle& target);
    // To every matched reader, never compressed.
    int broadcast(const base::CByteArray& data);
    int broadcast(const void* data, int length);

    // Until every matched reader has acknowledged what was written, at most
    // waitMs; true when they all did (or none is matched).
    bool waitAcknowledged(int waitMs);

    // Whether the messaging domain gave a DDS writer.
    bool isValid() const { return m_writer != nullptr; }
    void guid(CInstanceHandle* out);
    // Whether the matched reader of the handle has shown it knows this writer
    // (a reliable one acknowledged it): a volatile reader of another DDS
    // drops what was written before it did.
    bool knownBy(const CInstanceHandle& reader);
    // Asks that reader, while it has not acknowledged this writer, to do so.
    void askKnown(const CInstanceHandle& reader);

private:
    // The core writer behind the typed one, or null.
    DataWriterImpl* core() const;
    int write(int requestNo, const CInstanceHandle& requestGuid, const void* data, int length, bool compress,
              const CInstanceHandle& target);

    DDS::DataWriter* m_writer;
    details::CMessageWriterListener* m_listener;
    std::atomic<bool> m_released;
};

}  // namespace net
