// Encode and decode of a control-message-sized record through the data stream
// and the binary archive, against a hand-written big-endian encoder into a
// reserved std::string (the plain baseline).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "QNBase/QNDataStream.h"
#include "QNBase/QNSerializer.h"

namespace {

struct Record {
    unsigned int address = 0x7F000001;
    int processId = 4242;
    long long stamp = 1234567890123LL;
    unsigned short port = 7400;
    std::string name = "model-instance-0001";
    std::vector<unsigned int> values;
};

template <class Archive>
void serialize(Archive& ar, Record& r) {
    ar & r.address & r.processId & r.stamp & r.port & r.name & r.values;
}

Record makeRecord() {
    Record r;
    for (unsigned i = 0; i < 32; i++) r.values.push_back(i * 2654435761u);
    return r;
}

void put32(std::string& out, uint32_t v) {
    v = __builtin_bswap32(v);
    out.append(reinterpret_cast<const char*>(&v), 4);
}

void plainEncode(const Record& r, std::string& out) {
    put32(out, r.address);
    put32(out, uint32_t(r.processId));
    const uint64_t s = __builtin_bswap64(uint64_t(r.stamp));
    out.append(reinterpret_cast<const char*>(&s), 8);
    const uint16_t p = __builtin_bswap16(r.port);
    out.append(reinterpret_cast<const char*>(&p), 2);
    put32(out, uint32_t(r.name.size()));
    out.append(r.name);
    put32(out, uint32_t(r.values.size()));
    for (unsigned v : r.values) put32(out, v);
}

uint32_t get32(const char*& p) {
    uint32_t v;
    memcpy(&v, p, 4);
    p += 4;
    return __builtin_bswap32(v);
}

bool plainDecode(const std::string& in, Record& r) {
    const char* p = in.data();
    const char* end = p + in.size();
    if (end - p < 22) return false;
    r.address = get32(p);
    r.processId = int(get32(p));
    uint64_t s;
    memcpy(&s, p, 8);
    p += 8;
    r.stamp = (long long)__builtin_bswap64(s);
    uint16_t port;
    memcpy(&port, p, 2);
    p += 2;
    r.port = __builtin_bswap16(port);
    const uint32_t n = get32(p);
    if (uint32_t(end - p) < n) return false;
    r.name.assign(p, n);
    p += n;
    if (end - p < 4) return false;
    const uint32_t count = get32(p);
    if (uint32_t(end - p) / 4 < count) return false;
    r.values.clear();
    for (uint32_t i = 0; i < count; i++) r.values.push_back(get32(p));
    return true;
}

size_t encodedSize() {
    std::string s;
    plainEncode(makeRecord(), s);
    return s.size();
}

void BM_PlainEncode(benchmark::State& state) {
    const Record r = makeRecord();
    for (auto _ : state) {
        std::string out;
        out.reserve(4071);
        plainEncode(r, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(encodedSize()));
}

void BM_StreamEncode(benchmark::State& state) {
    const Record r = makeRecord();
    for (auto _ : state) {
        base::CDataStream s;
        s << r.address << r.processId << r.stamp << r.port << r.name << r.values;
        base::CByteArray out = s.data();
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(encodedSize()));
}

void BM_ArchiveEncode(benchmark::State& state) {
    const Record r = makeRecord();
    for (auto _ : state) {
        base::CByteArray out = base::archive::toByteArray(r);
        benchmark::DoNotOptimize(out.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(encodedSize()));
}

void BM_PlainDecode(benchmark::State& state) {
    std::string in;
    plainEncode(makeRecord(), in);
    Record r;
    for (auto _ : state) {
        if (!plainDecode(in, r)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(&r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void BM_StreamDecode(benchmark::State& state) {
    const base::CByteArray in = base::archive::toByteArray(makeRecord());
    Record r;
    for (auto _ : state) {
        base::CDataStream s(in);
        s >> r.address >> r.processId >> r.stamp >> r.port >> r.name >> r.values;
        if (!s.isOk()) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(&r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void BM_ArchiveDecode(benchmark::State& state) {
    const base::CByteArray in = base::archive::toByteArray(makeRecord());
    Record r;
    for (auto _ : state) {
        r.values.clear();
        base::CDataStream s(in);
        if (!base::archive::fromDataStream(r, s)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(&r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

BENCHMARK(BM_PlainEncode);
BENCHMARK(BM_StreamEncode);
BENCHMARK(BM_ArchiveEncode);
BENCHMARK(BM_PlainDecode);
BENCHMARK(BM_StreamDecode);
BENCHMARK(BM_ArchiveDecode);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    omkbench::RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto enc = reporter.rates.find("BM_PlainEncode");
    const auto dec = reporter.rates.find("BM_PlainDecode");
    printf("\nrecord: %zu bytes; ratio of bytes/s to the plain encoder/decoder:\n", encodedSize());
    for (const auto& r : reporter.rates) {
        const bool decode = r.first.find("Decode") != std::string::npos;
        const auto& base = decode ? dec : enc;
        if (base == reporter.rates.end() || base->second <= 0 || r.first == base->first) continue;
        printf("  %-20s %.3f\n", r.first.c_str(), r.second / base->second);
    }
    benchmark::Shutdown();
    return 0;
}
