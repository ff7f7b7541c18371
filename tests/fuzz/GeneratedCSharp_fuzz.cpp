// Hosts mono and hands each input to the generated C# deserializers of
// types.idl (tests/fuzz/GeneratedCSharpFuzz.cs): a decoded sample written
// again must decode to an equal one, and nothing may throw. The runtime uses
// SIGSEGV itself, so the fuzzer runs with -handle_segv=0.
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/mono-config.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

MonoDomain* g_domain = nullptr;
MonoMethod* g_run = nullptr;

// Once, on the first input: the replay runner calls no initializer.
void start()
{
    mono_config_parse(nullptr);
    g_domain = mono_jit_init("GeneratedCSharp_fuzz");
    MonoAssembly* assembly = g_domain ? mono_domain_assembly_open(g_domain, GENERATED_CSHARP_FUZZ_ASSEMBLY) : nullptr;
    if (!assembly) {
        std::fprintf(stderr, "cannot load %s\n", GENERATED_CSHARP_FUZZ_ASSEMBLY);
        std::abort();
    }
    MonoMethodDesc* desc = mono_method_desc_new("FuzzEntry:Run(byte[])", 1);
    g_run = mono_method_desc_search_in_image(desc, mono_assembly_get_image(assembly));
    mono_method_desc_free(desc);
    if (!g_run) {
        std::fprintf(stderr, "FuzzEntry:Run not found\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!g_run)
        start();
    MonoArray* bytes = mono_array_new(g_domain, mono_get_byte_class(), size);
    if (size > 0)
        std::memcpy(mono_array_addr(bytes, char, 0), data, size);
    void* args[1] = {bytes};
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(g_run, nullptr, args, &exception);
    if (exception || !result || *static_cast<int*>(mono_object_unbox(result)) != 0)
        std::abort();
    return 0;
}
