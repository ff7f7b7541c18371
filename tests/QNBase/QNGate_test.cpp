// The gate that writers pass side by side and a teardown holds: passers never
// wait on one another, a closed gate turns newcomers away, a hold returns only
// once the last one inside has left, and an open() during a hold waits for its
// release.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "QNBase/QNGate.h"
#include "TestSupport.h"

namespace {

using base::CGate;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(QNGate, FourPassersAreInsideAtOnce)
{
    CGate gate(true);
    std::atomic<bool> leave{false};
    std::vector<std::thread> passers;
    for (int i = 0; i < 4; ++i) {
        passers.emplace_back([&] {
            const CGate::Pass pass(gate);
            EXPECT_TRUE(static_cast<bool>(pass));
            omktest::waitUntil([&] { return leave.load(); }, seconds(20));
        });
    }
    // None waits for another: all four are in before any leaves.
    EXPECT_TRUE(omktest::waitUntil([&] { return gate.inside() == 4; }, seconds(20)));
    leave = true;
    for (std::thread& t : passers) t.join();
    EXPECT_EQ(0u, gate.inside());
}

TEST(QNGate, ClosedGateTurnsNewcomersAwayAndLetsTheOnesInsideGoOn)
{
    CGate gate;
    EXPECT_FALSE(gate.isOpen());
    EXPECT_FALSE(gate.enter());
    gate.open();
    ASSERT_TRUE(gate.enter());
    gate.close();
    EXPECT_FALSE(gate.enter());
    EXPECT_EQ(1u, gate.inside());
    gate.leave();
    EXPECT_EQ(0u, gate.inside());
}

TEST(QNGate, HoldReturnsOnlyOnceTheLastOneInsideHasLeft)
{
    CGate gate(true);
    std::atomic<bool> entered{false}, letGo{false}, left{false}, leftBeforeHold{false};
    std::thread passer([&] {
        {
            const CGate::Pass pass(gate);
            entered = true;
            omktest::waitUntil([&] { return letGo.load(); }, seconds(20));
            left = true;
        }
    });
    ASSERT_TRUE(omktest::waitUntil([&] { return entered.load(); }, seconds(20)));
    std::thread holder([&] {
        gate.hold();
        leftBeforeHold = left.load();
        gate.release();
    });
    // The hold shuts the gate at once, while the passer is still inside.
    EXPECT_TRUE(omktest::waitUntil([&] { return !gate.isOpen(); }, seconds(20)));
    EXPECT_FALSE(gate.enter());
    letGo = true;
    passer.join();
    holder.join();
    EXPECT_TRUE(leftBeforeHold.load());
    EXPECT_TRUE(gate.isOpen());  // opened before the hold: open again after it
}

TEST(QNGate, OpenOrCloseDuringAHoldTakesEffectAtItsRelease)
{
    struct Case {
        const char* what;
        bool openBefore;
        bool openDuring;
        bool openAfter;
    } cases[] = {{"opened during the hold", false, true, true},
                 {"closed during the hold", true, false, false},
                 {"left open", true, true, true},
                 {"left closed", false, false, false}};
    for (const Case& c : cases) {
        CGate gate(c.openBefore);
        gate.hold();
        gate.hold();  // holds nest
        if (c.openDuring)
            gate.open();
        else
            gate.close();
        EXPECT_FALSE(gate.isOpen()) << c.what;
        EXPECT_FALSE(gate.enter()) << c.what;
        gate.release();
        EXPECT_FALSE(gate.isOpen()) << c.what << ": one hold is left";
        gate.release();
        EXPECT_EQ(c.openAfter, gate.isOpen()) << c.what;
    }
}

// What passers use is replaced under a hold while four threads pass without
// pause: no passer ever sees it half made or freed (the sanitizers watch).
TEST(QNGate, WhatPassersUseIsReplacedOnlyUnderAHold)
{
    struct Thing {
        explicit Thing(int v) : value(v) {}
        int value;
    };
    CGate gate(true);
    std::atomic<Thing*> current{new Thing(1)};
    std::atomic<bool> stop{false};
    std::atomic<long> passes{0}, refusals{0}, wrong{0};
    std::vector<std::thread> passers;
    for (int i = 0; i < 4; ++i) {
        passers.emplace_back([&] {
            while (!stop.load()) {
                const CGate::Pass pass(gate);
                if (!pass) {
                    ++refusals;
                    continue;
                }
                if (current.load(std::memory_order_relaxed)->value <= 0) ++wrong;
                ++passes;
            }
        });
    }
    for (int round = 2; round < 300; ++round) {
        if (round % 2 == 0) gate.close();
        {
            const CGate::Hold hold(gate);
            std::unique_ptr<Thing> old(current.load(std::memory_order_relaxed));
            old->value = -1;
            current.store(new Thing(round), std::memory_order_relaxed);
        }
        gate.open();
        // Some pass between two holds.
        const long before = passes.load();
        if (!omktest::waitUntil([&] { return passes.load() > before; }, seconds(20))) {
            ADD_FAILURE() << "nobody passed after round " << round;
            break;
        }
    }
    stop = true;
    for (std::thread& t : passers) t.join();
    delete current.load();
    EXPECT_EQ(0, wrong.load());
    EXPECT_GT(passes.load(), 0);
}

}  // namespace
