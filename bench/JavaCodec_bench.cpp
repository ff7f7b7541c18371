// The generated Java codec of GeneratedCdr.idl, run in a JVM started through
// the invocation interface, against the generated C codec of the same IDL in
// the same run: nanoseconds per sample written and read, after warm-up, and
// the ratio of Java to C (at most 4 is the aim).
#include <jni.h>
#include <stdio.h>

#include <chrono>
#include <string>
#include <vector>

#include "CDRSerializer.h"
#include "GeneratedCdr.h"
#include "MessageBlock.h"

namespace {

// Must hold one encoded sample: 1024 octets of seq plus the scalar members.
constexpr size_t kRoom = 4096;
constexpr int kRounds = 200000;

// The caller owns the result and ends it with BenchSampleFinalizeEx, as runC does.
BenchSample makeSample()
{
    BenchSample s;
    BenchSampleInitializeEx(&s, nullptr, DDS_BOOLEAN_TRUE);
    s.a = -1; s.b = 2; s.c = -3; s.d = 4; s.e = -5; s.f = 6; s.g = -7; s.h = 8;
    s.i = 9.5f; s.j = 10.25; s.k = 1; s.l = 'x'; s.m = 13; s.n = 14; s.o = 15; s.p = 16.0;
    DDS_OctetSeq_ensure_length(&s.seq, 1024, 1024);
    // The cast wraps, so the octets run 0 to 255 four times.
    for (DDS_ULong x = 0; x < 1024; ++x)
        *DDS_OctetSeq_get_reference(&s.seq, x) = static_cast<DDS_Octet>(x);
    return s;
}

double nowNs()
{
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Nanoseconds per sample and the encoded size. All zeros mean a failed run, which main detects by
// a time that is not above 0.
struct CTimes
{
    double serialize = 0, deserialize = 0;
    size_t bytes = 0;
};

// Times the two loops one after the other on the same buffer: the bytes the last serialize round
// leaves in buf are the input of every deserialize round.
CTimes runC(int rounds)
{
    CTimes t;
    BenchSample s = makeSample();
    BenchSample out;
    BenchSampleInitializeEx(&out, nullptr, DDS_BOOLEAN_TRUE);
    std::vector<QN_INT8> buf(kRoom);
    MessageBlock block;
    CDRSerializer ser;
    double start = nowNs();
    for (int i = 0; i < rounds; ++i) {
        // Each round starts again at the front of buf; this set-up is part of the measured time.
        MessageBlockInit(&block, buf.data(), kRoom, nullptr, false);
        CDRSerializerInitial(&ser, &block, true);
        if (BenchSampleSerialize(&s, &ser) != 0)
            return CTimes{};
    }
    t.serialize = (nowNs() - start) / rounds;
    t.bytes = block.m_wrPtr;
    CDRDeserializer des;
    start = nowNs();
    for (int i = 0; i < rounds; ++i) {
        MessageBlockInit(&block, buf.data(), kRoom, nullptr, false);
        // Tells the reader how much of buf is filled, since the block was just set up anew.
        block.m_wrPtr = static_cast<QN_UINT32>(t.bytes);
        CDRDeserializerInitial(&des, &block, true);
        if (BenchSampleDeserialize(&out, &des, nullptr) != 0)
            return CTimes{};
    }
    t.deserialize = (nowNs() - start) / rounds;
    BenchSampleFinalizeEx(&out, nullptr, DDS_BOOLEAN_TRUE);
    BenchSampleFinalizeEx(&s, nullptr, DDS_BOOLEAN_TRUE);
    return t;
}

// Calls a static Java method that takes the round count and returns the total nanoseconds:
// 50000000 for 200000 rounds gives 250 per sample. Gives -1 on failure.
double javaLoop(JNIEnv* env, jclass cls, const char* name, int rounds)
{
    jmethodID m = env->GetStaticMethodID(cls, name, "(I)J");
    if (m == nullptr)
        return -1;
    jlong ns = env->CallStaticLongMethod(cls, m, rounds);
    // Must come before ns is used: after an exception the returned value means nothing.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        return -1;
    }
    return ns < 0 ? -1 : static_cast<double>(ns) / rounds;
}

}  // namespace

int main()
{
    std::string classPath = std::string("-Djava.class.path=") + JAVA_CODEC_CLASSPATH;
    JavaVMOption options[2];
    // The option only points into classPath, which therefore has to live until the JVM is created.
    options[0].optionString = const_cast<char*>(classPath.c_str());
    options[1].optionString = const_cast<char*>("-Xmx256m");
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    // An option the JVM does not know makes its creation fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        fprintf(stderr, "cannot start the JVM\n");
        return 1;
    }
    jclass cls = env->FindClass("JavaCodecBench");
    if (cls == nullptr) {
        env->ExceptionDescribe();
        return 1;
    }
    // Warm-up: the JIT compiles both loops before they are timed.
    for (int i = 0; i < 5; ++i) {
        // Five passes of 50000 rounds make 250000 warm-up samples for each loop.
        javaLoop(env, cls, "serializeLoop", kRounds / 4);
        javaLoop(env, cls, "deserializeLoop", kRounds / 4);
    }
    // The C side gets an untimed pass too; its result is dropped.
    runC(kRounds / 4);
    const double jSer = javaLoop(env, cls, "serializeLoop", kRounds);
    const double jDes = javaLoop(env, cls, "deserializeLoop", kRounds);
    const CTimes c = runC(kRounds);
    // The times are plain doubles by now; env and cls must not be used after this.
    vm->DestroyJavaVM();
    // Java reports failure as -1 and C as 0, so this also keeps the ratios below from dividing by
    // zero.
    if (jSer < 0 || jDes < 0 || c.serialize <= 0 || c.deserialize <= 0) {
        fprintf(stderr, "a codec failed\n");
        return 1;
    }
    printf("sample of %zu bytes, ns per sample:\n", c.bytes);
    printf("  serialize    C %8.1f  Java %8.1f  Java/C %.2f\n", c.serialize, jSer, jSer / c.serialize);
    printf("  deserialize  C %8.1f  Java %8.1f  Java/C %.2f\n", c.deserialize, jDes, jDes / c.deserialize);
    // Both directions must hold: with C at 100 ns, Java passes at 400 and fails at 401.
    const bool within = jSer <= 4 * c.serialize && jDes <= 4 * c.deserialize;
    printf("Java within 4x of C: %s\n", within ? "yes" : "no");
    // Missing the aim still exits with 0; only a failure to measure gives 1.
    return 0;
}
