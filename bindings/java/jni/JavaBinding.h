#pragma once
// The native half of the QNDDS Java binding: the Java type's record, the
// typed endpoints the C++ interface hands out, and the JVM attachment of the
// library threads that call listeners.
#include <jni.h>

#include <string>
#include <vector>

#include "DataReader.h"
#include "DataWriter.h"
#include "DomainParticipant.h"
#include "OpaqueTake.h"
#include "OpaqueTypePlugin.h"
#include "QNDDSTypeSupport.h"

namespace qnddsjava {

// cpp serves the calls that register a type themselves (the profile and
// simple-interface writers and readers).
struct JavaType {
    OpaqueType opaque;
    jobject typeSupport = nullptr;  // global reference to the Java TypeSupport
    std::string name;
    OpaqueTypeSupport cpp{&opaque, &name};
};

class JavaWriter : public DDS::DataWriter {
public:
    explicit JavaWriter(DDS::DataWriter* impl) : DDS::DataWriter(impl) {}
    ~JavaWriter() override {}
};

class JavaReader : public DDS::DataReader {
public:
    explicit JavaReader(DDS::DataReader* impl);
    ~JavaReader() override;
    jobject javaReader = nullptr;  // global reference to the Java DataReaderImpl
    OpaqueBatch batch;  // what the last take handed to Java
};

// The JNI environment of the calling thread; a library thread is attached
// once, as a daemon, and detached when it ends. Null when attaching fails.
JNIEnv* threadEnv();
// Prints what a Java call threw, with what was called, and clears it.
void reportAndClear(JNIEnv* env, const char* what);
// The one listener object of all Java readers: it calls the Java reader's dispatchers.
DDS::DataReaderListener* javaListener();
// The Java reader the next reader the plugin makes belongs to (set around a create call).
void setPendingReader(jobject javaReader);
jobject takePendingReader();
int attachedThreads();
// The library's type code described by a TypeCodeText line; null for a line it cannot read.
TypeCodeHeader* typeCodeFromText(const char* text);
extern JavaVM* g_vm;
extern jmethodID g_keyHashOf;

}  // namespace qnddsjava
