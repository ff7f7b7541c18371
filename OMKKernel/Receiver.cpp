/*
 * Takes samples from the receive threads and hands each either straight to a callback or into one
 * buffer that the model polls. A receive thread names its listener through setCurrentListener,
 * then passes the sample to available, which checks it, tells that listener and picks the route.
 * On the buffered route, initialize must have created the buffer first; available overwrites it
 * and read empties it, both under m_mutex. Two samples arriving between reads leave just the
 * second: one read returns it, the next gives NO_DATA.
 */
#include "Receiver.h"

#include "OMKLog.h"
#include "QNBase/QNGlobal.h"
#include "Transfer.h"

namespace {

// The delivery running on this thread: its receiver and its listener.
struct Delivery {
    const CReceiver* receiver = nullptr;
    TransferReaderListener* listener = nullptr;
};
thread_local Delivery t_delivery;

}  // namespace

CReceiver::CReceiver() = default;

CReceiver::~CReceiver()
{
    if (m_buffer != nullptr && m_typeSupport != nullptr && m_typeSupport->fnDestroy != nullptr)
        m_typeSupport->fnDestroy(m_buffer);
    m_buffer = nullptr;
}

void CReceiver::initialize()
{
    if (m_typeSupport == nullptr)
        base::qnAssert("m_typeSupport != nullptr", __FILE__, __LINE__);
    // A repeated call keeps the existing buffer and any unread sample in it.
    if (m_buffer != nullptr)
        return;
    if (m_typeSupport->fnCreate != nullptr)
        m_buffer = m_typeSupport->fnCreate();
    if (m_buffer == nullptr)
        OMK_LOG(omklog::WARN) << m_name << "不能创建数据缓冲区";
}

void CReceiver::setCurrentListener(TransferReaderListener* listener)
{
    t_delivery.receiver = listener != nullptr ? this : nullptr;
    t_delivery.listener = listener;
}

TransferReaderListener* CReceiver::currentListener() const
{
    // The receiver is compared too, so a listener set for another receiver on this thread is not
    // told of this one's sample.
    return t_delivery.receiver == this ? t_delivery.listener : nullptr;
}

void CReceiver::available(const DDS_SampleInfo* info, const void* data, uint32_t size)
{
    if (m_typeSupport == nullptr || data == nullptr || size != m_typeSupport->size) {
        OMK_LOG(omklog::ERRR) << m_name << "不能正常解析数据";
        return;
    }
    // Comes before the delivery check, so the listener hears of samples that the program does not
    // get.
    if (TransferReaderListener* listener = currentListener())
        listener->accepted(info);
    if (!m_delivering.load())
        return;
    // Passive without a callback falls through to the buffer, and read uses the same test. The
    // callback runs without m_mutex held.
    if (m_passive && m_cb != nullptr) {
        m_cb->deliver(nullptr, data, size);
        return;
    }
    if (m_typeSupport->fnCopy == nullptr)
        return;
    base::CMutexLocker lock(m_mutex);
    if (m_buffer == nullptr)
        return;
    m_typeSupport->fnCopy(m_buffer, data);
    m_updateFlag = Updated;
}

_OMKReturnCode CReceiver::read(_OMKMessageHead* /*head*/, void* sample, uint32_t length)
{
    if (m_passive && m_cb != nullptr)
        return OMK_RETCODE_ILLEGAL_OPERATION;
    // A larger sample area is accepted here, whereas available insists on the exact size.
    if (m_typeSupport == nullptr || sample == nullptr || length < m_typeSupport->size)
        return OMK_RETCODE_BAD_PARAMETER;
    base::CMutexLocker lock(m_mutex);
    // Updated is set only after a copy into an existing buffer, so past this check m_buffer is not
    // null.
    if (m_updateFlag != Updated || m_typeSupport->fnCopy == nullptr)
        return OMK_RETCODE_NO_DATA;
    // Only now is the caller's last value given up: a read that finds
    // nothing new leaves it as it was.
    if (m_typeSupport->fnFinalize != nullptr)
        m_typeSupport->fnFinalize(sample);
    const int rc = m_typeSupport->fnCopy(sample, m_buffer);
    // Cleared even if the copy failed: that read gives ERROR, and the next NO_DATA until another
    // sample arrives.
    m_updateFlag = NoUpdate;
    return rc != 0 ? OMK_RETCODE_ERROR : OMK_RETCODE_OK;
}

void CReceiver::returnLoan(void* sample)
{
    if (sample == nullptr || m_typeSupport == nullptr || m_typeSupport->fnFinalize == nullptr)
        return;
    m_typeSupport->fnFinalize(sample);
}

void CReceiver::subscriptionMatched(TransferReaderListener* /*listener*/, DDS::DataReader* reader,
                                    const _OMKUuid& publication, bool matched)
{
    if (m_cb != nullptr)
        m_cb->deliverMatched(reader, publication, matched);
}

void CReceiver::status(std::vector<aub::IOStatus>& out) const
{
    for (const ReaderInfo& r : m_readers) {
        aub::IOStatus s;
        s.interfaceName = m_name;
        s.topicName = r.topicName;
        // A reader without a listener still gets its row, with the names alone filled in. The
        // loads are separate, so a row read during a delivery may mix two samples.
        if (r.listener != nullptr) {
            s.counter = r.listener->m_counter.load(std::memory_order_relaxed);
            s.lastTime = r.listener->m_lastTime.load(std::memory_order_relaxed);
            s.sourceTime = r.listener->m_lastSourceTimestamp.load(std::memory_order_relaxed);
            s.uk = r.listener->lastSourceUniqueKey();
            s.writeSeqNum = r.listener->m_lastWriteSequenceNumber.load(std::memory_order_relaxed);
        }
        out.push_back(s);
    }
}
