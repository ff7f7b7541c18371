// Reliable KEEP_ALL streams through seeded receive loss on both sides, as
// the loss benchmark runs them but shorter: every sample arrives once and in
// order, and repair keeps up with the network rather than with the
// heartbeat period (a bound at half the benchmark's goal, for a loaded
// machine and the sanitizers). The writer writes from a std::thread of its
// own while this thread takes, beside the participants' receive threads.
#include <gtest/gtest.h>

#include <stdio.h>

#include "FactorySupport.h"
#include "LossyReliableRun.h"

namespace {

struct Case {
    const char* what;
    lossrun::Row row;
    double least;  // ratio to the lossless row of the same size; 0: none
};

class ReliableLoss : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = omktest::StartQuietFactory("reliableloss");
        ASSERT_NE(nullptr, f);
    }
    void TearDown() override { EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance()); }
    void runRows(const std::vector<Case>& cases)
    {
        double lossless = 0;
        QN_UINT64 seed = 20261217;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const lossrun::Result r = lossrun::run(f, 92, c.row, seed++, std::chrono::milliseconds(120000));
            ASSERT_TRUE(r.setUp);
            if (c.row.loss == 0) lossless = r.rate();
            const double ratio = lossless > 0 ? r.rate() / lossless : 0.0;
            printf("[ lossy    ] %s: %u of %u in %.2f s (%.0f samples/s, %.3f of lossless), %llu NACKs, NACK_FRAG count %u\n",
                   c.what, r.taken, c.row.count, r.seconds, r.rate(), ratio, (unsigned long long)r.nacks, r.nackFrags);
            EXPECT_TRUE(r.complete);
            EXPECT_EQ(c.row.count, r.taken);
            EXPECT_EQ(0u, r.outOfOrder);
            EXPECT_EQ(0u, r.badContents);
            EXPECT_EQ(0, r.lost);
            if (c.row.loss > 0) {
                EXPECT_GT(r.nacks + r.nackFrags, 0u);  // the hook really dropped
            }
            EXPECT_GE(ratio, c.least);
        }
    }
    DomainParticipantFactoryImpl* f = nullptr;
};

TEST_F(ReliableLoss, SmallSamplesRepairAtNetworkSpeed)
{
    const QN_UINT32 n = 20000;
    runRows({
        {"1 KiB, no loss", {0.0, 1024, n, 1024}, 0},
        {"1 KiB, 1 % loss", {0.01, 1024, n, 1024}, 0},
        {"1 KiB, 10 % loss", {0.10, 1024, n, 1024}, 0.125},
        {"1 KiB, 20 % loss", {0.20, 1024, n, 1024}, 0.05},
    });
}

TEST_F(ReliableLoss, FragmentedSamplesRepairThroughNackFrag)
{
    runRows({
        {"200 KB, no loss", {0.0, 200 * 1024, 200, 64}, 0},
        {"200 KB, 10 % loss", {0.10, 200 * 1024, 200, 64}, 0.05},
    });
}

}  // namespace
