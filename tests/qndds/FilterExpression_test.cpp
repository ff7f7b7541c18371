// The filter language: tokens, precedence, the trees built and the bounds
// of the parser.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "FilterExpressionYacc.h"

namespace {

// Seventeen significant digits are enough to tell any two doubles apart, and whole numbers come
// out without a decimal point: 31 prints as "31", while 0.015 prints as "0.014999999999999999".
std::string num(double v)
{
    char b[64];
    snprintf(b, sizeof(b), "%.17g", v);
    return b;
}

// Renders a tree as prefix text by recursing into the children, so one string comparison checks
// both shape and values. Integers, floats and parameters all keep their number in m_floatVal; the
// "f" and "%" prefixes are what tell them apart in the expected strings.
std::string print(const AstNode* n)
{
    if (n == nullptr) {
        return "null";
    }
    // Indexed directly by m_valueType, so the order must follow the node type enum. The blank
    // slots belong to leaf types, which the switch handles before the table is read.
    static const char* ops[] = {"", "", "", "", "", "AND", "OR", "NOT", "BETWEEN", "NOT_BETWEEN", "TO",
                                "EQ", "GT", "GE", "LT", "LE", "NE"};
    switch (n->m_valueType) {
    case INT_TYPE_ASTNODE:
        return num(n->m_floatVal);
    case FLOAT_TYPE_ASTNODE:
        return "f" + num(n->m_floatVal);
    case PARA_TYPE_ASTNODE:
        return "%" + num(n->m_floatVal);
    case STRING_TYPE_ASTNODE:
    case FIELD_TYPE_ASTNODE:
        return n->m_stringVal;
    case NOT_TYPE_ASTNODE:
        return "NOT(" + print(n->m_left) + ")";
    default:
        return std::string(ops[n->m_valueType]) + "(" + print(n->m_left) + "," + print(n->m_right) + ")";
    }
}

struct Parsed {
    int result;
    std::string tree;
    std::string error;
    std::string out;
};

// Runs one text through scanner and parser and gathers everything a case can check. Standard
// output is captured from before the scan, because the scanner prints the characters it cannot
// match there.
Parsed parse(const std::string& text)
{
    testing::internal::CaptureStdout();
    QNDDSCFT_BUFFER_STATE b = qnddscft_scan_string(text.c_str());
    qnddscft_switch_to_buffer(b);
    AstNode* root = nullptr;
    Parsed p;
    p.result = qnddscftparse(b, &root);
    // The message belongs to the buffer, so it is copied into a string before the buffer is
    // deleted.
    p.error = b->m_error != nullptr ? b->m_error : "";
    qnddscft_delete_buffer(b);
    qnddscftlex_destroy();
    p.out = testing::internal::GetCapturedStdout();
    p.tree = p.result == 0 ? print(root) : "";
    // A refused text must leave root null, so that a caller never receives a partly built tree.
    EXPECT_TRUE(p.result == 0 || root == nullptr);
    AstTreeFree(root);
    return p;
}

TEST(FilterExpression, ParsesTheLanguageAndRefusesWhatItLacks)
{
    // The cases fix that NOT binds tighter than AND and AND tighter than OR, with equal operators
    // grouping to the left. Keywords are matched in upper case only: "and" is refused, while "Not"
    // and "AND_1" serve as field names. A comparison needs a field on at least one side, so "5 <
    // x" parses but "1 = 2" does not.
    struct Case {
        const char* text;
        int result;
        const char* tree;      // when result is 0
        const char* printed;   // scanner output
    } cases[] = {
        {"NOT a = 1 AND b = 2", 0, "AND(NOT(EQ(a,1)),EQ(b,2))", ""},
        {"a = 1 OR b = 2 AND c = 3", 0, "OR(EQ(a,1),AND(EQ(b,2),EQ(c,3)))", ""},
        {"a = 1 OR b = 2 OR c = 3", 0, "OR(OR(EQ(a,1),EQ(b,2)),EQ(c,3))", ""},
        {"a = 1 AND b = 2 AND c = 3", 0, "AND(AND(EQ(a,1),EQ(b,2)),EQ(c,3))", ""},
        {"NOT NOT (a = 1 OR b = 2) AND c = 3", 0, "AND(NOT(NOT(OR(EQ(a,1),EQ(b,2)))),EQ(c,3))", ""},
        {"x > 1 and y < 2", 1, "", ""},
        {"a BETWEEN 1 AND 5", 1, "", ""},
        {"a BETWEEN 1 TO 5", 0, "BETWEEN(a,TO(1,5))", ""},
        {"x NOT_BETWEEN -1.5 TO %2", 0, "NOT_BETWEEN(x,TO(f-1.5,%2))", ""},
        {"a BETWEEN b TO 5", 1, "", ""},
        {"x >= -0x10", 0, "GE(x,-16)", ""},
        {"x = 0x1F", 0, "EQ(x,31)", ""},
        {"x = 007", 0, "EQ(x,7)", ""},
        {"x = 1e3", 0, "EQ(x,f1000)", ""},
        {"x = 1.5E-2", 0, "EQ(x,f0.014999999999999999)", ""},
        {"x = 5.", 1, "", "Syntex ERROR: .\n"},
        {"x = %7", 0, "EQ(x,%7)", ""},
        {"x = %100", 1, "", ""},
        {"name = 'it\\'s'", 0, "EQ(name,'it\\'s')", ""},
        {"name = 'a\nb'", 0, "EQ(name,'a\nb')", ""},
        {"name = 'open", 1, "", "Syntex ERROR: '\n"},
        {"s[2].v > 1", 0, "GT(s[2].v,1)", ""},
        {"pos.x <> 0", 0, "NE(pos.x,0)", ""},
        {"m[1][2] = 0", 1, "", "Syntex ERROR: [\n"},
        {"x = y", 0, "EQ(x,y)", ""},
        {"5 < x", 0, "LT(5,x)", ""},
        {"1 = 2", 1, "", ""},
        {"x>-1", 0, "GT(x,-1)", ""},
        {"x -1", 1, "", ""},
        {"ORDER = 1 OR TO.x <= 2 OR AND_1 >= 3 OR Not < 4", 0,
         "OR(OR(OR(EQ(ORDER,1),LE(TO.x,2)),GE(AND_1,3)),LT(Not,4))", ""},
        {"((x = 1))", 0, "EQ(x,1)", ""},
        {"(x = 1", 1, "", ""},
        {"x = 1)", 1, "", ""},
        {"x = 1 y = 2", 1, "", ""},
        {"", 1, "", ""},
        {" \t\n", 1, "", ""},
        {"x = .5", 1, "", "Syntex ERROR: .\n"},
        {"x = 1\r", 1, "", "Syntex ERROR: \r\n"},
        {"x != 1", 1, "", "Syntex ERROR: !\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Parsed p = parse(c.text);
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.tree, c.tree);
        EXPECT_EQ(p.out, c.printed);
        // Scanner and grammar failures give the same message; only the printed text tells them
        // apart.
        EXPECT_EQ(p.error, c.result == 0 ? "" : "syntax error");
    }
}

TEST(FilterExpression, NestingBeyondTheBoundEndsWithMemoryExhausted)
{
    // Far more levels than the parser's stack accepts. The OR chain has no brackets at all, yet
    // its length alone must reach the same bound.
    const int n = 100000;
    std::string parens = std::string(n, '(') + "x = 1" + std::string(n, ')');
    std::string nots;
    for (int i = 0; i < n; ++i) {
        nots += "NOT ";
    }
    nots += "x = 1";
    std::string chain = "x = 0";
    for (int i = 1; i < n; ++i) {
        chain += " OR x = " + std::to_string(i);
    }
    for (const std::string* text : {&parens, &nots, &chain}) {
        Parsed p = parse(*text);
        // 2 is the parser's result for an exhausted stack, as opposed to 1 for a syntax error.
        EXPECT_EQ(p.result, 2);
        EXPECT_EQ(p.error, "memory exhausted");
    }
    // Within the bound the tree is built (and freed without recursion).
    Parsed deep = parse(std::string(5000, '(') + "x = 1" + std::string(5000, ')'));
    // Brackets add no nodes, so 5000 pairs still give a single comparison.
    EXPECT_EQ(deep.result, 0);
    EXPECT_EQ(deep.tree, "EQ(x,1)");
}

TEST(FilterExpression, ParsesOnTwoThreadsAtOnce)
{
    const char* texts[2] = {"a = 1 OR b = 2 AND NOT c = 3", "x BETWEEN 1 TO 0x10 AND s = 'q'"};
    const char* trees[2] = {"OR(EQ(a,1),AND(EQ(b,2),NOT(EQ(c,3))))", "AND(BETWEEN(x,TO(1,16)),EQ(s,'q'))"};
    int good[2] = {0, 0};
    // Each thread has its own buffer and root and writes only its own slot of good, so no lock is
    // needed. It does not go through parse(), whose output capture is shared by the whole process.
    auto run = [&](int k) {
        for (int i = 0; i < 2000; ++i) {
            QNDDSCFT_BUFFER_STATE b = qnddscft_scan_string(texts[k]);
            AstNode* root = nullptr;
            if (qnddscftparse(b, &root) == 0 && print(root) == trees[k]) {
                ++good[k];
            }
            AstTreeFree(root);
            qnddscft_delete_buffer(b);
        }
    };
    std::thread t0(run, 0);
    std::thread t1(run, 1);
    // Both joins must come before the counts are read and before the arrays that run refers to go
    // out of scope.
    t0.join();
    t1.join();
    EXPECT_EQ(good[0], 2000);
    EXPECT_EQ(good[1], 2000);
}

}  // namespace
