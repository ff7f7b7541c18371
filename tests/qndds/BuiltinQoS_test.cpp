/*
 * Checks the values that BuiltinQoSInitial puts into the process-wide QoS records used by the
 * builtin endpoints. The records are globals: the call fills them once, and the test then reads
 * them directly. Tables hold what differs between records, while the loops check what they share.
 * The last part edits one record to show that a repeated call doesn't refill it, then puts the
 * value back for later users.
 */
#include "BuiltinQoS.h"

#include <gtest/gtest.h>

#include "QoSHelper.h"
#include "QosTestSupport.h"

TEST(BuiltinQoS, FilledOnceWithTheFixedValues)
{
    ASSERT_EQ(BuiltinQoSInitial(), 0);
    struct Reader {
        const DDS_DataReaderQos* q;
        DDS_ReliabilityQosPolicyKind kind;
        DDS_Long depth;
    };
    // Only the participant reader is best effort, and only the RapidIO reader keeps 16 samples
    // instead of 1.
    const Reader readers[] = {
        {&DEFAULT_PARTICIPANT_BUILTIN_READER_QOS, DDS_BEST_EFFORT_RELIABILITY_QOS, 1},
        {&DEFAULT_SUBSCRIPTION_BUILTIN_READER_QOS, DDS_RELIABLE_RELIABILITY_QOS, 1},
        {&DEFAULT_PUBLICATION_BUILTIN_READER_QOS, DDS_RELIABLE_RELIABILITY_QOS, 1},
        {&DEFAULT_PARTICIPANT_MSG_BUILTIN_READER_QOS, DDS_RELIABLE_RELIABILITY_QOS, 1},
        {&DEFAULT_RAPIDIOINFODATA_BUILTIN_READER_QOS, DDS_RELIABLE_RELIABILITY_QOS, 16},
    };
    for (const Reader& r : readers) {
        EXPECT_EQ(r.q->reliability.kind, r.kind);
        EXPECT_EQ(r.q->reliability.max_blocking_time, DEFALUT_MAX_BLOCKING_TIME);
        EXPECT_EQ(r.q->history.depth, r.depth);
        EXPECT_EQ(r.q->durability.kind, DDS_TRANSIENT_LOCAL_DURABILITY_QOS);
        EXPECT_EQ(r.q->resource_limits.max_samples, -1);
        EXPECT_EQ(r.q->resource_limits.initial_samples, 0);
        EXPECT_EQ(r.q->reader_data_lifecycle.autopurge_nowriter_samples_delay, (DDS_Duration_t{1, 0}));
        EXPECT_EQ(r.q->latency_budget.duration, INFINITE_DURATION);
    }
    // the RapidIO reader differs from its siblings in history depth alone
    DDS_DataReaderQos rio;
    DDS_DefaultDataReaderQosInitial(&rio);
    // The comparison works on a local copy, whose depth is then lowered from 16 to 1, so the
    // shared record stays as it was filled. The copy is initialized before the assignment and
    // destroyed after use.
    ASSERT_TRUE(DataReaderQosAssign(&rio, &DEFAULT_RAPIDIOINFODATA_BUILTIN_READER_QOS));
    rio.history.depth = 1;
    EXPECT_EQ(qostest::qosDiff(rio, DEFAULT_SUBSCRIPTION_BUILTIN_READER_QOS), "");
    DDS_DataReaderQosDestroy(&rio);

    const DDS_DataWriterQos* writers[] = {&DEFAULT_SUBSCRIPTION_BUILTIN_WRITER_QOS, &DEFAULT_PUBLICATION_BUILTIN_WRITER_QOS,
                                          &DEFAULT_PARTICIPANT_MSG_BUILTIN_WRITER_QOS,
                                          &DEFAULT_RAPIDIOINFODATA_BUILTIN_WRITER_QOS};
    for (const DDS_DataWriterQos* w : writers) {
        EXPECT_EQ(w->protocol.rtps_reliable_writer.heartbeat_period, (DDS_Duration_t{1, 1}));
        EXPECT_EQ(w->protocol.rtps_reliable_writer.heartbeats_per_max_samples, 1);
        EXPECT_TRUE(w->protocol.push_on_write);
        EXPECT_EQ(w->reliability.kind, DDS_RELIABLE_RELIABILITY_QOS);
        // The writers follow the same pattern as the readers: 16 for RapidIO and 1 for the rest,
        // told apart by the record's address.
        EXPECT_EQ(w->history.depth, w == &DEFAULT_RAPIDIOINFODATA_BUILTIN_WRITER_QOS ? 16 : 1);
        EXPECT_FALSE(w->writer_data_lifecycle.autodispose_unregistered_instances);
        EXPECT_FALSE(w->batch.enable);
        EXPECT_EQ(w->transport_priority.value, 128);
    }
    EXPECT_TRUE(DEFAULT_BUILTIN_PUBLISHER_QOS.asynchronous_publisher.disable_asynchronous_write);
    EXPECT_EQ(DEFAULT_BUILTIN_PUBLISHER_QOS.presentation.access_scope, DDS_TOPIC_PRESENTATION_QOS);
    EXPECT_TRUE(DEFAULT_BUILTIN_SUBSCRIBER_QOS.entity_factory.autoenable_created_entities);
    EXPECT_EQ(DEFAULT_BUILTIN_TOPIC_QOS.reliability.kind, DDS_BEST_EFFORT_RELIABILITY_QOS);

    // a second call changes nothing, not even what a caller edited
    DEFAULT_PUBLICATION_BUILTIN_READER_QOS.history.depth = 5;
    EXPECT_EQ(BuiltinQoSInitial(), 0);
    EXPECT_EQ(DEFAULT_PUBLICATION_BUILTIN_READER_QOS.history.depth, 5);
    // The depth must be restored by hand: the record is global and another BuiltinQoSInitial would
    // leave 5 in it for whatever runs later in this process.
    DEFAULT_PUBLICATION_BUILTIN_READER_QOS.history.depth = 1;
}
