// The static façades over the factory singleton and the auto-created
// publisher and subscriber of each domain's participant.
#include "QNDDSCppSimpleInterface.h"

#include <pthread.h>
#include <stdlib.h>

#include "QNDDSDataWriter.h"
#include "QNLog.h"

namespace DDS {

namespace {

// Gives callers a small set of static calls over the DDS entities, so that they need not handle
// factories, publishers and subscribers themselves. Calls that take a domain id go from the
// factory singleton to that domain's participant and then to its auto-created publisher or
// subscriber, where a topic name finds the writer or reader. Calls that take an entity pointer ask
// that entity for its owner instead. Byte payloads are either allocated here with reserved room in
// front or lent from the caller's buffer for one write. The DDSIF_SUSTAIN calls repeat the DDSIF
// ones with thread cancellation held off while they run.
const char* const kLib = "default_lib";
const char* const kProfile = "default_profile";
// Bytes kept free ahead of the user data in each zero-copy buffer. ZeroCopyBytesCreate adds them
// to the requested size and records them in reservedLength.
const DDS_Long kReserved = 1024;

// Only looks a participant up and never creates one, so the domain needs its participant before
// any of the by-name calls can succeed. Both failures are logged here, which lets the callers pass
// the null on without logging it again.
DomainParticipant* participantOf(DomainId_t domainId)
{
    DomainParticipantFactory* f = DomainParticipantFactory::get_instance();
    if (f == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "DomainParticipantFactory::get_instance failed.");
        return nullptr;
    }
    DomainParticipant* dp = f->lookup_participant(domainId);
    if (dp == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "DomainParticipantFactory::lookup_participant domainId(%u) failed.",
                  (unsigned)domainId);
    }
    return dp;
}

Publisher* autoPublisherOf(DomainId_t domainId)
{
    DomainParticipant* dp = participantOf(domainId);
    Publisher* pub = dp == nullptr ? nullptr : dp->get_auto_created_publisher();
    // Logs only when the participant was found but has no publisher; a missing participant has
    // already been logged by participantOf, so each failure gives one message.
    if (dp != nullptr && pub == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "DomainParticipant::get_auto_created_publisher failed.");
    }
    return pub;
}

Subscriber* autoSubscriberOf(DomainId_t domainId)
{
    DomainParticipant* dp = participantOf(domainId);
    Subscriber* sub = dp == nullptr ? nullptr : dp->get_auto_created_subscriber();
    // Same split as in autoPublisherOf: a null participant is already in the log, so only the
    // missing subscriber is reported here.
    if (dp != nullptr && sub == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "DomainParticipant::get_auto_created_subscriber failed.");
    }
    return sub;
}

// Writes sample with the writer of topicName in the domain's auto publisher:
// ERROR when there is none, BAD_PARAMETER when it is not a writer of T.
template <class T>
DDS_ReturnCode_t writeByTopicName(DomainId_t domainId, const char* topicName, const T& sample)
{
    Publisher* pub = autoPublisherOf(domainId);
    if (pub == nullptr) {
        return DDS_RETCODE_ERROR;
    }
    DataWriter* w = pub->lookup_datawriter(topicName);
    if (w == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "lookup_datawriter topic(%s) failed.", topicName);
        return DDS_RETCODE_ERROR;
    }
    // Checked, so a topic published with another type support is refused rather than misread.
    QNDDSDataWriter<T>* typed = dynamic_cast<QNDDSDataWriter<T>*>(w);
    if (typed == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "writer of topic(%s) is not of the written type.", topicName);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The nil handle names no instance, which in DDS leaves the writer to work it out from the
    // sample itself.
    return typed->write(sample, HANDLE_NIL_NATIVE);
}

// Runs f with thread cancellation held off, then puts back the state found
// and, when cancellation was enabled, lets a pending request act.
template <class F>
auto sustained(F f) -> decltype(f())
{
    // Starts as enabled so that found holds a valid state even if the call below does not fill it
    // in.
    int found = PTHREAD_CANCEL_ENABLE;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &found);
    // The result is kept in a variable because the state must be restored before returning. This
    // also means f has to return a value; a void callable would not compile here.
    auto result = f();
    int ignored = 0;
    // Must come before pthread_testcancel, which does nothing while cancellation is disabled.
    // Restoring found rather than plain enable keeps nested use right: a caller that had
    // cancellation disabled still has it disabled afterwards.
    pthread_setcancelstate(found, &ignored);
    if (found == PTHREAD_CANCEL_ENABLE) {
        pthread_testcancel();
    }
    return result;
}

}  // namespace

// The library and profile names are fixed, so qosName is the only part of the lookup a caller can
// choose within the file at qosFilePath.
DomainParticipantFactory* DDSIF::Init(const char* qosFilePath, const char* qosName)
{
    return DomainParticipantFactory::get_instance_w_profile(qosFilePath, kLib, kProfile, qosName);
}

// The participant gets no listener and an empty status mask. Its domainId is the key by which
// participantOf finds it again for the by-name calls.
DomainParticipant* DDSIF::CreateDP(DomainId_t domainId, const char* qos_name)
{
    DomainParticipantFactory* f = DomainParticipantFactory::get_instance();
    if (f == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "DomainParticipantFactory::get_instance failed.");
        return nullptr;
    }
    return f->create_participant_with_qos_profile(domainId, kLib, kProfile, qos_name, nullptr, STATUS_MASK_NONE);
}

// The null test is needed because the participant is dereferenced directly. The status mask is
// always STATUS_MASK_ALL, also when listener is null, so a caller cannot narrow the set of events
// here.
DataWriter* DDSIF::PubTopic(DomainParticipant* participant, const char* topicName, TypeSupport* typeSupport,
                            const char* qos_name, DataWriterListener* listener)
{
    if (participant == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "invalid parameter self(%p).", (void*)participant);
        return nullptr;
    }
    return participant->create_datawriter_with_topic_and_qos_profile(topicName, typeSupport, kLib, kProfile,
                                                                     qos_name, listener, STATUS_MASK_ALL);
}

// Takes the publisher from the writer itself, so it also works for a writer outside the
// auto-created publisher, which UnPubTopicWTopicName would not find. A null writer and a writer
// without a publisher both give BAD_PARAMETER.
DDS_ReturnCode_t DDSIF::UnPubTopic(DataWriter* writer)
{
    if (writer == nullptr) {
        QNDDS_LOG(QNLOG_WARNING, "bad parameter writer(%p)", (void*)writer);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Publisher* pub = writer->get_publisher();
    if (pub == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "get owner publisher failed(%p)", (void*)writer);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return pub->delete_datawriter(writer);
}

// Removes every writer of the topic in the auto-created publisher, not just the first. Having none
// is a success, so a repeated call returns OK.
DDS_ReturnCode_t DDSIF::UnPubTopicWTopicName(DomainId_t domainId, const char* topicName)
{
    Publisher* pub = autoPublisherOf(domainId);
    if (pub == nullptr) {
        return DDS_RETCODE_ERROR;
    }
    // Looks the name up afresh after each deletion, since the writer just deleted can no longer be
    // used to step on. With two writers the lookup runs three times, and the last one returns null
    // and ends the loop.
    for (DataWriter* w = pub->lookup_datawriter(topicName); w != nullptr; w = pub->lookup_datawriter(topicName)) {
        DDS_ReturnCode_t rc = pub->delete_datawriter(w);
        if (rc != DDS_RETCODE_OK) {
            QNDDS_LOG(QNLOG_ERROR, "Publisher::delete_datawriter failed(%d).", (int)rc);
            // Leaving at once matters: the next lookup could return the same undeletable writer
            // and the loop would never end. Writers deleted before the failure stay deleted.
            return rc;
        }
    }
    return DDS_RETCODE_OK;
}

DataReader* DDSIF::SubTopic(DomainParticipant* participant, const char* topicName, TypeSupport* typeSupport,
                            const char* qos_name, DataReaderListener* listener)
{
    if (participant == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "invalid parameter self(%p).", (void*)participant);
        return nullptr;
    }
    return participant->create_datareader_with_topic_and_qos_profile(topicName, typeSupport, kLib, kProfile,
                                                                     qos_name, listener, STATUS_MASK_ALL);
}

// The counterpart of UnPubTopic: the owner comes from the reader, so the reader may belong to any
// subscriber. The pointer must not be used after an OK result.
DDS_ReturnCode_t DDSIF::UnSubTopic(DataReader* reader)
{
    if (reader == nullptr) {
        QNDDS_LOG(QNLOG_WARNING, "bad parameter reader(%p)", (void*)reader);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Subscriber* sub = reader->get_subscriber();
    if (sub == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "get owner subscriber failed(%p)", (void*)reader);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return sub->delete_datareader(reader);
}

// Works like UnPubTopicWTopicName on the auto-created subscriber: deletes readers until the lookup
// finds none, returns OK when there were none to begin with, and stops at the first deletion that
// fails.
DDS_ReturnCode_t DDSIF::UnSubTopicWTopicName(DomainId_t domainId, const char* topicName)
{
    Subscriber* sub = autoSubscriberOf(domainId);
    if (sub == nullptr) {
        return DDS_RETCODE_ERROR;
    }
    for (DataReader* r = sub->lookup_datareader(topicName); r != nullptr; r = sub->lookup_datareader(topicName)) {
        DDS_ReturnCode_t rc = sub->delete_datareader(r);
        if (rc != DDS_RETCODE_OK) {
            QNDDS_LOG(QNLOG_ERROR, "Subscriber::delete_datareader failed(%d).", (int)rc);
            return rc;
        }
    }
    return DDS_RETCODE_OK;
}

// Tears everything down in two steps, contained entities first and the factory after them. Entity
// pointers obtained earlier must not be used once this has succeeded.
DDS_ReturnCode_t DDSIF::Finalize()
{
    DomainParticipantFactory* f = DomainParticipantFactory::get_instance();
    if (f == nullptr) {
        QNDDS_LOG(QNLOG_WARNING, "DomainParticipantFactory::get_instance failed.");
        return DDS_RETCODE_ERROR;
    }
    DDS_ReturnCode_t contained = f->delete_contained_entities();
    if (contained != DDS_RETCODE_OK) {
        QNDDS_LOG(QNLOG_WARNING, "DomainParticipantFactory::delete_contained_entities failed(%d).", (int)contained);
    }
    // Runs even when the step before it failed, so one failure does not keep the factory from
    // being asked to finalize.
    DDS_ReturnCode_t fin = DomainParticipantFactory::finalize_instance();
    if (fin != DDS_RETCODE_OK) {
        QNDDS_LOG(QNLOG_WARNING, "DomainParticipantFactory::finalize_instance failed(%d).", (int)fin);
    }
    // The earlier failure wins: if both steps fail the caller sees the code from
    // delete_contained_entities, and the finalize code appears only in the log.
    return contained != DDS_RETCODE_OK ? contained : fin;
}

// Allocates a header and one block holding the reserved bytes followed by the user area. For
// maximum 4096 the block is 5120 bytes, userBuffer starts at offset 1024 and userLength is 4096.
// The contents are not initialised. The caller owns the result and releases it with
// ZeroCopyBytesDestroy.
DDS_ZeroCopyBytes* DDSIF::ZeroCopyBytesCreate(ULong maximum)
{
    DDS_ZeroCopyBytes* s = static_cast<DDS_ZeroCopyBytes*>(malloc(sizeof(DDS_ZeroCopyBytes)));
    if (s == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "malloc for ZeroCopyBytes failed.");
        return nullptr;
    }
    // Added in 64 bits because a 32-bit sum could wrap: 0xFFFFFFFF + 1024 would become 1023 and
    // pass the size check. The largest maximum that passes is 0x7FFFFFFF - 1024 = 2147482623.
    unsigned long long total = (unsigned long long)maximum + (unsigned long long)kReserved;
    // The lengths are signed 32-bit: a larger buffer could not be described.
    s->value = total > 0x7FFFFFFFull ? nullptr : static_cast<DDS_Char*>(malloc((size_t)total));
    // An oversized request and a failed malloc both arrive here as null, and the header is freed
    // so that nothing is left behind.
    if (s->value == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "malloc for ZeroCopyBytes.value(%u) failed.", (unsigned)total);
        free(s);
        return nullptr;
    }
    s->reservedLength = kReserved;
    s->totalLength = (DDS_Long)total;
    s->userBuffer = s->value + kReserved;
    s->userLength = s->totalLength - s->reservedLength;
    return s;
}

// Frees value, the start of the block, and not userBuffer, which points 1024 bytes into it and was
// never returned by malloc. The header goes last because value is read from it. Null is accepted
// and ignored.
void DDSIF::ZeroCopyBytesDestroy(DDS_ZeroCopyBytes* sample)
{
    if (sample != nullptr) {
        free(sample->value);
        free(sample);
    }
}

// The writer found under topicName must be a QNDDSDataWriter of DDS_ZeroCopyBytes, or the call
// gives BAD_PARAMETER. The sample is not freed here, whatever the result.
DDS_ReturnCode_t DDSIF::ZeroCopyBytesWrite(DomainId_t domainId, char* topicName, DDS_ZeroCopyBytes* sample)
{
    if (sample == nullptr) {
        QNDDS_LOG(QNLOG_ERROR, "bad parameter sample(%p).", (void*)sample);
        return DDS_RETCODE_BAD_PARAMETER;
    }
    return writeByTopicName(domainId, topicName, *sample);
}

// Lends buffer to bytes.value without copying, so the buffer must stay valid until the sequence is
// unloaned. Returns 0 on success and -1 on refusal. An empty payload may come with a null buffer;
// a null buffer with a positive length is refused.
Long DDSIF::BytesWrapper(DDS_Bytes& bytes, const char* buffer, Long length)
{
    DDS_OctetSeq_initialize(&bytes.value);
    // The tests run before the loan because length is cast to unsigned there: -1 would turn into
    // 4294967295. Length and maximum are given the same value, so the sequence is lent full.
    if (length < 0 || (buffer == nullptr && length > 0) ||
        !DDS_OctetSeq_loan_contiguous(&bytes.value, (DDS_Octet*)buffer, (DDS_ULong)length, (DDS_ULong)length)) {
        QNDDS_LOG(QNLOG_ERROR, "DDS_OctetSeq_loan_contiguous failed.");
        return -1;
    }
    return 0;
}

DDS_ReturnCode_t DDSIF::BytesWrite(DomainId_t domainId, char* topicName, const char* content, Long length)
{
    DDS_Bytes bytes;
    if (BytesWrapper(bytes, content, length) != 0) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The result is held back until the loan is undone, so the unloan happens for a failed write
    // as well as for a good one.
    DDS_ReturnCode_t rc = writeByTopicName(domainId, topicName, bytes);
    DDS_OctetSeq_unloan(&bytes.value);  // the buffer stays the caller's
    return rc;
}

// This and the calls below hand their DDSIF counterpart to sustained. Capturing by reference is
// fine because the lambda runs before sustained returns, while the arguments are still alive.
DomainParticipantFactory* DDSIF_SUSTAIN::Init(const char* qosFilePath, const char* qosName)
{
    return sustained([&] { return DDSIF::Init(qosFilePath, qosName); });
}
DomainParticipant* DDSIF_SUSTAIN::CreateDP(DomainId_t domainId, const char* qos_name)
{
    return sustained([&] { return DDSIF::CreateDP(domainId, qos_name); });
}
DataWriter* DDSIF_SUSTAIN::PubTopic(DomainParticipant* participant, const char* topicName, TypeSupport* typeSupport,
                                    const char* qos_name, DataWriterListener* listener)
{
    return sustained([&] { return DDSIF::PubTopic(participant, topicName, typeSupport, qos_name, listener); });
}
DDS_ReturnCode_t DDSIF_SUSTAIN::UnPubTopic(DataWriter* writer)
{
    return sustained([&] { return DDSIF::UnPubTopic(writer); });
}
// The whole deletion loop runs under one hold, so a cancel request cannot stop the thread between
// two writers.
DDS_ReturnCode_t DDSIF_SUSTAIN::UnPubTopicWTopicName(DomainId_t domainId, const char* topicName)
{
    return sustained([&] { return DDSIF::UnPubTopicWTopicName(domainId, topicName); });
}
DataReader* DDSIF_SUSTAIN::SubTopic(DomainParticipant* participant, const char* topicName, TypeSupport* typeSupport,
                                    const char* qos_name, DataReaderListener* listener)
{
    return sustained([&] { return DDSIF::SubTopic(participant, topicName, typeSupport, qos_name, listener); });
}
DDS_ReturnCode_t DDSIF_SUSTAIN::UnSubTopic(DataReader* reader)
{
    return sustained([&] { return DDSIF::UnSubTopic(reader); });
}
DDS_ReturnCode_t DDSIF_SUSTAIN::UnSubTopicWTopicName(DomainId_t domainId, const char* topicName)
{
    return sustained([&] { return DDSIF::UnSubTopicWTopicName(domainId, topicName); });
}
// Both teardown steps fall under the same hold, so the thread cannot be cancelled after the
// entities are deleted but before the factory is finalized.
DDS_ReturnCode_t DDSIF_SUSTAIN::Finalize()
{
    return sustained([&] { return DDSIF::Finalize(); });
}
DDS_ZeroCopyBytes* DDSIF_SUSTAIN::ZeroCopyBytesCreate(ULong maximum)
{
    return sustained([&] { return DDSIF::ZeroCopyBytesCreate(maximum); });
}
void DDSIF_SUSTAIN::ZeroCopyBytesDestroy(DDS_ZeroCopyBytes* sample)
{
    // The wrapped call returns void, so the lambda returns a dummy 0 to give sustained a value to
    // store; it is then dropped.
    sustained([&] {
        DDSIF::ZeroCopyBytesDestroy(sample);
        return 0;
    });
}
DDS_ReturnCode_t DDSIF_SUSTAIN::ZeroCopyBytesWrite(DomainId_t domainId, char* topicName, DDS_ZeroCopyBytes* sample)
{
    return sustained([&] { return DDSIF::ZeroCopyBytesWrite(domainId, topicName, sample); });
}
Long DDSIF_SUSTAIN::BytesWrapper(DDS_Bytes& bytes, const char* buffer, Long length)
{
    return sustained([&] { return DDSIF::BytesWrapper(bytes, buffer, length); });
}
// Keeps loan, write and unloan together: a cancellation in the middle would skip the unloan in
// DDSIF::BytesWrite.
DDS_ReturnCode_t DDSIF_SUSTAIN::BytesWrite(DomainId_t domainId, char* topicName, const char* content, Long length)
{
    return sustained([&] { return DDSIF::BytesWrite(domainId, topicName, content, length); });
}

}  // namespace DDS
