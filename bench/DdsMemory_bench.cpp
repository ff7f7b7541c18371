// Memory one participant holds, against the same process before any DDS
// entity: resident and anonymous memory from /proc/self/status, and the heap
// split into the pools' reserves per size class, the logger and the rest,
// and what the process-wide pool holds in use and free per class.
// Two scenarios: one writer and one reader of DDS_Bytes, then 100 writers and
// 100 readers added (one pair per topic).
#include <malloc.h>

#include <string>

#include "ProcessBench.h"
#include "QNGlobalMemPool.h"
#include "QNLog.h"

namespace {

const DDS::DomainId_t kDomain = 230;
const int kManyPairs = 100;

// A field of /proc/self/status in KiB, -1 when missing.
long statusKiB(const char* field)
{
    FILE* f = fopen("/proc/self/status", "r");
    if (f == nullptr) return -1;
    char line[256];
    long value = -1;
    const size_t n = strlen(field);
    while (fgets(line, sizeof(line), f) != nullptr) {
        if (strncmp(line, field, n) == 0 && line[n] == ':') {
            value = strtol(line + n + 1, nullptr, 10);
            break;
        }
    }
    fclose(f);
    return value;
}

struct Snapshot {
    long residentKiB = 0;
    long anonymousKiB = 0;
    size_t heapBytes = 0;    // in use from malloc
    size_t poolBytes = 0;    // taken from the system by the process-wide pool
    size_t loggerBytes = 0;   // the logger's record, inside the pools
    size_t loggerBuffers = 0; // its record buffers, from the system once used
    std::string classes;
    std::string processWide;
};

size_t loggerBytes()
{
    const QNLOGINFO* info = g_logInfo;
    if (info == nullptr) return 0;
    return sizeof(QNLOGINFO) + (info->m_filterInfo != nullptr ? sizeof(QNLogFilterInfo) : 0);
}

size_t loggerBuffers()
{
    const QNLOGINFO* info = g_logInfo;
    if (info == nullptr) return 0;
    return (info->m_outputContent != nullptr ? info->m_outputBufferLen : 0) +
           (info->m_listenerContent != nullptr ? info->m_outputBufferLen : 0);
}

// Reserved blocks per size class of the process-wide pool (little classes
// counted in their chunk slots), classes holding at least one block.
std::string poolClasses()
{
    QNGlobalMemPool* g = g_gMemPool;
    if (g == nullptr) return "";
    std::string line;
    QNThreadMutexAcquire(&g->m_mtx);
    for (QN_UINT32 i = 0; i < S_MEM_LEVEL; ++i) {
        const QN_UINT32 reserved = g->m_littleMemPool.m_totalAllocNum[i];
        const QN_UINT32 handed = reserved - g->m_littleMemPool.m_totalFreeNum[i];
        const QN_UINT32 size = S_MIN_MEMORY_SIZE + S_MAX_MEMORY_STEP * i;
        if (handed == 0) continue;
        line += " " + std::to_string(size) + "B:" + std::to_string(handed) + "/" + std::to_string(reserved);
    }
    for (int i = 0; i < QNMemPool::TOTAL_NODE_SIZE; ++i) {
        const QNMemListNode& n = g->m_memList[i];
        if (n.usingSize + n.freeSize == 0) continue;
        line += " " + std::to_string(n.curBlockSize / 1024) + "KiB:" + std::to_string(n.usingSize) + "/" +
                std::to_string(n.usingSize + n.freeSize);
    }
    QNThreadMutexRelease(&g->m_mtx);
    return line;
}

// Blocks of the process-wide pool per class: in use (thread caches included) / free.
std::string processWideClasses()
{
    const QNMemPool* p = QNMemPool::s_gobalMemPool;
    if (p == nullptr) return "";
    std::string line;
    for (int i = 0; i < QNMemPool::TOTAL_NODE_SIZE; ++i) {
        const QNMemListNode& n = p->m_memList[i];
        if (n.usingSize + n.freeSize == 0) continue;
        line += " " + std::to_string(n.curBlockSize) + "B:" + std::to_string(n.usingSize) + "/" +
                std::to_string(n.freeSize);
    }
    return line;
}

Snapshot take()
{
    Snapshot s;
    s.residentKiB = statusKiB("VmRSS");
    s.anonymousKiB = statusKiB("RssAnon");
    s.heapBytes = mallinfo2().uordblks;
    if (g_gMemPool != nullptr) {
        s.poolBytes = (size_t)(g_gMemPool->m_allocFromSys.load() - g_gMemPool->m_deallocToSys.load());
    }
    s.loggerBytes = loggerBytes();
    s.loggerBuffers = loggerBuffers();
    s.classes = poolClasses();
    s.processWide = processWideClasses();
    return s;
}

void print(const char* what, const Snapshot& bare, const Snapshot& s)
{
    const double kib = 1024.0;
    printf("%s: resident %.1f MB (+%.1f MB over the bare process), anonymous %.1f MB (+%.1f MB)\n", what,
           s.residentKiB / kib, (s.residentKiB - bare.residentKiB) / kib, s.anonymousKiB / kib,
           (s.anonymousKiB - bare.anonymousKiB) / kib);
    const size_t heap = s.heapBytes > bare.heapBytes ? s.heapBytes - bare.heapBytes : 0;
    const size_t held = s.poolBytes + s.loggerBuffers;
    const size_t other = heap > held ? heap - held : 0;
    printf("  heap %.1f MB: pools %.1f MB (logger %.2f MB of it), logger's record buffers %.2f MB, other %.1f MB\n",
           heap / kib / kib, s.poolBytes / kib / kib, s.loggerBytes / kib / kib, s.loggerBuffers / kib / kib,
           other / kib / kib);
    printf("  pool classes (blocks handed to pools / reserved):%s\n", s.classes.c_str());
    printf("  process-wide pool (blocks in use, thread caches included / free):%s\n", s.processWide.c_str());
}

}  // namespace

int main()
{
    if (!procbench::loopbackOnly()) return procbench::skipOutsideLoopback();
    const Snapshot bare = take();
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
    const Snapshot one = take();
    const unsigned long long allocations = procbench::heapAllocations();

    for (int i = 0; i < kManyPairs; ++i) {
        const std::string name = "memory" + std::to_string(i);
        DDS::Topic* ti = node.topic(name.c_str());
        if (ti == nullptr ||
            node.pub->create_datawriter(ti, DDS::DATAWRITER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE) == nullptr ||
            node.sub->create_datareader(ti, DDS::DATAREADER_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE) == nullptr) {
            fprintf(stderr, "set-up of pair %d failed\n", i);
            node.stop();
            return 1;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Snapshot many = take();
    node.stop();
    const Snapshot after = take();
    if (bare.residentKiB <= 0 || one.residentKiB <= 0 || one.anonymousKiB < 0) {
        fprintf(stderr, "cannot read /proc/self/status\n");
        return 1;
    }
    printf("bare process: resident %.1f MB, anonymous %.1f MB\n", bare.residentKiB / 1024.0,
           bare.anonymousKiB / 1024.0);
    print("one participant, one writer and one reader", bare, one);
    print("with 100 writers and 100 readers added", bare, many);
    printf("100 writers and 100 readers add: resident %.1f MB, anonymous %.1f MB\n",
           (many.residentKiB - one.residentKiB) / 1024.0, (many.anonymousKiB - one.anonymousKiB) / 1024.0);
    printf("after deleting them: resident %.1f MB\n", after.residentKiB / 1024.0);
    printf("resident memory with the participant over the bare process: %.3f (%llu heap allocations to set up)\n",
           (double)one.residentKiB / (double)bare.residentKiB, allocations);
    return 0;
}
