#pragma once
// Where omkDataAvailable hands each checked sample: to the input's
// receiver, unless a test puts a recorder in its place.
#include <cstdint>

#include "OMKKernel/OMKKernel.h"

namespace omk {

typedef void (*DataAvailableSink)(OMKHandle input, const DDS_SampleInfo* info, const void* data, uint32_t size);

// Installs sink (null: none) and gives the one it replaces.
DataAvailableSink setDataAvailableSink(DataAvailableSink sink);

}  // namespace omk
