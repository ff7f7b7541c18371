/*
 * Pins the byte format of CDataStream and its behaviour on failure. Values are written in both
 * byte orders, compared as hex and read back; other cases feed it short or implausible input and
 * check status, position and what remains in the target variable. Host shows how a type with its
 * own stream operators works inside vectors and with toBuffer and fromBuffer. The byte order is
 * not stored in the data, so reader and writer must set the same one.
 */
#include "QNBase/QNDataStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace details {

// Stand-in for the telecom layer's host entry until that layer exists.
struct Host {
    uint32_t address = 0;
    uint16_t port = 0;
};

// Lies in Host's own namespace, so that code templated on the element type finds it by
// argument-dependent lookup. One entry takes 6 bytes: 4 for the address and 2 for the port.
base::CDataStream& operator<<(base::CDataStream& s, const Host& h) {
    if (!s.isOk()) return s;
    return s << static_cast<unsigned int>(h.address) << static_cast<unsigned short>(h.port);
}

base::CDataStream& operator>>(base::CDataStream& s, Host& h) {
    // Reading into locals gives the stream the exact types it has operators for. The fields are
    // assigned even after a failed read, so a missing value arrives as 0.
    unsigned int address = 0;
    unsigned short port = 0;
    s >> address >> port;
    h.address = address;
    h.port = port;
    return s;
}

}  // namespace details

namespace {

using base::CByteArray;
using base::CDataStream;

std::string bytesOf(const CByteArray& a) { return std::string(a.constData(), size_t(a.size())); }

std::string hex(const std::string& s) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Going through unsigned char keeps both table indexes within 0..15: 0xFE gives 15 and 14,
    // printed as fe. A signed char would give a negative index.
    for (unsigned char c : s) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

CByteArray arrayOf(const std::string& s) { return CByteArray(s.data(), int(s.size())); }

// A value whose encoding fails half-way.
struct Failing {};
// Leaves four bytes in the stream before it fails, so a caller that ignored the status would hand
// out a partial result.
CDataStream& operator<<(CDataStream& s, const Failing&) {
    s << 1;
    s.setStatus(CDataStream::WriteFailed);
    return s;
}

TEST(QNDataStream, WireFormsInBothByteOrders) {
    struct Case {
        const char* name;
        // Runs twice, on a big-endian and on a little-endian stream, so it must not set the order
        // itself.
        std::function<void(CDataStream&)> write;
        std::string big;
        std::string little;
    };
    // Expected values that contain zeros carry an explicit length, because a plain literal would
    // end at the first zero. In the first case 12 is 4 for the int, 4 for the string's length, 2
    // characters and 2 for the short.
    const Case cases[] = {
        {"int, string, unsigned short",
         [](CDataStream& s) { s << 1 << std::string("ab") << static_cast<unsigned short>(2); },
         std::string("\0\0\0\1\0\0\0\2ab\0\2", 12), std::string("\1\0\0\0\2\0\0\0ab\2\0", 12)},
        {"char and unsigned char", [](CDataStream& s) { s << 'x' << static_cast<unsigned char>(0xFE); },
         "x\xFE", "x\xFE"},
        {"short -2", [](CDataStream& s) { s << static_cast<short>(-2); }, "\xFF\xFE", "\xFE\xFF"},
        {"long long", [](CDataStream& s) { s << 0x0102030405060708LL; },
         "\1\2\3\4\5\6\7\x08", "\x08\7\6\5\4\3\2\1"},
        {"long is always 8 bytes", [](CDataStream& s) { s << 5L; },
         std::string("\0\0\0\0\0\0\0\5", 8), std::string("\5\0\0\0\0\0\0\0", 8)},
        {"unsigned int max", [](CDataStream& s) { s << 0xFFFFFFFFu; }, "\xFF\xFF\xFF\xFF",
         "\xFF\xFF\xFF\xFF"},
        {"float 1.0", [](CDataStream& s) { s << 1.0f; }, std::string("\x3F\x80\0\0", 4),
         std::string("\0\0\x80\x3F", 4)},
        {"double 1.0", [](CDataStream& s) { s << 1.0; }, std::string("\x3F\xF0\0\0\0\0\0\0", 8),
         std::string("\0\0\0\0\0\0\xF0\x3F", 8)},
        {"C string without zero", [](CDataStream& s) { s << "hi"; }, std::string("\0\0\0\2hi", 6),
         std::string("\2\0\0\0hi", 6)},
        {"null C string", [](CDataStream& s) { s << static_cast<const char*>(nullptr); },
         std::string(4, '\0'), std::string(4, '\0')},
        {"string with embedded zero", [](CDataStream& s) { s << std::string("a\0b", 3); },
         std::string("\0\0\0\3a\0b", 7), std::string("\3\0\0\0a\0b", 7)},
        {"byte array", [](CDataStream& s) { s << CByteArray("abc"); }, std::string("\0\0\0\3abc", 7),
         std::string("\3\0\0\0abc", 7)},
        {"null byte array", [](CDataStream& s) { s << CByteArray(); }, std::string(4, '\0'),
         std::string(4, '\0')},
        {"writeBytes", [](CDataStream& s) { s.writeBytes("xyz", 2); }, std::string("\0\0\0\2xy", 6),
         std::string("\2\0\0\0xy", 6)},
        {"raw data has no length", [](CDataStream& s) { s.writeRawData("xyz", 3); }, "xyz", "xyz"},
        {"untyped value", [](CDataStream& s) {
             // The bytes are taken as they lie in memory and reversed for big-endian output. On a
             // little-endian machine 0D 0C 0B 0A therefore goes out as 0A 0B 0C 0D.
             const uint32_t v = 0x0A0B0C0D;
             s.writeUntype(reinterpret_cast<const char*>(&v), 4);
         },
         "\x0A\x0B\x0C\x0D", "\x0D\x0C\x0B\x0A"},
        {"bool is one byte", [](CDataStream& s) { s << true << false; }, std::string("\1\0", 2),
         std::string("\1\0", 2)},
        {"vector of ints", [](CDataStream& s) { s << std::vector<int>{7, 8}; },
         std::string("\0\0\0\2\0\0\0\7\0\0\0\x08", 12), std::string("\2\0\0\0\7\0\0\0\x08\0\0\0", 12)},
    };
    for (const auto& c : cases) {
        // No order is set here, so this also checks that a new stream is big-endian.
        CDataStream big;
        c.write(big);
        EXPECT_TRUE(big.isOk()) << c.name;
        EXPECT_EQ(hex(bytesOf(big.data())), hex(c.big)) << c.name;
        EXPECT_EQ(big.pos(), big.data().size()) << c.name;

        CDataStream little;
        little.setByteOrder(CDataStream::LittleEndian);
        c.write(little);
        EXPECT_EQ(hex(bytesOf(little.data())), hex(c.little)) << c.name;
    }
}

TEST(QNDataStream, ValuesReadBackInBothByteOrders) {
    for (auto order : {CDataStream::BigEndian, CDataStream::LittleEndian}) {
        CDataStream w;
        w.setByteOrder(order);
        const uint64_t untyped = 0x1122334455667788ull;
        // Several values fit only their own type: 65000 exceeds a signed short, 4000000000 a
        // signed int, and 18000000000000000000 a signed 64-bit integer. Reading through the wrong
        // width or sign would change them.
        w << 'c' << static_cast<short>(-300) << static_cast<unsigned short>(65000) << -7
          << 4000000000u << -(1LL << 40) << 18000000000000000000ull << -123456789L
          << 3.25f << -2.5e100 << true << "text" << std::string("str") << CByteArray("ba");
        w.writeBytes("blk", 3);
        w.writeUntype(reinterpret_cast<const char*>(&untyped), 8);
        ASSERT_TRUE(w.isOk());

        CDataStream r(w.data());
        r.setByteOrder(order);
        char c;
        short s;
        unsigned short us;
        int i;
        unsigned int ui;
        long long ll;
        unsigned long long ull;
        long l;
        float f;
        double d;
        bool b;
        char* cs = nullptr;
        std::string str;
        CByteArray ba;
        char* blk = nullptr;
        unsigned int blkLen = 0;
        uint64_t back = 0;
        // The fields carry no type marks, so they must be read in the order and with the types
        // they were written.
        r >> c >> s >> us >> i >> ui >> ll >> ull >> l >> f >> d >> b >> cs >> str >> ba;
        r.readBytes(blk, blkLen);
        EXPECT_EQ(r.readUntype(reinterpret_cast<char*>(&back), 8), 8);
        EXPECT_TRUE(r.isOk());
        EXPECT_TRUE(r.atEnd());
        EXPECT_EQ(c, 'c');
        EXPECT_EQ(s, -300);
        EXPECT_EQ(us, 65000);
        EXPECT_EQ(i, -7);
        EXPECT_EQ(ui, 4000000000u);
        EXPECT_EQ(ll, -(1LL << 40));
        EXPECT_EQ(ull, 18000000000000000000ull);
        EXPECT_EQ(l, -123456789L);
        // Exact comparison is right here, since the bits are carried over without any arithmetic.
        EXPECT_EQ(f, 3.25f);
        EXPECT_EQ(d, -2.5e100);
        EXPECT_TRUE(b);
        ASSERT_NE(cs, nullptr);
        EXPECT_STREQ(cs, "text");
        // The stream allocates C strings and blocks with a closing zero, and the caller releases
        // them with delete[].
        delete[] cs;
        EXPECT_EQ(str, "str");
        EXPECT_EQ(bytesOf(ba), "ba");
        ASSERT_NE(blk, nullptr);
        EXPECT_EQ(blkLen, 3u);
        EXPECT_STREQ(blk, "blk");
        delete[] blk;
        EXPECT_EQ(back, untyped);
    }
}

TEST(QNDataStream, ReadPastEndIsStickyUntilSetPos) {
    CDataStream s(CByteArray("\1\2\3", 3));
    int i = 99;
    // An int needs four bytes and only three are left: the value becomes 0, not a partial number,
    // and the position moves to the end.
    s >> i;
    EXPECT_EQ(i, 0);
    EXPECT_EQ(s.status(), CDataStream::ReadPastEnd);
    EXPECT_EQ(s.pos(), 3);
    char c = 'x';
    s >> c;
    EXPECT_EQ(c, 0);
    EXPECT_EQ(s.status(), CDataStream::ReadPastEnd);
    s.setStatus(CDataStream::ReadCorruptData);
    EXPECT_EQ(s.status(), CDataStream::ReadPastEnd);  // the first failure stays
    char buf[4];
    // In the failed state the raw calls return -1, which sets them apart from a call that got 0
    // bytes.
    EXPECT_EQ(s.readRawData(buf, 1), -1);
    EXPECT_EQ(s.skipRawData(1), -1);
    EXPECT_EQ(s.readUntype(buf, 2), -1);

    struct Case {
        int pos;
        int expect;
    };
    // Positions are clamped to 0..3, so -5 becomes 0 and 13 becomes 3. Each setPos must also clear
    // the failure set just before it.
    for (const Case& k : {Case{-5, 0}, Case{1, 1}, Case{3 + 10, 3}}) {
        s.setStatus(CDataStream::ReadPastEnd);
        s.setPos(k.pos);
        EXPECT_EQ(s.pos(), k.expect);
        EXPECT_TRUE(s.isOk());
    }
    // Reading works again after the reset: offset 1 holds 02 03, which is 0x0203 in big-endian
    // order.
    s.setPos(1);
    unsigned short us = 0;
    s >> us;
    EXPECT_EQ(us, 0x0203);
}

TEST(QNDataStream, WritesAfterFailureAreNoOps) {
    CDataStream s;
    s << 1;
    s.setStatus(CDataStream::WriteFailed);
    s << 2 << std::string("x") << CByteArray("y");
    s.writeBytes("z", 1);
    EXPECT_EQ(s.writeRawData("a", 1), -1);
    EXPECT_EQ(s.writeUntype("ab", 2), -1);
    // Only the four bytes of the first int remain; nothing written after the failure was added.
    EXPECT_EQ(s.data().size(), 4);

    CDataStream nullSource;
    // A null pointer with a non-zero size fails before even the length is written, unlike a null C
    // string sent with <<, which is stored as length 0.
    nullSource.writeBytes(nullptr, 3);
    EXPECT_EQ(nullSource.status(), CDataStream::WriteFailed);
    EXPECT_EQ(nullSource.data().size(), 0);

    CByteArray out("keep");
    // The target is replaced only on success, so the caller keeps its old bytes.
    EXPECT_FALSE(CDataStream::toBuffer(Failing(), out, CDataStream::BigEndian));
    EXPECT_EQ(bytesOf(out), "keep");
}

TEST(QNDataStream, LengthsBeyondTheDataFailWithoutAllocating) {
    // Read as a length this is 4294967295, with no data behind it.
    const std::string huge("\xFF\xFF\xFF\xFF", 4);
    // Declares 16 bytes but holds 2. The text is appended separately because \x10ab would be read
    // as one long hex escape.
    const std::string tooLong = std::string("\0\0\0\x10", 4) + "ab";
    struct Case {
        const char* name;
        std::string input;
        std::function<void(CDataStream&)> read;
        CDataStream::Status status;
    };
    const Case cases[] = {
        {"string FF..", huge,
         [](CDataStream& s) {
             // The old content shows that the target is cleared once the length has been read and
             // found too large.
             std::string v = "old";
             s >> v;
             EXPECT_TRUE(v.empty());
         },
         CDataStream::ReadPastEnd},
        {"string longer than data", tooLong,
         [](CDataStream& s) {
             std::string v = "old";
             s >> v;
             EXPECT_TRUE(v.empty());
         },
         CDataStream::ReadPastEnd},
        {"readBytes FF..", huge,
         [](CDataStream& s) {
             // An address that is not null and is not dereferenced; it only proves that readBytes
             // overwrites both outputs on failure.
             char* p = reinterpret_cast<char*>(1);
             unsigned int len = 7;
             s.readBytes(p, len);
             EXPECT_EQ(p, nullptr);
             EXPECT_EQ(len, 0u);
         },
         CDataStream::ReadPastEnd},
        {"C string longer than data", tooLong,
         [](CDataStream& s) {
             char* p = nullptr;
             s >> p;
             EXPECT_EQ(p, nullptr);
         },
         CDataStream::ReadPastEnd},
        {"byte array FF..", huge,
         [](CDataStream& s) {
             CByteArray v("old");
             s >> v;
             EXPECT_TRUE(v.isNull());
         },
         CDataStream::ReadCorruptData},
        {"byte array 80 00 00 00", std::string("\x80\0\0\0", 4),
         [](CDataStream& s) {
             // 0x80000000 is 2147483648, one more than the largest 32-bit int. The length itself
             // is impossible here, so the status is corrupt data and not a read past the end.
             CByteArray v("old");
             s >> v;
             EXPECT_TRUE(v.isNull());
         },
         CDataStream::ReadCorruptData},
        {"byte array longer than data", tooLong,
         [](CDataStream& s) {
             // 16 is a possible size, so this failure counts as a read past the end.
             CByteArray v("old");
             s >> v;
             EXPECT_TRUE(v.isNull());
         },
         CDataStream::ReadPastEnd},
        {"vector count FF..", huge,
         [](CDataStream& s) {
             std::vector<int> v{1, 2};
             s >> v;
             EXPECT_TRUE(v.empty());
         },
         CDataStream::ReadPastEnd},
        {"length prefix cut short", std::string("\0\0", 2),
         [](CDataStream& s) {
             std::string v = "old";
             s >> v;
             EXPECT_EQ(v, "old");  // the length itself failed: the string stays
         },
         CDataStream::ReadPastEnd},
    };
    for (const auto& c : cases) {
        CDataStream s(arrayOf(c.input));
        c.read(s);
        EXPECT_EQ(s.status(), c.status) << c.name;
        // Only this status promises that the position is at the end; for corrupt data the position
        // is left unchecked.
        if (c.status == CDataStream::ReadPastEnd) {
            EXPECT_TRUE(s.atEnd()) << c.name;
        }
    }
}

TEST(QNDataStream, EmptyValuesAndNullCString) {
    CDataStream w;
    w << static_cast<const char*>(nullptr) << std::string() << CByteArray();
    // Three length fields of zero, 4 bytes each. Null and empty look the same in the stream, so
    // the reader cannot tell them apart.
    EXPECT_EQ(bytesOf(w.data()), std::string(12, '\0'));

    CDataStream r(w.data());
    char* p = reinterpret_cast<char*>(1);
    std::string str = "text";
    CByteArray ba("x");
    r >> p >> str >> ba;
    EXPECT_TRUE(r.isOk());
    // Length 0 comes back as a null pointer, not as an allocated empty string, so there is nothing
    // to delete.
    EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(str.empty());
    EXPECT_TRUE(ba.isNull());
}

TEST(QNDataStream, RawSkipAndUntypedEdges) {
    CDataStream s(CByteArray("abcd", 4));
    EXPECT_EQ(s.skipRawData(0), 0);
    // Skipping too far stops at the end and stays ok, while reading too much below also returns 4
    // but marks the stream as failed.
    EXPECT_EQ(s.skipRawData(10), 4);
    EXPECT_TRUE(s.isOk());
    EXPECT_TRUE(s.atEnd());

    s.setPos(0);
    char buf[8] = {0};
    // Size 0 is refused with -1 here, unlike in skipRawData, yet the next read still works.
    EXPECT_EQ(s.readRawData(buf, 0), -1);
    EXPECT_EQ(s.readRawData(buf, 6), 4);
    EXPECT_EQ(s.status(), CDataStream::ReadPastEnd);

    s.setPos(1);
    EXPECT_EQ(s.readUntype(buf, 4), 0);  // 3 bytes left, big-endian: nothing copied
    EXPECT_EQ(s.status(), CDataStream::ReadPastEnd);
    EXPECT_TRUE(s.atEnd());
    s.setPos(0);
    // An untyped value has 1 to 8 bytes. Other sizes are refused before anything is copied.
    EXPECT_EQ(s.readUntype(buf, 0), -1);
    EXPECT_EQ(s.readUntype(buf, 9), -1);

    CDataStream w;
    const char v[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(w.writeUntype(v, 0), -1);
    EXPECT_EQ(w.writeUntype(v, 9), -1);
    EXPECT_EQ(w.data().size(), 0);
    // A refused size is reported only by the return value; the stream stays usable.
    EXPECT_TRUE(w.isOk());
    EXPECT_EQ(w.writeUntype(v, 1), 1);
    EXPECT_EQ(w.writeUntype(v, 3), 3);
    // The single byte goes out as it is, and the three bytes 1 2 3 come out reversed because the
    // stream is big-endian.
    EXPECT_EQ(hex(bytesOf(w.data())), "01 03 02 01");
}

TEST(QNDataStream, HostVectorThroughBuffers) {
    std::vector<details::Host> hosts(2);
    hosts[0].address = 0x7F000001;
    hosts[0].port = 7400;
    hosts[1].address = 0x0A000002;
    hosts[1].port = 1;
    CByteArray out;
    ASSERT_TRUE(CDataStream::toBuffer(hosts, out, CDataStream::BigEndian));
    // 16 bytes: a count of 4 and two entries of 6. Port 7400 is 0x1CE8, so it appears as 1c e8.
    EXPECT_EQ(hex(bytesOf(out)), "00 00 00 02 7f 00 00 01 1c e8 0a 00 00 02 00 01");

    std::vector<details::Host> back;
    ASSERT_TRUE(CDataStream::fromBuffer(back, out, CDataStream::BigEndian));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].address, 0x0A000002u);
    EXPECT_EQ(back[0].port, 7400);

    std::vector<details::Host> cut(3);
    // Ten bytes hold the count of 2 and the first entry complete, but none of the second. The
    // vector must end up empty, not with one entry.
    EXPECT_FALSE(CDataStream::fromBuffer(cut, CByteArray(out.constData(), 10), CDataStream::BigEndian));
    EXPECT_TRUE(cut.empty());

    ASSERT_TRUE(CDataStream::toBuffer(hosts, out, CDataStream::LittleEndian));
    // Each field is reversed on its own; the order of the fields stays the same.
    EXPECT_EQ(hex(bytesOf(out)), "02 00 00 00 01 00 00 7f e8 1c 02 00 00 0a 01 00");

    details::Host h;
    h.address = 5;
    // The first four bytes give address 1, and the single byte left over is too short for the
    // port.
    CDataStream shortInput(CByteArray("\0\0\0\1\0", 5));
    shortInput >> h;
    EXPECT_EQ(h.address, 1u);
    EXPECT_EQ(h.port, 0);
    EXPECT_EQ(shortInput.status(), CDataStream::ReadPastEnd);
}

TEST(QNDataStream, DataIsSharedAndStaysIndependentAcrossThreads) {
    CDataStream w;
    for (int i = 0; i < 1000; i++) w << i;
    const CByteArray snapshot = w.data();
    EXPECT_EQ(snapshot.constData(), w.constData().constData());  // shared, not copied

    std::vector<std::thread> readers;
    std::vector<int> sums(4, -1);
    for (int t = 0; t < 4; t++) {
        // The snapshot is captured by value, so each thread has its own handle on the shared
        // bytes. The sums are shared by reference, but each thread writes only its own element.
        readers.emplace_back([&sums, snapshot, t] {
            CDataStream r(snapshot);
            int sum = 0;
            for (int i = 0; i < 1000; i++) {
                int v = 0;
                r >> v;
                sum += v;
            }
            // -2 marks a failed or incomplete read, distinct from the initial -1 of a thread that
            // stored nothing.
            sums[t] = r.isOk() && r.atEnd() ? sum : -2;
        });
    }
    // The writer goes on while the readers share the old bytes.
    for (int i = 0; i < 1000; i++) w << -1;
    for (auto& th : readers) th.join();
    // The sum of 0 to 999 is 499500; a -1 from the writer leaking into the shared bytes would
    // change it.
    for (int sum : sums) EXPECT_EQ(sum, 999 * 1000 / 2);
    // The snapshot keeps its 1000 ints of 4 bytes, while the writer's own data has grown to 2000.
    EXPECT_EQ(snapshot.size(), 4000);
    EXPECT_EQ(w.data().size(), 8000);
}

}  // namespace

namespace {

TEST(QNDataStreamDeathTest, WritingAwayFromTheEndIsABrokenPrecondition) {
    // The threadsafe style starts the test program anew for the dying child instead of continuing
    // from a bare fork, which matters because other tests here start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A stream built over four bytes starts at position 0, not at the end, so a write there must
    // stop the program. The message has to appear on the child's stderr.
    EXPECT_DEATH(
        {
            base::CDataStream s(base::CByteArray("abcd", 4));
            s << 1;
        },
        "Assertion failure in writeRawData: \"the offset is exception\"");
    // writeUntype makes this check under its own name, so it needs a case of its own.
    EXPECT_DEATH(
        {
            base::CDataStream s(base::CByteArray("abcd", 4));
            s.writeUntype("ab", 2);
        },
        "Assertion failure in writeUntype: \"the offset is exception\"");
}

}  // namespace
