/*
 * Publishes TelecomMessage samples on one topic, either to every matched reader or to a single
 * one. The send and broadcast overloads all end in write, which compresses if told to, fills a
 * sample and passes it to DDS while the caller's buffer is still borrowed. Matching changes go
 * through the listener to the owner's event queue. Acknowledgements are looked at in two ways:
 * waitAcknowledged covers all that was written, whereas knownBy and askKnown concern one reader.
 * The destructor raises m_released before it gives up the DDS writer, so a write that starts
 * afterwards returns -1.
 */
#include "QNTelecom/Message/MessageWriter.h"

#include "DataWriterCPlusPlusImpl.h"
#include "DataWriterImpl.h"
#include "QNBase/QNCompress.h"
#include "QNBase/QNGlobal.h"
#include "QNTelecom/DDS/DomainObject.h"
#include "QNTelecom/QNTelecom.h"
#include "TelecomMessageTypeSupport.h"

namespace net {

namespace {
typedef CDomainOperator<TelecomMessageTypeSupport, 0> MessageDomain;

// Reliable and volatile, as every reader of the topic expects, keeping every
// message until the matched readers have acknowledged it: with a history of
// one, a message whose datagram was lost was replaced by the next one before
// its repair and never arrived, though its write had succeeded. At most
// kUnacknowledged are held; a write beyond waits for acknowledgements up to
// the reliability's blocking time and then fails, so a message is delivered
// or its send reports the failure.
const int32_t kUnacknowledged = 4096;

QosPolicy messageQos()
{
    QosPolicy qos;
    qos.reliability.enabled = true;
    qos.reliability.kind = RELIABLE_RELIABILITY_QOS;
    qos.history.enabled = true;
    qos.history.kind = KEEP_ALL_HISTORY_QOS;
    qos.resource_limits.enabled = true;
    // DDS treats a per-instance limit above max_samples as inconsistent, so both take the same
    // constant and have to change together.
    qos.resource_limits.max_samples = kUnacknowledged;
    qos.resource_limits.max_samples_per_instance = kUnacknowledged;
    return qos;
}
}  // namespace

namespace details {

CMessageWriterListener::CMessageWriterListener(CMessageWriter* mng, CMessageEventQueue* eventQueue)
    : m_mng(mng), m_eventQueue(eventQueue)
{
    QN_ASSERT_X(mng != nullptr, "CMessageWriterListener", "writer cannot be null");
    QN_ASSERT_X(eventQueue != nullptr, "CMessageWriterListener", "event queue cannot be null");
}

void CMessageWriterListener::on_publication_matched(DDS::DataWriter* writer, const DDS_PublicationMatchedStatus& status)
{
    if (writer == nullptr || m_mng == nullptr || status.current_count_change == 0) return;
    const CMessageEvent::Type type =
        status.current_count_change > 0 ? CMessageEvent::PublicationMatched : CMessageEvent::PublicationLosted;
    // The handle passed on is the matched reader's, although the event returns it from
    // publicationHandle().
    m_eventQueue->push(std::make_shared<CMessageEvent>(type, CInstanceHandle(status.last_subscription_handle.value)));
}

}  // namespace details

CMessageWriter::CMessageWriter(CMessageEventQueue& eventQueue, const std::string& topicName, bool /*isRequester*/)
    : m_writer(nullptr), m_listener(nullptr), m_released(true)
{
    TelecomInitialize(entry::TELECOM_CONTROL);
    QN_ASSERT_X(!topicName.empty(), "CMessageWriter", "topic name cannot be empty");
    // The listener receives this before construction has finished. It stores the pointer and only
    // tests it for null, so no unset member is used.
    m_listener = new details::CMessageWriterListener(this, &eventQueue);
    m_writer = MessageDomain::getInstance().publish(topicName, messageQos(), m_listener);
    m_released = false;
}

CMessageWriter::~CMessageWriter()
{
    // The flag turns away later writes but does not wait for one already past its check, so the
    // owner has to end its sends before destroying the writer.
    m_released = true;
    if (m_writer != nullptr) {
        MessageDomain::getInstance().unpublish(m_writer);
    }
    delete m_listener;
}

bool CMessageWriter::waitAcknowledged(int waitMs)
{
    // Without a writer nothing can be outstanding, so the wait counts as fulfilled.
    if (m_writer == nullptr) return true;
    DDS_Duration_t wait;
    // Milliseconds are split into seconds and nanoseconds: 1500 becomes 1 s and 500000000 ns. A
    // negative waitMs must not be passed, as the remainder is cast to unsigned.
    wait.sec = waitMs / 1000;
    wait.nanosec = static_cast<DDS_ULong>(waitMs % 1000) * 1000000u;
    return m_writer->wait_for_acknowledgments(wait) == DDS_RETCODE_OK;
}

int CMessageWriter::send(int requestNo, const CInstanceHandle& requestGuid, const base::CByteArray& data,
                         const CInstanceHandle& target)
{
    return send(requestNo, requestGuid, data.constData(), data.size(), target);
}

int CMessageWriter::send(int requestNo, const CInstanceHandle& requestGuid, const void* data, int length,
                         const CInstanceHandle& target)
{
    // Size alone decides: 8388607 bytes go out plain, 8388608 compressed.
    return write(requestNo, requestGuid, data, length, length >= LARGE_SIZE, target);
}

int CMessageWriter::broadcast(const base::CByteArray& data) { return broadcast(data.constData(), data.size()); }

int CMessageWriter::broadcast(const void* data, int length)
{
    // Request number 0 marks the message as no reply, and the null target makes write address all
    // matched readers.
    return write(0, NULL_HANDLE, data, length, false, NULL_HANDLE);
}

int CMessageWriter::write(int requestNo, const CInstanceHandle& requestGuid, const void* data, int length,
                          bool compress, const CInstanceHandle& target)
{
    auto* writer = static_cast<TelecomMessageDataWriter*>(m_writer);
    // -1 is kept apart from the DDS codes returned further down, among which 0 means success.
    if (m_released || writer == nullptr) return -1;
    if (length < 0 || (length > 0 && data == nullptr)) return DDS_RETCODE_BAD_PARAMETER;
    // Declared outside the branch because bytes points into it until the write is done.
    base::CByteArray frame;
    const char* bytes = static_cast<const char*>(data);
    if (compress) {
        frame = base::qnCompress(static_cast<const unsigned char*>(data), length, -1);
        if (frame.isEmpty()) return DDS_RETCODE_OUT_OF_RESOURCES;
        bytes = frame.constData();
        length = frame.size();
    }
    TelecomMessage message;
    TelecomMessageInitialize(&message);
    requestGuid.to(message.requestGuid);
    message.requestNo = requestNo;
    message.compress = compress ? 1 : 0;
    // The payload is lent to the sample, not copied: the write serialises it.
    static char empty = 0;
    // Length and maximum are equal, as the borrowed buffer has no room to grow. An empty payload
    // borrows the static byte so that the pointer is not null. If the loan is refused, the next
    // step copies the bytes, and lent records which way was taken.
    const bool lent = DDS_CharSeq_loan_contiguous(&message.data, length == 0 ? &empty : const_cast<char*>(bytes),
                                                  static_cast<DDS_ULong>(length), static_cast<DDS_ULong>(length));
    if (!lent && !DDS_CharSeq_from_array(&message.data, bytes, static_cast<DDS_ULong>(length))) {
        TelecomMessageFinalize(&message);
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    DDS_ReturnCode_t rc;
    // A handle of 16 zero bytes stands for no target and selects the plain write.
    if (target.isValid()) {
        DDS_InstanceHandle_t destination = DDS_HANDLE_NIL_NATIVE;
        target.to(destination.value);
        destination.valid = DDS_BOOLEAN_TRUE;
        rc = writer->write_w_dst(message, DDS_HANDLE_NIL_NATIVE, destination);
    } else {
        rc = writer->write(message, DDS_HANDLE_NIL_NATIVE);
    }
    // The loan ends before the sample is finalized, because the buffer belongs to the caller or to
    // frame and is not the sample's to free.
    if (lent) DDS_CharSeq_unloan(&message.data);
    TelecomMessageFinalize(&message);
    return rc;
}

void CMessageWriter::guid(CInstanceHandle* out)
{
    if (out == nullptr) return;
    if (m_writer == nullptr) {
        out->from(nullptr);
        return;
    }
    const DDS_InstanceHandle_t h = m_writer->get_instance_handle();
    out->from(h.value);
}

DataWriterImpl* CMessageWriter::core() const
{
    // The typed writer holds the object that holds the core writer.
    DDS::DataWriter* held = m_writer == nullptr || m_writer->get_impl() == nullptr ? m_writer : m_writer->get_impl();
    // The cast gives null for a null pointer and for an object of another type alike; knownBy and
    // askKnown both check for that.
    auto* impl = dynamic_cast<DDS::DataWriterCPlusPlusImpl*>(held);
    return impl == nullptr ? nullptr : impl->m_cDwImpl;
}

namespace {

DDS_InstanceHandle_t handleOf(const CInstanceHandle& h)
{
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL_NATIVE;
    h.to(handle.value);
    // Copying the bytes is not enough: the handle started out as nil and has to be marked valid.
    handle.valid = DDS_BOOLEAN_TRUE;
    return handle;
}

}  // namespace

bool CMessageWriter::knownBy(const CInstanceHandle& reader)
{
    DataWriterImpl* writer = core();
    if (writer == nullptr || !reader.isValid()) return false;
    const DDS_InstanceHandle_t handle = handleOf(reader);
    DDS_Boolean known = DDS_BOOLEAN_FALSE;
    // A failed query gives false just like a missing acknowledgement, so the caller keeps waiting
    // instead of sending too early.
    return DataWriterGetMatchedSubscriptionAcknowledged(writer, &handle, &known) == DDS_RETCODE_OK &&
           known == DDS_BOOLEAN_TRUE;
}

void CMessageWriter::askKnown(const CInstanceHandle& reader)
{
    DataWriterImpl* writer = core();
    if (writer == nullptr || !reader.isValid()) return;
    const DDS_InstanceHandle_t handle = handleOf(reader);
    (void)DataWriterAskAcknowledgement(writer, &handle);
}

}  // namespace net
