// 100,000 distinct INT32 values at full speed from a writer process to a
// reader process on 127.0.0.1 through the kernel's INT32 binding (write and
// data-available functions, the DDS type registered without its key), and
// in the same run through the keyed DDS builtin type support with the same
// functions: samples/s, the reader's resident memory growth, the
// data-available time per sample of the last 10,000 against the first
// 10,000 and the heap allocations per sample of each side; then the ratio
// of the two rates. Keyed, every value is an instance and each take walks
// them all, so that run stops writing after a time budget and reports what
// it sent by then.
#include "ProcessBench.h"

#include "../tests/support/DistinctValuesRun.h"

namespace {

const DDS::DomainId_t kDomain = 226;
const long long kKeyedBudgetNs = 60LL * 1000000000LL;

struct Figures {
    bool ok = false;
    int sent = 0;
    double rate = 0;
    long readerKiB = 0;
};

Figures runOnce(bool kernel)
{
    omktest::DistinctValuesParams p;
    p.typeSupport = kernel ? baseTypeSupports.at(OMK_UUID_INT32).ddsSupport.typeSupport
                           : DDS::LongTypeSupport::get_instance();
    p.domain = kDomain;
    p.topic = kernel ? "int32_kernel" : "int32_keyed";
    p.budgetNs = kernel ? 0 : kKeyedBudgetNs;
    p.factory = [] { return procbench::quietFactory(); };
    p.allocations = procbench::heapAllocations;
    Figures f;
    const omktest::DistinctValuesResult* r = omktest::runDistinctValues(p);
    if (r == nullptr) return f;
    f.ok = true;
    f.sent = r->written;
    f.rate = r->samplesPerSecond();
    f.readerKiB = r->readerAfterKiB - r->readerBeforeKiB;
    const double first = r->firstPerSampleNs(), last = r->lastPerSampleNs();
    const double after = double(f.sent - p.span);
    printf("%s: %d distinct values%s, %.0f samples/s, reader memory +%ld KiB, writer memory +%ld KiB, "
           "data-available per sample %.0f ns (first %d) -> %.0f ns (last %d), x%.2f; "
           "heap allocations per sample "
           "after the first %d: reader %.2f, writer %.2f; %d out of order, %d failed writes\n",
           kernel ? "kernel binding (keyless)" : "DDS builtin binding (keyed)", f.sent,
           f.sent < p.values ? " (time budget reached)" : "", f.rate, f.readerKiB,
           r->writerAfterKiB - r->writerBeforeKiB, first, p.span, last, p.span, first > 0 ? last / first : 0.0, p.span,
           double(r->readerAllocations) / after, double(r->writerAllocations) / after, r->outOfOrder.load(),
           r->failedWrites.load());
    fflush(stdout);
    return f;
}

}  // namespace

int main()
{
    if (!procbench::loopbackOnly()) return procbench::skipOutsideLoopback();
    const Figures kernel = runOnce(true);
    const Figures keyed = runOnce(false);
    if (!kernel.ok || !keyed.ok || keyed.rate <= 0) return 1;
    printf("builtin INT32, %d distinct values: kernel binding %.0f samples/s, reader memory +%ld KiB; "
           "ratio to the keyed DDS builtin binding: %.2f\n",
           kernel.sent, kernel.rate, kernel.readerKiB, kernel.rate / keyed.rate);
    return kernel.sent == 100000 ? 0 : 1;
}
