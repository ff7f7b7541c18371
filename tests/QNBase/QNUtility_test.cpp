/*
 * Checks the hash, byte-order, string and container helpers, then the bounded C-string functions,
 * mostly against fixed expected values. The bounded functions take the full buffer size,
 * terminator included, and several cases sit exactly on that limit or one past it. Calls that
 * break a buffer contract go through EXPECT_CONTRACT_ERROR, whose meaning depends on NDEBUG.
 */
#include "QNBase/QNUtility.h"
#include "QNBase/linux/std_lib_ext1.h"

#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <sstream>
#include <string>
#include <vector>

// Broken buffer contracts stop the process where assertions are on and
// return the error result otherwise.
#ifdef NDEBUG
#define EXPECT_CONTRACT_ERROR(expr, result) EXPECT_EQ((expr), (result))
#else
// The expression runs in a child process, so its writes never reach the buffers of the test
// itself. The empty pattern accepts any output, and result is unused in this form.
#define EXPECT_CONTRACT_ERROR(expr, result) EXPECT_DEATH((void)(expr), "")
#endif

TEST(QNUtility, Fnv1a64Vectors)
{
    struct Case { const char* text; uint64_t hash; };
    const Case cases[] = {
        {"", 0xcbf29ce484222325ULL},
        {"a", 0xaf63dc4c8601ec8cULL},
        {"foobar", 0x85944171f73967e8ULL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<uint64_t>(base::qnHash64(reinterpret_cast<const uint8_t*>(c.text),
                                                       strlen(c.text))),
                  c.hash)
            << c.text;
    // A null pointer is accepted with length 0. The expected value is the empty-text hash
    // 0xcbf29ce484222325 read as a signed number.
    EXPECT_EQ(base::qnHash64(nullptr, 0), -3750763034362895579LL);
}

TEST(QNUtility, KeysAndByteOrder)
{
    EXPECT_EQ(base::qnMakeKey(1, 2), 0x0000000100000002ULL);
    EXPECT_EQ(base::qnGetHighPart(0x1122334455667788ULL), 0x11223344u);
    EXPECT_EQ(base::qnGetLowPart(0x1122334455667788ULL), 0x55667788u);
    EXPECT_EQ(base::qnByteSwap<unsigned short>(0x1234), 0x3412);
    EXPECT_EQ(base::qnByteSwap<short>(static_cast<short>(0x80ff)), static_cast<short>(0xff80));
    EXPECT_EQ(base::qnByteSwap<unsigned int>(0x11223344u), 0x44332211u);
    EXPECT_EQ(base::qnByteSwap<int>(1), 0x01000000);
    EXPECT_EQ(base::qnByteSwap<unsigned long long>(0x0102030405060708ULL), 0x0807060504030201ULL);
    EXPECT_EQ(base::qnByteSwap<long long>(-1LL), -1LL);
    const unsigned char wire[] = {0xff, 0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(base::qnFromBigEndian<unsigned int>(wire + 1), 0x12345678u);  // unaligned
    // The value overload swaps the bytes, which is the right expectation on a little-endian host.
    EXPECT_EQ(base::qnFromBigEndian<unsigned int>(0x78563412u), 0x12345678u);
    const unsigned int be = base::qnToBigEndian<unsigned int>(0x12345678u);
    // Compares the bytes in memory, 12 34 56 78, so the check does not depend on how the host
    // reads an integer.
    EXPECT_EQ(memcmp(&be, wire + 1, 4), 0);
}

TEST(QNUtility, StringShaping)
{
    // Only ASCII letters change; the byte 0xE4 passes through as it is.
    EXPECT_EQ(base::to_upper("abC1\xE4z"), "ABC1\xE4Z");
    EXPECT_EQ(base::to_lower("ABc1Z"), "abc1z");
    std::string s = " \tx ";
    base::trim_left(s);
    EXPECT_EQ(s, "x ");
    s = " \tx ";
    base::trim_right(s);
    EXPECT_EQ(s, " \tx");
    s = " \n\t ";
    base::trim_left(s);
    EXPECT_EQ(s, "");
    struct Case { const char* a; const char* b; bool same; };
    for (const auto& c : {Case{"HeLLo", "hello", true}, Case{"hello", "hell", false},
                          Case{"", "", true}, Case{"a1", "a2", false}})
        EXPECT_EQ(base::compare_ignore_case(c.a, c.b), c.same) << c.a << "/" << c.b;
    EXPECT_EQ(base::to_string<long long>(-9000000000LL), "-9000000000");
    EXPECT_EQ(base::to_string(42u), "42");
}

namespace {
// Keeps a net count of constructions minus destructions. The destructor is virtual because
// ContainerHelpers deletes a Derived through a Counted pointer.
struct Counted {
    static int alive;
    Counted() { ++alive; }
    virtual ~Counted() { --alive; }
};
int Counted::alive = 0;
// Destroying one lowers alive twice, here and in the base, while constructing it raises alive
// once. That imbalance reveals whether this destructor ran.
struct Derived : Counted {
    ~Derived() override { --alive; }
};

// For 0x0201 the low byte 1 is printed first and then the next byte 2, giving "1.2".
std::ostream& dotted(std::ostream& os, unsigned int v)
{
    return os << (v & 0xff) << '.' << ((v >> 8) & 0xff);
}
}  // namespace

TEST(QNUtility, ContainerHelpers)
{
    std::vector<Counted*> v{new Counted, nullptr, new Derived};
    EXPECT_EQ(Counted::alive, 2);
    // The null entry must do no harm. The count goes from 2 down by 1 for the Counted and by 2 for
    // the Derived, to -1; a result of 0 would mean only base destructors ran.
    base::qnDeleteAll(v);
    EXPECT_EQ(Counted::alive, -1);  // Derived's own destructor ran too
    EXPECT_EQ(v.size(), 3u);        // left to the caller to empty
    // The count is static, so the imbalance would otherwise outlast this test.
    Counted::alive = 0;

    std::list<int> l{1, 2, 3, 2, 4};
    // The result points at the element inside the list, so it has to be used before that element
    // is removed.
    int* found = base::find_if(l, [](int x) { return x > 2; });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, 3);
    EXPECT_EQ(base::find_if(l, [](int x) { return x > 9; }), nullptr);
    // Removes every match, not just the first: both 2s go.
    base::remove(l, 2);
    EXPECT_EQ(l, (std::list<int>{1, 3, 4}));

    EXPECT_TRUE(base::isPathSeperator('/'));
#ifdef _WIN32
    EXPECT_TRUE(base::isPathSeperator('\\'));
#else
    EXPECT_FALSE(base::isPathSeperator('\\'));
#endif

    std::ostringstream os;
    os << "at " << base::IOManipHelper<unsigned int>{dotted, 0x0201u} << "!";
    EXPECT_EQ(os.str(), "at 1.2!");
}

TEST(QNStdLibExt, BoundedCopyAndConcatenation)
{
    char buf[6];
    EXPECT_EQ(base::qn_strcpy_s(buf, 4, "abc"), 0);
    EXPECT_STREQ(buf, "abc");
    // An exact fit: 3 characters, 2 more and the terminator fill all 6 bytes.
    EXPECT_EQ(base::qn_strcat_s(buf, 6, "de"), 0);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(base::qn_strcpy_s(buf, sizeof(buf), ""), 0);
    EXPECT_STREQ(buf, "");
    char word[] = "hello";
    EXPECT_EQ(base::qn_strset_s(word, sizeof(word), '*'), 0);
    EXPECT_STREQ(word, "*****");
}

TEST(QNStdLibExtDeathTest, BrokenBufferContracts)
{
    // This style starts the test program afresh for each death check instead of continuing in a
    // bare fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char buf[6] = "abc";
    EXPECT_CONTRACT_ERROR(base::qn_strcpy_s(buf, 4, "abcd"), -1);
#ifdef NDEBUG
    EXPECT_STREQ(buf, "");
#endif
    // Refilled because the failed copy above leaves buf empty where assertions are off.
    base::qn_strcpy_s(buf, 6, "abc");
    // The joined text needs 3 + 2 + 1 = 6 bytes and the stated size is 5.
    EXPECT_CONTRACT_ERROR(base::qn_strcat_s(buf, 5, "de"), -1);
    EXPECT_CONTRACT_ERROR(base::qn_strcpy_s(nullptr, 4, "a"), -1);
    EXPECT_CONTRACT_ERROR(base::qn_strcpy_s(buf, 4, nullptr), -1);
    // There is no terminator within the stated size, so the function has to stop at the bound.
    char unterminated[3] = {'x', 'y', 'z'};
    EXPECT_CONTRACT_ERROR(base::qn_strset_s(unterminated, 3, 'a'), -1);
    char small[2];
    EXPECT_CONTRACT_ERROR(base::qn_memcpy_s(small, 2, "abc", 3), -1);
    char* ctx = nullptr;
    // A null string asks to continue, but ctx holds no position to continue from.
    EXPECT_CONTRACT_ERROR(base::qn_strtok_s(nullptr, ",", &ctx), nullptr);
    char tiny[4];
    EXPECT_CONTRACT_ERROR(base::qn_sprintf_s(tiny, "%s", "abcd"), 4);
}

TEST(QNStdLibExt, MemcpyAndSprintf)
{
    EXPECT_EQ(base::qn_memcpy_s(nullptr, 0, nullptr, 0), 0);
    // Filled with ones so that the terminator found below must come from the copy, whose 3 bytes
    // include the one ending "ab".
    char dst[4] = {1, 1, 1, 1};
    EXPECT_EQ(base::qn_memcpy_s(dst, 4, "ab", 3), 0);
    EXPECT_STREQ(dst, "ab");
    char text[28];
    // The count is 1 underscore plus 16 padded digits, without the terminator.
    EXPECT_EQ(base::qn_sprintf_s(text, "_%016llx", 0x1234ULL), 17);
    EXPECT_STREQ(text, "_0000000000001234");
}

TEST(QNStdLibExt, Tokenizer)
{
    // A writable array, as the tokenizer ends each token by writing into the text.
    char text[] = "  a,,b ;";
    char* ctx = nullptr;
    char* t1 = base::qn_strtok_s(text, " ,;", &ctx);
    ASSERT_NE(t1, nullptr);
    EXPECT_STREQ(t1, "a");
    // The two commas in a row count as one separator, so no empty token appears between "a" and
    // "b".
    char* t2 = base::qn_strtok_s(nullptr, " ,;", &ctx);
    ASSERT_NE(t2, nullptr);
    EXPECT_STREQ(t2, "b");
    EXPECT_EQ(base::qn_strtok_s(nullptr, " ,;", &ctx), nullptr);
    // Asking again after the end must keep giving null.
    EXPECT_EQ(base::qn_strtok_s(nullptr, " ,;", &ctx), nullptr);
    char only[] = ",,,";
    ctx = nullptr;
    EXPECT_EQ(base::qn_strtok_s(only, ",", &ctx), nullptr);
}

TEST(QNStdLibExt, IntegerText)
{
    // Bases outside 2 to 36 give an empty text. A negative value gets a minus sign in other bases
    // too, so -255 in base 16 is "-ff". 255 in base 36 is 7*36 + 3, hence "73".
    struct Case { int value; int base; const char* expected; };
    const Case cases[] = {
        {INT_MIN, 2, "-10000000000000000000000000000000"},
        {255, 36, "73"},
        {5, 1, ""},
        {5, 37, ""},
        {-255, 16, "-ff"},
        {0, 10, "0"},
        {INT_MAX, 10, "2147483647"},
        {INT_MIN, 10, "-2147483648"},
        {35, 36, "z"},
    };
    for (const auto& c : cases) {
        // The longest result is INT_MIN in base 2: a sign, 32 digits and the terminator make 34.
        char buf[34];
        EXPECT_EQ(base::qn_itoa(c.value, buf, c.base), buf);
        EXPECT_STREQ(buf, c.expected) << c.value << " base " << c.base;
    }
}
