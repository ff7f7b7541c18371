// Deep-copy assignment of the QoS records under allocation failures, and the
// copy of topic-level policies into writer and reader QoS.
#include <gtest/gtest.h>

#include <stdio.h>

#include <set>
#include <string>
#include <vector>

#include "MallocFaultHook.h"
#include "QoSHelper.h"
#include "QosTestSupport.h"

namespace {

using qostest::LogCapture;
using qostest::qosDiff;

// Gives the typed tests a single call for all seven QoS records. The target comes first and the
// source second, and the result is the QN_BOOLEAN that the fault loops check for FALSE.
template <class T>
QN_BOOLEAN assign(T* t, const T* s)
{
    return qostest::assignQos(t, s);
}

// The constructor argument picks the filling. In these tests 0 gives a record whose sequences are
// empty, 1 is the filling used for sources, and 2 is used for targets that have to differ from the
// source. Two records built with the same number are expected to compare equal, which is why a
// twin can serve as the "before" picture.
template <class T>
using Filled = qostest::Defaulted<T>;

template <class T>
void init(T* q)
{
    qostest::defaultInit(q);
}

template <class T>
void destroy(T* q)
{
    qostest::destroyQos(q);
}

// Builds the expected log text of a sequence copy by putting the length and then the maximum into
// the two %u places of the format. With length 2 and maximum 4, "copy user_data(%u %u) failed."
// becomes "copy user_data(2 4) failed.".
template <class TSeq>
std::string sized(const char* format, const TSeq& s)
{
    // snprintf cuts longer text at 127 characters and terminates it, so a format that outgrows
    // this buffer would no longer equal the logged message.
    char text[128];
    snprintf(text, sizeof(text), format, s._length, s._maximum);
    return text;
}

// Fails each allocation of the assignment in turn: every failure returns
// FALSE with the message of the sequence being copied (in copy order, each
// seen), leaves the target as it was and holds on to no block.
template <class T>
void expectAssignFaults(const std::vector<std::string>& messages)
{
    LogCapture log;
    // The source is filled before the hook is armed, so its own allocations stay out of the count
    // and cannot be the ones that fail.
    Filled<T> source(1);
    long total = 0;
    {
        // A dry run measures how many allocations one assignment makes. The probe has filling 2,
        // like the targets in the loop below, so both take the same path and the count holds for
        // each round. With 0 the hook counts but lets every allocation succeed.
        Filled<T> probe(2);
        mallocfault::arm(0);
        ASSERT_TRUE(assign(&probe.q, &source.q));
        total = mallocfault::calls();
        mallocfault::disarm();
        EXPECT_EQ(qosDiff(probe.q, source.q), "");
    }
    // With fewer allocations than messages, some message could not be produced by any round, so
    // the loop would prove nothing about it.
    ASSERT_GE(total, (long)messages.size());
    // The index only moves forward through the messages, which is what checks the copy order.
    // Several allocations may belong to one sequence: with messages A and B and five allocations,
    // the failures may read A, A, B, B, B.
    size_t step = 0;
    std::vector<bool> seen(messages.size(), false);
    for (long n = 1; n <= total; ++n) {
        Filled<T> target(2);
        // A twin with the same filling stands in for a snapshot. It shares no memory with the
        // target, so a change made through one of the target's pointers shows up as a difference.
        Filled<T> before(2);
        log.clear();
        mallocfault::arm(n);
        const QN_BOOLEAN ok = assign(&target.q, &source.q);
        // Disarmed before the checks, so that only the assignment itself runs with a failing
        // allocation.
        mallocfault::disarm();
        EXPECT_FALSE(ok) << "allocation " << n;
        EXPECT_EQ(qosDiff(target.q, before.q), "") << "allocation " << n;
        // The target's own blocks date from before the hook was armed and do not count here. Zero
        // means that the blocks the failed assignment had already obtained for earlier sequences
        // were given back.
        EXPECT_EQ(mallocfault::live(), 0u) << "allocation " << n;
        // This has to be an ASSERT, because the next lines read records()[0].
        ASSERT_EQ(log.records().size(), 1u) << "allocation " << n;
        EXPECT_EQ(log.records()[0].type, QNLOG_ERROR);
        // Skips ahead to the logged text. A text that is unknown, or that belongs before the
        // current step, runs the index to the end and stops the test at the ASSERT below. A
        // message that is skipped stays unmarked in seen and is reported after the loop.
        while (step < messages.size() && messages[step] != log.records()[0].text) {
            ++step;
        }
        ASSERT_LT(step, messages.size()) << "allocation " << n << ": " << log.records()[0].text;
        seen[step] = true;
    }
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_TRUE(seen[i]) << messages[i];
    }
}

TEST(QoSHelperAssign, ParticipantFailureAtEachCopyLeavesTargetUnchanged)
{
    // This record only supplies the lengths and maxima for the expected texts. It has the same
    // filling as the source inside expectAssignFaults, so the numbers agree with those logged. The
    // list below must stay in copy order, since a message out of place fails the forward search.
    Filled<DDS_DomainParticipantQos> s(1);
    const DDS_DomainParticipantQos& q = s.q;
    expectAssignFaults<DDS_DomainParticipantQos>({
        sized("copy gateway_addresses(%u %u) failed.", q.gateway.relay_addresses.addresses),
        sized("copy user_data(%u %u) failed.", q.user_data.value),
        sized("copy domain_destination_addresses(%u %u) failed.", q.domain_destination_addresses.addresses),
        sized("copy domain_receive_addresses(%u %u) failed.", q.domain_receive_addresses.addresses),
        sized("copy pdp_destination_addresses(%u %u) failed.", q.pdp_destination_addresses.addresses),
        sized("copy pdp_receive_addresses(%u %u) failed.", q.pdp_receive_addresses.addresses),
        sized("copy metatraffic_receive_addresses(%u %u) failed.", q.metatraffic_receive_addresses.addresses),
        sized("copy usertraffic_receive_addresses(%u %u) failed.", q.usertraffic_receive_addresses.addresses),
        sized("copy pdp_send_addresses(%u %u) failed.", q.pdp_send_addresses.addresses),
        "copy property failed failed.",
        "copy binaryproperty failed failed.",
        "copy tcp_receive_thread_affinity_masks failed.",
    });
}

TEST(QoSHelperAssign, EntityFailureAtEachCopyLeavesTargetUnchanged)
{
    // With a single message in the list, each failing allocation of the topic copy has to log
    // exactly this text.
    expectAssignFaults<DDS_TopicQos>({"copy TopicQos.topic_data failed."});
    expectAssignFaults<DDS_PublisherQos>({"copy group_data failed.", "copy partition_data failed."});
    expectAssignFaults<DDS_SubscriberQos>({"copy group_data failed.", "copy partition_data failed."});
    // Writer and reader each copy four lists in the same order, but the text for the receive
    // addresses differs between them. Texts are compared whole, so a changed word in a log message
    // breaks this test.
    expectAssignFaults<DDS_DataWriterQos>({"copy user_data failed.", "copy receiver failed failed.",
                                           "copy property failed failed.", "copy binaryproperty failed failed."});
    expectAssignFaults<DDS_DataReaderQos>({"copy user_data failed.", "copy receiver address failed.",
                                           "copy property failed failed.", "copy binaryproperty failed failed."});
}

// The factory copies in place: a failure keeps what was copied before it.
TEST(QoSHelperAssign, FactoryFailureKeepsThePartsCopiedBefore)
{
    LogCapture log;
    Filled<DDS_DomainParticipantFactoryQos> source(1);
    long total = 0;
    {
        // The probe starts from the default record, as the targets in the loop do. A target that
        // already had room in its sequences might allocate less often, and the total would not
        // fit.
        Filled<DDS_DomainParticipantFactoryQos> probe(0);
        mallocfault::arm(0);
        ASSERT_TRUE(assign(&probe.q, &source.q));
        total = mallocfault::calls();
        mallocfault::disarm();
        EXPECT_EQ(qosDiff(probe.q, source.q), "");
    }
    // The parts in copy order; the failing one may hold a partial copy.
    struct Part {
        const char* name;
        // Returns an empty string when the part is equal in both records. It is a plain function
        // pointer, so the lambdas in the table must not capture anything.
        std::string (*diff)(const DDS_DomainParticipantFactoryQos&, const DDS_DomainParticipantFactoryQos&);
    };
    // The position in this table carries meaning: the loop treats a lower index as copied earlier,
    // and the last check names the allocating parts by index. A new part has to go in at its place
    // in the copy order, and the index set at the end has to follow.
    const Part parts[] = {
        {"profile_paths", [](auto& a, auto& b) { return qosDiff(a.qos_profile, b.qos_profile); }},
        {"entity_factory", [](auto& a, auto& b) { return qosDiff(a.entity_factory, b.entity_factory); }},
        {"dds_log scalars",
         [](auto& a, auto& b) {
             // These plain fields need no allocation, so this part cannot be the failing one. It
             // still shows whether the scalars were copied before file_dir.
             const DDS_LogQosPolicy& x = a.dds_log;
             const DDS_LogQosPolicy& y = b.dds_log;
             const bool eq = x.console_mask == y.console_mask && x.file_mask == y.file_mask &&
                             x.local_level_mask == y.local_level_mask &&
                             x.enable_distributed_log == y.enable_distributed_log &&
                             x.distributed_log_writer_domain_id == y.distributed_log_writer_domain_id &&
                             x.distributed_log_level_mask == y.distributed_log_level_mask &&
                             x.file_backup_kind == y.file_backup_kind && x.file_backup_param == y.file_backup_param;
             return std::string(eq ? "" : "scalars");
         }},
        {"file_dir", [](auto& a, auto& b) { return qosDiff(a.dds_log.file_dir, b.dds_log.file_dir); }},
        {"file_name", [](auto& a, auto& b) { return qosDiff(a.dds_log.file_name, b.dds_log.file_name); }},
        {"min_dma_copy_size",
         [](auto& a, auto& b) { return std::string(a.min_dma_copy_size == b.min_dma_copy_size ? "" : "x"); }},
        {"property.value", [](auto& a, auto& b) { return qosDiff(a.property.value, b.property.value); }},
        {"property.binary_value",
         [](auto& a, auto& b) { return qosDiff(a.property.binary_value, b.property.binary_value); }},
    };
    const size_t partCount = sizeof(parts) / sizeof(parts[0]);
    size_t lastFailing = 0;
    std::set<size_t> seenParts;
    for (long n = 1; n <= total; ++n) {
        // A default target: every copy into its empty sequences allocates.
        Filled<DDS_DomainParticipantFactoryQos> target(0);
        Filled<DDS_DomainParticipantFactoryQos> old(0);
        log.clear();
        mallocfault::arm(n);
        EXPECT_FALSE(assign(&target.q, &source.q)) << n;
        // Unlike the other records, a failed factory assignment is expected to leave no log
        // record.
        EXPECT_TRUE(log.records().empty());
        // The first part not equal to the source is the failing one; every
        // later part still holds the old value.
        size_t failing = 0;
        // This works because filling 1 differs from the defaults in the parts, so an uncopied part
        // cannot pass for a copied one. If the copy of file_dir fails, parts 0 to 2 equal the
        // source, the search stops at 3, and parts 4 to 7 must still equal the old record.
        while (failing < partCount && parts[failing].diff(target.q, source.q).empty()) {
            ++failing;
        }
        ASSERT_LT(failing, partCount) << n;
        for (size_t i = failing + 1; i < partCount; ++i) {
            EXPECT_EQ(parts[i].diff(target.q, old.q), "") << parts[i].name << " at allocation " << n;
        }
        // A later allocation may fail in the same part or in a later one, but not in an earlier
        // one.
        EXPECT_GE(failing, lastFailing) << n;
        seenParts.insert(failing);
        lastFailing = failing;
        // The partial copy still owns blocks, so it is released before live() is read. The init
        // that follows turns the record back into a usable one for the end of its scope.
        destroy(&target.q);
        init(&target.q);
        mallocfault::disarm();
        EXPECT_EQ(mallocfault::live(), 0u) << n;
    }
    // Each part with a sequence failed once: the copy order is observed.
    EXPECT_EQ(seenParts, (std::set<size_t>{0, 3, 4, 6, 7}));
}

// Each record has a twin with the same filling. A copy that emptied the target before reading the
// source would destroy its own input here, and the comparison with the twin would show it.
TEST(QoSHelperAssign, SelfAssignmentChangesNothing)
{
    Filled<DDS_DomainParticipantFactoryQos> f(1), f0(1);
    Filled<DDS_DomainParticipantQos> p(1), p0(1);
    Filled<DDS_TopicQos> t(1), t0(1);
    Filled<DDS_PublisherQos> pub(1), pub0(1);
    Filled<DDS_SubscriberQos> sub(1), sub0(1);
    Filled<DDS_DataWriterQos> w(1), w0(1);
    Filled<DDS_DataReaderQos> r(1), r0(1);
    EXPECT_TRUE(assign(&f.q, &f.q));
    EXPECT_TRUE(assign(&p.q, &p.q));
    EXPECT_TRUE(assign(&t.q, &t.q));
    EXPECT_TRUE(assign(&pub.q, &pub.q));
    EXPECT_TRUE(assign(&sub.q, &sub.q));
    EXPECT_TRUE(assign(&w.q, &w.q));
    EXPECT_TRUE(assign(&r.q, &r.q));
    EXPECT_EQ(qosDiff(f.q, f0.q), "");
    EXPECT_EQ(qosDiff(p.q, p0.q), "");
    EXPECT_EQ(qosDiff(t.q, t0.q), "");
    EXPECT_EQ(qosDiff(pub.q, pub0.q), "");
    EXPECT_EQ(qosDiff(sub.q, sub0.q), "");
    EXPECT_EQ(qosDiff(w.q, w0.q), "");
    EXPECT_EQ(qosDiff(r.q, r0.q), "");
}

TEST(QoSHelperAssign, TargetOutlivesItsSourceAndReleasesItsOldLists)
{
    // Armed before the first record is built, so that every block of this test is tracked. Plain
    // records are used in place of Filled because they must be destroyed by hand before the final
    // live() check.
    mallocfault::arm(0);
    DDS_DomainParticipantQos target;
    init(&target);
    qostest::fillNonDefault(&target, 2);
    // Longer lists than the source's: their strings must be released.
    qostest::setStrings(&target.pdp_send_addresses.addresses, {"udpv4://127.0.0.9//1", "udpv4://127.0.0.9//2",
                                                              "udpv4://127.0.0.9//3", "udpv4://127.0.0.9//4"});
    DDS_DomainParticipantQos expected;
    init(&expected);
    {
        DDS_DomainParticipantQos source;
        init(&source);
        qostest::fillNonDefault(&source, 1);
        ASSERT_TRUE(assign(&target, &source));
        ASSERT_TRUE(assign(&expected, &source));
        // The source goes away before anything is compared. A copy that had only taken over
        // pointers would now refer to released memory.
        destroy(&source);
    }
    EXPECT_EQ(qosDiff(target, expected), "");
    // The target held four strings and the source has two, so the length must shrink. The other
    // two strings and the replaced ones must be freed, which the live() check at the end covers.
    EXPECT_EQ(target.pdp_send_addresses.addresses._length, 2u);
    EXPECT_EQ(qostest::text(target.gateway.relay_addresses.addresses, 1), "udpv4://127.0.0.2//7701");
    EXPECT_EQ(target.thread_core_affinity.tcp_receive_thread_affinity_masks._contiguousBuffer[1], 3u);
    EXPECT_STREQ(target.property.value._contiguousBuffer[0].name, "name1");
    // Both copies are destroyed while the hook is armed, and only then is the number of live
    // blocks read.
    destroy(&target);
    destroy(&expected);
    mallocfault::disarm();
    EXPECT_EQ(mallocfault::live(), 0u);
}

TEST(QoSHelperAssign, CopyFromTopicTakesOnlyTopicLevelPolicies)
{
    Filled<DDS_TopicQos> topic(1);
    // The endpoints start from filling 2 and the topic from filling 1, so a policy shows by its
    // value where it came from. The twins keep the state before the copy.
    Filled<DDS_DataWriterQos> writer(2), writerBefore(2);
    Filled<DDS_DataReaderQos> reader(2), readerBefore(2);
    EXPECT_TRUE(DataWriterQosCopyFromTopicQos(&writer.q, &topic.q));
    EXPECT_TRUE(DataReaderQosCopyFromTopicQos(&reader.q, &topic.q));

    // A taken policy fills only vsTopic and a kept one only vsBefore. The other string stays
    // empty, so one loop can run both checks on every row.
    struct Row {
        const char* policy;
        bool taken;
        std::string vsTopic;
        std::string vsBefore;
    };
// The comparison runs when the table is built, so both copy functions have to be called before it.
#define TAKEN(rec, x) {#rec "." #x, true, qosDiff(rec.q.x, topic.q.x), ""}
// Pastes "Before" onto the record's name, so LEFT(writer, batch) compares writer with
// writerBefore. The variable names have to keep this pattern.
#define LEFT(rec, x) {#rec "." #x, false, "", qosDiff(rec.q.x, rec##Before.q.x)}
    const Row rows[] = {
        TAKEN(writer, durability),       TAKEN(writer, durability_service), TAKEN(writer, deadline),
        TAKEN(writer, latency_budget),   TAKEN(writer, liveliness),         TAKEN(writer, reliability),
        TAKEN(writer, destination_order), TAKEN(writer, history),           TAKEN(writer, resource_limits),
        TAKEN(writer, transport_priority), TAKEN(writer, lifespan),         TAKEN(writer, ownership),
        LEFT(writer, user_data),         LEFT(writer, ownership_strength),  LEFT(writer, writer_data_lifecycle),
        LEFT(writer, batch),             LEFT(writer, publish_mode),        LEFT(writer, protocol),
        LEFT(writer, writer_resource_limits), LEFT(writer, message_mode),   LEFT(writer, receive_addresses),
        LEFT(writer, property),
        TAKEN(reader, durability),       TAKEN(reader, deadline),           TAKEN(reader, latency_budget),
        TAKEN(reader, liveliness),       TAKEN(reader, reliability),        TAKEN(reader, destination_order),
        TAKEN(reader, history),          TAKEN(reader, resource_limits),    TAKEN(reader, ownership),
        LEFT(reader, user_data),         LEFT(reader, time_based_filter),   LEFT(reader, reader_data_lifecycle),
        LEFT(reader, type_compatibility), LEFT(reader, receive_addresses),  LEFT(reader, property),
        LEFT(reader, breakpoint_resume), LEFT(reader, quality_evaluation),
    };
#undef TAKEN
#undef LEFT
    for (const Row& r : rows) {
        EXPECT_EQ(r.vsTopic, "") << r.policy << " should come from the topic";
        EXPECT_EQ(r.vsBefore, "") << r.policy << " should be kept";
    }
    // The taken policies really changed: the two fillings differ in each.
    EXPECT_NE(qosDiff(writerBefore.q.history, topic.q.history), "");
    EXPECT_NE(qosDiff(readerBefore.q.reliability.max_blocking_time, topic.q.reliability.max_blocking_time), "");
}

}  // namespace
