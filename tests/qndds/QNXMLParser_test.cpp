/*
 * Checks the XML reader, the tree editing calls and the writer against outside tools, exact error
 * strings, hand-built trees and randomised edits. Tests that read text go through Doc, which holds
 * a private copy of the characters because the parser overwrites its input and the tree points
 * into it. describe() flattens a tree into the line format that the embedded Python script prints
 * from expat, so both readers compare as plain strings. toXml() does the same service for the
 * writer. Two tests start python3 or xmllint through the shell and need those tools installed.
 */
#include "QNXMLParser.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TestTimeouts.h"

namespace {

// A parsed tree together with the buffer it points into.
struct Doc {
    std::vector<char> buf;
    QNXMLElement* root = nullptr;
    // Copies the text, without adding a terminator, and parses the copy. A len below the text's
    // size hides the tail from the parser although the bytes are still in buf. An empty text is
    // passed as a null pointer with length 0.
    explicit Doc(const std::string& text, size_t len = std::string::npos) : buf(text.begin(), text.end())
    {
        if (len == std::string::npos) len = buf.size();
        root = QNXMLParseString(buf.empty() ? nullptr : buf.data(), len);
    }
    // The destructor body runs before buf is destroyed, so the tree is freed while the strings it
    // points to still exist.
    ~Doc() { QNXMLFree(root); }
    // A failed parse also yields a root, which carries the message; an empty string means success.
    std::string err() const { return QNXMLError(root); }
};

// The writer hands over a string that the caller must free. A null result becomes visible text, so
// a comparison fails with a readable message instead of crashing.
std::string toXml(QNXMLElement* x)
{
    char* s = QNXMLElementToXML(x);
    std::string r = s ? s : "<null>";
    free(s);
    return r;
}

// Must stay in step with esc() in the Python script. Each record is one line, so a raw newline in
// a text would look like the start of another record. Doubling the backslash keeps a typed
// backslash followed by n distinct from a real newline.
std::string escape(const std::string& s)
{
    std::string r;
    for (char c : s) {
        switch (c) {
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        case '\t': r += "\\t"; break;
        case '\\': r += "\\\\"; break;
        default: r += c;
        }
    }
    return r;
}

// Element names in document order, attributes (defaults applied, sorted) and text.
void describe(QNXMLElement* x, std::string& out)
{
    // Siblings are followed by the loop and only child levels recurse, so the call depth equals
    // the element depth.
    for (; x; x = x->ordered) {
        out += "E " + std::string(x->name) + "\n";
        std::vector<std::string> attrs;
        // attr is a flat list of name and value pairs ended by a null name, hence the step of 2.
        // Of repeated names only the first counts.
        for (size_t i = 0; x->attr[i]; i += 2) {
            bool first = true;
            for (size_t j = 0; j < i; j += 2)
                if (!strcmp(x->attr[j], x->attr[i])) first = false;
            if (first) attrs.push_back(std::string(x->attr[i]) + "=" + escape(x->attr[i + 1]));
        }
        // The defaults hang on the top of the tree. The cast holds only there, because the topmost
        // element is the one embedded in a QNXMLRoot; the loop climbs until no parent is left.
        QNXMLRoot* root = (QNXMLRoot*)x;
        while (root->xml.parent) root = (QNXMLRoot*)root->xml.parent;
        for (size_t i = 0; root->attr[i]; i++) {
            char** a = root->attr[i];
            if (strcmp(a[0], x->name)) continue;
            // Entry 0 is the element name, followed by groups of three that start with an
            // attribute name and its default. A null default adds nothing. In the corpus the empty
            // s element gets n from its declared default, while the s that sets n itself keeps
            // "own".
            for (size_t j = 1; a[j]; j += 3) {
                bool own = false;
                for (size_t k = 0; x->attr[k]; k += 2)
                    if (!strcmp(x->attr[k], a[j])) own = true;
                if (!own && a[j + 1]) attrs.push_back(std::string(a[j]) + "=" + escape(a[j + 1]));
            }
        }
        // Both sides sort the joined name=value strings, because declared defaults are appended
        // here after the attributes written in the tag.
        std::sort(attrs.begin(), attrs.end());
        for (auto& a : attrs) out += "A " + a + "\n";
        out += "T " + escape(x->txt) + "\n";
        describe(x->child, out);
    }
}

// Describes each file named on the command line, each description preceded
// by its length in bytes on a line of its own: one interpreter start for the
// whole corpus.
const char* const kExpatScript = R"PY(
import sys, xml.parsers.expat
def esc(s):
    return s.replace('\\', '\\\\').replace('\n', '\\n').replace('\r', '\\r').replace('\t', '\\t')
def describe(path):
    stack = []
    order = []
    def start(name, attrs):
        e = {'name': name, 'attrs': attrs, 'text': []}
        order.append((len(stack), e))
        stack.append(e)
    def end(name):
        stack.pop()
    def chars(data):
        if stack:
            stack[-1]['text'].append(data)
    p = xml.parsers.expat.ParserCreate()
    p.StartElementHandler = start
    p.EndElementHandler = end
    p.CharacterDataHandler = chars
    p.buffer_text = True
    p.ParseFile(open(path, 'rb'))
    res = []
    for depth, e in order:
        res.append('E ' + e['name'])
        for k in sorted('%s=%s' % (k, esc(v)) for k, v in e['attrs'].items()):
            res.append('A ' + k)
        res.append('T ' + esc(''.join(e['text'])))
    return ('\n'.join(res) + '\n').encode('utf-8')
for path in sys.argv[1:]:
    d = describe(path)
    sys.stdout.buffer.write(b'%d\n' % len(d) + d)
)PY";

// Returns what the command prints to standard output. The status is the raw pclose result, 0 only
// for a normal exit with code 0, or -1 when the command could not be started.
std::string runCommand(const std::string& cmd, int* status)
{
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) {
        *status = -1;
        return out;
    }
    char b[4096];
    size_t n;
    while ((n = fread(b, 1, sizeof b, f)) > 0) out.append(b, n);
    *status = pclose(f);
    return out;
}

// Well-formed documents on which this reader and expat must agree.
const char* const kCorpus[] = {
    "<r>\n  <a/>\n  <b>\n    <c/>\n  </b>\n</r>",
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- lead -->\n<r x='1' y=\"two\">a<b>c</b>d<b>e</b>f<c/>g</r>\n",
    "<!DOCTYPE r [\n<!ENTITY e \"hello\">\n<!ENTITY f \"&e; world\">\n<!ENTITY % p \"pp\">\n<!ENTITY g \"-&#65;\">\n]>"
    "<r a=\"&e;!\">&f; &lt;&#65;&#xE9;&g;&amp;amp;</r>",
    "<!DOCTYPE r [\n<!ATTLIST r kind (a|b) \"a\" name CDATA #IMPLIED fix CDATA #FIXED \"f  x\""
    " tok NMTOKENS #IMPLIED>\n<!ATTLIST s n CDATA \"d&#9;v\">\n]>\n"
    "<r tok=\"  w1   w2 \" name=\" a\tb\nc \"><s/><s n=\"own\"/></r>",
    "<r><![CDATA[<x>&amp;\n]]>t<?pi data?>u<!-- c -->v</r>",
    "<r>\r\nline\rnext\r\n</r>",
    "<r x=\"\xc3\xa9\">\xe6\x97\xa5\xe6\x9c\xac &#x65E5;&#26412;</r>",
    "<r a='x\"y' b=\"p'q\" c=\"&quot;&apos;&#10;\"/>",
    "<dds>\n  <qos_library name=\"Lib\">\n    <qos_profile name=\"P\" base_name=\"Lib::Base\" is_default_qos=\"true\">\n"
    "      <datawriter_qos>\n        <reliability>\n          <kind>RELIABLE_RELIABILITY_QOS</kind>\n"
    "          <max_blocking_time><sec>1</sec><nanosec>0</nanosec></max_blocking_time>\n        </reliability>\n"
    "        <history><kind>KEEP_LAST_HISTORY_QOS</kind><depth>10</depth></history>\n"
    "      </datawriter_qos>\n      <participant_qos>\n        <property><value>\n"
    "          <element><name>sysctl.global.net.max_udp_length</name><value>1024 * 63</value></element>\n"
    "        </value></property>\n      </participant_qos>\n    </qos_profile>\n  </qos_library>\n</dds>\n",
};

}  // namespace

TEST(QNXMLParser, AgreesWithExpatOnWellFormedDocuments)
{
    std::string dir = omktest::makeTempDir("xmldiff");
    std::string script = dir + "/describe.py";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before python3 opens it.
    std::ofstream(script) << kExpatScript;
    std::string cmd = "python3 " + script;
    int idx = 0;
    for (const char* text : kCorpus) {
        std::string file = dir + "/doc" + std::to_string(idx++) + ".xml";
        // Binary mode keeps the carriage returns of the line-end document unchanged on disk.
        std::ofstream(file, std::ios::binary) << text;
        cmd += " " + file;
    }
    int status = 0;
    const std::string all = runCommand(cmd, &status);
    ASSERT_EQ(status, 0) << all;
    size_t at = 0;
    idx = 0;
    for (const char* text : kCorpus) {
        SCOPED_TRACE(idx++);
        const size_t eol = all.find('\n', at);
        ASSERT_NE(eol, std::string::npos);
        // The output alternates a length line and that many bytes. The first document describes to
        // 48 bytes, so the output starts with "48", eol is 2, the description starts at 3 and the
        // next length line at 51.
        const size_t len = std::stoul(all.substr(at, eol - at));
        ASSERT_LE(eol + 1 + len, all.size());
        const std::string theirs = all.substr(eol + 1, len);
        at = eol + 1 + len;
        Doc d(text);
        ASSERT_STREQ(QNXMLError(d.root), "");
        std::string ours;
        describe(d.root, ours);
        EXPECT_EQ(ours, theirs);
    }
    // Nothing may follow the last description; leftover output would mean that the two sides have
    // lost step.
    EXPECT_EQ(at, all.size());
    std::filesystem::remove_all(dir);
}

// Writes each parsed document, has xmllint judge the result, then parses and writes it again. The
// second output is compared with the first and not with the source, since writing changes the
// form: an empty-element tag comes back as a start and an end tag.
TEST(QNXMLParser, WrittenTextIsWellFormedAndStable)
{
    std::string dir = omktest::makeTempDir("xmlwrite");
    int idx = 0;
    for (const char* text : kCorpus) {
        SCOPED_TRACE(idx);
        Doc d(text);
        ASSERT_STREQ(QNXMLError(d.root), "");
        std::string once = toXml(d.root);
        std::string file = dir + "/out" + std::to_string(idx++) + ".xml";
        std::ofstream(file, std::ios::binary) << once;
        int status = 0;
        // runCommand collects standard output only, so the diagnostics of xmllint are redirected
        // into it for the failure message.
        std::string msg = runCommand("xmllint --noout " + file + " 2>&1", &status);
        EXPECT_EQ(status, 0) << msg << once;
        Doc again(once);
        ASSERT_STREQ(QNXMLError(again.root), "");
        EXPECT_EQ(toXml(again.root), once);
    }
    std::filesystem::remove_all(dir);
}

TEST(QNXMLParser, ErrorTable)
{
    struct Case {
        std::string text;
        size_t len;
        const char* err;
    };
    const size_t all = std::string::npos;
    std::vector<Case> cases = {
        {"", all, "[error near line 1]: root tag missing"},
        {"just text", all, "[error near line 1]: root tag missing"},
        {"<!-- no element -->", all, "[error near line 1]: root tag missing"},
        {"\n\n<a>", all, "[error near line 3]: unclosed tag <a>"},
        {"<a></b>", all, "[error near line 1]: unexpected closing tag </b>"},
        {"<a/><b/>", all, "[error near line 1]: markup outside of root element"},
        {"<a>x</a", all, "[error near line 1]: missing >"},
        {"<a b='1'/x>", all, "[error near line 1]: missing >"},
        {"<a b='1' \n\x01", all, "[error near line 1]: missing >"},
        {"<a b=\"x></a>", all, "[error near line 1]: missing \""},
        {"<a b='x></a>", all, "[error near line 1]: missing '"},
        {"<a>\n<!-- x </a>", all, "[error near line 2]: unclosed <!--"},
        {"<a><!-- x -- y --></a>", all, "[error near line 1]: unclosed <!--"},
        {"<a>\n\n<![CDATA[x</a>", all, "[error near line 3]: unclosed <![CDATA["},
        {"<!DOCTYPE a [ <!ENTITY x 'y'> <a/>", all, "[error near line 1]: unclosed <!DOCTYPE"},
        {"<a><?pi x</a>", all, "[error near line 1]: unclosed <?"},
        {"<a><!x></a>", all, "[error near line 1]: unexpected <"},
        {"<a></a >x", all, ""},
        {"<!DOCTYPE a [<!ATTLIST ]><a/>", all, "[error near line 1]: unclosed <!ATTLIST"},
        {"<!DOCTYPE a [<!ATTLIST a b CDATA junk>]><a/>", all, "[error near line 1]: malformed <!ATTLIST"},
        {"<!DOCTYPE a [\n<!ATTLIST a b (x|y>\n]><a/>", all, "[error near line 2]: malformed <!ATTLIST"},
        {"<!DOCTYPE a [\n<!ENTITY e \"&e;\">]><a/>", all, "[error near line 2]: circular entity declaration &e;"},
        {"<!DOCTYPE a [<!ENTITY e \"&f;\"><!ENTITY f \"x&e;\">]><a/>", all,
         "[error near line 1]: circular entity declaration &f;"},
        // the final '>' counts although it is overwritten while parsing
        {"<a>x</a>", 8, ""},
        {"<a>x</a>", 7, "[error near line 1]: missing >"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        // For the last two rows the buffer is the same 8 bytes. With a length of 7 the final '>'
        // is in memory but out of bounds for the parser, so the tag counts as unfinished.
        Doc d(c.text, c.len);
        EXPECT_EQ(d.err(), c.err);
    }
}

TEST(QNXMLParser, IllFormedInputKeepsWhatThePartialReadGives)
{
    {
        Doc d("<a>&undeclared; &#0; &#65 &#x110000; &#99999999999999999999; &amp</a>tail");
        EXPECT_EQ(d.err(), "");
        // References that cannot be resolved stay as typed and are no error: an undeclared name,
        // code 0, a missing semicolon, a code above 0x10FFFF and a number too large for an
        // integer.
        EXPECT_STREQ(QNXMLText(d.root), "&undeclared; &#0; &#65 &#x110000; &#99999999999999999999; &amp");
    }
    {
        Doc d("<a b=c d=\"e\"/>");
        EXPECT_EQ(d.err(), "");
        // An unquoted value is not read as a value: b gets an empty string and c becomes an
        // attribute of its own.
        EXPECT_STREQ(QNXMLAttr(d.root, "b"), "");
        EXPECT_STREQ(QNXMLAttr(d.root, "c"), "");
        EXPECT_STREQ(QNXMLAttr(d.root, "d"), "e");
    }
    {
        Doc d("<a>x<b/>y</a>z<!-- after -->w");
        EXPECT_EQ(d.err(), "");
        EXPECT_STREQ(QNXMLText(d.root), "xy");
        // The element's text is stored joined as "xy". The child's offset of 1 lets the writer put
        // it back between the two letters, and text behind the root is dropped.
        EXPECT_EQ(toXml(d.root), "<a>x<b></b>y</a>");
    }
}

TEST(QNXMLParser, DecodingAndEscaping)
{
    Doc d("<a x=\"1\" x=\"2\" q=\"it's\">&lt;&#65;&#xE9;</a>");
    ASSERT_EQ(d.err(), "");
    // Code E9 lies above 7 bits and becomes two UTF-8 bytes, C3 A9.
    EXPECT_STREQ(QNXMLText(d.root), "<A\xc3\xa9");
    EXPECT_STREQ(QNXMLAttr(d.root, "x"), "1");
    // The repeated x is written once with its first value. The less-than sign is escaped again,
    // while the UTF-8 bytes go out unchanged.
    EXPECT_EQ(toXml(d.root), "<a x=\"1\" q=\"it's\">&lt;A\xc3\xa9</a>");

    QNXMLElement* t = QNXMLNew("t");
    QNXMLSetText(t, "a<b>&c'\"\n\t\r");
    QNXMLSetAttr(t, "v", "l\nt\t\"q\"'<&\r");
    // Attribute values need more escaping than text: a reader turns a raw newline or tab there
    // into a space, and a double quote would end the value. The carriage return is escaped in both
    // places, since line-end handling would turn it into a newline.
    EXPECT_EQ(toXml(t), "<t v=\"l&#xA;t&#x9;&quot;q&quot;'&lt;&amp;&#xD;\">a&lt;b&gt;&amp;c'\"\n\t&#xD;</t>");
    QNXMLFree(t);

    Doc empty("<e/>");
    EXPECT_EQ(toXml(empty.root), "<e></e>");
}

TEST(QNXMLParser, AttributeListDefaultsAndNormalisation)
{
    Doc d("<!DOCTYPE r [<!ATTLIST r k (w|v) #IMPLIED d CDATA \"dv\" n CDATA #IMPLIED>]>"
          "<r k=\" \t w1   w2 \" n=\" a  b \"/>");
    ASSERT_EQ(d.err(), "");
    // An attribute of a non-CDATA type is trimmed and its inner runs of blanks shrink to one
    // space. The CDATA attribute n below keeps its spaces.
    EXPECT_STREQ(QNXMLAttr(d.root, "k"), "w1 w2");
    EXPECT_STREQ(QNXMLAttr(d.root, "n"), " a  b ");
    EXPECT_STREQ(QNXMLAttr(d.root, "d"), "dv");
    EXPECT_EQ(QNXMLAttr(d.root, "none"), nullptr);
    // A declared default is written out as if it stood in the tag, after the tag's own attributes.
    EXPECT_EQ(toXml(d.root), "<r k=\"w1 w2\" n=\" a  b \" d=\"dv\"></r>");
}

TEST(QNXMLParser, ProcessingInstructionsAndStandalone)
{
    Doc d("<?xml version='1.0' standalone='yes'?><?lead one?><r><?in two?></r><?tail?>");
    ASSERT_EQ(d.err(), "");
    // The XML declaration sets this flag but is not kept as an instruction, so the output below
    // lacks it.
    EXPECT_EQ(((QNXMLRoot*)d.root)->standalone, 1);
    const char** lead = QNXMLPi(d.root, "lead");
    ASSERT_TRUE(lead[0]);
    EXPECT_STREQ(lead[0], "one");
    EXPECT_EQ(lead[1], nullptr);
    // An unknown target gives an empty list and not a null pointer, so the first entry can be read
    // without a check.
    EXPECT_EQ(QNXMLPi(d.root, "none")[0], nullptr);
    // Instructions are placed only before or after the root, so the one from inside r comes out
    // behind it.
    EXPECT_EQ(toXml(d.root), "<?lead one?>\n<r></r>\n<?in two?>\n<?tail?>");
}

TEST(QNXMLParser, LineNumbers)
{
    Doc d("<r>\n  <a/>\n  <b>\n    <c/>\n  </b>\n</r>");
    ASSERT_EQ(d.err(), "");
    QNXMLElement* a = QNXMLChildElement(d.root, "a");
    QNXMLElement* b = QNXMLChildElement(d.root, "b");
    QNXMLElement* c = QNXMLChildElement(b, "c");
    EXPECT_EQ(QNXMLGetTagLineNumber(d.root), 1u);
    EXPECT_EQ(QNXMLGetTagLineNumber(a), 2u);
    EXPECT_EQ(QNXMLGetTagLineNumber(b), 3u);
    EXPECT_EQ(QNXMLGetTagLineNumber(c), 4u);
    EXPECT_EQ(QNXMLGetTagLineCount(d.root), 5u);
    EXPECT_EQ(QNXMLGetTagLineNumber(nullptr), 1u);
}

TEST(QNXMLParser, PathsAndGroups)
{
    Doc d("<r><a/><b/><a><b id='1'/><b id='2'/></a></r>");
    ASSERT_EQ(d.err(), "");
    // The path alternates names and indexes. An index counts from 0 among children of the same
    // name, so "a", 1 is the second a although b stands between them. Index -1 selects the first b
    // here.
    QNXMLElement* b = QNXMLGet(d.root, "a", 1, "b", -1, "");
    ASSERT_TRUE(b);
    EXPECT_STREQ(QNXMLAttr(b, "id"), "1");
    EXPECT_STREQ(QNXMLAttr(QNXMLGet(d.root, "a", 1, "b", 1, NULL), "id"), "2");
    EXPECT_EQ(QNXMLGet(d.root, "a", 2, NULL), nullptr);
    EXPECT_EQ(QNXMLGet(d.root, "zz", 0, NULL), nullptr);
    EXPECT_EQ(QNXMLIdx(QNXMLChildElement(d.root, "a"), 1), QNXMLGet(d.root, "a", 1, NULL));

    QNXMLElement* t = QNXMLNew("t");
    QNXMLElement* x1 = QNXMLAddChild(t, "x", 0);
    QNXMLElement* y = QNXMLAddChild(t, "y", 0);
    QNXMLElement* x2 = QNXMLAddChild(t, "x", 0);
    QNXMLElement* x3 = QNXMLAddChild(t, "x", 0);
    // Equal offsets keep the order of the calls, so the document order is x1, y, x2, x3. Three
    // links describe it: ordered runs through all children, next through those of one name, and
    // sibling from the first of one name to the first of the next.
    EXPECT_EQ(t->child, x1);
    EXPECT_EQ(x1->ordered, y);
    EXPECT_EQ(y->ordered, x2);
    EXPECT_EQ(x2->ordered, x3);
    EXPECT_EQ(x1->next, x2);
    EXPECT_EQ(x2->next, x3);
    EXPECT_EQ(x1->sibling, y);
    EXPECT_EQ(toXml(t), "<t><x></x><y></y><x></x><x></x></t>");
    // the first child leaves: its group stays listed, headed by its next member, after y
    QNXMLFree(QNXMLCut(x1));
    EXPECT_EQ(t->child, y);
    EXPECT_EQ(y->sibling, x2);
    EXPECT_EQ(QNXMLChildElement(t, "x"), x2);
    EXPECT_EQ(toXml(t), "<t><y></y><x></x><x></x></t>");
    QNXMLFree(QNXMLCut(x3));
    EXPECT_EQ(x2->next, nullptr);
    EXPECT_EQ(toXml(t), "<t><y></y><x></x></t>");
    QNXMLFree(t);
}

TEST(QNXMLParser, SetAttrAddsReplacesAndRemoves)
{
    QNXMLElement* t = QNXMLNew("t");
    EXPECT_EQ(QNXMLSetAttr(t, "a", NULL), t);
    // Removing an attribute that does not exist must not allocate: the element keeps pointing at
    // the shared empty list.
    EXPECT_EQ(t->attr, QNXML_NIL);
    QNXMLSetAttr(t, "a", "1");
    QNXMLSetAttr(t, "b", "2");
    QNXMLSetAttr(t, "a", "3");
    // Replacing a value leaves the attribute in its place, so a still comes before b.
    EXPECT_EQ(toXml(t), "<t a=\"3\" b=\"2\"></t>");
    QNXMLSetAttr(t, "a", NULL);
    EXPECT_EQ(QNXMLAttr(t, "a"), nullptr);
    EXPECT_STREQ(t->attr[0], "b");
    EXPECT_EQ(t->attr[2], nullptr);
    // Behind the null that ends the pairs sits a string with one character for each attribute.
    // After the removal one pair is left, so its length must have shrunk to 1 as well.
    EXPECT_EQ(strlen(t->attr[3]), 1u);
    EXPECT_EQ(toXml(t), "<t b=\"2\"></t>");
    QNXMLFree(t);

    // editing a parsed element: buffer strings are never freed, copies are
    Doc d("<p v='&lt;x'/>");
    QNXMLSetAttr(d.root, "v", "y");
    QNXMLSetAttr(d.root, "w", "z");
    QNXMLSetAttr(d.root, "v", NULL);
    EXPECT_EQ(toXml(d.root), "<p w=\"z\"></p>");
}

TEST(QNXMLParser, FreeingAChildNotCutTakesTheFollowingOnesAndKeepsTheParentSound)
{
    Doc d("<r><a/><b/><a/><c/></r>");
    QNXMLElement* b = QNXMLChildElement(d.root, "b");
    // b is still linked, so the second a and c, which follow it in document order, go with it.
    QNXMLFree(b);
    EXPECT_EQ(toXml(d.root), "<r><a></a></r>");
    // The second a was next in this group; the link must be cleared or it would point to freed
    // memory.
    EXPECT_EQ(QNXMLChildElement(d.root, "a")->next, nullptr);
    EXPECT_EQ(QNXMLChildElement(d.root, "c"), nullptr);
}

TEST(QNXMLParser, HostileDocumentsEndInBoundedTime)
{
    auto t0 = std::chrono::steady_clock::now();
    std::string bomb = "<!DOCTYPE r [\n<!ENTITY e0 \"ha\">\n";
    for (int i = 1; i < 10; i++) {
        bomb += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; j++) bomb += "&e" + std::to_string(i - 1) + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n<r>&e9;</r>";
    {
        Doc d(bomb);
        EXPECT_EQ(d.err(), "[error near line 13]: entity expansion limit exceeded");
    }
    // empty replacement texts cost their references too
    std::string empty = "<!DOCTYPE r [<!ENTITY e0 \"\">";
    // The full expansion is zero bytes long but still takes about 10^9 references, so a limit on
    // output size alone would never stop it.
    for (int i = 1; i < 10; i++) {
        empty += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; j++) empty += "&e" + std::to_string(i - 1) + ";";
        empty += "\">";
    }
    empty += "]><r a=\"&e9;\"/>";
    {
        Doc d(empty);
        EXPECT_EQ(d.err(), "[error near line 1]: entity expansion limit exceeded");
    }
    // parameter entities nest without end
    {
        Doc d("<!DOCTYPE r [<!ENTITY % p \"%p;\"><!ENTITY x \"%p;\">]><r/>");
        EXPECT_EQ(d.err(), "[error near line 1]: entity expansion limit exceeded");
    }
    std::string deep;
    for (int i = 0; i < 100000; i++) deep += "<x>";
    {
        Doc d(deep);
        // The depth check fires while reading, before the end of input could report the tags as
        // unclosed.
        EXPECT_EQ(d.err(), "[error near line 1]: element nesting too deep <x>");
    }
    std::string ok;
    // Exactly QNXML_MAX_DEPTH levels must still be accepted, which pins the limit from the other
    // side.
    for (int i = 0; i < QNXML_MAX_DEPTH; i++) ok += "<x>";
    for (int i = 0; i < QNXML_MAX_DEPTH; i++) ok += "</x>";
    {
        Doc d(ok);
        EXPECT_EQ(d.err(), "");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - t0, omktest::kStallLimit);
}

TEST(QNXMLParser, MillionChildrenWithoutExhaustingTheStack)
{
    const size_t n = 1000000;
    std::string text = "<r>";
    // Exact size: each child takes 5 characters including its newline, and the root's tags with
    // the last newline take 8.
    text.reserve(n * 5 + 8);
    for (size_t i = 0; i < n; i++) text += "\n<c/>";
    text += "\n</r>";
    Doc d(text);
    ASSERT_EQ(d.err(), "");
    EXPECT_EQ(QNXMLGetTagLineCount(d.root), n + 1);
    // Parsing, writing and the freeing at the end of the test have to walk a million siblings in a
    // loop; one call per sibling would use up the stack.
    QNXMLElement* last = QNXMLIdx(QNXMLChildElement(d.root, "c"), (int)n - 1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->next, nullptr);
    char* out = QNXMLElementToXML(d.root);
    ASSERT_TRUE(out);
    // The opening tag has 3 characters, each child 8 (a newline and a start and end tag of 7
    // together), and the last newline with the closing tag 5.
    EXPECT_EQ(strlen(out), 3 + n * 8 + 5);
    free(out);
}

namespace {

// The three child links of p agree: the document order with nondecreasing
// offsets, each name group in document order, and the group list holding the
// first member of every group once, in order of first appearance.
std::string linkFault(QNXMLElement* p)
{
    std::vector<QNXMLElement*> order;
    for (QNXMLElement* c = p->child; c; c = c->ordered) {
        if (c->parent != p) return "parent";
        // Equal offsets are allowed, since several children may sit at the same point of the text.
        if (!order.empty() && order.back()->off > c->off) return "offsets";
        order.push_back(c);
        // The tests link far fewer children than this, so reaching the bound means a cycle;
        // without it the walk would not end.
        if (order.size() > 10000) return "document order loops";
    }
    std::vector<QNXMLElement*> heads;
    for (QNXMLElement* c : order) {
        bool seen = false;
        for (QNXMLElement* h : heads) seen = seen || !strcmp(h->name, c->name);
        if (!seen) heads.push_back(c);
    }
    std::vector<QNXMLElement*> glist;
    for (QNXMLElement* g = p->child; g; g = g->sibling) {
        glist.push_back(g);
        if (glist.size() > 10000) return "group list loops";
    }
    // Compares pointers and not names, so the list has to hold the very first element of each
    // name, in the right order.
    if (glist != heads) return "group list";
    for (QNXMLElement* h : heads) {
        std::vector<QNXMLElement*> want, got;
        for (QNXMLElement* c : order)
            if (!strcmp(c->name, h->name)) want.push_back(c);
        for (QNXMLElement* m = h; m; m = m->next) got.push_back(m);
        if (want != got) return std::string("group ") + h->name;
    }
    return "";
}

}  // namespace

TEST(QNXMLParser, InsertAndCutKeepTheChildLinksSound)
{
    // A fixed seed makes the run repeatable, so the round and step in a failure message lead back
    // to the same state.
    std::mt19937 rng(7108);
    for (int round = 0; round < 200; round++) {
        QNXMLElement* root = QNXMLNew("r");
        std::vector<QNXMLElement*> live;
        for (int step = 0; step < 40; step++) {
            // Adds about two times in three, so the tree tends to grow while cuts still hit it in
            // many shapes.
            if (live.empty() || rng() % 3) {
                // Only three names are used, so groups soon have several members. The array ends
                // with this block while later checks read the names, so an element needs its own
                // copy.
                char name[2] = {(char)('a' + rng() % 3), 0};
                live.push_back(QNXMLAddChild(root, name, rng() % 4));
            } else {
                size_t i = rng() % live.size();
                QNXMLElement* x = live[i];
                live.erase(live.begin() + i);
                if (rng() % 2) {
                    QNXMLFree(QNXMLCut(x));
                } else {
                    // The element is unlinked first and then linked again at another offset; it
                    // stays the same object, so x goes back into live.
                    QNXMLInsert(QNXMLCut(x), root, rng() % 4);  // moved elsewhere
                    live.push_back(x);
                }
            }
            std::string fault = linkFault(root);
            ASSERT_EQ(fault, "") << "round " << round << " step " << step;
        }
        QNXMLFree(root);
    }
    // the parser links appended children the same way
    Doc d("<r>t<a/>u<b/><a/>v<c><a/>w<b/><a/></c><b/>x<a/></r>");
    ASSERT_EQ(d.err(), "");
    EXPECT_EQ(linkFault(d.root), "");
    EXPECT_EQ(linkFault(QNXMLChildElement(d.root, "c")), "");
    // The text before the first b is "t" and "u", which makes its offset 2; the a between them
    // does not count.
    EXPECT_EQ(QNXMLChildElement(d.root, "b")->off, 2u);
}
