// Hosts mono and hands each input to the generated C# deserializers of
// types.idl (tests/fuzz/GeneratedCSharpFuzz.cs): a decoded sample written
// again must decode to an equal one, and nothing may throw. The runtime uses
// SIGSEGV itself, so the fuzzer runs with -handle_segv=0.
#include "host/MonoHost.h"

namespace {

// The fuzzer's coverage of the managed decoders: one counter per feature the
// C# side reports. The replay runner has no fuzzer and just counts.
#if defined(__linux__) && defined(__clang__)
__attribute__((section("__libfuzzer_extra_counters")))
#endif
std::uint8_t g_features[1 << 14];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Started on the first input: the replay runner calls no initializer.
    static monohost::Host& host = monohost::start(GENERATED_CSHARP_FUZZ_ASSEMBLY);
    static MonoMethod* run = monohost::method(host, "FuzzEntry:Run(byte[])");
    void* args[1] = {monohost::bytes(host, data, size)};
    MonoObject* result = nullptr;
    if (!monohost::invoke(run, args, &result))
        std::abort();
    const int feature = *static_cast<int*>(mono_object_unbox(result));
    if (feature < 0)
        std::abort();
    ++g_features[static_cast<unsigned>(feature) % sizeof g_features];
    return 0;
}
