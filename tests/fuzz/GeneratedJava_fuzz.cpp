// Feeds the input to the generated Java readers of the IDL test set, in one
// JVM started through the invocation interface: what decodes must write,
// read back and write the same bytes again. Run with -handle_segv=0: the JVM
// takes SIGSEGV for its own null checks.
#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Counters the fuzzer reads as coverage: one per feature the Java side reports.
__attribute__((used, section("__libfuzzer_extra_counters"))) uint8_t g_features[1 << 14];

JNIEnv* g_env = nullptr;
jclass g_class = nullptr;
jmethodID g_run = nullptr;

[[noreturn]] void die(const char* what)
{
    fprintf(stderr, "GeneratedJava_fuzz: %s\n", what);
    if (g_env && g_env->ExceptionCheck())
        g_env->ExceptionDescribe();
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static std::string classPath = std::string("-Djava.class.path=") + GENERATED_JAVA_FUZZ_CLASSPATH;
    JavaVMOption options[3];
    options[0].optionString = const_cast<char*>(classPath.c_str());
    options[1].optionString = const_cast<char*>("-Xmx256m");
    options[2].optionString = const_cast<char*>("-Xss8m");
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_8;
    args.nOptions = 3;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&g_env), &args) != JNI_OK)
        die("cannot start the JVM");
    g_class = g_env->FindClass("GeneratedJavaFuzz");
    if (g_class == nullptr)
        die("no class GeneratedJavaFuzz");
    g_class = static_cast<jclass>(g_env->NewGlobalRef(g_class));
    g_run = g_env->GetStaticMethodID(g_class, "run", "([B)I");
    if (g_run == nullptr)
        die("no method run");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The replay driver calls no initializer.
    if (g_env == nullptr)
        LLVMFuzzerInitialize(nullptr, nullptr);
    if (size > 1 << 20)
        return 0;
    jbyteArray bytes = g_env->NewByteArray(static_cast<jsize>(size));
    if (bytes == nullptr)
        die("cannot hold the input");
    g_env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(size), reinterpret_cast<const jbyte*>(data));
    const jint rc = g_env->CallStaticIntMethod(g_class, g_run, bytes);
    if (g_env->ExceptionCheck())
        die("an exception left the generated code");
    g_env->DeleteLocalRef(bytes);
    if (rc < 0)
        die("a decoded sample did not write the same bytes twice");
    ++g_features[static_cast<unsigned>(rc) % sizeof g_features];
    return 0;
}
