#pragma once
// Hosting mono in a C++ program through its embedding interface: load one
// assembly once and call its static methods that take a byte array or an
// int and return an int or a long.
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/mono-config.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace monohost {

struct Host
{
    MonoDomain* domain = nullptr;
    MonoImage* image = nullptr;
};

// The first call starts the runtime and loads `assembly`; failures end the program.
inline Host& start(const char* assembly)
{
    static Host host;
    if (host.image)
        return host;
    mono_config_parse(nullptr);
    host.domain = mono_jit_init("qndds_mono_host");
    MonoAssembly* a = host.domain ? mono_domain_assembly_open(host.domain, assembly) : nullptr;
    if (!a) {
        std::fprintf(stderr, "cannot load %s\n", assembly);
        std::abort();
    }
    host.image = mono_assembly_get_image(a);
    return host;
}

// "Class:Method(args)"; ends the program when the method is not there.
inline MonoMethod* method(Host& host, const char* signature)
{
    MonoMethodDesc* desc = mono_method_desc_new(signature, 1);
    MonoMethod* m = mono_method_desc_search_in_image(desc, host.image);
    mono_method_desc_free(desc);
    if (!m) {
        std::fprintf(stderr, "%s not found\n", signature);
        std::abort();
    }
    return m;
}

// Calls m(args); false when it threw.
inline bool invoke(MonoMethod* m, void** args, MonoObject** result)
{
    MonoObject* exception = nullptr;
    *result = mono_runtime_invoke(m, nullptr, args, &exception);
    return exception == nullptr && *result != nullptr;
}

inline MonoArray* bytes(Host& host, const std::uint8_t* data, std::size_t size)
{
    MonoArray* a = mono_array_new(host.domain, mono_get_byte_class(), size);
    if (size > 0)
        std::memcpy(mono_array_addr(a, char, 0), data, size);
    return a;
}

}  // namespace monohost
