// Serializer and deserializer objects through the C interface: the exact
// bytes in both byte orders, size mismatches, short reads that stick, and
// declared lengths that the data cannot hold.
#include <gtest/gtest.h>

#include <stdio.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/Serializer.h"
#include "OMKKernel/Utils.h"

namespace {

typedef std::vector<unsigned char> Bytes;

Bytes bytesOf(const OMKSerializer* s)
{
    const base::CByteArray a = s->constData();
    return Bytes(a.constData(), a.constData() + a.size());
}

struct Serializer {
    explicit Serializer(bool littleEndian) : s(omkSerializerCreate(0, littleEndian ? 1 : 0)) {}
    ~Serializer() { omkSerializerDestroy(s); }
    OMKSerializer* s;
};

struct Deserializer {
    Deserializer(const Bytes& b, bool littleEndian)
        : bytes(b), d(omkDeserializerCreate(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()),
                                            littleEndian ? 1 : 0))
    {
    }
    ~Deserializer() { omkDeserializerDestroy(d); }
    Bytes bytes;
    OMKDeserializer* d;
};

const uint8_t* u8(const void* p)
{
    return static_cast<const uint8_t*>(p);
}

TEST(KernelSerializer, ValidTypeSizesArePowersOfTwoUpToEight)
{
    for (uint32_t n = 0; n <= 17; ++n)
        EXPECT_EQ(n == 1 || n == 2 || n == 4 || n == 8, utils::isValidTypeSize(n)) << n;
    EXPECT_FALSE(utils::isValidTypeSize(0xFFFFFFFFu));
    EXPECT_FALSE(utils::isValidTypeSize(0x80000000u));
}

TEST(KernelSerializer, WritesTheExactBytes)
{
    const uint32_t word = 0x01020304;
    const uint16_t shorts[3] = {0x0102, 0x0304, 0x0506};
    const std::string text = "xy";
    struct Case {
        const char* what;
        bool littleEndian;
        int (*put)(OMKSerializer*);
        int result;
        Bytes bytes;
    };
    static const uint32_t* w = &word;
    static const uint16_t* sh = shorts;
    static const std::string* tx = &text;
    const Case cases[] = {
        {"4 bytes big-endian", false, [](OMKSerializer* s) { return omkSerializerPutUntype(s, u8(w), 4); }, 0,
         {1, 2, 3, 4}},
        {"4 bytes little-endian", true, [](OMKSerializer* s) { return omkSerializerPutUntype(s, u8(w), 4); }, 0,
         {4, 3, 2, 1}},
        {"one byte", false, [](OMKSerializer* s) { return omkSerializerPutUntype(s, u8(w), 1); }, 0, {4}},
        {"length 3", false, [](OMKSerializer* s) { return omkSerializerPutUntype(s, u8(w), 3); }, 3, {}},
        {"length 0", false, [](OMKSerializer* s) { return omkSerializerPutUntype(s, u8(w), 0); }, 3, {}},
        {"null value", false, [](OMKSerializer* s) { return omkSerializerPutUntype(s, nullptr, 4); }, 3, {}},
        {"text abc", false, [](OMKSerializer* s) { return omkSerializerPutString(s, "abc", 3); }, 0,
         {0, 0, 0, 3, 'a', 'b', 'c'}},
        {"text abc little-endian", true, [](OMKSerializer* s) { return omkSerializerPutString(s, "abc", 3); }, 0,
         {3, 0, 0, 0, 'a', 'b', 'c'}},
        {"null text", false, [](OMKSerializer* s) { return omkSerializerPutString(s, nullptr, 3); }, 0, {0, 0, 0, 0}},
        {"string object", false, [](OMKSerializer* s) { return omkSerializerPutStdString(s, tx); }, 0,
         {0, 0, 0, 2, 'x', 'y'}},
        {"null string object", false, [](OMKSerializer* s) { return omkSerializerPutStdString(s, nullptr); }, 0,
         {0, 0, 0, 0}},
        {"three 2-byte values", false,
         [](OMKSerializer* s) { return omkSerializerPutUntypeArray(s, u8(sh), 3, 2); }, 0,
         {0, 0, 0, 3, 1, 2, 3, 4, 5, 6}},
        {"three 2-byte values little-endian", true,
         [](OMKSerializer* s) { return omkSerializerPutUntypeArray(s, u8(sh), 3, 2); }, 0,
         {3, 0, 0, 0, 2, 1, 4, 3, 6, 5}},
        {"a block of bytes", false, [](OMKSerializer* s) { return omkSerializerPutUntypeArray(s, u8("abc"), 3, 1); },
         0, {0, 0, 0, 3, 'a', 'b', 'c'}},
        {"empty array", false, [](OMKSerializer* s) { return omkSerializerPutUntypeArray(s, u8(sh), 0, 2); }, 3, {}},
        {"array of 3-byte values", false,
         [](OMKSerializer* s) { return omkSerializerPutUntypeArray(s, u8(sh), 1, 3); }, 3, {}},
        {"null array", false, [](OMKSerializer* s) { return omkSerializerPutUntypeArray(s, nullptr, 1, 2); }, 3, {}},
    };
    for (const Case& c : cases) {
        Serializer s(c.littleEndian);
        ASSERT_NE(nullptr, s.s);
        EXPECT_EQ(c.result, c.put(s.s)) << c.what;
        EXPECT_EQ(c.bytes, bytesOf(s.s)) << c.what;
    }
}

TEST(KernelSerializer, NullSerializerIsABadParameter)
{
    const int v = 1;
    const std::string t;
    EXPECT_EQ(3, omkSerializerPutString(nullptr, "a", 1));
    EXPECT_EQ(3, omkSerializerPutStdString(nullptr, &t));
    EXPECT_EQ(3, omkSerializerPutUntype(nullptr, u8(&v), 4));
    EXPECT_EQ(3, omkSerializerPutUntypeArray(nullptr, u8(&v), 1, 4));
    omkSerializerDestroy(nullptr);
}

TEST(KernelSerializer, AnArrayBeyondTheStreamFailsWithoutWriting)
{
    Serializer s(false);
    const uint64_t v = 0;
    EXPECT_EQ(1, omkSerializerPutUntypeArray(s.s, u8(&v), 0x40000000u, 8));
    EXPECT_TRUE(bytesOf(s.s).empty());
    // The failure sticks.
    EXPECT_EQ(1, omkSerializerPutString(s.s, "a", 1));
}

TEST(KernelDeserializer, ReadsBackInBothByteOrders)
{
    for (bool little : {false, true}) {
        Serializer s(little);
        const uint64_t big = 0x0102030405060708ull;
        const int16_t values[3] = {-1, 2, -3};
        const std::string text = "hello";
        ASSERT_EQ(0, omkSerializerPutUntype(s.s, u8(&big), 8));
        ASSERT_EQ(0, omkSerializerPutUntypeArray(s.s, u8(values), 3, 2));
        ASSERT_EQ(0, omkSerializerPutStdString(s.s, &text));
        ASSERT_EQ(0, omkSerializerPutString(s.s, "abc", 3));
        Deserializer d(bytesOf(s.s), little);
        uint64_t big2 = 0;
        int16_t values2[3] = {};
        std::string text2;
        char buffer[8];
        uint32_t size = sizeof(buffer);
        EXPECT_EQ(0, omkDeserializerGetUntype(d.d, reinterpret_cast<uint8_t*>(&big2), 8));
        EXPECT_EQ(big, big2);
        EXPECT_EQ(0, omkDeserializerGetUntypeArray(d.d, reinterpret_cast<uint8_t*>(values2), 3, 2));
        EXPECT_EQ(0, memcmp(values, values2, sizeof(values)));
        EXPECT_EQ(0, omkDeserializerGetStdString(d.d, &text2));
        EXPECT_EQ(text, text2);
        EXPECT_EQ(0, omkDeserializerGetString(d.d, buffer, &size));
        EXPECT_EQ(4u, size);
        EXPECT_STREQ("abc", buffer);
        EXPECT_EQ(1, omkDeserializerGetUntype(d.d, reinterpret_cast<uint8_t*>(&big2), 1));
    }
}

// The results and what the next read finds, on a stream written big-endian.
TEST(KernelDeserializer, EdgeCases)
{
    Serializer s(false);
    const uint16_t three[3] = {1, 2, 3};
    const uint32_t after = 0xA1B2C3D4;
    ASSERT_EQ(0, omkSerializerPutString(s.s, "abc", 3));
    ASSERT_EQ(0, omkSerializerPutUntypeArray(s.s, u8(three), 3, 2));
    ASSERT_EQ(0, omkSerializerPutUntype(s.s, u8(&after), 4));
    const Bytes bytes = bytesOf(s.s);

    {  // A 3-byte buffer for "abc": 5, size 4, no terminator; the next read starts after it.
        Deserializer d(bytes, false);
        char buffer[4] = {'x', 'x', 'x', 'Z'};
        uint32_t size = 3;
        EXPECT_EQ(5, omkDeserializerGetString(d.d, buffer, &size));
        EXPECT_EQ(4u, size);
        EXPECT_EQ(0, memcmp(buffer, "abcZ", 4));
        uint16_t values[3] = {};
        EXPECT_EQ(0, omkDeserializerGetUntypeArray(d.d, reinterpret_cast<uint8_t*>(values), 3, 2));
        EXPECT_EQ(3, values[2]);
    }
    {  // A null buffer reports the size and skips the text; a larger one is zero-padded.
        Deserializer d(bytes, false);
        uint32_t size = 0;
        EXPECT_EQ(5, omkDeserializerGetString(d.d, nullptr, &size));
        EXPECT_EQ(4u, size);
        // An array count of 3 read as 2: 5, the count consumed.
        uint16_t values[2] = {};
        EXPECT_EQ(5, omkDeserializerGetUntypeArray(d.d, reinterpret_cast<uint8_t*>(values), 2, 2));
        uint16_t first = 0;
        EXPECT_EQ(0, omkDeserializerGetUntype(d.d, reinterpret_cast<uint8_t*>(&first), 2));
        EXPECT_EQ(1, first);
    }
    {  // A null array pointer skips the whole array.
        Deserializer d(bytes, false);
        char buffer[6];
        memset(buffer, 'x', sizeof(buffer));
        uint32_t size = sizeof(buffer);
        EXPECT_EQ(0, omkDeserializerGetString(d.d, buffer, &size));
        EXPECT_EQ(0, memcmp(buffer, "abc\0\0\0", 6));
        EXPECT_EQ(0, omkDeserializerGetUntypeArray(d.d, nullptr, 3, 2));
        uint32_t value = 0;
        EXPECT_EQ(0, omkDeserializerGetUntype(d.d, reinterpret_cast<uint8_t*>(&value), 4));
        EXPECT_EQ(after, value);
    }
    {  // A null length still consumes the string.
        Deserializer d(bytes, false);
        EXPECT_EQ(3, omkDeserializerGetString(d.d, nullptr, nullptr));
        EXPECT_EQ(0, omkDeserializerGetUntypeArray(d.d, nullptr, 3, 2));
        EXPECT_EQ(0, omkDeserializerGetUntype(d.d, nullptr, 4));
        EXPECT_EQ(1, omkDeserializerGetUntype(d.d, nullptr, 1));
    }
}

TEST(KernelDeserializer, ArgumentChecks)
{
    const Bytes bytes(16, 0);
    Deserializer d(bytes, false);
    uint8_t v[8];
    uint32_t size = 8;
    std::string t;
    EXPECT_EQ(3, omkDeserializerGetString(nullptr, nullptr, &size));
    EXPECT_EQ(3, omkDeserializerGetStdString(nullptr, &t));
    EXPECT_EQ(3, omkDeserializerGetUntype(nullptr, v, 4));
    EXPECT_EQ(3, omkDeserializerGetUntypeArray(nullptr, v, 1, 4));
    EXPECT_EQ(3, omkDeserializerGetUntype(d.d, v, 3));
    EXPECT_EQ(3, omkDeserializerGetUntype(d.d, v, 16));
    EXPECT_EQ(3, omkDeserializerGetUntypeArray(d.d, v, 0, 4));
    EXPECT_EQ(3, omkDeserializerGetUntypeArray(d.d, v, 1, 6));
    // Nothing was consumed by the refused calls.
    EXPECT_EQ(0, d.d->pos());
    omkDeserializerDestroy(nullptr);
}

TEST(KernelDeserializer, AShortReadSticks)
{
    const Bytes four = {1, 2, 3, 4};
    Deserializer d(four, false);
    uint64_t v = 0;
    EXPECT_EQ(1, omkDeserializerGetUntype(d.d, reinterpret_cast<uint8_t*>(&v), 8));
    uint8_t b = 0;
    uint32_t size = 4;
    char text[4];
    std::string s;
    EXPECT_EQ(1, omkDeserializerGetUntype(d.d, &b, 1));
    EXPECT_EQ(1, omkDeserializerGetUntype(d.d, nullptr, 1));
    EXPECT_EQ(1, omkDeserializerGetString(d.d, text, &size));
    EXPECT_EQ(1, omkDeserializerGetStdString(d.d, &s));
    EXPECT_EQ(1, omkDeserializerGetUntypeArray(d.d, &b, 1, 1));
    EXPECT_EQ(1, omkDeserializerGetUntypeArray(d.d, nullptr, 1, 1));
}

TEST(KernelDeserializer, NullOrEmptyBufferGivesAnEmptyStream)
{
    uint8_t b = 0;
    OMKDeserializer* d = omkDeserializerCreate(nullptr, 100, 0);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(1, omkDeserializerGetUntype(d, &b, 1));
    omkDeserializerDestroy(d);
    d = omkDeserializerCreate("x", 0, 0);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(1, omkDeserializerGetUntype(d, &b, 1));
    omkDeserializerDestroy(d);
}

// Peak resident memory of the process, from the kernel's own count.
long peakResidentKiB()
{
    FILE* f = fopen("/proc/self/status", "r");
    if (f == nullptr)
        return -1;
    char line[256];
    long kib = -1;
    while (fgets(line, sizeof(line), f) != nullptr) {
        if (sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    }
    fclose(f);
    return kib;
}

// A declared length of 0xFFFFFFF0 over 10 bytes: a failure, nothing sized.
TEST(KernelDeserializer, ALengthBeyondTheDataAllocatesNothing)
{
    const Bytes lying = {0xFF, 0xFF, 0xFF, 0xF0, 'a', 'b', 'c', 'd', 'e', 'f'};
    const long before = peakResidentKiB();
    ASSERT_GT(before, 0);
    {
        Deserializer d(lying, false);
        std::string s = "kept";
        EXPECT_EQ(1, omkDeserializerGetStdString(d.d, &s));
        EXPECT_TRUE(s.empty());
    }
    {
        Deserializer d(lying, false);
        std::vector<char> buffer(16, 'x');
        uint32_t size = uint32_t(buffer.size());
        EXPECT_EQ(1, omkDeserializerGetString(d.d, buffer.data(), &size));
        EXPECT_EQ(1u, size);
        EXPECT_EQ(std::vector<char>(16, 0), buffer);
    }
    {
        Deserializer d(lying, false);
        uint32_t size = 0;
        EXPECT_EQ(1, omkDeserializerGetString(d.d, nullptr, &size));
    }
    {
        Deserializer d(lying, false);
        uint8_t one = 0;
        EXPECT_EQ(5, omkDeserializerGetUntypeArray(d.d, &one, 1, 1));
    }
    {
        Deserializer d(lying, false);
        EXPECT_EQ(1, omkDeserializerGetUntypeArray(d.d, nullptr, 0xFFFFFFF0u, 8));
    }
    {
        // The declared count matches the caller's, but not the bytes there.
        Deserializer d(lying, false);
        std::vector<uint8_t> big(16);
        EXPECT_EQ(1, omkDeserializerGetUntypeArray(d.d, big.data(), 0xFFFFFFF0u, 1));
    }
    EXPECT_LT(peakResidentKiB() - before, 1024);
}

TEST(KernelDeserializer, PlacementModeDestroysItsStringsAndFreesNoMemory)
{
    Serializer s(true);
    const std::string long1(100, 'a');
    const std::string long2(200, 'b');
    ASSERT_EQ(0, omkSerializerPutStdString(s.s, &long1));
    ASSERT_EQ(0, omkSerializerPutStdString(s.s, &long2));
    const Bytes bytes = bytesOf(s.s);
    // Raw memory, as a model's sample buffer: never constructed by the caller.
    alignas(std::string) unsigned char raw[2][sizeof(std::string)];
    {
        _OMKDeserializer d(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()), true, true);
        EXPECT_EQ(0, omkDeserializerGetStdString(&d, reinterpret_cast<std::string*>(raw[0])));
        EXPECT_EQ(0, omkDeserializerGetStdString(&d, reinterpret_cast<std::string*>(raw[1])));
        ASSERT_EQ(2u, d.objects.size());
        EXPECT_EQ(long1, *d.objects[0]);
        EXPECT_EQ(long2, *d.objects[1]);
        EXPECT_EQ(reinterpret_cast<std::string*>(raw[0]), d.objects[0]);
    }
    // The texts' heap blocks were released by the destructors (AddressSanitizer
    // reports a leak otherwise); the caller's buffer, on the stack, is still
    // usable and a string can be built in it again.
    std::string* again = new (raw[0]) std::string("again");
    EXPECT_EQ("again", *again);
    again->~basic_string();

    _OMKDeserializer d(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()), true, true);
    EXPECT_EQ(0, omkDeserializerGetStdString(&d, reinterpret_cast<std::string*>(raw[1])));
    d.release();
    EXPECT_TRUE(d.objects.empty());
}

TEST(KernelDeserializer, ReadsASharedByteArray)
{
    Serializer s(false);
    const uint32_t v = 7;
    ASSERT_EQ(0, omkSerializerPutUntype(s.s, u8(&v), 4));
    _OMKDeserializer d(s.s->constData(), false, false);
    uint32_t back = 0;
    EXPECT_EQ(0, omkDeserializerGetUntype(&d, reinterpret_cast<uint8_t*>(&back), 4));
    EXPECT_EQ(7u, back);
}

}  // namespace
