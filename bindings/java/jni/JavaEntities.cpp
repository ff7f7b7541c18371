// The native methods of com.qndds.infrastructure.QNDDSNative: entity
// handles are the C++ interface's objects; a sample crosses as CDR bytes.
#include <string.h>

#include <new>
#include <string>

#include "DomainParticipantFactory.h"
#include "JavaBinding.h"
#include "Publisher.h"
#include "QNSequenceErased.h"
#include "QNDDSCppSimpleInterface.h"
#include "Subscriber.h"
#include "Topic.h"
#include "TypeCodeFactory.h"

namespace qnddsjava {
// JNI_OnLoad calls this while the library loads, and a false result makes the load fail.
bool bindListenerMethods(JNIEnv* env);
}

using namespace qnddsjava;

namespace {

// Positions of the QoS values in the int array that crosses to and from Java. The Java side must
// use the same order, and kQosSlots, here 6, is the length both sides need. fromNative fills its
// array by position, so a change of order here has to be repeated there.
enum QosSlot { kReliability, kBlockSec, kBlockNsec, kHistory, kDepth, kDurability, kQosSlots };

// A Java string for the length of one call; null stays null.
class Utf {
public:
    // JNI gives no characters for a null jstring, so null is kept as a null pointer. The members
    // are initialised in the order they are declared.
    Utf(JNIEnv* env, jstring s) : m_env(env), m_s(s), m_c(s == nullptr ? nullptr : env->GetStringUTFChars(s, nullptr)) {}
    ~Utf()
    {
        // The characters are held until here, so a pointer from get() is good just as long as this
        // object lives.
        if (m_c != nullptr) {
            m_env->ReleaseStringUTFChars(m_s, m_c);
        }
    }
    const char* get() const { return m_c; }
    // A string that was given and could not be had (out of memory).
    bool failed() const { return m_s != nullptr && m_c == nullptr; }

private:
    // A JNIEnv and a local jstring belong to the current thread and native call, so an object of
    // this class must stay a local variable.
    JNIEnv* m_env;
    jstring m_s;
    const char* m_c;
};

// Turns a handle from Java back into a pointer. The address passes through an untyped integer with
// no adjustment, so T must be the exact type the pointer had when handle() took it.
template <class T>
T* as(jlong h)
{
    return reinterpret_cast<T*>(static_cast<intptr_t>(h));
}

// A null pointer becomes 0, which is how the create calls tell Java that they failed. The
// parameter is untyped, so the pointer's type at the call decides which address Java stores.
jlong handle(const void* p)
{
    return static_cast<jlong>(reinterpret_cast<intptr_t>(p));
}

// Returns false and leaves v untouched when the array is null or too short. A longer array is
// accepted: of 8 elements the first 6 are read, while 5 elements are refused.
bool readQos(JNIEnv* env, jintArray a, jint* v)
{
    if (a == nullptr || env->GetArrayLength(a) < kQosSlots) {
        return false;
    }
    env->GetIntArrayRegion(a, 0, kQosSlots, v);
    return true;
}

// Overwrites just these six values, so every other policy in q keeps what the caller loaded
// before. Writer and reader QoS both fit Q because they name these fields alike.
template <class Q>
void toNative(Q& q, const jint* v)
{
    q.reliability.kind = static_cast<DDS_ReliabilityQosPolicyKind>(v[kReliability]);
    q.reliability.max_blocking_time.sec = v[kBlockSec];
    q.reliability.max_blocking_time.nanosec = static_cast<DDS_ULong>(v[kBlockNsec]);
    q.history.kind = static_cast<DDS_HistoryQosPolicyKind>(v[kHistory]);
    q.history.depth = v[kDepth];
    q.durability.kind = static_cast<DDS_DurabilityQosPolicyKind>(v[kDurability]);
}

// The caller must have checked that the array holds kQosSlots elements, because a shorter one
// would raise a Java exception at the copy.
template <class Q>
void fromNative(JNIEnv* env, const Q& q, jintArray a)
{
    // The values stand in the order of QosSlot, with the blocking time split into its seconds and
    // nanoseconds.
    jint v[kQosSlots] = {static_cast<jint>(q.reliability.kind), q.reliability.max_blocking_time.sec,
                         static_cast<jint>(q.reliability.max_blocking_time.nanosec), static_cast<jint>(q.history.kind),
                         q.history.depth, static_cast<jint>(q.durability.kind)};
    env->SetIntArrayRegion(a, 0, kQosSlots, v);
}

// ---- the plugin's endpoint factories and key hash

void* makeWriter(void* impl, const void*)
{
    // The pointer is made a DDS::DataWriter* before it turns into void*, and dropWriter goes back
    // through the same base type. Without that step the address could be wrong if the base did not
    // sit at the start of the object. When memory runs out the result is null, not an exception
    // thrown into the library.
    return static_cast<DDS::DataWriter*>(new (std::nothrow) JavaWriter(static_cast<DDS::DataWriter*>(impl)));
}

DDS_Long dropWriter(void* held, const void*)
{
    // Undoes the casts of makeWriter in reverse: first to the base type that was stored, then to
    // the derived one.
    delete static_cast<JavaWriter*>(static_cast<DDS::DataWriter*>(held));
    return DDS_RETCODE_OK;
}

// Runs inside a create call started by makeJavaReader, which has left the Java reader in the
// pending slot. The new object picks it up here, before the library returns the reader to the
// caller.
void* makeReader(void* impl, const void*)
{
    JavaReader* r = new (std::nothrow) JavaReader(static_cast<DDS::DataReader*>(impl));
    if (r == nullptr) {
        return nullptr;
    }
    jobject pending = takePendingReader();
    // With no pending Java reader the environment isn't asked for, and javaReader stays null.
    JNIEnv* env = pending == nullptr ? nullptr : threadEnv();
    if (env != nullptr) {
        // The pending reference is a local one that ends with the native call, so the reader needs
        // a global reference of its own for later callbacks.
        r->javaReader = env->NewGlobalRef(pending);
    }
    return static_cast<DDS::DataReader*>(r);
}

// Deleting the object runs ~JavaReader, which gives back the global reference taken in makeReader.
DDS_Long dropReader(void* held, const void*)
{
    delete static_cast<JavaReader*>(static_cast<DDS::DataReader*>(held));
    return DDS_RETCODE_OK;
}

// A sample from a peer that sent no key hash: the Java type support decodes it and hashes its key.
DDS_Long javaKeyHash(const OpaqueType* type, const OpaqueSample* s, DDS_KeyHash_t* result)
{
    // newType hands its JavaType to OpaqueTypeInit as the binding, and this gets it back.
    const JavaType* jt = static_cast<const JavaType*>(type->binding);
    JNIEnv* env = threadEnv();
    // The local frame frees the two arrays made below. A library thread doesn't return to Java
    // after each sample, so without the frame its local references would pile up. When the frame
    // can't be made there is nothing to pop, hence the early return.
    if (env == nullptr || env->PushLocalFrame(4) != JNI_OK) {
        return -1;
    }
    // A sample with no data bytes is taken to carry its key alone. With length 0 and keyLength 8,
    // Java gets the 8 key bytes and keyOnly set to true; with length 40 it gets the 40 data bytes
    // and false.
    const bool keyOnly = s->length == 0;
    const QN_UINT32 n = keyOnly ? s->keyLength : s->length;
    // Failure is the default, and the result turns to 0 only after a full hash has been copied.
    DDS_Long rc = -1;
    jbyteArray data = env->NewByteArray(static_cast<jsize>(n));
    if (data != nullptr) {
        env->SetByteArrayRegion(data, 0, static_cast<jsize>(n),
                                reinterpret_cast<const jbyte*>(keyOnly ? s->key : s->data));
        // The byte order of the sample goes along, because the Java side has to decode numbers
        // from the raw bytes.
        jbyteArray hash = static_cast<jbyteArray>(env->CallObjectMethod(
            jt->typeSupport, g_keyHashOf, data, static_cast<jboolean>(s->little), static_cast<jboolean>(keyOnly)));
        // An exception must be cleared before the array calls below, since few JNI functions may
        // be called while one is pending. It also must not stay behind on a library thread.
        reportAndClear(env, "key_hash_of");
        // The hash buffer takes exactly 16 bytes, so a null or an array of another length counts
        // as a failure and result stays unmarked.
        if (hash != nullptr && env->GetArrayLength(hash) == 16) {
            env->GetByteArrayRegion(hash, 0, 16, reinterpret_cast<jbyte*>(result->value));
            result->valid = DDS_BOOLEAN_TRUE;
            rc = 0;
        }
    }
    // Every path after the successful push comes through here, which keeps pushes and pops
    // balanced.
    env->PopLocalFrame(nullptr);
    return rc;
}

DDS::DomainParticipantFactory* factoryOf(jlong h)
{
    return as<DDS::DomainParticipantFactory>(h);
}

DDS::DomainParticipant* participantOf(jlong h)
{
    return as<DDS::DomainParticipant>(h);
}

// ---- factory and participant

jlong factoryGetInstance(JNIEnv*, jclass)
{
    return handle(DDS::DomainParticipantFactory::get_instance());
}

jlong factoryGetInstanceWProfile(JNIEnv* env, jclass, jstring file, jstring lib, jstring profile, jstring qos)
{
    // The four strings live until the function returns, so their characters outlast the library
    // call. A null from Java is passed on as null.
    Utf f(env, file), l(env, lib), p(env, profile), q(env, qos);
    return handle(DDS::DomainParticipantFactory::get_instance_w_profile(f.get(), l.get(), p.get(), q.get()));
}

jint factoryFinalize(JNIEnv*, jclass)
{
    return DDS::DomainParticipantFactory::finalize_instance();
}

jlong createParticipant(JNIEnv*, jclass, jlong factory, jint domain)
{
    DDS::DomainParticipantFactory* f = factoryOf(factory);
    // Java has no unsigned int, so a negative domain is refused before the cast to DomainId_t.
    if (f == nullptr || domain < 0) {
        return 0;
    }
    const DDS::DomainId_t id = static_cast<DDS::DomainId_t>(domain);
    return handle(f->create_participant(id, DDS::DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, DDS::STATUS_MASK_NONE));
}

jlong createParticipantWithProfile(JNIEnv* env, jclass, jlong factory, jint domain, jstring lib, jstring profile,
                                   jstring qos)
{
    DDS::DomainParticipantFactory* f = factoryOf(factory);
    // These are built before the checks; their destructors release the characters on the early
    // return as well.
    Utf l(env, lib), p(env, profile), q(env, qos);
    if (f == nullptr || domain < 0) {
        return 0;
    }
    return handle(f->create_participant_with_qos_profile(static_cast<DDS::DomainId_t>(domain), l.get(), p.get(),
                                                         q.get(), nullptr, DDS::STATUS_MASK_NONE));
}

jint deleteParticipant(JNIEnv*, jclass, jlong factory, jlong dp)
{
    DDS::DomainParticipantFactory* f = factoryOf(factory);
    if (f == nullptr || dp == 0) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return f->delete_participant(participantOf(dp));
}

jint deleteContainedEntities(JNIEnv*, jclass, jlong dp)
{
    return dp == 0 ? DDS_RETCODE_BAD_PARAMETER : participantOf(dp)->delete_contained_entities();
}

jlong createPublisher(JNIEnv*, jclass, jlong dp)
{
    // A handle of 0 gives 0 again. When create_participant failed and Java passes its 0 on, the
    // failure carries through without a null pointer being used.
    return dp == 0 ? 0 : handle(participantOf(dp)->create_publisher(DDS::PUBLISHER_QOS_DEFAULT, nullptr, 0));
}

jlong createSubscriber(JNIEnv*, jclass, jlong dp)
{
    return dp == 0 ? 0 : handle(participantOf(dp)->create_subscriber(DDS::SUBSCRIBER_QOS_DEFAULT, nullptr, 0));
}

jint deletePublisher(JNIEnv*, jclass, jlong dp, jlong pub)
{
    // The condition of ?: is the whole "dp == 0 || pub == 0", as || binds tighter.
    return dp == 0 || pub == 0 ? DDS_RETCODE_BAD_PARAMETER
                               : participantOf(dp)->delete_publisher(as<DDS::Publisher>(pub));
}

jint deleteSubscriber(JNIEnv*, jclass, jlong dp, jlong sub)
{
    return dp == 0 || sub == 0 ? DDS_RETCODE_BAD_PARAMETER
                               : participantOf(dp)->delete_subscriber(as<DDS::Subscriber>(sub));
}

// ---- types and topics

// Kept for the life of the process: a participant may hold the plugin until it is deleted.
jlong newType(JNIEnv* env, jclass, jobject typeSupport, jstring name, jboolean hasKey, jint maxSize, jint maxKeySize,
              jstring typeCode)
{
    // The name is required. The type code may be missing, in which case code.get() is null and the
    // record may end up without one.
    Utf n(env, name), code(env, typeCode);
    if (typeSupport == nullptr || n.get() == nullptr) {
        return 0;
    }
    // The record must stay at this address: its cpp member points at its own opaque and name
    // fields, and the handle Java keeps is the address itself. It must not be copied or moved.
    // Setting name after construction works because cpp holds a pointer to the string.
    JavaType* t = new (std::nothrow) JavaType;
    if (t == nullptr) {
        return 0;
    }
    t->name = n.get();
    // javaKeyHash uses this object long after the call has ended and on other threads, where a
    // local reference would no longer be valid.
    t->typeSupport = env->NewGlobalRef(typeSupport);
    // Each create hook needs its matching destroy hook, since the pair agrees on the casts and on
    // who owns the object.
    OpaqueTypeHooks hooks;
    hooks.keyHash = javaKeyHash;
    hooks.createWriter = makeWriter;
    hooks.destroyWriter = dropWriter;
    hooks.createReader = makeReader;
    hooks.destroyReader = dropReader;
    t->opaque.typeCode = typeCodeFromText(code.get());
    // The last argument leads the hooks back from the OpaqueType to this record.
    OpaqueTypeInit(&t->opaque, hasKey != JNI_FALSE, static_cast<QN_UINT32>(maxSize), static_cast<QN_UINT32>(maxKeySize),
                   hooks, t);
    return handle(t);
}

// The printable form of the type code a Java type registers, or null when it has none.
jstring typeCodeText(JNIEnv* env, jclass, jlong type)
{
    // Every step passes null on, so a handle of 0, a type without a type code or a failed
    // conversion all end in a null string.
    TypeCodeHeader* h = type == 0 ? nullptr : as<JavaType>(type)->opaque.typeCode;
    DDS::TypeCode* tc = h == nullptr ? nullptr : DDS::TypeCodeFactory::getInstance().wrapperTypeCode(h);
    char* text = tc == nullptr ? nullptr : tc->getPrintableString();
    jstring result = text == nullptr ? nullptr : env->NewStringUTF(text);
    if (text != nullptr) {
        // NewStringUTF has made its own copy, so the library's text can go back now, even when
        // making the Java string failed. A non-null text implies a non-null tc.
        tc->releasePrintableString(text);
    }
    return result;
}

jint registerType(JNIEnv* env, jclass, jlong type, jlong dp, jstring name)
{
    Utf n(env, name);
    if (type == 0 || dp == 0) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Registers through the cpp member of the record, the same object the profile and
    // simple-interface calls are given.
    return as<JavaType>(type)->cpp.register_type(participantOf(dp), n.get());
}

jlong createTopic(JNIEnv* env, jclass, jlong dp, jstring topic, jstring type)
{
    Utf t(env, topic), ty(env, type);
    // Testing the converted strings covers both a null argument and a conversion that ran out of
    // memory.
    if (dp == 0 || t.get() == nullptr || ty.get() == nullptr) {
        return 0;
    }
    return handle(participantOf(dp)->create_topic(t.get(), ty.get(), DDS::TOPIC_QOS_DEFAULT, nullptr, 0));
}

jint deleteTopic(JNIEnv*, jclass, jlong dp, jlong topic)
{
    return dp == 0 || topic == 0 ? DDS_RETCODE_BAD_PARAMETER : participantOf(dp)->delete_topic(as<DDS::Topic>(topic));
}

// ---- writers

jint defaultWriterQos(JNIEnv* env, jclass, jlong pub, jintArray out)
{
    // The length is tested before the library is asked, because fromNative writes all kQosSlots
    // elements without a check.
    if (pub == 0 || out == nullptr || env->GetArrayLength(out) < kQosSlots) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_DataWriterQos q;
    // The structure is initialised before the library fills it and destroyed below on success and
    // failure alike, so what it holds is released either way.
    DDS_DefaultDataWriterQosInitial(&q);
    DDS_ReturnCode_t rc = as<DDS::Publisher>(pub)->get_default_datawriter_qos(q);
    if (rc == DDS_RETCODE_OK) {
        // Java's array is written on success alone and keeps its old contents otherwise, so the
        // return code has to be checked first.
        fromNative(env, q, out);
    }
    DDS_DataWriterQosDestroy(&q);
    return rc;
}

jlong createWriter(JNIEnv* env, jclass, jlong pub, jlong topic, jintArray qos)
{
    jint v[kQosSlots];
    // readQos comes last in the condition, so v is filled only when both handles are set, and it
    // is complete once this test is passed.
    if (pub == 0 || topic == 0 || !readQos(env, qos, v)) {
        return 0;
    }
    DDS::Publisher* p = as<DDS::Publisher>(pub);
    DDS_DataWriterQos q;
    DDS_DefaultDataWriterQosInitial(&q);
    jlong w = 0;
    // The publisher's defaults are the base, and the six values from Java are laid over them.
    // Building q from the six alone would lose what was set as default for the other policies.
    if (p->get_default_datawriter_qos(q) == DDS_RETCODE_OK) {
        toNative(q, v);
        // Later calls read the handle with as<JavaWriter>, so the address stored must be that of
        // the JavaWriter and not of its base. The checked cast yields null, and so 0, for a failed
        // create.
        w = handle(dynamic_cast<JavaWriter*>(p->create_datawriter(as<DDS::Topic>(topic), q, nullptr, 0)));
    }
    DDS_DataWriterQosDestroy(&q);
    return w;
}

jlong createWriterWithProfile(JNIEnv* env, jclass, jlong pub, jstring topic, jlong type, jstring lib, jstring profile,
                              jstring qos)
{
    Utf t(env, topic), l(env, lib), p(env, profile), q(env, qos);
    if (pub == 0 || type == 0 || t.get() == nullptr) {
        return 0;
    }
    // The type goes in as the record's cpp member and the topic by name, so Java needs no topic
    // handle here.
    DDS::DataWriter* w = as<DDS::Publisher>(pub)->create_datawriter_with_topic_and_qos_profile(
        t.get(), &as<JavaType>(type)->cpp, l.get(), p.get(), q.get(), nullptr, 0);
    return handle(dynamic_cast<JavaWriter*>(w));
}

jint deleteWriter(JNIEnv*, jclass, jlong pub, jlong writer)
{
    if (writer == 0) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS::DataWriter* w = as<JavaWriter>(writer);
    // A publisher handle of 0 means the writer is asked for its own. Java needs this for a writer
    // from simplePubTopic, which returns the writer's handle and no publisher's.
    DDS::Publisher* p = pub != 0 ? as<DDS::Publisher>(pub) : w->get_publisher();
    return p == nullptr ? DDS_RETCODE_BAD_PARAMETER : p->delete_datawriter(w);
}

// Reads the byte order from the QoS of the participant that owns the writer. Little endian is the
// answer whenever that can't be found out: a handle of 0, no publisher, no participant or a failed
// get_qos.
jboolean writerLittleEndian(JNIEnv*, jclass, jlong writer)
{
    DDS::Publisher* p = writer == 0 ? nullptr : as<JavaWriter>(writer)->get_publisher();
    DDS::DomainParticipant* dp = p == nullptr ? nullptr : p->get_participant();
    if (dp == nullptr) {
        return JNI_TRUE;
    }
    DDS_DomainParticipantQos q;
    DDS_DefaultDomainParticipantQosInitial(&q);
    jboolean little = JNI_TRUE;
    if (dp->get_qos(q) == DDS_RETCODE_OK) {
        little = q.rtps_message_little_endian ? JNI_TRUE : JNI_FALSE;
    }
    DDS_DomainParticipantQosDestroy(&q);
    return little;
}

// Copies the encoded sample, and the key and key hash when given, into one OpaqueSample and passes
// it to the writer. The sample borrows the buffers below, which hold their contents until this
// thread writes again.
jint write(JNIEnv* env, jclass, jlong writer, jbyteArray data, jint length, jboolean little, jbyteArray key,
           jint keyLength, jbyteArray keyHash)
{
    // length may be less than the array, so Java can reuse a large buffer: 100 bytes in an array
    // of 1024 sends the first 100. keyLength is checked only when there is a key, and a key hash
    // must be exactly 16 bytes.
    if (writer == 0 || data == nullptr || length < 0 || length > env->GetArrayLength(data) ||
        (key != nullptr && (keyLength < 0 || keyLength > env->GetArrayLength(key))) ||
        (keyHash != nullptr && env->GetArrayLength(keyHash) != 16)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // One copy out of the Java heap into buffers of the writing thread, which grow only.
    thread_local std::vector<QN_INT8> bytes;
    thread_local std::vector<QN_INT8> keyBytes;
    // The extra byte makes sure data() points at real storage when length is 0. It isn't counted
    // in s.length, so it isn't part of the sample.
    bytes.resize(static_cast<size_t>(length) + 1);
    env->GetByteArrayRegion(data, 0, length, reinterpret_cast<jbyte*>(bytes.data()));
    OpaqueSample s;
    s.data = bytes.data();
    s.length = static_cast<QN_UINT32>(length);
    s.little = little != JNI_FALSE;
    if (key != nullptr) {
        keyBytes.resize(static_cast<size_t>(keyLength) + 1);
        env->GetByteArrayRegion(key, 0, keyLength, reinterpret_cast<jbyte*>(keyBytes.data()));
        s.key = keyBytes.data();
        s.keyLength = static_cast<QN_UINT32>(keyLength);
    }
    // The hash is marked in both places, in its own valid flag and in the sample's hasKeyHash.
    // Without a hash from Java neither is touched.
    if (keyHash != nullptr) {
        env->GetByteArrayRegion(keyHash, 0, 16, reinterpret_cast<jbyte*>(s.keyHash.value));
        s.keyHash.valid = DDS_BOOLEAN_TRUE;
        s.hasKeyHash = true;
    }
    return as<JavaWriter>(writer)->get_impl()->write_untype_w_dst(&s, DDS::HANDLE_NIL_NATIVE, nullptr, nullptr);
}

// ---- readers

jint defaultReaderQos(JNIEnv* env, jclass, jlong sub, jintArray out)
{
    if (sub == 0 || out == nullptr || env->GetArrayLength(out) < kQosSlots) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    DDS_ReturnCode_t rc = as<DDS::Subscriber>(sub)->get_default_datareader_qos(q);
    if (rc == DDS_RETCODE_OK) {
        fromNative(env, q, out);
    }
    DDS_DataReaderQosDestroy(&q);
    return rc;
}

// The Java listener object itself isn't kept here; it only decides between the shared listener and
// none. The shared one finds its target through the javaReader of the reader concerned.
DDS::DataReaderListener* listenerFor(jobject listener)
{
    return listener == nullptr ? nullptr : javaListener();
}

// The reader a create call made, held by the Java reader from the start.
template <class F>
jlong makeJavaReader(jobject reader, F&& create)
{
    // The slot must be filled before create runs, because makeReader empties it from within that
    // call. A callback can arrive before create returns, and the reader must know its Java object
    // by then.
    setPendingReader(reader);
    DDS::DataReader* r = create();
    // When create fails before it gets to makeReader, the slot is still full. Emptying it keeps
    // the next reader from being tied to this Java object, whose local reference would have ended.
    takePendingReader();
    // As with writers, the handle must hold the address of the derived type, and a failed create
    // gives 0.
    return handle(dynamic_cast<JavaReader*>(r));
}

jlong createReader(JNIEnv* env, jclass, jlong sub, jlong topic, jintArray qos, jobject reader, jobject listener,
                   jint mask)
{
    jint v[kQosSlots];
    // A Java reader is required even without a listener, since one may be set later and would need
    // it as its target.
    if (sub == 0 || topic == 0 || reader == nullptr || !readQos(env, qos, v)) {
        return 0;
    }
    DDS::Subscriber* s = as<DDS::Subscriber>(sub);
    DDS_DataReaderQos q;
    DDS_DefaultDataReaderQosInitial(&q);
    jlong r = 0;
    if (s->get_default_datareader_qos(q) == DDS_RETCODE_OK) {
        toNative(q, v);
        // The lambda runs before makeJavaReader returns, so capturing the local variables by
        // reference is sound.
        r = makeJavaReader(reader, [&] {
            return s->create_datareader(as<DDS::Topic>(topic), q, listenerFor(listener),
                                        static_cast<DDS_StatusKindMask>(mask));
        });
    }
    DDS_DataReaderQosDestroy(&q);
    return r;
}

jlong createReaderWithProfile(JNIEnv* env, jclass, jlong sub, jstring topic, jlong type, jstring lib, jstring profile,
                              jstring qos, jobject reader, jobject listener, jint mask)
{
    Utf t(env, topic), l(env, lib), p(env, profile), q(env, qos);
    if (sub == 0 || type == 0 || t.get() == nullptr || reader == nullptr) {
        return 0;
    }
    return makeJavaReader(reader, [&] {
        return as<DDS::Subscriber>(sub)->create_datareader_with_topic_and_qos_profile(
            t.get(), &as<JavaType>(type)->cpp, l.get(), p.get(), q.get(), listenerFor(listener),
            static_cast<DDS_StatusKindMask>(mask));
    });
}

jlong participantCreateReaderWithProfile(JNIEnv* env, jclass, jlong dp, jstring topic, jlong type, jstring lib,
                                         jstring profile, jstring qos, jobject reader, jobject listener, jint mask)
{
    Utf t(env, topic), l(env, lib), p(env, profile), q(env, qos);
    if (dp == 0 || type == 0 || t.get() == nullptr || reader == nullptr) {
        return 0;
    }
    // The participant creates the reader here and no subscriber handle goes back to Java, so such
    // a reader can be deleted with a subscriber handle of 0.
    return makeJavaReader(reader, [&] {
        return participantOf(dp)->create_datareader_with_topic_and_qos_profile(
            t.get(), &as<JavaType>(type)->cpp, l.get(), p.get(), q.get(), listenerFor(listener),
            static_cast<DDS_StatusKindMask>(mask));
    });
}

jint deleteReader(JNIEnv*, jclass, jlong sub, jlong reader)
{
    if (reader == 0) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS::DataReader* r = as<JavaReader>(reader);
    // A handle of 0 makes the reader name its own subscriber.
    DDS::Subscriber* s = sub != 0 ? as<DDS::Subscriber>(sub) : r->get_subscriber();
    return s == nullptr ? DDS_RETCODE_BAD_PARAMETER : s->delete_datareader(r);
}

jint setListener(JNIEnv*, jclass, jlong reader, jobject listener, jint mask)
{
    if (reader == 0) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // This changes whether the shared listener is called and for which events. The Java reader it
    // calls stays the one set when the reader was made.
    return as<JavaReader>(reader)->get_impl()->set_listener(listenerFor(listener),
                                                            static_cast<DDS_StatusKindMask>(mask));
}

// Grows a Java array field of the batch when it cannot hold n elements.
template <class A, class New>
A fieldArray(JNIEnv* env, jobject batch, jfieldID f, jsize n, New make)
{
    // Returns the array stored in the batch when it is large enough, so repeated takes with one
    // batch seldom allocate.
    A a = static_cast<A>(env->GetObjectField(batch, f));
    if (a == nullptr || env->GetArrayLength(a) < n) {
        // The new array has at least 16 elements and otherwise half as many again as needed: n =
        // 10 gives 16, n = 100 gives 150. The old contents aren't carried over, because take
        // writes from index 0.
        a = make(n < 16 ? 16 : n + n / 2);
        // The batch keeps its old array when the allocation fails.
        if (a == nullptr) {
            return nullptr;
        }
        env->SetObjectField(batch, f, a);
    }
    return a;
}

// Field IDs of the Java batch class, looked up once in JNI_OnLoad. They are plain IDs, not
// references, and stay valid as long as the class is loaded.
jfieldID g_batchBytes, g_batchMeta, g_batchHandles, g_batchCount;

// One take of the library under the given masks: the reader lends its
// samples, their bytes are copied into the batch and the loan is given back.
jint take(JNIEnv* env, jclass, jlong reader, jint max, jint sampleMask, jint viewMask, jint instanceMask,
          jobject batch)
{
    if (reader == 0 || batch == nullptr || max <= 0) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    OpaqueBatch& b = as<JavaReader>(reader)->batch;
    DDS_ReturnCode_t rc = OpaqueTake(as<JavaReader>(reader)->get_impl(), max, static_cast<DDS_ULong>(sampleMask),
                                     static_cast<DDS_ULong>(viewMask), static_cast<DDS_ULong>(instanceMask), b);
    // On every other result the Java batch is left alone, its count included. Java must therefore
    // look at the return code before it reads count, or it would see the samples of an earlier
    // take again.
    if (rc != DDS_RETCODE_OK) {
        return rc;
    }
    // All three arrays are obtained before anything is copied, so a failed allocation can't leave
    // a batch with new bytes beside old meta values.
    jbyteArray bytes = fieldArray<jbyteArray>(env, batch, g_batchBytes, static_cast<jsize>(b.bytes.size()),
                                              [env](jsize k) { return env->NewByteArray(k); });
    jintArray meta = fieldArray<jintArray>(env, batch, g_batchMeta, static_cast<jsize>(b.meta.size()),
                                           [env](jsize k) { return env->NewIntArray(k); });
    jbyteArray handles = fieldArray<jbyteArray>(env, batch, g_batchHandles, static_cast<jsize>(b.handles.size()),
                                                [env](jsize k) { return env->NewByteArray(k); });
    if (bytes == nullptr || meta == nullptr || handles == nullptr) {
        return DDS_RETCODE_OUT_OF_RESOURCES;
    }
    // The copied lengths come from the native vectors, not from the Java arrays, which may be
    // longer. What lies beyond them is left over from earlier takes.
    env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(b.bytes.size()), reinterpret_cast<const jbyte*>(b.bytes.data()));
    env->SetIntArrayRegion(meta, 0, static_cast<jsize>(b.meta.size()), b.meta.data());
    env->SetByteArrayRegion(handles, 0, static_cast<jsize>(b.handles.size()),
                            reinterpret_cast<const jbyte*>(b.handles.data()));
    // Java has to go by this count, because the array lengths say nothing about how many samples
    // are valid.
    env->SetIntField(batch, g_batchCount, static_cast<jint>(b.count()));
    return DDS_RETCODE_OK;
}

// Writes total, change of total, current and change of current, in that order. With 3 matches so
// far, 2 of them still present and 1 new since the last call, out becomes 3, 1, 2, 1. On an error
// out isn't touched.
template <class S>
jint putMatched(JNIEnv* env, DDS_ReturnCode_t rc, const S& s, jintArray out)
{
    if (rc == DDS_RETCODE_OK) {
        const jint v[4] = {static_cast<jint>(s.total_count), s.total_count_change, static_cast<jint>(s.current_count),
                           s.current_count_change};
        env->SetIntArrayRegion(out, 0, 4, v);
    }
    return rc;
}

jint writerMatched(JNIEnv* env, jclass, jlong writer, jintArray out)
{
    if (writer == 0 || out == nullptr || env->GetArrayLength(out) < 4) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_PublicationMatchedStatus s = {};
    // The status call fills s while the arguments are evaluated. putMatched takes s by reference,
    // so it sees the filled values whichever argument is evaluated first; passing s by value would
    // break that.
    return putMatched(env, as<JavaWriter>(writer)->get_impl()->get_publication_matched_status(s), s, out);
}

jint readerMatched(JNIEnv* env, jclass, jlong reader, jintArray out)
{
    if (reader == 0 || out == nullptr || env->GetArrayLength(out) < 4) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    DDS_SubscriptionMatchedStatus s = {};
    return putMatched(env, as<JavaReader>(reader)->get_impl()->get_subscription_matched_status(s), s, out);
}

jint waitForAcknowledgments(JNIEnv*, jclass, jlong writer, jint sec, jint nanosec)
{
    if (writer == 0) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The two parts add up: one and a half seconds is sec 1 and nanosec 500000000.
    DDS_Duration_t d;
    d.sec = sec;
    d.nanosec = static_cast<DDS_ULong>(nanosec);
    return as<JavaWriter>(writer)->get_impl()->wait_for_acknowledgments(d);
}

jint attached(JNIEnv*, jclass)
{
    return attachedThreads();
}

// ---- the simple interface

jlong simpleInit(JNIEnv* env, jclass, jstring file, jstring app)
{
    Utf f(env, file), a(env, app);
    return handle(DDS::DDSIF::Init(f.get(), a.get()));
}

jlong simpleCreateDp(JNIEnv* env, jclass, jint domain, jstring qos)
{
    Utf q(env, qos);
    // A negative domain gives 0 without a call to the library, as in createParticipant.
    return domain < 0 ? 0 : handle(DDS::DDSIF::CreateDP(static_cast<DDS::DomainId_t>(domain), q.get()));
}

jlong simplePubTopic(JNIEnv* env, jclass, jlong dp, jstring topic, jlong type, jstring qos)
{
    Utf t(env, topic), q(env, qos);
    if (dp == 0 || type == 0 || t.get() == nullptr) {
        return 0;
    }
    // The result is a JavaWriter handle like that of createWriter, so write, writerMatched and
    // deleteWriter work on it unchanged.
    return handle(dynamic_cast<JavaWriter*>(
        DDS::DDSIF::PubTopic(participantOf(dp), t.get(), &as<JavaType>(type)->cpp, q.get(), nullptr)));
}

jlong simpleSubTopic(JNIEnv* env, jclass, jlong dp, jstring topic, jlong type, jstring qos, jobject reader,
                     jobject listener)
{
    Utf t(env, topic), q(env, qos);
    if (dp == 0 || type == 0 || t.get() == nullptr || reader == nullptr) {
        return 0;
    }
    // Goes through makeJavaReader like the other reader calls, so the Java reader is tied in the
    // same way. SubTopic takes no status mask, hence none comes from Java.
    return makeJavaReader(reader, [&] {
        return DDS::DDSIF::SubTopic(participantOf(dp), t.get(), &as<JavaType>(type)->cpp, q.get(),
                                    listenerFor(listener));
    });
}

jint simpleFinalize(JNIEnv*, jclass)
{
    return DDS::DDSIF::Finalize();
}

// The casts are needed because JNINativeMethod declares its strings as char* and its function as
// void*. They also hide the function's type, so the compiler can't tell when a signature string
// and its function disagree.
#define QNDDS_NATIVE(name, sig, fn) {const_cast<char*>(name), const_cast<char*>(sig), reinterpret_cast<void*>(fn)}

// Each entry ties a Java method name and signature to a function above. "(JJ[I)J" means two longs
// and an int array in, a long out, and fits createWriter after its JNIEnv and jclass. Readers,
// listeners and batches are declared as java.lang.Object, so the Java declarations must say the
// same. A change to a parameter list has to be made in the function, here and in Java together.
const JNINativeMethod kMethods[] = {
    QNDDS_NATIVE("factory_get_instance", "()J", factoryGetInstance),
    QNDDS_NATIVE("factory_get_instance_w_profile",
                 "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)J",
                 factoryGetInstanceWProfile),
    QNDDS_NATIVE("factory_finalize", "()I", factoryFinalize),
    QNDDS_NATIVE("create_participant", "(JI)J", createParticipant),
    QNDDS_NATIVE("create_participant_with_qos_profile", "(JILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)J",
                 createParticipantWithProfile),
    QNDDS_NATIVE("delete_participant", "(JJ)I", deleteParticipant),
    QNDDS_NATIVE("delete_contained_entities", "(J)I", deleteContainedEntities),
    QNDDS_NATIVE("create_publisher", "(J)J", createPublisher),
    QNDDS_NATIVE("create_subscriber", "(J)J", createSubscriber),
    QNDDS_NATIVE("delete_publisher", "(JJ)I", deletePublisher),
    QNDDS_NATIVE("delete_subscriber", "(JJ)I", deleteSubscriber),
    QNDDS_NATIVE("new_type", "(Ljava/lang/Object;Ljava/lang/String;ZIILjava/lang/String;)J", newType),
    QNDDS_NATIVE("type_code_text", "(J)Ljava/lang/String;", typeCodeText),
    QNDDS_NATIVE("register_type", "(JJLjava/lang/String;)I", registerType),
    QNDDS_NATIVE("create_topic", "(JLjava/lang/String;Ljava/lang/String;)J", createTopic),
    QNDDS_NATIVE("delete_topic", "(JJ)I", deleteTopic),
    QNDDS_NATIVE("default_writer_qos", "(J[I)I", defaultWriterQos),
    QNDDS_NATIVE("default_reader_qos", "(J[I)I", defaultReaderQos),
    QNDDS_NATIVE("create_writer", "(JJ[I)J", createWriter),
    QNDDS_NATIVE("create_writer_with_profile",
                 "(JLjava/lang/String;JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)J",
                 createWriterWithProfile),
    QNDDS_NATIVE("create_reader", "(JJ[ILjava/lang/Object;Ljava/lang/Object;I)J", createReader),
    QNDDS_NATIVE("create_reader_with_profile",
                 "(JLjava/lang/String;JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/Object;"
                 "Ljava/lang/Object;I)J",
                 createReaderWithProfile),
    QNDDS_NATIVE("participant_create_reader_with_profile",
                 "(JLjava/lang/String;JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/Object;"
                 "Ljava/lang/Object;I)J",
                 participantCreateReaderWithProfile),
    QNDDS_NATIVE("delete_writer", "(JJ)I", deleteWriter),
    QNDDS_NATIVE("delete_reader", "(JJ)I", deleteReader),
    QNDDS_NATIVE("writer_little_endian", "(J)Z", writerLittleEndian),
    QNDDS_NATIVE("write", "(J[BIZ[BI[B)I", write),
    QNDDS_NATIVE("take", "(JIIIILjava/lang/Object;)I", take),
    QNDDS_NATIVE("set_listener", "(JLjava/lang/Object;I)I", setListener),
    QNDDS_NATIVE("attached_threads", "()I", attached),
    QNDDS_NATIVE("writer_matched", "(J[I)I", writerMatched),
    QNDDS_NATIVE("reader_matched", "(J[I)I", readerMatched),
    QNDDS_NATIVE("wait_for_acknowledgments", "(JII)I", waitForAcknowledgments),
    QNDDS_NATIVE("simple_init", "(Ljava/lang/String;Ljava/lang/String;)J", simpleInit),
    QNDDS_NATIVE("simple_create_dp", "(ILjava/lang/String;)J", simpleCreateDp),
    QNDDS_NATIVE("simple_pub_topic", "(JLjava/lang/String;JLjava/lang/String;)J", simplePubTopic),
    QNDDS_NATIVE("simple_sub_topic",
                 "(JLjava/lang/String;JLjava/lang/String;Ljava/lang/Object;Ljava/lang/Object;)J", simpleSubTopic),
    QNDDS_NATIVE("simple_finalize", "()I", simpleFinalize),
};

}  // namespace

namespace qnddsjava {

// javaReader starts out null; makeReader sets it after construction.
JavaReader::JavaReader(DDS::DataReader* impl) : DDS::DataReader(impl) {}

JavaReader::~JavaReader()
{
    // The reader may be deleted on a different thread from the one that made it, so the
    // environment is asked for here and not stored. Without a Java reader there is nothing to
    // release.
    JNIEnv* env = javaReader == nullptr ? nullptr : threadEnv();
    if (env != nullptr) {
        env->DeleteGlobalRef(javaReader);
    }
}

}  // namespace qnddsjava

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*)
{
    // A JNIEnv serves one thread, while the JavaVM serves the whole process, so the VM is what
    // gets stored.
    g_vm = vm;
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) != JNI_OK) {
        return JNI_ERR;
    }
    // Classes are looked up here because FindClass uses the loader of the class that loads the
    // library. On an attached library thread it would use the system loader, which may not know
    // them.
    jclass native = env->FindClass("com/qndds/infrastructure/QNDDSNative");
    jclass batch = env->FindClass("com/qndds/subscription/TakeBatch");
    if (native == nullptr || batch == nullptr || !bindListenerMethods(env)) {
        return JNI_ERR;
    }
    // Names and types must match the Java class: byte[], int[], byte[] and int. A renamed or
    // retyped field makes the load fail here, not in the first take.
    g_batchBytes = env->GetFieldID(batch, "bytes", "[B");
    g_batchMeta = env->GetFieldID(batch, "meta", "[I");
    g_batchHandles = env->GetFieldID(batch, "handles", "[B");
    g_batchCount = env->GetFieldID(batch, "count", "I");
    if (g_batchBytes == nullptr || g_batchMeta == nullptr || g_batchHandles == nullptr || g_batchCount == nullptr) {
        return JNI_ERR;
    }
    // The methods are bound last, so Java can't get to take before the field IDs are set. An entry
    // without a matching native method in the Java class makes this call fail, and the load with
    // it.
    if (env->RegisterNatives(native, kMethods, sizeof(kMethods) / sizeof(kMethods[0])) != JNI_OK) {
        return JNI_ERR;
    }
    // The VM expects the JNI version the library needs, the same one asked for in GetEnv above.
    return JNI_VERSION_1_8;
}
