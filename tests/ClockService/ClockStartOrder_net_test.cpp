// The clock client gets its participant and endpoints whether the telecom
// layer or the client made the process's participant factory, and the end of
// the telecom layer leaves the clock's participant working.
#include <gtest/gtest.h>

#include "ClockService/src/cs_clock_client_private.h"
#include "ClockTestSupport.h"
#include "DomainParticipantFactory.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantFactoryQos.h"
#include "QNTelecom/DDS/DomainObject.h"
#include "QNTelecom/QNTelecom.h"

namespace {

using namespace clocktest;

int participants() { return (int)DomainParticipantFactoryParticipantCount(DomainParticipantFactoryPeekInstance()); }

bool clientAt(cs_CLOCK_STATE state, timespec t)
{
    timespec now;
    csc_get_clock_lt(&now);
    return csc_get_clock_state() == state && same(now, t);
}

class ClockStartOrder : public ::testing::TestWithParam<bool> {};

TEST_P(ClockStartOrder, ClientWorksWhoeverMadeTheFactoryAndAfterTelecomEnds)
{
    const bool telecomFirst = GetParam();
    StandInServer server;
    ASSERT_TRUE(server.start());
    auto telecom = [] {
        return net::CDomainObject::getInstance().getDomainParticipant("ClockStartOrder", 9, "", nullptr) != nullptr;
    };
    if (telecomFirst) {
        ASSERT_TRUE(telecom());
    }
    csc_init_client(kClock);
    if (!telecomFirst) {
        ASSERT_TRUE(telecom());
    }
    EXPECT_EQ(2, participants());
    // Whoever came first, the factory took the QoS "default" of the shipped file.
    DDS_DomainParticipantFactoryQos factoryQos;
    DDS_DefaultDomainParticipantFactoryQosInitial(&factoryQos);
    EXPECT_EQ(DDS_RETCODE_OK, DDS::DomainParticipantFactory::get_instance()->get_qos(factoryQos));
    EXPECT_EQ(18u, factoryQos.dds_log.console_mask);
    DDS_DomainParticipantFactoryQosDestroy(&factoryQos);

    const cs::ClockTime first = galt(cs_CLOCK_RUNNING, ts(3));
    ASSERT_TRUE(server.writeUntil('G', &first, sizeof first, [] { return clientAt(cs_CLOCK_RUNNING, ts(3)); }));

    TelecomFinalize();
    EXPECT_EQ(1, participants());
    // GALT samples still arrive, announcements still leave.
    EXPECT_TRUE(server.writeGALT(galt(cs_CLOCK_RUNNING, ts(5))));
    EXPECT_TRUE(omktest::waitUntil([] { return clientAt(cs_CLOCK_RUNNING, ts(5)); }, kLimit));
    // Announced until read: the writer may match after the first one.
    EXPECT_TRUE(omktest::waitUntil(
        [&] {
            timespec t = ts(6);
            csc_advance_lt(&t);
            return server.seenAnnouncement(ts(6));
        },
        kLimit, std::chrono::milliseconds(20)));
    EXPECT_EQ(0, server.quit());
}

INSTANTIATE_TEST_SUITE_P(Order, ClockStartOrder, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "TelecomFirst" : "ClockFirst";
                         });

}  // namespace
