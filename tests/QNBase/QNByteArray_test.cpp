/*
 * Exercises the byte array container as a value type with shared storage: construction, copy and
 * move, editing, searching, slicing, and behaviour on failure and across threads. Small helpers
 * turn results into std::string and compare data addresses, which shows whether two arrays share a
 * block or a write has separated them. Three states recur and are kept apart: null, empty on a
 * common shared block, and empty on a block of its own. Table tests cover the edge cases, and a
 * closing random test runs the same edits on an array and a plain string and compares them after
 * each step.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "QNBase/QNByteArray.h"

using base::CByteArray;

namespace {

std::string str(const CByteArray& a) { return std::string(a.constData(), size_t(a.size())); }

CByteArray bytes(const std::string& s) { return CByteArray(s.data(), int(s.size())); }

// Equal data addresses mean that no bytes were copied; equal content alone would not show that.
bool shares(const CByteArray& a, const CByteArray& b) { return a.constData() == b.constData(); }

// Keeps one empty array alive so that its data address can identify the common empty block in
// later checks.
const CByteArray& sharedEmptyRef() {
    static const CByteArray e("");
    return e;
}

// All three conditions matter: a null array is empty as well, and an array shrunk inside a
// reserved block is empty but lives at another address.
bool isSharedEmpty(const CByteArray& a) {
    return !a.isNull() && a.isEmpty() && a.constData() == sharedEmptyRef().constData();
}

}  // namespace

TEST(ByteArray, ConstructionStates) {
    CByteArray null;
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(null.isEmpty());
    // Even a null array hands out a readable, terminated pointer, so callers can use constData()
    // without testing isNull() first.
    ASSERT_NE(null.constData(), nullptr);
    EXPECT_EQ(*null.constData(), '\0');

    // Size -1 means measure up to the terminator. A null pointer gives a null array whatever size
    // is passed, so the 5 is ignored.
    struct Case {
        const char* data;
        int size;
        bool isNull;
        int expectedSize;
    } cases[] = {
        {"", -1, false, 0}, {"", 0, false, 0},      {nullptr, 5, true, 0},
        {nullptr, -1, true, 0}, {"abc", -1, false, 3}, {"abcdef", 2, false, 2},
    };
    for (const auto& c : cases) {
        CByteArray a(c.data, c.size);
        EXPECT_EQ(a.isNull(), c.isNull) << (c.data ? c.data : "null") << " " << c.size;
        EXPECT_EQ(a.size(), c.expectedSize);
        EXPECT_EQ(a.constData()[a.size()], '\0');
    }

    CByteArray filled(3, 'z');
    EXPECT_EQ(str(filled), "zzz");
    EXPECT_TRUE(isSharedEmpty(CByteArray(0, 'z')));
    EXPECT_TRUE(isSharedEmpty(CByteArray(-4, 'z')));

    CByteArray sized(0);
    EXPECT_FALSE(sized.isNull());
    EXPECT_FALSE(isSharedEmpty(sized));  // a real one-byte block
    // Capacity counts the terminator, so a block for zero bytes of content has capacity 1.
    EXPECT_EQ(sized.capacity(), 1);
}

TEST(ByteArray, CopiesShareAndWritesDetach) {
    CByteArray b("hello");
    CByteArray a;
    a = b;
    EXPECT_TRUE(shares(a, b));
    // Asking for writable data is what separates a from b; constData() would leave them shared.
    a.data()[0] = 'j';
    EXPECT_EQ(str(a), "jello");
    EXPECT_EQ(str(b), "hello");
    EXPECT_FALSE(shares(a, b));

    CByteArray c(b);
    CByteArray& same = c;
    // An assignment that released the old block before taking the new one could lose the content
    // here.
    c = same;  // self-assignment keeps the content
    EXPECT_EQ(str(c), "hello");
    // c still shares with b at this point, so a write through the index has to detach first.
    c[1] = 'a';
    EXPECT_EQ(str(c), "hallo");
    EXPECT_EQ(str(b), "hello");
}

TEST(ByteArray, MoveSemantics) {
    CByteArray src("abc");
    CByteArray moved(std::move(src));
    // Reading a moved-from array is well defined for this class. Move construction leaves the
    // source null, while move assignment below swaps the two contents.
    EXPECT_TRUE(src.isNull());
    EXPECT_EQ(str(moved), "abc");

    CByteArray target("xyz");
    target = std::move(moved);
    EXPECT_EQ(str(target), "abc");
    EXPECT_EQ(str(moved), "xyz");  // the source holds the target's former content
}

TEST(ByteArray, CStringAssignment) {
    CByteArray a("abcdef");
    a = "xy";
    EXPECT_EQ(str(a), "xy");
    // An empty string and a null pointer lead to different states: the first selects the shared
    // empty block, the second makes the array null.
    a = "";
    EXPECT_TRUE(isSharedEmpty(a));
    a = static_cast<const char*>(nullptr);
    EXPECT_TRUE(a.isNull());

    CByteArray shared("0123456789");
    CByteArray other = shared;
    // The two new bytes would fit into the existing block, but it is shared, so writing there
    // would change the other array.
    other = "ab";
    EXPECT_EQ(str(shared), "0123456789");
    EXPECT_EQ(str(other), "ab");
}

TEST(ByteArray, RawDataIsCopiedOnFirstWrite) {
    // A raw array points at the caller's bytes without copying them, so they have to outlive it;
    // static storage ensures that here.
    static const char text[] = "raw bytes";
    CByteArray raw = CByteArray::fromRawData(text, 3);
    EXPECT_EQ(raw.constData(), text);
    EXPECT_EQ(str(raw), "raw");
    EXPECT_TRUE(CByteArray::fromRawData(nullptr, 3).isNull());
    // With length 0 there is nothing to refer to, so the result does not keep the caller's
    // pointer.
    EXPECT_TRUE(isSharedEmpty(CByteArray::fromRawData(text, 0)));

    // The byte after "raw" in the text is a space, so a raw view cannot serve as a C string.
    // nulTerminated() has to copy the bytes to add a terminator.
    CByteArray term = raw.nulTerminated();
    EXPECT_NE(term.constData(), text);
    EXPECT_STREQ(term.constData(), "raw");

    raw.truncate(2);  // shrinking stays over the caller's bytes
    EXPECT_EQ(raw.constData(), text);
    // Growing writes new bytes, which must not land in the caller's memory, so the content moves
    // to an owned block; the text is compared again below.
    raw.append('!');
    EXPECT_NE(raw.constData(), text);
    EXPECT_EQ(str(raw), "ra!");
    EXPECT_STREQ(text, "raw bytes");

    CByteArray r2 = CByteArray::fromRawData(text, 3);
    r2.setRawData(text + 4, 5);  // sole owner of a raw header: repointed in place
    EXPECT_EQ(r2.constData(), text + 4);
    EXPECT_EQ(str(r2), "bytes");
    // With a second owner the header can no longer be repointed in place, or r3 would turn into
    // "raw" as well.
    CByteArray r3 = r2;
    r2.setRawData(text, 3);
    EXPECT_EQ(str(r2), "raw");
    EXPECT_EQ(str(r3), "bytes");
    // Even after being set to a null pointer the array must offer a readable terminator.
    r2.setRawData(nullptr, 0);
    EXPECT_TRUE(r2.isEmpty());
    EXPECT_EQ(*r2.constData(), '\0');
}

TEST(ByteArray, ResizeAndReserve) {
    CByteArray a("abc");
    // Without a reservation, shrinking to 0 gives the block up for the shared empty one. After
    // reserve(), as shown next, the block is kept until squeeze().
    a.resize(0);
    EXPECT_TRUE(isSharedEmpty(a));

    CByteArray b("abc");
    b.reserve(100);
    // reserve() counts content bytes, and the terminator comes on top: 100 + 1.
    EXPECT_EQ(b.capacity(), 101);
    const char* block = b.constData();
    b.resize(0);
    EXPECT_EQ(b.constData(), block);
    EXPECT_FALSE(isSharedEmpty(b));
    b.squeeze();
    EXPECT_EQ(b.capacity(), 1);

    CByteArray c;
    // Only size, capacity and terminator are checked, because the test relies on no particular
    // value in the five new bytes.
    c.resize(5);
    EXPECT_EQ(c.size(), 5);
    EXPECT_EQ(c.capacity(), 6);
    EXPECT_EQ(c.constData()[5], '\0');
    c.resize(-3);
    EXPECT_TRUE(c.isEmpty());

    CByteArray d("abcdef");
    d.chop(2);
    EXPECT_EQ(str(d), "abcd");
    // Chopping more bytes than there are empties the array instead of making the size negative.
    d.chop(10);
    EXPECT_TRUE(d.isEmpty());
    CByteArray e("abc");
    // Without a size, fill() keeps the current length; with one, it resizes first.
    e.fill('x');
    EXPECT_EQ(str(e), "xxx");
    e.fill('y', 5);
    EXPECT_EQ(str(e), "yyyyy");
}

TEST(ByteArray, AppendCapacitiesFollowTheGrowthRule) {
    // Each capacity here is a power of two less 24, the smallest that holds the content plus
    // terminator: 32 - 24 = 8, 64 - 24 = 40, 128 - 24 = 104. Seven characters fill 8 bytes
    // exactly, so the eighth needs 9 and moves to 40.
    CByteArray a("");
    a.append('x');
    EXPECT_EQ(a.capacity(), 8);
    a.append("abcdef");
    EXPECT_EQ(a.size(), 7);
    EXPECT_EQ(a.capacity(), 8);
    a.append('y');
    EXPECT_EQ(a.capacity(), 40);
    a.append(CByteArray(32, 'z'));  // need 41 bytes
    EXPECT_EQ(a.capacity(), 104);

    // The pairs sit on both sides of each step. For 1000 characters 1001 bytes are needed; 1024 -
    // 24 is one too few, so the capacity becomes 2048 - 24 = 2024.
    struct Case {
        int appended;
        int capacity;
    } cases[] = {{1, 8}, {7, 8}, {8, 40}, {39, 40}, {40, 104}, {103, 104}, {1000, 2024}};
    for (const auto& c : cases) {
        CByteArray b;
        b.append('q');
        for (int i = 1; i < c.appended; ++i) b.append('q');
        EXPECT_EQ(b.capacity(), c.capacity) << c.appended;
        EXPECT_EQ(b.size(), c.appended);
        EXPECT_EQ(b.constData()[b.size()], '\0');
    }
}

TEST(ByteArray, AppendAndPrependForms) {
    CByteArray a;
    // A null pointer or a zero length adds nothing and still returns the array, so the chain goes
    // on.
    a.append("ab").append("cdef", 2).append(static_cast<const char*>(nullptr)).append("xyz", 0);
    a += '!';
    EXPECT_EQ(str(a), "abcd!");
    // Each prepend goes in front of the previous one, so "<" ends up after "1". The null pointer
    // is ignored although its length is 3.
    a.prepend('<').prepend("12", 1).prepend(static_cast<const char*>(nullptr), 3);
    EXPECT_EQ(str(a), "1<abcd!");
    // The source is the array being grown, so its bytes and length must survive a reallocation.
    a.append(a);
    EXPECT_EQ(str(a), "1<abcd!1<abcd!");
    CByteArray p("tail");
    p.prepend(CByteArray("head-"));
    EXPECT_EQ(str(p), "head-tail");

    // Appending to an empty array just shares the other block.
    CByteArray owned("shared");
    CByteArray e;
    e.append(owned);
    EXPECT_TRUE(shares(e, owned));
    CByteArray f("");
    // The shortcut also holds for an array that is empty without being null.
    f.prepend(owned);
    EXPECT_TRUE(shares(f, owned));
}

TEST(ByteArray, InsertCases) {
    // A position past the end is filled with spaces first: inserting at 5 into "ab" adds three
    // spaces and then the text.
    struct Case {
        const char* src;
        int pos;
        const char* ins;
        const char* expected;
    } cases[] = {
        {"ab", 5, "x", "ab   x"}, {"ab", 0, "x", "xab"}, {"ab", 1, "xyz", "axyzb"},
        {"ab", 2, "x", "abx"},    {"", 0, "x", "x"},    {"ab", 1, "", "ab"},
    };
    for (const auto& c : cases) {
        CByteArray a(c.src);
        a.insert(c.pos, c.ins);
        EXPECT_EQ(str(a), c.expected) << c.src << " at " << c.pos;
    }
    CByteArray b("ab");
    b.insert(1, 2, '-');
    EXPECT_EQ(str(b), "a--b");
    // This overload ignores a negative position, whereas the single-character one asserts, as the
    // death test shows.
    b.insert(-1, 2, '-');
    EXPECT_EQ(str(b), "a--b");
    // The array has 4 bytes, so position 6 adds two spaces before the inserted characters.
    b.insert(6, 2, '+');
    EXPECT_EQ(str(b), "a--b  ++");

    CByteArray self("abc");
    // Opening the gap shifts the tail of the very bytes being inserted, so the source must be
    // preserved first. The expected result is "a", the whole old "abc", then "bc".
    self.insert(1, self);
    EXPECT_EQ(str(self), "aabcbc");
}

TEST(ByteArrayDeathTest, InsertAtNegativePositionAsserts) {
    // The expected messages are regular expressions matched against the assert output, hence the
    // escaped parentheses, and they need a build with asserts enabled. Index 2 of "ab" is the
    // terminator, which at() does not count as content.
    CByteArray a("ab");
    EXPECT_DEATH(a.insert(-1, 'x'), "pos >= 0");
    EXPECT_DEATH((void)a.at(2), "uint\\(i\\) < uint\\(size\\(\\)\\)");
    EXPECT_DEATH((void)a[-1], "i >= 0");
}

TEST(ByteArray, RemoveCases) {
    // The length is cut to what remains after the position. Adding 1 to INT_MAX would overflow, so
    // the end cannot simply be computed as pos + len. A negative position changes nothing.
    struct Case {
        const char* src;
        int pos, len;
        const char* expected;
    } cases[] = {
        {"abc", 1, 100, "a"}, {"abc", -1, 1, "abc"}, {"abc", 0, 1, "bc"},
        {"abc", 1, 1, "ac"},  {"abc", 3, 1, "abc"},  {"abc", 0, 0, "abc"},
        {"abc", 0, 3, ""},    {"abc", 1, INT_MAX, "a"},
    };
    for (const auto& c : cases) {
        CByteArray a(c.src);
        // This second owner forces remove() to detach; its content must stay as it was.
        CByteArray keep = a;
        a.remove(c.pos, c.len);
        EXPECT_EQ(str(a), c.expected) << c.pos << "," << c.len;
        EXPECT_EQ(str(keep), c.src);
    }
}

TEST(ByteArray, PositionalReplace) {
    // The rows cover equal, shorter, longer and empty replacements, since each moves the tail
    // differently or not at all.
    struct Case {
        const char* src;
        int pos, len;
        const char* after;
        const char* expected;
    } cases[] = {
        {"abcdef", 1, 2, "XY", "aXYdef"},
        {"abcdef", 1, 2, "X", "aXdef"},
        {"abcdef", 1, 1, "XYZ", "aXYZcdef"},
        {"abcdef", 5, 1, "XY", "abcdeXY"},
        {"abc", 2, 1, "", "ab"},
    };
    for (const auto& c : cases) {
        CByteArray a(c.src);
        a.replace(c.pos, c.len, c.after);
        EXPECT_EQ(str(a), c.expected);
        CByteArray b(c.src);
        b.replace(c.pos, c.len, CByteArray(c.after));
        EXPECT_EQ(str(b), c.expected);
    }
    CByteArray s("abcd");
    // The replacement text is the array being rewritten, so it must not be read after it has been
    // changed.
    s.replace(0, 4, s);
    EXPECT_EQ(str(s), "abcd");
    CByteArray t("abcd");
    t.replace('b', 'X');
    EXPECT_EQ(str(t), "aXcd");
}

TEST(ByteArray, SearchAndReplaceCases) {
    // An empty search text matches in every gap, both ends included, so "ab" becomes "-a-b-" and
    // an empty array becomes "x". Matches do not overlap: "aaaa" holds two "aa", not three.
    struct Case {
        std::string src, before, after, expected;
    } cases[] = {
        {"ab", "", "-", "-a-b-"},
        {"aaaa", "aa", "b", "bb"},
        {"hello world", "o", "0", "hell0 w0rld"},
        {"hello world", "world", "there", "hello there"},
        {"hello world", "xyz", "abc", "hello world"},
        {"abcabc", "bc", "", "aa"},
        {"abcabc", "b", "BBB", "aBBBcaBBBc"},
        {"", "a", "b", ""},
        {"", "", "x", "x"},
    };
    for (const auto& c : cases) {
        CByteArray a = bytes(c.src);
        a.replace(bytes(c.before), bytes(c.after));
        EXPECT_EQ(str(a), c.expected) << c.src << ": " << c.before << " -> " << c.after;
        CByteArray b = bytes(c.src);
        b.replace(c.before.c_str(), c.after.c_str());
        EXPECT_EQ(str(b), c.expected);
    }
    CByteArray null;
    // Without a match the array must keep its state, so null does not turn into empty.
    null.replace("a", "b");
    EXPECT_TRUE(null.isNull());
}

TEST(ByteArray, GrowingReplaceCrossesMatchRounds) {
    // Thousands of matches with a longer replacement check that none is lost or placed wrongly
    // when they are not all handled in one go.
    struct Case {
        int count;
        const char* before;
        const char* after;
    } cases[] = {{5000, "a", "xyz"}, {4095, "a", "xy"}, {9000, "", "-"}, {8191, "ab", "abc"}};
    for (const auto& c : cases) {
        std::string src, expected;
        // For the empty search text the replacement goes before each "k" and once after the last,
        // so 9000 bytes become 18001.
        if (!*c.before) {
            src.assign(size_t(c.count), 'k');
            for (int i = 0; i < c.count; ++i) expected += std::string(c.after) + "k";
            expected += c.after;
        } else {
            for (int i = 0; i < c.count; ++i) {
                src += c.before;
                expected += c.after;
            }
        }
        CByteArray a = bytes(src);
        a.replace(c.before, c.after);
        ASSERT_EQ(a.size(), int(expected.size())) << c.count;
        // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of bytes.
        EXPECT_TRUE(str(a) == expected) << c.count << " " << c.before;
    }
    CByteArray fiveThousand(5000, 'a');
    fiveThousand.replace("a", "xyz");
    EXPECT_EQ(fiveThousand.size(), 15000);
}

TEST(ByteArray, ReplaceWithOperandsInsideItself) {
    CByteArray a("abcabc");
    // Both operands point into the block that is being replaced and enlarged, so they must be
    // saved before it changes.
    a.replace(a.constData() + 1, 1, a.constData(), 3);  // b -> abc, both from own bytes
    EXPECT_EQ(str(a), "aabccaabcc");

    CByteArray b("xaxa");
    // An equal-length replacement can be done in place, where the first write would turn the
    // search byte itself from "x" into "a". Reading it again after that would miss the second "x".
    b.replace(b.constData(), 1, b.constData() + 1, 1);  // x -> a
    EXPECT_EQ(str(b), "aaaa");

    CByteArray c("abab");
    // Each "b" becomes the old content "abab", not the partly replaced one, which gives "a" +
    // "abab" twice.
    c.replace(CByteArray("b"), c);
    EXPECT_EQ(str(c), "aababaabab");
}

TEST(ByteArray, IndexOperatorGrows) {
    CByteArray a("ab");
    // Writing past the end grows the array to hold the index. The byte at 2, between the old end
    // and the new one, is not checked.
    a[3] = 'x';
    EXPECT_EQ(a.size(), 4);
    EXPECT_EQ(a.at(3), 'x');
    EXPECT_EQ(a.constData()[4], '\0');
    CByteArray b = a;
    // a shares the block, so this write must detach and leave a unchanged.
    b[0] = 'z';
    EXPECT_EQ(a.at(0), 'a');
    EXPECT_EQ(char(b[0]), 'z');
}

TEST(ByteArray, OversizedRequestsThrowAndKeepState) {
    static const char outside[16] = "0123456789abcde";
    CByteArray a("keep");
    const char* before = a.constData();
    // INT_MAX content bytes plus a terminator no longer fit an int, so the request must be refused
    // before any arithmetic wraps.
    EXPECT_THROW(a.resize(INT_MAX), std::bad_alloc);
    EXPECT_THROW(a.reserve(-1), std::bad_alloc);
    EXPECT_THROW(a.reserve(INT_MAX), std::bad_alloc);
    EXPECT_EQ(str(a), "keep");
    // An unchanged address shows that a failed call neither reallocated nor detached.
    EXPECT_EQ(a.constData(), before);
    EXPECT_THROW((void)CByteArray(INT_MAX, 'x'), std::bad_alloc);
    // The size-only constructor throws on a negative size, while the fill constructor treats one
    // as empty.
    EXPECT_THROW((void)CByteArray(-1), std::bad_alloc);

    // A header that claims almost the whole range: growing it cannot succeed
    // and must fail before any byte of the outside memory is read.
    CByteArray huge = CByteArray::fromRawData(outside, INT_MAX - 8);
    // Ten more bytes pass INT_MAX by two; a sum that wrapped would turn negative and could slip
    // through a size check.
    EXPECT_THROW(huge.append("0123456789"), std::bad_alloc);
    EXPECT_THROW(huge.append('x'), std::bad_alloc);
    EXPECT_THROW(huge.insert(3, 20, 'y'), std::bad_alloc);
    EXPECT_EQ(huge.size(), INT_MAX - 8);
    EXPECT_EQ(huge.constData(), outside);

    CByteArray shared = a;
    // The failure must come before detaching, or the two arrays would no longer share.
    EXPECT_THROW(shared.resize(INT_MAX - 1), std::bad_alloc);
    EXPECT_TRUE(shares(shared, a));
}

TEST(ByteArray, SharedCopiesStayIndependentAcrossThreads) {
    const CByteArray source(4096, 's');
    const int kThreads = 8;
    const int kRounds = 200;
    std::mutex m;
    std::condition_variable cv;
    int ready = 0;
    bool go = false;
    // Workers count failures outside the mutex, so the counter has to be atomic.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop variable changes while threads are
        // already running.
        threads.emplace_back([&, t] {
            {
                // Workers report in and then wait for go, so they all start copying at about the
                // same time and contend for the same block. The time limit keeps a lost start
                // signal from hanging the test.
                std::unique_lock<std::mutex> lock(m);
                ++ready;
                cv.notify_all();
                cv.wait_for(lock, std::chrono::seconds(10), [&] { return go; });
            }
            for (int r = 0; r < kRounds; ++r) {
                CByteArray mine = source;  // shares the block
                CByteArray second = mine;
                // Thread letters run from "a" to "h" and never equal the "s" filling the source,
                // so a write that leaked into the shared block would be noticed. The append must
                // then leave 4097 bytes in this copy only.
                mine.data()[r % 4096] = char('a' + t);
                mine.append(char('0' + t));
                if (mine.at(r % 4096) != char('a' + t) || mine.size() != 4097) ++failures;
                if (second.at(r % 4096) != 's' || !(second == source)) ++failures;
            }
        });
    }
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return ready == kThreads; }));
        go = true;
    }
    // The lock is released before the notification, so woken workers can take the mutex at once.
    cv.notify_all();
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(source.count('s'), 4096);
}

// ----- searching, slicing, text shaping -----

TEST(ByteArray, IndexOfCases) {
    const CByteArray five("abcde");
    // For an empty needle beyond the end the overloads differ: the C string form returns -1, the
    // array form returns the start. The table loop below therefore skips empty needles for the
    // array form.
    EXPECT_EQ(five.indexOf("", 7), -1);
    EXPECT_EQ(five.indexOf(CByteArray(""), 7), 7);
    EXPECT_EQ(five.indexOf(CByteArray(), 2), 2);

    // A negative start counts from the end: -2 in the six bytes of "banana" begins at 4 and finds
    // the "a" at 5.
    struct Case {
        const char* hay;
        const char* needle;
        int from;
        int expected;
    } cases[] = {
        {"banana", "an", 0, 1},   {"banana", "an", 2, 3},   {"banana", "an", 4, -1},
        {"banana", "a", -2, 5},   {"banana", "nan", 0, 2},  {"banana", "x", 0, -1},
        {"banana", "bananas", 0, -1}, {"", "a", 0, -1},     {"", "", 0, 0},
        {"banana", "na", -3, 4},  {"banana", "", 6, 6},     {"banana", "", 7, -1},
    };
    for (const auto& c : cases) {
        CByteArray h(c.hay);
        EXPECT_EQ(h.indexOf(c.needle, c.from), c.expected) << c.hay << "/" << c.needle << "@" << c.from;
        if (*c.needle) {
            EXPECT_EQ(h.indexOf(CByteArray(c.needle), c.from), c.expected) << c.hay << "/" << c.needle;
        }
    }
    CByteArray null;
    EXPECT_EQ(null.indexOf('a'), -1);
    EXPECT_EQ(null.indexOf("ab"), -1);
    EXPECT_EQ(null.lastIndexOf("ab"), -1);
    EXPECT_EQ(null.lastIndexOf('a'), -1);
    EXPECT_EQ(CByteArray("").indexOf("a"), -1);

    // Long texts take the Boyer-Moore path.
    std::string longText(700, '.');
    longText.replace(650, 6, "needle");
    EXPECT_EQ(bytes(longText).indexOf("needle"), 650);
    // Starting one byte after the match begins must not find it.
    EXPECT_EQ(bytes(longText).indexOf("needle", 651), -1);
}

TEST(ByteArray, LastIndexOfCases) {
    const CByteArray b("banana");
    // Here a negative start also counts from the end, so -2 begins at 4 and finds the "a" at 3. A
    // start past the end, such as 100, is pulled back into the text.
    struct Case {
        const char* needle;
        int from;
        int expected;
    } cases[] = {
        {"a", 100, 5}, {"a", -2, 3}, {"an", -3, 3}, {"an", -1, 3}, {"an", 2, 1},
        {"an", 0, -1}, {"ban", 0, 0}, {"", -1, 6}, {"", 3, 3}, {"bananas", -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(b.lastIndexOf(c.needle, c.from), c.expected) << c.needle << "@" << c.from;
        EXPECT_EQ(b.lastIndexOf(CByteArray(c.needle), c.from), c.expected) << c.needle;
    }
    // Index 6 holds the terminator, which is not content and so must not be found.
    EXPECT_EQ(b.lastIndexOf('\0', 6), -1);
    EXPECT_EQ(b.lastIndexOf('b'), 0);
}

TEST(ByteArray, CountCases) {
    // Counting allows overlaps, unlike replace(): "aa" occurs in "aaaa" at 0, 1 and 2.
    EXPECT_EQ(CByteArray("aaaa").count("aa"), 3);
    EXPECT_EQ(CByteArray().count('a'), 0);
    EXPECT_EQ(CByteArray("banana").count('a'), 3);
    EXPECT_EQ(CByteArray("banana").count(CByteArray("ana")), 2);
    // An empty needle fits before each of the three bytes and at the end, hence 4.
    EXPECT_EQ(CByteArray("abc").count(""), 4);
    std::string longText;
    for (int i = 0; i < 100; ++i) longText += "xxabcabcyy";
    EXPECT_EQ(bytes(longText).count("abcabc"), 100);
    // This needle spans the seam between two repeats, and 100 repeats have 99 seams.
    EXPECT_EQ(bytes(longText).count(CByteArray("cabcyyxxab")), 99);
}

TEST(ByteArray, StartsAndEndsWith) {
    const CByteArray a("prefix-suffix");
    EXPECT_TRUE(a.startsWith('p'));
    EXPECT_TRUE(a.startsWith("pre"));
    // A null pointer or null array counts as an empty prefix and so matches, but a null array has
    // no first byte to match.
    EXPECT_TRUE(a.startsWith(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(a.startsWith(CByteArray()));
    EXPECT_TRUE(a.startsWith(a));
    EXPECT_FALSE(a.startsWith("suf"));
    EXPECT_FALSE(CByteArray("ab").startsWith("abc"));
    EXPECT_FALSE(CByteArray().startsWith('a'));
    EXPECT_TRUE(a.endsWith('x'));
    EXPECT_TRUE(a.endsWith("suffix"));
    EXPECT_TRUE(a.endsWith(CByteArray("fix")));
    EXPECT_FALSE(a.endsWith("pre"));
    EXPECT_FALSE(CByteArray("ab").endsWith(CByteArray("xab")));
}

TEST(ByteArray, MidCases) {
    // The requested window is cut to the text: position -2 with length 4 covers -2 to 1 and leaves
    // "ab". A window ending at or before the start, or beginning past the end, gives null, while
    // one beginning exactly at the end gives an empty result. Length -1 means up to the end.
    const CByteArray src("abcdef");
    struct Case {
        int pos, len;
        bool null;
        const char* expected;
    } cases[] = {
        {2, -1, false, "cdef"}, {-2, 4, false, "ab"}, {7, 1, true, ""},   {6, 1, false, ""},
        {0, 6, false, "abcdef"}, {-3, 3, true, ""},   {-1, -1, false, "abcdef"},
        {1, 100, false, "bcdef"}, {3, 0, false, ""},  {-10, 20, false, "abcdef"},
    };
    for (const auto& c : cases) {
        CByteArray m = src.mid(c.pos, c.len);
        EXPECT_EQ(m.isNull(), c.null) << c.pos << "," << c.len;
        EXPECT_EQ(str(m), c.expected) << c.pos << "," << c.len;
    }
    // A slice covering the whole array shares its block instead of copying.
    EXPECT_TRUE(shares(src.mid(0, 6), src));
    EXPECT_TRUE(isSharedEmpty(src.mid(6, 1)));
    EXPECT_TRUE(CByteArray().mid(0).isNull() || CByteArray().mid(0).isEmpty());

    EXPECT_TRUE(shares(src.left(10), src));
    EXPECT_EQ(str(src.left(2)), "ab");
    EXPECT_TRUE(isSharedEmpty(src.left(-1)));
    EXPECT_EQ(str(src.right(2)), "ef");
    EXPECT_TRUE(shares(src.right(6), src));
}

TEST(ByteArray, SplitKeepsEmptyPieces) {
    std::list<CByteArray> parts = CByteArray("a,,b,").split(',');
    std::vector<std::string> got;
    for (const auto& p : parts) {
        got.push_back(str(p));
        EXPECT_FALSE(p.isNull());
    }
    // Two separators in a row and a separator at the end each produce an empty piece, so three
    // commas give four pieces. A null array gives a single piece, itself null.
    EXPECT_EQ(got, (std::vector<std::string>{"a", "", "b", ""}));
    std::list<CByteArray> nullParts = CByteArray().split(',');
    ASSERT_EQ(nullParts.size(), 1u);
    EXPECT_TRUE(nullParts.front().isNull());
}

TEST(ByteArray, Repeated) {
    EXPECT_EQ(str(CByteArray("ab").repeated(3)), "ababab");
    EXPECT_TRUE(CByteArray("ab").repeated(0).isNull());
    EXPECT_TRUE(CByteArray("ab").repeated(-2).isNull());
    EXPECT_TRUE(CByteArray("").repeated(5).isEmpty());
    EXPECT_FALSE(CByteArray("").repeated(5).isNull());
    EXPECT_TRUE(CByteArray().repeated(5).isNull());
    // Three times INT_MAX / 2 exceeds an int, and here the answer is a null array rather than an
    // exception.
    EXPECT_TRUE(CByteArray("abc").repeated(INT_MAX / 2).isNull());
    CByteArray big = CByteArray("xyz").repeated(1001);
    EXPECT_EQ(big.size(), 3003);
    EXPECT_EQ(big.count("xyz"), 1001);
    EXPECT_EQ(big.constData()[3003], '\0');
}

TEST(ByteArray, CaseMappingIsLatin1) {
    const CByteArray latin("a\xE9");
    EXPECT_EQ(str(latin.toUpper()), "A\xC9");
    // D7 and F7 are the multiplication and division signs, not letters, and DF and FF have no
    // upper-case form within Latin-1, so all four must stay as they are.
    EXPECT_EQ(str(CByteArray("\xD7\xF7\xDF\xFF").toUpper()), "\xD7\xF7\xDF\xFF");
    EXPECT_EQ(str(CByteArray("\xD7\xF7\xDF\xFF").toLower()), "\xD7\xF7\xDF\xFF");
    // The accented capitals lie 0x20 below their small forms, so C0 becomes E0 and DE becomes FE.
    EXPECT_EQ(str(CByteArray("AbC\xC0\xDE").toLower()), "abc\xE0\xFE");
    const CByteArray upper("ABC1");
    // If no byte changes, the same block is returned and nothing is copied.
    EXPECT_TRUE(shares(upper.toUpper(), upper));
    CByteArray lowered = upper.toLower();
    EXPECT_EQ(str(lowered), "abc1");
    EXPECT_EQ(str(upper), "ABC1");
}

TEST(ByteArray, TrimAndSimplify) {
    // trimmed() touches only the ends. simplified() also turns each inner run of whitespace into
    // one space, so even a single newline between letters becomes a space.
    struct Case {
        const char* src;
        const char* trimmed;
        const char* simplified;
    } cases[] = {
        {" \t a b \n", "a b", "a b"},
        {"  a \t b  ", "a \t b", "a b"},
        {"a b", "a b", "a b"},
        {"   ", "", ""},
        {"x", "x", "x"},
        {"a\nb", "a\nb", "a b"},
    };
    for (const auto& c : cases) {
        CByteArray a(c.src);
        EXPECT_EQ(str(a.trimmed()), c.trimmed) << c.src;
        EXPECT_EQ(str(a.simplified()), c.simplified) << c.src;
    }
    const CByteArray simple("a b");
    EXPECT_TRUE(shares(simple.simplified(), simple));
    EXPECT_TRUE(shares(simple.trimmed(), simple));
    EXPECT_FALSE(CByteArray("   ").trimmed().isNull());
    EXPECT_TRUE(isSharedEmpty(CByteArray(" \t ").simplified()));
    // Null survives simplification, whereas whitespace alone becomes empty without being null.
    EXPECT_TRUE(CByteArray().simplified().isNull());
}

TEST(ByteArray, Justify) {
    const CByteArray abc("abc");
    EXPECT_EQ(str(abc.rightJustified(6, '.', false)), "...abc");
    // With truncation on, a text that is too wide keeps its first bytes, even when it is justified
    // to the right.
    EXPECT_EQ(str(abc.rightJustified(2, '.', true)), "ab");
    EXPECT_EQ(str(abc.leftJustified(5, '*')), "abc**");
    EXPECT_EQ(str(abc.leftJustified(2, '*', true)), "ab");
    EXPECT_TRUE(shares(abc.leftJustified(2), abc));
    EXPECT_TRUE(shares(abc.rightJustified(3), abc));
    // Extreme widths: nothing to pad, and no signed overflow on the way.
    for (int width : {INT_MIN, INT_MIN + 1, -1}) {
        EXPECT_TRUE(shares(abc.leftJustified(width), abc)) << width;
        EXPECT_TRUE(shares(abc.rightJustified(width), abc)) << width;
        // With truncation on, a negative width leaves nothing, whereas without it the text comes
        // back whole.
        EXPECT_TRUE(abc.leftJustified(width, ' ', true).isEmpty()) << width;
        EXPECT_TRUE(abc.rightJustified(width, ' ', true).isEmpty()) << width;
    }
}

TEST(ByteArray, Comparisons) {
    // A prefix sorts before the longer text. Bytes compare as unsigned, so FF comes after "a"; as
    // signed characters the order would be reversed.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {{"ab", "abc", -1}, {"abc", "ab", 1}, {"ab", "ab", 0}, {"", "", 0}, {"b", "a", 1},
                 {"\xFF", "a", 1}};
    // Only the sign of the result is compared, because its size is not part of what the table
    // expects.
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const auto& c : cases) {
        EXPECT_EQ(sign(base::qnStringCompare(CByteArray(c.a), c.b)), c.sign) << c.a << " " << c.b;
        EXPECT_EQ(sign(base::qnStringCompare(CByteArray(c.a), CByteArray(c.b))), c.sign);
    }
    EXPECT_EQ(base::qnStringCompare(CByteArray("ab"), static_cast<const char*>(nullptr)), 1);
    EXPECT_EQ(base::qnStringCompare(CByteArray(), static_cast<const char*>(nullptr)), 0);
    EXPECT_TRUE(CByteArray("x") == "x");
    // Null and empty differ in isNull() but compare equal.
    EXPECT_TRUE(CByteArray() == CByteArray(""));
    EXPECT_TRUE(CByteArray("a") < CByteArray("b"));
}

TEST(ByteArray, RandomEditsMatchAPlainStringModel) {
    unsigned seed = 2024;
    // Unsigned arithmetic wraps by definition, so the fixed seed gives a repeatable sequence. The
    // shift drops the low bits, which repeat quickly in this kind of generator.
    auto next = [&seed](unsigned mod) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % mod;
    };
    CByteArray a;
    std::string model;
    std::vector<std::pair<CByteArray, std::string>> snapshots;
    for (int step = 0; step < 4000; ++step) {
        const int size = int(model.size());
        // The range includes the size itself, so edits at the very end are tried; adding 1 also
        // avoids a modulus of 0 when the array is empty.
        const int pos = int(next(unsigned(size) + 1));
        const std::string piece(next(6), char('a' + next(3)));
        switch (next(9)) {
            case 0: a.append(piece.data(), int(piece.size())); model += piece; break;
            case 1: a.prepend(piece.data(), int(piece.size())); model.insert(0, piece); break;
            case 2: a.insert(pos, piece.data(), int(piece.size())); model.insert(size_t(pos), piece); break;
            case 3: {
                const int len = int(next(4));
                a.remove(pos, len);
                if (pos < size) model.erase(size_t(pos), size_t(len));
                break;
            }
            case 4: {
                // An empty search text would match in every gap, which the simple model below does
                // not imitate.
                if (piece.empty()) break;
                const CByteArray before(piece.substr(0, 1).c_str());
                // The piece is a run of one letter, so this swaps that letter for up to four
                // copies of itself, or removes it when the piece has length 1.
                const std::string b = piece.substr(0, 1), after = piece.substr(1);
                a.replace(before, bytes(after));
                if (!model.empty()) {
                    std::string out;
                    for (char ch : model) out += (ch == b[0]) ? after : std::string(1, ch);
                    model = out;
                }
                break;
            }
            // The stored copy shares its block with a, so every later edit has to detach before
            // writing. Whether that held is checked after the loop.
            case 5: snapshots.emplace_back(a, model); break;
            // pos never exceeds the size, so this can only shrink or keep the array, and no new
            // bytes without a defined value enter the comparison.
            case 6: a.resize(pos); model.resize(size_t(pos)); break;
            case 7: a.squeeze(); break;
            default: a.append(char('x')); model += 'x'; break;
        }
        // A replacement can multiply the length by four, so the size is cut back to keep the test
        // quick.
        if (model.size() > 3000) {
            a.truncate(100);
            model.resize(100);
        }
        // Stopping at the first difference names the step that caused it; later steps would only
        // repeat the damage.
        ASSERT_EQ(str(a), model) << "step " << step;
        ASSERT_EQ(a.constData()[a.size()], '\0');
    }
    for (const auto& s : snapshots) EXPECT_EQ(str(s.first), s.second);
}
