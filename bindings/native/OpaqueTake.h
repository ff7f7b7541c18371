#pragma once
// One take of a reader of the opaque plugin, as the bindings hand it to
// their languages: the samples' bytes (each 8-aligned, so that no primitive
// straddles what the language reads), eight ints of info per sample and the
// instance and publication handles, 32 bytes per sample.
#include <vector>

#include "DataReader.h"
#include "OpaqueTypePlugin.h"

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
