// Wire form of the content-filter property.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "ContentFilterProperty_t.h"
#include "QNMemPool.h"

namespace {

typedef std::vector<QN_UINT8> Bytes;

// Owns the texts that deserializing allocates. They start as null so the destructor can run after
// a refused input, when no text was stored.
struct Property {
    DDS_ContentFilterProperty_t p;
    Property()
    {
        p.contentFilteredTopicName = p.relatedTopicName = p.filterClassName = p.filterExpression = nullptr;
    }
    ~Property()
    {
        for (char* t : {p.contentFilteredTopicName, p.relatedTopicName, p.filterClassName, p.filterExpression}) {
            QNDealloc(nullptr, t);
        }
    }
};

// Writes into a block of exactly room bytes and returns the part written. A small room makes the
// writer fail part way, and the code goes out through result.
Bytes serialize(const DDS_ContentFilterProperty_t& p, bool little, QN_INT32* result, QN_UINT32 room = 256)
{
    Bytes buf(room);
    MessageBlock mb;
    MessageBlockInit(&mb, reinterpret_cast<QN_INT8*>(buf.data()), room, nullptr, false);
    *result = ContentFilterPropertySerialize(&p, &mb, little);
    buf.resize(mb.m_wrPtr);
    return buf;
}

// Takes the bytes by value because the block wants a writable pointer; the caller's copy stays
// unchanged.
QN_INT32 deserialize(Bytes bytes, bool little, Property* out)
{
    MessageBlock mb;
    MessageBlockInit(&mb, reinterpret_cast<QN_INT8*>(bytes.data()), (QN_UINT32)bytes.size(), nullptr, false);
    // The write position marks the end of the readable data, so it is moved to the end by hand.
    mb.m_wrPtr = (QN_UINT32)bytes.size();
    return ContentFilterPropertyDeserialize(&out->p, &mb, little);
}

// Each length counts the NUL but not the padding: "T" has length 2 and takes two more bytes to
// reach a multiple of four. The last parameter is not padded, which gives 50 bytes.
Bytes goldenLittle()
{
    return {4, 0, 0, 0, 'c', 'f', 't', 0,                         // name
            2, 0, 0, 0, 'T', 0, 0, 0,                             // related topic, padded
            7, 0, 0, 0, 'D', 'D', 'S', 'S', 'Q', 'L', 0, 0,       // class
            7, 0, 0, 0, 'x', ' ', '>', ' ', '%', '0', 0, 0,       // expression
            1, 0, 0, 0, 2, 0, 0, 0, '5', 0};                     // parameters
}

Bytes toBig(Bytes b)
{
    // Every 32-bit number of the golden form, swapped.
    for (size_t at : {0u, 8u, 16u, 28u, 40u, 44u}) {
        // The offsets are those of the four text lengths, the parameter count and the parameter's
        // length, so they change with the golden bytes: 1,0,0,0 at 40 becomes 0,0,0,1.
        std::swap(b[at], b[at + 3]);
        std::swap(b[at + 1], b[at + 2]);
    }
    return b;
}

TEST(ContentFilterProperty, WritesTheGoldenFormInBothByteOrders)
{
    char name[] = "cft", related[] = "T", klass[] = "DDSSQL", exp[] = "x > %0";
    // Not a Property, whose destructor would try to free these local arrays.
    DDS_ContentFilterProperty_t p;
    p.contentFilteredTopicName = name;
    p.relatedTopicName = related;
    p.filterClassName = klass;
    p.filterExpression = exp;
    DDS_String five = const_cast<char*>("5");
    DDS_StringSeq_append_autosize(&p.expressionParameters, &five);
    // 8 for the name, 8 for the topic, 12 each for class and expression, 4 for the count and 6 for
    // the parameter.
    EXPECT_EQ(ContentFilterPropertyGetSerializeSize(&p), 50u);
    for (bool little : {true, false}) {
        // A value that no step returns, so a result left unwritten shows up.
        QN_INT32 r = -99;
        Bytes out = serialize(p, little, &r);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(out, little ? goldenLittle() : toBig(goldenLittle()));
        Property back;
        ASSERT_EQ(deserialize(out, little, &back), 0);
        EXPECT_STREQ(back.p.contentFilteredTopicName, "cft");
        EXPECT_STREQ(back.p.relatedTopicName, "T");
        EXPECT_STREQ(back.p.filterClassName, QN_FILTER_CLASSNAME);
        EXPECT_STREQ(back.p.filterExpression, "x > %0");
        ASSERT_EQ(DDS_StringSeq_get_length(&back.p.expressionParameters), 1u);
        EXPECT_STREQ(*DDS_StringSeq_get_reference(&back.p.expressionParameters, 0), "5");
    }
    // No parameters: the single count 0.
    DDS_StringSeq_set_length(&p.expressionParameters, 0);
    QN_INT32 r = -99;
    Bytes out = serialize(p, true, &r);
    // Six bytes fewer than before: the parameter's length and its two characters go, the count
    // stays.
    EXPECT_EQ(ContentFilterPropertyGetSerializeSize(&p), 44u);
    ASSERT_EQ(out.size(), 44u);
    EXPECT_EQ(Bytes(out.end() - 4, out.end()), Bytes(4, 0));
    // A block too small fails at the step it cannot write.
    struct Room {
        QN_UINT32 room;
        QN_INT32 code;
    } rooms[] = {{2, -1},   {6, -2},   {9, -4},   {13, -5},  {14, -6},  {18, -7},  {24, -8},
                 {27, -9},  {30, -10}, {34, -11}, {39, -12}, {42, -13}, {46, -13}};
    // Put back so that the last two rooms end inside the parameters: 42 cuts the count, 46 the
    // parameter's length. Code -3 does not occur because "cft" with its NUL fills four bytes and
    // needs no padding.
    DDS_StringSeq_append_autosize(&p.expressionParameters, &five);
    for (const Room& c : rooms) {
        serialize(p, true, &r, c.room);
        EXPECT_EQ(r, c.code) << c.room;
    }
}

TEST(ContentFilterProperty, RefusesLyingLengthsAndUnterminatedTexts)
{
    struct Case {
        const char* what;
        size_t at;   // byte to change (or the size to cut to when cut)
        QN_UINT8 value;
        bool cut;
        QN_INT32 code;
    } cases[] = {
        {"name length 0", 0, 0, false, -1},
        {"name length beyond the bytes", 0, 0xF0, false, -1},
        {"name without its NUL", 7, 'x', false, -3},
        {"related length 0", 8, 0, false, -5},
        {"related without its NUL", 13, 'y', false, -7},
        {"class length beyond", 16, 0xFF, false, -9},
        {"expression without NUL", 38, 'z', false, -15},
        {"cut in the related padding", 14, 0, true, -8},
        {"cut inside the parameters", 47, 0, true, -17},
        {"parameter count huge", 40, 0xFF, false, -17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so one damaged byte is the sole difference from a valid
        // input.
        Bytes b = goldenLittle();
        if (c.cut) {
            b.resize(c.at);
        } else {
            b[c.at] = c.value;
        }
        Property out;
        EXPECT_EQ(deserialize(b, true, &out), c.code);
        // Holds for late failures too: at -17 all four texts have already been read, so they must
        // be released and set to null, or Property would free them again.
        EXPECT_EQ(out.p.contentFilteredTopicName, nullptr);
        EXPECT_EQ(out.p.relatedTopicName, nullptr);
        EXPECT_EQ(out.p.filterClassName, nullptr);
        EXPECT_EQ(out.p.filterExpression, nullptr);
    }
}

}  // namespace
