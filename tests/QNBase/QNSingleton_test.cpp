#include "QNBase/QNAtomic.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNRunnable.h"
#include "QNBase/QNSingleton.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

// Stand-ins for the higher-layer singletons, built the way their owners build
// them: a public constructor that takes the protected token.
namespace omktest {

std::atomic<int> g_managerBuilt{0};

class CLocalTimerManager : public base::CSingleton<CLocalTimerManager> {
public:
    explicit CLocalTimerManager(base::CSingleton<CLocalTimerManager>::Token)
        : m_mutex(base::CMutex::NonRecursive)
    {
        ++g_managerBuilt;
        // Widen the window in which racing callers arrive.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    base::CMutex m_mutex;
    std::vector<int*> m_timers;
};

std::atomic<int> g_registryAttempts{0};

class LoggerRegistry : public base::CSingleton<LoggerRegistry> {
public:
    explicit LoggerRegistry(base::CSingleton<LoggerRegistry>::Token)
    {
        if (++g_registryAttempts < 3)
            throw std::runtime_error("init failed");
    }
    int severity = 6;
};

template <typename TypeSupport, int N>
class CDomainOperator : public base::CSingleton<CDomainOperator<TypeSupport, N>> {
public:
    explicit CDomainOperator(typename base::CSingleton<CDomainOperator<TypeSupport, N>>::Token) {}
};

struct BytesTypeSupport {};

}  // namespace omktest

TEST(QNSingleton, OneInstanceUnderAnEightThreadRace)
{
    constexpr int kThreads = 8;
    std::atomic<int> arrived{0};
    std::vector<omktest::CLocalTimerManager*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ++arrived;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (arrived.load() < kThreads && std::chrono::steady_clock::now() < deadline) {
            }
            seen[i] = &omktest::CLocalTimerManager::getInstance();
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(omktest::g_managerBuilt.load(), 1);
    for (auto* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(&omktest::CLocalTimerManager::getInstance(), seen[0]);
}

TEST(QNSingleton, ThrowingConstructorLeavesItUnset)
{
    EXPECT_THROW(omktest::LoggerRegistry::getInstance(), std::runtime_error);
    EXPECT_THROW(omktest::LoggerRegistry::getInstance(), std::runtime_error);
    omktest::LoggerRegistry& r = omktest::LoggerRegistry::getInstance();
    EXPECT_EQ(r.severity, 6);
    EXPECT_EQ(&omktest::LoggerRegistry::getInstance(), &r);
    EXPECT_EQ(omktest::g_registryAttempts.load(), 3);
}

TEST(QNSingleton, EachInstantiationIsItsOwnObject)
{
    using Op0 = omktest::CDomainOperator<omktest::BytesTypeSupport, 0>;
    using Op1 = omktest::CDomainOperator<omktest::BytesTypeSupport, 1>;
    EXPECT_NE(static_cast<void*>(&Op0::getInstance()), static_cast<void*>(&Op1::getInstance()));
    EXPECT_EQ(&Op0::getInstance(), &Op0::getInstance());
    // Nobody else can build one: the token is out of reach.
    EXPECT_FALSE((std::is_default_constructible<Op0>::value));
    EXPECT_FALSE((std::is_copy_constructible<Op0>::value));
}

TEST(QNAtomic, CountsAndSwaps)
{
    base::atomic<int> n;
    EXPECT_EQ(n.load(), 0);
    EXPECT_EQ(++n, 1);
    EXPECT_EQ(--n, 0);
    EXPECT_EQ(n = 5, 5);
    EXPECT_EQ(n.exchange(7), 5);
    EXPECT_FALSE(n.compare_exchange(5, 9));
    EXPECT_TRUE(n.compare_exchange(7, 9));
    EXPECT_EQ(static_cast<int>(n), 9);
    base::atomic<bool> flag;
    EXPECT_FALSE(flag);
    flag.store(true);
    EXPECT_TRUE(flag.load());
}

TEST(QNAtomic, IncrementsFromManyThreads)
{
    base::atomic<int> n(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                ++n;
                --n;
                ++n;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(n.load(), 80000);
}

TEST(QNRunnable, AutoDeleteMark)
{
    struct Task : base::CRunnable {
        void run() override {}
    } task;
    EXPECT_TRUE(task.autoDelete());
    EXPECT_EQ(task.ref, 0);
    task.setAutoDelete(false);
    EXPECT_FALSE(task.autoDelete());
    EXPECT_EQ(task.ref, -1);
    task.setAutoDelete(true);
    EXPECT_EQ(task.ref, 0);
}
