// Shared by the benchmarks that run a QNDDS writer and reader in two forked
// processes on 127.0.0.1: a heap-allocation counter, a page of memory both
// processes see, and the set-up of a participant with a quiet log (BenchNode.h).
//
// Include from exactly one source file of a program: it defines the C
// allocation functions, which every operator new of the process ends in.
#pragma once

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "../tests/support/PeerProcess.h"
#include "BenchNode.h"
#include "HeapCount.h"
#include "LoopbackOnly.h"

namespace procbench {

// Heap allocations of this process, whatever thread made them.
inline unsigned long long heapAllocations() { return (unsigned long long)Mallocs(); }

// Memory shared by the parent and its forked child (MAP_SHARED before fork).
template <class T>
T* sharedPage()
{
    void* p = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : new (p) T();
}

// A UDP socket bound to 127.0.0.1 on a port the system picks.
inline int loopbackSocket(sockaddr_in* bound, int bufferBytes)
{
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return -1;
    if (bufferBytes > 0) {
        // FORCE passes rmem_max when running as root; the plain call is the fallback.
        if (setsockopt(s, SOL_SOCKET, SO_RCVBUFFORCE, &bufferBytes, sizeof(bufferBytes)) != 0) {
            setsockopt(s, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof(bufferBytes));
        }
        if (setsockopt(s, SOL_SOCKET, SO_SNDBUFFORCE, &bufferBytes, sizeof(bufferBytes)) != 0) {
            setsockopt(s, SOL_SOCKET, SO_SNDBUF, &bufferBytes, sizeof(bufferBytes));
        }
    }
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    if (bind(s, (sockaddr*)&a, sizeof(a)) != 0 || getsockname(s, (sockaddr*)&a, &len) != 0) {
        close(s);
        return -1;
    }
    *bound = a;
    return s;
}

// CPU seconds, user and system, of every thread of this process so far.
inline double ownCpuSeconds()
{
    rusage u;
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0.0;
    return (double)(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (double)(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Time a thread of this or another process has run on a CPU, in ns (its
// schedstat); -1 when the kernel does not tell.
inline long long threadRunNs(long tid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%ld/schedstat", tid);
    FILE* f = fopen(path, "r");
    if (f == nullptr) return -1;
    long long ns = -1;
    if (fscanf(f, "%lld", &ns) != 1) ns = -1;
    fclose(f);
    return ns;
}

// The child's side of a measured run: kMeasure starts the count of heap
// allocations (and of CPU time, when cpuMicros is given) and answers
// kMeasure, kEnd stores them and answers kEnd, kQuit (or a silent parent) ends.
const char kMeasure = 'M', kEnd = 'E', kQuit = 'Q';
inline void countBetweenMarks(const omktest::PeerProcess::Channel& c, std::atomic<unsigned long long>& out,
                              std::atomic<unsigned long long>* cpuMicros = nullptr)
{
    unsigned long long from = 0;
    double cpuFrom = 0;
    for (;;) {
        const char t = c.receive(std::chrono::seconds(120));
        if (t == kMeasure) {
            from = heapAllocations();
            cpuFrom = ownCpuSeconds();
            c.send(kMeasure);
        }
        if (t == kEnd) {
            out.store(heapAllocations() - from);
            if (cpuMicros != nullptr) cpuMicros->store((unsigned long long)((ownCpuSeconds() - cpuFrom) * 1e6));
            c.send(kEnd);
        }
        if (t == kQuit || t == 0) return;
    }
}

// The parent's side: true once the child has taken its mark.
inline bool startMeasure(const omktest::PeerProcess::Channel& c)
{
    c.send(kMeasure);
    return c.expect(kMeasure, std::chrono::seconds(10));
}

// UDP datagrams sent in this network namespace so far (Udp: OutDatagrams of
// /proc/net/snmp), every process's; -1 when it cannot be read.
inline long long udpOutDatagrams()
{
    FILE* f = fopen("/proc/net/snmp", "r");
    if (f == nullptr) return -1;
    char names[1024], values[1024];
    long long result = -1;
    while (result < 0 && fgets(names, sizeof(names), f) != nullptr) {
        if (strncmp(names, "Udp: ", 5) != 0 || fgets(values, sizeof(values), f) == nullptr) continue;
        // The line of names, then the line of values in the same order.
        char *n = names + 5, *v = values + 5, *ns = nullptr, *vs = nullptr;
        for (char *a = strtok_r(n, " \n", &ns), *b = strtok_r(v, " \n", &vs); a != nullptr && b != nullptr;
             a = strtok_r(nullptr, " \n", &ns), b = strtok_r(nullptr, " \n", &vs)) {
            if (strcmp(a, "OutDatagrams") == 0) {
                result = atoll(b);
                break;
            }
        }
    }
    fclose(f);
    return result;
}

// The last CPU this thread may run on, -1 when unknown: the one both
// processes of a pinned measurement share.
inline int lastAllowedCpu()
{
    cpu_set_t s;
    CPU_ZERO(&s);
    if (sched_getaffinity(0, sizeof(s), &s) != 0) return -1;
    for (int i = CPU_SETSIZE - 1; i >= 0; --i) {
        if (CPU_ISSET(i, &s)) return i;
    }
    return -1;
}

// Pins the calling thread, and every thread it starts afterwards, to cpu;
// saved (when given) gets the mask it had.
inline bool pinTo(int cpu, cpu_set_t* saved = nullptr)
{
    if (cpu < 0) return false;
    if (saved != nullptr && sched_getaffinity(0, sizeof(*saved), saved) != 0) return false;
    cpu_set_t s;
    CPU_ZERO(&s);
    CPU_SET(cpu, &s);
    return sched_setaffinity(0, sizeof(s), &s) == 0;
}

// The middle value (the upper one of an even count), 0 when there is none.
inline double median(std::vector<double> v)
{
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double percentile(std::vector<long long>& v, double p)
{
    if (v.empty()) return 0.0;
    const size_t k = std::min(v.size() - 1, (size_t)(p * (double)(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + (long)k, v.end());
    return (double)v[k];
}

}  // namespace procbench
