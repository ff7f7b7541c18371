#pragma once
// One take of a reader of the opaque plugin, as the bindings hand it to
// their languages: the samples' bytes (each 8-aligned, so that no primitive
// straddles what the language reads), eight ints of info per sample and the
// instance and publication handles, 32 bytes per sample.
#include <string>
#include <vector>

#include "DataReader.h"
#include "DomainParticipant.h"
#include "OpaqueTypePlugin.h"
#include "QNDDSTypeSupport.h"

struct OpaqueBatch {
    static constexpr int kMetaInts = 8;  // offset, length, flags, three states, source time sec and nanosec
    static constexpr int kFlagLittle = 1, kFlagValid = 2, kFlagInstance = 4, kFlagPublication = 8;
    // Kept between takes, so that a steady reader stops allocating.
    std::vector<QN_INT8> bytes;
    std::vector<QN_INT32> meta;
    std::vector<QN_INT8> handles;

    int count() const { return static_cast<int>(meta.size() / kMetaInts); }
};

// Takes up to max samples (0x7FFFFFFF: all) under the masks into the batch:
// the reader lends them, their bytes are copied and the loan is given back.
DDS_ReturnCode_t OpaqueTake(DDS::DataReader* impl, int max, DDS_ULong sampleMask, DDS_ULong viewMask,
                            DDS_ULong instanceMask, OpaqueBatch& batch);

// The C++ type support of a binding's type: registers the shared plugin
// under the type's name. The type and name belong to the binding's record.
class OpaqueTypeSupport : public DDS::TypeSupport {
public:
    OpaqueTypeSupport(OpaqueType* type, const std::string* name) : m_type(type), m_name(name) {}
    const DDS_Char* get_type_name() override { return m_name->c_str(); }
    DDS_ReturnCode_t register_type(DDS::DomainParticipant* participant, const DDS_Char* type_name) override;
    DDS_ReturnCode_t unregister_type(DDS::DomainParticipant* participant, const DDS_Char* type_name) override;

private:
    OpaqueType* m_type;
    const std::string* m_name;
};
