// Listener calls from the library's threads into Java.
#include <stdio.h>

#include <atomic>

#include "JavaBinding.h"

namespace qnddsjava {

JavaVM* g_vm = nullptr;
jmethodID g_keyHashOf = nullptr;

namespace {

std::atomic<int> g_attached{0};
jmethodID g_dispatchAvailable = nullptr;
jmethodID g_dispatchArrived = nullptr;
jmethodID g_dispatchStatus = nullptr;
thread_local jobject t_pendingReader = nullptr;

// Detaches a thread this binding attached when the thread ends.
struct Attachment {
    JNIEnv* env = nullptr;
    ~Attachment()
    {
        if (env != nullptr && g_vm != nullptr) {
            g_vm->DetachCurrentThread();
            --g_attached;
        }
    }
};
thread_local Attachment t_attachment;

JavaReader* javaOf(DDS::DataReader* reader)
{
    JavaReader* r = dynamic_cast<JavaReader*>(reader);
    return r != nullptr && r->javaReader != nullptr ? r : nullptr;
}

// Runs one Java call in a local frame of its own: a library thread never
// returns to Java, so its local references are freed here.
template <class F>
void callJava(DDS::DataReader* reader, const char* what, F&& call)
{
    JavaReader* r = javaOf(reader);
    JNIEnv* env = r == nullptr ? nullptr : threadEnv();
    if (env == nullptr || env->PushLocalFrame(8) != JNI_OK) {
        return;
    }
    call(env, r->javaReader);
    reportAndClear(env, what);
    env->PopLocalFrame(nullptr);
}

class Listener : public DDS::DataReaderListener {
public:
    void on_data_available(DDS::DataReader* reader) override
    {
        callJava(reader, "on_data_available",
                 [](JNIEnv* env, jobject jr) { env->CallVoidMethod(jr, g_dispatchAvailable); });
    }
    void on_data_arrived(DDS::DataReader* reader, void* sample, const DDS_SampleInfo& info) override
    {
        const OpaqueSample* s = static_cast<const OpaqueSample*>(sample);
        if (s == nullptr || !info.valid_data) {
            return;
        }
        callJava(reader, "on_data_arrived", [s](JNIEnv* env, jobject jr) {
            jbyteArray data = env->NewByteArray(static_cast<jsize>(s->length));
            if (data == nullptr) {
                return;
            }
            env->SetByteArrayRegion(data, 0, static_cast<jsize>(s->length), reinterpret_cast<const jbyte*>(s->data));
            env->CallVoidMethod(jr, g_dispatchArrived, data, static_cast<jboolean>(s->little));
        });
    }
    void on_requested_deadline_missed(DDS::DataReader* reader, const DDS_RequestedDeadlineMissedStatus& s) override
    {
        status(reader, "on_requested_deadline_missed", DDS_REQUESTED_DEADLINE_MISSED_STATUS, s.total_count,
               s.total_count_change, 0, 0);
    }
    void on_requested_incompatible_qos(DDS::DataReader* reader, const DDS_RequestedIncompatibleQosStatus& s) override
    {
        status(reader, "on_requested_incompatible_qos", DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS, s.total_count,
               s.total_count_change, s.last_policy_id, 0);
    }
    void on_sample_rejected(DDS::DataReader* reader, const DDS_SampleRejectedStatus& s) override
    {
        status(reader, "on_sample_rejected", DDS_SAMPLE_REJECTED_STATUS, s.total_count, s.total_count_change,
               s.last_reason, 0);
    }
    void on_liveliness_changed(DDS::DataReader* reader, const DDS_LivelinessChangedStatus& s) override
    {
        status(reader, "on_liveliness_changed", DDS_LIVELINESS_CHANGED_STATUS, s.alive_count, s.not_alive_count,
               s.alive_count_change, s.not_alive_count_change);
    }
    void on_subscription_matched(DDS::DataReader* reader, const DDS_SubscriptionMatchedStatus& s) override
    {
        status(reader, "on_subscription_matched", DDS_SUBSCRIPTION_MATCHED_STATUS, s.total_count,
               s.total_count_change, s.current_count, s.current_count_change);
    }
    void on_sample_lost(DDS::DataReader* reader, const DDS_SampleLostStatus& s) override
    {
        status(reader, "on_sample_lost", DDS_SAMPLE_LOST_STATUS, s.total_count, s.total_count_change, 0, 0);
    }

private:
    static void status(DDS::DataReader* reader, const char* what, int kind, jint a, jint b, jint c, jint d)
    {
        callJava(reader, what, [=](JNIEnv* env, jobject jr) {
            env->CallVoidMethod(jr, g_dispatchStatus, static_cast<jint>(kind), a, b, c, d);
        });
    }
};

Listener g_listener;

}  // namespace

JNIEnv* threadEnv()
{
    if (t_attachment.env != nullptr) {
        return t_attachment.env;
    }
    JNIEnv* env = nullptr;
    if (g_vm == nullptr) {
        return nullptr;
    }
    if (g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) == JNI_OK) {
        return env;  // a Java thread: attached by the JVM, not ours to detach
    }
    JavaVMAttachArgs args;
    args.version = JNI_VERSION_1_8;
    args.name = const_cast<char*>("qndds-listener");
    args.group = nullptr;
    // A daemon: a library thread never keeps the JVM from exiting.
    if (g_vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        return nullptr;
    }
    t_attachment.env = env;
    ++g_attached;
    return env;
}

void reportAndClear(JNIEnv* env, const char* what)
{
    if (env->ExceptionCheck()) {
        fprintf(stderr, "QNDDS Java binding: %s threw; the exception is dropped:\n", what);
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
}

DDS::DataReaderListener* javaListener()
{
    return &g_listener;
}

void setPendingReader(jobject javaReader)
{
    t_pendingReader = javaReader;
}

jobject takePendingReader()
{
    jobject r = t_pendingReader;
    t_pendingReader = nullptr;
    return r;
}

int attachedThreads()
{
    return g_attached.load();
}

// Looks up the Java methods the listener and the key hash call.
bool bindListenerMethods(JNIEnv* env)
{
    jclass reader = env->FindClass("com/qndds/subscription/DataReaderImpl");
    jclass type = env->FindClass("com/qndds/topic/TypeSupport");
    if (reader == nullptr || type == nullptr) {
        return false;
    }
    g_dispatchAvailable = env->GetMethodID(reader, "dispatch_data_available", "()V");
    g_dispatchArrived = env->GetMethodID(reader, "dispatch_data_arrived", "([BZ)V");
    g_dispatchStatus = env->GetMethodID(reader, "dispatch_status", "(IIIII)V");
    g_keyHashOf = env->GetMethodID(type, "key_hash_of", "([BZZ)[B");
    return g_dispatchAvailable != nullptr && g_dispatchArrived != nullptr && g_dispatchStatus != nullptr &&
           g_keyHashOf != nullptr;
}

}  // namespace qnddsjava
