// The entry of received DDS samples into the kernel.
#include "DataAvailable.h"

#include <atomic>

#include "CGuard.h"
#include "HandleWrapper.h"
#include "Receiver.h"

namespace {

std::atomic<omk::DataAvailableSink> g_sink{nullptr};

}  // namespace

namespace omk {

DataAvailableSink setDataAvailableSink(DataAvailableSink sink)
{
    return g_sink.exchange(sink);
}

}  // namespace omk

extern "C" void omkDataAvailable(OMKHandle input, const DDS_SampleInfo* info, const void* data, uint32_t size)
try {
    if (data == nullptr || size == 0)
        return;
    const omk::DataAvailableSink sink = g_sink.load(std::memory_order_acquire);
    if (sink != nullptr) {
        sink(input, info, data, size);
        return;
    }
    const HandleRef ref(input);
    if (CReceiver* receiver = ref.as<CReceiver>())
        receiver->available(info, data, size);
} catch (...) {
    omk::escaped(__func__);
}
