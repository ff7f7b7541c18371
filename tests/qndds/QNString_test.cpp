// The DDS heap string and the text forms of identity values and lists.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "QNString.h"
#include "QNTypeToString.h"

namespace {

TEST(QNString, EmptyHasNoBuffer)
{
    QNString a, b(""), c(NULL), d("x");
    EXPECT_EQ(a.c_str(), nullptr);
    EXPECT_EQ(b.c_str(), nullptr);
    EXPECT_EQ(c.size(), 0u);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == d);
    EXPECT_FALSE(d == a);
    QNString e(d);
    EXPECT_TRUE(e == d);
    EXPECT_NE(e.c_str(), d.c_str());
    e = "";
    EXPECT_EQ(e.c_str(), nullptr);
    d = d.c_str();
    EXPECT_STREQ(d.c_str(), "x");
    d += 'y';
    d += '\0';
    EXPECT_STREQ(d.c_str(), "xy");
    EXPECT_EQ(d.size(), 2u);
    EXPECT_STREQ(QNString::to_str((QN_UINT32)4000000000u).c_str(), "4000000000");
    EXPECT_STREQ(QNString::to_str((QN_INT32)-5).c_str(), "-5");
}

TEST(QNString, Searches)
{
    const QN_UINT32 npos = QNString::npos;
    QNString s("a,b;c");
    struct Case {
        QN_UINT32 got, want;
    };
    const Case cases[] = {
        {s.find_first_of(QNString(",;")), 1},
        {s.find_first_of(QNString(",;"), 2), 3},
        {s.find_first_of(QNString("")), npos},
        {s.find_first_of(QNString(","), 5), npos},
        {s.find_first_not_of(QNString("a,")), 2},
        {s.find_last_of(QNString(",;")), 3},
        {s.find_last_of(QNString(",;"), 3), 1},
        {s.find_last_of(QNString(",;"), 100), 3},
        {s.find_last_not_of(QNString("c;")), 2},
        {QNString().find_last_of(QNString("a")), npos},
        {s.find_last_of(QNString("")), npos},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        EXPECT_EQ(cases[i].got, cases[i].want) << i;
    }
}

TEST(QNString, SplitDropsEmptyParts)
{
    struct Case {
        const char* text;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"", {}}, {",,,", {}}, {"abc", {"abc"}}, {"a,,b,", {"a", "b"}}, {",x,yz", {"x", "yz"}},
    };
    for (const Case& c : cases) {
        QNString::StringList list;
        list.push_back(QNString("stale"));
        EXPECT_EQ(QNString::split_str(c.text, ',', list), c.parts.size()) << c.text;
        std::vector<std::string> got;
        for (QNString::StringList::iterator it = list.begin(); it != list.end(); ++it) {
            got.push_back((*it).c_str());
        }
        EXPECT_EQ(got, c.parts) << c.text;
    }
    QNString::StringList untouched;
    untouched.push_back(QNString("keep"));
    EXPECT_EQ(QNString::split_str(NULL, ',', untouched), 0u);
    EXPECT_EQ(untouched.size(), 1u);
}

TEST(QNString, WildcardMatch)
{
    struct Case {
        const char* pattern;
        const char* subject;
        bool match;
    };
    const Case cases[] = {
        {"a?c", "abc", true},   {"a?c", "ac", false},  {"*c", "abc", true},     {"ab*", "ab", false},
        {"", "", true},         {"", "a", false},      {"a", "", false},        {"*", "", true},
        {"*", "anything", true}, {"lib*", "library", true}, {"lib*", "libA", true}, {"lib*", "lib", false},
        {"a*b", "ab", true},    {"a*b", "axxb", true}, {"a*b", "axxbc", false}, {"*a*b*c", "xaybzc", true},
        {"A?C", "abc", false},  {"a*b*c", "abbbc", true}, {"??", "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QNString::match(c.pattern, c.subject), c.match) << c.pattern << " / " << c.subject;
    }
}

TEST(TypeToString, IdentityValues)
{
    GuidPrefix_t p = {1, 2, 3};
    EXPECT_STREQ(GuidPrefixToString(&p), "(00000001)(00000002)(00000003)");
    EXPECT_STREQ(GuidPrefixToString(NULL), "null");
    GuidPrefix_t q = {0xAABBCCDDu, 0, 0xFFFFFFFFu};
    std::string both = std::string(GuidPrefixToString(&p)) + GuidPrefixToString2(&q);
    EXPECT_EQ(both, "(00000001)(00000002)(00000003)(aabbccdd)(00000000)(ffffffff)");
    GUID_t g;
    g.m_prefix = p;
    g.m_entityId.entityKey[0] = 0;
    g.m_entityId.entityKey[1] = 0;
    g.m_entityId.entityKey[2] = 1;
    g.m_entityId.entityKind = 0xC1;
    char want[64];
    snprintf(want, sizeof(want), "(00000001)(00000002)(00000003)(%08x)", EntityIdToUINT32(&g.m_entityId));
    EXPECT_STREQ(GuidToString(&g), want);
    EXPECT_STREQ(GuidToString2(NULL), "null");

    DDS_InstanceHandle_t h;
    for (int i = 0; i < 16; ++i) {
        h.value[i] = (QN_UINT8)(i * 17);
    }
    h.valid = 0;
    EXPECT_STREQ(InstanceHandleToString(&h), "null");
    h.valid = 1;
    EXPECT_STREQ(InstanceHandleToString(&h), "1:00112233445566778899aabbccddeeff");
    EXPECT_STREQ(InstanceHandleToString2(NULL), "null");
}

TEST(TypeToString, ListsAreCutAtTheirLimit)
{
    DDS_StringSeq seq;
    DDS_StringSeq_initialize(&seq);
    std::string longText(5000, 'x');
    ASSERT_TRUE(DDS_StringSeq_ensure_length(&seq, 3, 3));
    DDS_String* e0 = DDS_StringSeq_get_reference(&seq, 0);
    DDS_String* e1 = DDS_StringSeq_get_reference(&seq, 1);
    *e0 = const_cast<char*>("first");
    *e1 = const_cast<char*>(longText.c_str());
    DDS_String* e2 = DDS_StringSeq_get_reference(&seq, 2);
    *e2 = const_cast<char*>(longText.c_str());
    std::string text = QNStringSeqToString(&seq);
    EXPECT_EQ(text.size(), 8320u);
    EXPECT_EQ(text.compare(0, 40, "ownership(1) length(3) maximum(3):\nfirst"), 0) << text.substr(0, 60);
    *e1 = NULL;
    *e2 = NULL;
    text = QNStringSeqToString(&seq);
    EXPECT_EQ(text, "ownership(1) length(3) maximum(3):\nfirst\nnull\nnull\n");
    *e0 = NULL;
    DDS_StringSeq_finalize(&seq);
    EXPECT_STREQ(QNStringSeqToString(NULL), "null");

    DDS_PropertyList list;
    DDS_PropertyListInsert(&list, "n1", "v1", NULL);
    DDS_PropertyListInsert(&list, "n2", "v2", NULL);
    EXPECT_STREQ(PropertyListToString(&list), "size(2)\nname(n1), value(v1) name(n2), value(v2) ");
    EXPECT_STREQ(PropertyListToString(NULL), "null");
    std::string big(9000, 'y');
    DDS_PropertyListInsert(&list, big.c_str(), big.c_str(), NULL);
    EXPECT_EQ(strlen(PropertyListToString(&list)), 16491u);
    DDS_PropertyListClear(&list);
}

}  // namespace
