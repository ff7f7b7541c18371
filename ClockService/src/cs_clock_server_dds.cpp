// The server side of the clock topics.
#include "ClockService/src/cs_clock_server_dds.h"

#include <stdexcept>
#include <string>

#include "ClockService/src/cs_clock_client_dds.h"
#include "ClockService/src/cs_clock_server_private.h"
#include "QNBase/QNLogging.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNSleep.h"

namespace css {

namespace {
// Connects one clock server to its three topics: GALT messages and free-clock commands go out
// through two writers, and client announcements come in through a reader with a listener. The
// listener holds only the clock id and reaches the server through ClockServer's static methods, so
// an announcement for a clock that is not registered is ignored. Both the constructor's failure
// path and the destructor end in release().
const char kCategory[] = "ClockService";
}  // namespace

// Only the length is judged here, and a sample of the wrong size is dropped without a log entry.
// The contents are checked later in ClockServer::advanceTime. The publication handle travels along
// so that the client's row can be removed when this writer is lost.
void AdvanceTimeListener::on_process_sample(DDS::DataReader*, const DDS_Bytes& sample, const DDS_SampleInfo& info)
{
    size_t length = 0;
    const unsigned char* data = cs::bytesOf(sample, length);
    cs::AdvanceTime msg;
    if (cs::readAdvanceTime(data, length, msg)) {
        ClockServer::AdvanceTime(msg, info.publication_handle);
    }
}

void AdvanceTimeListener::on_subscription_matched(DDS::DataReader*, const DDS_SubscriptionMatchedStatus& status)
{
    // A negative change means a writer has gone. New matches need no action, since a client gets
    // its row with its first announcement.
    if (status.current_count_change < 0) ClockServer::WriterLost(m_clockId, status.last_publication_handle);
}

ClockServerDDS::ClockServerDDS(ClockId clockId) : m_listener(clockId)
{
    const std::string suffix = get_suffix_from_clock_id(clockId);
    struct Failure {
        const char* log;
        const char* what;
    };
    // Throws in each case, so the steps after a failed check can rely on a non-null pointer.
    auto fail = [this](const Failure& f) {
        QN_LOG_CAT(base::ERRR, kCategory) << f.log;
        // The destructor does not run for a throwing constructor.
        release();
        throw std::runtime_error(f.what);
    };
    if (DDS::DDSIF::Init(nullptr, "default") == nullptr) {
        fail({"DDSIF::Initialize failed.\n", "[ClockService]DDSIF::Initialize failed."});
    }
    m_participant = DDS::DDSIF::CreateDP(0, "udp_dp");
    if (m_participant == nullptr) {
        fail({"DDSIF::CreateDP failed.\n", "[ClockService]DDSIF::CreateDP failed."});
    }
    DDS::TypeSupport* bytes = DDS::BytesTypeSupport::get_instance();
    // The cast gives null both when no writer was made and when it is of another type, so the
    // single check below covers both.
    m_galtWriter = dynamic_cast<DDS::BytesDataWriter*>(DDS::DDSIF::PubTopic(
        m_participant, (cs::GALT_TOPIC + suffix).c_str(), bytes, "cs_galt_writer", nullptr));
    if (m_galtWriter == nullptr) {
        fail({"DDS galt writer create failed.\n", "[ClockService]DDS galt writer create failed."});
    }
    m_cmdWriter = dynamic_cast<DDS::BytesDataWriter*>(
        DDS::DDSIF::PubTopic(m_participant, (cs::FREE_TYPE_CLOCK_CMD_TOPIC + suffix).c_str(), bytes,
                             "cs_free_type_clock_cmd_writer", nullptr));
    if (m_cmdWriter == nullptr) {
        fail({"DDS free type clock cmd writer create failed.\n",
              "[ClockService]DDS free type clock cmd writer create failed."});
    }
    // The listener is attached from the start, but ClockServer::Create registers the server only
    // after this constructor returns; announcements that arrive before then find no server.
    m_advanceReader = DDS::DDSIF::SubTopic(m_participant, (cs::ADVANCE_LOGIC_TIME_TOPIC + suffix).c_str(), bytes,
                                           "cs_advance_time_reader", &m_listener);
    if (m_advanceReader == nullptr) {
        fail({"DDS advance time reader create failed.\n", "[ClockService]DDS advance time reader create failed."});
    }
    // Lets discovery match the new endpoints before the first GALT.
    QNSleep(1000);
}

ClockServerDDS::~ClockServerDDS() { release(); }

// The null participant marks a finished release, so a second call does nothing.
void ClockServerDDS::release()
{
    if (m_participant == nullptr) return;
    // DDS refuses to delete a participant that still contains entities, so the writers, the reader
    // and their topics go first.
    if (m_participant->delete_contained_entities() != DDS::RETCODE_OK) {
        QN_LOG_CAT(base::ERRR, kCategory) << "DomainParticipant delete contained entities failed";
    } else if (DDS::DomainParticipantFactory::get_instance()->delete_participant(m_participant) != DDS::RETCODE_OK) {
        QN_LOG_CAT(base::ERRR, kCategory) << "DomainParticipantFactory delete DomainParticipant failed";
    }
    m_participant = nullptr;
    m_galtWriter = nullptr;
    m_cmdWriter = nullptr;
    m_advanceReader = nullptr;
}

// A failed write is logged and not reported to the caller, so the engine carries on with its next
// update.
void ClockServerDDS::SendGALT(const cs::ClockTime& msg)
{
    if (m_galtWriter == nullptr) {
        QN_LOG_CAT(base::ERRR, kCategory) << "DDS galt writer is null";
        return;
    }
    if (cs::writeImage(m_galtWriter, &msg, sizeof msg) != DDS::RETCODE_OK) {
        QN_LOG_CAT(base::ERRR, kCategory) << "send galt failed";
    }
}

void ClockServerDDS::SendFreeTypeClockCmd(const cs::FreeTypeClockCmd& cmd)
{
    if (m_cmdWriter == nullptr) {
        QN_LOG_CAT(base::ERRR, kCategory) << "DDS free type clock cmd writer is null";
        return;
    }
    if (cs::writeImage(m_cmdWriter, &cmd, sizeof cmd) != DDS::RETCODE_OK) {
        QN_LOG_CAT(base::ERRR, kCategory) << "send galt failed";
    }
}

bool ClockServerDDS::DDS_enbled() const
{
    return m_participant != nullptr && m_galtWriter != nullptr && m_cmdWriter != nullptr;
}

}  // namespace css
