#pragma once
// A clock client's DDS connection: its participant, the advance-time writer
// and the readers of the GALT messages and free-clock commands, whose
// listeners hand what they receive to the owning client.
#include "ClockService/src/cs_clock_define_private.h"
#include "QNDDSCppSimpleInterface.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"

namespace csc {

class ClockClient;

class GALTMsgListener
    : public DDS::SimpleDataReaderListener<DDS_Bytes, DDS_BytesSeq, DDS::BytesDataReader> {
public:
    explicit GALTMsgListener(ClockClient* mng) : m_mng(mng) {}
    void on_process_sample(DDS::DataReader* reader, const DDS_Bytes& sample, const DDS_SampleInfo& info) override;

private:
    ClockClient* m_mng;
};

class FreeTypeClockCmdListener
    : public DDS::SimpleDataReaderListener<DDS_Bytes, DDS_BytesSeq, DDS::BytesDataReader> {
public:
    explicit FreeTypeClockCmdListener(ClockClient* mng) : m_mng(mng) {}
    void on_process_sample(DDS::DataReader* reader, const DDS_Bytes& sample, const DDS_SampleInfo& info) override;

private:
    ClockClient* m_mng;
};

class ClockClientDDS {
public:
    ClockClientDDS(ClockClient* mng, ClockId clockId);
    ~ClockClientDDS();
    ClockClientDDS(const ClockClientDDS&) = delete;
    ClockClientDDS& operator=(const ClockClientDDS&) = delete;

    // One sample of the record's 40 bytes, lent to the sample, not copied.
    void sendAdvanceTimeMsg(const cs::AdvanceTime& msg);

    DDS::DomainParticipant* participant() const { return m_participant; }
    // A participant and the announcement writer: without them no clock hears this client.
    bool ready() const { return m_participant != nullptr && m_advanceWriter != nullptr; }
    ClockClient* owner() const { return m_mng; }

private:
    ClockClient* m_mng;
    DDS::DomainParticipant* m_participant = nullptr;
    DDS::BytesDataWriter* m_advanceWriter = nullptr;
    GALTMsgListener m_galtListener;
    FreeTypeClockCmdListener m_cmdListener;
};

}  // namespace csc

namespace cs {

// The octets of a received Bytes sample; null when it holds none in one piece.
inline const unsigned char* bytesOf(const DDS_Bytes& sample, size_t& length)
{
    length = DDS_OctetSeq_get_length(&sample.value);
    return DDS_OctetSeq_get_contiguous_buffer(&sample.value);
}

// Writes one record's bytes as one sample, lent to it rather than copied.
DDS_ReturnCode_t writeImage(DDS::BytesDataWriter* writer, const void* image, DDS_ULong size);

}  // namespace cs
