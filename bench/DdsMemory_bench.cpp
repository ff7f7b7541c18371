// Resident memory of one participant with one writer and one reader of
// DDS_Bytes (and the factory with its threads), against the same process
// before any DDS entity, read from /proc/self/statm.
#include "ProcessBench.h"

namespace {

const DDS::DomainId_t kDomain = 230;

long residentKiB()
{
    FILE* f = fopen("/proc/self/statm", "r");
    if (f == nullptr) return -1;
    long size = 0, resident = 0;
    const int n = fscanf(f, "%ld %ld", &size, &resident);
    fclose(f);
    return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

}  // namespace

int main()
{
    if (!procbench::loopbackOnly()) return procbench::skipOutsideLoopback();
    const long bare = residentKiB();
    procbench::Node node;
    if (!node.start(kDomain)) {
        fprintf(stderr, "set-up failed\n");
        return 1;
    }
    DDS::Topic* t = node.topic("memory");
    DDS::DataWriter* w = node.pub->create_datawriter(t, DDS::DATAWRITER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    DDS::DataReader* r = node.sub->create_datareader(t, DDS::DATAREADER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE);
    if (w == nullptr || r == nullptr) {
        fprintf(stderr, "set-up failed\n");
        node.stop();
        return 1;
    }
    // Let the threads start and the first announcements go out.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long loaded = residentKiB();
    const unsigned long long allocations = procbench::heapAllocations();
    node.stop();
    const long after = residentKiB();
    if (bare <= 0 || loaded <= 0) {
        fprintf(stderr, "cannot read /proc/self/statm\n");
        return 1;
    }
    printf("resident memory: bare process %ld KiB, with one participant, one writer and one reader %ld KiB"
           " (+%ld KiB), after deleting them %ld KiB\n",
           bare, loaded, loaded - bare, after);
    printf("resident memory with the participant over the bare process: %.3f (%llu heap allocations to set up)\n",
           (double)loaded / (double)bare, allocations);
    return 0;
}
