#pragma once
// The model's data transfer: one raw data transfer domain, one DDS writer
// per output topic and one reader per input topic, with their listeners.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AubCommonLib/AubBase.h"
#include "AubCommonLib/AubTaskControl.h"
#include "DataReaderListener.h"
#include "DataWriter.h"
#include "Object.h"
#include "QNTelecom/DDS/TelecomPublic.h"

namespace net {
class CRawDataTransfer;
}

class CSender;
class CReceiver;

class TransferWriterListener : public DDS::DataWriterListener {
public:
    explicit TransferWriterListener(CSender* sender) : m_sender(sender) {}
    ~TransferWriterListener() override;
    void on_offered_deadline_missed(DDS::DataWriter* writer, const DDS_OfferedDeadlineMissedStatus& status) override;
    void on_publication_matched(DDS::DataWriter* writer, const DDS_PublicationMatchedStatus& status) override;

    CSender* m_sender;
};

// Statistics are written by the delivering DDS thread and read by the
// status reports: each is atomic.
class TransferReaderListener : public DDS::DataReaderListener {
public:
    explicit TransferReaderListener(CReceiver* receiver);
    ~TransferReaderListener() override;
    void on_requested_deadline_missed(DDS::DataReader* reader, const DDS_RequestedDeadlineMissedStatus& status) override;
    void on_data_available(DDS::DataReader* reader) override;
    void on_subscription_matched(DDS::DataReader* reader, const DDS_SubscriptionMatchedStatus& status) override;

    // The origin statistics of one accepted sample.
    void accepted(const DDS_SampleInfo* info);
    aub::UniqueKey lastSourceUniqueKey() const;
    void resetStatistics();

    CReceiver* m_receiver;
    const TypeSupport* m_typeSupport;
    std::atomic<uint64_t> m_counter{0};
    std::atomic<int64_t> m_lastTime{0};
    std::atomic<int64_t> m_lastSourceTimestamp{0};
    std::atomic<uint64_t> m_lastSourceUniqueKey{0};  // aub::UniqueKey::quad
    std::atomic<uint64_t> m_lastWriteSequenceNumber{0};
};

namespace details {

// The topic without prefix: the IO's topic, else the alias, else the type name.
std::string topicName(const aub::ModelIO& io, const TypeSupport& ts);
net::QosPolicy qosPolicy(const aub::ModelIO& io);

}  // namespace details

class CTransfer {
public:
    CTransfer();
    ~CTransfer();
    CTransfer(const CTransfer&) = delete;
    CTransfer& operator=(const CTransfer&) = delete;

    bool initialize(uint32_t domainId);
    bool isValid() const { return m_transfer != nullptr; }
    void setPassive(bool passive) { m_passive = passive; }
    bool publish(CSender* sender, const std::string& prefix, const aub::ModelIO& io, aub::ModelInitDesignIOInfo& info);
    bool subscribe(CReceiver* receiver, const std::string& prefix, const aub::ModelIO& io,
                   aub::ModelInitDesignIOInfo& info);

    // The writers, readers, listeners and domain that a finalize takes out
    // of the transfer, deleted with this object. Deleting an endpoint waits
    // for its listener's callbacks on other threads, so the model takes
    // them under its lock and lets them go after releasing it.
    class Endpoints {
    public:
        Endpoints();
        Endpoints(Endpoints&& other) noexcept;
        ~Endpoints();
        Endpoints(const Endpoints&) = delete;
        Endpoints& operator=(const Endpoints&) = delete;
        Endpoints& operator=(Endpoints&&) = delete;

    private:
        friend class CTransfer;
        std::unique_ptr<net::CRawDataTransfer> m_domain;
        std::vector<std::pair<DDS::DataWriter*, TransferWriterListener*>> m_writers;
        std::vector<std::pair<DDS::DataReader*, TransferReaderListener*>> m_readers;
    };
    // Detaches every writer and reader from its output or input (an
    // output's writes under way end first) and leaves no domain.
    Endpoints take();
    void finalize() { Endpoints gone = take(); }
    void reset();

    std::unique_ptr<net::CRawDataTransfer> m_transfer;
    uint32_t m_domainId = 0xFFFFFFFFu;
    bool m_passive = true;
    std::list<TransferReaderListener*> m_readerListeners;
    std::list<TransferWriterListener*> m_writerListeners;
};
