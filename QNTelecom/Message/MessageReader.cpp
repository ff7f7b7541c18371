/*
 * Turns the TelecomMessage samples of one topic into MessageContext values. The DDS callbacks only
 * queue events; the owner collects these with wait and then calls take, which does the actual
 * reading on the caller's thread. In take a sample passes the caller's filter, then expandable if
 * it is compressed, then payloadOf, and reaches the output only if all of them let it through.
 * Samples turned away by expandable or payloadOf are counted in m_dropped, while those the filter
 * refuses are not.
 */
#include "QNTelecom/Message/MessageReader.h"

#include <climits>
#include <cstring>
#include <iostream>

#include "QNBase/QNCompress.h"
#include "QNBase/QNGlobal.h"
#include "QNBase/QNLogging.h"
#include "QNTelecom/DDS/DomainObject.h"
#include "QNTelecom/QNTelecom.h"
#include "TelecomMessageTypeSupport.h"

namespace net {

namespace {
typedef CDomainOperator<TelecomMessageTypeSupport, 0> MessageDomain;
}

namespace details {

CDataReaderListener::CDataReaderListener(CMessageEventQueue* eventQueue) : m_eventQueue(eventQueue)
{
    QN_ASSERT_X(eventQueue != nullptr, "CDataReaderListener", "event queue cannot be null");
}

// The event carries no sample and no handle: the data stays in the reader until the owner calls
// take.
void CDataReaderListener::on_data_available(DDS::DataReader*)
{
    m_eventQueue->push(std::make_shared<CMessageEvent>(CMessageEvent::SubscriptionDataAvailable));
}

void CDataReaderListener::on_subscription_matched(DDS::DataReader*, const DDS_SubscriptionMatchedStatus& status)
{
    // The sign of the change picks the event: +1 queues SubscriptionMatched, -1
    // SubscriptionLosted, and 0 queues nothing.
    if (status.current_count_change == 0) return;
    const CMessageEvent::Type type =
        status.current_count_change > 0 ? CMessageEvent::SubscriptionMatched : CMessageEvent::SubscriptionLosted;
    m_eventQueue->push(std::make_shared<CMessageEvent>(type, CInstanceHandle(status.last_publication_handle.value)));
}

bool payloadOf(const char* bytes, uint32_t length, int32_t compress, base::CByteArray& out)
{
    // The length has to fit an int, so 2147483648 and more is refused, as is a null buffer that
    // claims to hold bytes.
    if (length > static_cast<uint32_t>(INT_MAX) || (length > 0 && bytes == nullptr)) return false;
    const int n = static_cast<int>(length);
    // Any value other than 1 counts as plain, and the bytes are then delivered as they came.
    if (compress != 1) {
        out = base::CByteArray(n == 0 ? "" : bytes, n);
        return true;
    }
    // The frame's declared size is checked before anything is allocated.
    out = base::qnUncompress(reinterpret_cast<const unsigned char*>(bytes), n);
    return !out.isNull();
}

}  // namespace details

CMessageReader::CMessageReader(CMessageEventQueue& eventQueue, const std::string& topicName)
    : m_dataReader(nullptr), m_listener(nullptr), m_eventQueue(eventQueue),
      m_maxDecompressed(readMaxDecompressedSize("Domain"))
{
    TelecomInitialize(entry::TELECOM_CONTROL);
    QN_ASSERT_X(!topicName.empty(), "CMessageReader", "topic name cannot be empty");
    // The listener must exist before subscribe, which receives its pointer. If no reader comes
    // back, the object still stands and isValid tells the owner.
    m_listener = new details::CDataReaderListener(&m_eventQueue);
    m_dataReader = MessageDomain::getInstance().subscribe(topicName, m_listener, true, false);
}

CMessageReader::~CMessageReader()
{
    // The reader is given up before its listener is deleted, since a callback into a deleted
    // listener would touch freed memory.
    if (m_dataReader != nullptr) {
        MessageDomain::getInstance().unsubscribe(m_dataReader);
    }
    delete m_listener;
}

bool CMessageReader::wait(CMessageEventList& events, int waitMs)
{
    // A negative wait becomes 0; cast directly, -1 would turn into 4294967295 ms, about 49 days.
    return m_eventQueue.take(events, waitMs < 0 ? 0u : static_cast<uint32_t>(waitMs));
}

void CMessageReader::wakeup() { m_eventQueue.push(std::make_shared<CMessageEvent>(CMessageEvent::Invalid)); }

bool CMessageReader::isMatched(const DDS_InstanceHandle_t& writer)
{
    DDS_InstanceHandleSeq handles;
    // The matched writers are asked for anew on each call, and a failed query counts as not
    // matched.
    if (m_dataReader->get_matched_publications(handles) != DDS_RETCODE_OK) return false;
    for (DDS_ULong i = 0; i < handles.length(); ++i) {
        if (std::memcmp(handles[i].value, writer.value, sizeof writer.value) == 0) return true;
    }
    return false;
}

// Only a writer this reader matched may make it expand a frame, and no frame
// beyond the bound: its declared size is read before anything is allocated.
bool CMessageReader::expandable(const TelecomMessage& m, const CInstanceHandle& writer,
                                const DDS_InstanceHandle_t& handle)
{
    const uint32_t length = m.data._length;
    const unsigned char* frame = reinterpret_cast<const unsigned char*>(m.data._contiguousBuffer);
    // The first four bytes hold the expanded size, high byte first: 00 10 00 00 declares 1048576
    // bytes. A frame too short to hold them skips this check and is left to payloadOf.
    if (length >= 4 && frame != nullptr) {
        const uint32_t declared = static_cast<uint32_t>(frame[0]) << 24 | static_cast<uint32_t>(frame[1]) << 16 |
                                  static_cast<uint32_t>(frame[2]) << 8 | frame[3];
        if (declared > m_maxDecompressed) {
            QN_LOG_CAT(base::WARN, "CTelecomClient")
                << "丢弃解压后超过" << m_maxDecompressed << "字节的消息，声明长度" << declared << "，发布者" << writer;
            return false;
        }
    }
    if (!isMatched(handle)) {
        QN_LOG_CAT(base::WARN, "CTelecomClient") << "丢弃未匹配发布者的压缩消息，发布者" << writer;
        return false;
    }
    return true;
}

bool CMessageReader::take(std::vector<MessageContext>* out, const WriterFilter& accepted)
{
    auto* reader = static_cast<TelecomMessageDataReader*>(m_dataReader);
    if (reader == nullptr || out == nullptr) return false;
    // Empty owning sequences: the reader lends its samples, nothing is copied here.
    TelecomMessageSeq samples;
    DDS::SampleInfoSeq infos;
    // The -1 sets no limit on the number of samples. Taking removes them from the reader, so one
    // that is skipped below does not come back with the next call.
    const DDS_ReturnCode_t rc = reader->take(samples, infos, -1, DDS::NOT_READ_SAMPLE_STATE,
                                             DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE);
    if (rc == DDS_RETCODE_NO_DATA) return false;
    if (rc != DDS_RETCODE_OK) {
        std::cout << "CMessageReader::take: take data failed" << std::endl;
        return false;
    }
    // The vector may already hold messages, so the size on entry marks where this call's own
    // begin.
    const size_t before = out->size();
    for (DDS_ULong i = 0; i < samples.length(); ++i) {
        // A sample without valid data reports only a change of instance state and has no payload
        // to read.
        if (!infos[i].valid_data) continue;
        const TelecomMessage& m = samples[i];
        const CInstanceHandle writer(infos[i].publication_handle.value);
        if (accepted && !accepted(writer, m.compress == 1)) continue;
        if (m.compress == 1 && !expandable(m, writer, infos[i].publication_handle)) {
            ++m_dropped;
            continue;
        }
        MessageContext context;
        if (!details::payloadOf(m.data._contiguousBuffer, m.data._length, m.compress, context.data)) {
            ++m_dropped;
            QN_LOG_CAT(base::WARN, "CTelecomClient")
                << "丢弃无法解压的消息，长度" << static_cast<unsigned>(m.data._length) << "，发布者" << writer;
            continue;
        }
        // These fields are filled while the loan is held, because the samples and infos must not
        // be read after return_loan.
        context.pubGuid = writer;
        context.subGuid.from(m.requestGuid);
        context.requestNo = static_cast<uint32_t>(m.requestNo);
        out->push_back(std::move(context));
    }
    // Borrowed samples have to go back to the reader. If that fails, the messages appended by this
    // call are removed again, so false leaves the vector as it was.
    if (reader->return_loan(samples, infos) != DDS_RETCODE_OK) {
        out->resize(before);
        std::cout << "CMessageReader::take: return loan failed" << std::endl;
        return false;
    }
    return out->size() > before;
}

void CMessageReader::guid(CInstanceHandle* out)
{
    if (out == nullptr) return;
    // Without a reader the result is 16 zero bytes, for which CInstanceHandle::isValid gives
    // false.
    if (m_dataReader == nullptr) {
        out->from(nullptr);
        return;
    }
    const DDS_InstanceHandle_t h = m_dataReader->get_instance_handle();
    out->from(h.value);
}

}  // namespace net
