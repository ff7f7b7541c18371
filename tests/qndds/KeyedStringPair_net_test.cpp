// The example pair, best effort, run again and again beside busy threads: the
// publisher writes only once the subscriber's reader has matched its writer,
// so no run loses its samples to the match.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct PairRun {
    int status = -1;
    std::string output;
    long received = -1;
};

PairRun runPair(const std::string& args)
{
    PairRun r;
    // timeout bounds the pair (which reaps its own children); pclose reaps it.
    const std::string command = std::string("timeout -s KILL 150 ") + KEYEDSTRING_PUBSUB_EXE + " " + args + " 2>&1";
    FILE* f = popen(command.c_str(), "r");
    if (f == nullptr) return r;
    char buf[4096];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) r.output.append(buf, n);
    r.status = pclose(f);
    std::smatch m;
    if (std::regex_search(r.output, m, std::regex("subscriber: received ([0-9]+) of 200 samples"))) {
        r.received = std::stol(m[1]);
    }
    return r;
}

// Two threads that keep the cores busy while the pairs run.
struct Load {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    Load()
    {
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!stop.load(std::memory_order_relaxed)) ++spin;
            });
        }
    }
    ~Load()
    {
        stop = true;
        for (std::thread& t : threads) t.join();
    }
};

// What fits the receive buffers arrives whole every time; docs/examples.md's 70 kB
// samples (14 MB in one burst) may lose some to a full socket buffer on a
// busy machine, but never all to an unmatched reader.
TEST(KeyedStringPair, BestEffortPairsUnderLoadEachGetTheirSamples)
{
    if (std::string(KEYEDSTRING_PUBSUB_EXE).empty()) GTEST_SKIP() << "the examples are not built";
    Load load;
    for (int i = 0; i < 20; ++i) {
        const PairRun small = runPair("--domain=5 --best-effort --size=1000 --count=200");
        EXPECT_EQ(0, small.status) << small.output;
        EXPECT_EQ(200, small.received) << "run " << i << ":\n" << small.output;
        const PairRun big = runPair("--domain=5 --best-effort --size=70000 --count=200");
        EXPECT_EQ(0, big.status) << big.output;
        EXPECT_GT(big.received, 0) << "run " << i << ":\n" << big.output;
        if (HasFailure()) break;
    }
}

}  // namespace
