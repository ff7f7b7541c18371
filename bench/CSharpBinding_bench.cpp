// Samples per second from a C# writer to a C# reader of another process
// through the C# binding (mono), against a C++ writer and reader of the same
// type (the generated Reading) and QoS (reliable, keep-all) in the same run;
// the aim is C# at 0.4 of the C++ rate or better. The C++ peer is this program
// run as "pub|sub D N"; the rate is the reader's, first sample to last.
#include "BindingPairBench.h"

using namespace bindingbench;

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc == 4)
        return cppPeer(strcmp(argv[1], "pub") == 0, atoi(argv[2]), atoi(argv[3]));
    if (!procbench::loopbackOnly())
        return procbench::skipOutsideLoopback();
    const std::string d = std::to_string(static_cast<unsigned>(omktest::kDomainCSharpBindingBench));
    const std::string n = std::to_string(kSamples);
    const std::string self = argv[0];
    // The assembly and libqnddscsharp, as a user puts them on mono's and the loader's paths.
    setenv("MONO_PATH", CSHARP_BINDING_DIR, 1);
    setenv("LD_LIBRARY_PATH", CSHARP_BINDING_DIR, 1);
    auto cs = [&](const char* role) { return std::vector<std::string>{MONO_EXE, CSHARP_BENCH, role, d, n}; };
    const long long cpp = pairRate({self, "sub", d, n}, {self, "pub", d, n});
    // mono loads a sanitized binding: the sanitizer runtime goes first.
    if (CSHARP_SANITIZER_PRELOAD[0] != '\0') {
        setenv("LD_PRELOAD", CSHARP_SANITIZER_PRELOAD, 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0:handle_segv=0:allow_user_segv_handler=1", 1);
    }
    const long long sharp = pairRate(cs("sub"), cs("pub"));
    if (cpp <= 0 || sharp <= 0) {
        fprintf(stderr, "a pair failed\n");
        return 1;
    }
    printf("%d reliable Reading samples, writer and reader in two processes, samples per second:\n", kSamples);
    printf("  C++ to C++    %10lld\n", cpp);
    printf("  C# to C#      %10lld   C#/C++ %.2f\n", sharp, static_cast<double>(sharp) / static_cast<double>(cpp));
    printf("C# at least 0.4 of the C++ rate: %s\n", 5 * sharp >= 2 * cpp ? "yes" : "no");
    return 0;
}
