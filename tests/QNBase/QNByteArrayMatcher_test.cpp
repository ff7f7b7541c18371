/*
 * Checks substring search over raw bytes: a matcher object that keeps its pattern between
 * searches, and the free functions that search forwards, backwards or with a prepared skip table.
 * Expected positions come from small tables or, for generated text, from std::string::find as an
 * independent reference. Results are offsets from the start of the text, with -1 for no match. The
 * meaning of a negative start differs between the entry points, and the tests pin each one down
 * separately.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "QNBase/QNByteArrayMatcher.h"

using base::CByteArray;
using base::CByteArrayMatcher;

namespace {

CByteArray bytes(const std::string& s) { return CByteArray(s.data(), int(s.size())); }

// The start is cast to size_t, so it must not be negative; a start past the end gives -1.
int naiveFind(const std::string& hay, const std::string& needle, int from) {
    size_t r = hay.find(needle, size_t(from));
    return r == std::string::npos ? -1 : int(r);
}

}  // namespace

TEST(ByteArrayMatcher, DefaultMatcherFindsTheEmptyPattern) {
    CByteArrayMatcher m;
    const CByteArray a("abc");
    EXPECT_EQ(m.IndexIn(a, 0), 0);
    // An empty pattern matches at every start up to and including the size, so 3 is valid in "abc"
    // and 4 is not.
    EXPECT_EQ(m.IndexIn(a, 3), 3);
    EXPECT_EQ(m.IndexIn(a, 4), -1);
    EXPECT_EQ(m.IndexIn(CByteArray(), 0), 0);
}

TEST(ByteArrayMatcher, IndexInCases) {
    // The matcher treats a negative start as 0. Counting from the end instead, -5 in "hello world"
    // would start at 6 and find the "o" at 7 rather than at 4.
    struct Case {
        const char* hay;
        const char* pattern;
        int from;
        int expected;
    } cases[] = {
        {"hello world", "world", 0, 6}, {"hello world", "o", -5, 4}, {"hello world", "o", 5, 7},
        {"hello world", "xyz", 0, -1},  {"ab", "abc", 0, -1},       {"aaaa", "aa", 1, 1},
        {"abcabc", "abc", 1, 3},        {"", "a", 0, -1},
    };
    for (const auto& c : cases) {
        CByteArrayMatcher fromArray{CByteArray(c.pattern)};
        CByteArrayMatcher fromPointer(c.pattern, int(std::strlen(c.pattern)));
        const CByteArray hay(c.hay);
        EXPECT_EQ(fromArray.IndexIn(hay, c.from), c.expected) << c.hay << "/" << c.pattern;
        EXPECT_EQ(fromPointer.IndexIn(hay.constData(), hay.size(), c.from), c.expected);
        // A copied or assigned matcher must search correctly without another setPattern call.
        CByteArrayMatcher copy(fromArray);
        CByteArrayMatcher assigned;
        assigned = fromArray;
        EXPECT_EQ(copy.IndexIn(hay, c.from), c.expected);
        EXPECT_EQ(assigned.IndexIn(hay, c.from), c.expected);
    }
}

TEST(ByteArrayMatcher, SetPatternReplacesAndKeepsItAlive) {
    CByteArrayMatcher m;
    {
        // This array is destroyed before the search, so the matcher must hold the pattern bytes
        // itself.
        CByteArray p("needle");
        m.setPattern(p);
    }
    EXPECT_EQ(m.IndexIn(CByteArray("haystack with a needle"), 0), 16);
    // A new pattern also needs new skip distances, since those for "needle" do not fit the shorter
    // "with".
    m.setPattern(CByteArray("with"));
    EXPECT_EQ(m.IndexIn(CByteArray("haystack with a needle"), 0), 9);
}

TEST(ByteArrayMatcher, SkipTableUsesTheLast255Bytes) {
    // Table entries are single bytes, so distances stop at 255 and only pattern positions 45 to
    // 299 count. "A" occurs only before that range and looks as absent as "q". Otherwise an entry
    // is the distance of the last occurrence from the end: "y" at 290 gives 299 - 290 = 9.
    std::string pattern(300, 'x');
    for (int i = 0; i < 45; ++i) pattern[size_t(i)] = 'A';  // only in the first 45 bytes
    pattern[299] = 'z';
    pattern[290] = 'y';
    unsigned char table[256];
    base::details::bm_init_skiptable(reinterpret_cast<const unsigned char*>(pattern.data()), 300, table);
    EXPECT_EQ(table[unsigned('A')], 255);
    EXPECT_EQ(table[unsigned('q')], 255);
    EXPECT_EQ(table[unsigned('z')], 0);
    EXPECT_EQ(table[unsigned('y')], 9);
    EXPECT_EQ(table[unsigned('x')], 1);

    std::string hay(1000, 'x');
    hay.replace(500, 300, pattern);
    EXPECT_EQ(CByteArrayMatcher(bytes(pattern)).IndexIn(bytes(hay), 0), 500);
}

TEST(ByteArrayMatcher, BoyerMooreAgreesWithRollingHash) {
    // The standard fixes the output of mt19937, so this seed builds the same text on every
    // platform.
    std::mt19937 rng(12345);
    std::string hay(600, 'a');
    for (auto& ch : hay) ch = "abc"[rng() % 3];
    const std::string needles[] = {"abcabc", "aaaaaaab", "cbacbacba", "abcabcabcabc"};
    for (const auto& n : needles) {
        for (int from = 0; from < 600; from += 37) {
            const int expected = naiveFind(hay, n, from);
            EXPECT_EQ(base::qnFindByteArrayAscend(hay.data(), 600, from, n.data(), int(n.size())),
                      expected)
                << n << "@" << from;
            EXPECT_EQ(base::details::findByteArrayBoyerMoore(hay.data(), 600, from, n.data(),
                                                             int(n.size())),
                      expected);
            // A 500-byte window keeps the rolling hash in use.
            EXPECT_EQ(base::qnFindByteArrayAscend(hay.data(), 500, from, n.data(), int(n.size())),
                      naiveFind(hay.substr(0, 500), n, from));
        }
    }
}

TEST(ByteArrayMatcher, FreeRoutineEdges) {
    const char text[] = "0123456789";
    // Each digit sits at its own index, so expected positions can be read off the text. Here -3
    // means start at 7, which finds "7" but not "3". A start that is still negative after adding
    // the length, as with -20, finds nothing.
    struct Case {
        int from;
        const char* needle;
        int expected;
    } asc[] = {{-3, "7", 7}, {-3, "78", 7}, {-3, "3", -1}, {-20, "1", -1}, {0, "", 0},
               {10, "", 10}, {11, "", -1},  {0, "0123456789a", -1}, {2, "34", 3}};
    for (const auto& c : asc)
        EXPECT_EQ(base::qnFindByteArrayAscend(text, 10, c.from, c.needle, int(std::strlen(c.needle))),
                  c.expected)
            << c.from << " " << c.needle;

    // Going backwards, -5 acts like -1 and starts from the last possible position. Counted from
    // the end it would start at 5 and miss the match at 8.
    EXPECT_EQ(base::qnFindByteArrayDescend(text, 10, "89", 2, -5),
              base::qnFindByteArrayDescend(text, 10, "89", 2, -1));
    EXPECT_EQ(base::qnFindByteArrayDescend(text, 10, "89", 2, -5), 8);
    EXPECT_EQ(base::qnFindByteArrayDescend(text, 10, "23", 2, 5), 2);
    // The start limits where a match may begin, so a match at 2 is out of reach from 1.
    EXPECT_EQ(base::qnFindByteArrayDescend(text, 10, "23", 2, 1), -1);
    EXPECT_EQ(base::qnFindByteArrayDescend(text, 10, "0123456789a", 11, -1), -1);
    EXPECT_EQ(base::qnFindByteArrayDescend(text, 10, "", 0, 11), -1);
    EXPECT_EQ(base::qnFindByteArrayDescend(text, 10, "", 0, 4), 4);

    // findChar counts -3 from the end as the forward search does, but it clamps -30 to 0 instead
    // of giving up.
    EXPECT_EQ(base::details::findChar(text, 10, '5', -3), -1);
    EXPECT_EQ(base::details::findChar(text, 10, '8', -3), 8);
    EXPECT_EQ(base::details::findChar(text, 10, '0', -30), 0);
    EXPECT_EQ(base::details::findChar(text, 10, '0', 10), -1);
}

TEST(ByteArrayMatcher, LongPatternsWithHighBytes) {
    // More than 32 bytes: the hash's leaving byte is shifted out entirely.
    std::string needle;
    // The values 0x80 to 0xA7 are negative where char is signed, so a search that mixed signed and
    // unsigned bytes in its hash would miss the match.
    for (int i = 0; i < 40; ++i) needle += char(0x80 + i);
    std::string hay(100, '\xFF');
    hay.replace(50, 40, needle);
    EXPECT_EQ(base::qnFindByteArrayAscend(hay.data(), 100, 0, needle.data(), 40), 50);
    EXPECT_EQ(base::qnFindByteArrayDescend(hay.data(), 100, needle.data(), 40, -1), 50);
    EXPECT_EQ(base::qnFindByteArrayDescend(hay.data(), 100, needle.data(), 40, 49), -1);
}
