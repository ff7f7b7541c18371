/*
 * Checks partition matching at three levels: PartitionMatch on whole lists of names,
 * PatternOrStringTest on what sort of text a name is, and QNFnMatch on one pattern and one name.
 * Fixed tables pin the return codes, where 0 is a match in both matchers. A random run then
 * compares QNFnMatch with a reference matcher, and the last test bounds its time on a pattern with
 * many stars.
 */
#include "PartitionMatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "../fuzz/FnMatchReference.h"
#include "QosTestSupport.h"
#include "TestTimeouts.h"

namespace {

struct List {
    DDS_StringSeq seq;
    explicit List(const std::vector<std::string>& names) { qostest::setStrings(&seq, names); }
};

}  // namespace

TEST(PartitionMatch, ListCases)
{
    struct Case {
        std::vector<std::string> a, b;
        // 0 is a match, 1 is not. An empty list counts as a list with one empty name, and a
        // malformed name such as "x]" does not match even itself.
        QN_INT32 match;
    };
    const Case cases[] = {
        {{}, {}, 0},
        {{}, {""}, 0},
        {{""}, {}, 0},
        {{}, {"A"}, 1},
        {{"A*"}, {"AB"}, 0},
        {{"A*"}, {"A"}, 0},
        {{"A*"}, {"B*"}, 1},
        {{"a?c"}, {"abc"}, 0},
        {{"a?c"}, {"ac"}, 1},
        {{"[a-c]x"}, {"bx"}, 0},
        {{"[^a-c]x"}, {"dx"}, 0},
        {{"[^a-c]x"}, {"bx"}, 1},
        {{"x]"}, {"x]"}, 1},
        {{"[c-a]"}, {"b"}, 1},
        {{"AB"}, {"AB"}, 0},
        {{"AB"}, {"ab"}, 1},
        {{"news"}, {"n*"}, 0},
        {{"n*"}, {"news"}, 0},
        {{"x", "y", "sport*"}, {"z", "sports"}, 0},
        {{"a\\*"}, {"a*"}, 0},
        {{"a\\*"}, {"ab"}, 1},
    };
    for (const Case& c : cases) {
        List a(c.a);
        List b(c.b);
        EXPECT_EQ(PartitionMatch(&a.seq, &b.seq), c.match) << ::testing::PrintToString(c.a) << " "
                                                           << ::testing::PrintToString(c.b);
    }
}

TEST(PartitionMatch, NamesAndPatterns)
{
    struct Case {
        const char* text;
        QN_INT32 kind;
    };
    const Case kinds[] = {{"abc", 0}, {"a*", 1}, {"a?", 1}, {"[ab]", 1}, {"x]", -1}, {"a\\*", 0}, {"a\\", 0},
                          {"a\\]", 0}, {"", 0}};
    for (const Case& c : kinds) EXPECT_EQ(PatternOrStringTest(c.text), c.kind) << c.text;
    struct M {
        const char* pattern;
        const char* name;
        // -1 marks a malformed pattern, but not in every case: "[a" against "a" gives -1, while
        // "[ab" against "c" gives 1.
        QN_INT32 rc;
    };
    const M matches[] = {
        {"[c-a]", "b", -1}, {"[a-", "a", -1}, {"[a-.]", "a", -1}, {"[ab", "c", 1}, {"[a", "a", -1},
        {"*[c-a]", "b", 1}, {"a*b*c", "aXbYc", 0}, {"a*b*c", "aXbY", 1}, {"*?", "", 1}, {"*", "", 0},
        {"a\\", "a", 1}, {"[a.b]", "a", 0}, {"[\\]]", "]", 0}, {"*a", "a", 0}, {"?*?", "ab", 0},
    };
    for (const M& m : matches) EXPECT_EQ(QNFnMatch(m.pattern, m.name), m.rc) << m.pattern << " ~ " << m.name;
}

TEST(PartitionMatch, AgreesWithTheRecursiveAlgorithm)
{
    const std::string alphabet = "ab*?[]^-\\.";
    // The fixed seed gives the same pairs in every run, so a failure can be repeated.
    std::mt19937 rng(107);
    for (int i = 0; i < 50000; i++) {
        std::string p, n;
        for (int k = rng() % 7; k > 0; k--) p += alphabet[rng() % alphabet.size()];
        for (int k = rng() % 6; k > 0; k--) n += "ab]-."[rng() % 5];
        ASSERT_EQ(QNFnMatch(p.c_str(), n.c_str()), fnmatchref::match(p.c_str(), n.c_str())) << p << " ~ " << n;
    }
}

TEST(PartitionMatch, StarsStayLinear)
{
    // the recursive algorithm takes exponential time on this pair: far
    // longer than a stalled test is given, however fast the machine
    std::string pattern;
    // The name holds no b, so no match exists, and a matcher that backtracks would try every way
    // to share the letters among 30 stars.
    for (int i = 0; i < 30; i++) pattern += "*a";
    pattern += "b";
    std::string name(4000, 'a');
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(QNFnMatch(pattern.c_str(), name.c_str()), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, omktest::kStallLimit);
}
