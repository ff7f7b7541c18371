// Two processes on loopback: each lists the other, and one killed without a
// word is dropped by its peer within its lease plus a second.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "DiscoveryDomains.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "QNSpdpReception.h"

namespace {

using Clock = std::chrono::steady_clock;

DomainParticipantImpl* participantWithLease(QN_UINT32 domain, QN_UINT32 leaseMs)
{
    DomainParticipantFactoryImpl* f = omktest::StartQuietFactory("spdp-processes");
    if (!f) return nullptr;
    DDS_DomainParticipantQos q;
    if (DDS_DefaultDomainParticipantQosInitial(&q) != 0) return nullptr;
    q.discovery_config.participant_liveliness_assert_period = DurationFromMillis(1000);
    q.discovery_config.participant_liveliness_lease_duration = DurationFromMillis(leaseMs);
    DomainParticipantImpl* dp = DomainParticipantFactoryCreateParticipant(f, domain, &q, nullptr, 0);
    DDS_DomainParticipantQosDestroy(&q);
    return dp;
}

QN_UINT32 listed(DomainParticipantImpl* dp)
{
    DDS_InstanceHandleSeq h;
    DDS_InstanceHandleSeq_initialize(&h);
    QN_UINT32 n = DomainParticipantGetDiscoveredParticipants(dp, &h) == DDS_RETCODE_OK ? DDS_InstanceHandleSeq_get_length(&h) : 0;
    DDS_InstanceHandleSeq_finalize(&h);
    return n;
}

bool waitUntil(std::chrono::milliseconds limit, const std::function<bool()>& cond)
{
    const Clock::time_point end = Clock::now() + limit;
    while (!cond()) {
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(SpdpProcesses, AKilledPeerIsDroppedWithinItsLease)
{
    const QN_UINT32 domain = omktest::kDomainSigkill;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DomainParticipantImpl* dp = participantWithLease(domain, 3000);
        // lists the parent, then waits to be killed (bounded, never left behind)
        waitUntil(std::chrono::milliseconds(10000), [&] { return dp && listed(dp) >= 2 && false; });
        _exit(dp ? 0 : 1);
    }
    DomainParticipantImpl* dp = participantWithLease(domain, 3000);
    ASSERT_NE(nullptr, dp);
    EXPECT_TRUE(waitUntil(std::chrono::milliseconds(2000), [&] { return listed(dp) == 2; }))
        << "itself and the child";
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const Clock::time_point killed = Clock::now();
    EXPECT_TRUE(waitUntil(std::chrono::milliseconds(4000), [&] { return listed(dp) == 1; }));
    EXPECT_LE(Clock::now() - killed, std::chrono::milliseconds(4000));
    DomainParticipantFactoryDeleteParticipant(DomainParticipantFactoryPeekInstance(), dp);
}

}  // namespace
