// The kernel's binding of install_test::Position. The kernel handles a
// sample only through these functions: it creates, copies and releases the
// samples its inputs keep, and hands each sample to the typed DDS writer and
// takes each one from the typed DDS reader of the type.
#include "PositionBinding.h"

#include <cstdint>
#include <cstring>

#include "Position.h"
#include "PositionDataReader.h"
#include "PositionDataWriter.h"
#include "PositionTypeSupport.h"

using install_test::Position;

extern "C" const char* const POSITION_TYPE_UUID = "5a3c0e1e-7d1f-4b8e-9c55-3a1d2f6e0b01";

namespace {

// ---- the sample's object functions; 0 is success

void* createPosition()
{
    return install_test::PositionCreateSample(nullptr, true);
}

void destroyPosition(void* sample)
{
    install_test::PositionDestroySample(nullptr, static_cast<Position*>(sample));
}

int initializePosition(void* sample)
{
    return install_test::PositionInitialize(static_cast<Position*>(sample)) ? 0 : 1;
}

// Releases what the sample holds and leaves it empty, ready for a copy:
// every read of an input finalizes the caller's sample before it copies the
// new one in, and a finalized generated sample cannot take a copy.
int finalizePosition(void* sample)
{
    auto* p = static_cast<Position*>(sample);
    install_test::PositionFinalize(p);
    return install_test::PositionInitialize(p) ? 0 : 1;
}

int copyPosition(void* destination, const void* source)
{
    return install_test::PositionCopy(static_cast<Position*>(destination), static_cast<const Position*>(source)) ? 0
                                                                                                                 : 1;
}

// ---- the DDS side; results are DDS return codes

// One sample to the output's DDS writer, with its source time stamp, to one
// reader when destination names one.
int writePosition(DDS::DataWriter* writer, const void* sample, uint32_t size, const OMKUuid* destination,
                  const OMKTimeval* timestamp)
{
    auto* typed = dynamic_cast<install_test::PositionDataWriter*>(writer);
    if (typed == nullptr || sample == nullptr || size != sizeof(Position))
        return DDS_RETCODE_BAD_PARAMETER;
    // The DDS time has 32-bit seconds: a time it cannot hold is refused.
    DDS_Time_t t = {0, 0};
    if (timestamp != nullptr) {
        if (timestamp->sec < 0 || timestamp->sec > INT32_MAX || timestamp->nanosec >= 1000000000u)
            return DDS_RETCODE_BAD_PARAMETER;
        t.sec = static_cast<DDS_Long>(timestamp->sec);
        t.nanosec = static_cast<DDS_ULong>(timestamp->nanosec);
    }
    const Position& p = *static_cast<const Position*>(sample);
    if (omkUuidIsValid(destination)) {
        DDS_InstanceHandle_t reader;
        std::memcpy(reader.value, destination->Data, sizeof reader.value);
        reader.valid = 1;
        return typed->write_w_dst(p, DDS_HANDLE_NIL_NATIVE, t, reader);
    }
    return typed->write_w_timestamp(p, DDS_HANDLE_NIL_NATIVE, t);
}

// Every sample the input's DDS reader holds, each handed to the input.
int takePositions(DDS::DataReader* reader, OMKHandle input)
{
    auto* typed = dynamic_cast<install_test::PositionDataReader*>(reader);
    if (typed == nullptr)
        return DDS_RETCODE_BAD_PARAMETER;
    install_test::PositionSeq samples;
    DDS_SampleInfoSeq infos;
    const DDS_ReturnCode_t rc =
        typed->take(samples, infos, 2147483647, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE);
    if (rc != DDS_RETCODE_OK)
        return rc;
    for (DDS_ULong i = 0; i < samples.length() && i < infos.length(); ++i) {
        if (infos[i].valid_data)
            omkDataAvailable(input, &infos[i], &samples[i], sizeof(Position));
    }
    typed->return_loan(samples, infos);
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" const OMKTypeSupport* positionTypeSupport(void)
{
    // The kernel copies the record; no initial parameter of this type is
    // read, so it needs no serialize functions.
    static const OMKTypeSupport ts = {
        {POSITION_TYPE_UUID, "Position", "a position report", "1.0"},
        sizeof(Position),
        "Position",
        "5a3c0e1e7d1f4b8e9c553a1d2f6e0b01",
        createPosition,
        destroyPosition,
        initializePosition,
        finalizePosition,
        copyPosition,
        nullptr,
        nullptr,
    };
    return &ts;
}

extern "C" const OMKDDSTypeSupport* positionDDSTypeSupport(void)
{
    static const OMKDDSTypeSupport binding = {install_test::PositionTypeSupport::get_instance(), writePosition,
                                              takePositions};
    return &binding;
}
