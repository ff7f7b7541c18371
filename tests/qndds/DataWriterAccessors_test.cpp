// The writer's accessors: null writers, the QoS deep copy and the listener
// stored under the publisher lock.
#include <gtest/gtest.h>

#include "WriterHistoryFixture.h"

namespace {

TEST(DataWriterAccessors, NullWritersAndCopies)
{
    EXPECT_EQ(DataWriterAsEntity(nullptr), nullptr);
    EXPECT_EQ(DataWriterGetListener(nullptr), nullptr);
    EXPECT_EQ(DataWriterGetPublisher(nullptr), nullptr);
    EXPECT_EQ(DataWriterGetTopic(nullptr), nullptr);
    EXPECT_EQ(DataWriterSetListener(nullptr, nullptr, 0), DDS_RETCODE_BAD_PARAMETER);

    omktest::WriterHistoryFixture f;
    f.build([](DDS_DataWriterQos& q) { q.history.depth = 7; }, [](WriterInfo&) {});
    EXPECT_EQ(static_cast<void*>(DataWriterAsEntity(f.dw)), static_cast<void*>(f.dw));
    EXPECT_EQ(DataWriterGetPublisher(f.dw), f.pub);
    EXPECT_EQ(DataWriterGetQos(f.dw, nullptr), DDS_RETCODE_BAD_PARAMETER);
    DDS_DataWriterQos q;
    DDS_DefaultDataWriterQosInitial(&q);
    EXPECT_EQ(DataWriterGetQos(f.dw, &q), DDS_RETCODE_OK);
    EXPECT_EQ(q.history.depth, 7);
    DDS_DataWriterQosDestroy(&q);

    DataWriterListenerImpl listener = {};
    EXPECT_EQ(DataWriterSetListener(f.dw, &listener, 32), DDS_RETCODE_OK);
    EXPECT_EQ(DataWriterGetListener(f.dw), &listener);
    EXPECT_EQ(f.dw->listenerMask, 32u);
    f.teardown();
}

}  // namespace
