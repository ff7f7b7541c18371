// 100,000 distinct INT32 values from a writer process to a reader process
// through the kernel's INT32 binding: neither side's memory grows with the
// number of values sent, and handing a sample on costs as much at the end
// as at the start.
#include <gtest/gtest.h>

#include <sched.h>
#include <stdio.h>

#include "DiscoveryDomains.h"
#include "DistinctValuesRun.h"
#include "FactorySupport.h"
#include "TestTimeouts.h"

#if defined(__SANITIZE_ADDRESS__)
// Blocks that the sanitizer holds back after free would count as resident
// memory of the process; the test measures what the program keeps.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}
#endif

namespace {

#if defined(__SANITIZE_THREAD__)
// Its shadow memory grows with every page the program touches.
const bool kMemoryMeasured = false;
#else
const bool kMemoryMeasured = true;
#endif

TEST(BuiltinKernelTypes, DistinctValuesKeepMemoryAndTakeTimeFlat)
{
    omktest::DistinctValuesParams p;
    p.typeSupport = baseTypeSupports.at(OMK_UUID_INT32).ddsSupport.typeSupport;
    p.domain = omktest::kDomainKernelTypesFlat;
    p.topic = "kt_flat_int32";
    p.factory = [] {
        return omktest::StartQuietFactory("kerneltypesflat") != nullptr ? DDS::DomainParticipantFactory::get_instance()
                                                                         : nullptr;
    };
    // Two CPUs this process may use, one per side.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) >= 2) {
        for (int cpu = 0; cpu < CPU_SETSIZE && p.writerCpu < 0; ++cpu) {
            if (CPU_ISSET(cpu, &allowed))
                (p.readerCpu < 0 ? p.readerCpu : p.writerCpu) = cpu;
        }
    }
    const omktest::DistinctValuesResult* r = omktest::runDistinctValues(p);
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(p.values, r->written.load());
    EXPECT_EQ(p.values, r->received.load());
    EXPECT_EQ(0, r->outOfOrder.load());
    EXPECT_EQ(0, r->failedWrites.load());
    const long readerGrowth = r->readerAfterKiB - r->readerBeforeKiB;
    const long writerGrowth = r->writerAfterKiB - r->writerBeforeKiB;
    if (kMemoryMeasured) {
        EXPECT_LT(readerGrowth, 5 * 1024) << "reader resident memory, KiB";
        EXPECT_LT(writerGrowth, 5 * 1024) << "writer resident memory, KiB";
    }
    ASSERT_GT(r->firstSamples.load(), 0);
    ASSERT_GT(r->lastSamples.load(), 0);
    printf("reader +%ld KiB, writer +%ld KiB; data-available per sample: first %.0f ns, last %.0f ns (CPU %.0f, "
           "%.0f ns; 10th percentile %lld, %lld ns)\n",
           readerGrowth, writerGrowth, r->firstPerSampleNs(), r->lastPerSampleNs(), r->firstCpuPerSampleNs(),
           r->lastCpuPerSampleNs(), r->firstLowCpuNs.load(), r->lastLowCpuNs.load());
    // Per instance kept, every take would walk one more: the cost of the
    // last samples would be hundreds of times that of the first. Other
    // processes sharing the caches move a flat cost by the shared allowance.
    ASSERT_GT(r->firstLowCpuNs.load(), 0);
    EXPECT_LT(double(r->lastLowCpuNs), omktest::kLoadRatio * double(r->firstLowCpuNs));
}

}  // namespace
