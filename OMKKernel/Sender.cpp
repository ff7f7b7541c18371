#include "Sender.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "DomainParticipant.h"
#include "OMKLog.h"
#include "Publisher.h"
#include "QNBase/QNElapsedTimer.h"
#include "QNTelecom/TimeSync/NetworkTiming.h"
#include "Transfer.h"

CSender::WriterInfo& CSender::WriterList::emplace_back(const std::string& topic, DDS::DataWriter* w,
                                                       TransferWriterListener* l)
{
    WriterInfo* node = new WriterInfo(topic, w, l);
    // Published whole: a writer that sees the link sees the node's fields.
    if (m_tail == nullptr)
        m_head.store(node, std::memory_order_release);
    else
        m_tail->next.store(node, std::memory_order_release);
    m_tail = node;
    return *node;
}

CSender::WriterList::iterator CSender::WriterList::erase(iterator it)
{
    WriterInfo* node = &*it;
    WriterInfo* after = node->next.load(std::memory_order_relaxed);
    WriterInfo* before = nullptr;
    for (WriterInfo* n = m_head.load(std::memory_order_relaxed); n != node; n = n->next.load(std::memory_order_relaxed))
        before = n;
    if (before == nullptr)
        m_head.store(after, std::memory_order_relaxed);
    else
        before->next.store(after, std::memory_order_relaxed);
    if (m_tail == node)
        m_tail = before;
    delete node;
    return iterator(after);
}

void CSender::WriterList::clear()
{
    WriterInfo* n = m_head.exchange(nullptr, std::memory_order_relaxed);
    while (n != nullptr) {
        WriterInfo* after = n->next.load(std::memory_order_relaxed);
        delete n;
        n = after;
    }
    m_tail = nullptr;
}

size_t CSender::WriterList::size() const
{
    size_t n = 0;
    for (const_iterator it = begin(); it != end(); ++it)
        ++n;
    return n;
}

CSender::CSender() = default;

CSender::~CSender() = default;

void CSender::initialize()
{
    if (m_typeSupport == nullptr)
        return;
    std::memcpy(m_head.unicode, m_unicode, sizeof(m_head.unicode));
    std::memcpy(m_head.sourceUuid, m_source.Data, sizeof(m_head.sourceUuid));
    m_head.sourceRound = 0;
}

bool CSender::checkWrite(const void* data, uint32_t length, _OMKReturnCode& rc) const
{
    if (m_typeSupport == nullptr) {
        OMK_LOG(omklog::ERRR) << "发送者" << m_name << "不能发送数据，未注册类型支持";
        rc = OMK_RETCODE_PRECONDITION_NOT_MET;
        return false;
    }
    // A binding without its write function is refused at publish; the
    // check here keeps a null function from ever being called.
    if (m_typeSupport->ddsSupport.typeSupport == nullptr || m_typeSupport->ddsSupport.ddsDataWrite == nullptr) {
        OMK_LOG(omklog::ERRR) << "发送者" << m_name << "不能发送数据，未注册DDS类型支持";
        rc = OMK_RETCODE_PRECONDITION_NOT_MET;
        return false;
    }
    if (data == nullptr || length != m_typeSupport->size) {
        OMK_LOG(omklog::ERRR) << m_name << "不能发送数据，输入数据无效";
        rc = OMK_RETCODE_BAD_PARAMETER;
        return false;
    }
    return true;
}

_OMKReturnCode CSender::writeTo(WriterInfo* only, const void* data, uint32_t length, const _OMKUuid* destination,
                                const _OMKTimeval* timestamp)
{
    const int64_t t = net::CTiming::master();
    _OMKTimeval now;
    if (timestamp == nullptr) {
        now.sec = t / 1000000;
        now.nanosec = static_cast<uint64_t>(t % 1000000) * 1000u;
        timestamp = &now;
    }
    const DDSDataWrite fn = m_typeSupport->ddsSupport.ddsDataWrite;
    _OMKReturnCode result = OMK_RETCODE_OK;
    auto one = [&](WriterInfo& w) {
        if (w.awaitPeer.load(std::memory_order_relaxed))
            awaitFirstReader(w);
        if (w.probe.load(std::memory_order_relaxed))
            probeStalled(w);
        const int rc = fn(w.writer, data, length, destination, timestamp);
        if (rc == 0) {
            w.counter.fetch_add(1, std::memory_order_relaxed);
            w.lastTime.store(t, std::memory_order_relaxed);
        } else if (result == OMK_RETCODE_OK) {
            // The DDS codes 0 to 13 are the kernel's.
            result = static_cast<_OMKReturnCode>(rc);
        }
    };
    if (only != nullptr)
        one(*only);
    else
        for (WriterInfo& w : m_writers)
            one(w);
    return result;
}

_OMKReturnCode CSender::write(const void* data, uint32_t length)
{
    return write(data, length, nullptr);
}

_OMKReturnCode CSender::write(const void* data, uint32_t length, const _OMKTimeval* timestamp)
{
    const base::CGate::Pass pass(m_gate);
    if (!pass)
        return OMK_RETCODE_ILLEGAL_OPERATION;
    _OMKReturnCode rc;
    if (!checkWrite(data, length, rc))
        return rc;
    return writeTo(nullptr, data, length, nullptr, timestamp);
}

_OMKReturnCode CSender::write(const void* data, uint32_t length, DDS::DataWriter* writer,
                              const _OMKUuid* destination, const _OMKTimeval* timestamp)
{
    const base::CGate::Pass pass(m_gate);
    if (!pass)
        return OMK_RETCODE_ILLEGAL_OPERATION;
    _OMKReturnCode rc;
    if (!checkWrite(data, length, rc))
        return rc;
    for (WriterInfo& w : m_writers)
        if (w.writer == writer && writer != nullptr)
            return writeTo(&w, data, length, destination, timestamp);
    OMK_LOG(omklog::ERRR) << "发送者" << m_name << "不能发送数据，未注册的DDS::DataWriter";
    return OMK_RETCODE_PRECONDITION_NOT_MET;
}

namespace {

bool reliableWriter(DDS::DataWriter* writer)
{
    DDS_DataWriterQos qos;
    return writer->get_qos(qos) == DDS::RETCODE_OK && qos.reliability.kind == DDS_RELIABLE_RELIABILITY_QOS;
}

int32_t matchedReaders(DDS::DataWriter* writer)
{
    DDS_PublicationMatchedStatus st;
    return writer->get_publication_matched_status(st) == DDS::RETCODE_OK ? st.current_count : 0;
}

// A reader silent for longer than its lease is dropped by discovery anyway:
// the models' participants share the runtime's lease, so the writer's own
// participant tells it.
int64_t leaseMs(DDS::DataWriter* writer)
{
    DDS::Publisher* pub = writer->get_publisher();
    DDS::DomainParticipant* dp = pub != nullptr ? pub->get_participant() : nullptr;
    DDS_DomainParticipantQos qos;
    if (dp == nullptr || dp->get_qos(qos) != DDS::RETCODE_OK)
        return INT64_MAX;
    const DDS_Duration_t& d = qos.discovery_config.participant_liveliness_lease_duration;
    if (d.sec < 0 || d.sec == DDS_DURATION_INFINITE_SEC)
        return INT64_MAX;
    const QN_UINT64 ms = DurationGetMillisec(&d);
    return ms > static_cast<QN_UINT64>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(ms);
}

}  // namespace

void CSender::awaitFirstReader(WriterInfo& w)
{
    // A sample written before its reader is matched goes nowhere, and a
    // reliable writer is then acknowledged by nobody: the step would end
    // with its sample lost. START waits for the peers already; one that
    // took longer is waited for here, once.
    const int kPollMs = 2;
    if (reliableWriter(w.writer)) {
        const base::CElapsedTimer timer;
        while (matchedReaders(w.writer) == 0) {
            if (!m_gate.isOpen())
                return;
            if (timer.hasExpired(kPeerWaitMs)) {
                OMK_LOG(omklog::WARN) << "输出" << m_name << "（主题" << w.topicName << "）在" << kPeerWaitMs
                                      << "毫秒内没有接收者，数据照常发送";
                break;
            }
            base::CThread::sleep(kPollMs);
        }
    }
    w.awaitPeer.store(false, std::memory_order_relaxed);
}

void CSender::probeStalled(WriterInfo& w)
{
    if (!w.probe.exchange(false, std::memory_order_relaxed))
        return;
    // Nothing of this step is written yet: all acknowledged means every
    // reader, the silent one too, has caught up.
    if (w.writer->wait_for_acknowledgments(DurationFromMillis(0)) == DDS::RETCODE_OK) {
        w.stalled.store(false, std::memory_order_relaxed);
        OMK_LOG(omklog::INFO) << "输出" << m_name << "（主题" << w.topicName << "）的接收者已再次确认，步进重新等待其确认";
    }
}

bool CSender::awaitAcknowledged(int64_t limitMs, int64_t deadlineMs, const std::function<bool()>& goOn,
                                std::vector<std::string>& stalledTopics)
{
    // Each wait asks the readers again, so a lost sample or acknowledgement
    // costs one slice, not a heartbeat period. The slices begin near a round
    // trip and grow: a loss costs a few milliseconds, a silent reader only a
    // few questions.
    const int64_t kFirstSliceMs = 4;
    const int64_t kSliceMs = 100;
    const base::CGate::Pass pass(m_gate);
    if (!pass)
        return true;
    const base::CElapsedTimer timer;
    for (WriterInfo& w : m_writers) {
        w.writer->flush();
        if (w.stalled.load(std::memory_order_relaxed)) {
            // A reader that left takes its silence with it.
            if (matchedReaders(w.writer) < w.stalledReaders) {
                w.stalled.store(false, std::memory_order_relaxed);
                w.probe.store(false, std::memory_order_relaxed);
            } else {
                // Asks every reader now, so that the next step's first
                // write finds the answers there; waits for none.
                if (w.writer->wait_for_acknowledgments(DurationFromMillis(0)) == DDS::RETCODE_OK)
                    w.stalled.store(false, std::memory_order_relaxed);
                else
                    w.probe.store(true, std::memory_order_relaxed);
                continue;
            }
        }
        if (w.deadlineMs < 0)
            w.deadlineMs = std::min(deadlineMs, leaseMs(w.writer));
        const int64_t began = timer.elapsed();
        int64_t slice = kFirstSliceMs;
        for (;;) {
            const int64_t left = std::min(limitMs - timer.elapsed(), w.deadlineMs - (timer.elapsed() - began));
            if (!m_gate.isOpen() || !goOn())
                return false;
            if (left <= 0) {
                // Out of the step's time before this writer's deadline: it
                // is asked again at the next step.
                if (timer.elapsed() - began < w.deadlineMs)
                    return false;
                w.stalledReaders = matchedReaders(w.writer);
                w.stalled.store(true, std::memory_order_relaxed);
                w.probe.store(true, std::memory_order_relaxed);
                stalledTopics.push_back(w.topicName);
                break;
            }
            const DDS_ReturnCode_t rc =
                w.writer->wait_for_acknowledgments(DurationFromMillis(static_cast<QN_UINT32>(std::min(left, slice))));
            slice = std::min(slice * 2, kSliceMs);
            // Anything but a time-out leaves nothing to wait for.
            if (rc != DDS::RETCODE_TIMEOUT)
                break;
        }
    }
    return true;
}

void CSender::status(std::vector<aub::IOStatus>& out) const
{
    for (const WriterInfo& w : m_writers) {
        aub::IOStatus s;
        s.interfaceName = m_name;
        s.topicName = w.topicName;
        s.counter = w.counter.load(std::memory_order_relaxed);
        s.lastTime = w.lastTime.load(std::memory_order_relaxed);
        out.push_back(s);
    }
}

void CSender::reset()
{
    for (WriterInfo& w : m_writers) {
        w.counter.store(0, std::memory_order_relaxed);
        w.lastTime.store(0, std::memory_order_relaxed);
    }
}
