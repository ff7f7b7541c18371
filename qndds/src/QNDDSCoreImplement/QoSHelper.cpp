// Deep-copy assignment of entity QoS records and the copy from topic QoS.
#include "QoSHelper.h"

#include <string.h>

#include "Locator_t.h"
#include "QosLog.h"

namespace {

// Assigns, copies and checks the quality-of-service records of the DDS entities. The assignment
// functions mostly work in two phases: each sequence is first copied into a temporary, and once no
// copy can fail any more the temporaries hand their buffers to the target and the plain fields
// follow. The checks fall into four groups: validity looks at single values, consistency at values
// that depend on each other, changeability at two versions of a record, and the RxO functions at
// an offered policy against a requested one. Most rules log their own message and let the
// remaining rules run, so one call can report several problems. Topic, writer and reader share
// templates that are specialised by entity kind. Nothing is kept between calls.
const char* const kUnit = "qndds/src/QNDDSCoreImplement/QoSHelper";

// Four overload sets, seqCopy, seqFinalize, seqShallow and seqInitialize, give the C-style
// sequence functions one name per operation, so that Staged and copyInPlace can be written once. A
// new sequence type used with Staged needs an overload in each set. This one reports failure
// through a NULL result of the library copy, which is turned into false here.
bool seqCopy(DDS_CharSeq* t, const DDS_CharSeq* s)
{
    return DDS_CharSeq_copy(t, s) != NULL;
}
bool seqCopy(DDS_StringSeq* t, const DDS_StringSeq* s)
{
    return DDS_StringSeq_copy(t, s) != NULL;
}
bool seqCopy(DDS_ULongSeq* t, const DDS_ULongSeq* s)
{
    return DDS_ULongSeq_copy(t, s) != NULL;
}
bool seqCopy(DDS_PropertySeq* t, const DDS_PropertySeq* s)
{
    return DDS_PropertySeq_copy(t, s) != NULL;
}
bool seqCopy(DDS_BinaryPropertySeq* t, const DDS_BinaryPropertySeq* s)
{
    return DDS_BinaryPropertySeq_copy(t, s) != NULL;
}

// Staged::commit calls this on the target just before the target takes over a new buffer. It must
// run on the old contents: after the shallow copy it would release the buffer that has just been
// handed over.
void seqFinalize(DDS_CharSeq* s)
{
    DDS_CharSeq_finalize(s);
}
void seqFinalize(DDS_StringSeq* s)
{
    DDS_StringSeq_finalize(s);
}
void seqFinalize(DDS_ULongSeq* s)
{
    DDS_ULongSeq_finalize(s);
}
void seqFinalize(DDS_PropertySeq* s)
{
    DDS_PropertySeq_finalize(s);
}
void seqFinalize(DDS_BinaryPropertySeq* s)
{
    DDS_BinaryPropertySeq_finalize(s);
}

// Makes the target refer to the source's buffer without duplicating elements. Two sequences then
// name one buffer, so the caller has to make the source forget it with seqInitialize, or both
// would release it.
void seqShallow(DDS_CharSeq* t, const DDS_CharSeq* s)
{
    DDS_CharSeq_shallow_copy(t, s);
}
void seqShallow(DDS_StringSeq* t, const DDS_StringSeq* s)
{
    DDS_StringSeq_shallow_copy(t, s);
}
void seqShallow(DDS_ULongSeq* t, const DDS_ULongSeq* s)
{
    DDS_ULongSeq_shallow_copy(t, s);
}
void seqShallow(DDS_PropertySeq* t, const DDS_PropertySeq* s)
{
    DDS_PropertySeq_shallow_copy(t, s);
}
void seqShallow(DDS_BinaryPropertySeq* t, const DDS_BinaryPropertySeq* s)
{
    DDS_BinaryPropertySeq_shallow_copy(t, s);
}

// Resets a sequence to empty without releasing what it held. That suits a sequence whose buffer
// has been given away or one that was never initialised; used on a sequence that still owns a
// buffer it would leak that buffer.
void seqInitialize(DDS_CharSeq* s)
{
    DDS_CharSeq_initialize(s);
}
void seqInitialize(DDS_StringSeq* s)
{
    DDS_StringSeq_initialize(s);
}
void seqInitialize(DDS_ULongSeq* s)
{
    DDS_ULongSeq_initialize(s);
}
void seqInitialize(DDS_PropertySeq* s)
{
    DDS_PropertySeq_initialize(s);
}
void seqInitialize(DDS_BinaryPropertySeq* s)
{
    DDS_BinaryPropertySeq_initialize(s);
}

// The copy phase of an assignment: a temporary that receives the source's
// sequence and, on commit, hands its buffer to the target. A temporary never
// committed is finalised by the sequence class's destructor, so a failed
// assignment leaves nothing behind.
template <class TSeq>
struct Staged {
    // Until commit this holds the sole copy of the new elements, so an early return in an
    // assignment function drops them through the destructor while the target keeps its old value.
    TSeq temp;  // constructed empty
    // False means that the target has not been touched, because the copy goes to temp. Callers run
    // each copy they need before the first commit.
    bool copy(const TSeq* source) { return seqCopy(&temp, source); }
    void commit(TSeq* target)
    {
        // The order of the three steps matters: release the target's old buffer, let the target
        // refer to the new one, then make temp forget it. There is no result to check, which is
        // why the assignment functions treat the commit phase as one that cannot fail.
        seqFinalize(target);
        seqShallow(target, &temp);
        // Forget the buffer now owned by the target (initialise drops it).
        seqInitialize(&temp);
    }
};

// A sequence copied in place for the factory: an uninitialised target is
// initialised first when the source is initialised.
template <class TSeq>
bool copyInPlace(TSeq* target, const TSeq* source)
{
    // The test on the target protects a buffer that it may already own, since initialising again
    // would forget that buffer without releasing it. If the source itself lacks the mark, the
    // target is left as it is and seqCopy alone decides the outcome.
    if (source->_sequenceInit == QNDDS_SEQUENCE_INIT_MARK && target->_sequenceInit != QNDDS_SEQUENCE_INIT_MARK) {
        seqInitialize(target);
    }
    // There is no temporary here, so the target is written directly and a failed copy is not
    // rolled back by this function.
    return seqCopy(target, source);
}

// The policies that topic, writer and reader records all carry.
template <class T, class S>
void copyDataPolicies(T* t, const S* s)
{
    // T and S are matched by member name alone, so the same lines serve reader from reader, reader
    // from topic and, through copyTopicPolicies, writer from topic. A policy added here must exist
    // under the same name in the topic, writer and reader records, or one of these instantiations
    // stops compiling.
    t->durability = s->durability;
    t->deadline = s->deadline;
    t->latency_budget = s->latency_budget;
    t->liveliness = s->liveliness;
    t->reliability = s->reliability;
    t->destination_order = s->destination_order;
    t->history = s->history;
    t->resource_limits = s->resource_limits;
    t->ownership = s->ownership;
}

// Those of a topic and a writer record; the writer takes all of them from a topic.
template <class T, class S>
void copyTopicPolicies(T* t, const S* s)
{
    // Adds three policies to the shared nine. Readers are never passed here; DataReaderQosAssign
    // and DataReaderQosCopyFromTopicQos call copyDataPolicies directly.
    copyDataPolicies(t, s);
    t->durability_service = s->durability_service;
    t->transport_priority = s->transport_priority;
    t->lifespan = s->lifespan;
}

}  // namespace

// Unlike the other assignment functions this one has no staging: sequences are copied straight
// into the target. A false result therefore means that the fields handled before the failing copy
// already carry the source's values. The caller must not take the target for unchanged after a
// failure.
QN_BOOLEAN DomainParticipantFactoryQosAssign(DDS_DomainParticipantFactoryQos* target,
                                             const DDS_DomainParticipantFactoryQos* source)
{
    // Copying in place onto itself would release the strings being copied.
    if (target == source) {
        return QN_TRUE;
    }
    // Running first, a failure here returns before any of the plain fields below are written.
    if (!seqCopy(&target->qos_profile.profile_paths, &source->qos_profile.profile_paths)) {
        return QN_FALSE;
    }
    target->entity_factory = source->entity_factory;
    DDS_LogQosPolicy* tl = &target->dds_log;
    const DDS_LogQosPolicy* sl = &source->dds_log;
    tl->console_mask = sl->console_mask;
    tl->file_mask = sl->file_mask;
    tl->local_level_mask = sl->local_level_mask;
    tl->enable_distributed_log = sl->enable_distributed_log;
    tl->enable_distributed_log_finished = sl->enable_distributed_log_finished;
    tl->distributed_log_writer_domain_id = sl->distributed_log_writer_domain_id;
    tl->distributed_log_level_mask = sl->distributed_log_level_mask;
    tl->file_backup_kind = sl->file_backup_kind;
    tl->file_backup_param = sl->file_backup_param;
    // The second copy is not attempted when the first one fails. By this point the masks, the
    // distributed log settings and the backup settings have already been assigned.
    if (!seqCopy(&tl->file_dir, &sl->file_dir) || !seqCopy(&tl->file_name, &sl->file_name)) {
        return QN_FALSE;
    }
    target->min_dma_copy_size = source->min_dma_copy_size;
    // These two lists go through copyInPlace, so a target whose property sequences were never
    // initialised is accepted as long as the source's are. The profile paths and log file
    // sequences above get no such preparation and rely on the target having been initialised.
    if (!copyInPlace(&target->property.value, &source->property.value) ||
        !copyInPlace(&target->property.binary_value, &source->property.binary_value)) {
        return QN_FALSE;
    }
    return QN_TRUE;
}

// Eleven separately staged copies of sequences come first: relay addresses, user data, seven
// address lists counted one by one, and then properties, binary properties and thread masks bring
// the total to twelve buffers in play. Until the first commit the target is not written, so each
// early return leaves it as it was, and the destructors of the temporaries release whatever had
// been copied so far.
QN_BOOLEAN DomainParticipantQosAssign(DDS_DomainParticipantQos* target, const DDS_DomainParticipantQos* source)
{
    if (target == source) {
        return QN_TRUE;
    }
    // Pairs a member pointer with its log text, so that one loop can copy and another commit the
    // same seven lists. The member pointer is applied to the source in the copy loop and to the
    // target in the commit loop, which keeps the two sides in step.
    struct AddressList {
        DDS_TransportConfigQosPolicy DDS_DomainParticipantQos::*member;
        const char* message;
    };
    // Each message is used directly as a format string with the length and the maximum of the
    // source list as arguments, so a new row needs exactly two %u in its text. The table holds no
    // pointers into a record and can therefore be static.
    static const AddressList kLists[] = {
        {&DDS_DomainParticipantQos::domain_destination_addresses, "copy domain_destination_addresses(%u %u) failed."},
        {&DDS_DomainParticipantQos::domain_receive_addresses, "copy domain_receive_addresses(%u %u) failed."},
        {&DDS_DomainParticipantQos::pdp_destination_addresses, "copy pdp_destination_addresses(%u %u) failed."},
        {&DDS_DomainParticipantQos::pdp_receive_addresses, "copy pdp_receive_addresses(%u %u) failed."},
        {&DDS_DomainParticipantQos::metatraffic_receive_addresses, "copy metatraffic_receive_addresses(%u %u) failed."},
        {&DDS_DomainParticipantQos::usertraffic_receive_addresses, "copy usertraffic_receive_addresses(%u %u) failed."},
        {&DDS_DomainParticipantQos::pdp_send_addresses, "copy pdp_send_addresses(%u %u) failed."},
    };
    // Derived from the table, so a new row also enlarges the array of temporaries and both loops.
    // It is a constant expression, which the array bound below requires.
    const size_t listCount = sizeof(kLists) / sizeof(kLists[0]);

    Staged<DDS_StringSeq> relay;
    const DDS_StringSeq* srcRelay = &source->gateway.relay_addresses.addresses;
    // The log line reports the source's length and maximum, which shows how large the copy was
    // that failed.
    if (!relay.copy(srcRelay)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy gateway_addresses(%u %u) failed.", srcRelay->_length, srcRelay->_maximum);
        return QN_FALSE;
    }
    Staged<DDS_CharSeq> userData;
    const DDS_CharSeq* srcUser = &source->user_data.value;
    if (!userData.copy(srcUser)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy user_data(%u %u) failed.", srcUser->_length, srcUser->_maximum);
        return QN_FALSE;
    }
    // One temporary per row, at the same index as the row. If row 3 fails, the lists copied for
    // rows 0 to 2 are released when the array goes out of scope.
    Staged<DDS_StringSeq> lists[listCount];
    for (size_t i = 0; i < listCount; ++i) {
        const DDS_StringSeq* src = &(source->*kLists[i].member).addresses;
        if (!lists[i].copy(src)) {
            QOS_LOG(kUnit, QNLOG_ERROR, kLists[i].message, src->_length, src->_maximum);
            return QN_FALSE;
        }
    }
    Staged<DDS_PropertySeq> property;
    if (!property.copy(&source->property.value)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy property failed failed.");
        return QN_FALSE;
    }
    Staged<DDS_BinaryPropertySeq> binary;
    if (!binary.copy(&source->property.binary_value)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy binaryproperty failed failed.");
        return QN_FALSE;
    }
    Staged<DDS_ULongSeq> masks;
    if (!masks.copy(&source->thread_core_affinity.tcp_receive_thread_affinity_masks)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy tcp_receive_thread_affinity_masks failed.");
        return QN_FALSE;
    }

    // From here on there is no failing step. A new sequence must be copied above this line and
    // committed below it; copying it down here could leave the target half assigned.
    relay.commit(&target->gateway.relay_addresses.addresses);
    userData.commit(&target->user_data.value);
    for (size_t i = 0; i < listCount; ++i) {
        lists[i].commit(&(target->*kLists[i].member).addresses);
    }
    property.commit(&target->property.value);
    binary.commit(&target->property.binary_value);
    masks.commit(&target->thread_core_affinity.tcp_receive_thread_affinity_masks);

    target->entity_factory = source->entity_factory;
    target->receiver_thread_config = source->receiver_thread_config;
    // The policy is taken over field by field, since its mask sequence has already received its
    // own buffer in the commit above. The same holds for the gateway, of which only the kind is
    // still to be copied.
    DDS_ThreadCoreAffinityQosPolicy* ta = &target->thread_core_affinity;
    const DDS_ThreadCoreAffinityQosPolicy* sa = &source->thread_core_affinity;
    ta->receive_thread_default_affinity_mask = sa->receive_thread_default_affinity_mask;
    ta->user_data_receive_thread_affinity_mask = sa->user_data_receive_thread_affinity_mask;
    ta->builtin_data_receive_thread_affinity_mask = sa->builtin_data_receive_thread_affinity_mask;
    ta->timer_thread_affinity_mask = sa->timer_thread_affinity_mask;
    ta->async_send_thread_affinity_mask = sa->async_send_thread_affinity_mask;
    ta->tcp_receive_thread_repeat_use_affinity_masks = sa->tcp_receive_thread_repeat_use_affinity_masks;
    target->discovery_config = source->discovery_config;
    target->message_staticstics_info_config = source->message_staticstics_info_config;
    target->rtps_message_little_endian = source->rtps_message_little_endian;
    target->gateway.kind = source->gateway.kind;
    return QN_TRUE;
}

// A failed copy of the topic data returns before the commit, so the target then keeps its old data
// and its old policies alike.
QN_BOOLEAN TopicQosAssign(DDS_TopicQos* target, const DDS_TopicQos* source)
{
    if (target == source) {
        return QN_TRUE;
    }
    Staged<DDS_CharSeq> topicData;
    if (!topicData.copy(&source->topic_data.value)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy TopicQos.topic_data failed.");
        return QN_FALSE;
    }
    // Commits ahead of the plain policies, which cannot report failure, so the record is either
    // wholly assigned or not touched.
    topicData.commit(&target->topic_data.value);
    copyTopicPolicies(target, source);
    return QN_TRUE;
}

namespace {

// Publisher and subscriber share their two sequences and their messages.
template <class T>
bool groupAssign(T* target, const T* source)
{
    // Both sequences are copied before either is committed. If the partition copy fails, the group
    // data already copied is released and the target still has its old group data next to its old
    // partition.
    Staged<DDS_CharSeq> groupData;
    if (!groupData.copy(&source->group_data.value)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy group_data failed.");
        return false;
    }
    Staged<DDS_StringSeq> partition;
    if (!partition.copy(&source->partition.name)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy partition_data failed.");
        return false;
    }
    groupData.commit(&target->group_data.value);
    partition.commit(&target->partition.name);
    target->presentation = source->presentation;
    target->entity_factory = source->entity_factory;
    return true;
}

// Writer and reader share their four sequences; only one message differs.
template <class T>
bool endpointAssign(T* target, const T* source, const char* addressMessage)
{
    // Handles just the four sequences; the caller copies the plain policies afterwards and only on
    // success. On false the target has not been changed, because the commits stand after the last
    // copy that can fail.
    Staged<DDS_CharSeq> userData;
    if (!userData.copy(&source->user_data.value)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy user_data failed.");
        return false;
    }
    Staged<DDS_StringSeq> addresses;
    if (!addresses.copy(&source->receive_addresses.addresses)) {
        // The caller's text is passed as an argument to %s and not as the format, so a percent
        // sign in it would be printed as it stands.
        QOS_LOG(kUnit, QNLOG_ERROR, "%s", addressMessage);
        return false;
    }
    Staged<DDS_PropertySeq> property;
    if (!property.copy(&source->property.value)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy property failed failed.");
        return false;
    }
    Staged<DDS_BinaryPropertySeq> binary;
    if (!binary.copy(&source->property.binary_value)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "copy binaryproperty failed failed.");
        return false;
    }
    userData.commit(&target->user_data.value);
    addresses.commit(&target->receive_addresses.addresses);
    property.commit(&target->property.value);
    binary.commit(&target->property.binary_value);
    return true;
}

}  // namespace

// The shared part runs first, because it is the one step that can fail. The asynchronous settings
// exist only on the publisher and are added after it has succeeded.
QN_BOOLEAN PublisherQosAssign(DDS_PublisherQos* target, const DDS_PublisherQos* source)
{
    if (target == source) {
        return QN_TRUE;
    }
    if (!groupAssign(target, source)) {
        return QN_FALSE;
    }
    target->asynchronous_publisher = source->asynchronous_publisher;
    return QN_TRUE;
}

QN_BOOLEAN SubscriberQosAssign(DDS_SubscriberQos* target, const DDS_SubscriberQos* source)
{
    if (target == source) {
        return QN_TRUE;
    }
    return groupAssign(target, source) ? QN_TRUE : QN_FALSE;
}

// endpointAssign takes care of the sequences, copyTopicPolicies of the policies that a topic has
// too, and the lines after it of those specific to the writer. A plain policy added to the writer
// record needs its own line here, otherwise the target silently keeps its old value.
QN_BOOLEAN DataWriterQosAssign(DDS_DataWriterQos* target, const DDS_DataWriterQos* source)
{
    if (target == source) {
        return QN_TRUE;
    }
    if (!endpointAssign(target, source, "copy receiver failed failed.")) {
        return QN_FALSE;
    }
    copyTopicPolicies(target, source);
    target->ownership_strength = source->ownership_strength;
    target->writer_data_lifecycle = source->writer_data_lifecycle;
    target->batch = source->batch;
    target->publish_mode = source->publish_mode;
    target->protocol = source->protocol;
    target->writer_resource_limits = source->writer_resource_limits;
    target->message_mode = source->message_mode;
    return QN_TRUE;
}

// Same scheme as the writer, but with copyDataPolicies: durability service, transport priority and
// lifespan are not copied for a reader.
QN_BOOLEAN DataReaderQosAssign(DDS_DataReaderQos* target, const DDS_DataReaderQos* source)
{
    if (target == source) {
        return QN_TRUE;
    }
    if (!endpointAssign(target, source, "copy receiver address failed.")) {
        return QN_FALSE;
    }
    copyDataPolicies(target, source);
    target->time_based_filter = source->time_based_filter;
    target->reader_data_lifecycle = source->reader_data_lifecycle;
    target->type_compatibility = source->type_compatibility;
    target->breakpoint_resume = source->breakpoint_resume;
    target->quality_evaluation = source->quality_evaluation;
    return QN_TRUE;
}

// Overwrites the twelve policies that the writer shares with the topic and leaves the rest of the
// writer record alone, such as user data, addresses, batch and protocol. No sequence is involved,
// hence no staging and no failing path.
QN_BOOLEAN DataWriterQosCopyFromTopicQos(DDS_DataWriterQos* writerQos, const DDS_TopicQos* topicQos)
{
    copyTopicPolicies(writerQos, topicQos);
    return QN_TRUE;
}

// Takes nine policies, three fewer than the writer version. Reader-only settings such as the
// time-based filter keep the values they had.
QN_BOOLEAN DataReaderQosCopyFromTopicQos(DDS_DataReaderQos* readerQos, const DDS_TopicQos* topicQos)
{
    copyDataPolicies(readerQos, topicQos);
    return QN_TRUE;
}

/* ------------------------------------------------------------ validity */

namespace {

// Handed to the address parser as its multicast argument in the PARSE_DEFAULT_MULTICAST mode; the
// other modes pass NULL in its place.
const QN_UINT8 kZeroMulticast[16] = {0};

// Selects the last two arguments of LocatorListFromStringSeq. Strict passes NULL and false, the
// multicast mode passes the 16-byte array and false, and the unicast mode passes NULL and true.
enum ParseMode { PARSE_STRICT, PARSE_DEFAULT_MULTICAST, PARSE_DEFAULT_UNICAST };

// Scratch locator lists for the address rules, released on every path.
struct ScratchLocators {
    // Both lists must be initialised before the first parse and before clear, which the
    // constructor ensures.
    LocatorList_t multicast;
    LocatorList_t unicast;
    ScratchLocators()
    {
        LocatorListInitial(&multicast);
        LocatorListInitial(&unicast);
    }
    ~ScratchLocators() { clear(); }
    // With copying deleted, a pair of lists has exactly one object that clears it.
    ScratchLocators(const ScratchLocators&) = delete;
    ScratchLocators& operator=(const ScratchLocators&) = delete;
    void clear()
    {
        LocatorListClear(&multicast);
        LocatorListClear(&unicast);
    }
    bool parse(const DDS_StringSeq* addresses, ParseMode mode)
    {
        // Only the success of the parse is of interest; the locators it produces are thrown away.
        const bool ok = LocatorListFromStringSeq(&multicast, &unicast, addresses,
                                                 mode == PARSE_DEFAULT_MULTICAST ? kZeroMulticast : NULL,
                                                 mode == PARSE_DEFAULT_UNICAST);
        // Clearing after each parse, also after a failed one, lets one object serve many address
        // lists without locators of one list piling up in the next. The lists have to stay usable
        // after a clear, since parse may run again and the destructor clears once more.
        clear();
        return ok;
    }
};

bool isPositive(const DDS_Duration_t& d)
{
    // A zero duration is neither positive nor negative: isPositive rejects it, while a rule
    // written with isNegative lets it pass. The choice between the two helpers thus decides
    // whether zero is a legal setting.
    return DurationCompare(&d, &ZERO_DURATION) > 0;
}

bool isNegative(const DDS_Duration_t& d)
{
    return DurationCompare(&d, &ZERO_DURATION) < 0;
}

bool durationEqual(const DDS_Duration_t& a, const DDS_Duration_t& b)
{
    return DurationCompare(&a, &b) == 0;
}

bool inRange(int value, int low, int high)
{
    // Both ends belong to the range. When it is used for an enumeration, the kinds between the two
    // named ones are accepted too, so this relies on their values lying in a row without gaps.
    return value >= low && value <= high;
}

// A limit: at least 1, or -1 for unlimited.
bool limitValid(DDS_Long value)
{
    // 0 is refused as well as -2, so a limit cannot be switched off by setting it to zero.
    return value >= 1 || value == -1;
}

bool nameEquals(const char* name, const char* reserved)
{
    // A property read without a name carries none; it matches nothing.
    return name != NULL && strcmp(name, reserved) == 0;
}

bool textEquals(const char* a, const char* b)
{
    // If at least one text is missing, comparing the pointers gives true just when both are
    // missing. A missing text and an empty one therefore count as different, and strcmp never
    // receives NULL.
    if (a == NULL || b == NULL) {
        return a == b;
    }
    return strcmp(a, b) == 0;
}

// Used as a template argument, so the rules that concern one kind of entity are chosen at compile
// time.
enum EntityKind { ENTITY_TOPIC, ENTITY_WRITER, ENTITY_READER };

template <EntityKind K>
const char* entityName()
{
    // Serves as the prefix of the log messages, which lets one rule text name the record it was
    // applied to.
    return K == ENTITY_TOPIC ? "TopicQos" : (K == ENTITY_WRITER ? "DataWriterQos" : "DataReaderQos");
}

// The rule list shared by topic, writer and reader validity, in its order.
template <EntityKind K, class T>
QN_BOOLEAN dataQosValid(const T* qos)
{
    // The result starts as true and is only ever lowered, so a call logs each rule that is broken
    // and not just the first. The if constexpr blocks are discarded for the other kinds, which
    // allows them to name members that those records do not have; an ordinary if would have to
    // compile for each kind.
    const char* name = entityName<K>();
    QN_BOOLEAN ok = QN_TRUE;
    if (!inRange(qos->durability.kind, DDS_VOLATILE_DURABILITY_QOS, DDS_PERSISTENT_DURABILITY_QOS)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.durability.kind invalid", name);
        ok = QN_FALSE;
    }
    if constexpr (K == ENTITY_WRITER) {
        const DDS_DurabilityServiceQosPolicy& s = qos->durability_service;
        // The durability service settings are looked at only for kinds above transient-local, in
        // other words transient and persistent. With a volatile or transient-local writer, a
        // history_depth of 0 in them goes unreported.
        if (qos->durability.kind > DDS_TRANSIENT_LOCAL_DURABILITY_QOS) {
            if (!inRange(s.history_kind, DDS_KEEP_LAST_HISTORY_QOS, DDS_KEEP_ALL_HISTORY_QOS)) {
                QOS_LOG(kUnit, QNLOG_ERROR, "DataWriterQos.durability_service.history_kind invalid");
                ok = QN_FALSE;
            }
            // Applies whatever the history kind is, so a depth below 1 is refused with keep-all
            // too.
            if (s.history_depth < 1) {
                QOS_LOG(kUnit, QNLOG_ERROR,
                        "DataWriterQos.durability_service.history_depth (%d) invalid request greater than zero",
                        s.history_depth);
                ok = QN_FALSE;
            }
            if (!limitValid(s.max_instances) || !limitValid(s.max_samples) || !limitValid(s.max_samples_per_instance)) {
                QOS_LOG(kUnit, QNLOG_ERROR,
                        "DataWriterQos.durability_service.resource_limits(%d %d %d) invalid request greater than zero",
                        s.max_instances, s.max_samples, s.max_samples_per_instance);
                ok = QN_FALSE;
            }
        }
    }
    const DDS_Duration_t& deadline = qos->deadline.period;
    // Zero is refused here, while the latency budget below accepts it.
    if (!isPositive(deadline)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.deadline.period(%d %d) invalid, request greater than 0", name, deadline.sec,
                (int)deadline.nanosec);
        ok = QN_FALSE;
    }
    const DDS_Duration_t& budget = qos->latency_budget.duration;
    if (isNegative(budget)) {
        // The two texts differ in wording but take the same placeholders, one %s and two %d, so a
        // single argument list fits both.
        QOS_LOG(kUnit, QNLOG_ERROR,
                K == ENTITY_TOPIC ? "%s.latency_budget.period(%d %d) invalid, no less than 0"
                                  : "%s.latency_budget.period(%d %d) invalid, request no less than 0",
                name, budget.sec, (int)budget.nanosec);
        ok = QN_FALSE;
    }
    if (!inRange(qos->liveliness.kind, DDS_AUTOMATIC_LIVELINESS_QOS, DDS_MANUAL_BY_TOPIC_LIVELINESS_QOS)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.liveliness.kind invalid", name);
        ok = QN_FALSE;
    }
    const DDS_Duration_t& lease = qos->liveliness.lease_duration;
    if (!isPositive(lease)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.liveliness.lease_duration(%d %d) invalid, request greater than 0", name,
                lease.sec, (int)lease.nanosec);
        ok = QN_FALSE;
    }
    // The two kinds are compared by name, so the check does not depend on their values being
    // neighbours.
    if (qos->reliability.kind != DDS_BEST_EFFORT_RELIABILITY_QOS && qos->reliability.kind != DDS_RELIABLE_RELIABILITY_QOS) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.reliability.kind invalid", name);
        ok = QN_FALSE;
    }
    const DDS_Duration_t& blocking = qos->reliability.max_blocking_time;
    // A blocking time of zero passes; it is tested whatever the reliability kind is.
    if (isNegative(blocking)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.reliability.max_blocking_time(%d %d) invalid, request not less than 0", name,
                blocking.sec, (int)blocking.nanosec);
        ok = QN_FALSE;
    }
    if (!inRange(qos->destination_order.kind, DDS_BY_RECEPTION_TIMESTAMP_DESTINATIONORDER_QOS,
                 DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.desination_order.kind invalid", name);
        ok = QN_FALSE;
    }
    if (!inRange(qos->history.kind, DDS_KEEP_LAST_HISTORY_QOS, DDS_KEEP_ALL_HISTORY_QOS)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.history.kind invalid", name);
        ok = QN_FALSE;
    }
    // A depth of -1 is accepted for a topic alone. For example, -1 passes in a topic but fails in
    // a writer or reader, and 0 fails in all three. The history kind plays no part in this.
    if (qos->history.depth < 1 && !(K == ENTITY_TOPIC && qos->history.depth == -1)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.history.depth(%d) invalid request greater than zero", name, qos->history.depth);
        ok = QN_FALSE;
    }
    const DDS_ResourceLimitsQosPolicy& r = qos->resource_limits;
    // initial_samples follows a looser rule than the three limits: 0 is allowed, as is -1, and
    // values from -2 down fail. So 0, 1, 1, 1 passes, whereas 0, 0, 1, 1 fails because of
    // max_instances.
    if ((r.initial_samples < 0 && r.initial_samples != -1) || !limitValid(r.max_instances) ||
        !limitValid(r.max_samples) || !limitValid(r.max_samples_per_instance)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.resource_limits(%d %d %d %d) invalid request greater than zero", name,
                r.initial_samples, r.max_instances, r.max_samples, r.max_samples_per_instance);
        ok = QN_FALSE;
    }
    // Transport priority and lifespan are checked for topics and writers. A priority of 0 passes,
    // but a lifespan of zero does not.
    if constexpr (K != ENTITY_READER) {
        if (qos->transport_priority.value < 0) {
            QOS_LOG(kUnit, QNLOG_ERROR, "%s.transport_priority.m_transport_priority invalid request no less than 0",
                    name);
            ok = QN_FALSE;
        }
        const DDS_Duration_t& life = qos->lifespan.duration;
        if (!isPositive(life)) {
            QOS_LOG(kUnit, QNLOG_ERROR, "%s.lifespan.m_duration(%d %d) invalid, request greater than 0", name,
                    life.sec, (int)life.nanosec);
            ok = QN_FALSE;
        }
    }
    if (!inRange(qos->ownership.kind, DDS_SHARED_OWNERSHIP_QOS, DDS_EXCLUSIVE_OWNERSHIP_QOS)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.ownership.kind invalid", name);
        ok = QN_FALSE;
    }
    if constexpr (K == ENTITY_WRITER) {
        // A strength of 0 is accepted; the check refuses negative values only.
        if (qos->ownership_strength.value < 0) {
            QOS_LOG(kUnit, QNLOG_ERROR, "DataWriterQos.ownership_strength.value(%d) invalid request greater than 0",
                    qos->ownership_strength.value);
            ok = QN_FALSE;
        }
        // For both purge delays only the seconds are examined, so a delay of zero passes.
        if (qos->writer_data_lifecycle.autopurge_disposed_instance_delay.sec < 0) {
            QOS_LOG(kUnit, QNLOG_ERROR, "DataWriterQos.writer_data_lifecycle.autopurge_disposed_instance_delay invalid");
            ok = QN_FALSE;
        }
        if (qos->writer_data_lifecycle.autopurge_unregistered_instance_delay.sec < 0) {
            QOS_LOG(kUnit, QNLOG_ERROR,
                    "DataWriterQos.writer_data_lifecycle.autopurge_unregistered_instance_delay invalid");
            ok = QN_FALSE;
        }
    }
    if constexpr (K == ENTITY_READER) {
        const DDS_Duration_t& separation = qos->time_based_filter.minimum_separation;
        if (isNegative(separation)) {
            QOS_LOG(kUnit, QNLOG_ERROR,
                    "DataReaderQos.time_based_filter.minimum_separation(%d %d) invalid, request no less than 0",
                    separation.sec, (int)separation.nanosec);
            ok = QN_FALSE;
        }
        // Names the two permitted kinds one by one, as the reliability rule does.
        if (qos->type_compatibility.kind != DDS_DISALLOW_TYPE_COERCION &&
            qos->type_compatibility.kind != DDS_ALLOW_TYPE_COERCION) {
            QOS_LOG(kUnit, QNLOG_ERROR,
                    "DataReaderQos.type_compatibility.kind(%d) invalid, request %d (DDS_ALLOW_TYPE_COERCION) or %d "
                    "(DDS_DISALLOW_TYPE_COERCION)",
                    (int)qos->type_compatibility.kind, (int)DDS_ALLOW_TYPE_COERCION, (int)DDS_DISALLOW_TYPE_COERCION);
            ok = QN_FALSE;
        }
    }
    if constexpr (K != ENTITY_TOPIC) {
        // The addresses are parsed just to learn whether they can be; the scratch object releases
        // the locators at the end of the block.
        ScratchLocators scratch;
        if (!scratch.parse(&qos->receive_addresses.addresses, PARSE_DEFAULT_UNICAST)) {
            QOS_LOG(kUnit, QNLOG_ERROR, "process %s.receive_addresses failed.", name);
            ok = QN_FALSE;
        }
    }
    if constexpr (K == ENTITY_WRITER) {
        // Here -1 is refused along with the other negative values, in contrast to the limits above
        // where it stands for unlimited.
        if (qos->writer_resource_limits.initial_concurrent_blocking_threads < 0) {
            QOS_LOG(kUnit, QNLOG_ERROR,
                    "DataWriterQos.writer_resource_limits.initial_concurrent_blocking_threads invalid.");
            ok = QN_FALSE;
        }
    }
    return ok;
}

}  // namespace

// No rule exists for this record, so the answer is constant; the unnamed parameter shows that the
// content is not read.
QN_BOOLEAN DomainParticipantFactoryQosValid(const DDS_DomainParticipantFactoryQos*)
{
    return QN_TRUE;
}

// Thread settings, addresses and discovery durations are all examined even after an error. The
// scan of the properties at the end is different: it returns at the first one that breaks its
// rule.
QN_BOOLEAN DomainParticipantQosValid(const DDS_DomainParticipantQos* qos)
{
    QN_BOOLEAN ok = QN_TRUE;
    const DDS_ReceiverThreadConfigQosPolicy& rt = qos->receiver_thread_config;
    if (!inRange(rt.kind, DDS_THREAD_PER_PORT, DDS_THREAD_ALL_PORTS)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "invalid DomainParticipantQos.receiver_thread_config.kind(%d).", (int)rt.kind);
        ok = QN_FALSE;
    }
    if (rt.receive_buffer_length < 0) {
        QOS_LOG(kUnit, QNLOG_ERROR, "invalid DomainParticipantQos.receiver_thread_config.receive_buffer_length(%d).",
                rt.receive_buffer_length);
        ok = QN_FALSE;
    }
    // Only a warning, so the result stays unaffected. The bound is 1073741824; exactly that value
    // still passes silently, and one more is logged.
    if (rt.receive_buffer_length > 0x40000000) {
        QOS_LOG(kUnit, QNLOG_WARNING, "DomainParticipantQos.receiver_thread_config.receive_buffer_length(%d) maybe too long.",
                rt.receive_buffer_length);
    }
    // Besides the list itself a row carries the parse mode and the log level, because the lists
    // differ in both.
    struct AddressRule {
        const DDS_TransportConfigQosPolicy* list;
        ParseMode mode;
        DDS_LogType level;
        const char* message;
    };
    // Built anew on each call since the rows point into the record being checked. Order in the
    // table is the order of the messages. A relay address that cannot be parsed is logged at the
    // milder admin level but makes the record invalid like the others.
    const AddressRule rules[] = {
        {&qos->domain_destination_addresses, PARSE_STRICT, QNLOG_ERROR, "process domain_destination_addresses failed."},
        {&qos->domain_receive_addresses, PARSE_STRICT, QNLOG_ERROR, "process domain_receive_addresses failed."},
        {&qos->pdp_destination_addresses, PARSE_DEFAULT_MULTICAST, QNLOG_ERROR,
         "process pdp_destination_addresses failed."},
        {&qos->pdp_receive_addresses, PARSE_DEFAULT_MULTICAST, QNLOG_ERROR, "process pdp_receive_addresses failed."},
        {&qos->metatraffic_receive_addresses, PARSE_DEFAULT_UNICAST, QNLOG_ERROR,
         "process metatraffic_receive_addresses failed."},
        {&qos->usertraffic_receive_addresses, PARSE_DEFAULT_UNICAST, QNLOG_ERROR,
         "process usertraffic_receive_addresses failed."},
        {&qos->pdp_send_addresses, PARSE_DEFAULT_UNICAST, QNLOG_ERROR, "process pdp_send_addresses failed."},
        {&qos->gateway.relay_addresses, PARSE_DEFAULT_UNICAST, QNLOG_ADMIN_INFO, "process relay_addresses failed."},
    };
    {
        // One scratch object serves the whole table, as parse leaves it empty each time. The
        // enclosing block releases the lists before the later checks begin.
        ScratchLocators scratch;
        for (const AddressRule& rule : rules) {
            if (!scratch.parse(&rule.list->addresses, rule.mode)) {
                QOS_LOG(kUnit, rule.level, "%s", rule.message);
                ok = QN_FALSE;
            }
        }
    }
    const DDS_Duration_t& assertPeriod = qos->discovery_config.participant_liveliness_assert_period;
    // The assert period must not be infinite, zero or the invalid marker. The lease duration below
    // is allowed to be infinite, so that value is missing from its test.
    if (durationEqual(assertPeriod, INFINITE_DURATION) || durationEqual(assertPeriod, ZERO_DURATION) ||
        durationEqual(assertPeriod, INVALID_DURATION)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "discovery_config.participant_liveliness_assert_period(%d %d) failed.",
                assertPeriod.sec, (int)assertPeriod.nanosec);
        ok = QN_FALSE;
    }
    const DDS_Duration_t& lease = qos->discovery_config.participant_liveliness_lease_duration;
    if (durationEqual(lease, ZERO_DURATION) || durationEqual(lease, INVALID_DURATION)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "discovery_config.participant_liveliness_lease_duration(%d %d) failed.", lease.sec,
                (int)lease.nanosec);
        ok = QN_FALSE;
    }
    // Names discovery handles itself must stay local.
    static const char* const kReserved[] = {"qndds.pub_topic", "qndds.sub_topic", "qndds.topic_prematch"};
    const DDS_PropertySeq* props = &qos->property.value;
    for (DDS_ULong i = 0; i < props->_length; ++i) {
        const DDS_Property_t* p = DDS_PropertySeq_get_reference(props, i);
        // A reserved name is acceptable as long as the property is not propagated, so such entries
        // are skipped before their name is compared.
        if (p == NULL || !p->propagate) {
            continue;
        }
        for (const char* reserved : kReserved) {
            // The whole name has to match, including case; a longer name that merely starts with a
            // reserved one is allowed.
            if (nameEquals(p->name, reserved)) {
                // The name cannot be NULL here, because nameEquals has just matched it. The value
                // can be, and is replaced by an empty text for the log.
                QOS_LOG(kUnit, QNLOG_ERROR, "property.value[%u] (name: \"%s\", value: \"%s\") should not be propagate.",
                        (unsigned)i, p->name, p->value != NULL ? p->value : "");
                return QN_FALSE;
            }
        }
    }
    return ok;
}

QN_BOOLEAN TopicQosValid(const DDS_TopicQos* qos)
{
    return dataQosValid<ENTITY_TOPIC>(qos);
}

QN_BOOLEAN DataWriterQosValid(const DDS_DataWriterQos* qos)
{
    return dataQosValid<ENTITY_WRITER>(qos);
}

QN_BOOLEAN DataReaderQosValid(const DDS_DataReaderQos* qos)
{
    return dataQosValid<ENTITY_READER>(qos);
}

QN_BOOLEAN PublisherQosValid(const DDS_PublisherQos* qos)
{
    // The access scope is the single publisher setting with a rule, and the scopes from instance
    // to group are accepted. The subscriber check below applies the same range with its own
    // message.
    if (!inRange(qos->presentation.access_scope, DDS_INSTANCE_PRESENTATION_QOS, DDS_GROUP_PRESENTATION_QOS)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "PublisherQos.presentation.access_scope invalid");
        return QN_FALSE;
    }
    return QN_TRUE;
}

QN_BOOLEAN SubscriberQosValid(const DDS_SubscriberQos* qos)
{
    if (!inRange(qos->presentation.access_scope, DDS_INSTANCE_PRESENTATION_QOS, DDS_GROUP_PRESENTATION_QOS)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "SubscriberQos.presentation.access_scope invalid");
        return QN_FALSE;
    }
    return QN_TRUE;
}

/* --------------------------------------------------------- consistency */

namespace {

// The history and resource-limit rules of topic and reader.
template <EntityKind K, class T>
QN_BOOLEAN limitsConsistent(const T* qos)
{
    // In these rules -1 means unlimited and other values are compared as plain numbers; whether
    // they are in range is left to dataQosValid. The writer is not served by this template, as
    // DataWriterQosConsistent has its own versions and messages.
    const char* name = entityName<K>();
    QN_BOOLEAN ok = QN_TRUE;
    const DDS_ResourceLimitsQosPolicy& r = qos->resource_limits;
    const DDS_Long depth = qos->history.depth;
    // The history of one instance must fit into its sample limit. With a limit of 10, a depth of
    // 10 passes, while 20 fails and so does -1, which no finite limit can hold. An unlimited
    // max_samples_per_instance ends the matter at once.
    if (r.max_samples_per_instance != -1 && (depth == -1 || r.max_samples_per_instance < depth)) {
        QOS_LOG(kUnit, QNLOG_ERROR,
                "%s.history.depth(%d) & %s.resouce_limits.max_samples_per_instance(%d) not consistent request depth "
                "<= max_samples_per_instance",
                name, depth, name, r.max_samples_per_instance);
        ok = QN_FALSE;
    }
    // Once the total is finite, the limit per instance and the initial count must be finite and no
    // larger. With max_samples 100, a per-instance limit of 50 and 32 initial samples pass; -1 for
    // either of the two fails, as does an initial count of 101.
    if (r.max_samples != -1 && (r.max_samples_per_instance == -1 || r.max_samples < r.max_samples_per_instance ||
                                r.initial_samples == -1 || r.max_samples < r.initial_samples)) {
        QOS_LOG(kUnit, QNLOG_ERROR,
                "%s.resource_limits(%d %d %d)not consistent request max_samples >= max_samples_per_instance & "
                "initial_samples <= max_samples",
                name, r.initial_samples, r.max_samples_per_instance, r.max_samples);
        ok = QN_FALSE;
    }
    return ok;
}

// 0, or below -1: neither a size nor unlimited.
bool batchLimitInvalid(DDS_Long value)
{
    // The exact opposite of limitValid: 1 and -1 are fine, 0 and -2 are not.
    return value == 0 || value < -1;
}

}  // namespace

QN_BOOLEAN DomainParticipantFactoryQosConsistent(const DDS_DomainParticipantFactoryQos*)
{
    return QN_TRUE;
}

// A publisher has no rule that concerns it alone. How its asynchronous settings fit a writer is
// examined in DataWriterQosConsistent, which receives both records.
QN_BOOLEAN PublisherQosConsistent(const DDS_PublisherQos*)
{
    return QN_TRUE;
}

QN_BOOLEAN SubscriberQosConsistent(const DDS_SubscriberQos*)
{
    return QN_TRUE;
}

QN_BOOLEAN TopicQosConsistent(const DDS_TopicQos* qos)
{
    return limitsConsistent<ENTITY_TOPIC>(qos);
}

QN_BOOLEAN DataReaderQosConsistent(const DDS_DataReaderQos* qos)
{
    QN_BOOLEAN ok = QN_TRUE;
    const DDS_Duration_t& deadline = qos->deadline.period;
    const DDS_Duration_t& separation = qos->time_based_filter.minimum_separation;
    // Samples that the filter keeps 2 seconds apart could not meet a deadline of 1 second, so that
    // pair is refused. Equal durations pass.
    if (DurationCompare(&deadline, &separation) < 0) {
        QOS_LOG(kUnit, QNLOG_ERROR,
                "DataReaderQos.deadline(%d %d) & DataReaderQos.time_based_filter(%d %d)not consistent request "
                "deadline.period >= time_based_filter.minimun_sepatation",
                deadline.sec, (int)deadline.nanosec, separation.sec, (int)separation.nanosec);
        ok = QN_FALSE;
    }
    // Called whether or not the deadline rule failed, so that its own messages are logged as well.
    if (!limitsConsistent<ENTITY_READER>(qos)) {
        ok = QN_FALSE;
    }
    return ok;
}

// The rules are independent and each one lowers the result. publisherQos may be NULL, in which
// case the two rules that need the publisher's settings are skipped and the writer is judged by
// itself.
QN_BOOLEAN DataWriterQosConsistent(const DDS_DataWriterQos* qos, const DDS_PublisherQos* publisherQos)
{
    QN_BOOLEAN ok = QN_TRUE;
    const DDS_ResourceLimitsQosPolicy& r = qos->resource_limits;
    const DDS_BatchQosPolicy& batch = qos->batch;
    const DDS_DataWriterResourceLimitsQosPolicy& wl = qos->writer_resource_limits;
    // The same rule as in limitsConsistent: a finite limit per instance needs a finite depth that
    // does not exceed it.
    if (r.max_samples_per_instance != -1 &&
        (qos->history.depth == -1 || r.max_samples_per_instance < qos->history.depth)) {
        QOS_LOG(kUnit, QNLOG_ERROR,
                "inconsistent QoS Policies: DataWriterQos.history.depth(%d) and "
                "DataWriterQos.resouce_limits.max_samples_per_instance(%d) ",
                qos->history.depth, r.max_samples_per_instance);
        ok = QN_FALSE;
    }
    // The initial sample count is tested in the else branch, so at most one of the two max_samples
    // messages appears in a call. The result is the same either way, because the first branch
    // already makes it false.
    if (r.max_samples != -1 && (r.max_samples_per_instance == -1 || r.max_samples_per_instance > r.max_samples)) {
        QOS_LOG(kUnit, QNLOG_ERROR,
                "inconsistent QoS Policies: DataWriterQos.resource_limits.max_samples and "
                "DataWriterQos.resource_limits.max_samples_per_instance");
        ok = QN_FALSE;
    } else if (r.max_samples != -1 && (r.initial_samples == -1 || r.initial_samples > r.max_samples)) {
        QOS_LOG(kUnit, QNLOG_ERROR,
                "inconsistent QoS Policies: DataWriterQos.resource_limits.max_samples and "
                "DataWriterQos.resource_limits.initial_samples");
        ok = QN_FALSE;
    }
    // Ordering by source timestamp needs the timestamp that without_timestamp leaves out of the
    // messages.
    if (qos->destination_order.kind == DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS &&
        qos->message_mode.without_timestamp) {
        QOS_LOG(kUnit, QNLOG_ERROR,
                "inconsistent QoS Policies: DataWriterQos.destination_order(%d) and "
                "DataWriterQos.message_mode.without_timestamp(%d)",
                (int)qos->destination_order.kind, (int)qos->message_mode.without_timestamp);
        ok = QN_FALSE;
    }
    // Batching and header coalescing exclude each other. The batch rules from here on apply only
    // while batching is enabled, so a disabled batch may carry arbitrary limits.
    if (batch.enable && qos->message_mode.message_header_coalesce) {
        QOS_LOG(kUnit, QNLOG_ERROR,
                "inconsistent QoS Policies: DataWriterQos.batch and DataWriterQos.message_mode.message_header_coalesce");
        ok = QN_FALSE;
    }
    if (batch.enable && batchLimitInvalid(batch.max_data_bytes)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "inconsistent QoS Policies: DataWriterQos.batch.max_data_bytes");
        ok = QN_FALSE;
    }
    if (batch.enable && batchLimitInvalid(batch.max_samples)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "inconsistent QoS Policies: DataWriterQos.batch.max_samples");
        ok = QN_FALSE;
    }
    if (batch.enable && batchLimitInvalid(wl.max_batches)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "inconsistent QoS Policies: DataWriterQos.writer_resource_limits.max_batches");
        ok = QN_FALSE;
    }
    // At least one of the two limits has to be finite; with both at -1 a batch would be bounded
    // neither in bytes nor in samples. For example, -1 bytes with 100 samples passes.
    if (batch.enable && batch.max_data_bytes == -1 && batch.max_samples == -1) {
        QOS_LOG(kUnit, QNLOG_ERROR,
                "inconsistent QoS Policies: DataWriterQos.batch.max_data_bytes(%d) and DataWriterQos.batch.max_samples(%d)",
                batch.max_data_bytes, batch.max_samples);
        ok = QN_FALSE;
    }
    // With a maximum of 8, an initial count of 4 passes and 9 fails. A maximum of -1 switches the
    // comparison off.
    if (wl.max_concurrent_blocking_threads != -1 &&
        (wl.initial_concurrent_blocking_threads == -1 ||
         wl.initial_concurrent_blocking_threads > wl.max_concurrent_blocking_threads)) {
        QOS_LOG(kUnit, QNLOG_ERROR,
                "inconsistent QoS Policies: DataWriterQos.writer_resource_limits.initial_concurrent_blocking_threads(%d) "
                "and DataWriterQos.writer_resource_limits.max_concurrent_blocking_threads(%d)",
                wl.initial_concurrent_blocking_threads, wl.max_concurrent_blocking_threads);
        ok = QN_FALSE;
    }
    // The heartbeat count matters for reliable writers alone, so a negative value in a best-effort
    // writer is not reported. Zero passes.
    if (qos->reliability.kind == DDS_RELIABLE_RELIABILITY_QOS &&
        qos->protocol.rtps_reliable_writer.heartbeats_per_max_samples < 0) {
        QOS_LOG(kUnit, QNLOG_ERROR,
                "inconsistent QoS Policies: DataWriterQos.protocol.rtps_reliable_writer.heartbeats_per_max_samples");
        ok = QN_FALSE;
    }
    if (publisherQos != NULL) {
        // Without asynchronous batching a finite flush delay is refused; the combination is
        // accepted only with an infinite one.
        if (batch.enable && publisherQos->asynchronous_publisher.disable_asynchronous_batch &&
            !durationEqual(batch.max_flush_delay, INFINITE_DURATION)) {
            QOS_LOG(kUnit, QNLOG_ERROR,
                    "inconsistent QoS Policies: DataWriterQos.batch and "
                    "PublisherQos.asynchronous_publisher.disable_asynchronous_batch");
            ok = QN_FALSE;
        }
        // An asynchronous writer depends on the asynchronous writing that its publisher may have
        // disabled.
        if (qos->publish_mode.kind == DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS &&
            publisherQos->asynchronous_publisher.disable_asynchronous_write) {
            QOS_LOG(kUnit, QNLOG_ERROR,
                    "inconsistent QoS Policies: DataWriterQos.publish_mode.kind and "
                    "PublisherQos.asynchronous_publisher.disable_asynchronous_write");
            ok = QN_FALSE;
        }
    }
    return ok;
}

QN_BOOLEAN DomainParticipantQosConsistent(const DDS_DomainParticipantQos* qos)
{
    QN_BOOLEAN ok = QN_TRUE;
    const DDS_Duration_t& assertPeriod = qos->discovery_config.participant_liveliness_assert_period;
    const DDS_Duration_t& lease = qos->discovery_config.participant_liveliness_lease_duration;
    // The period must be strictly shorter than the lease, so that an assertion can arrive before
    // the lease runs out. A period of 30 seconds with a lease of 100 passes, while equal values
    // fail.
    if (DurationCompare(&assertPeriod, &lease) >= 0) {
        QOS_LOG(kUnit, QNLOG_ERROR,
                "discovery_config.participant_liveliness_assert_period(%d %d) not consistent with "
                "discovery_config.participant_liveliness_lease_duration(%d %d)",
                assertPeriod.sec, (int)assertPeriod.nanosec, lease.sec, (int)lease.nanosec);
        ok = QN_FALSE;
    }
    // The rules below concern the forwarding gateway only; for other kinds the relay addresses are
    // not examined here.
    if (qos->gateway.kind != DDS_SEDP_FORWARD_GATEWAY_QOS) {
        return ok;
    }
    const DDS_StringSeq* relays = &qos->gateway.relay_addresses.addresses;
    // Returns at once, since the loop below reads elements 0 and 1. The comparison covers these
    // two; further relays in a longer list are not looked at.
    if (relays->_length < 2) {
        QOS_LOG(kUnit, QNLOG_ERROR, "gateway.kind(%d),gateway.relay_addresses.addresses.length(%d).",
                (int)qos->gateway.kind, (int)relays->_length);
        return QN_FALSE;
    }
    char types[2][16];
    char addrs[2][16];
    unsigned ports[2] = {0, 0};
    // Stays true only if both addresses have been taken apart. Otherwise the arrays above may hold
    // no text, and the comparison after the loop must not read them.
    bool split = true;
    for (int i = 0; i < 2; ++i) {
        DDS_String* slot = DDS_StringSeq_get_reference(relays, (DDS_ULong)i);
        // A missing element and an element without text both end up as NULL and are then treated
        // as an address that cannot be parsed.
        const char* text = slot != NULL ? *slot : NULL;
        // The splitter takes a writable text; it works on a copy.
        char copy[256];
        unsigned netMask = 0;
        // The strict comparison leaves room for the terminating zero: 255 characters fit into the
        // copy, 256 are refused. The strcpy below depends on this test.
        bool ok1 = text != NULL && strlen(text) < sizeof(copy);
        if (ok1) {
            strcpy(copy, text);
            ok1 = SplitStringAddr(copy, types[i], addrs[i], &ports[i], &netMask);
        }
        if (!ok1) {
            // NULL must not reach %s, so an empty text takes its place. The loop goes on, which
            // means that a second bad address is logged too.
            QOS_LOG(kUnit, QNLOG_ADMIN_INFO, "parse address string(%s) failed.", text != NULL ? text : "");
            ok = QN_FALSE;
            split = false;
        }
    }
    // The two relays have to differ in address and in port. Two different hosts that use the same
    // port are refused, and so is one host with two ports.
    if (split && (strcmp(addrs[0], addrs[1]) == 0 || ports[0] == ports[1])) {
        QOS_LOG(kUnit, QNLOG_ERROR, "gateway.relay_addresses.addresses is error.\n");
        ok = QN_FALSE;
    }
    return ok;
}

/* ------------------------------------------------------- changeability */

namespace {

bool stringSeqEqual(const DDS_StringSeq* a, const DDS_StringSeq* b)
{
    // Comparing the lengths first makes each index of the loop valid in both sequences.
    if (a->_length != b->_length) {
        return false;
    }
    for (DDS_ULong i = 0; i < a->_length; ++i) {
        const DDS_String* x = DDS_StringSeq_get_reference(a, i);
        const DDS_String* y = DDS_StringSeq_get_reference(b, i);
        // Elements are compared by position, so the same addresses in another order count as a
        // change. Two missing elements are equal.
        if (!textEquals(x != NULL ? *x : NULL, y != NULL ? *y : NULL)) {
            return false;
        }
    }
    return true;
}

// Same length and the same name, value and propagate at every index; two
// missing texts are equal, a missing one differs from any text.
bool propertiesEqual(const DDS_PropertySeq* a, const DDS_PropertySeq* b)
{
    if (a->_length != b->_length) {
        return false;
    }
    for (DDS_ULong i = 0; i < a->_length; ++i) {
        const DDS_Property_t* x = DDS_PropertySeq_get_reference(a, i);
        const DDS_Property_t* y = DDS_PropertySeq_get_reference(b, i);
        // If exactly one element is missing, the pointers differ and the lists are unequal. If
        // both are missing, the pair is equal and must be skipped before the members are read.
        if (x == NULL || y == NULL) {
            if (x != y) {
                return false;
            }
            continue;
        }
        if (!textEquals(x->name, y->name) || !textEquals(x->value, y->value) || x->propagate != y->propagate) {
            return false;
        }
    }
    return true;
}

bool binaryPropertiesEqual(const DDS_BinaryPropertySeq* a, const DDS_BinaryPropertySeq* b)
{
    if (a->_length != b->_length) {
        return false;
    }
    for (DDS_ULong i = 0; i < a->_length; ++i) {
        const DDS_BinaryProperty_t* x = DDS_BinaryPropertySeq_get_reference(a, i);
        const DDS_BinaryProperty_t* y = DDS_BinaryPropertySeq_get_reference(b, i);
        if (x == NULL || y == NULL) {
            if (x != y) {
                return false;
            }
            continue;
        }
        // The lengths are settled here so that the memcmp below can use one of them for both
        // buffers.
        if (!textEquals(x->name, y->name) || x->value._length != y->value._length) {
            return false;
        }
        // Zero-length values are equal without a look at their buffers, which may be NULL in that
        // case.
        if (x->value._length != 0 &&
            memcmp(x->value._contiguousBuffer, y->value._contiguousBuffer, x->value._length) != 0) {
            return false;
        }
        if (x->propagate != y->propagate) {
            return false;
        }
    }
    return true;
}

bool masksEqual(const DDS_ThreadCoreAffinityQosPolicy& a, const DDS_ThreadCoreAffinityQosPolicy& b)
{
    // Covers the five plain masks. The mask sequence for the TCP receive threads and its repeat
    // flag have rows of their own in DomainParticipantQosChangeable, with their own messages.
    return a.receive_thread_default_affinity_mask == b.receive_thread_default_affinity_mask &&
           a.user_data_receive_thread_affinity_mask == b.user_data_receive_thread_affinity_mask &&
           a.builtin_data_receive_thread_affinity_mask == b.builtin_data_receive_thread_affinity_mask &&
           a.timer_thread_affinity_mask == b.timer_thread_affinity_mask &&
           a.async_send_thread_affinity_mask == b.async_send_thread_affinity_mask;
}

// The rules of topic, writer and reader changeability, all of which run.
template <EntityKind K, class T>
QN_BOOLEAN dataQosChangeable(const T* a, const T* b)
{
    // Settings without a rule here may be changed later: among them deadline, latency budget,
    // transport priority, lifespan, ownership strength and user data. Adding a comparison makes a
    // setting fixed.
    const char* name = entityName<K>();
    QN_BOOLEAN ok = QN_TRUE;
    if (a->durability.kind != b->durability.kind) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.durability.kind is unchangeable", name);
        ok = QN_FALSE;
    }
    if constexpr (K != ENTITY_READER) {
        const DDS_DurabilityServiceQosPolicy& x = a->durability_service;
        const DDS_DurabilityServiceQosPolicy& y = b->durability_service;
        if (x.history_kind != y.history_kind || x.history_depth != y.history_depth ||
            x.max_instances != y.max_instances || x.max_samples_per_instance != y.max_samples_per_instance ||
            !durationEqual(x.service_cleanup_delay, y.service_cleanup_delay)) {
            QOS_LOG(kUnit, QNLOG_ERROR,
                    "%s.durability_service((%d) (%d %d %d) (%d %d), (%d) (%d %d %d) (%d %d)) is unchangeable", name,
                    (int)x.history_kind, x.history_depth, x.max_instances, x.max_samples_per_instance,
                    x.service_cleanup_delay.sec, (int)x.service_cleanup_delay.nanosec, (int)y.history_kind,
                    y.history_depth, y.max_instances, y.max_samples_per_instance, y.service_cleanup_delay.sec,
                    (int)y.service_cleanup_delay.nanosec);
            ok = QN_FALSE;
        }
    }
    const DDS_LivelinessQosPolicy& la = a->liveliness;
    const DDS_LivelinessQosPolicy& lb = b->liveliness;
    // Durations are compared through durationEqual here and in the other rules, in the same way as
    // in the validity and consistency checks.
    if (la.kind != lb.kind || !durationEqual(la.lease_duration, lb.lease_duration)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.liveliness((%d), (%d, %d)),((%d), (%d, %d)) is unchangeable", name,
                (int)la.kind, la.lease_duration.sec, (int)la.lease_duration.nanosec, (int)lb.kind,
                lb.lease_duration.sec, (int)lb.lease_duration.nanosec);
        ok = QN_FALSE;
    }
    const DDS_ReliabilityQosPolicy& ra = a->reliability;
    const DDS_ReliabilityQosPolicy& rb = b->reliability;
    if (ra.kind != rb.kind || !durationEqual(ra.max_blocking_time, rb.max_blocking_time)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.reliability((%d), (%d, %d)),((%d), (%d, %d)) is unchangeable", name,
                (int)ra.kind, ra.max_blocking_time.sec, (int)ra.max_blocking_time.nanosec, (int)rb.kind,
                rb.max_blocking_time.sec, (int)rb.max_blocking_time.nanosec);
        ok = QN_FALSE;
    }
    if (a->destination_order.kind != b->destination_order.kind) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.destination_order(%d),(%d) is unchangeable", name,
                (int)a->destination_order.kind, (int)b->destination_order.kind);
        ok = QN_FALSE;
    }
    // Kind and depth are both compared, so a new depth counts as a change even with keep-all
    // history.
    if (a->history.kind != b->history.kind || a->history.depth != b->history.depth) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.history(%d, %d),(%d, %d) is unchangeable", name, (int)a->history.kind,
                a->history.depth, (int)b->history.kind, b->history.depth);
        ok = QN_FALSE;
    }
    const DDS_ResourceLimitsQosPolicy& x = a->resource_limits;
    const DDS_ResourceLimitsQosPolicy& y = b->resource_limits;
    if (x.initial_samples != y.initial_samples || x.max_instances != y.max_instances ||
        x.max_samples != y.max_samples || x.max_samples_per_instance != y.max_samples_per_instance) {
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.resource_limits(%d %d %d %d),(%d %d %d %d) is unchangeable", name,
                x.initial_samples, x.max_instances, x.max_samples, x.max_samples_per_instance, y.initial_samples,
                y.max_instances, y.max_samples, y.max_samples_per_instance);
        ok = QN_FALSE;
    }
    if (a->ownership.kind != b->ownership.kind) {
        // For a topic this message begins with Topic and not TopicQos, which matters when the log
        // is searched by prefix.
        QOS_LOG(kUnit, QNLOG_ERROR, "%s.ownership(%d),(%d) is unchangeable", K == ENTITY_TOPIC ? "Topic" : name,
                (int)a->ownership.kind, (int)b->ownership.kind);
        ok = QN_FALSE;
    }
    if constexpr (K == ENTITY_WRITER) {
        const DDS_WriterDataLifecycleQosPolicy& wa = a->writer_data_lifecycle;
        const DDS_WriterDataLifecycleQosPolicy& wb = b->writer_data_lifecycle;
        if (!durationEqual(wa.autopurge_unregistered_instance_delay, wb.autopurge_unregistered_instance_delay)) {
            QOS_LOG(kUnit, QNLOG_ERROR,
                    "DataWriterQos.writer_data_lifecycle.autopurge_unregistered_instance_delay is unchangeable");
            ok = QN_FALSE;
        }
        if (!durationEqual(wa.autopurge_disposed_instance_delay, wb.autopurge_disposed_instance_delay)) {
            QOS_LOG(kUnit, QNLOG_ERROR,
                    "DataWriterQos.writer_data_lifecycle.autopurge_disposed_instance_delay is unchangeable");
            ok = QN_FALSE;
        }
        const DDS_BatchQosPolicy& ba = a->batch;
        const DDS_BatchQosPolicy& bb = b->batch;
        // The policy is compared field by field and yields one message without values. A field
        // added to it needs a term here, or a change to it would go unnoticed. The protocol,
        // resource limit and message mode rules below work the same way.
        if (ba.enable != bb.enable || ba.max_data_bytes != bb.max_data_bytes ||
            ba.max_meta_data_bytes != bb.max_meta_data_bytes || ba.max_samples != bb.max_samples ||
            !durationEqual(ba.max_flush_delay, bb.max_flush_delay) ||
            !durationEqual(ba.source_timestamp_resolution, bb.source_timestamp_resolution) ||
            ba.thread_safe_write != bb.thread_safe_write) {
            QOS_LOG(kUnit, QNLOG_ERROR, "DataWriterQos.batch is unchangeable");
            ok = QN_FALSE;
        }
        if (a->publish_mode.kind != b->publish_mode.kind) {
            QOS_LOG(kUnit, QNLOG_ERROR, "DataWriterQos.publish_mode.kind is unchangeable");
            ok = QN_FALSE;
        }
        const DDS_RtpsReliableWriterProtocol& pa = a->protocol.rtps_reliable_writer;
        const DDS_RtpsReliableWriterProtocol& pb = b->protocol.rtps_reliable_writer;
        if (a->protocol.push_on_write != b->protocol.push_on_write ||
            pa.max_heartbeat_retries != pb.max_heartbeat_retries ||
            pa.heartbeats_per_max_samples != pb.heartbeats_per_max_samples ||
            !durationEqual(pa.fastheartbeat_period, pb.fastheartbeat_period) ||
            !durationEqual(pa.heartbeat_period, pb.heartbeat_period)) {
            QOS_LOG(kUnit, QNLOG_ERROR, "DataWriterQos.protocol is unchangeable");
            ok = QN_FALSE;
        }
        const DDS_DataWriterResourceLimitsQosPolicy& ua = a->writer_resource_limits;
        const DDS_DataWriterResourceLimitsQosPolicy& ub = b->writer_resource_limits;
        if (ua.initial_concurrent_blocking_threads != ub.initial_concurrent_blocking_threads ||
            ua.max_concurrent_blocking_threads != ub.max_concurrent_blocking_threads ||
            ua.instance_replacement != ub.instance_replacement ||
            ua.replace_empty_instances != ub.replace_empty_instances ||
            ua.autoregister_instances != ub.autoregister_instances || ua.max_batches != ub.max_batches) {
            QOS_LOG(kUnit, QNLOG_ERROR, "DataWriterQos.writer_resource_limits is unchangeable");
            ok = QN_FALSE;
        }
        const DDS_DataWriterMessageModeQosPolicy& ma = a->message_mode;
        const DDS_DataWriterMessageModeQosPolicy& mb = b->message_mode;
        if (ma.without_timestamp != mb.without_timestamp || ma.without_inlineQos != mb.without_inlineQos ||
            ma.disallow_message_coalesce != mb.disallow_message_coalesce ||
            ma.message_header_coalesce != mb.message_header_coalesce) {
            QOS_LOG(kUnit, QNLOG_ERROR, "DataWriterQos.message_mode is unchangeable");
            ok = QN_FALSE;
        }
    }
    if constexpr (K != ENTITY_TOPIC) {
        // Position counts in this comparison, so reordering the receive addresses is refused as
        // well.
        if (!stringSeqEqual(&a->receive_addresses.addresses, &b->receive_addresses.addresses)) {
            QOS_LOG(kUnit, QNLOG_ERROR, "%s.receive_addresses is unchangeable", name);
            ok = QN_FALSE;
        }
    }
    return ok;
}

bool presentationEqual(const DDS_PresentationQosPolicy& a, const DDS_PresentationQosPolicy& b)
{
    // The flags are compared as raw values, so 1 and 2 would count as different although both are
    // true.
    return a.access_scope == b.access_scope && a.coherent_access == b.coherent_access &&
           a.ordered_access == b.ordered_access;
}

}  // namespace

QN_BOOLEAN DomainParticipantFactoryQosChangeable(const DDS_DomainParticipantFactoryQos*,
                                                 const DDS_DomainParticipantFactoryQos*)
{
    return QN_TRUE;
}

// Mixes two styles. The two thread settings at the top are both examined and logged, and then the
// table stops at its first difference. A call can therefore log up to three messages, and fixing
// the last one may bring a later row to light.
QN_BOOLEAN DomainParticipantQosChangeable(const DDS_DomainParticipantQos* a, const DDS_DomainParticipantQos* b)
{
    QN_BOOLEAN ok = QN_TRUE;
    if (a->receiver_thread_config.kind != b->receiver_thread_config.kind) {
        QOS_LOG(kUnit, QNLOG_ERROR, "DomainParticipantQos.receiver_thread_config.kind is unchangeable");
        ok = QN_FALSE;
    }
    if (a->receiver_thread_config.receive_buffer_length != b->receiver_thread_config.receive_buffer_length) {
        QOS_LOG(kUnit, QNLOG_ERROR, "DomainParticipantQos.receiver_thread_config.receive_buffer_length is unchangeable");
        ok = QN_FALSE;
    }
    // From here the first difference ends the check.
    struct Rule {
        bool differs;
        DDS_LogType level;
        const char* message;
    };
    const DDS_ThreadCoreAffinityQosPolicy& ta = a->thread_core_affinity;
    const DDS_ThreadCoreAffinityQosPolicy& tb = b->thread_core_affinity;
    // All comparisons are carried out while the table is built, even if the first row already
    // differs; the loop only picks the message. Row order decides which difference is reported.
    // Rows for the two discovery durations share a text, as do those for the gateway and for the
    // properties, so the log does not tell which member of a pair it was.
    const Rule rules[] = {
        {!durationEqual(a->discovery_config.participant_liveliness_assert_period,
                        b->discovery_config.participant_liveliness_assert_period),
         QNLOG_ERROR, "DomainParticipantQos.discovery_config is unchangeable"},
        {!durationEqual(a->discovery_config.participant_liveliness_lease_duration,
                        b->discovery_config.participant_liveliness_lease_duration),
         QNLOG_ERROR, "DomainParticipantQos.discovery_config is unchangeable"},
        {a->rtps_message_little_endian != b->rtps_message_little_endian, QNLOG_ERROR,
         "DomainParticipantQos.rtps_message_little_endian is unchangeable"},
        {!masksEqual(ta, tb), QNLOG_ERROR, "DomainParticipantQos.thread_core_affinity is unchangeable"},
        {DDS_ULongSeq_compare(&ta.tcp_receive_thread_affinity_masks, &tb.tcp_receive_thread_affinity_masks) != 0,
         QNLOG_ERROR, "DomainParticipantQos.thread_core_affinity.tcp_receive_thread_affinity_masks is unchangeable"},
        {ta.tcp_receive_thread_repeat_use_affinity_masks != tb.tcp_receive_thread_repeat_use_affinity_masks,
         QNLOG_ERROR,
         "DomainParticipantQos.thread_core_affinity.tcp_receive_thread_repeat_use_affinity_masks is unchangeable"},
        {!stringSeqEqual(&a->domain_destination_addresses.addresses, &b->domain_destination_addresses.addresses),
         QNLOG_ERROR, "DomainParticipantQos.domain_destination_addresses is unchangeable"},
        {!stringSeqEqual(&a->domain_receive_addresses.addresses, &b->domain_receive_addresses.addresses),
         QNLOG_ERROR, "DomainParticipantQos.domain_receive_addresses is unchangeable"},
        {!stringSeqEqual(&a->pdp_destination_addresses.addresses, &b->pdp_destination_addresses.addresses),
         QNLOG_ERROR, "DomainParticipantQos.pdp_destination_addresses is unchangeable"},
        {!stringSeqEqual(&a->pdp_receive_addresses.addresses, &b->pdp_receive_addresses.addresses), QNLOG_ERROR,
         "DomainParticipantQos.pdp_receive_addresses is unchangeable"},
        {!stringSeqEqual(&a->metatraffic_receive_addresses.addresses, &b->metatraffic_receive_addresses.addresses),
         QNLOG_ERROR, "DomainParticipantQos.metatraffic_receive_addresses is unchangeable"},
        {!stringSeqEqual(&a->usertraffic_receive_addresses.addresses, &b->usertraffic_receive_addresses.addresses),
         QNLOG_ERROR, "DomainParticipantQos.usertraffic_receive_addresses is unchangeable"},
        {!stringSeqEqual(&a->pdp_send_addresses.addresses, &b->pdp_send_addresses.addresses), QNLOG_ERROR,
         "DomainParticipantQos.pdp_send_addresses is unchangeable"},
        {a->gateway.kind != b->gateway.kind, QNLOG_ADMIN_INFO, "DomainParticipantQos.gateway is unchangeable"},
        {!stringSeqEqual(&a->gateway.relay_addresses.addresses, &b->gateway.relay_addresses.addresses),
         QNLOG_ADMIN_INFO, "DomainParticipantQos.gateway is unchangeable"},
        {!propertiesEqual(&a->property.value, &b->property.value), QNLOG_ERROR,
         "DomainParticipantQos.property is unchangeable"},
        {!binaryPropertiesEqual(&a->property.binary_value, &b->property.binary_value), QNLOG_ERROR,
         "DomainParticipantQos.property is unchangeable"},
    };
    for (const Rule& rule : rules) {
        if (rule.differs) {
            QOS_LOG(kUnit, rule.level, "%s", rule.message);
            return QN_FALSE;
        }
    }
    // Reached when no row differs, but the result can still be false from the two thread settings
    // above.
    return ok;
}

QN_BOOLEAN TopicQosChangeable(const DDS_TopicQos* first, const DDS_TopicQos* second)
{
    return dataQosChangeable<ENTITY_TOPIC>(first, second);
}

QN_BOOLEAN DataWriterQosChangeable(const DDS_DataWriterQos* first, const DDS_DataWriterQos* second)
{
    return dataQosChangeable<ENTITY_WRITER>(first, second);
}

QN_BOOLEAN DataReaderQosChangeable(const DDS_DataReaderQos* first, const DDS_DataReaderQos* second)
{
    return dataQosChangeable<ENTITY_READER>(first, second);
}

// Each group is checked separately, so a changed presentation and changed asynchronous flags are
// all logged. Group data, partition and entity factory are not compared and may change.
QN_BOOLEAN PublisherQosChangeable(const DDS_PublisherQos* a, const DDS_PublisherQos* b)
{
    QN_BOOLEAN ok = QN_TRUE;
    if (!presentationEqual(a->presentation, b->presentation)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "PublisherQos.presentation(%d %d %d),(%d %d %d) is unchangeable",
                (int)a->presentation.access_scope, (int)a->presentation.coherent_access,
                (int)a->presentation.ordered_access, (int)b->presentation.access_scope,
                (int)b->presentation.coherent_access, (int)b->presentation.ordered_access);
        ok = QN_FALSE;
    }
    if (a->asynchronous_publisher.disable_asynchronous_batch != b->asynchronous_publisher.disable_asynchronous_batch) {
        QOS_LOG(kUnit, QNLOG_ERROR, "PublisherQos.asynchronous_publisher is unchangeable");
        ok = QN_FALSE;
    }
    if (a->asynchronous_publisher.disable_asynchronous_write != b->asynchronous_publisher.disable_asynchronous_write) {
        QOS_LOG(kUnit, QNLOG_ERROR, "PublisherQos.asynchronous_publisher is unchangeable");
        ok = QN_FALSE;
    }
    return ok;
}

// Presentation is the only fixed part of a subscriber, so a single test decides.
QN_BOOLEAN SubscriberQosChangeable(const DDS_SubscriberQos* a, const DDS_SubscriberQos* b)
{
    if (!presentationEqual(a->presentation, b->presentation)) {
        QOS_LOG(kUnit, QNLOG_ERROR, "SubscriberQos.presentation(%d %d %d),(%d %d %d) is unchangeable",
                (int)a->presentation.access_scope, (int)a->presentation.coherent_access,
                (int)a->presentation.ordered_access, (int)b->presentation.access_scope,
                (int)b->presentation.coherent_access, (int)b->presentation.ordered_access);
        return QN_FALSE;
    }
    return QN_TRUE;
}

/* ---------------------------------------------- requested versus offered */

QN_BOOLEAN DurabilityQosRxO(const DDS_DurabilityQosPolicy* offered, const DDS_DurabilityQosPolicy* requested)
{
    // Relies on the kinds being numbered from the weakest guarantee to the strongest, volatile,
    // transient-local, transient, persistent. A transient-local offer satisfies a volatile
    // request, but not a transient one.
    return offered->kind >= requested->kind ? QN_TRUE : QN_FALSE;
}

// Three conditions must hold together. The requested flags count as set for any value other than
// 0, and a flag that is not requested places no demand on the offer. The scope is compared by
// rank: a group offer satisfies a topic request, whereas an instance offer does not.
QN_BOOLEAN PresentationQosRxO(const DDS_PresentationQosPolicy* offered, const DDS_PresentationQosPolicy* requested)
{
    // An offered flag counts only when it is exactly 1.
    if (requested->coherent_access != 0 && offered->coherent_access != 1) {
        return QN_FALSE;
    }
    if (requested->ordered_access != 0 && offered->ordered_access != 1) {
        return QN_FALSE;
    }
    return offered->access_scope >= requested->access_scope ? QN_TRUE : QN_FALSE;
}

QN_BOOLEAN DeadlineQosRxO(const DDS_DeadlineQosPolicy* offered, const DDS_DeadlineQosPolicy* requested)
{
    // The offer promises an update at least as often as requested, so the shorter period wins: 1
    // second offered satisfies 2 requested, but not the other way round. Equal periods match.
    return DurationCompare(&offered->period, &requested->period) <= 0 ? QN_TRUE : QN_FALSE;
}

QN_BOOLEAN LatencyBudgetQosRxO(const DDS_LatencyBudgetQosPolicy* offered, const DDS_LatencyBudgetQosPolicy* requested)
{
    // Same direction as the deadline: the offered delay may be smaller than the requested one or
    // equal to it.
    return DurationCompare(&offered->duration, &requested->duration) <= 0 ? QN_TRUE : QN_FALSE;
}

QN_BOOLEAN OwnershipQosRxO(const DDS_OwnershipQosPolicy* offered, const DDS_OwnershipQosPolicy* requested)
{
    // Ownership has no stronger or weaker kind, so only an identical one matches.
    return offered->kind == requested->kind ? QN_TRUE : QN_FALSE;
}

// Both parts must suffice. The offered kind has to rank at least as high as the requested one, in
// the order automatic, by participant, by topic, and the offered lease must not be longer. A
// stronger kind does not make up for a lease that is too long.
QN_BOOLEAN LivelinessQosRxO(const DDS_LivelinessQosPolicy* offered, const DDS_LivelinessQosPolicy* requested)
{
    if (offered->kind < requested->kind) {
        return QN_FALSE;
    }
    return DurationCompare(&offered->lease_duration, &requested->lease_duration) <= 0 ? QN_TRUE : QN_FALSE;
}

QN_BOOLEAN ReliabilityQosRxO(const DDS_ReliabilityQosPolicy* offered, const DDS_ReliabilityQosPolicy* requested)
{
    // Reliable ranks above best effort, so a reliable offer satisfies both requests and a
    // best-effort offer only a best-effort one.
    return offered->kind >= requested->kind ? QN_TRUE : QN_FALSE;
}

QN_BOOLEAN DestinationOrderQosRxO(const DDS_DestinationOrderQosPolicy* offered,
                                  const DDS_DestinationOrderQosPolicy* requested)
{
    // Source order ranks above reception order, so an offer by source timestamp also satisfies a
    // request for reception order.
    return offered->kind >= requested->kind ? QN_TRUE : QN_FALSE;
}
