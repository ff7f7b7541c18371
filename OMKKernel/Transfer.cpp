/*
 * Joins a model's senders and receivers to DDS topics and later takes them apart again.
 * initialize() must succeed first; publish() and subscribe() then check the type, build the full
 * topic name, create the endpoint with its listener and record both in the sender or receiver and
 * in the transfer's lists. Arriving data enters through the reader listener, which passes the
 * reader to the type's own function, while accepted() keeps origin statistics in atomics for other
 * threads. take() reverses the registrations and moves endpoints, listeners and domain into an
 * Endpoints object, whose destructor deletes them in a fixed order.
 */
#include "Transfer.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "OMKLog.h"
#include "QNTelecom/Datagram/RawDataTransfer.h"
#include "QNTelecom/TimeSync/NetworkTiming.h"
#include "Receiver.h"
#include "Sender.h"
#include "Utils.h"

namespace {

std::string hex16(const DDS_InstanceHandle_t& handle)
{
    // Two digits for each of the 16 bytes, plus the terminating zero that hexToString appends,
    // make 33.
    char text[33];
    utils::hexToString(handle.value, 16, text);
    return text;
}

_OMKUuid uuidOf(const DDS_InstanceHandle_t& handle)
{
    _OMKUuid id;
    // The destination sets the number of bytes, so the handle's value must hold at least that
    // many.
    std::memcpy(id.Data, handle.value, sizeof(id.Data));
    return id;
}

// The first function of the type or its binding an input would call
// that is missing, or null.
const char* missingForInput(const TypeSupport& ts)
{
    // The checks stop at the first gap, so a type that lacks several functions has them reported
    // one per attempt.
    if (ts.fnCreate == nullptr) return "fnCreate";
    if (ts.fnCopy == nullptr) return "fnCopy";
    if (ts.fnFinalize == nullptr) return "fnFinalize";
    if (ts.fnDestroy == nullptr) return "fnDestroy";
    if (ts.ddsSupport.typeSupport == nullptr) return "typeSupport";
    if (ts.ddsSupport.ddsDataAvailable == nullptr) return "ddsDataAvailable";
    return nullptr;
}

// An output needs neither the create, copy, finalize nor destroy function, so a type may be
// accepted by publish() and still be refused by subscribe().
const char* missingForOutput(const TypeSupport& ts)
{
    if (ts.ddsSupport.typeSupport == nullptr) return "typeSupport";
    if (ts.ddsSupport.ddsDataWrite == nullptr) return "ddsDataWrite";
    return nullptr;
}

}  // namespace

TransferWriterListener::~TransferWriterListener() = default;

void TransferWriterListener::on_offered_deadline_missed(DDS::DataWriter*, const DDS_OfferedDeadlineMissedStatus&)
{
    OMK_LOG(omklog::ERRR) << "数据发送者" << m_sender->name() << "超时，数据未发送";
}

void TransferWriterListener::on_publication_matched(DDS::DataWriter* writer,
                                                    const DDS_PublicationMatchedStatus& status)
{
    // The change is positive when a subscription was gained and negative when one was lost: -1
    // gives matched == false and logs a disconnection.
    const bool matched = status.current_count_change > 0;
    OMK_LOG(omklog::INFO) << "数据发送者" << m_sender->name() << "与" << hex16(status.last_subscription_handle)
                          << (matched ? "连接" : "断开");
    if (m_sender->m_cb != nullptr)
        m_sender->m_cb->deliverMatched(writer, uuidOf(status.last_subscription_handle), matched);
}

// The type is read from the receiver once, here, so the receiver must not be null and must already
// have its type. A type set on it later does not reach this listener.
TransferReaderListener::TransferReaderListener(CReceiver* receiver)
    : m_receiver(receiver), m_typeSupport(receiver->m_typeSupport)
{
}

TransferReaderListener::~TransferReaderListener()
{
    std::fputs("Destroy TransferReaderListener\n", stdout);
}

void TransferReaderListener::on_requested_deadline_missed(DDS::DataReader*, const DDS_RequestedDeadlineMissedStatus&)
{
    OMK_LOG(omklog::ERRR) << "数据接收者" << m_receiver->name() << "超时，数据未接收";
}

void TransferReaderListener::on_data_available(DDS::DataReader* reader)
{
    // Stamped before the type check, so the arrival time advances even when there is no function
    // to hand the data to.
    m_lastTime.store(net::CTiming::master(), std::memory_order_relaxed);
    if (m_typeSupport == nullptr || m_typeSupport->ddsSupport.ddsDataAvailable == nullptr)
        return;
    // The receiver refers to this listener only while the type's function runs; it is cleared
    // again straight after the call.
    m_receiver->setCurrentListener(this);
    m_typeSupport->ddsSupport.ddsDataAvailable(reader, m_receiver->selfHandle());
    m_receiver->setCurrentListener(nullptr);
}

void TransferReaderListener::on_subscription_matched(DDS::DataReader* reader,
                                                     const DDS_SubscriptionMatchedStatus& status)
{
    const bool matched = status.current_count_change > 0;
    OMK_LOG(omklog::INFO) << "数据接收者" << m_receiver->name() << "与" << hex16(status.last_publication_handle)
                          << (matched ? "连接" : "断开");
    m_receiver->subscriptionMatched(this, reader, uuidOf(status.last_publication_handle), matched);
}

void TransferReaderListener::accepted(const DDS_SampleInfo* info)
{
    // The sample counts even without info; the origin fields below then keep the values of an
    // earlier sample.
    m_counter.fetch_add(1, std::memory_order_relaxed);
    if (info == nullptr)
        return;
    const uint8_t* h = info->publication_handle.value;
    aub::UniqueKey key;
    // The first four handle bytes are copied as they lie in memory, while the next four are
    // assembled high byte first: 00 00 12 34 gives processId 0x1234 on any host.
    std::memcpy(&key.u.address, h, 4);
    key.u.processId = (uint32_t(h[4]) << 24) | (uint32_t(h[5]) << 16) | (uint32_t(h[6]) << 8) | uint32_t(h[7]);
    // Both halves are stored as one 64-bit value, so a reader cannot see the address of one source
    // with the process id of another. The statistics as a group have no such guarantee: relaxed
    // stores may be seen from different samples.
    m_lastSourceUniqueKey.store(key.quad, std::memory_order_relaxed);
    // The high part goes through uint32_t before widening, which prevents sign extension. High 1
    // and low 5 give 4294967301.
    const uint64_t seq = (uint64_t(uint32_t(info->write_sequence_number.high)) << 32) | info->write_sequence_number.low;
    m_lastWriteSequenceNumber.store(seq, std::memory_order_relaxed);
    // Microseconds: sec 2 and nanosec 3500 give 2000003, the rest below a microsecond being cut
    // off. Widening sec before the multiplication keeps the product from overflowing 32 bits.
    m_lastSourceTimestamp.store(int64_t(info->source_timestamp.sec) * 1000000 + info->source_timestamp.nanosec / 1000,
                                std::memory_order_relaxed);
}

aub::UniqueKey TransferReaderListener::lastSourceUniqueKey() const
{
    aub::UniqueKey key;
    key.quad = m_lastSourceUniqueKey.load(std::memory_order_relaxed);
    return key;
}

void TransferReaderListener::resetStatistics()
{
    // Only the counter and the two times go back to zero; the last source key and write sequence
    // number stay as they were.
    m_counter.store(0, std::memory_order_relaxed);
    m_lastSourceTimestamp.store(0, std::memory_order_relaxed);
    m_lastTime.store(0, std::memory_order_relaxed);
}

namespace details {

std::string topicName(const aub::ModelIO& io, const TypeSupport& ts)
{
    if (!io.topicName.empty())
        return io.topicName;
    if (!ts.alias.empty())
        return ts.alias;
    return ts.info.name;
}

net::QosPolicy qosPolicy(const aub::ModelIO& io)
{
    // Publishing and subscribing both take their policy from here, so equal IO settings give equal
    // reliability at both ends.
    net::QosPolicy qos;
    qos.reliability.enabled = true;
    // Any transmission type other than Reliable falls back to best effort.
    qos.reliability.kind = io.transmissionType == aub::ModelIO::Reliable ? net::RELIABLE_RELIABILITY_QOS
                                                                         : net::BEST_EFFORT_RELIABILITY_QOS;
    // Batching needs both the All type and an interval of at least 1; otherwise the batch settings
    // keep their defaults. An interval of 5 becomes Duration_t(5, 0), that is, whole seconds.
    if (io.transmissionInterval.type == aub::ModelIO::TransmissionInterval::All &&
        io.transmissionInterval.interval >= 1) {
        qos.batch.enabled = true;
        qos.batch.max_flush_delay = net::Duration_t(io.transmissionInterval.interval, 0);
    }
    return qos;
}

}  // namespace details

CTransfer::CTransfer() = default;

CTransfer::~CTransfer() = default;

bool CTransfer::initialize(uint32_t domainId)
{
    // Accepts 0 to 232. The initial m_domainId of 0xFFFFFFFF lies outside this range, so it cannot
    // be mistaken for a domain in use.
    if (domainId >= 233) {
        OMK_LOG(omklog::FATAL) << "不能初始化数据传输域对象：域ID异常" << domainId;
        return false;
    }
    // A second call leaves the existing domain untouched. After take() the pointer is null again
    // and a new initialization is accepted.
    if (m_transfer != nullptr) {
        OMK_LOG(omklog::FATAL) << "不能初始化数据传输域对象：重复初始化";
        return false;
    }
    try {
        m_transfer.reset(new net::CRawDataTransfer(domainId));
    } catch (const std::exception& e) {
        m_transfer.reset();
        OMK_LOG(omklog::FATAL) << "不能初始化数据传输域对象：" << e.what();
        return false;
    }
    // Recorded only once the domain exists, so a failed attempt does not change the id.
    m_domainId = domainId;
    return true;
}

bool CTransfer::publish(CSender* sender, const std::string& prefix, const aub::ModelIO& io,
                        aub::ModelInitDesignIOInfo& info)
{
    if (m_transfer == nullptr) {
        OMK_LOG(omklog::ERRR) << "传输对象未初始化";
        return false;
    }
    if (sender == nullptr) {
        OMK_LOG(omklog::ERRR) << "发送对象为空";
        return false;
    }
    const TypeSupport* ts = sender->m_typeSupport;
    if (ts == nullptr) {
        OMK_LOG(omklog::ERRR) << "不能发布没有设置类型的sender";
        return false;
    }
    if (const char* missing = missingForOutput(*ts)) {
        OMK_LOG(omklog::ERRR) << "发送者" << sender->name() << "的类型" << ts->info.name << "缺少函数" << missing
                              << "，不能发布";
        return false;
    }
    // Prefix and topic are joined without a separator: "m1/" and "pos" give "m1/pos", so any
    // separator must be part of the prefix.
    const std::string full = prefix + details::topicName(io, *ts);
    // Held by a smart pointer until the registration is complete, so the early return for a null
    // writer frees the listener.
    std::unique_ptr<TransferWriterListener> listener(new TransferWriterListener(sender));
    DDS::DataWriter* writer =
        m_transfer->publish(full, details::qosPolicy(io), ts->ddsSupport.typeSupport, listener.get());
    if (writer == nullptr) {
        OMK_LOG(omklog::ERRR) << "模型发布主题 " << full << " 失败，数据类型" << ts->info.name;
        return false;
    }
    OMK_LOG(omklog::INFO) << "模型发布主题 " << full << " 成功，数据类型" << ts->info.name;
    // The sender's entry and the transfer's list hold the same listener pointer; take() uses it to
    // find the entry again.
    sender->m_writers.emplace_back(io.topicName, writer, listener.get());
    m_writerListeners.push_back(listener.release());
    info.interfaceName = sender->name();
    // This is the IO's own topic, which may be empty, while the full name includes the fallback.
    // With prefix "m1/", no topic and alias "pos", the two are "" and "m1/pos".
    info.topicName = io.topicName;
    info.fullTopicName = full;
    return true;
}

bool CTransfer::subscribe(CReceiver* receiver, const std::string& prefix, const aub::ModelIO& io,
                          aub::ModelInitDesignIOInfo& info)
{
    if (m_transfer == nullptr) {
        OMK_LOG(omklog::ERRR) << "传输对象未初始化";
        return false;
    }
    if (receiver == nullptr) {
        OMK_LOG(omklog::ERRR) << "接收对象为空";
        return false;
    }
    const TypeSupport* ts = receiver->m_typeSupport;
    if (ts == nullptr) {
        OMK_LOG(omklog::ERRR) << "不能订阅没有设置类型的receiver";
        return false;
    }
    if (const char* missing = missingForInput(*ts)) {
        OMK_LOG(omklog::ERRR) << "接收者" << receiver->name() << "的类型" << ts->info.name << "缺少函数" << missing
                              << "，不能订阅";
        return false;
    }
    const std::string full = prefix + details::topicName(io, *ts);
    std::unique_ptr<TransferReaderListener> listener(new TransferReaderListener(receiver));
    DDS::DataReader* reader =
        m_transfer->subscribe(full, details::qosPolicy(io), ts->ddsSupport.typeSupport, listener.get());
    if (reader == nullptr) {
        OMK_LOG(omklog::ERRR) << "模型订阅主题 " << full << " 失败，数据类型" << ts->info.name;
        return false;
    }
    OMK_LOG(omklog::INFO) << "模型订阅主题 " << full << " 成功，数据类型" << ts->info.name;
    receiver->m_readers.push_back(CReceiver::ReaderInfo{io.topicName, reader, listener.get()});
    // The receiver gets the flag as it stands now; a later CTransfer::setPassive changes only the
    // transfer, so it has to come before subscribing.
    receiver->setPassive(m_passive);
    m_readerListeners.push_back(listener.release());
    info.interfaceName = receiver->name();
    info.topicName = io.topicName;
    info.fullTopicName = full;
    return true;
}

CTransfer::Endpoints::Endpoints() = default;

// Moving empties the source's vectors and domain pointer, so its destructor has nothing left to
// delete. The vectors hold raw pointers, and a copy would free them twice.
CTransfer::Endpoints::Endpoints(Endpoints&& other) noexcept
    : m_domain(std::move(other.m_domain)),
      m_writers(std::move(other.m_writers)),
      m_readers(std::move(other.m_readers))
{
}

CTransfer::Endpoints::~Endpoints()
{
    // Each deletion waits for the callbacks under way in its listener.
    for (auto& w : m_writers) {
        // The endpoint goes before its listener, because DDS may call the listener for as long as
        // the endpoint exists. A null writer skips this step, but its listener is still deleted.
        if (w.first != nullptr && m_domain != nullptr)
            m_domain->unpublish(w.first);
        delete w.second;
    }
    for (auto& r : m_readers) {
        if (r.first != nullptr && m_domain != nullptr)
            m_domain->unsubscribe(r.first);
        delete r.second;
    }
    // The domain goes last, since the unpublish and unsubscribe calls above run through it.
    m_domain.reset();
}

CTransfer::Endpoints CTransfer::take()
{
    Endpoints gone;
    if (m_transfer != nullptr) {
        // Room first: nothing below may fail halfway through.
        gone.m_writers.reserve(m_writerListeners.size());
        gone.m_readers.reserve(m_readerListeners.size());
        for (TransferWriterListener* listener : m_writerListeners) {
            CSender* sender = listener->m_sender;
            DDS::DataWriter* writer = nullptr;
            {
                // The model's threads may be writing through this writer: no
                // new write starts, and the ones under way end first.
                const base::CGate::Hold hold(sender->gate());
                for (auto it = sender->m_writers.begin(); it != sender->m_writers.end(); ++it) {
                    // Matched by listener because one sender can hold several writers, one for
                    // each topic it was published on.
                    if (it->listener != listener)
                        continue;
                    writer = it->writer;
                    sender->m_writers.erase(it);
                    break;
                }
            }
            // The writer stays null if the sender no longer lists it; the listener is handed over
            // all the same so that it gets deleted.
            gone.m_writers.emplace_back(writer, listener);
        }
        // Drops only the pointers: the listeners now belong to the Endpoints object.
        m_writerListeners.clear();
        for (TransferReaderListener* listener : m_readerListeners) {
            CReceiver* receiver = listener->m_receiver;
            DDS::DataReader* reader = nullptr;
            for (auto it = receiver->m_readers.begin(); it != receiver->m_readers.end(); ++it) {
                if (it->listener != listener)
                    continue;
                reader = it->reader;
                receiver->m_readers.erase(it);
                break;
            }
            gone.m_readers.emplace_back(reader, listener);
        }
        m_readerListeners.clear();
    }
    // The move leaves m_transfer null, so isValid() turns false and publish() and subscribe()
    // refuse until the next initialize().
    gone.m_domain = std::move(m_transfer);
    return gone;
}

void CTransfer::reset()
{
    // Endpoints and their connections stay in place; only the readers' statistics restart.
    for (TransferReaderListener* listener : m_readerListeners)
        listener->resetStatistics();
}
