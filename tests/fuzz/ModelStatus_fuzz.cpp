// Untrusted model-status samples through the stand-in's decoder: four zero
// bytes and the XML text, or a compressed block's length and the block.
// Nothing may crash, read outside the sample or inflate past the bound a
// status text has; a sample taken names its model.
#include <cstddef>
#include <cstdint>

#include "QNBase/QNByteArray.h"
#include "tools/taskserver/StatusWatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    const base::CByteArray sample(reinterpret_cast<const char*>(data), static_cast<int>(size));
    taskserver::StatusSeen seen;
    if (taskserver::parseModelStatus(sample, &seen) && seen.instanceName.empty()) __builtin_trap();
    taskserver::parseModelStatus(sample, nullptr);
    return 0;
}
