// The message reader and writer across two processes: payloads around the
// compression size, a 10 MiB broadcast, a send to one of two readers, the
// writer's handle as sample and matched status give it, an empty take,
// forged compression frames that are dropped without their declared memory,
// and frames that would expand beyond the messaging domain's bound.
#include <gtest/gtest.h>

#include <sstream>

#include "MessageChild.h"
#include "QNBase/QNCompress.h"
#include "QNTelecom/DDS/DomainObject.h"
#include "TelecomMessageTypeSupport.h"

namespace {

using namespace msgtest;
using Channel = omktest::PeerProcess::Channel;
using MessageDomain = net::CDomainOperator<TelecomMessageTypeSupport, 0>;

const char kTopic[] = "RW_TOPIC";
// kBelow and kAt lie one byte apart around 8 MiB (8 * 1024 * 1024 = 8388608), the size from which
// a send is compressed.
const int kBelow = 8388607, kAt = 8388608, kBroadcast = 10 * 1024 * 1024;

std::string pattern(int size)
{
    std::string s(static_cast<size_t>(size), '\0');
    // Since 131 is odd, the bytes repeat every 256, shifted by one in each 4096-byte block: byte 0
    // is 0, byte 1 is 131, byte 4096 is 1. The text therefore compresses very well, yet
    // neighbouring blocks that changed places would show.
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 131 + i / 4096) & 0xff);
    return s;
}

// What a raw reader took: payload size and compress flag per request number.
struct RawSeen {
    int requestNo;
    int compress;
    // Length as transmitted, so for a compressed sample the size of the frame and not of the
    // message.
    unsigned length;
};

void takeRaw(TelecomMessageDataReader* raw, std::vector<RawSeen>& seen)
{
    TelecomMessageSeq samples;
    DDS::SampleInfoSeq infos;
    // Also leaves here when there is nothing to take; seen keeps what it had.
    if (raw->take(samples, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE, DDS::ANY_INSTANCE_STATE) !=
        DDS_RETCODE_OK) {
        return;
    }
    for (DDS_ULong i = 0; i < samples.length(); ++i) {
        // Samples without valid data only report a state change and have no payload to note.
        if (infos[i].valid_data) seen.push_back({samples[i].requestNo, samples[i].compress, samples[i].data._length});
    }
    // The sequences are on loan from the reader and go back once the numbers are copied out.
    raw->return_loan(samples, infos);
}

// Takes from the reader until a message with that number came (or 60 s passed).
bool takeUntil(net::CMessageReader& reader, uint32_t requestNo, std::vector<net::MessageContext>& got)
{
    // Messages pile up in got over the polls, so the caller can also check what came, or did not
    // come, before the awaited one. Number 0 waits for a broadcast.
    return omktest::waitUntil(
        [&] {
            reader.take(&got);
            return std::any_of(got.begin(), got.end(), [&](const net::MessageContext& c) { return c.requestNo == requestNo; });
        },
        seconds(60), milliseconds(5));
}

// Counts the raw writer's matched readers.
struct MatchCount : DDS::DataWriterListener {
    // Changed in the DDS listener call while the peer's main thread polls it.
    std::atomic<int> n{0};
    void on_publication_matched(DDS::DataWriter*, const DDS_PublicationMatchedStatus& s) override
    {
        // The change is negative when a reader leaves, so n is the number matched now.
        n += s.current_count_change;
    }
};

struct RawMessage {
    int requestNo;
    // Written as it stands, whatever data holds, which lets a test send a frame that doesn't fit
    // its flag.
    int compress;
    std::string data;
};

// A peer that writes raw samples on the topic: once a reader matched and the
// test said 'R', the messages in order; 'E' ends it.
int rawWriterBody(const Place& place, const Channel& ch, const char* topic, const std::vector<RawMessage>& messages)
{
    if (!enter(place)) return 90;
    Checks c;
    MatchCount listener;
    TelecomInitialize(entry::TELECOM_CONTROL);
    auto* w = static_cast<TelecomMessageDataWriter*>(MessageDomain::getInstance().publish(topic, &listener, true, false));
    c.that(w != nullptr);
    if (w == nullptr) return c.failed;
    c.that(omktest::waitUntil([&] { return listener.n > 0; }, seconds(60), milliseconds(10)));
    // The writer's own match is not enough: 'R' says that the reader has seen the match too and
    // has taken its starting measurements.
    c.that(ch.expect('R', seconds(60)));
    for (const RawMessage& raw : messages) {
        TelecomMessage m;
        TelecomMessageInitialize(&m);
        m.requestNo = raw.requestNo;
        m.compress = raw.compress;
        // Copies the bytes into the sample; TelecomMessageFinalize below releases them again after
        // each write.
        DDS_CharSeq_from_array(&m.data, raw.data.data(), static_cast<DDS_ULong>(raw.data.size()));
        c.that(w->write(m, DDS::HANDLE_NIL_NATIVE) == DDS_RETCODE_OK);
        TelecomMessageFinalize(&m);
    }
    // Keeps the writer alive until the reader has finished, so that nothing still on its way is
    // lost with it.
    c.that(ch.expect('E', seconds(120)));
    // The listener is a local of this function, so the writer that refers to it has to go first.
    MessageDomain::getInstance().unpublish(w);
    return c.failed;
}

// The reader says 'R' once matched; both must end clean.
void runReaderAndWriter(omktest::PeerProcess& reader, omktest::PeerProcess& writer)
{
    ASSERT_TRUE(reader.channel().expect('R', seconds(60)));
    writer.channel().send('R');
    // The reader is reaped before 'E' is sent, as it may still be waiting for samples until it
    // exits.
    EXPECT_EQ(0, reader.reap(seconds(120))) << "reader";
    writer.channel().send('E');
    EXPECT_EQ(0, writer.reap(seconds(120))) << "writer";
}

std::string frameOf(const std::string& plain)
{
    const base::CByteArray frame =
        base::qnCompress(reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    return std::string(frame.constData(), frame.size());
}

const net::MessageContext* find(const std::vector<net::MessageContext>& got, uint32_t requestNo)
{
    // The result points into got and holds only until that vector is changed; null if the number
    // is not there.
    for (const net::MessageContext& c : got) {
        if (c.requestNo == requestNo) return &c;
    }
    return nullptr;
}

// Takes events until n of that type came; handle is the first one's.
bool matchedHandle(net::CMessageEventQueue& q, net::CMessageEvent::Type type, net::CInstanceHandle* handle, int n = 1)
{
    const Clock::time_point end = Clock::now() + seconds(60);
    int seen = 0;
    while (Clock::now() < end) {
        net::CMessageEventList events;
        if (!q.take(events, 100)) continue;
        for (const auto& e : events) {
            if (e->type() != type) continue;
            // Later matches are counted but leave the handle alone.
            if (seen++ == 0) *handle = e->publicationHandle();
        }
        // Checked after the whole batch, so seen may already be above n.
        if (seen >= n) return true;
    }
    return false;
}

// One process holds two message readers and a raw reader on the topic, the other a single writer.
// After each step the readers say 'n', and only then does the writer go on, so one large payload
// is under way at a time.
TEST(MessageReaderWriter, PayloadsBroadcastsAndTargetsAcrossProcesses)
{
    telecomtest::Folder dir;
    const std::string text = ini(omktest::kDomainTelecomMessages);
    Place readerPlace(dir.path, "readers", text), writerPlace(dir.path, "writer", text);
    const std::string targetFile = dir.path + "/target";
    omktest::PeerProcess readers, writer;
    ASSERT_TRUE(readers.start([&](const Channel& ch) {
        if (!enter(readerPlace)) return 90;
        Checks c;
        // A queue for each reader, so that each one's match can be awaited separately.
        net::CMessageEventQueue qa, qb;
        net::CMessageReader a(qa, kTopic), b(qb, kTopic);
        auto* raw = static_cast<TelecomMessageDataReader*>(MessageDomain::getInstance().subscribe(kTopic, nullptr, true, false));
        c.that(a.isValid() && b.isValid() && raw != nullptr);
        std::vector<net::MessageContext> got;
        // A take with nothing there returns false, adds nothing and, as the next check shows,
        // prints no line of its own.
        c.that(!a.take(&got) && got.empty());
        // Standard output goes into a file here, so buffered text must be written out before that
        // file is read.
        std::cout.flush();
        c.that(telecomtest::readFile("stdout.txt").find("CMessageReader::take") == std::string::npos);
        net::CInstanceHandle matchedA, matchedB, guidA;
        c.that(matchedHandle(qa, net::CMessageEvent::SubscriptionMatched, &matchedA));
        c.that(matchedHandle(qb, net::CMessageEvent::SubscriptionMatched, &matchedB));
        // Both readers are matched with the same writer and so have to be given the same handle.
        c.that(matchedA == matchedB && matchedA.isValid());
        a.guid(&guidA);
        // Written before 'R' is sent, because the writer reads this file as soon as it gets that
        // token.
        telecomtest::writeFile(targetFile, std::string(reinterpret_cast<const char*>(guidA.val), 16));
        ch.send('R');

        std::vector<RawSeen> rawSeen;
        std::vector<net::MessageContext> gotA, gotB;
        const struct {
            uint32_t no;
            int size;
        } steps[] = {{1, kBelow}, {2, kAt}, {0, kBroadcast}};
        for (const auto& step : steps) {
            gotA.clear();
            gotB.clear();
            c.that(takeUntil(a, step.no, gotA) && takeUntil(b, step.no, gotB));
            const std::string expected = pattern(step.size);
            for (auto* got : {&gotA, &gotB}) {
                const net::MessageContext* m = find(*got, step.no);
                c.that(m != nullptr && bytes(m->data) == expected);
                // The sample names its writer as the matched status did, and the writer put its own handle in.
                c.that(m != nullptr && m->pubGuid == matchedA && (step.no == 0 ? !m->subGuid.isValid() : m->subGuid == matchedA));
            }
            // The raw samples of all steps stay in rawSeen; the last one is enough to look at,
            // since the writer waits for 'n'.
            c.that(omktest::waitUntil(
                [&] {
                    takeRaw(raw, rawSeen);
                    return !rawSeen.empty() && rawSeen.back().requestNo == static_cast<int>(step.no);
                },
                seconds(60), milliseconds(5)));
            ch.send('n');
        }
        c.that(rawSeen.size() == 3);
        c.that(rawSeen.size() == 3 && rawSeen[0].compress == 0 && rawSeen[0].length == unsigned(kBelow));
        // The only compressed sample, with a frame below 83886 bytes (8388608 / 100). The
        // broadcast after it is larger still but goes out uncompressed.
        c.that(rawSeen.size() == 3 && rawSeen[1].compress == 1 && rawSeen[1].length < unsigned(kAt / 100));
        c.that(rawSeen.size() == 3 && rawSeen[2].compress == 0 && rawSeen[2].length == unsigned(kBroadcast));

        // Number 4 goes to reader a alone; 5 to everyone after it.
        gotA.clear();
        gotB.clear();
        rawSeen.clear();
        // Number 5 is sent after 4 by the same writer, so once b has 5, a missing 4 was not meant
        // for b and isn't merely late.
        c.that(takeUntil(a, 5, gotA) && takeUntil(b, 5, gotB));
        c.that(find(gotA, 4) != nullptr && find(gotB, 4) == nullptr);
        c.that(omktest::waitUntil(
            [&] {
                takeRaw(raw, rawSeen);
                return !rawSeen.empty() && rawSeen.back().requestNo == 5;
            },
            seconds(60), milliseconds(5)));
        // The raw reader is not the target either and sees only 5, so number 4 is held back before
        // the code of CMessageReader comes into play.
        c.that(rawSeen.size() == 1);
        ch.send('n');
        MessageDomain::getInstance().unsubscribe(raw);
        return c.failed;
    }));
    ASSERT_TRUE(writer.start([&](const Channel& ch) {
        if (!enter(writerPlace)) return 90;
        Checks c;
        net::CMessageEventQueue q;
        net::CMessageWriter w(q, kTopic, false);
        net::CInstanceHandle mine, h;
        w.guid(&mine);
        // Three matches: a, b and the raw reader. A send before the third could miss one of them.
        c.that(matchedHandle(q, net::CMessageEvent::PublicationMatched, &h, 3));
        c.that(ch.expect('R', seconds(60)));
        net::CInstanceHandle target(reinterpret_cast<const unsigned char*>(telecomtest::readFile(targetFile).data()));
        const std::string below = pattern(kBelow), at = pattern(kAt), wide = pattern(kBroadcast);
        // The writer passes its own handle, which the readers expect to find again as subGuid.
        c.that(w.send(1, mine, below.data(), kBelow, net::NULL_HANDLE) == 0);
        c.that(ch.expect('n', seconds(120)));
        c.that(w.send(2, mine, at.data(), kAt, net::NULL_HANDLE) == 0);
        c.that(ch.expect('n', seconds(120)));
        c.that(w.broadcast(wide.data(), kBroadcast) == 0);
        c.that(ch.expect('n', seconds(120)));
        c.that(w.send(4, mine, array("to a"), target) == 0);
        c.that(w.send(5, mine, array("to all"), net::NULL_HANDLE) == 0);
        // The last 'n' comes after the readers' final checks, so the writer stays until they are
        // done.
        c.that(ch.expect('n', seconds(120)));
        return c.failed;
    }));
    // Hands on each token itself and returns true, which keeps relay from sending it a second
    // time. The relay ends when the readers close their channel.
    relay(readers, &writer, [&](char t) {
        writer.channel().send(t);
        return true;
    });
    EXPECT_EQ(0, readers.reap(seconds(120))) << "readers";
    EXPECT_EQ(0, writer.reap(seconds(120))) << "writer";
}

// Sends three bad frames and then a plain message. That the last one arrives shows that the reader
// goes on after the bad ones, and that they have been dealt with.
TEST(MessageReaderWriter, ForgedCompressedFramesAreDroppedWithoutTheirMemory)
{
    telecomtest::Folder dir;
    const std::string text = ini(omktest::kDomainTelecomForged);
    Place readerPlace(dir.path, "reader", text), writerPlace(dir.path, "writer", text);
    omktest::PeerProcess reader, writer;
    ASSERT_TRUE(reader.start([&](const Channel& ch) {
        if (!enter(readerPlace)) return 90;
        Checks c;
        net::CMessageEventQueue q;
        net::CMessageReader r(q, "FORGED");
        net::CInstanceHandle h;
        c.that(matchedHandle(q, net::CMessageEvent::SubscriptionMatched, &h));
        // Taken after the match, so start-up isn't counted. The peak never falls, so even memory
        // held only briefly would show in the difference.
        const long before = peakResidentKiB();
        ch.send('R');
        std::vector<net::MessageContext> got;
        c.that(takeUntil(r, 9, got));
        c.that(got.size() == 1 && bytes(got[0].data) == "good");
        // Numbers 6, 7 and 8.
        c.that(r.dropped() == 3);
        // In KiB, so 64 MiB: far below the 2 GiB that the first frame declares.
        c.that(peakResidentKiB() - before < 64 * 1024);
        return c.failed;
    }));
    // All three start as the same valid frame; the copies have to be made before huge is altered
    // below.
    std::string huge = frameOf(std::string(100000, 'x')), otherSize = huge, damaged = huge;
    // The first four bytes are taken as the declared length, high byte first: 80 00 00 00 claims
    // 2147483648 bytes for a text of 100000.
    huge[0] = char(0x80);
    huge[1] = huge[2] = huge[3] = 0;
    // One more than the real length: 100000 is 00 01 86 A0, which becomes A1 at the end, 100001.
    otherSize[3] = char(otherSize[3] + 1);
    // Starts behind the declared length, which stays right, so that only the compressed data is
    // bad.
    for (size_t i = 8; i < damaged.size(); i += 7) damaged[i] = char(damaged[i] ^ 0x5a);
    const std::vector<RawMessage> messages = {{6, 1, huge}, {7, 1, otherSize}, {8, 1, damaged}, {9, 0, "good"}};
    ASSERT_TRUE(writer.start([&](const Channel& ch) { return rawWriterBody(writerPlace, ch, "FORGED", messages); }));
    runReaderAndWriter(reader, writer);
}

// The bound is inclusive: a frame that expands to 100000 bytes is delivered, one of 100001 is
// dropped with a warning. The setting follows the domain's own lines in the INI text and so
// belongs to the section [Domain].
TEST(MessageReaderWriter, CompressedFramesExpandOnlyUpToTheDomainsBound)
{
    telecomtest::Folder dir;
    // The messaging domain's bound, lowered to 100000 bytes.
    const std::string text = ini(omktest::kDomainTelecomFrameBound, "MaxDecompressedSize = 100000\n");
    Place readerPlace(dir.path, "reader", text), writerPlace(dir.path, "writer", text);
    omktest::PeerProcess reader, writer;
    ASSERT_TRUE(reader.start([&](const Channel& ch) {
        if (!enter(readerPlace)) return 90;
        Checks c;
        LockedRecords records("CTelecomClient");
        net::CMessageEventQueue q;
        net::CMessageReader r(q, "BOUND");
        c.that(r.maxDecompressedSize() == 100000);
        net::CInstanceHandle h;
        c.that(matchedHandle(q, net::CMessageEvent::SubscriptionMatched, &h));
        ch.send('R');
        std::vector<net::MessageContext> got;
        // Number 3 is sent last and uncompressed, so its arrival means that both frames before it
        // have been handled.
        c.that(takeUntil(r, 3, got));
        c.that(find(got, 1) != nullptr && bytes(find(got, 1)->data) == pattern(100000));
        c.that(find(got, 2) == nullptr && r.dropped() == 1);
        std::ostringstream writerText;
        // The warning names the publisher by its handle, so the expected text is built from the
        // handle that the matched event gave.
        base::operator<<(writerText, h);
        const std::string warning = "[WARN] 丢弃解压后超过100000字节的消息，声明长度100001，发布者" + writerText.str();
        // One dropped frame, one warning; if the count differs, the records go to the peer's error
        // file.
        c.that(records.count(warning) == 1);
        if (records.count(warning) != 1) std::cerr << telecomtest::join(records.records()) << "\n" << warning << "\n";
        return c.failed;
    }));
    const std::vector<RawMessage> messages = {
        {1, 1, frameOf(pattern(100000))}, {2, 1, frameOf(pattern(100001))}, {3, 0, "last"}};
    ASSERT_TRUE(writer.start([&](const Channel& ch) { return rawWriterBody(writerPlace, ch, "BOUND", messages); }));
    runReaderAndWriter(reader, writer);
}

}  // namespace
