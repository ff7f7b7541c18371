// The client side of the clock topics.
#include "ClockService/src/cs_clock_client_dds.h"

#include <cstdio>

#include "ClockService/src/cs_clock_client_private.h"
#include "QNBase/QNGlobal.h"
#include "QNBuiltinTypesTypeSupport.h"
#include "QNSleep.h"

namespace csc {

// A sample whose size is not that of the record leaves msg unfilled and is dropped here; value
// ranges and the clock id are checked later, in the client.
void GALTMsgListener::on_process_sample(DDS::DataReader*, const DDS_Bytes& sample, const DDS_SampleInfo&)
{
    size_t length = 0;
    const unsigned char* data = cs::bytesOf(sample, length);
    cs::ClockTime msg;
    if (cs::readClockTime(data, length, msg)) {
        m_mng->updateClockFromForceClock(msg);
    }
}

void FreeTypeClockCmdListener::on_process_sample(DDS::DataReader*, const DDS_Bytes& sample, const DDS_SampleInfo&)
{
    size_t length = 0;
    const unsigned char* data = cs::bytesOf(sample, length);
    cs::FreeTypeClockCmd cmd;
    if (cs::readFreeTypeClockCmd(data, length, cmd)) {
        m_mng->doFreeClockCommand(cmd);
    }
}

ClockClientDDS::ClockClientDDS(ClockClient* mng, ClockId clockId)
    : m_mng(mng), m_galtListener(mng), m_cmdListener(mng)
{
    QN_ASSERT(mng != nullptr);
    // The id in the topic names keeps clocks apart: id 1 makes the GALT topic
    // cs_glat_all_msg_0000000000000001.
    const std::string suffix = get_suffix_from_clock_id(clockId);
    const std::string galtTopic = cs::GALT_TOPIC + suffix;
    const std::string cmdTopic = cs::FREE_TYPE_CLOCK_CMD_TOPIC + suffix;
    const std::string advanceTopic = cs::ADVANCE_LOGIC_TIME_TOPIC + suffix;

    // A failure here or at the participant leaves both pointers null, so ready() gives false and
    // sendAdvanceTimeMsg does nothing.
    if (DDS::DDSIF::Init(nullptr, "default") == nullptr) {
        std::printf("DDSIF::Initialize failed.\n");
        return;
    }
    m_participant = DDS::DDSIF::CreateDP(0, "udp_dp");
    if (m_participant == nullptr) {
        std::printf("DDSIF::CreateDP failed.\n");
        return;
    }
    DDS::TypeSupport* bytes = DDS::BytesTypeSupport::get_instance();
    // The cast gives null for a null or differently typed writer, which ready() then reports.
    m_advanceWriter = dynamic_cast<DDS::BytesDataWriter*>(
        DDS::DDSIF::PubTopic(m_participant, advanceTopic.c_str(), bytes, "cs_advance_time_writer", nullptr));
    // The readers get the addresses of member listeners, so they must be gone before this object's
    // members are.
    DDS::DDSIF::SubTopic(m_participant, galtTopic.c_str(), bytes, "cs_galt_reader", &m_galtListener);
    DDS::DDSIF::SubTopic(m_participant, cmdTopic.c_str(), bytes, "cs_free_type_clock_cmd_reader", &m_cmdListener);
    // Lets discovery match the new endpoints.
    QNSleep(100);
}

ClockClientDDS::~ClockClientDDS()
{
    if (m_participant == nullptr) return;
    // A participant that still contains entities cannot be deleted, so they go first; this also
    // ends the readers before their listeners are destroyed.
    if (m_participant->delete_contained_entities() != DDS::RETCODE_OK) {
        std::printf("DomainParticipant delete contained entities failed");
    } else if (DDS::DomainParticipantFactory::get_instance()->delete_participant(m_participant) != DDS::RETCODE_OK) {
        std::printf("DomainParticipantFactory delete DomainParticipant failed");
    }
    // The messages end without a newline, so buffered output could hold them back.
    std::fflush(stdout);
}

void ClockClientDDS::sendAdvanceTimeMsg(const cs::AdvanceTime& msg)
{
    if (m_advanceWriter != nullptr) cs::writeImage(m_advanceWriter, &msg, sizeof msg);
}

}  // namespace csc

namespace cs {

DDS_ReturnCode_t writeImage(DDS::BytesDataWriter* writer, const void* image, DDS_ULong size)
{
    DDS_Bytes sample;
    DDS_OctetSeq_initialize(&sample.value);
    if (!DDS_OctetSeq_loan_contiguous(&sample.value, (DDS_Octet*)image, size, size)) return DDS::RETCODE_ERROR;
    // The result is kept rather than returned at once, so that the loan ends after a failed write
    // too.
    const DDS_ReturnCode_t rc = writer->write(sample, DDS::HANDLE_NIL_NATIVE);
    // The buffer stays the record's.
    DDS_OctetSeq_unloan(&sample.value);
    return rc;
}

}  // namespace cs
