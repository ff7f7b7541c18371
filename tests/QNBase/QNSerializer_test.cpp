#include "QNBase/QNSerializer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Test doubles of control-message records, until that protocol's own
// definitions exist: same shape of serialize function, found through ADL.
namespace aub {

enum ClientType { CT_Model = 0, CT_Server = 1 };
enum MessageMainType { MT_Control = 3, MT_Status = 7 };

struct Version {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

template <class Archive>
void serialize(Archive& ar, Version& t) {
    ar & t.major & t.minor & t.patch;
}

struct MessageHeader {
    unsigned int address = 0;
    int processId = 0;
    ClientType clientType = CT_Model;
    MessageMainType messageMainType = MT_Control;
    int messageSubType = 0;
    Version version;
};

template <class Archive>
void serialize(Archive& ar, MessageHeader& t) {
    ar & t.address & t.processId;
    ar & base::serialization::EnumAdapter<ClientType>(t.clientType);
    ar & base::serialization::EnumAdapter<MessageMainType>(t.messageMainType);
    ar & t.messageSubType & t.version;
}

struct TaskInfo : MessageHeader {
    std::string taskName;
    std::map<std::string, base::CByteArray> files;
    std::vector<long long> rounds;
};

template <class Archive>
void serialize(Archive& ar, TaskInfo& t) {
    ar & base::base_object<MessageHeader&>(t);
    ar & t.taskName & t.files & t.rounds;
}

}  // namespace aub

namespace {

using base::CByteArray;
using base::CDataStream;

std::string bytesOf(const CByteArray& a) { return std::string(a.constData(), size_t(a.size())); }
CByteArray arrayOf(const std::string& s) { return CByteArray(s.data(), int(s.size())); }

struct Sample {
    int number = 0;
    std::string id;
    std::vector<unsigned int> values;
};

template <class Archive>
void serialize(Archive& ar, Sample& t) {
    ar & t.number & t.id & t.values;
}

enum class Wide : int { A = 1 };

struct WithEnum {
    Wide e = Wide::A;
};

template <class Archive>
void serialize(Archive& ar, WithEnum& t) {
    ar & base::serialization::EnumAdapter<Wide>(t.e);
}

enum Colour { Red, Green, Blue };
const char* const kColourTexts[] = {"Red", "Green", "Blue"};

struct WithRangedEnum {
    Colour c = Red;
    int after = 0;
};

template <class Archive>
void serialize(Archive& ar, WithRangedEnum& t) {
    ar & base::serialization::EnumAdapter<Colour>(t.c, kColourTexts, 3);
    ar & t.after;
}

const std::string kSampleBytes("\0\0\0\5"
                               "\0\0\0\2id"
                               "\0\0\0\2\0\0\0\7\0\0\0\x08",
                               22);

TEST(QNSerializer, ObjectIsTheConcatenationOfItsMembers) {
    Sample s;
    s.number = 5;
    s.id = "id";
    s.values = {7, 8};
    EXPECT_EQ(bytesOf(base::archive::toByteArray(s)), kSampleBytes);

    CDataStream in(arrayOf(kSampleBytes));
    Sample back;
    EXPECT_TRUE(base::archive::fromDataStream(back, in));
    EXPECT_EQ(back.number, 5);
    EXPECT_EQ(back.id, "id");
    EXPECT_EQ(back.values, (std::vector<unsigned int>{7, 8}));

    CDataStream little;
    little.setByteOrder(CDataStream::LittleEndian);
    base::archive::toDataStream(s, little);
    EXPECT_EQ(bytesOf(little.data()), std::string("\5\0\0\0\2\0\0\0id\2\0\0\0\7\0\0\0\x08\0\0\0", 22));
}

TEST(QNSerializer, TruncatedInputKeepsTheRemainingMembers) {
    CDataStream in(arrayOf(kSampleBytes.substr(0, 9)));
    Sample back;
    back.id = "old";
    back.values = {1};
    EXPECT_FALSE(base::archive::fromDataStream(back, in));
    EXPECT_EQ(in.status(), CDataStream::ReadPastEnd);
    EXPECT_EQ(back.number, 5);
    EXPECT_EQ(back.id, "");
    EXPECT_EQ(back.values, (std::vector<unsigned int>{1}));

    CDataStream failed(arrayOf(kSampleBytes));
    failed.setStatus(CDataStream::ReadPastEnd);
    Sample untouched;
    untouched.number = 42;
    EXPECT_FALSE(base::archive::fromDataStream(untouched, failed));
    EXPECT_EQ(untouched.number, 42);
    EXPECT_EQ(failed.pos(), 0);
}

TEST(QNSerializer, ContainerForms) {
    struct Case {
        const char* name;
        CByteArray bytes;
        std::string expect;
    };
    const std::map<std::string, int> letters{{"b", 1}, {"a", 2}};
    const std::map<std::string, CByteArray> files{{"y", CByteArray("Y")}, {"x", CByteArray()}};
    const Case cases[] = {
        {"empty vector", base::archive::toByteArray(std::vector<int>()), std::string(4, '\0')},
        {"empty string", base::archive::toByteArray(std::string()), std::string(4, '\0')},
        {"empty map", base::archive::toByteArray(std::map<int, int>()), std::string(4, '\0')},
        {"map keys ascending", base::archive::toByteArray(letters),
         std::string("\0\0\0\2"
                     "\0\0\0\1a\0\0\0\2"
                     "\0\0\0\1b\0\0\0\1",
                     22)},
        {"map of byte arrays", base::archive::toByteArray(files),
         std::string("\0\0\0\2"
                     "\0\0\0\1x\0\0\0\0"
                     "\0\0\0\1y\0\0\0\1Y",
                     23)},
        {"pair", base::archive::toByteArray(std::make_pair(static_cast<unsigned short>(1), 2LL)),
         std::string("\0\1\0\0\0\0\0\0\0\2", 10)},
        {"vector of strings", base::archive::toByteArray(std::vector<std::string>{"a", ""}),
         std::string("\0\0\0\2\0\0\0\1a\0\0\0\0", 13)},
        {"enum 256", base::archive::toByteArray(WithEnum{static_cast<Wide>(256)}),
         std::string("\0\0\1\0", 4)},
    };
    for (const auto& c : cases) EXPECT_EQ(bytesOf(c.bytes), c.expect) << c.name;
}

TEST(QNSerializer, DecodingAppendsToVectorsAndKeepsExistingMapEntries) {
    std::vector<int> v{9};
    CDataStream vin(base::archive::toByteArray(std::vector<int>{1, 2}));
    EXPECT_TRUE(base::archive::fromDataStream(v, vin));
    EXPECT_EQ(v, (std::vector<int>{9, 1, 2}));

    std::map<std::string, int> m{{"a", 100}};
    CDataStream min(base::archive::toByteArray(std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    EXPECT_TRUE(base::archive::fromDataStream(m, min));
    EXPECT_EQ(m, (std::map<std::string, int>{{"a", 100}, {"b", 2}}));

    // Two entries with the same key on the wire: the first stays.
    const std::string dup("\0\0\0\2\0\0\0\1k\0\0\0\1\0\0\0\1k\0\0\0\2", 22);
    std::map<std::string, int> d;
    CDataStream din(arrayOf(dup));
    EXPECT_TRUE(base::archive::fromDataStream(d, din));
    EXPECT_EQ(d, (std::map<std::string, int>{{"k", 1}}));
}

TEST(QNSerializer, CountsBeyondTheDataEndInReadPastEnd) {
    // Count FF FF FF FF, then two ints: both appended, then the failed third.
    CDataStream in(arrayOf(std::string("\xFF\xFF\xFF\xFF\0\0\0\1\0\0\0\2", 12)));
    std::vector<int> v;
    EXPECT_FALSE(base::archive::fromDataStream(v, in));
    EXPECT_EQ(in.status(), CDataStream::ReadPastEnd);
    EXPECT_EQ(v, (std::vector<int>{1, 2, 0}));

    // A map of byte arrays whose second entry is missing: its key reads
    // empty and its value is not read.
    CDataStream min(arrayOf(std::string("\0\0\0\2\0\0\0\1k\0\0\0\1V", 14)));
    std::map<std::string, CByteArray> m;
    EXPECT_FALSE(base::archive::fromDataStream(m, min));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(bytesOf(m["k"]), "V");
    EXPECT_TRUE(m[""].isNull());

    CDataStream huge(arrayOf(std::string("\0\0\0\1\xFF\xFF\xFF\xFF", 8)));
    std::vector<std::string> strings;
    EXPECT_FALSE(base::archive::fromDataStream(strings, huge));
    EXPECT_EQ(strings, (std::vector<std::string>{""}));
}

TEST(QNSerializer, EnumerationsAndTheirRange) {
    WithEnum e;
    CDataStream in(arrayOf(std::string("\0\0\1\0", 4)));
    EXPECT_TRUE(base::archive::fromDataStream(e, in));
    EXPECT_EQ(static_cast<int>(e.e), 256);

    struct Case {
        std::string bytes;
        bool ok;
        Colour colour;
        CDataStream::Status status;
    };
    const Case cases[] = {
        {std::string("\0\0\0\2\0\0\0\x09", 8), true, Blue, CDataStream::Ok},
        {std::string("\0\0\0\3\0\0\0\x09", 8), false, Green, CDataStream::ReadCorruptData},
        {std::string("\xFF\xFF\xFF\xFF\0\0\0\x09", 8), false, Green, CDataStream::ReadCorruptData},
    };
    for (const auto& c : cases) {
        WithRangedEnum r;
        r.c = Green;
        CDataStream s(arrayOf(c.bytes));
        EXPECT_EQ(base::archive::fromDataStream(r, s), c.ok);
        EXPECT_EQ(r.c, c.colour);
        EXPECT_EQ(s.status(), c.status);
        EXPECT_EQ(r.after, c.ok ? 9 : 0);
    }
}

TEST(QNSerializer, ControlMessageRecordsRoundTrip) {
    aub::TaskInfo t;
    t.address = 0x7F000001;
    t.processId = 4242;
    t.clientType = aub::CT_Server;
    t.messageMainType = aub::MT_Status;
    t.messageSubType = 12;
    t.version.major = 1;
    t.version.minor = 2;
    t.version.patch = 3;
    t.taskName = "任务一";
    t.files = {{"design.xml", CByteArray("<x/>")}, {"a.bin", CByteArray("\0\1", 2)}};
    t.rounds = {-1, 1LL << 40};

    const CByteArray header = base::archive::toByteArray(static_cast<const aub::MessageHeader&>(t));
    EXPECT_EQ(bytesOf(header), std::string("\x7F\0\0\1\0\0\x10\x92\0\0\0\1\0\0\0\7\0\0\0\x0C"
                                           "\0\0\0\1\0\0\0\2\0\0\0\3",
                                           32));

    const CByteArray bytes = base::archive::toByteArray(t);
    EXPECT_EQ(bytesOf(bytes).substr(0, 32), bytesOf(header));

    aub::TaskInfo back;
    CDataStream in(bytes);
    EXPECT_TRUE(base::archive::fromDataStream(back, in));
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(back.address, t.address);
    EXPECT_EQ(back.processId, 4242);
    EXPECT_EQ(back.clientType, aub::CT_Server);
    EXPECT_EQ(back.messageMainType, aub::MT_Status);
    EXPECT_EQ(back.messageSubType, 12);
    EXPECT_EQ(back.version.patch, 3);
    EXPECT_EQ(back.taskName, "任务一");
    EXPECT_EQ(back.files, t.files);
    EXPECT_EQ(back.rounds, t.rounds);

    long long interval = 0;
    CDataStream lin(base::archive::toByteArray(5000LL));
    EXPECT_TRUE(base::archive::fromDataStream(interval, lin));
    EXPECT_EQ(interval, 5000);
}

}  // namespace

namespace {

TEST(QNSerializerDeathTest, InputNodeNeedsAStream) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(base::serialization::IDataStreamNode node(nullptr),
                 "Assertion failure in IDataStreamNode: \"stream is nullptr\"");
}

}  // namespace
