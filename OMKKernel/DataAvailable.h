#pragma once
// Where omkDataAvailable hands each checked sample. The input's receiver
// takes its place once it exists; until then a sample reaches no model.
// Tests put a recorder there.
#include <cstdint>

#include "OMKKernel/OMKKernel.h"

namespace omk {

typedef void (*DataAvailableSink)(OMKHandle input, const DDS_SampleInfo* info, const void* data, uint32_t size);

// Installs sink (null: none) and gives the one it replaces.
DataAvailableSink setDataAvailableSink(DataAvailableSink sink);

}  // namespace omk
