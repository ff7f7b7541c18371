// Writing QoS records, profiles and libraries as XML: round trips through
// the readers, exact texts, the values that need care, and failures.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "QNQosLibrary.h"
#include "QoSHelper.h"
#include "QosTestSupport.h"
#include "QosXmlBuilder.h"

namespace {

using qostest::Defaulted;
using qostest::dur;
using qostest::err;
using qostest::LogCapture;
using qostest::qosDiff;
using qostest::Repo;
using qosxml::Doc;

// The second parameter of these overloads is there for its type alone: put() passes its record
// pointer, and overload resolution picks the map of that record kind. A new record kind needs its
// own overload here, or put() does not compile for it.
FactoryQosProfileMap* mapFor(QosProfile* p, DDS_DomainParticipantFactoryQos*)
{
    return p->m_factoryQosProfiles;
}
ParticipantQosProfileMap* mapFor(QosProfile* p, DDS_DomainParticipantQos*)
{
    return p->m_participantQosProfiles;
}
TopicQosProfileMap* mapFor(QosProfile* p, DDS_TopicQos*)
{
    return p->m_topicQosProfiles;
}
PublisherQosProfileMap* mapFor(QosProfile* p, DDS_PublisherQos*)
{
    return p->m_publisherQosProfiles;
}
SubscriberQosProfileMap* mapFor(QosProfile* p, DDS_SubscriberQos*)
{
    return p->m_subscriberQosProfiles;
}
DataWriterQosProfileMap* mapFor(QosProfile* p, DDS_DataWriterQos*)
{
    return p->m_datawriterQosProfiles;
}
DataReaderQosProfileMap* mapFor(QosProfile* p, DDS_DataReaderQos*)
{
    return p->m_datareaderQosProfiles;
}

// The maps are keyed by char pointers, so a key has to outlive the std::string it came from. The
// size plus one takes the terminator along: "edges" needs 6 bytes.
char* keyCopy(const std::string& name)
{
    char* key = static_cast<char*>(QNMalloc(nullptr, (unsigned)name.size() + 1));
    memcpy(key, name.c_str(), name.size() + 1);
    return key;
}

// Registers a deep copy of a record in a profile under a name.
template <class R>
void put(QosProfile* profile, const std::string& name, const R& record)
{
    // QNMalloc hands back raw memory, so defaultInit must turn it into a valid record before
    // assignQos copies into it. Assigning straight away would work on sequences with garbage
    // lengths and pointers.
    R* copy = static_cast<R*>(QNMalloc(nullptr, sizeof(R)));
    qostest::defaultInit(copy);
    // ASSERT_TRUE needs a function returning void and leaves put() alone, not the calling test. A
    // record that could not be copied is therefore not inserted, and the test goes on without it.
    ASSERT_TRUE(qostest::assignQos(copy, &record));
    mapFor(profile, copy)->insert(QNMakePair(static_cast<const char*>(keyCopy(name)), copy));
}

// The library is created on first use and found again afterwards, so two calls with "L" put both
// profiles in one library. The returned pointer is the one the library's map holds, so records put
// into it later show up in the repository.
QosProfile* addProfile(QosLibraryRepo* repo, const std::string& lib, const std::string& name)
{
    auto it = repo->m_qosLibrarys->find(lib.c_str());
    QosLibrary* library = nullptr;
    if (it == repo->m_qosLibrarys->end()) {
        library = QosLibraryNew();
        repo->m_qosLibrarys->insert(QNMakePair(static_cast<const char*>(keyCopy(lib)), library));
    } else {
        library = it->second;
    }
    QosProfile* profile = QosProfileNew();
    library->m_qosProfiles->insert(QNMakePair(static_cast<const char*>(keyCopy(name)), profile));
    return profile;
}

std::string writeLibrary(QosLibraryRepo* repo, const char* lib)
{
    char* text = nullptr;
    // The expectation does not stop the function, so text starts as null and a failed write comes
    // back as an empty string, which callers can test. The text is released with free(), not with
    // QNDealloc.
    EXPECT_EQ(QosLibraryToXML(repo, lib, &text), 0);
    std::string out = text != nullptr ? text : "";
    free(text);
    return out;
}

// Loads a library text; 0 when it was read whole.
int load(QosLibraryRepo* repo, const std::string& text)
{
    // The parse error is checked apart from the load, so a text that does not parse shows up as
    // its own failure and not merely as a bad return code.
    Doc doc(text);
    EXPECT_EQ(doc.error(), "");
    return QosLibraryRepoAddQosDocument(repo, doc.root);
}

// xmllint's judgement of a text, through a file of its own.
bool wellFormed(const std::string& text)
{
    // mkstemp overwrites the six X characters in place, so path has to be a writable array. The
    // later command and unlink use the name it filled in.
    char path[] = "/tmp/qosxmlXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        return false;
    }
    // A short write counts as a failure. Otherwise xmllint would judge a truncated text and the
    // verdict would be about the wrong content.
    const bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    close(fd);
    const std::string command = std::string("xmllint --noout ") + path + " 2>/dev/null";
    // system() gives 0 only when the command ran and exited with 0, so a machine without xmllint
    // also yields false. The file is removed whatever the result.
    const int rc = written ? system(command.c_str()) : -1;
    unlink(path);
    return rc == 0;
}

// Records that move every written field, enumerators through all their
// values (variant k), edge values in a record of their own.
template <class R>
void variant(R* q, int k);

// The general fill comes first because the assignments after it replace the enumerators it may
// have set. Each takes k modulo its number of values: k = 5 gives durability 1, liveliness 2,
// reliability 2 and instance replacement 5. The six replacement kinds are why the round trip uses
// six writer variants.
void variant(DDS_DataWriterQos* q, int k)
{
    qostest::fillNonDefault(q, k + 1);
    q->durability.kind = (DDS_DurabilityQosPolicyKind)(k % 4);
    q->durability_service.history_kind = (DDS_HistoryQosPolicyKind)(k % 2);
    q->liveliness.kind = (DDS_LivelinessQosPolicyKind)(k % 3);
    // Reliability counts from 1, so k % 2 is shifted to give 1 or 2. The value 0 is refused by the
    // writers, as UnwritableValuesFailNamingTheirField checks.
    q->reliability.kind = (DDS_ReliabilityQosPolicyKind)(1 + k % 2);
    q->history.kind = (DDS_HistoryQosPolicyKind)(k % 2);
    q->ownership.kind = (DDS_OwnershipQosPolicyKind)(k % 2);
    q->publish_mode.kind = (DDS_PublishModeQosPolicyKind)(k % 2);
    q->writer_resource_limits.instance_replacement = (DDS_DataWriterResourceLimitsInstanceReplacementKind)(k % 6);
    q->destination_order.kind = (DDS_DestinationOrderQosPolicyKind)(k % 2);
    // No element carries the two delays, either way.
    q->writer_data_lifecycle.autopurge_unregistered_instance_delay = INFINITE_DURATION;
    // With the values of the general fill, these delays would be lost in the text and the
    // comparison after reloading would report a difference.
    q->writer_data_lifecycle.autopurge_disposed_instance_delay = INFINITE_DURATION;
}

// Durability has the most values here, four, so variants 0 to 3 reach each enumerator value at
// least once.
void variant(DDS_DataReaderQos* q, int k)
{
    qostest::fillNonDefault(q, k + 1);
    q->durability.kind = (DDS_DurabilityQosPolicyKind)(k % 4);
    q->liveliness.kind = (DDS_LivelinessQosPolicyKind)(k % 3);
    q->reliability.kind = (DDS_ReliabilityQosPolicyKind)(1 + k % 2);
    q->history.kind = (DDS_HistoryQosPolicyKind)(k % 2);
    q->ownership.kind = (DDS_OwnershipQosPolicyKind)(k % 2);
    q->destination_order.kind = (DDS_DestinationOrderQosPolicyKind)(k % 2);
    q->type_compatibility.kind = (DDS_TypeConsistencyKind)(k % 2);
    // Set back to 0 after the fill, since the element names expected of a data reader in
    // ElementOrdersOfTheEntityWriters include none for this field.
    q->breakpoint_resume = 0;
}

// Four variants are enough for a topic: durability has four values, liveliness three and the other
// enumerators two.
void variant(DDS_TopicQos* q, int k)
{
    qostest::fillNonDefault(q, k + 1);
    q->durability.kind = (DDS_DurabilityQosPolicyKind)(k % 4);
    q->durability_service.history_kind = (DDS_HistoryQosPolicyKind)(k % 2);
    q->liveliness.kind = (DDS_LivelinessQosPolicyKind)(k % 3);
    q->reliability.kind = (DDS_ReliabilityQosPolicyKind)(1 + k % 2);
    q->history.kind = (DDS_HistoryQosPolicyKind)(k % 2);
    q->ownership.kind = (DDS_OwnershipQosPolicyKind)(k % 2);
    q->destination_order.kind = (DDS_DestinationOrderQosPolicyKind)(k % 2);
}

// Three variants cover the access scopes 0 to 2, which is the one enumerator set here.
void variant(DDS_PublisherQos* q, int k)
{
    qostest::fillNonDefault(q, k + 1);
    q->presentation.access_scope = (DDS_PresentationQosPolicyAccessScopeKind)(k % 3);
}

// The scopes stop at 2; a subscriber with scope 3 is refused, which the failure test relies on.
void variant(DDS_SubscriberQos* q, int k)
{
    qostest::fillNonDefault(q, k + 1);
    q->presentation.access_scope = (DDS_PresentationQosPolicyAccessScopeKind)(k % 3);
}

// The five gateway kinds decide the number of participant variants. The receiver thread kind wraps
// after three, so variants 3 and 4 repeat its values 0 and 1.
void variant(DDS_DomainParticipantQos* q, int k)
{
    qostest::fillNonDefault(q, k + 1);
    q->receiver_thread_config.kind = (DDS_ReceiverThreadKind)(k % 3);
    q->gateway.kind = (DDS_GatewayQosPolicyKind)(k % 5);
}

// Four variants take the log backup kind through 0 to 3.
void variant(DDS_DomainParticipantFactoryQos* q, int k)
{
    qostest::fillNonDefault(q, k + 1);
    q->dds_log.file_backup_kind = (DDS_LogBackupKind)(k % 4);
}

// Edge values: unlimited counts, infinite durations, negative numbers,
// octet data holding 0x00 and 0xff, empty and long lists.
void edges(DDS_DataWriterQos* q)
{
    // The explicit length is needed because the data starts with a zero octet; built from the
    // literal alone, the string would be empty.
    qostest::setBytes(&q->user_data.value, std::string("\x00\xff\x41", 3));
    q->ownership_strength.value = -5;
    q->latency_budget.duration = dur(-2, 7);
    q->transport_priority.value = -1;
    q->history.depth = -1;
    q->durability_service.history_depth = -7;
    q->protocol.rtps_reliable_writer.max_heartbeat_retries = -1;
    // Each address has 19 + 4 + 100 = 123 characters, so the 40 of them make 4920 characters of
    // content in one list. That exercises growth of the list and of the text, with ports 7000 to
    // 7039 keeping the entries distinct and their order visible.
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back("udpv4://127.0.0.1//" + std::to_string(7000 + i) + std::string(100, 'x'));
    }
    qostest::setStrings(&q->receive_addresses.addresses, many);
    // The name holds the five characters XML reserves for markup, so it must be escaped. The value
    // needs care too: XML line-end rules turn a literal CR LF into a single LF, which would make
    // the reloaded value one character shorter.
    qostest::addProperty(&q->property.value, "p<&>\"'", "v\r\n\t", true);
    // These octets lie above 0x7f and are negative where char is signed, so they must pass through
    // the text unchanged by sign handling.
    qostest::addBinaryProperty(&q->property.binary_value, "b", "\xe4\xb8\xad");
}

void edges(DDS_DataReaderQos* q)
{
    // Negative numbers can appear in the text as 32-bit hexadecimal, as ExactTexts shows for -5,
    // so the reader has to wrap them back to the same signed value. The unsigned maximum on the
    // next field checks that no signed conversion cuts it.
    q->quality_evaluation.batch = -7;
    q->quality_evaluation.initial_samples = 4294967295u;
    q->deadline.period = INFINITE_DURATION;
    // Seconds and nanoseconds are separate elements. Seconds at their maximum are written as a
    // word, yet the nanoseconds of 0 must come back as 0 and not turn into those of
    // INFINITE_DURATION.
    q->time_based_filter.minimum_separation = dur(2147483647, 0);
    q->reader_data_lifecycle.autopurge_disposed_samples_delay = dur(-9, 4294967295u);
}

void edges(DDS_TopicQos* q)
{
    // No seconds but the largest 32-bit nanosecond count: the value must be neither carried over
    // into seconds nor read as negative.
    q->lifespan.duration = dur(0, 4294967295u);
    q->transport_priority.value = -3;
    q->resource_limits.max_prealloc_sample_size = -1;
}

void edges(DDS_PublisherQos* q)
{
    // A single octet 0xff, which the octet writer puts out as -1, has to be read back as the same
    // octet.
    qostest::setBytes(&q->group_data.value, std::string("\xff", 1));
}

void edges(DDS_SubscriberQos* q)
{
    // The empty name comes first on purpose: it must still count as an entry, so that three names
    // come back and not two.
    qostest::setStrings(&q->partition.name, {"", "*", "a?b"});
}

void edges(DDS_DomainParticipantQos* q)
{
    qostest::setBytes(&q->user_data.value, std::string("\x00\x00", 2));
    // One mask has all bits set and the other just the top bit; both exceed the signed 32-bit
    // maximum, so they come back whole only if read as unsigned.
    q->thread_core_affinity.timer_thread_affinity_mask = 0xffffffffu;
    q->thread_core_affinity.async_send_thread_affinity_mask = 0x80000000u;
    // A default participant has one address in this list, so an empty list is a real change. It
    // survives only if the text states the emptiness and the reader lets it replace the default.
    qostest::setStrings(&q->pdp_send_addresses.addresses, {});
}

void edges(DDS_DomainParticipantFactoryQos* q)
{
    DDS_CharSeq_set_length(&q->dds_log.file_dir, 0);
    // The length of 2 counts the terminator as part of the sequence, unlike file_dir, which is set
    // to length 0 without one.
    qostest::setBytes(&q->dds_log.file_name, std::string("x\0", 2));
    q->dds_log.file_backup_param = -1;
    q->dds_log.distributed_log_level_mask = -9;
    q->dds_log.console_mask = 0xffffffffu;
    q->min_dma_copy_size = 0xffffffffu;
    qostest::setStrings(&q->qos_profile.profile_paths, {});
}

// Gives variants + 2 records, named "v0" onwards, then "default" and "edges"; six variants make
// eight. The caller owns the pointers and must delete them. Two calls must build equal records,
// since one call supplies what is written and another what is expected.
template <class R>
std::vector<std::pair<std::string, Defaulted<R>*>> records(int variants)
{
    std::vector<std::pair<std::string, Defaulted<R>*>> out;
    for (int k = 0; k < variants; ++k) {
        auto* r = new Defaulted<R>();
        variant(&r->q, k);
        out.push_back({"v" + std::to_string(k), r});
    }
    out.push_back({"default", new Defaulted<R>()});
    auto* e = new Defaulted<R>();
    edges(&e->q);
    out.push_back({"edges", e});
    return out;
}

// The expected records are built anew and not taken from the repository that was written, so a
// write that altered its source would not hide itself. The variant count has to match the one
// given to putAll, because records are looked up by name.
template <class R>
void checkKind(QosLibraryRepo* written, QosLibraryRepo* reloaded, int variants,
               int (*get)(QosLibraryRepo*, const char*, const char*, const char*, R*))
{
    auto recs = records<R>(variants);
    for (auto& entry : recs) {
        (void)written;
        // A fresh default record for each lookup keeps values of the previous record from standing
        // in for fields the getter leaves alone.
        Defaulted<R> back;
        ASSERT_EQ(get(reloaded, "L", "P", entry.first.c_str(), &back.q), 0) << entry.first;
        EXPECT_EQ(qosDiff(back.q, entry.second->q), "") << entry.first;
        delete entry.second;
    }
}

// put() stores a deep copy, so the source record can be deleted right after it.
template <class R>
void putAll(QosProfile* profile, int variants)
{
    for (auto& entry : records<R>(variants)) {
        put(profile, entry.first, entry.second->q);
        delete entry.second;
    }
}

// The numbers passed to putAll and checkKind must agree for each kind. With a larger one in
// checkKind, such as 5 for topics, the lookup of "v4" would fail.
TEST(QNQosLibraryWrite, EveryRecordComesBackEqual)
{
    LogCapture log;
    Repo repo;
    QosProfile* profile = addProfile(repo.r, "L", "P");
    putAll<DDS_DomainParticipantFactoryQos>(profile, 4);
    putAll<DDS_DomainParticipantQos>(profile, 5);
    putAll<DDS_TopicQos>(profile, 4);
    putAll<DDS_PublisherQos>(profile, 3);
    putAll<DDS_SubscriberQos>(profile, 3);
    putAll<DDS_DataWriterQos>(profile, 6);
    putAll<DDS_DataReaderQos>(profile, 4);
    // A profile without records must also pass through the text, both when it is loaded and when
    // the reloaded library is written again.
    addProfile(repo.r, "L", "Empty");

    const std::string text = writeLibrary(repo.r, "L");
    ASSERT_FALSE(text.empty()) << qostest::show(log.records());
    EXPECT_TRUE(wellFormed(text));
    Repo again;
    ASSERT_EQ(load(again.r, text), 0) << qostest::show(log.records());
    // Loading must be silent as well as successful: an element the reader complained about but
    // skipped would show up here.
    EXPECT_TRUE(log.records().empty()) << qostest::show(log.records());
    checkKind<DDS_DomainParticipantFactoryQos>(repo.r, again.r, 4, QosLibraryRepoGetDomainParticipantFactoryQos);
    checkKind<DDS_DomainParticipantQos>(repo.r, again.r, 5, QosLibraryRepoGetDomainParticipantQos);
    checkKind<DDS_TopicQos>(repo.r, again.r, 4, QosLibraryRepoGetTopicQos);
    checkKind<DDS_PublisherQos>(repo.r, again.r, 3, QosLibraryRepoGetPublisherQos);
    checkKind<DDS_SubscriberQos>(repo.r, again.r, 3, QosLibraryRepoGetSubscriberQos);
    checkKind<DDS_DataWriterQos>(repo.r, again.r, 6, QosLibraryRepoGetDataWriterQos);
    checkKind<DDS_DataReaderQos>(repo.r, again.r, 4, QosLibraryRepoGetDataReaderQos);
    // The reloaded library writes the same text again.
    EXPECT_EQ(writeLibrary(again.r, "L"), text);
}

// The sequences count their terminator, so the text is one shorter than the length: a length of 5
// gives four characters. The expectations do not stop the function, hence the extra tests for 0,
// which keep the index length - 1 from wrapping.
std::string textOf(const DDS_CharSeq& seq)
{
    EXPECT_GT(seq._length, 0u);
    EXPECT_EQ(seq._length > 0 ? seq._contiguousBuffer[seq._length - 1] : 'x', '\0');
    return seq._length > 0 ? std::string(seq._contiguousBuffer, seq._length - 1) : "";
}

TEST(QNQosLibraryWrite, ExactTexts)
{
    LogCapture log;
    {
        // A default subscriber still writes all its policies. Its partition holds one empty name,
        // while its empty group data keeps a value element with a maximum length of 0.
        Defaulted<DDS_SubscriberQos> s;
        DDS_CharSeq out;
        ASSERT_EQ(QosLibrarySubscriberQosToXML(&s.q, &out), 0);
        const std::string text = textOf(out);
        EXPECT_EQ(text,
                  "<subscriber_qos><presentation><access_scope>DDS_INSTANCE_PRESENTATION_QOS</access_scope>"
                  "<coherent_access>false</coherent_access><ordered_access>false</ordered_access></presentation>"
                  "<partition><name></name></partition><group_data><value sequenceMaxLength=\"0\"></value>"
                  "</group_data><entity_factory><autoenable_created_entities>true</autoenable_created_entities>"
                  "</entity_factory></subscriber_qos>");
        EXPECT_EQ(out._length, text.size() + 1);
        EXPECT_TRUE(wellFormed(text));
    }
    {
        Repo repo;
        QosProfile* p = addProfile(repo.r, "L", "P");
        Defaulted<DDS_TopicQos> t;
        Defaulted<DDS_DomainParticipantQos> z;
        // The records go in as b, a, z and are expected as z, a, b: children are grouped by record
        // kind, participants before topics, and sorted by name within a kind. Insertion order must
        // not matter.
        put(p, "b", t.q);
        put(p, "a", t.q);
        put(p, "z", z.q);
        QNXMLElement* root = QNXMLNew("qos_profile");
        ASSERT_EQ(QosLibraryQosProfileToXMLElement(repo.r, "L", "P", root), 0);
        std::vector<std::string> children;
        for (QNXMLElement* c = root->child; c != nullptr; c = c->ordered) {
            children.push_back(std::string(c->name) + " " + QNXMLAttr(c, "name"));
        }
        EXPECT_EQ(children, (std::vector<std::string>{"participant_qos z", "topic_qos a", "topic_qos b"}));
        EXPECT_STREQ(QNXMLAttr(root, "name"), "P");
        QNXMLFree(root);
    }
    struct Fragment {
        const char* name;
        std::function<std::string()> write;
        std::string expected;
    };
    // A failed fill puts "failed:" in front of the text, so it breaks the comparison in the loop
    // below and is reported under the fragment's name.
    auto element = [](const char* rootName, std::function<int(QNXMLElement*)> fill) {
        QNXMLElement* root = QNXMLNew(rootName);
        std::string text = fill(root) == 0 ? "" : "failed:";
        char* xml = QNXMLElementToXML(root);
        text += xml;
        free(xml);
        QNXMLFree(root);
        return text;
    };
    const std::vector<Fragment> fragments = {
        {"octet data",
         [&] {
             return element("value", [](QNXMLElement* e) {
                 DDS_CharSeq data;
                 // Octets are written as signed decimal numbers: 0x41 becomes 65, 0xff becomes -1
                 // and 0x00 becomes 0. The length of 3 keeps the last zero in the data.
                 qostest::setBytes(&data, std::string("\x41\xff\x00", 3));
                 return HexQosDataToXMLElement(&data, e);
             });
         },
         "<value sequenceMaxLength=\"3\"><element>65</element><element>-1</element><element>0</element></value>"},
        {"empty octet data",
         [&] {
             return element("value", [](QNXMLElement* e) {
                 DDS_CharSeq data;
                 return HexQosDataToXMLElement(&data, e);
             });
         },
         "<value sequenceMaxLength=\"0\"></value>"},
        {"two properties, no binary ones",
         [&] {
             return element("property", [](QNXMLElement* e) {
                 Defaulted<DDS_DataWriterQos> w;
                 qostest::addProperty(&w.q.property.value, "a", "1", false);
                 qostest::addProperty(&w.q.property.value, "b", "2", true);
                 return PropertyQosToXMLElement(&w.q.property, e);
             });
         },
         "<property><value><element><name>a</name><value>1</value><propagate>false</propagate></element>"
         "<element><name>b</name><value>2</value><propagate>true</propagate></element></value>"
         "<binary_value></binary_value></property>"},
        {"binary value abc",
         [&] {
             return element("property", [](QNXMLElement* e) {
                 Defaulted<DDS_DataWriterQos> w;
                 qostest::addBinaryProperty(&w.q.property.binary_value, "k", "abc");
                 // The helper takes no propagate argument, so the flag is set on the stored
                 // element. The sequence has exactly one entry at this point.
                 w.q.property.binary_value._contiguousBuffer[0].propagate = 1;
                 return PropertyQosToXMLElement(&w.q.property, e);
             });
         },
         "<property><value></value><binary_value><element><name>k</name><value>abc</value>"
         "<propagate>true</propagate></element></binary_value></property>"},
        {"reader lifecycle order, unlimited and hexadecimal values",
         [] {
             Defaulted<DDS_DataReaderQos> r;
             // The maximum of the seconds is replaced by a word even though the nanoseconds are 0,
             // so the choice depends on the seconds alone.
             r.q.reader_data_lifecycle.autopurge_nowriter_samples_delay = dur(2147483647, 0);
             // A negative second count is written in two's complement: 4294967296 - 5 =
             // 4294967291, which is 0xfffffffb.
             r.q.reader_data_lifecycle.autopurge_disposed_samples_delay = dur(-5, 1);
             QNXMLElement* root = QNXMLNew("datareader_qos");
             EXPECT_EQ(QosLibraryDataReaderQosToXMLElement(&r.q, root), 0);
             auto xml = [](QNXMLElement* e) {
                 char* t = QNXMLElementToXML(e);
                 std::string s = t;
                 free(t);
                 return s;
             };
             // Just these two elements are compared, not the whole reader. The batch is left at
             // its default, whose text 0xffffffff stands for -1.
             const std::string s = xml(QNXMLChildElement(root, "reader_data_lifecycle")) +
                                   xml(QNXMLChildElement(QNXMLChildElement(root, "quality_evaluation"), "batch"));
             QNXMLFree(root);
             return s;
         },
         "<reader_data_lifecycle><autopurge_nowriter_samples_delay><sec>DURATION_INFINITE_SEC</sec><nanosec>0</nanosec>"
         "</autopurge_nowriter_samples_delay><purge_instance_with_not_read_samples>true"
         "</purge_instance_with_not_read_samples><autopurge_disposed_samples_delay><sec>0xfffffffb</sec>"
         "<nanosec>1</nanosec></autopurge_disposed_samples_delay></reader_data_lifecycle><batch>0xffffffff</batch>"},
    };
    for (const Fragment& p : fragments) {
        EXPECT_EQ(p.write(), p.expected) << p.name;
    }
}

TEST(QNQosLibraryWrite, ElementOrdersOfTheEntityWriters)
{
    // The parameter is a plain function pointer, so the lambdas passed in must not capture. Each
    // name is followed by a space, which is why the expected strings end in one.
    auto names = [](QN_INT32 (*write)(QNXMLElement*)) {
        QNXMLElement* root = QNXMLNew("r");
        EXPECT_EQ(write(root), 0);
        std::string out;
        for (QNXMLElement* c = root->child; c != nullptr; c = c->ordered) {
            out += std::string(c->name) + " ";
        }
        QNXMLFree(root);
        return out;
    };
    EXPECT_EQ(names([](QNXMLElement* e) {
                  Defaulted<DDS_DomainParticipantQos> q;
                  return QosLibraryDomainParticipantQosToXMLElement(&q.q, e);
              }),
              "user_data entity_factory receiver_thread_config domain_destination_addresses domain_receive_addresses "
              "pdp_destination_addresses pdp_receive_addresses metatraffic_receive_addresses "
              "usertraffic_receive_addresses pdp_send_addresses thread_core_affinity discovery_config "
              "message_staticstics_info_config rtps_message_little_endian property gateway ");
    EXPECT_EQ(names([](QNXMLElement* e) {
                  Defaulted<DDS_DataReaderQos> q;
                  return QosLibraryDataReaderQosToXMLElement(&q.q, e);
              }),
              "durability deadline latency_budget liveliness reliability destination_order history resource_limits "
              "user_data ownership time_based_filter reader_data_lifecycle type_compatibility receive_addresses "
              "property quality_evaluation ");
    EXPECT_EQ(names([](QNXMLElement* e) {
                  Defaulted<DDS_DomainParticipantFactoryQos> q;
                  return QosLibraryDomainParticipantFactoryQosToXMLElement(&q.q, e);
              }),
              "entity_factory dds_log min_dma_copy_size qos_profile property ");
    // The writer's durability without its prefix, the factory's exact-1 booleans.
    Defaulted<DDS_DataWriterQos> w;
    w.q.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    // The same sequence serves several writes in this test; a successful write replaces the text
    // of the one before it.
    DDS_CharSeq out;
    ASSERT_EQ(QosLibraryDataWriterQosToXML(&w.q, &out), 0);
    EXPECT_NE(textOf(out).find("<durability><kind>TRANSIENT_LOCAL_DURABILITY_QOS</kind></durability>"), std::string::npos);
    Defaulted<DDS_DomainParticipantFactoryQos> f;
    // The factory writes true for exactly 1, so 2 comes out as false although C would treat it as
    // true.
    f.q.entity_factory.autoenable_created_entities = 2;
    f.q.dds_log.file_backup_param = -1;
    f.q.dds_log.file_backup_kind = DDS_LOG_BACKUP_EXIST_FILE;
    ASSERT_EQ(QosLibraryDomainParticipantFactoryQosToXML(&f.q, &out), 0);
    const std::string factory = textOf(out);
    // rfind with position 0 can match at the very start alone, so this checks the prefix of the
    // text.
    EXPECT_EQ(factory.rfind("<domainparticipantfactory_qos><entity_factory><autoenable_created_entities>false<", 0), 0u);
    EXPECT_NE(factory.find("<file_backup_kind>DDS_LOG_BACKUP_EXIST_FILE</file_backup_kind><file_backup_param>"
                           "LENGTH_UNLIMITED</file_backup_param>"),
              std::string::npos);
    // The log directory was left at its default, and in that case the element is absent altogether
    // rather than written empty.
    EXPECT_EQ(factory.find("file_dir"), std::string::npos);
    Defaulted<DDS_DomainParticipantQos> p;
    ASSERT_EQ(QosLibraryDomainParticipantQosToXML(&p.q, &out), 0);
    EXPECT_NE(textOf(out).find("<pdp_send_addresses><addresses sequenceMaxLength=\"1\"><element>udpv4://default//0"),
              std::string::npos);
}

TEST(QNQosLibraryWrite, UnwritableValuesFailNamingTheirField)
{
    LogCapture log;
    struct Row {
        const char* name;
        std::function<int(DDS_CharSeq*)> write;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"negative receive buffer",
         [](DDS_CharSeq* out) {
             Defaulted<DDS_DomainParticipantQos> q;
             q.q.receiver_thread_config.receive_buffer_length = -1;
             return QosLibraryDomainParticipantQosToXML(&q.q, out);
         },
         "receiver_thread_config.receive_buffer_length(-1) is negative, not written."},
        {"receiver thread kind",
         [](DDS_CharSeq* out) {
             Defaulted<DDS_DomainParticipantQos> q;
             q.q.receiver_thread_config.kind = (DDS_ReceiverThreadKind)5;
             return QosLibraryDomainParticipantQosToXML(&q.q, out);
         },
         "receiver_thread_config.kind(5) is not a value of its kind, not written."},
        {"gateway kind",
         [](DDS_CharSeq* out) {
             Defaulted<DDS_DomainParticipantQos> q;
             q.q.gateway.kind = (DDS_GatewayQosPolicyKind)9;
             return QosLibraryDomainParticipantQosToXML(&q.q, out);
         },
         "gateway.kind(9) is not a value of its kind, not written."},
        {"reader reliability 0",
         [](DDS_CharSeq* out) {
             Defaulted<DDS_DataReaderQos> q;
             q.q.reliability.kind = (DDS_ReliabilityQosPolicyKind)0;
             return QosLibraryDataReaderQosToXML(&q.q, out);
         },
         "reliability.kind(0) is not a value of its kind, not written."},
        {"writer reliability 0",
         [](DDS_CharSeq* out) {
             // The writer and the reader refuse the same value with different messages, so the two
             // rows cannot share one expected text.
             Defaulted<DDS_DataWriterQos> q;
             q.q.reliability.kind = (DDS_ReliabilityQosPolicyKind)0;
             return QosLibraryDataWriterQosToXML(&q.q, out);
         },
         " reliability's kind's txt error"},
        {"topic durability",
         [](DDS_CharSeq* out) {
             Defaulted<DDS_TopicQos> q;
             q.q.durability.kind = (DDS_DurabilityQosPolicyKind)4;
             return QosLibraryTopicQosToXML(&q.q, out);
         },
         "durability.kind(4) is not a value of its kind, not written."},
        {"subscriber access scope",
         [](DDS_CharSeq* out) {
             Defaulted<DDS_SubscriberQos> q;
             q.q.presentation.access_scope = (DDS_PresentationQosPolicyAccessScopeKind)3;
             return QosLibrarySubscriberQosToXML(&q.q, out);
         },
         "txt of access_scope of presentation of SubscriberQos is error"},
        {"log backup kind",
         [](DDS_CharSeq* out) {
             Defaulted<DDS_DomainParticipantFactoryQos> q;
             q.q.dds_log.file_backup_kind = (DDS_LogBackupKind)7;
             return QosLibraryDomainParticipantFactoryQosToXML(&q.q, out);
         },
         "dds_log.file_backup_kind(7) is not a value of its kind, not written."},
        {"binary property holding a zero octet",
         [](DDS_CharSeq* out) {
             Defaulted<DDS_DataReaderQos> q;
             // The three octets are a, zero and b. Binary values are written as plain text, as
             // "abc" is in ExactTexts, and XML has no way to hold a zero character, so the record
             // is refused and not cut short after a.
             qostest::addBinaryProperty(&q.q.property.binary_value, "key", std::string("a\0b", 3));
             return QosLibraryDataReaderQosToXML(&q.q, out);
         },
         "binary property(key) holds a zero octet, not written."},
    };
    for (const Row& r : rows) {
        DDS_CharSeq out;
        // The four octets are put in beforehand, without a terminator, so that the last check in
        // the loop can prove a failed write left the caller's sequence alone.
        qostest::setBytes(&out, "keep");
        log.clear();
        EXPECT_EQ(r.write(&out), -1) << r.name;
        // This stops the test before the next line would index an empty list. Only the first
        // record is compared, because the outer operation may add a general one after the specific
        // message.
        ASSERT_FALSE(log.records().empty()) << r.name;
        EXPECT_EQ(log.records()[0].text, r.message) << r.name;
        EXPECT_EQ(std::string(out._contiguousBuffer, out._length), "keep") << r.name;
    }
}

TEST(QNQosLibraryWrite, LibraryAndProfileFailures)
{
    LogCapture log;
    Repo repo;
    // The address is a marker that is compared but not dereferenced. Finding it unchanged shows
    // that a failed call does not touch the output pointer, not even to set it to null.
    char* text = reinterpret_cast<char*>(0x1);
    EXPECT_EQ(QosLibraryToXML(repo.r, "None", &text), -1);
    EXPECT_EQ(text, reinterpret_cast<char*>(0x1));
    qostest::expectRecords(log, {err("QoS library \"None\" not existed.")}, "unknown library");
    EXPECT_EQ(QosLibraryToXML(nullptr, "None", &text), -1);

    QosProfile* p = addProfile(repo.r, "L", "P");
    // Erasing takes the entry out of the map but does not release the profile, so its contents are
    // cleaned up and its memory freed separately, in that order. The library itself remains and is
    // written as an element without children.
    repo.r->m_qosLibrarys->find("L")->second->m_qosProfiles->erase(repo.r->m_qosLibrarys->find("L")->second->m_qosProfiles->find("P"));
    QosProfileCleanUp(p);
    QNDealloc(nullptr, p);
    EXPECT_EQ(writeLibrary(repo.r, "L"), "<qos_library name=\"L\"></qos_library>");

    log.clear();
    QNXMLElement* root = QNXMLNew("qos_profile");
    EXPECT_EQ(QosLibraryQosProfileToXMLElement(repo.r, "L", "Q", root), -1);
    qostest::expectRecords(log, {err("QoS profile \"Q\" not existed.")}, "unknown profile");
    // The profile is looked up before anything is added: on failure the caller's element has
    // neither children nor a name.
    EXPECT_EQ(root->child, nullptr);
    EXPECT_EQ(QNXMLAttr(root, "name"), nullptr);
    QNXMLFree(root);

    // A failing record stops the library text; nothing is handed out.
    QosProfile* bad = addProfile(repo.r, "L", "B");
    Defaulted<DDS_DataWriterQos> w;
    // The publish mode kinds used by the variants are 0 and 1, so 3 makes this record impossible
    // to write.
    w.q.publish_mode.kind = (DDS_PublishModeQosPolicyKind)3;
    put(bad, "w", w.q);
    text = reinterpret_cast<char*>(0x1);
    log.clear();
    EXPECT_EQ(QosLibraryToXML(repo.r, "L", &text), -1);
    EXPECT_EQ(text, reinterpret_cast<char*>(0x1));
    qostest::expectRecords(log, {err("txt of kind of publish_mode error")}, "failing record");
    DDS_CharSeq out;
    log.clear();
    // The same failure leaves two records here, because the operation that produces the text adds
    // its own message after that of the element writer. Writing the library logs the first one
    // alone.
    EXPECT_EQ(QosLibraryDataWriterQosToXML(&w.q, &out), -1);
    qostest::expectRecords(log, {err("txt of kind of publish_mode error"), err("Transfer DataWriterQos to XML element failed")},
                           "text operation");
    log.clear();
    // Null records are refused with -1, and the two calls together are expected to leave a single
    // log record.
    EXPECT_EQ(QosLibraryDataReaderQosToXMLElement(nullptr, nullptr), -1);
    EXPECT_EQ(QosLibraryDataWriterQosToXMLElement(nullptr, nullptr), -1);
    qostest::expectRecords(log, {err("invalid input DatareaderQos.")}, "null input");
}

}  // namespace
