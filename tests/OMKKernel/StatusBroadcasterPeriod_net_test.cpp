// A monitoring process on DDS domain 0 receives the model status five
// seconds after the broadcaster (a CThread of its own) starts, then every
// five seconds, each sample showing what was pushed before it.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "PeerProcess.h"
#include "StatusReaderSupport.h"
#include "TestTimeouts.h"

namespace {

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool readAll(int fd, void* data, size_t size, int64_t deadlineMs)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const int64_t left = deadlineMs - nowMs();
        pollfd pfd{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&pfd, 1, static_cast<int>(left)) != 1) return false;
        const ssize_t n = ::read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The child: a reader that passes on every sample with the time it arrived.
int readerProcess(const omktest::PeerProcess::Channel& c)
{
    statustest::StatusReader reader;
    if (!reader.open()) return 2;
    c.send('R');
    for (;;) {
        if (c.receive(std::chrono::milliseconds(10)) == 'q') return 0;
        for (const std::string& sample : reader.take()) {
            const int64_t at = nowMs();
            const uint32_t size = static_cast<uint32_t>(sample.size());
            if (!writeAll(c.out, &at, sizeof at) || !writeAll(c.out, &size, sizeof size) ||
                !writeAll(c.out, sample.data(), sample.size()))
                return 3;
        }
    }
}

struct Arrival {
    int64_t atMs = 0;
    std::string text;
};

bool nextSample(const omktest::PeerProcess& peer, Arrival& out)
{
    const int64_t deadline = nowMs() + 15000;
    uint32_t size = 0;
    if (!readAll(peer.channel().in, &out.atMs, sizeof out.atMs, deadline) ||
        !readAll(peer.channel().in, &size, sizeof size, deadline) || size > (1u << 24))
        return false;
    std::string sample(size, '\0');
    if (!readAll(peer.channel().in, &sample[0], size, deadline)) return false;
    out.text = statustest::plainText(sample);
    return !out.text.empty();
}

}  // namespace

TEST(StatusBroadcaster, ReaderProcessGetsASampleEveryFiveSeconds)
{
    omktest::PeerProcess peer;
    ASSERT_TRUE(peer.start(readerProcess));
    ASSERT_TRUE(peer.channel().expect('R', std::chrono::seconds(30)));

    aub::ModelEntity entity;
    entity.name = "Radar";
    const int64_t started = nowMs();
    std::unique_ptr<StatusBroadcastor> broadcaster(new StatusBroadcastor(entity, TaskInfo(), false));
    const int64_t made = nowMs();

    // Each sample a period after the one before, give or take what a
    // delivery takes; the first a period after the broadcaster was made.
    const int64_t period = StatusBroadcastor::PublishPeriodMs, prompt = omktest::kPromptLimit.count();
    Arrival first, second, third;
    ASSERT_TRUE(nextSample(peer, first));
    EXPECT_GE(first.atMs - started, period - prompt);
    EXPECT_LE(first.atMs - made, period + prompt);
    EXPECT_NE(first.text.find("<runtime command=\"stop\"/>"), std::string::npos);
    broadcaster->push(new StatusBroadcastor::CommandEvent(aub::TASK_COMMAND_START));

    ASSERT_TRUE(nextSample(peer, second));
    EXPECT_GE(second.atMs - first.atMs, period - prompt);
    EXPECT_LE(second.atMs - first.atMs, period + prompt);
    EXPECT_NE(second.text.find("<runtime command=\"start\"/>"), std::string::npos);

    ASSERT_TRUE(nextSample(peer, third));
    EXPECT_GE(third.atMs - second.atMs, period - prompt);
    EXPECT_LE(third.atMs - second.atMs, period + prompt);
    EXPECT_EQ(third.text, second.text);

    // Its thread sees the end within one wait for events.
    const int64_t destroying = nowMs();
    broadcaster.reset();
    EXPECT_LT(nowMs() - destroying, StatusBroadcastor::EventWaitMs + prompt);
    EXPECT_EQ(DDS::DomainParticipantFactory::get_instance()->lookup_participant(0), nullptr);

    peer.channel().send('q');
    EXPECT_EQ(peer.reap(std::chrono::seconds(30)), 0);
}
