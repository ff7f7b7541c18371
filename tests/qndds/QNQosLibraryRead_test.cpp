// Reading QoS policy and entity QoS elements: value forms, the policy
// vocabulary, octet data, sequences, failure chains and partial states.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QNQosLibrary.h"
#include "QosTestSupport.h"
#include "QosXmlBuilder.h"

namespace {

using qostest::Defaulted;
using qostest::err;
using qostest::LogCapture;
using qostest::qosDiff;
using qostest::Rec;
using qostest::warn;
using qosxml::Doc;
using qosxml::el;

TEST(QNQosLibraryRead, ValueForms)
{
    struct Case {
        const char* form;
        const char* text;
        int rc;
        long long value;  // the destination after the call (it starts at 77)
        std::vector<Rec> logs;
    };
    const Case cases[] = {
        {"boolean", "true", 0, 1, {}},
        {"boolean", "false", 0, 0, {}},
        {"boolean", "True", -1, 77, {err("Invalid boolean value: True")}},
        {"boolean", "1", -1, 77, {err("Invalid boolean value: 1")}},
        {"boolean", " true", -1, 77, {err("Invalid boolean value:  true")}},
        {"int32", "0x1F", 0, 31, {}},
        {"int32", "0X1F", -1, 77, {err("invalid character X in int32 value.")}},
        {"int32", "0x", -1, 77, {err("invalid character x in int32 value.")}},
        {"int32", "-1", -1, 77, {err("invalid character - in int32 value.")}},
        {"int32", "4294967295", 0, -1, {}},
        {"int32", "0xffffffff", 0, -1, {}},
        {"int32", "2147483648", 0, -2147483648LL, {}},
        {"int32", "4294967296", -1, 77, {err("int32 value out of range (4294967296).")}},
        {"int32", "0x100000000", -1, 77, {err("int32 value out of range (0x100000000).")}},
        {"int32", "", -1, 0, {}},
        {"int32", "LENGTH_UNLIMITED", -1, 77, {err("invalid character L in int32 value.")}},
        {"int32", " 5", -1, 77, {err("invalid character   in int32 value.")}},
        {"count", "LENGTH_UNLIMITED", 0, -1, {}},
        {"count", "12", 0, 12, {}},
        {"count", "", -1, 0, {err("error in nonNegativeInteger_UNLIMITED ().")}},
        {"count", "12a", -1, 77,
         {err("invalid character a in int32 value."), err("error in nonNegativeInteger_UNLIMITED (12a).")}},
        {"sec", "DURATION_INFINITY", 0, 2147483647, {}},
        {"sec", "DURATION_INFINITE_SEC", 0, 2147483647, {}},
        {"sec", "DURATION_ZERO_SEC", 0, 0, {}},
        {"sec", "DURATION_INFINITE_NSEC", -1, 77,
         {err("invalid character D in int32 value."), err("error in nonNegativeInteger_Duration (DURATION_INFINITE_NSEC).")}},
        {"sec", "3", 0, 3, {}},
        {"nanosec", "DURATION_INFINITY", 0, 4294967295LL, {}},
        {"nanosec", "DURATION_INFINITE_NSEC", 0, 4294967295LL, {}},
        {"nanosec", "DURATION_ZERO_NSEC", 0, 0, {}},
        {"nanosec", "2000000000", 0, 2000000000, {}},
        {"nanosec", "DURATION_INFINITE_SEC", -1, 77,
         {err("invalid character D in int32 value."), err("error in nonNegativeInteger_Duration (DURATION_INFINITE_SEC).")}},
    };
    LogCapture log;
    for (const Case& c : cases) {
        log.clear();
        const std::string form = c.form;
        long long got = 0;
        int rc = 0;
        if (form == "boolean") {
            DDS_Boolean b = 77;
            rc = QNStringToBoolean(c.text, &b);
            got = b;
        } else if (form == "int32" || form == "count" || form == "sec") {
            QN_INT32 v = 77;
            rc = form == "int32" ? QNStringToInt32(c.text, &v)
                                 : (form == "count" ? QNStringToInt32wUnlimited(c.text, &v) : QNStringToDurationSec(c.text, &v));
            got = v;
        } else {
            QN_UINT32 v = 77;
            rc = QNStringToDurationNanoSec(c.text, &v);
            got = v;
        }
        const std::string name = form + " '" + c.text + "'";
        EXPECT_EQ(rc, c.rc) << name;
        EXPECT_EQ(got, c.value) << name;
        qostest::expectRecords(log, c.logs, name);
    }
}

TEST(QNQosLibraryRead, EnumeratorsWithAndWithoutPrefix)
{
    LogCapture log;
    // Through a policy element: both forms read, another text fails.
    struct Row {
        const char* xml;
        int rc;
        std::vector<Rec> logs;
    };
    const Row rows[] = {
        {"<reliability><kind>RELIABLE_RELIABILITY_QOS</kind></reliability>", 0, {}},
        {"<reliability><kind>DDS_RELIABLE_RELIABILITY_QOS</kind></reliability>", 0, {}},
        {"<reliability><kind>reliable</kind></reliability>", -1,
         {err("error in ReliabilityQosPolicyKind (reliable)."), err("line[1] error in <kind>.")}},
    };
    for (const Row& r : rows) {
        log.clear();
        Doc doc(r.xml);
        DDS_ReliabilityQosPolicy p = {DDS_BEST_EFFORT_RELIABILITY_QOS, {0, 0}};
        EXPECT_EQ(ReliabilityQosPolicyFromXMLElement(&p, doc.root), r.rc) << r.xml;
        if (r.rc == 0) {
            EXPECT_EQ(p.kind, DDS_RELIABLE_RELIABILITY_QOS) << r.xml;
        }
        qostest::expectRecords(log, r.logs, r.xml);
    }

    struct Enum {
        const char* text;
        std::function<QN_INT32(const char*, int*)> parse;
        int value;
        const char* message;  // null: accepted
    };
#define PARSER(fn, T) [](const char* t, int* out) { T k{}; const QN_INT32 rc = fn(t, &k); *out = (int)k; return rc; }
    const Enum enums[] = {
        {"VOLATILE_DURABILITY_QOS", PARSER(DurabilityQosPolicyKindFromString, DDS_DurabilityQosPolicyKind), 0, nullptr},
        {"DDS_PERSISTENT_DURABILITY_QOS", PARSER(DurabilityQosPolicyKindFromString, DDS_DurabilityQosPolicyKind), 3, nullptr},
        {"durable", PARSER(DurabilityQosPolicyKindFromString, DDS_DurabilityQosPolicyKind), 0,
         "error in DurabilityQosPolicyKind (durable)."},
        {"KEEP_ALL_HISTORY_QOS", PARSER(HistoryQosPolicyKindFromString, DDS_HistoryQosPolicyKind), 1, nullptr},
        {"x", PARSER(HistoryQosPolicyKindFromString, DDS_HistoryQosPolicyKind), 0, "error in HistoryQosPolicyKind (x)."},
        {"BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS",
         PARSER(DestinationOrderQosPolicyKindFromString, DDS_DestinationOrderQosPolicyKind), 1, nullptr},
        {"x", PARSER(DestinationOrderQosPolicyKindFromString, DDS_DestinationOrderQosPolicyKind), 0,
         "error in DestinationOrderQosPolicyKind (x)."},
        {"DDS_MANUAL_BY_PARTICIPANT_LIVELINESS_QOS", PARSER(LivelinessQosPolicyKindFromString, DDS_LivelinessQosPolicyKind),
         1, nullptr},
        {"x", PARSER(LivelinessQosPolicyKindFromString, DDS_LivelinessQosPolicyKind), 0,
         "error in LivelinessQosPolicyKind (x)."},
        {"EXCLUSIVE_OWNERSHIP_QOS", PARSER(OwnershipQosPolicyKindFromString, DDS_OwnershipQosPolicyKind), 1, nullptr},
        {"x", PARSER(OwnershipQosPolicyKindFromString, DDS_OwnershipQosPolicyKind), 0, "error in OwnershipQosPolicyKind (x)."},
        {"TOPIC_PRESENTATION_QOS",
         PARSER(PresentationQosPolicyAccessScopeKindFromString, DDS_PresentationQosPolicyAccessScopeKind), 1, nullptr},
        {"x", PARSER(PresentationQosPolicyAccessScopeKindFromString, DDS_PresentationQosPolicyAccessScopeKind), 0,
         "error in PresentationQosPolicyAccessScopeKind (x)."},
        {"ASYNCHRONOUS_PUBLISH_MODE_QOS", PARSER(PublishModeQosPolicyKindFromString, DDS_PublishModeQosPolicyKind), 1,
         nullptr},
        {"x", PARSER(PublishModeQosPolicyKindFromString, DDS_PublishModeQosPolicyKind), 0,
         "error in PublishModeQosPolicyKind (x)."},
        {"DDS_DISALLOW_TYPE_COERCION", PARSER(TypeConsistencyKindFromString, DDS_TypeConsistencyKind), 0, nullptr},
        {"ALLOW_TYPE_COERCION", PARSER(TypeConsistencyKindFromString, DDS_TypeConsistencyKind), 1, nullptr},
        {"x", PARSER(TypeConsistencyKindFromString, DDS_TypeConsistencyKind), 0, "error in TypeConsistencyKind (x)."},
        {"THREAD_PER_PORT", PARSER(ReceiverThreadKindFromString, DDS_ReceiverThreadKind), 0, nullptr},
        {"x", PARSER(ReceiverThreadKindFromString, DDS_ReceiverThreadKind), 0,
         "error in DDS_ReceiverThreadConfigQosPolicy (x)."},
        {"DISPOSED_THEN_ALIVE_INSTANCE_REPLACEMENT",
         PARSER(DataWriterResourceLimitsInstanceReplacementKindFromString,
                DDS_DataWriterResourceLimitsInstanceReplacementKind),
         4, nullptr},
        {"x",
         PARSER(DataWriterResourceLimitsInstanceReplacementKindFromString,
                DDS_DataWriterResourceLimitsInstanceReplacementKind),
         0, "error in DataWriterResourceLimitsInstanceReplacementKind (x)."},
    };
#undef PARSER
    for (const Enum& e : enums) {
        log.clear();
        int v = 0;
        const QN_INT32 rc = e.parse(e.text, &v);
        EXPECT_EQ(rc, e.message == nullptr ? 0 : -1) << e.text;
        EXPECT_EQ(v, e.value) << e.text;
        qostest::expectRecords(log, e.message == nullptr ? std::vector<Rec>{} : std::vector<Rec>{err(e.message)}, e.text);
    }
}

// Every entity element with every child set off its default reads into a
// default record exactly the values of the non-default filling; fields that
// no element sets keep the default.
TEST(QNQosLibraryRead, EveryPolicyChildReadsIntoItsField)
{
    LogCapture log;
    auto check = [&log](const std::string& xml, auto& got, auto& expected,
                        QN_INT32 (*read)(std::remove_reference_t<decltype(got)>*, QNXMLElement*)) {
        log.clear();
        Doc doc(xml);
        ASSERT_EQ(doc.error(), "") << xml;
        EXPECT_EQ(read(&got, doc.root), 0) << doc.root->name;
        EXPECT_EQ(qosDiff(got, expected), "") << doc.root->name;
        EXPECT_TRUE(log.records().empty()) << qostest::show(log.records());
    };
    {
        Defaulted<DDS_DataWriterQos> got, expected(1);
        expected.q.writer_data_lifecycle.autopurge_unregistered_instance_delay = INFINITE_DURATION;
        expected.q.writer_data_lifecycle.autopurge_disposed_instance_delay = INFINITE_DURATION;
        check(qosxml::writer(1), got.q, expected.q, DataWriterQosFromXMLElement);
    }
    {
        Defaulted<DDS_DataReaderQos> got, expected(1);
        expected.q.breakpoint_resume = 0;
        check(qosxml::reader(1), got.q, expected.q, DataReaderQosFromXMLElement);
    }
    {
        Defaulted<DDS_TopicQos> got, expected(1);
        check(qosxml::topic(1), got.q, expected.q, TopicQosFromXMLElement);
    }
    {
        Defaulted<DDS_PublisherQos> got, expected(1);
        check(qosxml::publisher(1), got.q, expected.q, PublisherQosFromXMLElement);
    }
    {
        Defaulted<DDS_SubscriberQos> got, expected(1);
        check(qosxml::subscriber(1), got.q, expected.q, SubscriberQosFromXMLElement);
    }
    {
        Defaulted<DDS_DomainParticipantQos> got, expected(1);
        check(qosxml::participant(1), got.q, expected.q, DomainParticipantQosFromXMLElement);
    }
    {
        Defaulted<DDS_DomainParticipantFactoryQos> got, expected(1);
        check(qosxml::factory(1), got.q, expected.q, DomainParticipantFactoryQosFromXMLElement);
    }
}

// One row: a snippet read by a policy or entity reader into a default
// record, the result, the exact log records and a check of the record.
struct Row {
    const char* name;
    std::string xml;
    int rc;
    std::vector<Rec> logs;
    std::function<int(QNXMLElement*)> run;  // reads and checks; returns the reader's result
};

void runRows(const std::vector<Row>& rows)
{
    LogCapture log;
    for (const Row& r : rows) {
        Doc doc(r.xml);
        ASSERT_EQ(doc.error(), "") << r.name;
        log.clear();
        EXPECT_EQ(r.run(doc.root), r.rc) << r.name;
        qostest::expectRecords(log, r.logs, r.name);
    }
}

struct NoCheck {
    template <class X>
    void operator()(const X&) const
    {
    }
};

// Runs a reader on a default record of T and then a check of the record.
template <class T, class Read, class Expect = NoCheck>
std::function<int(QNXMLElement*)> on(Read read, Expect expect = Expect())
{
    return [read, expect](QNXMLElement* e) {
        Defaulted<T> q;
        const int rc = read(&q.q, e);
        expect(q.q);
        return rc;
    };
}

// The same for one policy of a writer or participant record.
template <class Rec, class P, class Expect = NoCheck>
std::function<int(QNXMLElement*)> onMember(P Rec::*member, QN_INT32 (*read)(P*, QNXMLElement*), Expect expect = Expect())
{
    return [member, read, expect](QNXMLElement* e) {
        Defaulted<Rec> r;
        const int rc = read(&(r.q.*member), e);
        expect(r.q.*member);
        return rc;
    };
}

template <class P, class Expect = NoCheck>
std::function<int(QNXMLElement*)> onWriter(P DDS_DataWriterQos::*member, QN_INT32 (*read)(P*, QNXMLElement*),
                                           Expect expect = Expect())
{
    return onMember<DDS_DataWriterQos>(member, read, expect);
}

template <class P, class Expect = NoCheck>
std::function<int(QNXMLElement*)> onParticipant(P DDS_DomainParticipantQos::*member, QN_INT32 (*read)(P*, QNXMLElement*),
                                                Expect expect = Expect())
{
    return onMember<DDS_DomainParticipantQos>(member, read, expect);
}

std::string bytesOf(const DDS_CharSeq& s)
{
    return std::string(s._contiguousBuffer != nullptr ? s._contiguousBuffer : "", s._length);
}

TEST(QNQosLibraryRead, PolicyElementEdges)
{
    using W = DDS_DataWriterQos;
    using R = DDS_DataReaderQos;
    using P = DDS_DomainParticipantQos;
    const std::string tooMany = " should maxOccurs is 1.";
    runRows({
        {"unknown child warns and goes on", "<reliability><foo/><kind>RELIABLE_RELIABILITY_QOS</kind></reliability>", 0,
         {warn("line[1] ignore unknown tag <foo> in <reliability>")},
         onWriter(&W::reliability, ReliabilityQosPolicyFromXMLElement,
                  [](const DDS_ReliabilityQosPolicy& p) { EXPECT_EQ(p.kind, DDS_RELIABLE_RELIABILITY_QOS); })},
        {"duration with another child fails", "<deadline><period><msec>1</msec></period></deadline>", -1,
         {err("ignore [1]ignore ignore unknown tag <msec> in <period>"), err("line[1] error in <period>.")},
         onWriter(&W::deadline, DeadlineQosPolicyFromXMLElement)},
        {"two periods", "<deadline><period/><period/></deadline>", -1,
         {err("line[1] too many <period>" + tooMany), err("line[1] error in <period>."), err("line[1] error in <period>.")},
         onWriter(&W::deadline, DeadlineQosPolicyFromXMLElement)},
        {"sec only keeps nanosec", "<deadline><period><sec>DURATION_INFINITY</sec></period></deadline>", 0, {},
         onWriter(&W::deadline, DeadlineQosPolicyFromXMLElement, [](const DDS_DeadlineQosPolicy& p) {
             EXPECT_EQ(p.period.sec, 2147483647);
             EXPECT_EQ(p.period.nanosec, 4294967295u);
         })},
        {"nanosec word in sec", "<lifespan><duration><sec>DURATION_INFINITE_NSEC</sec></duration></lifespan>", -1,
         {err("invalid character D in int32 value."),
          err("error in nonNegativeInteger_Duration (DURATION_INFINITE_NSEC)."), err("line[1] error in <sec>."),
          err("line[1] error in <duration>.")},
         onWriter(&W::lifespan, LifespanQosPolicyFromXMLElement)},
        {"two max_samples", "<resource_limits><max_samples>1</max_samples><max_samples>2</max_samples></resource_limits>",
         -1, {err("line[1] too many <max_samples>" + tooMany), err("line[1] error in <max_samples>.")},
         onWriter(&W::resource_limits, ResourceLimitsQosPolicyFromXMLElement)},
        {"empty count", "<resource_limits><max_samples></max_samples></resource_limits>", -1,
         {err("error in nonNegativeInteger_UNLIMITED ()."), err("line[1] error in <max_samples>.")},
         onWriter(&W::resource_limits, ResourceLimitsQosPolicyFromXMLElement,
                  [](const DDS_ResourceLimitsQosPolicy& p) { EXPECT_EQ(p.max_samples, 0); })},
        {"count not a leaf", "<history><depth><x/></depth></history>", -1,
         {err("line[1] <depth> not a leaf node."), err("line[1] error in <depth>.")},
         onWriter(&W::history, HistoryQosPolicyFromXMLElement)},
        {"repeated unchecked child reads the first",
         "<reader_data_lifecycle><purge_instance_with_not_read_samples>false</purge_instance_with_not_read_samples>"
         "<purge_instance_with_not_read_samples>true</purge_instance_with_not_read_samples></reader_data_lifecycle>",
         0, {},
         on<R>([](R* q, QNXMLElement* e) { return ReaderDataLifecycleQosPolicyFromXMLElement(&q->reader_data_lifecycle, e); },
               [](const R& q) { EXPECT_EQ(q.reader_data_lifecycle.purge_instance_with_not_read_samples, 0); })},
        {"enable_raw_transfer any text", "<message_mode><enable_raw_transfer>x y</enable_raw_transfer></message_mode>", 0,
         {}, onWriter(&W::message_mode, DataWriterMessageModeQosPolicyFromXMLElement)},
        {"two enable_raw_transfer",
         "<message_mode><enable_raw_transfer/><enable_raw_transfer/></message_mode>", -1,
         {err("line[1] too many <enable_raw_transfer>" + tooMany), err("line[1] error in <enable_raw_transfer>.")},
         onWriter(&W::message_mode, DataWriterMessageModeQosPolicyFromXMLElement)},
        {"send_peroid read, send_period skipped",
         "<message_staticstics_info_config>" + qosxml::dur("send_peroid", "7", "8") + qosxml::dur("send_period", "9", "9") +
             "</message_staticstics_info_config>",
         0, {warn("line[1] ignore unknown tag <send_period> in <message_staticstics_info_config>")},
         onParticipant(&P::message_staticstics_info_config, DDSMsgStatisticsInfoQosPolicyFromXMLElement,
                       [](const DDS_MsgStatisticsInfoQosPolicy& p) {
                           EXPECT_EQ(p.send_period.sec, 7);
                           EXPECT_EQ(p.send_period.nanosec, 8u);
                       })},
        {"receive_buffer_length top bit", "<receiver_thread_config><receive_buffer_length>0x80000000</receive_buffer_length>"
                                          "</receiver_thread_config>",
         -1, {err("line[1] error in <receive_buffer_length>.")},
         onParticipant(&P::receiver_thread_config, ReceiverThreadConfigQosPolicyFromXMLElement)},
        {"receive_buffer_length unlimited is not an integer",
         "<receiver_thread_config><receive_buffer_length>LENGTH_UNLIMITED</receive_buffer_length></receiver_thread_config>",
         -1, {err("invalid character L in int32 value."), err("line[1] error in <receive_buffer_length>.")},
         onParticipant(&P::receiver_thread_config, ReceiverThreadConfigQosPolicyFromXMLElement)},
        {"receive_buffer_length 0", "<receiver_thread_config><receive_buffer_length>0</receive_buffer_length>"
                                    "<kind>THREAD_PER_PORT</kind></receiver_thread_config>",
         0, {},
         onParticipant(&P::receiver_thread_config, ReceiverThreadConfigQosPolicyFromXMLElement,
                       [](const DDS_ReceiverThreadConfigQosPolicy& p) { EXPECT_EQ(p.kind, DDS_THREAD_PER_PORT); })},
        {"masks keep the 32-bit pattern",
         "<thread_core_affinity><timer_thread_affinity_mask>LENGTH_UNLIMITED</timer_thread_affinity_mask>"
         "<async_send_thread_affinity_mask>0xfffffffe</async_send_thread_affinity_mask></thread_core_affinity>",
         0, {},
         onParticipant(&P::thread_core_affinity, ThreadCoreAffinityQosPolicyFromXMLElement,
                       [](const DDS_ThreadCoreAffinityQosPolicy& p) {
                           EXPECT_EQ(p.timer_thread_affinity_mask, 0xffffffffu);
                           EXPECT_EQ(p.async_send_thread_affinity_mask, 0xfffffffeu);
                       })},
        {"mask item unlimited fails",
         "<thread_core_affinity><tcp_receive_thread_affinity_masks><element>LENGTH_UNLIMITED</element>"
         "</tcp_receive_thread_affinity_masks></thread_core_affinity>",
         -1,
         {err("invalid character L in int32 value."), err("line[1] error in <element>."),
          err("line[1] error in <tcp_receive_thread_affinity_masks>.")},
         onParticipant(&P::thread_core_affinity, ThreadCoreAffinityQosPolicyFromXMLElement)},
        {"quality batch unlimited fails", "<quality_evaluation><batch>LENGTH_UNLIMITED</batch></quality_evaluation>", -1,
         {err("invalid character L in int32 value."), err("line[1] error in <batch>.")},
         on<R>([](R* q, QNXMLElement* e) { return QualityEvaluationQosPolicyFromXMLElement(&q->quality_evaluation, e); })},
        {"gateway kind needs the prefix", "<gateway><kind>NO_FORWARD_GATEWAY_QOS</kind></gateway>", -1,
         {err("error in GatewayQosPolicyKind (NO_FORWARD_GATEWAY_QOS).")},
         onParticipant(&P::gateway, GatewayQosPolicyFromXMLElement)},
        {"log backup kinds", "<dds_log><file_backup_kind>DDS_LOG_BACKUP_NOTUSED_QOS</file_backup_kind></dds_log>", 0, {},
         on<DDS_DomainParticipantFactoryQos>(
             [](DDS_DomainParticipantFactoryQos* q, QNXMLElement* e) { return DDSLogQosPolicyFromXMLElement(&q->dds_log, e); })},
        {"log backup unknown logs its kind only", "<dds_log><file_backup_kind>ROTATE</file_backup_kind></dds_log>", -1,
         {err("error in DDS_LogBackupKind (ROTATE).")},
         on<DDS_DomainParticipantFactoryQos>(
             [](DDS_DomainParticipantFactoryQos* q, QNXMLElement* e) { return DDSLogQosPolicyFromXMLElement(&q->dds_log, e); })},
        {"log file texts keep a zero byte", "<dds_log><file_name>abc</file_name><file_backup_kind>LOG_BACKUP_EXIST_FILE</file_backup_kind>"
                                            "</dds_log>",
         0, {},
         on<DDS_DomainParticipantFactoryQos>(
             [](DDS_DomainParticipantFactoryQos* q, QNXMLElement* e) { return DDSLogQosPolicyFromXMLElement(&q->dds_log, e); },
             [](const DDS_DomainParticipantFactoryQos& q) {
                 EXPECT_EQ(bytesOf(q.dds_log.file_name), std::string("abc\0", 4));
                 EXPECT_EQ(q.dds_log.file_backup_kind, DDS_LOG_BACKUP_EXIST_FILE);
             })},
    });
}

TEST(QNQosLibraryRead, OctetData)
{
    using W = DDS_DataWriterQos;
    auto data = [](const std::string& expected) {
        return onWriter(&W::user_data, UserDataQosPolicyFromXMLElement, [expected](const DDS_UserDataQosPolicy& p) {
            EXPECT_EQ(bytesOf(p.value), expected);
        });
    };
    auto list = [](const char* count, const std::string& itemsXml) {
        return std::string("<user_data><value sequenceMaxLength=\"") + count + "\">" + itemsXml + "</value></user_data>";
    };
    const std::string failed = "line[1] error in <user_data>, failed to parse value.";
    runRows({
        {"text gives its bytes and a zero", "<user_data><value>abc</value></user_data>", 0, {}, data(std::string("abc\0", 4))},
        {"byte list", list("3", "<element>0x41</element><element>-1</element><element>7</element>"), 0, {},
         data("\x41\xff\x07")},
        {"count 2 reads two items", list("2", "<element>1</element><element>2</element><element>x</element>"), 0, {},
         data("\x01\x02")},
        {"count 0 reads nothing", list("0", "<element>x</element>"), 0, {}, data("")},
        {"count beyond the items", list("4", "<element>1</element><element>2</element><element>3</element>"), -1,
         {err(failed)}, data("")},
        {"huge count fails before sizing", list("4000000000", "<element>1</element>"), -1, {err(failed)}, data("")},
        {"0x80 out of range keeps the length", list("3", "<element>0x41</element><element>0x80</element><element>1</element>"),
         -1, {err(failed)},
         onWriter(&W::user_data, UserDataQosPolicyFromXMLElement,
                  [](const DDS_UserDataQosPolicy& p) { EXPECT_EQ(p.value._length, 3u); })},
        {"128 out of range", list("1", "<element>128</element>"), -1, {err(failed)},
         onWriter(&W::user_data, UserDataQosPolicyFromXMLElement,
                  [](const DDS_UserDataQosPolicy& p) { EXPECT_EQ(p.value._length, 1u); })},
        {"item of another name", list("1", "<byte>1</byte>"), -1, {err(failed)}, data("")},
        {"count not a number", list("x", ""), -1, {err(failed)}, data("")},
        {"other child name", "<user_data><val>abc</val></user_data>", -1,
         {warn("line[1] unknown tag <val> in <user_data>")}, data("")},
        {"no child keeps the data", "<user_data/>", 0, {}, data("")},
        {"two values", "<user_data><value>a</value><value>b</value></user_data>", -1, {err("line[1] error in <value>.")},
         data("")},
    });
}

TEST(QNQosLibraryRead, Sequences)
{
    using W = DDS_DataWriterQos;
    auto addresses = [](std::vector<std::string> expected) {
        return onWriter(&W::receive_addresses, TransportConfigQosPolicyFromXMLElement,
                        [expected](const DDS_TransportConfigQosPolicy& p) {
                            ASSERT_EQ(p.addresses._length, expected.size());
                            for (size_t i = 0; i < expected.size(); ++i) {
                                EXPECT_EQ(qostest::text(p.addresses, (DDS_ULong)i), expected[i]);
                            }
                        });
    };
    // A writer whose property list already holds one item, as from a base profile.
    auto property = [](size_t expectedLength, std::function<void(const DDS_PropertySeq&)> more = nullptr) {
        return [expectedLength, more](QNXMLElement* e) {
            Defaulted<W> w;
            qostest::addProperty(&w.q.property.value, "base", "1", false);
            const int rc = PropertyQosPolicyFromXMLElement(&w.q.property, e);
            EXPECT_EQ(w.q.property.value._length, expectedLength);
            if (more) {
                more(w.q.property.value);
            }
            return rc;
        };
    };
    const std::string item = "<element><name>n</name><value>v</value></element>";
    runRows({
        {"two items replace the list",
         "<receive_addresses><addresses><element>a</element><element>b</element></addresses></receive_addresses>", 0, {},
         addresses({"a", "b"})},
        {"empty text item", "<receive_addresses><addresses><element/></addresses></receive_addresses>", 0, {},
         addresses({""})},
        {"other name before the items is skipped",
         "<receive_addresses><addresses><note/><element>a</element></addresses></receive_addresses>", 0,
         {warn("line[1] ignore unknown tag <note> in <addresses>")}, addresses({"a"})},
        {"other name after the first item fails",
         "<receive_addresses><addresses><element>a</element><note/><element>b</element></addresses></receive_addresses>", -1,
         {err("line[1] unknown tag <note>."), err("line[1] error in <addresses>.")}, addresses({})},
        {"item not a leaf", "<receive_addresses><addresses><element><x/></element></addresses></receive_addresses>", -1,
         {err("line[1] <element> should be a leaf element."), err("line[1] error in <element>."),
          err("line[1] error in <addresses>.")},
         addresses({})},
        {"property appended after the base", "<property><value>" + item + "</value></property>", 0, {},
         property(2, [](const DDS_PropertySeq& s) {
             EXPECT_STREQ(s._contiguousBuffer[1].name, "n");
             EXPECT_STREQ(s._contiguousBuffer[1].value, "v");
             EXPECT_EQ(s._contiguousBuffer[1].propagate, 0);
         })},
        {"property list with another child is emptied", "<property><value><x/>" + item + "</value></property>", -1,
         {warn("line[1] ignore unknown tag <x> in <value>"), err("line[1] error in <value>.")}, property(0)},
        {"property item followed by another name", "<property><value>" + item + "<x/></value></property>", -1,
         {err("line[1] unknown tag <x>."), err("line[1] error in <value>.")}, property(0)},
        {"failing item empties the list",
         "<property><value><element><name>n</name><propagate>yes</propagate></element></value></property>", -1,
         {err("Invalid boolean value: yes"), err("line[1] error in <propagate>."), err("line[1] unknown tag <nil>."),
          err("line[1] error in <value>.")},
         property(0)},
        {"unknown item child keeps the name",
         "<property><value><element><name>n</name><color>red</color></element></value></property>", 0,
         {warn("line[1] ignore unknown tag <color> in <element>")},
         property(2, [](const DDS_PropertySeq& s) { EXPECT_STREQ(s._contiguousBuffer[1].name, "n"); })},
        {"binary value without a zero",
         "<property><binary_value><element><name>b</name><value>xyz</value><propagate>true</propagate></element>"
         "</binary_value></property>",
         0, {},
         [](QNXMLElement* e) {
             Defaulted<W> w;
             const int rc = PropertyQosPolicyFromXMLElement(&w.q.property, e);
             const DDS_BinaryPropertySeq& s = w.q.property.binary_value;
             EXPECT_EQ(s._length, 1u);
             if (s._length == 1) {
                 EXPECT_STREQ(s._contiguousBuffer[0].name, "b");
                 EXPECT_EQ(s._contiguousBuffer[0].value._length, 3u);
                 EXPECT_EQ(s._contiguousBuffer[0].propagate, 1);
             }
             return rc;
         }},
    });
}

TEST(QNQosLibraryRead, EntityElementEdges)
{
    using W = DDS_DataWriterQos;
    using R = DDS_DataReaderQos;
    using P = DDS_DomainParticipantQos;
    using F = DDS_DomainParticipantFactoryQos;
    using T = DDS_TopicQos;
    const std::string tooMany = " should maxOccurs is 1.";
    const std::string gateway = el("gateway", el("kind", "DDS_NO_FORWARD_GATEWAY_QOS"));
    runRows({
        {"no children", "<datawriter_qos/>", 0, {},
         on<W>(DataWriterQosFromXMLElement, [](const W& q) {
             Defaulted<W> d;
             EXPECT_EQ(qosDiff(q, d.q), "");
         })},
        {"two reliability read the first and warn",
         "<datawriter_qos><reliability><kind>BEST_EFFORT_RELIABILITY_QOS</kind></reliability>"
         "<reliability><kind>RELIABLE_RELIABILITY_QOS</kind></reliability></datawriter_qos>",
         0, {warn("line[1] ignore repeated <reliability> in <datawriter_qos>")},
         on<W>(DataWriterQosFromXMLElement,
               [](const W& q) { EXPECT_EQ(q.reliability.kind, DDS_BEST_EFFORT_RELIABILITY_QOS); })},
        {"two gateways", "<participant_qos>" + gateway + gateway + "</participant_qos>", -1,
         {err("line[1] too many <gateway>" + tooMany), err("line[1] error in <gateway>.")},
         on<P>(DomainParticipantQosFromXMLElement)},
        {"bad gateway kind", "<participant_qos>" + el("gateway", el("kind", "FORWARD")) + "</participant_qos>", -1,
         {err("error in GatewayQosPolicyKind (FORWARD)."), err("line[1] error in <gateway>.")},
         on<P>(DomainParticipantQosFromXMLElement)},
        {"time_based_filter in a writer is skipped",
         "<datawriter_qos>" + qosxml::el("time_based_filter", qosxml::dur("minimum_separation", "1", "0")) +
             "</datawriter_qos>",
         0, {warn("line[1] ignore unknown tag <time_based_filter> in <datawriter_qos>")},
         on<W>(DataWriterQosFromXMLElement)},
        {"inconsistent reader after every policy stored",
         "<datareader_qos>" + qosxml::el("deadline", qosxml::dur("period", "1", "0")) +
             qosxml::el("time_based_filter", qosxml::dur("minimum_separation", "2", "0")) + "</datareader_qos>",
         -1,
         {err("DataReaderQos.deadline(1 0) & DataReaderQos.time_based_filter(2 0)not consistent request "
              "deadline.period >= time_based_filter.minimun_sepatation"),
          err("line[1] logic error in <datareader_qos> (datareader_qos).")},
         on<R>(DataReaderQosFromXMLElement, [](const R& q) {
             EXPECT_EQ(q.deadline.period.sec, 1);
             EXPECT_EQ(q.time_based_filter.minimum_separation.sec, 2);
         })},
        {"min_dma_copy_size unlimited", "<participantfactory_qos><min_dma_copy_size>LENGTH_UNLIMITED</min_dma_copy_size>"
                                        "</participantfactory_qos>",
         0, {}, on<F>(DomainParticipantFactoryQosFromXMLElement, [](const F& q) { EXPECT_EQ(q.min_dma_copy_size, 4294967295u); })},
        {"two min_dma_copy_size",
         "<participantfactory_qos><min_dma_copy_size>1</min_dma_copy_size><min_dma_copy_size>2</min_dma_copy_size>"
         "</participantfactory_qos>",
         -1, {err("line[1] too many <min_dma_copy_size>" + tooMany), err("line[1] error in <min_dma_copy_size>.")},
         on<F>(DomainParticipantFactoryQosFromXMLElement)},
        {"two factory properties", "<participantfactory_qos><property/><property/></participantfactory_qos>", -1,
         {err("line[1] too many <property>" + tooMany), err("line[1] error in <property>.")},
         on<F>(DomainParticipantFactoryQosFromXMLElement)},
        {"little endian", "<participant_qos><rtps_message_little_endian>false</rtps_message_little_endian></participant_qos>",
         0, {}, on<P>(DomainParticipantQosFromXMLElement, [](const P& q) { EXPECT_EQ(q.rtps_message_little_endian, 0); })},
        {"failing child in the middle of a topic",
         "<topic_qos>" + el("history", el("depth", "4")) + el("lifespan", el("duration", el("sec", "x"))) +
             el("transport_priority", el("value", "9")) + "</topic_qos>",
         -1,
         {err("invalid character x in int32 value."), err("error in nonNegativeInteger_Duration (x)."),
          err("line[1] error in <sec>."), err("line[1] error in <duration>."), err("line[1] error in <lifespan>.")},
         on<T>(TopicQosFromXMLElement, [](const T& q) {
             EXPECT_EQ(q.history.depth, 4);
             EXPECT_EQ(q.transport_priority.value, 128);
         })},
    });
}

// Every policy element with a child it does not know: a warning and the
// read goes on, except octet data, which fails.
TEST(QNQosLibraryRead, EveryPolicyElementSkipsAnUnknownChild)
{
    using W = DDS_DataWriterQos;
    using R = DDS_DataReaderQos;
    using T = DDS_TopicQos;
    using P = DDS_DomainParticipantQos;
    using F = DDS_DomainParticipantFactoryQos;
    using Pub = DDS_PublisherQos;
    struct Policy {
        const char* element;
        std::function<int(QNXMLElement*)> read;
    };
    const std::vector<Policy> policies = {
        {"durability", onWriter(&W::durability, DurabilityQosPolicyFromXMLElement)},
        {"durability_service", onWriter(&W::durability_service, DurabilityServiceQosPolicyFromXMLElement)},
        {"deadline", onWriter(&W::deadline, DeadlineQosPolicyFromXMLElement)},
        {"latency_budget", onWriter(&W::latency_budget, LatencyBudgetQosPolicyFromXMLElement)},
        {"liveliness", onWriter(&W::liveliness, LivelinessQosPolicyFromXMLElement)},
        {"reliability", onWriter(&W::reliability, ReliabilityQosPolicyFromXMLElement)},
        {"destination_order", onWriter(&W::destination_order, DestinationOrderQosPolicyFromXMLElement)},
        {"history", onWriter(&W::history, HistoryQosPolicyFromXMLElement)},
        {"resource_limits", onWriter(&W::resource_limits, ResourceLimitsQosPolicyFromXMLElement)},
        {"transport_priority", onWriter(&W::transport_priority, TransportPriorityQosPolicyFromXMLElement)},
        {"lifespan", onWriter(&W::lifespan, LifespanQosPolicyFromXMLElement)},
        {"ownership", onWriter(&W::ownership, OwnershipQosPolicyFromXMLElement)},
        {"ownership_strength", onWriter(&W::ownership_strength, OwnershipStrengthQosPolicyFromXMLElement)},
        {"writer_data_lifecycle", onWriter(&W::writer_data_lifecycle, WriterDataLifecycleQosPolicyFromXMLElement)},
        {"batch", onWriter(&W::batch, BatchQosPolicyFromXMLElement)},
        {"publish_mode", onWriter(&W::publish_mode, PublishModeQosPolicyFromXMLElement)},
        {"protocol", onWriter(&W::protocol, DataWriterProtocolQosPolicyFromXMLElement)},
        {"rtps_reliable_writer",
         [](QNXMLElement* e) {
             Defaulted<W> w;
             return RtpsReliableWriterProtocolFromXMLElement(&w.q.protocol.rtps_reliable_writer, e);
         }},
        {"writer_resource_limits",
         onWriter(&W::writer_resource_limits, DataWriterResourceLimitsQosPolicyFromXMLElement)},
        {"message_mode", onWriter(&W::message_mode, DataWriterMessageModeQosPolicyFromXMLElement)},
        {"receive_addresses", onWriter(&W::receive_addresses, TransportConfigQosPolicyFromXMLElement)},
        {"property", onWriter(&W::property, PropertyQosPolicyFromXMLElement)},
        {"time_based_filter", onMember<R>(&R::time_based_filter, TimeBasedFilterQosPolicyFromXMLElement)},
        {"reader_data_lifecycle", onMember<R>(&R::reader_data_lifecycle, ReaderDataLifecycleQosPolicyFromXMLElement)},
        {"type_compatibility", onMember<R>(&R::type_compatibility, TypeConsistencyEnforcementQosPolicyFromXMLElement)},
        {"quality_evaluation", onMember<R>(&R::quality_evaluation, QualityEvaluationQosPolicyFromXMLElement)},
        {"partition", onMember<Pub>(&Pub::partition, PartitionQosPolicyFromXMLElement)},
        {"entity_factory", onMember<Pub>(&Pub::entity_factory, EntityFactoryQosPolicyFromXMLElement)},
        {"presentation", onMember<Pub>(&Pub::presentation, PresentationQosPolicyFromXMLElement)},
        {"asynchronous_publisher", onMember<Pub>(&Pub::asynchronous_publisher, AsynchronousPublisherQosFromXMLElement)},
        {"dds_log", onMember<F>(&F::dds_log, DDSLogQosPolicyFromXMLElement)},
        {"qos_profile", onMember<F>(&F::qos_profile, QosProfileQosPolicyFromXMLElement)},
        {"receiver_thread_config", onParticipant(&P::receiver_thread_config, ReceiverThreadConfigQosPolicyFromXMLElement)},
        {"thread_core_affinity", onParticipant(&P::thread_core_affinity, ThreadCoreAffinityQosPolicyFromXMLElement)},
        {"discovery_config", onParticipant(&P::discovery_config, DiscoveryConfigQosPolicyFromXMLElement)},
        {"message_staticstics_info_config",
         onParticipant(&P::message_staticstics_info_config, DDSMsgStatisticsInfoQosPolicyFromXMLElement)},
        {"gateway", onParticipant(&P::gateway, GatewayQosPolicyFromXMLElement)},
    };
    std::vector<Row> rows;
    for (const Policy& p : policies) {
        const std::string name = p.element;
        rows.push_back({p.element, "<" + name + "><zzz>1</zzz></" + name + ">", 0,
                        {warn("line[1] ignore unknown tag <zzz> in <" + name + ">")}, p.read});
    }
    const Policy data[] = {
        {"user_data", onWriter(&W::user_data, UserDataQosPolicyFromXMLElement)},
        {"topic_data", onMember<T>(&T::topic_data, TopicDataQosPolicyFromXMLElement)},
        {"group_data", onMember<Pub>(&Pub::group_data, GroupDataQosPolicyFromXMLElement)},
    };
    for (const Policy& p : data) {
        const std::string name = p.element;
        rows.push_back({p.element, "<" + name + "><zzz>1</zzz></" + name + ">", -1,
                        {warn("line[1] unknown tag <zzz> in <" + name + ">")}, p.read});
    }
    runRows(rows);
}

TEST(QNQosLibraryRead, FailureChainNamesEveryLevelWithItsLine)
{
    LogCapture log;
    Doc doc(
        "<datawriter_qos>\n"
        "  <history><depth>3</depth></history>\n"
        "  <reliability>\n"
        "    <kind>RELIABLE_RELIABILITY_QOS</kind>\n"
        "    <max_blocking_time>\n"
        "      <sec>1</sec>\n"
        "      <nanosec>12z</nanosec>\n"
        "    </max_blocking_time>\n"
        "  </reliability>\n"
        "  <lifespan><duration><sec>5</sec></duration></lifespan>\n"
        "</datawriter_qos>\n");
    ASSERT_EQ(doc.error(), "");
    Defaulted<DDS_DataWriterQos> w;
    EXPECT_LT(DataWriterQosFromXMLElement(&w.q, doc.root), 0);
    qostest::expectRecords(log,
                           {err("invalid character z in int32 value."), err("error in nonNegativeInteger_Duration (12z)."),
                            err("line[7] error in <nanosec>."), err("line[5] error in <max_blocking_time>."),
                            err("line[3] error in <reliability>.")},
                           "chain");
    // Children before the failure are applied, the failing policy partly,
    // later ones not at all.
    EXPECT_EQ(w.q.history.depth, 3);
    EXPECT_EQ(w.q.reliability.max_blocking_time.sec, 1);
    EXPECT_EQ(w.q.lifespan.duration.sec, 2147483647);
}

}  // namespace
