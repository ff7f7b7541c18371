// The telecom sample types on the wire: byte-exact streams in both orders,
// sizes from every alignment, short streams, on-site reassembly with every
// fragment checked, the type codes, printing, and the type supports.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcessSupport.h"
#include "TelecomMessage.h"
#include "TelecomMessageTypeSupport.h"
#include "TimeSyncData.h"
#include "TimeSyncDataTypeSupport.h"
#include "TypeCodeFactory.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Turns pairs of hex digits into bytes and skips spaces, so "0700 68" gives 07, 00, 68. Each group
// needs an even number of digits: the pointer moves two characters per byte and would otherwise
// step over a space or the terminator.
Bytes hex(const char* text)
{
    Bytes out;
    for (const char* p = text; *p != '\0';) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        out.push_back(static_cast<unsigned char>(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return out;
}

// Sets compress back to 0, so a test that wants 1 has to set it after this call. A failed ASSERT
// here returns from the helper only.
void fillMessage(TelecomMessage& m, DDS_Long requestNo, const std::string& data)
{
    for (int i = 0; i < 16; ++i) {
        m.requestGuid[i] = static_cast<DDS_Octet>(i);
    }
    m.requestNo = requestNo;
    m.compress = 0;
    ASSERT_TRUE(DDS_CharSeq_from_array(&m.data, data.data(), static_cast<DDS_ULong>(data.size())));
}

void fillTimeSync(TimeSyncData& t)
{
    for (int i = 0; i < 16; ++i) {
        t.guid[i] = static_cast<DDS_Octet>(i);
    }
    t.number = 1;
    t.index = 2;
    t.tzname = 3;
    t.t1 = -1;
    t.t2 = 0x0102030405060708LL;
    t.t3 = 0;
    t.t4 = 1;
}

// Serializes into exactly the given number of bytes and returns them. The size has to be right:
// too small makes the serializer fail, too large leaves buffer space, and either one fails an
// expectation.
template <class S>
Bytes encode(const S& sample, DDS_Long (*serialize)(const S*, CDRSerializer*), DDS_ULong size, bool le)
{
    // The 16 spare bytes are not announced to the serializer. The 0xee filling makes a byte that
    // was skipped stand out in the comparison.
    Bytes buf(size + 16, 0xee);
    CDRSerializer* out = CDRSerializerInitialWBuf(reinterpret_cast<QN_INT8*>(buf.data()), size, le);
    EXPECT_EQ(0, serialize(&sample, out));
    EXPECT_EQ(0u, CDRSerializerGetBufferSpace(out));
    CDRSerializerDestoryBuffer(out);
    buf.resize(size);
    return buf;
}

// The stream is taken by value because the deserializer wants a writable buffer, and the caller's
// bytes stay as they were for the next case.
template <class S>
DDS_Long decode(S& sample, DDS_Long (*deserialize)(S*, CDRDeserializer*, QNMemPool*), Bytes bytes, bool le)
{
    // data() of an empty vector may be null, so an empty stream points at this byte with length 0.
    QN_INT8 none = 0;
    CDRDeserializer* in = CDRDeserializerInitialWBuf(bytes.empty() ? &none : reinterpret_cast<QN_INT8*>(bytes.data()),
                                                     static_cast<QN_UINT32>(bytes.size()), le);
    const DDS_Long rc = deserialize(&sample, in, nullptr);
    CDRDeserializerDestoryBuffer(in);
    return rc;
}

// std::string must not be built from a null pointer, even for length 0, so a missing buffer
// becomes the empty text.
std::string dataOf(const TelecomMessage& m)
{
    return std::string(m.data._contiguousBuffer == nullptr ? "" : m.data._contiguousBuffer, m.data._length);
}

// Each test gets a new fixture and with it freshly initialized samples. Tests may change them
// freely; what the data sequence holds is released in TearDown.
struct TelecomTypes : ::testing::Test {
    TelecomMessage msg;
    TimeSyncData sync;
    void SetUp() override
    {
        ASSERT_TRUE(TelecomMessageInitialize(&msg));
        ASSERT_TRUE(TimeSyncDataInitialize(&sync));
    }
    void TearDown() override
    {
        TelecomMessageFinalize(&msg);
        TimeSyncDataFinalize(&sync);
    }
};

TEST_F(TelecomTypes, SamplesAreByteExactInBothOrders)
{
    fillMessage(msg, 7, "hello");
    fillTimeSync(sync);
    // The fixed header is 16 guid octets and three longs: requestNo, compress and the data length,
    // 16 + 3 * 4 = 28. The five characters of "hello" then make 33.
    EXPECT_EQ(28u, TelecomMessageFixedHeaderLength());
    ASSERT_EQ(33u, TelecomMessageGetSerializedSampleSize(&msg, 0));
    ASSERT_EQ(56u, TimeSyncDataGetSerializedSampleSize(&sync, 0));
    EXPECT_EQ(hex("000102030405060708090a0b0c0d0e0f 07000000 00000000 05000000 68656c6c6f"),
              encode(msg, TelecomMessageSerialize, 33, true));
    EXPECT_EQ(hex("000102030405060708090a0b0c0d0e0f 00000007 00000000 00000005 68656c6c6f"),
              encode(msg, TelecomMessageSerialize, 33, false));
    // Guid octets have no byte order and look alike in both streams, while each number is reversed
    // as a whole: t2 starts with 08 here and with 01 in the big-endian stream.
    EXPECT_EQ(hex("000102030405060708090a0b0c0d0e0f 01000000 0200 0300 ffffffffffffffff 0807060504030201 "
                  "0000000000000000 0100000000000000"),
              encode(sync, TimeSyncDataSerialize, 56, true));
    EXPECT_EQ(hex("000102030405060708090a0b0c0d0e0f 00000001 0002 0003 ffffffffffffffff 0102030405060708 "
                  "0000000000000000 0000000000000001"),
              encode(sync, TimeSyncDataSerialize, 56, false));

    // The way back: each stream is decoded in its own order into a sample that has not held the
    // values before.
    for (bool le : {true, false}) {
        SCOPED_TRACE(le ? "little-endian" : "big-endian");
        TelecomMessage m;
        TimeSyncData t;
        ASSERT_TRUE(TelecomMessageInitialize(&m));
        ASSERT_TRUE(TimeSyncDataInitialize(&t));
        ASSERT_EQ(0, decode(m, TelecomMessageDeserialize, encode(msg, TelecomMessageSerialize, 33, le), le));
        EXPECT_EQ(0, memcmp(msg.requestGuid, m.requestGuid, 16));
        EXPECT_EQ(7, m.requestNo);
        EXPECT_EQ(0, m.compress);
        EXPECT_EQ("hello", dataOf(m));
        ASSERT_EQ(0, decode(t, TimeSyncDataDeserialize, encode(sync, TimeSyncDataSerialize, 56, le), le));
        EXPECT_EQ(0, memcmp(&sync, &t, sizeof t));
        TelecomMessageFinalize(&m);
        TimeSyncDataFinalize(&t);
    }
}

TEST_F(TelecomTypes, SerializedSizeCountsThePaddingFromEachAlignment)
{
    fillMessage(msg, 7, "hello");
    fillTimeSync(sync);
    // A size is the end position minus the start. From alignment 1 the message runs 1 + 16 = 17,
    // padded to 20, + 12 = 32, + 5 = 37, so 36 bytes. The time sync sample reaches 20 in the same
    // way, then 28, is padded to 32 and ends at 64, so 63 bytes.
    struct Case {
        DDS_ULong alignment;
        DDS_ULong message;  // 16 octets, padding to 4, three longs, 5 octets
        DDS_ULong timeSync; // 16 octets, padding to 4, a long, two shorts, padding to 8, four long longs
    } cases[] = {{0, 33, 56}, {1, 36, 63}, {2, 35, 62}, {3, 34, 61},
                 {4, 33, 60}, {5, 36, 59}, {6, 35, 58}, {7, 34, 57}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.message, TelecomMessageGetSerializedSampleSize(&msg, c.alignment)) << c.alignment;
        // The key size equals the sample size because all members go into the key.
        EXPECT_EQ(c.message, TelecomMessageGetSerializedKeySize(&msg, c.alignment)) << c.alignment;
        EXPECT_EQ(c.timeSync, TimeSyncDataGetSerializedSampleSize(&sync, c.alignment)) << c.alignment;
    }
    // The data sequence has no bound, so the maximum is the largest 32-bit value; the time sync
    // sample has a fixed size of 56.
    EXPECT_EQ(0xFFFFFFFFu, TelecomMessageGetSerializedSampleMaxSize());
    EXPECT_EQ(0xFFFFFFFFu, TelecomMessageGetSerializedKeyMaxSize());
    EXPECT_EQ(56u, TimeSyncDataGetSerializedSampleMaxSize());
    EXPECT_EQ(56u, TimeSyncDataGetSerializedKeyMaxSize());
}

TEST_F(TelecomTypes, ShortStreamsZeroTheMissingMembers)
{
    // Old contents that a short stream must not leave behind.
    fillMessage(msg, 99, "old data");
    msg.compress = 1;
    const Bytes full = hex("000102030405060708090a0b0c0d0e0f 07000000 01000000 05000000 68656c6c6f");
    // 20 bytes end after requestNo, and 24 end after compress, before the data length. 17 leave a
    // single byte of requestNo, which must give 0 and not a number made from part of the field.
    struct Case {
        size_t length;
        DDS_Long requestNo;
        DDS_Long compress;
    } cases[] = {{20, 7, 0}, {24, 7, 1}, {17, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Filled again for each case, since the case before has already zeroed members.
        fillMessage(msg, 99, "old data");
        msg.compress = 1;
        ASSERT_EQ(0, decode(msg, TelecomMessageDeserialize, Bytes(full.begin(), full.begin() + c.length), true));
        EXPECT_EQ(c.requestNo, msg.requestNo);
        EXPECT_EQ(c.compress, msg.compress);
        EXPECT_EQ(0u, msg.data._length);
    }
    // An empty stream is no error either. The case before left 15 in the last guid octet, so the 0
    // has to come from this call.
    ASSERT_EQ(0, decode(msg, TelecomMessageDeserialize, Bytes(), true));
    EXPECT_EQ(0, msg.requestGuid[15]);

    fillTimeSync(sync);
    sync.tzname = 9;
    // These 22 bytes are the guid, number and index; everything from tzname on is missing.
    const Bytes head = hex("000102030405060708090a0b0c0d0e0f 01000000 0200");
    ASSERT_EQ(0, decode(sync, TimeSyncDataDeserialize, head, true));
    EXPECT_EQ(1u, sync.number);
    EXPECT_EQ(2u, sync.index);
    EXPECT_EQ(0u, sync.tzname);
    EXPECT_EQ(0, sync.t1);
    EXPECT_EQ(0, sync.t2);
    EXPECT_EQ(0, sync.t3);
    EXPECT_EQ(0, sync.t4);
}

TEST_F(TelecomTypes, DataLongerThanTheStreamIsRefusedBeforeAnythingGrows)
{
    // The data length is the last field of the 28-byte header. 06000000 announces 6 with 5 bytes
    // behind it, and 00000080 is 0x80000000 in little-endian order, 2 GiB with nothing behind it.
    // The last case announces 2 and has 2, so the limit itself is accepted.
    struct Case {
        const char* name;
        const char* bytes;
        DDS_Long result;
    } cases[] = {
        {"six announced, five there", "000102030405060708090a0b0c0d0e0f 07000000 00000000 06000000 68656c6c6f", -2},
        {"2 GiB announced", "000102030405060708090a0b0c0d0e0f 07000000 00000000 00000080", -2},
        {"all bits announced", "000102030405060708090a0b0c0d0e0f 07000000 00000000 ffffffff 00", -2},
        {"exactly what is there", "000102030405060708090a0b0c0d0e0f 07000000 00000000 02000000 6869", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TelecomMessage m;
        ASSERT_TRUE(TelecomMessageInitialize(&m));
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(c.result, decode(m, TelecomMessageDeserialize, hex(c.bytes), true));
        const std::string out = ::testing::internal::GetCapturedStdout();
        // The text is searched for letter by letter, so its spelling has to stay the same as in
        // the printed message.
        EXPECT_EQ(std::string::npos, out.find("Set maxiumum")) << out;
        // The maximum shows what was reserved: exactly 2 for the accepted stream, still 0 for a
        // refused one.
        EXPECT_EQ(c.result == 0 ? 2u : 0u, m.data._maximum);
        TelecomMessageFinalize(&m);
    }
}

// The 2 GiB announcement under an address space of 1 GiB: the child would
// die or fail the allocation if the length were believed. The sanitizers
// reserve far more address space than that, so there the limit is left out
// and the unchanged maximum shows that nothing was allocated.
TEST_F(TelecomTypes, TwoGibibytesAnnouncedInTwentyEightBytesFailWithinAGibibyte)
{
    // The limit is set in a forked child because it lasts for the rest of a process and would hold
    // down the tests that follow.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#if defined(__has_feature)
#if !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer)
        // Has to come before the decoding. Exit code 3 sets a limit that could not be applied
        // apart from a wrong result, which gives 1.
        const rlimit limit{1u << 30, 1u << 30};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
#endif
#else
        const rlimit limit{1u << 30, 1u << 30};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
#endif
#endif
        int fds[2];
        if (pipe(fds) != 0) _exit(4);
        // Text still buffered from before the fork is flushed to the old stdout; otherwise it
        // would land in the pipe and count as output of the decoder.
        fflush(stdout);
        dup2(fds[1], 1);
        TelecomMessage m;
        TelecomMessageInitialize(&m);
        Bytes bytes = hex("000102030405060708090a0b0c0d0e0f 07000000 00000000 00000080");
        const DDS_Long rc = decode(m, TelecomMessageDeserialize, std::move(bytes), true);
        // Pushes whatever the decoder printed into the pipe before it is read.
        fflush(stdout);
        char out[256] = {};
        // Descriptor 1 is a second write end of the pipe, so it is pointed elsewhere too. Were
        // either end still open, read would block forever when nothing was printed.
        close(fds[1]);
        dup2(2, 1);
        // One byte is held back and the array starts zeroed, so strstr finds a terminated string.
        const ssize_t n = read(fds[0], out, sizeof out - 1);
        const bool quiet = n <= 0 || strstr(out, "Set maxiumum") == nullptr;
        // _exit ends the child without running the rest of the test program or its exit handlers.
        _exit(rc == -2 && quiet && m.data._maximum == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(pid, childtest::reapWithin(pid, &status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}

// Fragments as the reader hands them over: the CDR stream over the fragment's bytes.
DDS_Long onSite(TelecomMessage& m, Bytes fragment, DDS_ULong offset, DDS_ULong total, bool le = true)
{
    // An empty fragment still needs a valid address for the stream, while its payload is passed as
    // null.
    QN_INT8 none = 0;
    QN_INT8* base = fragment.empty() ? &none : reinterpret_cast<QN_INT8*>(fragment.data());
    CDRDeserializer* cdr = CDRDeserializerInitialWBuf(base, static_cast<QN_UINT32>(fragment.size()), le);
    // offset and total count from the start of the serialized sample, header included; 28 is the
    // fixed header length.
    const DDS_Long rc = TelecomMessageOnSiteDeserialize(cdr, &m, offset, total, fragment.empty() ? nullptr : base,
                                                        static_cast<DDS_ULong>(fragment.size()), 28);
    CDRDeserializerDestoryBuffer(cdr);
    return rc;
}

TEST_F(TelecomTypes, ThreeFragmentsOnSiteEqualTheSampleInOnePiece)
{
    std::string data(100, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 7);
    }
    fillMessage(msg, 41, data);
    msg.compress = 1;
    for (bool le : {true, false}) {
        SCOPED_TRACE(le ? "little-endian" : "big-endian");
        // 28 header bytes and 100 bytes of data.
        const Bytes whole = encode(msg, TelecomMessageSerialize, 128, le);
        TelecomMessage piece;
        ASSERT_TRUE(TelecomMessageInitialize(&piece));
        ASSERT_EQ(0, decode(piece, TelecomMessageDeserialize, whole, le));
        // Later fragments first, as a lossy network may deliver them.
        TelecomMessage site;
        ASSERT_TRUE(TelecomMessageInitialize(&site));
        // Bytes 90 to 127 are data 62 to 99, bytes 50 to 89 are data 22 to 61, and the first 50
        // bytes hold the header and data 0 to 21. With the header coming last, the place for the
        // data has to follow from total and offset alone.
        EXPECT_EQ(0, onSite(site, Bytes(whole.begin() + 90, whole.end()), 90, 128, le));
        EXPECT_EQ(0, onSite(site, Bytes(whole.begin() + 50, whole.begin() + 90), 50, 128, le));
        EXPECT_EQ(0, onSite(site, Bytes(whole.begin(), whole.begin() + 50), 0, 128, le));
        EXPECT_EQ(0, memcmp(piece.requestGuid, site.requestGuid, 16));
        EXPECT_EQ(piece.requestNo, site.requestNo);
        EXPECT_EQ(1, site.compress);
        EXPECT_EQ(dataOf(piece), dataOf(site));
        // Compared with the source text as well, so that an error shared by both ways of decoding
        // would show.
        EXPECT_EQ(data, dataOf(site));
        TelecomMessageFinalize(&piece);
        TelecomMessageFinalize(&site);
    }
}

// A length that is no multiple of 4 comes padded: the total holds 1 to 3 more bytes.
TEST_F(TelecomTypes, OnSiteDataOfAnyLengthTakesItsOwnLengthNotThePadding)
{
    for (size_t length : {97u, 98u, 99u, 100u}) {
        SCOPED_TRACE(length);
        const std::string data(length, 'd');
        fillMessage(msg, 7, data);
        // Rounds the data up to a multiple of 4: 97, 98 and 99 all give a total of 128, like 100,
        // with 3, 2 and 1 bytes of padding.
        const DDS_ULong total = static_cast<DDS_ULong>(28 + (length + 3) / 4 * 4);
        Bytes whole = encode(msg, TelecomMessageSerialize, static_cast<DDS_ULong>(28 + length), true);
        whole.resize(total, 0);
        TelecomMessage site;
        ASSERT_TRUE(TelecomMessageInitialize(&site));
        // This fragment carries the padding and arrives before the true length is known. The first
        // fragment brings that length, and the data must end there.
        EXPECT_EQ(0, onSite(site, Bytes(whole.begin() + 60, whole.end()), 60, total));
        EXPECT_EQ(0, onSite(site, Bytes(whole.begin(), whole.begin() + 60), 0, total));
        EXPECT_EQ(data, dataOf(site));
        TelecomMessageFinalize(&site);
    }
}

TEST_F(TelecomTypes, OnSiteFragmentsOutsideTheSampleAreRefusedUntouched)
{
    fillMessage(msg, 5, std::string(20, 'x'));
    const Bytes whole = encode(msg, TelecomMessageSerialize, 48, true);
    Bytes wrongLength = whole;
    // Byte 24 is the low byte of the data length. 48 - 28 leaves 20 bytes, and 16 is 4 short of
    // that, more than the 3 bytes padding can explain.
    wrongLength[24] = 16;
    // The limits are missed narrowly: 27 bytes where the header needs 28, 8 bytes at offset 41
    // that end at 49 of 48, and 48 bytes for a total of 47.
    struct Case {
        const char* name;
        Bytes fragment;
        DDS_ULong offset;
        DDS_ULong total;
    } cases[] = {
        {"total below the header", Bytes(whole.begin(), whole.begin() + 20), 0, 20},
        {"first fragment shorter than the header", Bytes(whole.begin(), whole.begin() + 27), 0, 48},
        {"data length not the total minus the header", Bytes(wrongLength.begin(), wrongLength.begin() + 30), 0, 48},
        {"later fragment inside the header", Bytes(whole.begin() + 20, whole.end()), 20, 48},
        {"later fragment past the total", Bytes(whole.begin() + 40, whole.end()), 41, 48},
        {"first fragment past the total", whole, 0, 47},
        {"offset past the total", Bytes(1, 'y'), 49, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TelecomMessage m;
        ASSERT_TRUE(TelecomMessageInitialize(&m));
        // A marker: the stream carries 5, so a 3 afterwards shows that the header was not written
        // into the sample.
        m.requestNo = 3;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(-1, onSite(m, c.fragment, c.offset, c.total));
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(3, m.requestNo);
        EXPECT_EQ(0u, m.data._maximum);
        EXPECT_EQ(0u, m.data._length);
        TelecomMessageFinalize(&m);
    }
}

TEST_F(TelecomTypes, PrintDataWritesTheMembers)
{
    fillMessage(msg, 7, "hi");
    // As a signed char this is negative; it has to print as 0xf0 and not sign-extended to
    // 0xfffffff0.
    msg.data._contiguousBuffer[1] = static_cast<char>(0xf0);
    fillTimeSync(sync);
    std::string guidLines;
    std::string syncGuidLines;
    char line[64];
    for (int i = 0; i < 16; ++i) {
        // Octet i holds the value i, so i serves as both index and expected value.
        snprintf(line, sizeof line, "requestGuidArray[%d]: 0x%02x\n", i, i);
        guidLines += line;
        snprintf(line, sizeof line, "guidArray[%d]: 0x%02x\n", i, i);
        syncGuidLines += line;
    }
    ::testing::internal::CaptureStdout();
    TelecomMessagePrintData(&msg);
    TelecomMessagePrintData(nullptr);
    EXPECT_EQ(guidLines + "\nsample->requestNo: 7\n\nsample->compress: 0\n\nsample->data: 2\n"
                          "sample->data[0]: 0x68\nsample->data[1]: 0xf0\n\nNULL\n",
              ::testing::internal::GetCapturedStdout());
    ::testing::internal::CaptureStdout();
    TimeSyncDataPrintData(&sync);
    TimeSyncDataPrintData(nullptr);
    // 72623859790382856 is 0x0102030405060708 in decimal.
    EXPECT_EQ(syncGuidLines + "\nsample->number: 1\n\nsample->index: 2\n\nsample->tzname: 3\n\n"
                              "sample->t1: -1\n\nsample->t2: 72623859790382856\n\nsample->t3: 0\n\n"
                              "sample->t4: 1\n\nNULL\n",
              ::testing::internal::GetCapturedStdout());
}

TEST_F(TelecomTypes, CopyCreateAndKeyFunctions)
{
    fillMessage(msg, 7, "hello");
    TelecomMessage* copy = TelecomMessageCreateSample(nullptr, true);
    ASSERT_NE(nullptr, copy);
    ASSERT_TRUE(TelecomMessageCopy(copy, &msg));
    // The copy needs a buffer of its own, because it is destroyed below while msg lives on until
    // TearDown.
    EXPECT_NE(copy->data._contiguousBuffer, msg.data._contiguousBuffer);
    EXPECT_EQ("hello", dataOf(*copy));
    EXPECT_EQ(7, copy->requestNo);
    TelecomMessageDestroySample(nullptr, copy);
    // Destroying a null sample has to be harmless.
    TelecomMessageDestroySample(nullptr, nullptr);
    EXPECT_FALSE(TelecomMessageHasKey());
    EXPECT_FALSE(TimeSyncDataHasKey());
    EXPECT_TRUE(TelecomMessageNoSerializingSupported());
    EXPECT_FALSE(TimeSyncDataNoSerializingSupported());
    EXPECT_EQ(0u, TimeSyncDataFixedHeaderLength());
    // The time sync type has no fixed header, and its on-site function returns 0 even without a
    // stream or payload.
    EXPECT_EQ(0, TimeSyncDataOnSiteDeserialize(nullptr, &sync, 0, 0, nullptr, 0, 0));

    // The whole sample is the key.
    fillTimeSync(sync);
    // Exactly the sample's 56 bytes, so the key can be compared with the whole encoded sample.
    Bytes key(56);
    CDRSerializer* out = CDRSerializerInitialWBuf(reinterpret_cast<QN_INT8*>(key.data()), 56, true);
    EXPECT_EQ(0, TimeSyncDataSerializeKey(&sync, out));
    CDRSerializerDestoryBuffer(out);
    EXPECT_EQ(encode(sync, TimeSyncDataSerialize, 56, true), key);
    // 18 bytes take the 16 guid octets and leave 2, too few for the 4 of requestNo, so the error
    // has to name that member.
    Bytes small(18);
    out = CDRSerializerInitialWBuf(reinterpret_cast<QN_INT8*>(small.data()), 18, true);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(-1, TelecomMessageSerializeKey(&msg, out));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, printed.find("serialize sample->requestNo failed.")) << printed;
    CDRSerializerDestoryBuffer(out);

    TimeSyncDataSeq seq(2);
    ASSERT_TRUE(seq.append(sync));
    EXPECT_EQ(1u, seq.length());
    EXPECT_EQ(2, seq[0].index);
    TelecomMessageSeq messages;
    // The sequence starts without any room, and append_autosize makes it. The element then holds a
    // copy of the data in its own buffer.
    ASSERT_TRUE(messages.append_autosize(msg));
    EXPECT_EQ("hello", dataOf(messages[0]));
    EXPECT_NE(messages[0].data._contiguousBuffer, msg.data._contiguousBuffer);
}

TEST_F(TelecomTypes, TypeSupportsRegisterTheirPlugins)
{
    struct Case {
        DDS::TypeSupport* support;
        const char* name;
        QNDDSTypePlugin* plugin;
        DDS_Boolean hasKey;
    } cases[] = {
        {TelecomMessageTypeSupport::get_instance(), "TelecomMessage", TelecomMessagePluginNew(),
         TelecomMessageTypeSupport::get_instance()->has_key()},
        {TimeSyncDataTypeSupport::get_instance(), "TimeSyncData", TimeSyncDataPluginNew(),
         TimeSyncDataTypeSupport::get_instance()->has_key()},
    };
    EXPECT_STREQ("TelecomMessage", TelecomMessage_TYPENAME);
    EXPECT_STREQ("TimeSyncData", TimeSyncData_TYPENAME);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.name, c.support->get_type_name());
        EXPECT_FALSE(c.hasKey);
        // A null participant is refused even with a valid name; the calls after it leave out the
        // name too.
        EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, c.support->register_type(nullptr, c.name));
        EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, c.support->register_type(nullptr, nullptr));
        EXPECT_EQ(DDS_RETCODE_BAD_PARAMETER, c.support->unregister_type(nullptr, nullptr));
        // Asking again returns the same pointer, so there is one plugin per type and a change to
        // it would reach all its users.
        EXPECT_EQ(c.plugin, c.plugin == cases[0].plugin ? TelecomMessagePluginNew() : TimeSyncDataPluginNew());
        EXPECT_NE(nullptr, c.plugin->m_createDataReaderFunc);
        EXPECT_NE(nullptr, c.plugin->m_createDataWriterFunc);
        EXPECT_NE(nullptr, c.plugin->m_onSiteDeserializeFunc);
        EXPECT_NE(nullptr, c.plugin->m_fixedHeaderLengthFunc);
        EXPECT_NE(nullptr, c.plugin->m_noSerializingSupportedFunc);
        // This entry stays null while the optional functions checked above are filled in.
        EXPECT_EQ(nullptr, c.plugin->m_loanCongitiousDeserializeFunc);
        // Still null although both type supports exist by now: creating one does not enter it in
        // the plugin.
        EXPECT_EQ(nullptr, c.plugin->m_typeSupport);
        EXPECT_NE(nullptr, c.plugin->m_typecodeFunc(nullptr));
    }
    EXPECT_EQ(28u, TelecomMessagePluginNew()->m_fixedHeaderLengthFunc(nullptr));
    EXPECT_TRUE(TelecomMessagePluginNew()->m_noSerializingSupportedFunc(nullptr));
    // Comes last because the table above holds pointers to these instances.
    TelecomMessageTypeSupport::finalize_instance();
    EXPECT_EQ(nullptr, TelecomMessageTypeSupport::m_instance);
    TimeSyncDataTypeSupport::finalize_instance();
}

}  // namespace
