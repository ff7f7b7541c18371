// Samples per second from a Java writer to a Java reader of another process
// through the Java binding, against a C++ writer and reader of the same type
// (the generated Reading) and QoS (reliable, keep-all) in the same run; the
// aim is Java at half the C++ rate or better. The C++ peer is this program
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
    const std::string d = std::to_string(static_cast<unsigned>(omktest::kDomainJavaBindingBench));
    const std::string n = std::to_string(kSamples);
    const std::string self = argv[0];
    auto java = [&](const char* role) {
        return std::vector<std::string>{JAVA_EXE, "-cp", JAVA_CLASSPATH,
                                        std::string("-Djava.library.path=") + JAVA_LIBRARY_PATH, "JavaBindingBench",
                                        role, d, n};
    };
    const long long cpp = pairRate({self, "sub", d, n}, {self, "pub", d, n});
    const long long jv = pairRate(java("sub"), java("pub"));
    if (cpp <= 0 || jv <= 0) {
        fprintf(stderr, "a pair failed\n");
        return 1;
    }
    printf("%d reliable Reading samples, writer and reader in two processes, samples per second:\n", kSamples);
    printf("  C++ to C++    %10lld\n", cpp);
    printf("  Java to Java  %10lld   Java/C++ %.2f\n", jv, static_cast<double>(jv) / static_cast<double>(cpp));
    printf("Java at least half the C++ rate: %s\n", 2 * jv >= cpp ? "yes" : "no");
    return 0;
}
