#pragma once
// A clock server's DDS connection: its participant, the GALT and free-command
// writers and the advance-time reader. Construction throws
// std::runtime_error when a step fails.
#include "ClockService/src/cs_clock_define_private.h"
#include "QNDDSCppSimpleInterface.h"
#include "QNDDSDataReader.h"
#include "QNDDSDataWriter.h"

namespace css {

class AdvanceTimeListener
    : public DDS::SimpleDataReaderListener<DDS_Bytes, DDS_BytesSeq, DDS::BytesDataReader> {
public:
    explicit AdvanceTimeListener(ClockId clockId) : m_clockId(clockId) {}
    void on_process_sample(DDS::DataReader* reader, const DDS_Bytes& sample, const DDS_SampleInfo& info) override;
    // A lost announcing writer (unmatched, or its participant's lease ran out)
    // takes its clients out of the table.
    void on_subscription_matched(DDS::DataReader* reader, const DDS_SubscriptionMatchedStatus& status) override;

private:
    const ClockId m_clockId;
};

class ClockServerDDS {
public:
    explicit ClockServerDDS(ClockId clockId);
    ~ClockServerDDS();
    ClockServerDDS(const ClockServerDDS&) = delete;
    ClockServerDDS& operator=(const ClockServerDDS&) = delete;

    void SendGALT(const cs::ClockTime& msg);
    void SendFreeTypeClockCmd(const cs::FreeTypeClockCmd& cmd);
    bool DDS_enbled() const;

    DDS::DomainParticipant* participant() const { return m_participant; }

private:
    void release();

    DDS::DomainParticipant* m_participant = nullptr;
    DDS::BytesDataWriter* m_galtWriter = nullptr;
    DDS::BytesDataWriter* m_cmdWriter = nullptr;
    DDS::DataReader* m_advanceReader = nullptr;
    AdvanceTimeListener m_listener;
};

}  // namespace css
