// The stand-in task server beside a writer of its request topic that no
// model greets from: 10,000 frames (half of them compressed, each declaring
// 8 MiB of zeros; half 8 KB log messages that name a client) are dropped and
// counted, none is kept or expanded, and the stand-in's peak resident set
// grows by less than 64 MB. Each side is a forked child; the test process
// makes no DDS entity.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

#include "../QNTelecom/MessageChild.h"
#include "AubCommonLib/AubTaskMonitor.h"
#include "QNBase/QNCompress.h"
#include "QNTelecom/DDS/DomainObject.h"
#include "TelecomMessageTypeSupport.h"
#include "tools/taskserver/TaskServerCore.h"

#if defined(__SANITIZE_ADDRESS__)
// Blocks that the sanitizer holds back after free would count as resident
// memory of the process; the test measures what the stand-in keeps.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}
#endif

namespace {

using namespace msgtest;
using Channel = omktest::PeerProcess::Channel;
using MessageDomain = net::CDomainOperator<TelecomMessageTypeSupport, 0>;

const char kTask[] = "7c3e9a10-forein-frames";
const int kFrames = 10000;

struct Matched : DDS::DataWriterListener {
    std::atomic<int> n{0};
    void on_publication_matched(DDS::DataWriter*, const DDS_PublicationMatchedStatus& s) override
    {
        n += s.current_count_change;
    }
};

// Writes the frames once the stand-in's reader matched and the test says
// 'W'; the number written goes to "written.txt", then 'w'.
int foreignBody(const Place& place, const Channel& ch)
{
    if (!enter(place)) return 90;
    Checks c;
    const std::string zeros(8u << 20, '\0');
    const base::CByteArray packed =
        base::qnCompress(reinterpret_cast<const unsigned char*>(zeros.data()), static_cast<int>(zeros.size()));
    const std::string bomb(packed.constData(), static_cast<size_t>(packed.size()));
    c.that(!bomb.empty() && bomb.size() < 16384);
    aub::MsgModelLog log;
    log.value().text = std::string(8192, 'x');
    const base::CByteArray logBytes = log.toBuffer();
    Matched listener;
    TelecomInitialize(entry::TELECOM_CONTROL);
    // Keeping all it writes, the writer waits for the reader rather than
    // lose what it has not yet delivered.
    net::QosPolicy qos;
    qos.reliability.enabled = true;
    qos.reliability.kind = net::RELIABLE_RELIABILITY_QOS;
    qos.history.enabled = true;
    qos.history.kind = net::KEEP_ALL_HISTORY_QOS;
    net::CDomainBase& domain = MessageDomain::getInstance();
    auto* w = static_cast<TelecomMessageDataWriter*>(domain.publish(
        aub::TaskServerName(kTask) + "_REQUEST", qos, TelecomMessageTypeSupport::get_instance(), &listener));
    c.that(w != nullptr);
    if (w == nullptr) return c.failed;
    c.that(omktest::waitUntil([&] { return listener.n > 0; }, seconds(60), milliseconds(10)));
    c.that(ch.expect('W', seconds(120)));
    const DDS_Duration_t wait = {static_cast<DDS_Long>(omktest::kStallLimit.count() / 1000), 0};
    int written = 0;
    for (int i = 0; i < kFrames; ++i) {
        TelecomMessage m;
        TelecomMessageInitialize(&m);
        const bool compressed = i % 2 == 0;
        m.compress = compressed ? 1 : 0;
        // A client identity of its own for every frame.
        for (int b = 0; b < 16; ++b) m.requestGuid[b] = static_cast<unsigned char>(i >> (8 * (b % 4)));
        if (compressed)
            DDS_CharSeq_from_array(&m.data, bomb.data(), static_cast<DDS_ULong>(bomb.size()));
        else
            DDS_CharSeq_from_array(&m.data, logBytes.constData(), static_cast<DDS_ULong>(logBytes.size()));
        // A full history makes the write wait up to its blocking time: then again.
        DDS_ReturnCode_t rc = DDS_RETCODE_TIMEOUT;
        const auto until = Clock::now() + omktest::kStallLimit;
        while ((rc = w->write(m, DDS::HANDLE_NIL_NATIVE)) == DDS_RETCODE_TIMEOUT && Clock::now() < until) {
        }
        if (rc == DDS_RETCODE_OK) ++written;
        TelecomMessageFinalize(&m);
        // What the stand-in's reader holds before its loop takes it is the
        // messaging domain's, not the stand-in's: a hundred at a time.
        if (i % 100 == 99) c.that(w->wait_for_acknowledgments(wait) == DDS_RETCODE_OK);
    }
    c.that(written == kFrames);
    telecomtest::writeFile(place.dir + "/written.txt", std::to_string(written));
    ch.send('w');
    c.that(ch.expect('Q', seconds(120)));
    domain.unpublish(w);
    return c.failed;
}

// The stand-in: 'S' once started, then until every frame written was
// counted, its peak resident set against the one it had when started.
int standInBody(const Place& place, const Channel& ch)
{
    if (!enter(place)) return 90;
    Checks c;
    taskserver::CTaskServerCore core(kTask, taskserver::Settings());
    c.that(core.start());
    const long before = peakResidentKiB();
    ch.send('S');
    c.that(ch.expect('w', seconds(240)));
    const int written = std::atoi(telecomtest::readFile(place.dir + "/../foreign/written.txt").c_str());
    c.that(written == kFrames);
    // Counted as they come: no count for kStallLimit is a stall.
    unsigned long long last = 0;
    auto lastMove = Clock::now();
    while (core.foreign() < static_cast<unsigned long long>(written) && Clock::now() - lastMove < omktest::kStallLimit) {
        const unsigned long long now = core.foreign();
        if (now != last) {
            last = now;
            lastMove = Clock::now();
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    const long grown = peakResidentKiB() - before;
    std::fprintf(stderr, "foreign %llu of %d, dropped %llu, kept %zu, peak resident set grew by %ld KiB\n",
                 core.foreign(), written, core.dropped(), core.received().size(), grown);
    c.that(core.foreign() == static_cast<unsigned long long>(written));
    c.that(core.received().empty() && core.clients().empty() && core.dropped() == 0);
    c.that(grown < 64 * 1024);
    ch.send('D');
    c.that(ch.expect('Q', seconds(120)));
    core.stop();
    return c.failed;
}

TEST(TaskServerForeign, TenThousandForeignFramesAreDroppedCountedAndCostNoMemory)
{
    telecomtest::Folder dir;
    const std::string text = ini(omktest::kDomainTaskServerForeignFrames, "[Address]\nDefault = 127.0.0.1\n",
                                 telecomtest::kLogSection);
    Place serverPlace(dir.path, "server", text), foreignPlace(dir.path, "foreign", text);
    omktest::PeerProcess standIn, foreign;
    ASSERT_TRUE(standIn.start([&](const Channel& ch) { return standInBody(serverPlace, ch); }));
    ASSERT_TRUE(standIn.channel().expect('S', seconds(120)));
    ASSERT_TRUE(foreign.start([&](const Channel& ch) { return foreignBody(foreignPlace, ch); }));
    foreign.channel().send('W');
    EXPECT_TRUE(foreign.channel().expect('w', omktest::kRunLimit));
    standIn.channel().send('w');
    EXPECT_TRUE(standIn.channel().expect('D', omktest::kRunLimit));
    standIn.channel().send('Q');
    foreign.channel().send('Q');
    EXPECT_EQ(0, standIn.reap(seconds(120))) << telecomtest::readFile(serverPlace.dir + "/stderr.txt");
    EXPECT_EQ(0, foreign.reap(seconds(120))) << telecomtest::readFile(foreignPlace.dir + "/stderr.txt");
    std::printf("%s", telecomtest::readFile(serverPlace.dir + "/stderr.txt").c_str());
}

}  // namespace
