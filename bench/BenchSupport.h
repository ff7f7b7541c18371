// Result reporting shared by the benchmarks that compare bytes/s to a plain baseline.
#pragma once

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "CDRSerializer.h"
#include "DomainParticipantFactoryImpl.h"
#include "MessageBlock.h"
#include "QNLog.h"

namespace omkbench {

// A running logger that prints errors (and warnings when asked) and writes no
// debug traces, as in a deployed process; name is its file name under /tmp.
inline void startQuietLogger(char* name, QN_UINT32 consoleMask)
{
    QNLogParam logParam;
    QNLogParamInitial(&logParam);
    logParam.consoleMask = consoleMask;
    logParam.fileMask = 0;
    logParam.distMask = 0;
    static char logDir[] = "/tmp";
    logParam.logFileDir = logDir;
    logParam.logFileName = name;
    QNLogInitial(&logParam);
}

// The core factory with a log that prints errors only and writes no file
// (its folder is /tmp); null when the factory cannot be made.
inline DomainParticipantFactoryImpl* startQuietFactory()
{
    DDS_DomainParticipantFactoryQos q;
    DDS_DefaultDomainParticipantFactoryQosInitial(&q);
    q.dds_log.console_mask = QNLOG_ERROR;
    q.dds_log.file_mask = 0;
    const char dir[] = "/tmp";
    DDS_CharSeq_from_array(&q.dds_log.file_dir, dir, 4);
    DomainParticipantFactoryImpl* f = DomainParticipantFactoryGetInstanceWQos(&q);
    DDS_DomainParticipantFactoryQosDestroy(&q);
    return f;
}

// The plain baseline: a memcpy of n bytes per iteration.
inline void copyBaseline(benchmark::State& state, size_t n)
{
    std::vector<char> src(n, 1), dst(n);
    for (auto _ : state) {
        memcpy(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

// Keeps bytes/s of every run so the ratios can be printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rates;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end() && run.run_type == Run::RT_Iteration) {
                rates[run.benchmark_name()] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // bytes/s of run a over run b, 0 when either is missing.
    double ratio(const std::string& a, const std::string& b) const
    {
        auto x = rates.find(a), y = rates.find(b);
        return x != rates.end() && y != rates.end() && y->second > 0 ? x->second / y->second : 0.0;
    }

    // Prints every run but the base as its bytes/s over the base's, names padded to width.
    void printRatios(const std::string& baseName, double baseRate, int width) const
    {
        for (const auto& r : rates) {
            if (r.first != baseName) {
                printf("  %-*s %.3f\n", width, r.first.c_str(), r.second / baseRate);
            }
        }
    }
};

// Each iteration writes with a fresh serializer into one block of size bytes;
// write returns false on failure, and a pass must fill the block exactly.
template <class F>
void cdrEncodeLoop(benchmark::State& state, QN_UINT32 size, F&& write)
{
    std::vector<QN_INT8> buf(size);
    MessageBlock mb;
    CDRSerializer s;
    for (auto _ : state) {
        MessageBlockInit(&mb, buf.data(), size, nullptr, false);
        CDRSerializerInitial(&s, &mb, true);
        if (!write(&s) || mb.m_wrPtr != size) {
            state.SkipWithError("encode failed");
            break;
        }
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

// The bytes one write produces in a block of size bytes.
template <class F>
std::vector<QN_INT8> cdrEncoded(QN_UINT32 size, F&& write)
{
    std::vector<QN_INT8> buf(size);
    MessageBlock mb;
    MessageBlockInit(&mb, buf.data(), size, nullptr, false);
    CDRSerializer s;
    CDRSerializerInitial(&s, &mb, true);
    write(&s);
    return buf;
}

// Each iteration reads the bytes with a fresh deserializer.
template <class F>
void cdrDecodeLoop(benchmark::State& state, std::vector<QN_INT8>& bytes, F&& read)
{
    MessageBlock mb;
    CDRDeserializer d;
    for (auto _ : state) {
        MessageBlockInit(&mb, bytes.data(), static_cast<QN_UINT32>(bytes.size()), nullptr, false);
        mb.m_wrPtr = static_cast<QN_UINT32>(bytes.size());
        CDRDeserializerInitial(&d, &mb, true);
        if (!read(&d)) {
            state.SkipWithError("decode failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

}  // namespace omkbench
