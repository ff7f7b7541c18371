// The generated XRCE-C reader of a type with every kind of wire length,
// against refused inputs: each returns false, writes nothing outside the
// caller's storage (sized exactly, so AddressSanitizer sees any overrun),
// and leaves the sample consistent.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hostile.h"

namespace {

// Encodes one filled sample, changes a single field of the bytes at a known offset, and checks
// that decoding them into fresh storage gives the expected verdict. Storage::fill sets the values,
// bytesOf encodes them, put32 patches a word and readInto decodes a copy; after a refusal
// expectConsistent inspects what the reader left behind. The offset constants hold for the values
// in fill alone, so a changed string length or element count there can move them. put32 writes
// little-endian words, which is why the patching tests start from bytesOf(true).
constexpr std::uint32_t kValues = 4;

// A Hostile sample over storage of exactly the sizes its header promises.
struct Storage
{
    // wordSlots and shared shrink what the caller offers: fewer string slots than the wire asks
    // for, or no place for the pointee. The defaults fit the sample that fill makes. String
    // buffers are one char above the bound, so name(9) holds 8 characters and the terminator.
    explicit Storage(std::uint32_t wordSlots = 3, bool shared = true)
        : name(9), note(256), words(wordSlots, std::vector<char>(6)), slots(wordSlots), points(2), where(1),
          values(kValues)
    {
        // Zeroing has to come before the pointers are set, or it would wipe them. s keeps raw
        // pointers into the vectors below, so resizing a vector or copying a Storage would leave s
        // pointing at the wrong memory.
        std::memset(&s, 0, sizeof s);
        s.name = name.data();
        s.note = note.data();
        for (std::uint32_t i = 0; i < wordSlots; ++i)
            slots[i] = words[i].data();
        // ASSERT_TRUE needs a function returning void and cannot stand in a constructor, so a
        // failed Init is only recorded here.
        EXPECT_TRUE(DDS_XRCE_StringSeq_Init(&s.words, slots.data(), wordSlots));
        EXPECT_TRUE(PointSeq_Init(&s.points, points.data(), 2));
        // The discriminator is still 0 here; the pointer is set in advance so that a reader
        // choosing the string branch finds its buffer.
        s.choice._u.word = choiceWord.data();
        s.where = shared ? where.data() : nullptr;
        EXPECT_TRUE(DDS_XRCE_Float64Seq_Init(&s.values, values.data(), kValues));
    }

    // Needs at least two word slots, and shared storage when withWhere is true. Otherwise the
    // pointer is set to null, which is encoded as presence 0.
    void fill(bool withWhere)
    {
        std::strcpy(s.name, "eight ch");
        std::strcpy(s.note, "a note");
        ASSERT_TRUE(DDS_XRCE_StringSeq_SetLength(&s.words, 2));
        std::strcpy(s.words.buf[0], "five!");
        std::strcpy(s.words.buf[1], "w");
        ASSERT_TRUE(PointSeq_SetLength(&s.points, 1));
        s.points.buf[0] = Point{1, 2};
        s.choice._d = 2;
        std::strcpy(s.choice._u.word, "six ch");
        if (withWhere)
            *s.where = Point{5, 6};
        else
            s.where = nullptr;
        ASSERT_TRUE(DDS_XRCE_Float64Seq_SetLength(&s.values, 1));
        s.values.buf[0] = 2.5;
        s.tail = 0x7FFF;
    }

    // Lengths never above the storage, every string terminated inside its buffer.
    void expectConsistent() const
    {
        EXPECT_LE(s.words.length, s.words.maximum);
        EXPECT_LE(s.points.length, s.points.maximum);
        EXPECT_LE(s.values.length, s.values.maximum);
        // strnlen returns the buffer size when it meets no terminator, so strictly less proves
        // that one lies inside: at most 8 for the 9 chars of name.
        EXPECT_LT(strnlen(s.name, name.size()), name.size());
        EXPECT_LT(strnlen(s.note, note.size()), note.size());
        EXPECT_LT(strnlen(s.choice._u.word, choiceWord.size()), choiceWord.size());
        // Covers each slot rather than the first s.words.length, since a read may fill slots
        // before it is refused.
        for (const auto& w : words)
            EXPECT_LT(strnlen(w.data(), w.size()), w.size());
    }

    Hostile s;
    std::vector<char> name, note;
    std::vector<std::vector<char>> words;
    std::vector<char*> slots;
    std::vector<char> choiceWord = std::vector<char>(7);
    std::vector<Point> points, where;
    std::vector<double> values;
};

std::vector<std::uint8_t> bytesOf(bool little, bool withWhere = true)
{
    Storage st;
    st.fill(withWhere);
    std::vector<std::uint8_t> out(HostileGetLen(&st.s));
    DDS_XRCE_CdrBuffer cdr;
    DDS_XRCE_CdrBufferInit(&cdr, out.data(), static_cast<std::uint32_t>(out.size()), little);
    EXPECT_TRUE(HostileSerialize(&cdr, &st.s));
    // The buffer has exactly the computed length, so GetLen and Serialize must agree to the byte.
    EXPECT_EQ(DDS_XRCE_CdrBufferUsed(&cdr), out.size());
    return out;
}

// Decodes only the first n bytes, so a truncation is a smaller n. n must not pass bytes.size().
bool readInto(Storage& st, const std::vector<std::uint8_t>& bytes, std::size_t n, bool little)
{
    // The bytes in a buffer of their own size: a read past them is an overrun.
    std::vector<std::uint8_t> exact(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    DDS_XRCE_CdrBuffer cdr;
    DDS_XRCE_CdrBufferInit(&cdr, exact.data(), static_cast<std::uint32_t>(n), little);
    return HostileDeserialize(&cdr, &st.s);
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    // Low byte first whatever the host order: 257 becomes 01 01 00 00. The four bytes from at on
    // must exist.
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Offsets in the little-endian bytes of the filled sample.
enum : std::size_t {
    // Length words align to 4 and count the terminator. The name has its length at 0 and 9 bytes
    // at 4 to 12, padded to 16; the note has 7 bytes at 20 to 26, padded to 28. The double aligns
    // to 8, at 96 to 103, and the 2-byte tail ends the sample at 106.
    kNameLen = 0,
    kNameLastByte = 12,
    kNoteLen = 16,
    kWordsLen = 28,
    kWord0Len = 32,
    kPointsLen = 52,
    kChoiceWordLen = 68,
    kPresence = 80,
    kValuesLen = 92,
    kSize = 106,
};

TEST(XRCEHostile, FilledSampleLayoutAndRoundTrip)
{
    for (bool little : {true, false}) {
        auto bytes = bytesOf(little);
        ASSERT_EQ(bytes.size(), kSize);
        Storage st;
        ASSERT_TRUE(readInto(st, bytes, bytes.size(), little));
        EXPECT_STREQ(st.s.name, "eight ch");
        EXPECT_STREQ(st.s.words.buf[0], "five!");
        EXPECT_STREQ(st.s.choice._u.word, "six ch");
        EXPECT_EQ(st.s.where->y, 6);
        EXPECT_EQ(st.s.values.buf[0], 2.5);
        EXPECT_EQ(st.s.tail, 0x7FFF);
    }
    auto le = bytesOf(true);
    EXPECT_EQ(le[kPresence], 1u);
    EXPECT_EQ(le[kValuesLen], 1u);
}

TEST(XRCEHostile, RefusedInputsWriteNothingOutsideTheStorage)
{
    struct Case
    {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        std::uint32_t wordSlots;
        bool shared;
        bool roomBehind = true;
    };
    // Each value is picked just past one limit. Name length 10 passes the 9 chars of storage. Note
    // length 250 is within 256, but only 106 - 20 = 86 bytes remain, hence no room behind. Two
    // words and presence 1 are what the sample already holds; there the smaller storage causes the
    // refusal. Five doubles need 40 bytes, which the added room supplies, so only the storage of
    // kValues elements stops them.
    const Case cases[] = {
        {"bounded string length above bound + 1", kNameLen, 10, 3, true},
        {"bounded string length above the bytes left", kNameLen, 0xFFFFFFFFu, 3, true},
        {"unbounded string length above the default bound + 1", kNoteLen, 257, 3, true},
        {"unbounded string length above the bytes left", kNoteLen, 250, 3, true, false},
        {"string element length above its bound + 1", kWord0Len, 7, 3, true},
        {"sequence of strings above its bound", kWordsLen, 4, 3, true},
        {"sequence of strings above the caller's storage", kWordsLen, 2, 1, true},
        {"sequence of structs above its bound", kPointsLen, 3, 3, true},
        {"sequence length above the bytes left", kValuesLen, 0x10000000u, 3, true},
        {"sequence without a bound above the caller's storage", kValuesLen, kValues + 1, 3, true},
        {"union string above its bound + 1", kChoiceWordLen, 8, 3, true},
        {"presence 1 without caller storage", kPresence, 1, 3, false},
        {"presence of all ones without caller storage", kPresence, 0xFFFFFFFFu, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = bytesOf(true);
        put32(bytes, c.at, c.value);
        // Room behind the sample, so only the checked rule refuses it.
        if (c.roomBehind)
            bytes.resize(bytes.size() + 512, 0);
        Storage st(c.wordSlots, c.shared);
        EXPECT_FALSE(readInto(st, bytes, bytes.size(), true));
        st.expectConsistent();
    }
}

TEST(XRCEHostile, StringWithoutItsTerminatorIsRefusedAndLeftEmpty)
{
    auto bytes = bytesOf(true);
    // The length stays 9 and fits, so only the terminator rule can refuse. Keeping the characters
    // would leave the 9-char buffer without an end.
    bytes[kNameLastByte] = 'X';
    Storage st;
    EXPECT_FALSE(readInto(st, bytes, bytes.size(), true));
    EXPECT_STREQ(st.s.name, "");
    st.expectConsistent();
}

TEST(XRCEHostile, AnyNonZeroPresenceWordReadsThePointee)
{
    // A writer may put the pointer's own bytes in the word.
    for (std::uint32_t word : {2u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(word);
        auto bytes = bytesOf(true);
        put32(bytes, kPresence, word);
        Storage st;
        ASSERT_TRUE(readInto(st, bytes, bytes.size(), true));
        EXPECT_EQ(st.s.where->x, 5);
        EXPECT_EQ(st.s.where->y, 6);
        EXPECT_EQ(st.s.tail, 0x7FFF);
    }
}

TEST(XRCEHostile, PresenceZeroLeavesNoPointee)
{
    for (bool little : {true, false}) {
        auto bytes = bytesOf(little, false);
        // Without the 8-byte Point the values length moves from 92 to 84 and the double from 96 to
        // 88. Both are multiples of 8, so no padding appears and the size drops by exactly 8.
        EXPECT_EQ(bytes.size(), kSize - 8);
        Storage st;
        ASSERT_TRUE(readInto(st, bytes, bytes.size(), little));
        // The Storage did offer a Point, so the reader itself must have cleared the pointer.
        EXPECT_EQ(st.s.where, nullptr);
        EXPECT_EQ(st.s.tail, 0x7FFF);
    }
}

TEST(XRCEHostile, LengthZeroStringIsEmptyInTheCallersBuffer)
{
    auto bytes = bytesOf(true);
    Storage st;
    st.fill(true);
    std::strcpy(st.s.name, "");
    st.s.name = nullptr;  // a NULL string is written as the length 0
    std::vector<std::uint8_t> out(HostileGetLen(&st.s));
    DDS_XRCE_CdrBuffer cdr;
    DDS_XRCE_CdrBufferInit(&cdr, out.data(), static_cast<std::uint32_t>(out.size()), true);
    ASSERT_TRUE(HostileSerialize(&cdr, &st.s));
    ASSERT_EQ(DDS_XRCE_CdrBufferUsed(&cdr), out.size());
    EXPECT_EQ(out[0], 0u);
    Storage back;
    // The constructor leaves the buffer zeroed, so without this mark an untouched buffer would
    // pass as an empty string.
    back.s.name[0] = 'z';
    ASSERT_TRUE(readInto(back, out, out.size(), true));
    EXPECT_STREQ(back.s.name, "");
}

TEST(XRCEHostile, SerializeRefusesAStringLongerThanItsBound)
{
    Storage st;
    st.fill(true);
    // 31 characters and a terminator against a bound of 8. The 512-byte output has ample room, so
    // the bound is the only reason to refuse.
    std::vector<char> longName(32, 'n');
    longName.back() = '\0';
    st.s.name = longName.data();
    std::vector<std::uint8_t> out(512);
    DDS_XRCE_CdrBuffer cdr;
    DDS_XRCE_CdrBufferInit(&cdr, out.data(), static_cast<std::uint32_t>(out.size()), true);
    EXPECT_FALSE(HostileSerialize(&cdr, &st.s));
}

TEST(XRCEHostile, EveryTruncationIsRefused)
{
    for (bool little : {true, false}) {
        auto bytes = bytesOf(little);
        // Covers 0 to 105 bytes. The sample ends in tail, not in padding, so even the longest
        // prefix lacks a byte that the reader needs.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            SCOPED_TRACE(n);
            Storage st;
            EXPECT_FALSE(readInto(st, bytes, n, little));
            st.expectConsistent();
        }
    }
}

}  // namespace
