// The time synchronisation without a network: the exchange packet and the
// host list byte for byte, host texts, what a worker answers and a client
// keeps, the offset calculation, and the facade's offset and sleep.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <stdexcept>

#include "QNTelecom/TimeSync/NetworkTiming.h"
#include "TelecomChild.h"

namespace {

using namespace net::details;

std::string hex(const void* data, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = static_cast<const unsigned char*>(data)[i];
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

std::string codeLE(int32_t code)
{
    const uint32_t v = static_cast<uint32_t>(code);
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    return hex(b, 4);
}

Host host(const char* address, uint16_t port)
{
    Host h;
    h.address = ::inet_addr(address);
    h.port = port;
    return h;
}

TEST(NetworkTiming, ConstantsAreDistinctAndNotZero)
{
    EXPECT_NE(0, TIMING_EXCHANGE_CODE);
    EXPECT_NE(0, TIMING_PROBE_CODE);
    EXPECT_NE(0, TIMING_PROBE_MARKER);
    EXPECT_NE(TIMING_EXCHANGE_CODE, TIMING_PROBE_CODE);
}

TEST(NetworkTiming, ExchangePacketIsItsLittleEndianImage)
{
    TimingData d;
    std::memset(&d, 0xAB, sizeof d);
    d = TimingData{TIMING_EXCHANGE_CODE, 0, 1, 2, 3, 4};
    ASSERT_EQ(40u, sizeof d);
    EXPECT_EQ(codeLE(TIMING_EXCHANGE_CODE) + "00000000" + "0100000000000000" + "0200000000000000" +
                  "0300000000000000" + "0400000000000000",
              hex(&d, sizeof d));
}

TEST(NetworkTiming, HostListMessageBytesAndBack)
{
    const std::vector<Host> hosts = {host("192.168.0.1", 37854), host("10.0.0.5", 4000)};
    base::CByteArray bytes;
    ASSERT_TRUE(encodeHosts(hosts, bytes));
    EXPECT_EQ("00000002" "0100a8c0" "93de" "0500000a" "0fa0", hex(bytes.constData(), bytes.size()));

    CMyWriterListener listener(hosts, std::make_shared<HostAnnouncer>());
    const TelecomMessage& m = listener.message();
    EXPECT_EQ(std::string(32, 'f'), hex(m.requestGuid, sizeof m.requestGuid));
    EXPECT_EQ(-1, m.requestNo);
    EXPECT_EQ(0, m.compress);
    ASSERT_EQ(16u, m.data._length);
    EXPECT_EQ(hex(bytes.constData(), 16), hex(m.data._contiguousBuffer, 16));
    std::vector<Host> back;
    ASSERT_TRUE(decodeHosts(reinterpret_cast<const unsigned char*>(m.data._contiguousBuffer), m.data._length, back));
    EXPECT_EQ(hosts, back);
}

TEST(NetworkTiming, HostListDecoderTakesOnlyWhatItsCountSays)
{
    auto list = [](uint32_t count, const std::vector<std::pair<const char*, uint16_t>>& hosts, size_t extra = 0) {
        std::string b;
        for (int s = 24; s >= 0; s -= 8) b += static_cast<char>(count >> s);
        for (const auto& h : hosts) {
            // The address's network-order octets, last one first.
            const uint32_t a = ::inet_addr(h.first);
            const char* octets = reinterpret_cast<const char*>(&a);
            for (int i = 3; i >= 0; --i) b += octets[i];
            b += static_cast<char>(h.second >> 8);
            b += static_cast<char>(h.second & 0xFF);
        }
        return b + std::string(extra, '\0');
    };
    std::vector<std::pair<const char*, uint16_t>> many(256, {"10.0.0.1", 1});
    struct Case {
        const char* what;
        std::string bytes;
        bool decodes;
        size_t hosts;
    } cases[] = {
        {"two hosts", list(2, {{"192.168.0.1", 37854}, {"10.0.0.5", 4000}}), true, 2},
        {"count above the hosts there", list(3, {{"192.168.0.1", 1}, {"10.0.0.5", 2}}), false, 0},
        {"count below the hosts there", list(1, {{"192.168.0.1", 1}, {"10.0.0.5", 2}}), false, 0},
        {"a byte more", list(1, {{"192.168.0.1", 1}}, 1), false, 0},
        {"a byte less", list(1, {{"192.168.0.1", 1}}).substr(0, 9), false, 0},
        {"no count", std::string("\0\0\0", 3), false, 0},
        {"empty list", list(0, {}), true, 0},
        {"256 hosts", list(256, many), true, 256},
        {"257 hosts", list(257, [&] { auto m = many; m.push_back({"10.0.0.1", 1}); return m; }()), false, 0},
        {"a count beyond any memory", list(0xFFFFFFFFu, {}), false, 0},
        {"any and broadcast left out",
         list(3, {{"0.0.0.0", 1}, {"255.255.255.255", 2}, {"10.0.0.5", 4000}}), true, 1},
    };
    for (const Case& c : cases) {
        std::vector<Host> out = {host("1.1.1.1", 7)};
        const bool ok = decodeHosts(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), out);
        EXPECT_EQ(c.decodes, ok) << c.what;
        if (ok) {
            EXPECT_EQ(c.hosts, out.size()) << c.what;
        } else {
            EXPECT_EQ(std::vector<Host>({host("1.1.1.1", 7)}), out) << c.what << ": unchanged";
        }
    }
    std::vector<Host> out;
    const std::string last = cases[10].bytes;
    ASSERT_TRUE(decodeHosts(reinterpret_cast<const unsigned char*>(last.data()), last.size(), out));
    EXPECT_EQ(std::vector<Host>({host("10.0.0.5", 4000)}), out);
    EXPECT_FALSE(decodeHosts(nullptr, 0, out));
}

TEST(NetworkTiming, HostTexts)
{
    struct Case {
        const char* text;
        std::vector<Host> hosts;
    } cases[] = {
        {"10.0.0.5:4000, 10.0.0.6|10.0.0.7:abc",
         {host("10.0.0.5", 4000), host("10.0.0.6", 37854), host("10.0.0.7", 37854)}},
        {"1.2.3.4:0", {host("1.2.3.4", 37854)}},
        {"1.2.3.4:", {host("1.2.3.4", 37854)}},
        {"1.2.3.4:70000", {host("1.2.3.4", 37854)}},
        {"1.2.3.4:65535", {host("1.2.3.4", 65535)}},
        {"bogus:5", {host("255.255.255.255", 5)}},
        {"0.0.0.0", {host("0.0.0.0", 37854)}},
        {" ,| ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.hosts, parseHosts(c.text)) << c.text;
}

TEST(NetworkTiming, ServerThatServesNothingStartsNothing)
{
    EXPECT_FALSE(net::CTiming::init(true, "0.0.0.0"));
    EXPECT_FALSE(CMyNTPServer::getInstance().started());
    try {
        net::CTiming::init(true, "");
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("CMyNTPServer::initialize(): hosts is invalid!", e.what());
    }
    // Nothing started: a later start is not refused.
    EXPECT_TRUE(net::CTiming::setOffset(0));
    net::CTiming::exit();
}

TEST(NetworkTiming, WorkerAcceptsOurRequestsFromAnySource)
{
    TimingData exchange{TIMING_EXCHANGE_CODE, 0, 5, 0, 0, 0};
    TimingData probe{TIMING_PROBE_CODE, 0, 5, 0, 0, 0};
    TimingData other{7, 0, 5, 0, 0, 0};
    struct Case {
        const char* what;
        const TimingData* packet;
        size_t length;
        bool accepted;
    } cases[] = {
        {"exchange", &exchange, 40, true},
        {"probe", &probe, 40, true},
        {"unknown code", &other, 40, false},
        {"39 bytes", &exchange, 39, false},
        {"41 bytes", &exchange, 41, false},
        {"1 byte", &exchange, 1, false},
        {"nothing", &exchange, 0, false},
    };
    for (const Case& c : cases) {
        unsigned char buf[64] = {};
        std::memcpy(buf, c.packet, sizeof(TimingData));
        EXPECT_EQ(c.accepted, acceptRequest(buf, c.length)) << c.what;
    }
    EXPECT_FALSE(acceptRequest(nullptr, 40));
}

TEST(NetworkTiming, ClientKeepsOnlyTheReplyToItsRequest)
{
    const Host server = host("127.0.0.2", 4000);
    const TimingData request{TIMING_EXCHANGE_CODE, 0, 1234, 0, 0, 0};
    auto from = [](const char* address, uint16_t port) { return host(address, port); };
    struct Case {
        const char* what;
        TimingData reply;
        size_t length;
        Host source;
        bool kept;
    } cases[] = {
        {"the reply", {TIMING_EXCHANGE_CODE, 0, 1234, 9, 9, 0}, 40, from("127.0.0.2", 4000), true},
        {"another port", {TIMING_EXCHANGE_CODE, 0, 1234, 9, 9, 0}, 40, from("127.0.0.2", 4001), false},
        {"another host", {TIMING_EXCHANGE_CODE, 0, 1234, 9, 9, 0}, 40, from("127.0.0.1", 4000), false},
        {"another t1", {TIMING_EXCHANGE_CODE, 0, 1233, 9, 9, 0}, 40, from("127.0.0.2", 4000), false},
        {"a probe's code", {TIMING_PROBE_CODE, 0, 1234, 9, 9, 0}, 40, from("127.0.0.2", 4000), false},
        {"39 bytes", {TIMING_EXCHANGE_CODE, 0, 1234, 9, 9, 0}, 39, from("127.0.0.2", 4000), false},
        {"41 bytes", {TIMING_EXCHANGE_CODE, 0, 1234, 9, 9, 0}, 41, from("127.0.0.2", 4000), false},
    };
    for (const Case& c : cases) {
        unsigned char buf[64] = {};
        std::memcpy(buf, &c.reply, sizeof c.reply);
        EXPECT_EQ(c.kept, acceptReply(buf, c.length, c.source, server, request)) << c.what;
    }
}

// Slots measuring the given offsets (an empty slot where none is given).
template <size_t N>
void fill(TimingData (&slots)[N], const std::vector<long long>& offsets)
{
    std::memset(slots, 0, sizeof slots);
    for (size_t i = 0; i < offsets.size() && i < N; ++i) {
        const int64_t t1 = 1700000000000000LL + 1000 * static_cast<int64_t>(i);
        slots[i] = TimingData{TIMING_EXCHANGE_CODE, 0, t1, t1 + 20 + offsets[i], t1 + 30 + offsets[i], t1 + 50};
    }
}

TEST(NetworkTiming, OffsetCalculation)
{
    std::vector<long long> outlier(15, 100);
    outlier.push_back(100000);
    struct Case {
        const char* what;
        std::vector<long long> offsets;
        long long result;
        int kept;
    } cases[] = {
        {"sixteen of 100", std::vector<long long>(16, 100), 100, 16},
        {"fifteen of 100 and an empty slot", std::vector<long long>(15, 100), 100, 15},
        {"equal offsets", std::vector<long long>(16, -250000), -250000, 16},
        {"an outlier", outlier, 100, 15},
        {"one reply only", {100}, 100, 1},
        {"no reply", {}, 0, 0},
    };
    for (const Case& c : cases) {
        TimingData slots[16];
        fill(slots, c.offsets);
        const TimingResult r = evaluate(slots);
        EXPECT_EQ(c.result, r.offset) << c.what;
        EXPECT_EQ(c.kept, r.count) << c.what;
    }
    TimingData one{TIMING_EXCHANGE_CODE, 0, 10, 25, 26, 30};
    EXPECT_EQ(5, calcOffset(one));  // (25 + 26 - 10 - 30) / 2, truncated
    TimingData extreme{TIMING_EXCHANGE_CODE, 0, INT64_MIN, INT64_MAX, INT64_MAX, INT64_MIN};
    EXPECT_EQ(INT64_MAX, calcOffset(extreme));
}

TEST(NetworkTiming, Coefficients)
{
    struct Case {
        int n;
        double value;
    } cases[] = {{1, 1}, {3, 1}, {4, 2}, {6, 3}, {7, 7.0 / 3}, {9, 3}, {10, 2.5}, {12, 3},
                 {13, 2.6}, {15, 3}, {16, 16.0 / 6}, {18, 3}, {19, 1.9}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.value, coefficient(c.n)) << c.n;
}

TEST(NetworkTiming, OffsetTableText)
{
    const int64_t v[3] = {-1, 0, 25};
    EXPECT_EQ("{ -1, 0, 25 }", toString(v));
    Bound b;
    EXPECT_EQ(INT64_MAX, b.elem_min);
    EXPECT_EQ(INT64_MIN, b.elem_max);
    b.join(4);
    b.join(-2);
    EXPECT_EQ(-2, b.elem_min);
    EXPECT_EQ(4, b.elem_max);
}

int64_t fixedClock() { return 1700000000000000LL; }

// Logs and the facade's state: in a child of its own.
TEST(NetworkTiming, BurstOutcomesAndTheFacadeOffset)
{
    telecomtest::runChecks(telecomtest::kLogSection, [](telecomtest::Report& r) {
        telecomtest::RecordCollector records("default");
        setTimeSource(&fixedClock);
        r.equal(false, net::CTiming::synchState(), "not synchronised at first");
        r.equal(true, net::CTiming::setOffset(1000), "setOffset before init");
        r.equal(true, net::CTiming::synchState(), "valid after setOffset");
        r.equal(static_cast<int64_t>(net::CTiming::local()) + 1000, static_cast<int64_t>(net::CTiming::master()),
                "master ahead");
        r.equal(static_cast<int64_t>(fixedClock() + 7), static_cast<int64_t>(net::CTiming::localNext(7)), "localNext");
        setTimeSource(nullptr);

        TimingData slots[16];
        fill(slots, std::vector<long long>(16, 100));
        r.equal(true, timingCalc(slots), "sixteen replies");
        r.equal(100LL, net::CTiming::offset(), "offset of sixteen");
        fill(slots, {300});
        r.equal(false, timingCalc(slots), "one reply");
        r.equal(100LL, net::CTiming::offset(), "one reply keeps the offset");
        r.equal(true, net::CTiming::synchState(), "one reply keeps the state");
        const long long beyond = 1600000000000000LL;
        fill(slots, std::vector<long long>(16, beyond));
        r.equal(false, timingCalc(slots), "beyond 50 years");
        r.equal(100LL, net::CTiming::offset(), "50 years keep the offset");
        const std::string all = telecomtest::join(records.records);
        r.that(all.find("[INFO] 时间同步完成，时间差 = 100us, 有效包 = 16|") != std::string::npos, "done: " + all);
        r.that(all.find("[WARN] 对时计算错误，无有效包，偏差表：{ 0, ") != std::string::npos, "no packet: " + all);
        r.that(all.find("[ERROR] 时间差 1600000000000000 超过50年，当前对时无效|") != std::string::npos,
               "50 years: " + all);

        const base::CTimestamp before = net::CTiming::local();
        net::CTiming::sleep(5);
        r.that(static_cast<int64_t>(net::CTiming::local()) - static_cast<int64_t>(before) >= 5000, "sleep(5)");
        net::CTiming::exit();
        r.equal(0LL, net::CTiming::offset(), "offset after exit");
        r.equal(false, net::CTiming::synchState(), "state after exit");
    });
}

}  // namespace
