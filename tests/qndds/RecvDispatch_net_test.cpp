// Messages from a second process over UDP, through a receive thread, reach
// the recording fakes exactly as when handed to the callback directly.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "ChildProcessSupport.h"
#include "DomainParticipantImpl.h"
#include "NetTestSupport.h"
#include "QNNetRecvThread.h"
#include "RecvDispatchFakes.h"
#include "RtpsMessageBuilder.h"
#include "TestSupport.h"

namespace {

using namespace rtpsmsg;
using recvfakes::rec;
using Names = std::vector<std::string>;

std::atomic<int> g_delivered(0);

// The callback as the thread calls it, with a mark after each message.
QN_INT32 markedCallback(QNNetLocator* loc, QN_UINT32 order, bool end, QNNetBuf* bufs, QN_UINT32 count,
                        QN_UINT32 size, QNNetSocksAddr* src, void* param)
{
    QN_INT32 rc = QNNetRecvCallBack(loc, order, end, bufs, count, size, src, param);
    recvfakes::record("|");
    // Counted after the mark is recorded and with release order: the acquire load in the test then
    // sees every record made before the count, so the wait cannot end with the last mark missing.
    g_delivered.fetch_add(1, std::memory_order_release);
    return rc;
}

std::vector<Names> perMessage(const std::vector<recvfakes::Call>& calls)
{
    // Starts with one open list, and each mark opens another, so one is left over after the last
    // mark and dropped below. A message that called nothing keeps its empty list: the records a,
    // |, | give {a} and {}.
    std::vector<Names> out(1);
    for (const recvfakes::Call& c : calls) {
        if (c.what == "|") {
            out.emplace_back();
        } else {
            out.back().push_back(c.what);
        }
    }
    out.pop_back();
    return out;
}

TEST(RecvDispatchOverUdp, ASecondProcessesMessagesReachTheFakesAsWhenHandedDirectly)
{
    nettest::netUp();
    rec().reset();
    recvfakes::Participant p(kLocal);
    recvfakes::FakeReader reader;
    memset(static_cast<void*>(static_cast<DataReaderImpl*>(&reader)), 0, sizeof(DataReaderImpl));
    reader.m_guid = {kLocal, {{0, 0, 0x10}, 0x07}};
    recvfakes::FakeWriter writer;
    QNThreadMutexInit(&writer.lock);
    writer.guid = {kLocal, kWriterId};
    writer.pubRscLock = &writer.lock;
    rec().readers = {&reader};
    rec().writers = {&writer};
    const std::vector<Bytes> msgs = {
        Msg().data(0x05, 12).b,
        Msg().data(0x07, 200).heartbeat().b,
        Msg().infoTs(true).data(0x09, 20).b,
        Msg().infoDst(kLocal).data(0x05, 4).gap().b,
        Msg().infoDst(kRemote).data(0x05, 4).b,
        Msg().acknack(kWriterId).nackfrag(kWriterId).b,
        Msg().frag(1, 16).b,
        Msg().batch().b,
        Msg("RTPZ").data(0x05, 12).b,
    };
    // The direct run comes first, on the same participant and fakes as the run through the thread.
    // Its records become the expectation and are then cleared.
    for (const Bytes& m : msgs) {
        p.deliver(m);
        recvfakes::record("|");
    }
    const std::vector<Names> expected = perMessage(rec().calls);
    rec().calls.clear();

    QNNetLocator* rx = nettest::boundUdp();
    ASSERT_NE(rx, nullptr);
    const uint16_t port = ntohs((uint16_t)rx->addr.port);
    auto* t = new QNNetUDPRecvThread(QNNET_RECVTHREAD_MULTI_LOCS, false, markedCallback, nullptr, p.thread);
    ASSERT_EQ(t->addLocator(rx), 0);
    ASSERT_TRUE(t->start(false, 0xFFFFFFFFu));
    g_delivered = 0;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to = nettest::loopback(port);
        for (const Bytes& m : msgs) {
            sendto(fd, m.data(), m.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        }
        close(fd);
        // Ends the child without running exit handlers copied from the parent or flushing its
        // copied stdio buffers a second time.
        _exit(0);
    }
    int status = 0;
    EXPECT_NE(childtest::reapWithin(pid, &status), -1);
    // All nine messages count, also the one for a foreign participant and the one that is not
    // RTPS, because the count goes up per callback and not per dispatch.
    EXPECT_TRUE(omktest::waitUntil(
        [&] { return g_delivered.load(std::memory_order_acquire) == (int)msgs.size(); }));
    // The thread is joined before its locator is deleted and before the records are compared, so
    // neither is in use by two threads.
    t->stopRecvThread();
    t->join(0);
    delete t;
    QNNetDeleteLocator(rx);
    EXPECT_EQ(perMessage(rec().calls), expected);
    for (const recvfakes::Call& c : rec().calls) {
        if (c.what != "|") {
            EXPECT_TRUE(c.dpLockHeld) << c.what;
        }
    }
    QNThreadMutexDestroy(&writer.lock);
}

}  // namespace
