// Serialize and deserialize of the GeneratedCdr.idl sample with the generated
// C and, in the same run, with the generated C# inside a hosted mono (after
// warm-up); the C# time per sample is held to at most 4x the C time.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CDRSerializer.h"
#include "GeneratedCdr.h"
#include "MessageBlock.h"
#include "host/MonoHost.h"

namespace {

// Times the generated C codec and the generated C# codec on the same sample, in one process. The C
// side encodes first, and its bytes are compared with those from C#, so that timing starts only
// once both are known to produce the same encoding. Both sides run once untimed and then kRounds
// times under the clock. The exit code is 0 only if C# stays within the limit for both directions.
constexpr size_t kRoom = 4096;
constexpr int kRounds = 200000;

BenchSample makeSample()
{
    BenchSample s;
    BenchSampleInitializeEx(&s, nullptr, DDS_BOOLEAN_TRUE);
    s.a = -1;
    s.b = 2;
    s.c = -3;
    s.d = 4;
    s.e = -5;
    s.f = 6;
    s.g = -7;
    s.h = 8;
    s.i = 9.5f;
    s.j = 10.25;
    s.k = 1;
    s.l = 'x';
    s.m = 13;
    s.n = 14;
    s.o = 15;
    s.p = 16.0;
    // The sequence must have its length before the loop takes references to its elements.
    DDS_OctetSeq_ensure_length(&s.seq, 1024, 1024);
    for (DDS_ULong x = 0; x < 1024; ++x)
        *DDS_OctetSeq_get_reference(&s.seq, x) = static_cast<DDS_Octet>(x);
    return s;
}

template <typename F> double nsPerRound(F f)
{
    auto t0 = std::chrono::steady_clock::now();
    f();
    auto t1 = std::chrono::steady_clock::now();
    // Divides by kRounds, so f has to perform exactly that many rounds: 200 ms in total comes out
    // as 1000 ns per round.
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / kRounds;
}

}  // namespace

int main()
{
    BenchSample s = makeSample();
    std::vector<QN_INT8> buf(kRoom);
    MessageBlock block;
    CDRSerializer cdr;
    size_t n = 0;
    auto cSerialize = [&] {
        for (int k = 0; k < kRounds; ++k) {
            MessageBlockInit(&block, buf.data(), kRoom, nullptr, false);
            CDRSerializerInitial(&cdr, &block, true);
            BenchSampleSerialize(&s, &cdr);
            // Used length is the room minus what is left: 3000 bytes left of 4096 would give 1096.
            n = kRoom - CDRSerializerGetBufferSpace(&cdr);
        }
    };
    // Runs before any timing, because n and the bytes in buf, which the steps below depend on, are
    // set here.
    cSerialize();
    std::vector<QN_INT8> encoded(buf.begin(), buf.begin() + static_cast<long>(n));
    BenchSample back;
    BenchSampleInitializeEx(&back, nullptr, DDS_BOOLEAN_TRUE);
    MessageBlock in;
    CDRDeserializer dcdr;
    auto cDeserialize = [&] {
        for (int k = 0; k < kRounds; ++k) {
            MessageBlockInit(&in, encoded.data(), static_cast<QN_UINT32>(n), nullptr, false);
            // A freshly initialized block counts as empty, so the write index is moved to the end
            // of the encoded bytes for the decoder to find them.
            in.m_wrPtr = static_cast<QN_UINT32>(n);
            CDRDeserializerInitial(&dcdr, &in, true);
            BenchSampleDeserialize(&back, &dcdr, nullptr);
        }
    };
    cDeserialize();

    monohost::Host& host = monohost::start(CSHARP_BENCH_ASSEMBLY);
    MonoMethod* csEncoded = monohost::method(host, "BenchEntry:Encoded()");
    MonoMethod* csSerialize = monohost::method(host, "BenchEntry:Serialize(int)");
    MonoMethod* csDeserialize = monohost::method(host, "BenchEntry:Deserialize(int)");
    MonoObject* r = nullptr;
    if (!monohost::invoke(csEncoded, nullptr, &r)) {
        std::fprintf(stderr, "C# Encoded threw\n");
        return 1;
    }
    MonoArray* csBytes = reinterpret_cast<MonoArray*>(r);
    // Lengths are compared first, so memcmp never reads beyond a shorter C# array.
    if (mono_array_length(csBytes) != n || std::memcmp(mono_array_addr(csBytes, char, 0), encoded.data(), n) != 0) {
        std::fprintf(stderr, "C# bytes differ from C bytes\n");
        return 1;
    }
    int rounds = kRounds;
    // Mono takes a value-type argument as a pointer to it, so rounds must stay in scope as long as
    // args is used.
    void* args[1] = {&rounds};
    auto csharp = [&](MonoMethod* m) {
        // m is captured by value because it is a parameter that is gone when the returned lambda
        // runs; args belongs to main and can be taken by reference.
        return [&, m] {
            MonoObject* res = nullptr;
            if (!monohost::invoke(m, args, &res) || *static_cast<long long*>(mono_object_unbox(res)) < 0)
                std::fprintf(stderr, "C# run failed\n");
        };
    };
    // Warm-up: the JIT compiles both paths first.
    csharp(csSerialize)();
    csharp(csDeserialize)();

    const double cs = nsPerRound(cSerialize), cd = nsPerRound(cDeserialize);
    const double ss = nsPerRound(csharp(csSerialize)), sd = nsPerRound(csharp(csDeserialize));
    std::printf("sample of %zu bytes\n", n);
    std::printf("serialize    C %8.1f ns  C# %8.1f ns  ratio %.2f\n", cs, ss, ss / cs);
    std::printf("deserialize  C %8.1f ns  C# %8.1f ns  ratio %.2f\n", cd, sd, sd / cd);
    BenchSampleFinalizeEx(&back, nullptr, DDS_BOOLEAN_TRUE);
    BenchSampleFinalizeEx(&s, nullptr, DDS_BOOLEAN_TRUE);
    // Both directions must hold on their own: at 500 ns in C, C# may take up to 2000 ns.
    const bool within = ss <= 4 * cs && sd <= 4 * cd;
    std::printf(within ? "C# within 4x of C\n" : "C# slower than 4x C\n");
    return within ? 0 : 1;
}
