// The generated C++ CDR functions of the IDL test set against the C target's
// of the same IDL in one program: the same bytes for the same values in both
// byte orders, each reading the other's bytes into equal samples, exact sizes
// at every alignment, and hostile input refused alike without a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "CdrTypes.h"
#include "types.h"

extern "C" const CdrType* cdrCTargetTypes();
static const CdrType* cTargetTypes() { return cdrCTargetTypes(); }

#ifdef GEN_NAMESPACES
using namespace Common;
using namespace Outer;
using namespace Outer::Inner;
#define PREFIXED(prefix, name) name
#else
#define PREFIXED(prefix, name) prefix##name
#endif

namespace {

const CdrType kCpp[] = {CDR_TYPE_LIST(CDR_TYPE_ROW, PREFIXED, DDS::KeyHash_t)};
static_assert(sizeof kCpp / sizeof kCpp[0] == kCdrTypeCount, "one row per type");

typedef PREFIXED(Outer_Inner_, Holder) HolderT;
typedef PREFIXED(Outer_, Keyed) KeyedT;
typedef PREFIXED(Common_, Stamp) StampT;

void setText(DDS_Char*& slot, const char* s)
{
    QNDealloc(NULL, slot);
    slot = (DDS_Char*)QNMalloc(NULL, (unsigned)strlen(s) + 1);
    strcpy(slot, s);
}

void fillStamp(StampT& s, int k)
{
    s.sec = -1234567890123LL * k;
    s.nsec = 999999999u - (unsigned)k;
}

void fillHolder(HolderT& h)
{
    h.count = -7;
    strcpy(h.name, "twelve chars");
    h.longs.ensure_length(5, 6);
    for (int i = 0; i < 5; ++i)
        h.longs[i] = i * 1000 - 2;
    h.words.ensure_length(3, 3);
    const DDS_Char* w[] = {"one", "", "three"};
    for (int i = 0; i < 3; ++i)
        h.words.set_at(i, const_cast<DDS_Char*>(w[i]));
    fillStamp(h.stamp, 2);
    fillStamp(h.pair[0], 3);
    fillStamp(h.pair[1], 4);
    h.unit = KILOGRAM;
    h.choice._d = 2;
    setText(h.choice._u.s, "choice");
    h.counts.ensure_length(3, 3);
    h.counts[2] = 33;
    h.names.ensure_length(2, 2);
    h.names.set_at(0, const_cast<DDS_Char*>(""));
    h.names.set_at(1, const_cast<DDS_Char*>("name one"));
    h.stamps.ensure_length(2, 2);
    fillStamp(h.stamps[1], 5);
}

// Distinct values in every member, the bounds reached where a type has them.
void fill(int type, void* p)
{
    switch (type) {
    case 0: {
        Primitives& s = *(Primitives*)p;
        s.o = 0xAB; s.c = 'x'; s.s = -3; s.us = 65000; s.l = -100000; s.ul = 4000000000u;
        s.ll = -5; s.ull = 18000000000000000000ull; s.f = 1.5f; s.d = -2.25; s.ld = 3.0; s.b = 1;
        break;
    }
    case 1: {
        Texts& s = *(Texts*)p;
        strcpy(s.bounded, "sixteen chars ok");
        setText(s.unbounded, "a longer unbounded text");
        s.boundedSeq.ensure_length(8, 8);
        for (int i = 0; i < 8; ++i)
            s.boundedSeq[i] = -i;
        s.unboundedSeq.ensure_length(3, 3);
        s.unboundedSeq[1] = 2.5;
        s.names.ensure_length(3, 3);
        // A NULL element would come back empty: every element is set.
        s.names.set_at(0, const_cast<DDS_Char*>("abcd"));
        s.names.set_at(1, const_cast<DDS_Char*>(""));
        s.names.set_at(2, const_cast<DDS_Char*>("x"));
        s.stamps.ensure_length(3, 3);
        fillStamp(s.stamps[2], 1);
        s.units.ensure_length(2, 2);
        s.units[0] = SECOND;
        s.units[1] = KILOGRAM;
        break;
    }
    case 2: {
        Arrays& s = *(Arrays*)p;
        for (int i = 0; i < 6; ++i)
            s.grid[i / 3][i % 3] = i * 11;
        fillStamp(s.stamps[1], 7);
        strcpy(s.labels[0], "five5");
        strcpy(s.labels[2], "b");
        s.units[3] = SECOND;
        s.seqs[1].ensure_length(2, 2);
        s.seqs[1][0] = -9;
        break;
    }
    case 3:
    case 16: {
        Shape& s = *(Shape*)p;
        strcpy(s.color, "BLUE");
        s.x = 10; s.y = -20; s.shapesize = 30;
        break;
    }
    case 4: {
        ColoredShape& s = *(ColoredShape*)p;
        strcpy(s.color, "RED");
        s.x = 1; s.y = 2; s.shapesize = 3;
        s.unit = KILOGRAM;
        break;
    }
    case 5: {
        Flags& s = *(Flags*)p;
        s.a = 21; s.b = 5; s.c = 1; s.plain = -77; s.d = -2;
        break;
    }
    case 6: {
        Node& s = *(Node*)p;
        s.value = 1;
        s.next = NodeCreateSample(NULL, true);
        s.next->value = 2;
        s.next->next = NodeCreateSample(NULL, true);
        s.next->next->value = 3;
        break;
    }
    case 7:
    case 12: {
        ByLong& s = *(ByLong*)p;
        s._d = 9;
        fillStamp(s._u.stamp, 8);
        break;
    }
    case 8: {
        ByEnum& s = *(ByEnum*)p;
        s._d = RUN;
        s._u.ticks.ensure_length(4, 4);
        s._u.ticks[3] = 44;
        break;
    }
    case 9: fillHolder(*(HolderT*)p); break;
    case 10: {
        KeyedT& s = *(KeyedT*)p;
        s.id = 42;
        fillHolder(s.holder);
        break;
    }
    case 11:
    case 17: fillStamp(*(StampT*)p, 9); break;
    case 13: {
        Exact& s = *(Exact*)p;
        s.b = -2; s.f1 = 5; s.f2 = 9;
        strcpy(s.s, "eight ch");
        s.q.ensure_length(4, 4);
        s.q[0] = 1; s.q[3] = -1;
        s.arr[0] = 100; s.arr[1] = -100;
        s.c = COLOR_BLUE;
        s.p._d = 2;
        s.p._u.o = 0x5A;
        break;
    }
    case 14: {
        MutableExact& s = *(MutableExact*)p;
        s.a = 0x01020304; s.b = -5;
        break;
    }
    case 15: {
        KeyStr& s = *(KeyStr*)p;
        setText(s.name, "a key string longer than sixteen bytes");
        s.v = 5; s.w = 6;
        break;
    }
    case 18: {
        Frame& s = *(Frame*)p;
        s.id = 3; s.t = 0.125;
        s.data.ensure_length(200, 200);
        for (int i = 0; i < 200; ++i)
            s.data[i] = (DDS_Octet)(i * 7);
        break;
    }
    case 19: {
        Small& s = *(Small*)p;
        s.a = 8;
        setText(s.s, "small");
        s.q.ensure_length(3, 3);
        s.q[2] = 12;
        s.c = COLOR_GREEN;
        break;
    }
    case 20: {
        Nest& s = *(Nest*)p;
        s.rows.ensure_length(2, 2);
        s.rows[1].ensure_length(3, 3);
        s.rows[1][2] = 123;
        s.last.ensure_length(1, 3);
        s.last[0] = -1;
        break;
    }
    case 21: {
        Grid& s = *(Grid*)p;
        fillStamp(s.pairs[2][1], 6);
        strcpy(s.tags[1][0], "tag4");
        s.plain[1][1] = 11;
        break;
    }
    case 22: {
        Pick& s = *(Pick*)p;
        s._d = 1;
        s._u.n = -65536;
        break;
    }
    case 23: ((Base*)p)->b = 0x7F01; break;
    default: break;
    }
}

// A sample of one table row in raw storage, released when it goes.
struct Sample
{
    Sample(const CdrType& t) : type(t), bytes(t.size + 16, 0)
    {
        EXPECT_TRUE(type.init(data()));
    }
    ~Sample() { type.fini(data()); }
    void* data() { return bytes.data(); }
    const CdrType& type;
    std::vector<unsigned char> bytes;
};

enum { kBuf = 1 << 16 };

// Serializes after `lead` padding octets; the bytes written after them.
std::vector<char> write(const CdrType& t, const void* s, bool le, unsigned lead = 0, DDS_Long* result = nullptr,
                        bool key = false)
{
    std::vector<char> buf(kBuf);
    CDRSerializer* w = CDRSerializerInitialWBuf(buf.data(), kBuf, le);
    for (unsigned i = 0; i < lead; ++i) {
        DDS_Octet o = 0;
        CDRSerializerPutUntype(w, &o, 1);
    }
    DDS_Long r = key ? t.serializeKey(s, w) : t.serialize(s, w);
    if (result)
        *result = r;
    else
        EXPECT_EQ(r, 0) << t.name;
    const unsigned n = kBuf - CDRSerializerGetBufferSpace(w);
    CDRSerializerDestoryBuffer(w);
    return std::vector<char>(buf.begin() + lead, buf.begin() + n);
}

DDS_Long read(const CdrType& t, void* s, std::vector<char> bytes, bool le, bool key = false)
{
    // A copy of exactly the bytes, so that ASan sees any read past them.
    char* copy = (char*)malloc(bytes.size() + 1);
    if (!bytes.empty())
        memcpy(copy, bytes.data(), bytes.size());
    CDRDeserializer* r = CDRDeserializerInitialWBuf(copy, (QN_UINT32)bytes.size(), le);
    DDS_Long result = key ? t.deserializeKey(s, r) : t.deserialize(s, r);
    CDRDeserializerDestoryBuffer(r);
    free(copy);
    return result;
}

std::string printed(const CdrType& t, const void* s)
{
    fflush(stdout);
    char name[] = "/tmp/cdr_printXXXXXX";
    int fd = mkstemp(name);
    int saved = dup(1);
    dup2(fd, 1);
    t.print(s);
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, (size_t)n);
    close(fd);
    unlink(name);
    return text;
}

struct Row
{
    int index;
    const CdrType& cpp() const { return kCpp[index]; }
    const CdrType& c() const { return cTargetTypes()[index]; }
};

class EveryType : public ::testing::TestWithParam<int>
{
};

TEST_P(EveryType, SameBytesAsTheCTargetBothWaysInBothByteOrders)
{
    const Row row{GetParam()};
    ASSERT_STREQ(row.cpp().name, row.c().name);
    for (int le = 0; le < 2; ++le) {
        SCOPED_TRACE(std::string(row.cpp().name) + (le ? " LE" : " BE"));
        Sample cppSample(row.cpp());
        fill(row.index, cppSample.data());
        const std::vector<char> cppBytes = write(row.cpp(), cppSample.data(), le);

        Sample cSample(row.c());
        ASSERT_EQ(read(row.c(), cSample.data(), cppBytes, le), 0);
        const std::vector<char> cBytes = write(row.c(), cSample.data(), le);
        EXPECT_EQ(cBytes, cppBytes);

        // The values come back through the C target's bytes. (The two print
        // emitters differ in layout, so each target's text is compared with
        // its own.)
        Sample back(row.cpp());
        ASSERT_EQ(read(row.cpp(), back.data(), cBytes, le), 0);
        EXPECT_EQ(write(row.cpp(), back.data(), le), cBytes);
        if (row.index != 6) {  // Node prints its pointers
            EXPECT_EQ(printed(row.cpp(), back.data()), printed(row.cpp(), cppSample.data()));
        }
        Sample cBack(row.c());
        ASSERT_EQ(read(row.c(), cBack.data(), cBytes, le), 0);
        if (row.index != 6) {
            EXPECT_EQ(printed(row.c(), cBack.data()), printed(row.c(), cSample.data()));
        }
        // A second read into the same sample neither leaks nor keeps old values.
        ASSERT_EQ(read(row.cpp(), back.data(), cBytes, le), 0);
        EXPECT_EQ(write(row.cpp(), back.data(), le), cBytes);
    }
}

TEST_P(EveryType, SizeIsTheBytesWrittenAtEveryAlignment)
{
    const Row row{GetParam()};
    Sample s(row.cpp());
    fill(row.index, s.data());
    // A parameter list is sized right where its headers fall on a multiple
    // of 4, as from the start of a payload.
    const bool list = row.index == 3 || row.index == 4 || row.index == 8 || row.index == 14 || row.index == 16;
    for (unsigned a = 0; a < 8; a += list ? 4 : 1) {
        const std::vector<char> bytes = write(row.cpp(), s.data(), true, a);
        EXPECT_EQ(row.cpp().sampleSize(s.data(), a), bytes.size()) << row.cpp().name << " at " << a;
        EXPECT_EQ(row.c().sampleSize(s.data(), a), bytes.size()) << row.cpp().name << " at " << a;
    }
    const DDS_ULong max = row.cpp().maxSize();
    if (max != MAX_UINT32_VALUE) {
        EXPECT_LE(write(row.cpp(), s.data(), true).size(), max) << row.cpp().name;
    }
    // A default sample too: NULL strings count their length word only.
    Sample empty(row.cpp());
    EXPECT_EQ(row.cpp().sampleSize(empty.data(), 3), write(row.cpp(), empty.data(), false, 3).size());
}

// A sample as the C target's initializer leaves it (an enum discriminator at
// its first literal, Pick's discriminator selecting no case) is read by the
// C++ target and written back to the same bytes, and the other way round.
TEST_P(EveryType, DefaultSamplesOfEitherTargetReadInTheOther)
{
    const Row row{GetParam()};
    for (int le = 0; le < 2; ++le) {
        SCOPED_TRACE(std::string(row.cpp().name) + (le ? " LE" : " BE"));
        Sample cDefault(row.c());
        const std::vector<char> cBytes = write(row.c(), cDefault.data(), le);
        Sample cppRead(row.cpp());
        ASSERT_EQ(read(row.cpp(), cppRead.data(), cBytes, le), 0);
        EXPECT_EQ(write(row.cpp(), cppRead.data(), le), cBytes);
        Sample cppDefault(row.cpp());
        const std::vector<char> cppBytes = write(row.cpp(), cppDefault.data(), le);
        EXPECT_EQ(cppBytes, cBytes);
        Sample cRead(row.c());
        ASSERT_EQ(read(row.c(), cRead.data(), cppBytes, le), 0);
    }
}

// Every cut of a valid sample: the C++ reader refuses what the C reader
// refuses, and the sample is still finalised and reused.
TEST_P(EveryType, TruncatedInputIsRefusedWhereTheCTargetRefusesIt)
{
    const Row row{GetParam()};
    Sample s(row.cpp());
    fill(row.index, s.data());
    for (int le = 0; le < 2; ++le) {
        const std::vector<char> bytes = write(row.cpp(), s.data(), le);
        Sample cppBack(row.cpp()), cBack(row.c());
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            std::vector<char> part(bytes.begin(), bytes.begin() + cut);
            const DDS_Long a = read(row.cpp(), cppBack.data(), part, le);
            const DDS_Long b = read(row.c(), cBack.data(), part, le);
            // The C++ reader refuses what the C reader refuses, and an enum
            // value that is none of its literals besides.
            if (b < 0) {
                EXPECT_LT(a, 0) << row.cpp().name << " cut at " << cut;
            }
        }
        ASSERT_EQ(read(row.cpp(), cppBack.data(), bytes, le), 0);
        EXPECT_EQ(write(row.cpp(), cppBack.data(), le), bytes);
    }
}

std::vector<unsigned char> keyHash(const CdrType& t, const void* s)
{
    std::vector<char> buf(kBuf);
    CDRSerializer* w = CDRSerializerInitialWBuf(buf.data(), kBuf, false);
    std::vector<unsigned char> hash(16, 0xEE);
    EXPECT_EQ(t.keyHash(s, w, hash.data()), 0) << t.name;
    CDRSerializerDestoryBuffer(w);
    return hash;
}

// The key bytes and the 16-byte key hash as the C target writes them, sized
// exactly, and read back into the same key fields.
TEST_P(EveryType, KeyBytesAndKeyHashAsTheCTarget)
{
    const Row row{GetParam()};
    Sample s(row.cpp());
    fill(row.index, s.data());
    for (int le = 0; le < 2; ++le) {
        SCOPED_TRACE(std::string(row.cpp().name) + (le ? " LE" : " BE"));
        const std::vector<char> whole = write(row.cpp(), s.data(), le);
        Sample c(row.c());
        ASSERT_EQ(read(row.c(), c.data(), whole, le), 0);
        const std::vector<char> key = write(row.cpp(), s.data(), le, 0, nullptr, true);
        EXPECT_EQ(write(row.c(), c.data(), le, 0, nullptr, true), key);
        EXPECT_EQ(keyHash(row.cpp(), s.data()), keyHash(row.c(), c.data()));
        const std::list<unsigned> aligns = {0, 1, 2, 3, 4, 5, 6, 7};
        for (unsigned a : aligns) {
            if (a % 4 != 0 && (row.index == 3 || row.index == 4 || row.index == 8 || row.index == 14 || row.index == 16))
                continue;  // parameter lists, as above
            EXPECT_EQ(row.cpp().keySize(s.data(), a), write(row.cpp(), s.data(), le, a, nullptr, true).size())
                << "at " << a;
        }
        const DDS_ULong max = row.cpp().maxKeySize();
        if (max != MAX_UINT32_VALUE) {
            EXPECT_LE(key.size(), max);
        }
        // The key fields come back: the key written again is the same.
        Sample back(row.cpp());
        ASSERT_EQ(read(row.cpp(), back.data(), key, le, true), 0);
        EXPECT_EQ(write(row.cpp(), back.data(), le, 0, nullptr, true), key);
        EXPECT_EQ(keyHash(row.cpp(), back.data()), keyHash(row.cpp(), s.data()));
        // Every cut of the key: taken or refused as the C target does.
        Sample cKey(row.c());
        for (size_t cut = 0; cut < key.size(); ++cut) {
            std::vector<char> part(key.begin(), key.begin() + cut);
            const DDS_Long a = read(row.cpp(), back.data(), part, le, true);
            if (read(row.c(), cKey.data(), part, le, true) < 0) {
                EXPECT_LT(a, 0) << "cut at " << cut;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(IdlTestSet, EveryType, ::testing::Range(0, (int)kCdrTypeCount),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(kCpp[i.param].name); });

// ---------------------------------------------------------------- hostile input

std::vector<char> be32(std::vector<char> v, unsigned x)
{
    for (int i = 3; i >= 0; --i)
        v.push_back((char)((x >> (8 * i)) & 0xFF));
    return v;
}

std::vector<char> text(std::vector<char> v, const char* s, bool nul = true)
{
    v = be32(v, (unsigned)strlen(s) + (nul ? 1 : 0));
    v.insert(v.end(), s, s + strlen(s));
    if (nul)
        v.push_back(0);
    while (v.size() % 4)
        v.push_back(0);
    return v;
}

struct Hostile
{
    const char* what;
    int type;
    std::vector<char> bytes;
};

// Texts is FINAL: every member is read strictly. Small and KeyStr are
// extensible with unbounded strings; Node has the shared member.
std::vector<Hostile> hostileInputs()
{
    std::vector<Hostile> v;
    v.push_back({"bounded string above its bound", 1, text({}, "seventeen chars!!")});
    v.push_back({"string longer than the bytes", 1, be32({}, 200)});
    v.push_back({"huge string length", 1, be32({}, 0xFFFFFFF0u)});
    v.push_back({"string without its zero", 1, text({}, "abc", false)});
    v.push_back({"unbounded string past the end", 1, be32(text({}, "ok"), 1000)});
    v.push_back({"bounded sequence above its bound", 1, be32(text(text({}, "ok"), "u"), 9)});
    v.push_back({"sequence longer than the bytes", 1, be32(be32(text(text({}, "ok"), "u"), 0), 0x10000000u)});
    {
        std::vector<char> names = be32(be32(be32(text(text({}, "ok"), "u"), 0), 0), 1);
        v.push_back({"string element above its bound", 1, text(names, "fives")});
        v.push_back({"string element without its zero", 1, text(names, "ab", false)});
        v.push_back({"string element past the end", 1, be32(names, 60)});
        v.push_back({"huge element count", 1, be32(be32(be32(text(text({}, "ok"), "u"), 0), 0), 0xFFFFFFFFu)});
    }
    v.push_back({"unbounded string of an extensible struct past the end", 19, be32(be32({}, 8), 0x7FFFFFFF)});
    v.push_back({"sequence of shorts past the end", 19, be32(text(be32({}, 8), "s"), 3000)});
    v.push_back({"key string past the end", 15, be32({}, 64)});
    v.push_back({"shared pointee truncated", 6, be32(be32(be32({}, 1), 1), 5)});
    {
        // 65 levels of @shared members, one past the limit.
        std::vector<char> deep;
        for (int i = 0; i < 65; ++i)
            deep = be32(be32(deep, unsigned(i)), 1);
        v.push_back({"shared chain one level past the limit", 6, be32(be32(deep, 65), 0)});
    }
    {
        // MUTABLE Shape: member 0 (color) with a length beyond the data.
        std::vector<char> pl = {0x40, 0x00, 0x00, 0x7F};
        v.push_back({"parameter length past the end", 3, be32(pl, 3)});
        std::vector<char> mu = {0x40, 0x63, 0x00, 0x04};
        v.push_back({"unknown must-understand member", 3, be32(mu, 0)});
        std::vector<char> bad = {0x40, 0x00, 0x00, 0x08};
        v.push_back({"string member above its bound in a parameter", 3, be32(be32(bad, 40), 0)});
    }
    v.push_back({"union case string above its bound", 7, text(be32({}, 2), "eleven char")});
    v.push_back({"mutable union without its discriminator", 8, std::vector<char>{0x00, 0x01, 0x00, 0x00}});
    v.push_back({"mutable union sequence above its bound", 8,
                 be32(be32(be32(be32(be32(std::vector<char>{0x40, 0x00, 0x00, 0x04}, 3), 0x40010008u), 5), 0), 0)});
    return v;
}

TEST(GeneratedCppHostileInput, EachIsRefusedAndTheSampleStaysUsable)
{
    for (const Hostile& h : hostileInputs()) {
        SCOPED_TRACE(h.what);
        const CdrType& t = kCpp[h.type];
        Sample s(t);
        EXPECT_LT(read(t, s.data(), h.bytes, false), 0);
        Sample cs(cTargetTypes()[h.type]);
        EXPECT_LT(read(cTargetTypes()[h.type], cs.data(), h.bytes, false), 0);
        // Still a sample: filled, written and read back.
        fill(h.type, s.data());
        const std::vector<char> good = write(t, s.data(), false);
        EXPECT_EQ(read(t, s.data(), good, false), 0);
        EXPECT_EQ(write(t, s.data(), false), good);
    }
}

TEST(GeneratedCppHostileInput, EnumValueOfNoLiteralIsReadAndWrittenBackByBothTargets)
{
    // Small's enum member holds 7, which none of its literals has.
    const std::vector<char> bytes = be32(be32(text(be32({}, 8), "s"), 0), 7);
    for (const CdrType* t : {&kCpp[19], &cTargetTypes()[19]}) {
        Sample s(*t);
        ASSERT_EQ(read(*t, s.data(), bytes, false), 0);
        EXPECT_EQ(write(*t, s.data(), false), bytes);
    }
}

TEST(GeneratedCppHostileInput, AnyNonZeroPresenceWordIsPresentInBothTargets)
{
    // A writer may put the pointer's own bytes in the word; both write 1 back.
    const std::vector<char> normal = be32(be32(be32(be32({}, 1), 1), 2), 0);
    for (unsigned word : {2u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(word);
        const std::vector<char> bytes = be32(be32(be32(be32({}, 1), word), 2), 0);
        for (const CdrType* t : {&kCpp[6], &cTargetTypes()[6]}) {
            Sample s(*t);
            ASSERT_EQ(read(*t, s.data(), bytes, false), 0);
            EXPECT_EQ(((Node*)s.data())->next->value, 2);
            EXPECT_EQ(write(*t, s.data(), false), normal);
        }
    }
}

TEST(GeneratedCppHostileInput, EmptyStringAfterALongOneReadsBackEmpty)
{
    for (int type : {1, 19}) {
        const CdrType& t = kCpp[type];
        Sample full(t), empty(t), back(t);
        fill(type, full.data());
        if (type == 1) {
            setText(((Texts*)empty.data())->unbounded, "");
            ((Texts*)empty.data())->bounded[0] = '\0';
        } else {
            setText(((Small*)empty.data())->s, "");
        }
        ASSERT_EQ(read(t, back.data(), write(t, full.data(), true), true), 0);
        ASSERT_EQ(read(t, back.data(), write(t, empty.data(), true), true), 0);
        EXPECT_EQ(printed(t, back.data()), printed(t, empty.data()));
        ASSERT_EQ(read(t, back.data(), write(t, full.data(), true), true), 0);
        EXPECT_EQ(printed(t, back.data()), printed(t, full.data()));
    }
}

TEST(GeneratedCppHostileInput, OverBoundValuesAreNotWritten)
{
    const CdrType& t = kCpp[1];
    Sample s(t);
    fill(1, s.data());
    Texts& x = *(Texts*)s.data();
    x.boundedSeq.ensure_length(8, 9);
    x.boundedSeq.length(9);
    DDS_Long r = 0;
    write(t, s.data(), true, 0, &r);
    EXPECT_LT(r, 0);
    x.boundedSeq.length(8);
    write(t, s.data(), true, 0, &r);
    EXPECT_EQ(r, 0);
}

// ---------------------------------------------------------------- zero copy

// Frame: two leading base members and a byte tail, assembled in place from
// fragments as the reader does for a fragmented sample.
class OnSite : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FrameInitializeEx(&sample, NULL, true));
        ASSERT_TRUE(FrameInitializeEx(&back, NULL, true));
        fill(18, &sample);
        bytes = write(kCpp[18], &sample, GetParam());
        fixed = FrameFixedHeaderLength();
    }
    void TearDown() override
    {
        FrameFinalizeEx(&sample, NULL, true);
        FrameFinalizeEx(&back, NULL, true);
    }
    // One fragment at `offset`; the first is read through a stream over it.
    DDS_Long put(DDS_ULong offset, DDS_ULong total, std::vector<char> payload)
    {
        char* copy = (char*)malloc(payload.size() + 1);
        if (!payload.empty())
            memcpy(copy, payload.data(), payload.size());
        CDRDeserializer* r = CDRDeserializerInitialWBuf(copy, (QN_UINT32)payload.size(), GetParam());
        DDS_Long result = FrameOnSiteDeserialize(r, &back, offset, total, copy, (DDS_ULong)payload.size(), fixed);
        CDRDeserializerDestoryBuffer(r);
        free(copy);
        return result;
    }
    std::vector<char> part(size_t from, size_t n) const
    {
        return std::vector<char>(bytes.begin() + from, bytes.begin() + std::min(bytes.size(), from + n));
    }
    Frame sample, back;
    std::vector<char> bytes;
    DDS_ULong fixed = 0;
};

TEST_P(OnSite, FragmentsAssembleTheSampleInPlace)
{
    EXPECT_TRUE(FrameNoSerializingSupported());
    // id, the padding to the double, t and the length word.
    EXPECT_EQ(fixed, 20u);
    const size_t step = 48;
    for (size_t off = 0; off < bytes.size(); off += step)
        ASSERT_EQ(put(off, bytes.size(), part(off, step)), 0) << "at " << off;
    EXPECT_EQ(write(kCpp[18], &back, GetParam()), bytes);
}

TEST_P(OnSite, FragmentsOutsideTheSampleAreRefused)
{
    const DDS_ULong total = bytes.size();
    ASSERT_EQ(put(0, total, part(0, 48)), 0);
    EXPECT_LT(put(total + 1, total, part(48, 8)), 0);          // offset past the total
    EXPECT_LT(put(total - 4, total, part(48, 8)), 0);          // length past the total
    EXPECT_LT(put(8, total, part(48, 8)), 0);                  // inside the fixed header
    EXPECT_LT(put(0, fixed - 1, part(0, fixed - 1)), 0);       // a total below the header
    std::vector<char> longer = bytes;
    longer.resize(bytes.size() + 8);
    EXPECT_LT(put(0, total, longer), 0);                       // a first fragment above the total
    // A length word above the room, or written in the other byte order.
    std::vector<char> first = part(0, 48);
    first[16] = first[17] = first[18] = first[19] = 0x7F;
    EXPECT_LT(put(0, total, first), 0);
    first = part(0, 48);
    std::reverse(first.begin() + 16, first.begin() + 20);
    EXPECT_LT(put(0, total, first), 0);
    // Still assembled right afterwards.
    for (size_t off = 0; off < bytes.size(); off += 48)
        ASSERT_EQ(put(off, total, part(off, 48)), 0);
    EXPECT_EQ(write(kCpp[18], &back, GetParam()), bytes);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, OnSite, ::testing::Bool());

TEST(SampleBufLoan, TakenBufferLeavesTheSampleAndIsReturned)
{
    Frame f;
    ASSERT_TRUE(FrameInitializeEx(&f, NULL, true));
    fill(18, &f);
    DDS_Char* kept = FrameLoanSampleBuf(&f, false);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(f.data._length, 200u);
    DDS_Char* taken = FrameLoanSampleBuf(&f, true);
    EXPECT_EQ(taken, kept);
    EXPECT_EQ(f.data._length, 0u);
    EXPECT_EQ(f.data._contiguousBuffer, nullptr);
    EXPECT_EQ((unsigned char)taken[199], (unsigned char)(199 * 7));
    FrameReturnSampleBuf(taken);
    // The sample goes on without the buffer.
    const std::vector<char> bytes = write(kCpp[18], &f, true);
    EXPECT_EQ(bytes.size(), 20u);
    CDRDeserializer cdr;
    EXPECT_EQ(FrameLoanDeserialize(&f, &cdr, 1, 2, NULL, 0, 0, 0), 0);
    EXPECT_LT(FrameLoanDeserialize(&f, &cdr, 2, 2, NULL, 0, 0, 0), 0);
    FrameFinalizeEx(&f, NULL, true);
    // Types without a byte tail lend nothing.
    Small sm;
    ASSERT_TRUE(SmallInitializeEx(&sm, NULL, true));
    EXPECT_EQ(SmallLoanSampleBuf(&sm, true), nullptr);
    EXPECT_FALSE(SmallNoSerializingSupported());
    EXPECT_EQ(SmallFixedHeaderLength(), 0u);
    SmallFinalizeEx(&sm, NULL, true);
}

// With CDR_SEED_DIR set, the seed corpus of the GeneratedCpp fuzz harness:
// every filled sample in both byte orders, and a Frame for the on-site pick.
TEST(FuzzSeeds, WrittenWhenAsked)
{
    const char* dir = getenv("CDR_SEED_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "CDR_SEED_DIR not set";
    auto save = [&](const std::string& name, unsigned char pick, unsigned char shape, const std::vector<char>& b) {
        FILE* f = fopen((std::string(dir) + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputc(pick, f);
        fputc(shape, f);
        fwrite(b.data(), 1, b.size(), f);
        fclose(f);
    };
    for (int i = 0; i < kCdrTypeCount; ++i) {
        Sample s(kCpp[i]);
        fill(i, s.data());
        for (int le = 0; le < 2; ++le)
            save(std::string(kCpp[i].name) + (le ? "_le" : "_be"), (unsigned char)i, (unsigned char)le,
                 write(kCpp[i], s.data(), le));
    }
    Sample frame(kCpp[18]);
    fill(18, frame.data());
    for (int le = 0; le < 2; ++le)
        save(std::string("onsite") + (le ? "_le" : "_be"), (unsigned char)kCdrTypeCount,
             (unsigned char)((4 << 5) | (5 << 1) | le), write(kCpp[18], frame.data(), le));
}

}  // namespace
