// A reliable reader behind a participant's real UDP receive threads, fed by
// a scripted writer on 127.0.0.1 that answers its ACKNACKs and NACK_FRAGs.
// The receive path's fault hook drops, duplicates and reorders datagrams
// with a fixed seed; every sample, whole or fragmented, still arrives once
// and in order, and nothing is reported lost.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "LoopbackTransport.h"
#include "NetLocatorInfo.h"
#include "QNSedp.h"
#include "QNSpdp.h"
#include "SPDPParticipantData.h"
#include "ReaderTestFixture.h"
#include "RtpsMessageBuilder.h"
#include "UdpFaultHook.h"

namespace {

// Set before the scripted writer starts; read by the receive threads.
std::atomic<DataReaderImpl*> g_reader{nullptr};
// Written by the test thread before g_reader is set. lendReader reads g_reader first, so a receive
// thread that sees a reader also sees this GUID and g_replyAddr filled in.
GUID_t g_writer;
QNNetSocksAddr g_replyAddr;
LocalEndpointNode g_node;

// Stands in for the match that discovery would make. It returns null until the test publishes its
// reader, and null for a writer other than g_writer; otherwise it resets and lends the one static
// node.
LocalEndpointNode* lendReader(const GUID_t& writer)
{
    DataReaderImpl* r = g_reader.load();
    if (r == nullptr || GUIDCompare(&writer, &g_writer) != 0) {
        return nullptr;
    }
    memset(&g_node, 0, sizeof(g_node));
    g_node.m_entityImpl = r;
    g_node.m_loaned = true;
    return &g_node;
}

}  // namespace

// Discovery across processes comes later: the loans answer the hand-made match.
LocalEndpointNode* QNSedpLoanMatchedReadersForData(QNSedp*, const RTPSReceiver*, const GUID_t& writer, const GUID_t&,
                                                   unsigned& readerNum)
{
    LocalEndpointNode* n = lendReader(writer);
    readerNum = n != nullptr ? 1 : 0;
    return n;
}

LocalEndpointNode* QNSedpLoanMatchedReaders(QNSedp*, const RTPSReceiver*, const GUID_t* writer, const GUID_t*,
                                            QNNetSocksAddr** locators, unsigned* locatorNum, QNNetLocator*** netLocators,
                                            unsigned* netLocatorNum, bool)
{
    // The address lists are optional outputs. When asked for, the answer is the scripted writer's
    // socket and no net locators, so the reader's feedback goes to that one address.
    if (locators != nullptr) {
        *locators = &g_replyAddr;
        *locatorNum = 1;
    }
    if (netLocators != nullptr) {
        *netLocators = nullptr;
        *netLocatorNum = 0;
    }
    return lendReader(*writer);
}

namespace {

using Bytes = std::vector<QN_UINT8>;

// Every twentieth sample is large, so the stream is 1900 whole samples and 100 fragmented ones of
// five fragments each: 2400 datagrams before heartbeats and repairs.
const QN_UINT32 kSamples = 2000;
// Must fit the 16-bit m_fragSize field, and a fragment with its headers must fit one UDP datagram,
// which the 70008 octets of a large sample would not.
const QN_UINT32 kFragSize = 16000;
const EntityId_t kWriterEntity = {{0, 0, 7}, 0x02};

QN_UINT32 sizeOf(QN_UINT32 seq)
{
    return seq % 20 == 0 ? 70000 : 50 + seq % 97;
}

// The CDR body of sample seq: a DDS_Bytes of sizeOf(seq) octets.
Bytes makeBody(QN_UINT32 seq)
{
    // The length prefix is little-endian, matching the encapsulation sent before the body: 70000
    // is 0x11170 and goes out as 70 11 01 00. The octets after it start at seq * 31, so
    // neighbouring samples differ in content.
    const QN_UINT32 n = sizeOf(seq);
    Bytes b(4 + (size_t)n);
    b[0] = (QN_UINT8)n;
    b[1] = (QN_UINT8)(n >> 8);
    b[2] = (QN_UINT8)(n >> 16);
    b[3] = (QN_UINT8)(n >> 24);
    for (QN_UINT32 i = 0; i < n; ++i) b[4 + i] = (QN_UINT8)(seq * 31 + i);
    return b;
}

// Built once: rebuilding a 70000-octet body for every fragment sent made the
// writer, not the reader, the bottleneck of the stream.
const Bytes& sampleBody(QN_UINT32 seq)
{
    // The table is indexed by sequence number, so entry 0 stays empty; at() throws for a number
    // past kSamples instead of reading beyond the table.
    static const std::vector<Bytes> bodies = [] {
        std::vector<Bytes> t(kSamples + 1);
        for (QN_UINT32 s = 1; s <= kSamples; ++s) t[s] = makeBody(s);
        return t;
    }();
    return bodies.at(seq);
}

// The test thread fills in sock and reader before the writer thread starts. From then on the
// writer thread does the sending and counting; only acked is read meanwhile, hence atomic, and
// resends is read after the join.
struct ScriptedWriter {
    int sock = -1;
    sockaddr_in reader{};
    QN_UINT32 hbCount = 0;
    std::atomic<QN_UINT32> acked{1}; // the reader's last ACKNACK base, read by the test thread
    QN_UINT64 resends = 0;

    rtpsmsg::Msg header() const
    {
        return rtpsmsg::Msg("RTPS", VENDORID_QN, g_writer.m_prefix);
    }
    void send(const Bytes& b) const
    {
        sendto(sock, b.data(), b.size(), 0, reinterpret_cast<const sockaddr*>(&reader), sizeof(reader));
    }
    void sendWhole(QN_UINT32 seq) const
    {
        const Bytes& body = sampleBody(seq);
        Data d;
        memset((void*)&d, 0, sizeof(d));
        ParameterListInit(&d.m_inlineQos);
        d.m_header = {DATA, 0x01 | DATA_FLAG_DATA, 0};
        d.m_readerId = ENTITYID_UNKNOWN;
        d.m_writerId = kWriterEntity;
        d.m_writerSN = {0, seq};
        // The payload is the 4-octet encapsulation header plus the body. DataSerialize writes the
        // submessage up to the payload, and the octets are appended raw after it, so this size
        // must equal what follows.
        DataSetPayloadSize(&d, (QN_UINT32)(4 + body.size()));
        rtpsmsg::Msg m = header();
        m.put([&](MessageBlock* mb) { DataSerialize(&d, mb); });
        m.raw({0x00, 0x01, 0x00, 0x00}).raw(body);
        send(m.b);
    }
    void sendFragment(QN_UINT32 seq, QN_UINT32 frag) const
    {
        Bytes enc = {0x00, 0x01, 0x00, 0x00};
        const Bytes& body = sampleBody(seq);
        enc.insert(enc.end(), body.begin(), body.end());
        // Fragment numbers start at 1, and offsets count from the encapsulation header, not from
        // the body. For 70008 octets, fragment 5 runs from 64000 to 70008: the last one is cut to
        // the 6008 octets left.
        const size_t from = (size_t)(frag - 1) * kFragSize;
        const size_t to = std::min(from + kFragSize, enc.size());
        DataFrag f;
        memset((void*)&f, 0, sizeof(f));
        ParameterListInit(&f.m_inlineQos);
        f.m_header = {DATA_FRAG, 0x01, 0};
        f.m_writerId = kWriterEntity;
        f.m_writerSN = {0, seq};
        f.m_startFragNum = frag;
        f.m_fragInSubMsg = 1;
        f.m_fragSize = (QN_UINT16)kFragSize;
        // The size of the whole sample, repeated in each fragment, because reordering or loss can
        // make any of them the first to arrive.
        f.m_dataSize = (QN_UINT32)enc.size();
        DataFragSetPayloadSize(&f, (QN_UINT32)(to - from));
        rtpsmsg::Msg m = header();
        m.put([&](MessageBlock* mb) { DataFragSerialize(&f, mb); });
        m.raw(Bytes(enc.begin() + from, enc.begin() + to));
        send(m.b);
    }
    // Rounds up; the 8 is the encapsulation header and the length prefix, 4 octets each. For
    // 70000: (70008 + 15999) / 16000 = 5.
    QN_UINT32 fragments(QN_UINT32 seq) const { return (sizeOf(seq) + 8 + kFragSize - 1) / kFragSize; }
    void sendSample(QN_UINT32 seq) const
    {
        if (sizeOf(seq) + 8 <= kFragSize) {
            sendWhole(seq);
            return;
        }
        for (QN_UINT32 i = 1; i <= fragments(seq); ++i) sendFragment(seq, i);
    }
    void heartbeat(QN_UINT32 last)
    {
        Heartbeat hb;
        memset(&hb, 0, sizeof(hb));
        // Only the endianness flag is set. With the final flag clear the reader has to answer even
        // when it misses nothing, and the writer needs that answer to see its last base.
        hb.m_header = {HEARTBEAT, 0x01, 28};
        hb.m_readerId = ENTITYID_UNKNOWN;
        hb.m_writerId = kWriterEntity;
        // The first number stays 1: the writer holds its whole history, so no heartbeat lets the
        // reader write a sample off as lost.
        hb.m_firstSN = {0, 1};
        hb.m_lastSN = {0, last};
        // Has to grow with each heartbeat, since the reader drops one whose count is below the
        // last it took.
        hb.m_count = ++hbCount;
        rtpsmsg::Msg m = header();
        m.put([&](MessageBlock* mb) { HBSerialize(&hb, mb); });
        send(m.b);
    }
    // Answers every feedback datagram that arrives within `ms`.
    void serve(int ms)
    {
        pollfd p{sock, POLLIN, 0};
        // Only the first poll waits up to ms. After a datagram the wait becomes 0, so the loop
        // drains what is already queued and returns to the stream.
        while (poll(&p, 1, ms) == 1) {
            std::vector<QN_INT8> d(65536);
            const ssize_t n = recv(sock, d.data(), d.size(), 0);
            // Twenty octets are the bare RTPS header; a datagram no longer than that carries no
            // submessage.
            if (n > 20) {
                answer(d, (QN_UINT32)n);
            }
            ms = 0;
        }
    }
    void answer(std::vector<QN_INT8>& d, QN_UINT32 n)
    {
        // Walks the submessages after the RTPS header. One datagram may hold an ACKNACK and
        // several NACK_FRAGs, and other kinds such as INFO_DST are stepped over by their length.
        QN_UINT32 at = 20;
        while (at + 4 <= n) {
            const QN_UINT8 kind = (QN_UINT8)d[at];
            const QN_UINT16 len = (QN_UINT16)((QN_UINT8)d[at + 2] | ((QN_UINT8)d[at + 3] << 8));
            MessageBlock mb;
            MessageBlockInit(&mb, d.data() + at, n - at, nullptr, false);
            // The block wraps octets already received, so its write pointer is moved to the end by
            // hand to make them readable. It starts at the submessage header, which the
            // deserializers read too.
            mb.m_wrPtr = n - at;
            if (kind == ACKNACK) {
                AckNack a;
                if (AckNackDeserialize(&a, &mb) == 0) {
                    // The base is the lowest number the reader still lacks, so everything below it
                    // has arrived. After the last sample it is 2001, which is what ends the
                    // writer's loop.
                    acked = a.m_readerSNState.m_base.low;
                    for (QN_UINT32 i = 0; i < a.m_readerSNState.m_numBits; ++i) {
                        // Bit 0 is the highest bit of the first word. With base 5, i = 33 tests
                        // the second-highest bit of word 1 and asks for sample 38.
                        if (a.m_readerSNState.m_bitMap[i / 32] & (0x80000000u >> (i % 32))) {
                            sendSample(a.m_readerSNState.m_base.low + i);
                            ++resends;
                        }
                    }
                }
            } else if (kind == NACK_FRAG) {
                NackFrag nf;
                if (NackFragDeserialize(&nf, &mb) == 0) {
                    for (QN_UINT32 i = 0; i < nf.m_fragNumState.m_numBits; ++i) {
                        if (nf.m_fragNumState.m_bitMap[i / 32] & (0x80000000u >> (i % 32))) {
                            // Only the named fragment is repeated, whereas a large sample asked
                            // for by ACKNACK goes out again in all its fragments and counts as one
                            // resend.
                            sendFragment(nf.m_writerSN.low, nf.m_fragNumState.m_base + i);
                            ++resends;
                        }
                    }
                }
            }
            at += 4 + len;
        }
    }
};

struct LossyStream : omktest::ReaderFixture {
    void SetUp() override
    {
        domainId = 78;
        ReaderFixture::SetUp();
    }
    void TearDown() override
    {
        // Cleared before the fixture comes down, so that a later loan finds no reader instead of
        // one being destroyed.
        g_reader = nullptr;
        ReaderFixture::TearDown();
    }
};

TEST_F(LossyStream, ReliableSamplesArriveOnceAndInOrderThroughLoss)
{
    // The fault hook is on before the receive threads start.
    omktest::UdpFaults faults(0.10, 0.02, 0.02, 20261217);
    makeReader(DDS_RELIABLE_RELIABILITY_QOS);
    // A whole set per ACKNACK ("sysctl.dr.max_nack_sample_num"), so that the
    // repair keeps up with the stream.
    r->m_drConfig.m_maxNackNum = SEQUENCENUMBERSET_MAX_BITS;
    g_writer = writerId;
    g_writer.m_entityId = kWriterEntity;
    DataReaderImplLockStore(r);
    // The fixture's list belongs to writerId. It is replaced, under the store lock, by one for the
    // GUID the scripted writer puts in its datagrams.
    WriterSampleListDelete(r, w);
    w = WriterSampleListNew(r, &g_writer);
    DataReaderImplUnlockStore(r);
    ASSERT_NE(nullptr, w);
    omktest::LoopbackTransport transport;
    ASSERT_TRUE(transport.start(dp, domainId));
    const QN_UINT16 port = transport.port();
    ASSERT_NE(0, port);

    ScriptedWriter sw;
    sw.sock = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sw.sock, 0);
    int big = 4 << 20;
    // Feedback queues in the socket while the writer thread is busy sending, so a larger buffer is
    // requested to keep it from being dropped there.
    setsockopt(sw.sock, SOL_SOCKET, SO_RCVBUF, &big, sizeof(big));
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left 0, so the system picks a free one; getsockname reads it back for the reply
    // locator.
    ASSERT_EQ(0, bind(sw.sock, reinterpret_cast<sockaddr*>(&self), sizeof(self)));
    socklen_t sl = sizeof(self);
    getsockname(sw.sock, reinterpret_cast<sockaddr*>(&self), &sl);
    sw.reader.sin_family = AF_INET;
    sw.reader.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sw.reader.sin_port = htons(port);
    Locator_t replyLoc;
    memset(&replyLoc, 0, sizeof(replyLoc));
    replyLoc.kind = LOCATOR_KIND_UDPv4;
    replyLoc.port = ntohs(self.sin_port);
    // An IPv4 address takes the last four octets of the 16-octet locator address, here 127.0.0.1.
    replyLoc.address[12] = 127;
    replyLoc.address[15] = 1;
    QNNetSocksAddrFromLocator(&replyLoc, &g_replyAddr, false);
    // Comes last: from this store on the receive threads can be lent the reader, so its writer
    // list and the reply address must be ready.
    g_reader = r;

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (QN_UINT32 seq = 1; seq <= kSamples && !stop; ++seq) {
            sw.sendSample(seq);
            if (seq % 25 == 0) {
                sw.heartbeat(seq);
                sw.serve(20);
            }
        }
        // The heartbeat is repeated because the hook may drop it, or the repairs it leads to.
        // Without this, a loss at the end of the stream would never be asked for again.
        while (!stop && sw.acked <= kSamples) {
            sw.heartbeat(kSamples);
            sw.serve(20);
        }
    });
    auto storedCount = [&] {
        DataReaderImplLockStore(r);
        const QN_UINT32 n = r->m_recvQueue.m_storedSampleList.m_curSamplesNum;
        DataReaderImplUnlockStore(r);
        return n;
    };
    // Both conditions are needed: the samples can all be stored before the writer has received the
    // ACKNACK that says so.
    const bool all = omktest::waitUntil([&] { return storedCount() == kSamples && sw.acked > kSamples; },
                                        std::chrono::milliseconds(30000));
    // Stop and join come before the assertion, which returns from the test on failure: destroying
    // a joinable std::thread would end the process. The join also makes resends readable here.
    stop = true;
    writer.join();
    close(sw.sock);
    ASSERT_TRUE(all) << storedCount() << " stored, acked to " << sw.acked.load();
    EXPECT_GT(sw.resends, 0u); // the hook really lost datagrams
    DataReaderImplLockStore(r);
    EXPECT_EQ(0, r->m_sampleLostStatus.total_count);
    QN_UINT32 expect = 1;
    for (DataSampleNode* n = r->m_recvQueue.m_storedSampleList.m_samples; n != nullptr; n = n->m_nextStoredSample) {
        // Exact equality at each step catches a duplicate, a hole or a swap; the check after the
        // loop catches a list that ends early.
        ASSERT_EQ(expect, n->m_info.write_sequence_number.low);
        const Bytes& body = sampleBody(expect);
        DDS_Bytes* b = (DDS_Bytes*)n->m_payloadData;
        ASSERT_NE(nullptr, b);
        // The stored value has the length prefix decoded away, so sizes and contents are compared
        // from the body's fifth octet on.
        ASSERT_EQ(body.size() - 4, DDS_OctetSeq_get_length(&b->value));
        ASSERT_EQ(0, memcmp(body.data() + 4, b->value._contiguousBuffer, body.size() - 4)) << expect;
        ++expect;
    }
    EXPECT_EQ(kSamples + 1, expect);
    DataReaderImplUnlockStore(r);
}

}  // namespace
