// Content-filtered topics: field resolution, parameters and evaluation on
// samples written with the CDR serializer.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ContentFilteredTopicImpl.h"
#include "DomainParticipantFactoryImpl.h"
#include "DomainParticipantOperations.h"
#include "FactorySupport.h"
#include "QNEndian.h"
#include "QosTestSupport.h"
#include "TestTypePlugin.h"
#include "TypeObjectTestSupport.h"

namespace {

using typeobjtest::factory;
using typeobjtest::prim;
using qostest::LogCapture;

// Type codes made by a test, deleted with it.
struct Codes {
    // Holds the codes in creation order, so the destructor deletes a member's or element's code
    // before the struct or sequence that was built from it.
    std::vector<TypeCodeHeader*> made;
    ~Codes()
    {
        for (TypeCodeHeader* t : made) {
            TypeCodeFactoryDeleteTC(factory(), t);
        }
    }
    // Returns its argument, so a code can be recorded and passed on as a member in one expression,
    // as in seq(str()).
    TypeCodeHeader* keep(TypeCodeHeader* t)
    {
        made.push_back(t);
        return t;
    }
    TypeCodeHeader* str() { return keep(TypeCodeFactoryCreateStringTC(factory(), 0)); }
    TypeCodeHeader* seq(TypeCodeHeader* elem) { return keep(TypeCodeFactoryCreateSequenceTC(factory(), 0, elem)); }
    // Final extensibility matters to the samples: members lie in the body one after another
    // without member headers, which is how the tests write them with put and str.
    TypeCodeHeader* st(const char* name, std::initializer_list<std::pair<const char*, TypeCodeHeader*>> members)
    {
        return keep(typeobjtest::structCode(name, DDS_FINAL_EXTENSIBILITY, members));
    }
};

// A CDR body written with the serializer.
struct Sample {
    // The serializer writes straight into this storage, so the vector must not be resized
    // afterwards. The largest body here, 301 sequence elements of 16 bytes behind an 8-byte head
    // and followed by a double, takes 4832 of the 8192 bytes.
    std::vector<QN_INT8> buf;
    CDRSerializer* s;
    // Byte order of the body. The block does not tell it, so it has to travel beside the block
    // into the evaluation.
    bool little;
    explicit Sample(bool littleEndian = QNHostIsLittleEndian()) : buf(8192), little(littleEndian)
    {
        s = CDRSerializerInitialWBuf(buf.data(), (QN_UINT32)buf.size(), littleEndian);
    }
    // The destructor body runs before the members are destroyed, so the serializer goes while buf
    // still exists.
    ~Sample() { CDRSerializerDestoryBuffer(s); }
    // The argument's type decides how many bytes are written, hence the casts at the call sites:
    // put((QN_INT32)7) writes four bytes and put('a') one. A wrong type would shift the fields
    // behind it.
    template <class T>
    Sample& put(T v)
    {
        EXPECT_TRUE(CDRSerializerPutUntype(s, &v, sizeof(v)));
        return *this;
    }
    // The length passed on counts the terminating zero, as CDR strings do: "hello" goes out with
    // length 6.
    Sample& str(const char* t)
    {
        EXPECT_TRUE(CDRSerializerPutString(s, t, (QN_UINT32)strlen(t) + 1));
        return *this;
    }
    // The block belongs to the serializer and must not be used after the Sample is gone. Its
    // m_wrPtr tells how many bytes were written.
    MessageBlock* block() { return s->m_tgaMsgBlock; }
};

// The constructor is not explicit, so a braced list of texts turns into parameters in the case
// tables below. Params{} picks the same constructor with an empty list and leaves the sequence
// empty.
struct Params {
    DDS_StringSeq seq;
    Params(std::initializer_list<const char*> texts)
    {
        for (const char* t : texts) {
            // The sequence holds plain char pointers and is appended to by address, so the literal
            // needs a named, non-const variable.
            DDS_String s = const_cast<char*>(t);
            DDS_StringSeq_append_autosize(&seq, &s);
        }
    }
};

// Owns what Build returned, which is null when the type, the expression or the parameters were
// refused. Tests check cft before calling pass or list.
struct Filter {
    ContentFilteredTopicImpl* cft;
    // A Params passed as a temporary is gone once the Filter is declared, so later evaluations
    // must rest on what Build took from it.
    Filter(const TypeCodeHeader* tc, const char* exp, const Params& p = Params{})
        : cft(ContentFilteredTopicImplBuild("cft", nullptr, tc, exp, &p.seq))
    {
    }
    ~Filter() { ContentFilterTopicDestroy(cft); }
    bool pass(Sample& s) { return ContentFilteredTopicEvaluateFilterExp(cft, s.block(), s.little); }
    // Prints the linked list of fields in the order the evaluation walks them, as name, colon,
    // skip, then an r if the value is needed. "c:8r " means skip 8 bytes and read c; an entry
    // without r is passed over but not kept.
    std::string list() const
    {
        std::string out;
        for (const TypeCodeVarInfo* e = cft->m_varList; e != nullptr; e = e->m_nextVarInfo) {
            out += std::string(e->m_name) + ":" + std::to_string(e->m_offset) + (e->m_needGetValue ? "r " : " ");
        }
        return out;
    }
};

// Compares the computed field list as text first and then evaluates real bodies, so a wrong skip
// shows up both as a number and as a wrong result.
TEST(ContentFilteredTopic, FixedFieldsAreReachedByPrecomputedSkips)
{
    Codes c;
    TypeCodeHeader* t1 = c.st("T1", {{"a", prim(DDS_TK_CHAR)},
                                     {"b", prim(DDS_TK_INT)},
                                     {"c", prim(DDS_TK_DOUBLE)},
                                     {"s", c.str()},
                                     {"d", prim(DDS_TK_INT)}});
    Filter f1(t1, "c > 1 AND d = 2");
    ASSERT_NE(f1.cft, nullptr);
    // Char a, three bytes of padding and int b put c at 8. The string s is not named in the
    // expression but is listed without r, since its length is known only from the sample and d
    // lies behind it.
    EXPECT_EQ(f1.list(), "c:8r s:0 d:0r ");
    // One value that passes and one that fails prove that d itself is read. The string's length is
    // at 16 and its six bytes at 20 to 25, so d is found at 28 after alignment.
    for (QN_INT32 d : {2, 3}) {
        Sample s;
        s.put('a').put((QN_INT32)7).put(1.5).str("hello").put(d);
        EXPECT_EQ(f1.pass(s), d == 2);
    }
    TypeCodeHeader* t2 = c.st("T2", {{"a", prim(DDS_TK_INT)}, {"x", prim(DDS_TK_CHAR)}, {"b", prim(DDS_TK_DOUBLE)}});
    Filter f2(t2, "a = 1 AND b = 2");
    ASSERT_NE(f2.cft, nullptr);
    // After a the position is 4; aligning to 8 for the double already jumps over the char x, so b
    // needs no skip of its own.
    EXPECT_EQ(f2.list(), "a:0r b:0r ");
    Sample s2;
    s2.put((QN_INT32)1).put('z').put(2.0);
    EXPECT_TRUE(f2.pass(s2));
    // The same body in the other byte order, told by the caller.
    Sample other(!QNHostIsLittleEndian());
    other.put((QN_INT32)1).put('z').put(2.0);
    EXPECT_TRUE(f2.pass(other));
}

// Each row gives an expression and the fields it depends on. The remaining fields are constant: f
// is 0.1f, ch is 'q' and flag is 1.
TEST(ContentFilteredTopic, ComparesByTheKindOfTheLeftOperand)
{
    Codes c;
    TypeCodeHeader* t = c.st("T", {{"x", prim(DDS_TK_DOUBLE)},
                                   {"f", prim(DDS_TK_FLOAT)},
                                   {"s", c.str()},
                                   {"ch", prim(DDS_TK_CHAR)},
                                   {"flag", prim(DDS_TK_BOOLEAN)},
                                   {"flag2", prim(DDS_TK_BOOLEAN)},
                                   {"ll", prim(DDS_TK_LONGLONG)}});
    struct Case {
        // The literal's form counts as well as its value: a single quoted character is a char and
        // not a string, so s = 'a' fails on the text "a", and s = 5 fails on "5". A char field
        // accepts its code too: 'q' is 113.
        const char* exp;
        // Doubles compare with a tolerance: 3.000001 equals 3, while 3.0001 does not and is
        // greater than 3. A difference of 1e-05 satisfies neither = nor <>. BETWEEN includes its
        // bounds, so 1 lies between 1 and 1.
        double x;
        // Strings are ordered by their characters: "ab" comes before "ab!", of which it is a
        // prefix, and after "aa".
        const char* s;
        // Compared with flag, which is written as 1: a 1 here makes them equal, a 0 makes flag
        // both unequal and greater.
        QN_UINT8 flag2;
        // 64-bit integers must be compared as integers. 9007199254740993 is 2^53 + 1, which a
        // double rounds to 9007199254740992, so a detour over double would make the first of these
        // rows pass. The same holds for the two values next to the 64-bit maximum.
        QN_INT64 ll;
        bool pass;
    } cases[] = {
        {"x = 3", 3.000001, "", 1, 0, true},
        {"x = 3", 3.0001, "", 1, 0, false},
        {"x = 0", 1e-05, "", 1, 0, false},
        {"x <> 0", 1e-05, "", 1, 0, false},
        {"3 < x", 3.0001, "", 1, 0, true},
        {"f = 0.1", 0, "", 1, 0, true},
        {"s = 'ab'", 0, "ab", 1, 0, true},
        {"s < 'ab!'", 0, "ab", 1, 0, true},
        {"s > 'aa'", 0, "ab", 1, 0, true},
        {"s = 'it\\'s'", 0, "it's", 1, 0, false},
        {"s = 'a'", 0, "a", 1, 0, false},
        {"s = 5", 0, "5", 1, 0, false},
        {"ch = 'q'", 0, "", 1, 0, true},
        {"ch = 113", 0, "", 1, 0, true},
        {"flag = 1", 0, "", 1, 0, true},
        {"flag = flag2", 0, "", 1, 0, true},
        {"flag <> flag2", 0, "", 0, 0, true},
        {"flag > flag2", 0, "", 0, 0, true},
        {"ll = 9007199254740992", 0, "", 1, 9007199254740993LL, false},
        {"ll = 9007199254740993", 0, "", 1, 9007199254740993LL, true},
        {"ll > 0x7FFFFFFFFFFFFFFE", 0, "", 1, 0x7FFFFFFFFFFFFFFFLL, true},
        {"x BETWEEN 1 TO 1", 1, "", 1, 0, true},
        {"x NOT_BETWEEN 1 TO 5", 0, "", 1, 0, true},
        {"x NOT_BETWEEN 1 TO 5", 6, "", 1, 0, true},
        {"x NOT_BETWEEN 1 TO 5", 3, "", 1, 0, false},
        {"NOT (x = 1) OR s = 'zz'", 1, "zz", 1, 0, true},
    };
    for (const Case& k : cases) {
        // A new filter for each row, so no value kept by one evaluation can reach the next row.
        SCOPED_TRACE(k.exp);
        Filter f(t, k.exp);
        ASSERT_NE(f.cft, nullptr);
        Sample s;
        // Order and width follow the member list of T exactly: double, float, string, char, two
        // one-byte booleans and a 64-bit integer.
        s.put(k.x).put(0.1f).str(k.s).put('q').put((QN_UINT8)1).put(k.flag2).put(k.ll);
        EXPECT_EQ(f.pass(s), k.pass);
    }
}

// Elements hold a string, so their size cannot be taken from the type and a field behind or inside
// the sequence is reached by walking the elements before it.
TEST(ContentFilteredTopic, WalksSequenceElementsNamedByIndex)
{
    Codes c;
    TypeCodeHeader* elem = c.st("E", {{"x", prim(DDS_TK_INT)}, {"name", c.str()}, {"y", prim(DDS_TK_SHORT)}});
    TypeCodeHeader* t = c.st("S", {{"k", prim(DDS_TK_CHAR)}, {"seq", c.seq(elem)}, {"z", prim(DDS_TK_DOUBLE)}});
    // Element i holds x = i, name "n<i>", y = 10 - i.
    auto sample = [](Sample& s, QN_UINT32 n, double z) {
        // The element count goes first as a 32-bit number, which is where CDR puts a sequence's
        // length.
        s.put('k').put(n);
        for (QN_UINT32 i = 0; i < n; ++i) {
            // 10 - i wraps in unsigned arithmetic once i exceeds 10, and the cast to 16 bits
            // brings the negative value back: i = 300 gives -290.
            s.put((QN_INT32)i).str(("n" + std::to_string(i)).c_str()).put((QN_INT16)(10 - i));
        }
        s.put(z);
    };
    struct Case {
        const char* exp;
        // An index equal to the count is already missing: with 5 elements seq[5] has no value,
        // with 6 its y is 10 - 5 = 5. Index 300 needs 301 elements.
        QN_UINT32 count;
        // A comparison on a missing element is false and evaluation goes on, so NOT turns it into
        // true. An unknown field inside an element acts the same way; the filter is still made,
        // unlike for an unknown field outside a sequence.
        bool pass;
    } cases[] = {
        {"seq[1].x > 0 AND seq[5].y < 6", 6, true},
        {"seq[1].x > 0 AND seq[5].y < 5", 6, false},
        {"seq[5].y < 6", 5, false},
        {"seq[300].x = 300 AND seq[2].name = 'n2' AND z = 4", 301, true},
        {"seq[300].x = 300", 300, false},
        {"z = 4", 0, true},
        {"z = 4 AND seq[0].x = 0", 0, false},
        {"NOT (seq[9].x = 1)", 3, true},
        {"seq[2].nosuch = 1", 4, false},
        {"NOT seq[2].nosuch = 1", 4, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.exp);
        Filter f(t, k.exp);
        ASSERT_NE(f.cft, nullptr);
        Sample s;
        // z is 4.0 in each body, so the rows naming z also prove that the walk ends exactly behind
        // the last element, even with a count of 0.
        sample(s, k.count, 4.0);
        EXPECT_EQ(f.pass(s), k.pass);
    }
    // Nested: a sequence inside the element of another.
    TypeCodeHeader* inner = c.st("I", {{"v", prim(DDS_TK_UINT)}});
    TypeCodeHeader* outerElem = c.st("O", {{"w", prim(DDS_TK_CHAR)}, {"inner", c.seq(inner)}});
    TypeCodeHeader* nested = c.st("N", {{"outer", c.seq(outerElem)}, {"tail", prim(DDS_TK_INT)}});
    // Names one inner element of one outer element plus a field behind both sequences, so the walk
    // has to pass the inner sequence of outer[0] first.
    Filter f(nested, "outer[1].inner[2].v = 12 AND tail = 9");
    ASSERT_NE(f.cft, nullptr);
    Sample s;
    s.put((QN_UINT32)2);
    for (QN_UINT32 o = 0; o < 2; ++o) {
        s.put('w').put((QN_UINT32)3);
        for (QN_UINT32 i = 0; i < 3; ++i) {
            // The value encodes its place: outer 1, inner 2 gives 1 * 10 + 2 = 12, which no other
            // element holds.
            s.put(o * 10 + i);
        }
    }
    s.put((QN_INT32)9);
    EXPECT_TRUE(f.pass(s));
    // Values are kept for named elements only (outer[1].w, outer[1].inner[2].v,
    // tail), not for inner[2] of every outer element.
    EXPECT_EQ(f.cft->m_varValueMap->size(), 3u);
}

// A body that cannot be read to the end of the needed fields has to fail as a whole, whatever the
// expression would make of a missing value.
TEST(ContentFilteredTopic, ShortOrLyingSamplesFailTheFilter)
{
    Codes c;
    TypeCodeHeader* elem = c.st("E", {{"x", prim(DDS_TK_INT)}});
    TypeCodeHeader* t = c.st("S", {{"s", c.str()}, {"seq", c.seq(elem)}, {"z", prim(DDS_TK_INT)}});
    // The NOT is essential: if a cut-off z merely counted as a false comparison, the filter would
    // pass and the cuts below would go unnoticed.
    Filter f(t, "NOT (z = 99)");
    ASSERT_NE(f.cft, nullptr);
    Sample good;
    // "abc" takes bytes 0 to 7, the count 8 to 11, the two elements 12 to 19 and z = 5 the last
    // four, so the body is 24 bytes long.
    good.str("abc").put((QN_UINT32)2).put((QN_INT32)1).put((QN_INT32)2).put((QN_INT32)5);
    EXPECT_TRUE(f.pass(good));
    const QN_UINT32 full = good.block()->m_wrPtr;
    // Cut anywhere: the filter fails, never reads past the chain.
    for (QN_UINT32 cut = 0; cut < full; ++cut) {
        MessageBlock b;
        MessageBlockInit(&b, good.buf.data(), cut, nullptr, false);
        // The bytes are already in the buffer, so the write pointer is set by hand to say how many
        // of them count.
        b.m_wrPtr = cut;
        EXPECT_FALSE(ContentFilteredTopicEvaluateFilterExp(f.cft, &b, good.little)) << cut;
    }
    // The body spread over two blocks at every split passes as a whole.
    for (QN_UINT32 at = 0; at <= full; ++at) {
        MessageBlock second;
        MessageBlockInit(&second, good.buf.data() + at, full - at, nullptr, false);
        second.m_wrPtr = full - at;
        // Declared after second because it links to it.
        MessageBlock first;
        MessageBlockInit(&first, good.buf.data(), at, &second, false);
        first.m_wrPtr = at;
        EXPECT_TRUE(ContentFilteredTopicEvaluateFilterExp(f.cft, &first, good.little)) << at;
    }
    Sample longString;
    // A string length of 4294967280 with four bytes behind it. A bounds check must not be misled
    // by adding a length this close to the 32-bit limit.
    longString.put((QN_UINT32)0xFFFFFFF0u).put((QN_INT32)0);
    EXPECT_FALSE(f.pass(longString));
    Sample hugeCount;
    // The count claims 4294967295 elements while one is present. Count times element size no
    // longer fits 32 bits, so the limit has to come from the bytes at hand.
    hugeCount.str("a").put((QN_UINT32)0xFFFFFFFFu).put((QN_INT32)0);
    EXPECT_FALSE(f.pass(hugeCount));
    // No block at all passes, in contrast to the empty block above, which fails.
    EXPECT_TRUE(ContentFilteredTopicEvaluateFilterExp(f.cft, nullptr, true));
}

TEST(ContentFilteredTopic, CreationChecksFieldsAndParameters)
{
    Codes c;
    TypeCodeHeader* pos = c.st("P", {{"px", prim(DDS_TK_INT)}});
    // The size of a union depends on its discriminator, so it serves as the member no fixed path
    // can lead across.
    TypeCodeHeader* uni = c.keep(TypeCodeFactoryCreateUnionTC(factory(), "U", prim(DDS_TK_INT), 0));
    QN_UINT32 label = 1;
    TypeCodeAddMemberToUnion(uni, 0, "u1", 1, &label, prim(DDS_TK_INT));
    // One character above the limit of 31 named in the expected message.
    std::string longName(32, 'm');
    TypeCodeHeader* t = c.st("T", {{"x", prim(DDS_TK_INT)},
                                   {"name", c.str()},
                                   {"pos", pos},
                                   {"u", uni},
                                   {"late", prim(DDS_TK_INT)}});
    TypeCodeHeader* longMember = c.st("L", {{longName.c_str(), prim(DDS_TK_INT)}});
    // Fields and parameters are judged when the filter is created. A parameter's kind counts only
    // roughly: a string field takes the number 7 and an int field a quoted char, while an int
    // field refuses a quoted string.
    struct Case {
        const TypeCodeHeader* type;
        const char* exp;
        Params params;
        bool made;
        // The last log line expected, or null where the filter is made and the log is not looked
        // at.
        const char* message;
    } cases[] = {
        {t, "x > %0", {"5"}, true, nullptr},
        {t, "x > %0", {"'abc'"}, false, "The type of x is not matched with the type of parameter 0"},
        {t, "x > %0", {}, false, "x used unexpected parameter 0 in the expression"},
        {t, "name = %0", {"'abc'"}, true, nullptr},
        {t, "name = %0", {"7"}, true, nullptr},
        {t, "x = %1", {"1", "'c'"}, true, nullptr},
        {t, "nosuch = 1", {}, false, "filterexp contains unknown varialbes."},
        {t, "pos.py = 1", {}, false, "filterexp contains unknown varialbes."},
        {t, "pos.px = 1", {}, true, nullptr},
        {t, "x > 1 and y < 2", {}, false, "yyparse(x > 1 and y < 2) failed."},
        {t, "late = 1", {}, false, "filterexp uses a field at or behind a member that cannot be filtered."},
        {t, "x = %0", {"RED"}, false, "Ast Parameter(0, RED) type unrecognized."},
        {t, "x = %0", {""}, false, "Ast Parameter(0, ) type unrecognized."},
        {longMember, "x = 1", {}, false, "the type of cft cannot be filtered: member name above 31 characters."},
    };
    LogCapture log;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.exp);
        // Without this a row that logs nothing could match the line of the row before.
        log.clear();
        Filter f(k.type, k.exp, k.params);
        EXPECT_EQ(f.cft != nullptr, k.made);
        if (k.message != nullptr) {
            std::vector<std::string> texts = log.texts();
            // back() on an empty vector is undefined, so the test stops here if nothing was
            // logged.
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts.back(), k.message);
        }
    }
    // A union behind every used field does not matter.
    Filter before(t, "x = 1 AND pos.px = 2");
    EXPECT_NE(before.cft, nullptr);
}

// The parser stops after one token: "5 apples" is the number 5. Unquoted words, empty text and
// stray characters give result 3 and no stored value.
TEST(ContentFilteredTopic, ClassifiesParametersByTheirFirstToken)
{
    struct Case {
        const char* text;
        QN_INT32 result;
        TCTypeKind kind;
        // Checked for numbers and chars; for 'x' it is the character code 120. String rows are
        // checked by their text instead.
        double value;
        const char* printed;
    } cases[] = {
        {"10", 0, DDS_TK_DOUBLE, 10, ""},
        {"-2.5e3", 0, DDS_TK_DOUBLE, -2500, ""},
        {"5 apples", 0, DDS_TK_DOUBLE, 5, ""},
        {"'x'", 0, DDS_TK_CHAR, 'x', ""},
        {"'red'", 0, DDS_TK_STRING, 0, ""},
        {"RED", 3, DDS_TK_NULL, 0, ""},
        {"", 3, DDS_TK_NULL, 0, ""},
        {"#", 3, DDS_TK_NULL, 0, "Syntex ERROR: #\n"},
    };
    LogCapture log;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        AstValueMap map;
        Params p{k.text};
        // Output is captured around the one call, so what gtest prints elsewhere stays out of the
        // comparison. Each capture needs its matching GetCapturedStdout below.
        testing::internal::CaptureStdout();
        EXPECT_EQ(ContentFilteredTopicSetExpressionParamtersIntoValueMap(&map, &p.seq), k.result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), k.printed);
        if (k.result == 0) {
            // Values are filed under a colon and the parameter's index, so the single parameter of
            // each row is found as ":0".
            AstValueMap::iterator it = map.find(":0");
            ASSERT_NE(it, map.end());
            EXPECT_EQ(it->second->m_valType, k.kind);
            if (k.kind == DDS_TK_STRING) {
                // The quotes stay part of the stored string.
                EXPECT_STREQ(it->second->m_stringValue, "'red'");
            } else {
                EXPECT_EQ(it->second->m_doubleValue, k.value);
            }
        }
        // Also done for refused texts, before the map goes out of scope.
        AstValueMapClear(&map);
    }
}

TEST(ContentFilteredTopic, ReplacedParametersTakeEffectAndBadOnesAreRefused)
{
    Codes c;
    TypeCodeHeader* t = c.st("T", {{"x", prim(DDS_TK_INT)}, {"s", c.str()}});
    Filter f(t, "x > %0", Params{"5"});
    ASSERT_NE(f.cft, nullptr);
    // Shows the threshold in force as text by listing the digits from 0 to 9 that pass: "6789"
    // means x > 5.
    auto passing = [&]() {
        std::string out;
        for (QN_INT32 x = 0; x < 10; ++x) {
            Sample s;
            s.put(x).str("");
            if (f.pass(s)) {
                out += std::to_string(x);
            }
        }
        return out;
    };
    EXPECT_EQ(passing(), "6789");
    // One parameter more than the expression uses is accepted.
    Params seven{"7", "'unused'"};
    EXPECT_EQ(ContentFilteredTopicSetExpressionParamters(f.cft, &seven.seq), DDS_RETCODE_OK);
    EXPECT_EQ(passing(), "89");
    LogCapture log;
    Params wrong{"'abc'"};
    EXPECT_EQ(ContentFilteredTopicSetExpressionParamters(f.cft, &wrong.seq), DDS_RETCODE_BAD_PARAMETER);
    Params none{};
    EXPECT_EQ(ContentFilteredTopicSetExpressionParamters(f.cft, &none.seq), DDS_RETCODE_BAD_PARAMETER);
    // Both replacements were refused, and a refused replacement must leave the old values working:
    // the threshold is still 7.
    EXPECT_EQ(passing(), "89");
    DDS_StringSeq got;
    EXPECT_EQ(ContentFilteredTopicGetExpressionParamters(f.cft, &got), DDS_RETCODE_OK);
    // The unused second parameter is kept and given back as well, quotes included.
    ASSERT_EQ(DDS_StringSeq_get_length(&got), 2u);
    EXPECT_STREQ(*DDS_StringSeq_get_reference(&got, 1), "'unused'");
    // The expression keeps its placeholder; parameter values are not written into the text.
    EXPECT_STREQ(ContentFilteredTopicGetFilterExpression(f.cft), "x > %0");
}

// Two evaluating threads share one filter while a third replaces its parameter. No outcome is
// fixed for 6 and 7, so the test counts just the results that neither threshold allows.
TEST(ContentFilteredTopic, EvaluationsAndReplacementsOnSeveralThreadsStayConsistent)
{
    Codes c;
    TypeCodeHeader* t = c.st("T", {{"x", prim(DDS_TK_INT)}});
    Filter f(t, "x > %0", Params{"5"});
    ASSERT_NE(f.cft, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    // Each thread builds its own samples, so the filter and the counter are what they share. One
    // run makes 300 * 10 = 3000 evaluations.
    auto evaluate = [&]() {
        for (int round = 0; round < 300; ++round) {
            for (QN_INT32 x = 0; x < 10; ++x) {
                Sample s;
                s.put(x);
                bool p = f.pass(s);
                // Only 5 and 7 are ever in force: 6 and 7 may go either way.
                if ((x <= 5 && p) || (x >= 8 && !p)) {
                    ++bad;
                }
            }
        }
    };
    std::thread flipper([&]() {
        Params five{"5"};
        Params seven{"7"};
        for (int i = 0; !stop; ++i) {
            // Even rounds set 7 and odd ones 5, so the threshold changes with each call after the
            // first.
            ContentFilteredTopicSetExpressionParamters(f.cft, i % 2 == 0 ? &seven.seq : &five.seq);
        }
    });
    std::thread a(evaluate);
    std::thread b(evaluate);
    // The evaluating threads are joined before stop is set, so replacements continue as long as
    // evaluations do. The flipper is joined before f is destroyed.
    a.join();
    b.join();
    stop = true;
    flipper.join();
    EXPECT_EQ(bad.load(), 0);
}

// A participant with a topic whose type plug-in gives a two-field type code.
struct ParticipantFixture : ::testing::Test {
    DomainParticipantFactoryImpl* f = nullptr;
    DomainParticipantImpl* dp = nullptr;
    TopicImpl* topic = nullptr;
    // Owns the code that plugin points to. It is destroyed after TearDown has run, so the code
    // outlives the participant.
    Codes codes;
    QNDDSTypePlugin plugin;
    void SetUp() override
    {
        f = omktest::StartQuietFactory("cft");
        ASSERT_NE(nullptr, f);
        dp = DomainParticipantFactoryCreateParticipant(f, 31, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, dp);
        // A copy, so the changes below do not reach the plug-in shared with other tests.
        plugin = *omktest::BytesTypePlugin();
        // The type support pointer is opaque to the core, so the type code itself is put there.
        plugin.m_typeSupport = codes.st("XY", {{"x", prim(DDS_TK_INT)}, {"y", prim(DDS_TK_DOUBLE)}});
        // Casts that pointer back to the type code. The lambda captures nothing, which lets it
        // convert to a plain function pointer.
        plugin.m_typecodeFunc = [](const void* ts) { return (TypeCodeHeader*)ts; };
        ASSERT_EQ(DDS_RETCODE_OK, DomainParticipantRegisterType(dp, "XY", &plugin));
        topic = DomainParticipantCreateTopic(dp, "T", "XY", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
        ASSERT_NE(nullptr, topic);
    }
    // Contents go first, then the participant, then the factory. Each step must return OK, so a
    // count left too high by a test shows up here.
    void TearDown() override
    {
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantDeleteContainedEntities(dp));
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryDeleteParticipant(f, dp));
        EXPECT_EQ(DDS_RETCODE_OK, DomainParticipantFactoryFinalizeInstance());
    }
};

TEST_F(ParticipantFixture, CreatesLooksUpAndDeletesUnderTheirCounts)
{
    Params five{"5"};
    ContentFilteredTopicImpl* cft = DomainParticipantCreateContentFilteredTopic(dp, "cft", topic, "x > %0", &five.seq);
    ASSERT_NE(cft, nullptr);
    EXPECT_EQ(TopicImplGetAttachedObjCount(topic), 1u);
    // A content-filtered topic is found by name like a topic, through its embedded description.
    EXPECT_EQ(DomainParticipantLookupTopicDescription(dp, "cft"), &cft->m_base);
    EXPECT_STREQ(TopicDescriptionGetTypeName(&cft->m_base), "XY");
    EXPECT_EQ(TopicDescriptionGetParticipant(&cft->m_base), dp);
    EXPECT_EQ(ContentFilteredTopicGetRelatedTopic(cft), topic);
    Sample s;
    s.put((QN_INT32)6).put(0.5);
    EXPECT_TRUE(ContentFilteredTopicEvaluateFilterExp(cft, s.block(), s.little));
    LogCapture log;
    // Four refusals: a name used by a content-filtered topic, a name used by a topic, an unknown
    // field and a null expression. The count afterwards must still be 1, so a failed creation has
    // to give back its hold on the topic.
    EXPECT_EQ(DomainParticipantCreateContentFilteredTopic(dp, "cft", topic, "x > 1", &five.seq), nullptr);
    EXPECT_EQ(DomainParticipantCreateContentFilteredTopic(dp, "T", topic, "x > 1", &five.seq), nullptr);
    EXPECT_EQ(DomainParticipantCreateContentFilteredTopic(dp, "bad", topic, "nosuch > 1", &five.seq), nullptr);
    EXPECT_EQ(DomainParticipantCreateContentFilteredTopic(dp, "bad", topic, nullptr, &five.seq), nullptr);
    EXPECT_EQ(TopicImplGetAttachedObjCount(topic), 1u);
    // A topic with a content-filtered topic on it stays.
    EXPECT_EQ(DomainParticipantDeleteTopic(dp, topic), DDS_RETCODE_PRECONDITION_NOT_MET);
    // A reader on it holds it.
    ContentFilteredTopicChangeRef(cft, 1);
    EXPECT_EQ(DomainParticipantDeleteContentFilterTopic(dp, cft), DDS_RETCODE_PRECONDITION_NOT_MET);
    EXPECT_EQ(DomainParticipantDeleteContainedEntities(dp), DDS_RETCODE_PRECONDITION_NOT_MET);
    ContentFilteredTopicChangeRef(cft, -1);
    // A plain topic passed off as a content-filtered one must be recognised and refused.
    EXPECT_EQ(DomainParticipantDeleteContentFilterTopic(dp, (ContentFilteredTopicImpl*)topic),
              DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DomainParticipantDeleteContentFilterTopic(dp, nullptr), DDS_RETCODE_BAD_PARAMETER);
    EXPECT_EQ(DomainParticipantDeleteContentFilterTopic(dp, cft), DDS_RETCODE_OK);
    EXPECT_EQ(DomainParticipantLookupTopicDescription(dp, "cft"), nullptr);
    EXPECT_EQ(TopicImplGetAttachedObjCount(topic), 0u);
    // Left for the participant's own clean-up.
    ASSERT_NE(DomainParticipantCreateContentFilteredTopic(dp, "again", topic, "y < 1.5", &five.seq), nullptr);
}

}  // namespace
