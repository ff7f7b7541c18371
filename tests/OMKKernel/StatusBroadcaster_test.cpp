// The status document's pieces that need no DDS: command names, builtin
// type names and the registered design's element.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml_print.hpp>

#include "KernelLogCapture.h"
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/StatusBroadcastor.h"
#include "QNBase/QNCompress.h"

using kerneltest::Captured;

namespace {

// A design as a model registers it: the compressed block's length, then the block.
std::string framedDesign(const std::string& xml)
{
    // The compressed bytes may hold zeros, so the block travels with its size throughout and is
    // never treated as a C string.
    const base::CByteArray block =
        base::qnCompress(reinterpret_cast<const unsigned char*>(xml.data()), static_cast<int>(xml.size()));
    const uint32_t n = static_cast<uint32_t>(block.size());
    // Most significant byte first. Each char() keeps the low eight bits of its shift, so a block
    // of 300 bytes is framed as 00 00 01 2c. The length does not count these four bytes
    // themselves.
    std::string out = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return out + std::string(block.constData(), static_cast<size_t>(block.size()));
}

// The "design" element for a design, printed alone.
std::string designElement(const std::string& design)
{
    // A rapidxml document carries the first block of its memory pool inside the object, tens of
    // kilobytes by default, so it is made on the heap.
    std::unique_ptr<rapidxml::xml_document<>> doc(new rapidxml::xml_document<>());
    // rapidxml nodes point at their text instead of holding it, so whatever the call parks in this
    // buffer must stay alive until print has run.
    std::vector<char> cache;
    rapidxml::xml_node<>* element = StatusBroadcastor::addXmlElement(*doc, doc.get(), "design");
    StatusBroadcastor::createDesignXmlElement(*doc, element, design, cache);
    std::string out;
    // With flags 0 print indents by tabs and ends each node with a newline, the document node
    // included. That is why expected texts end in two newlines.
    rapidxml::print(std::back_inserter(out), *doc, 0);
    return out;
}

}  // namespace

TEST(StatusBroadcaster, CommandNames)
{
    // The rows past "step" and "reset" probe the edges: 6 is the first number after the last name
    // and -1 lies below the first. Both must give "unknown", not a null pointer.
    const struct {
        int command;
        const char* name;
    } cases[] = {{0, "stop"},    {1, "start"}, {2, "pause"},     {3, "resume"}, {4, "step"},
                 {5, "reset"},   {6, "unknown"}, {256, "unknown"}, {-1, "unknown"}};
    for (const auto& c : cases)
        EXPECT_STREQ(StatusBroadcastor::getCommandName(static_cast<aub::TaskCommand>(c.command)), c.name) << c.command;
}

TEST(StatusBroadcaster, BuiltinTypeUuidsShowTheirNames)
{
    // A UUID without a short name comes back unchanged, which covers the void type, a foreign UUID
    // and the empty string.
    const struct {
        const char* uuid;
        const char* shown;
    } cases[] = {
        {OMK_UUID_BOOL, "bool"},     {OMK_UUID_INT8, "int8"},     {OMK_UUID_UINT8, "uint8"},
        {OMK_UUID_INT16, "int16"},   {OMK_UUID_UINT16, "uint16"}, {OMK_UUID_INT32, "int32"},
        {OMK_UUID_UINT32, "uint32"}, {OMK_UUID_INT64, "int64"},   {OMK_UUID_UINT64, "uint64"},
        {OMK_UUID_REAL32, "real32"}, {OMK_UUID_REAL64, "real64"}, {OMK_UUID_STRING, "string"},
        {OMK_UUID_ENUM, "enum"},     {OMK_UUID_VOID, OMK_UUID_VOID},
        {"11111111-2222-3333-4444-555555555555", "11111111-2222-3333-4444-555555555555"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StatusBroadcastor::typeUuidReplace(c.uuid), c.shown) << c.uuid;
}

TEST(StatusBroadcaster, DesignFailuresLeaveTheElementEmpty)
{
    kerneltest::LogCapture capture;
    std::string deep;
    // The tags are never closed. The expected message shows that the depth limit answers before
    // the missing end tags can.
    for (int i = 0; i < 1001; ++i) deep += "<a>";
    // A model without a design is no fault: only a design that is there and broken is an error.
    const struct {
        const char* what;
        // Binary heads are built with an explicit length, because a literal starting with a zero
        // byte would otherwise give an empty string. "abc" is added separately, since its letters
        // are hex digits and would be drawn into the \x0a escape.
        std::string design;
        omklog::Severity severity;
        // The mismatch figures include the four length bytes: a head of 10 expects 4 + 10 = 14,
        // while 4 + 3 = 7 are there. The "garbag" head says 6, which is right, so that row passes
        // the length check and fails later.
        std::string logged;
    } cases[] = {
        {"empty", "", omklog::DBUG, "Design data is empty."},
        {"four bytes", std::string(4, '\0'), omklog::ERRR, "Design data length is too short: 4"},
        {"length mismatch", std::string("\0\0\0\x0a", 4) + "abc", omklog::ERRR,
         "Design data length mismatch: expected 14, got 7"},
        {"no compressed block", std::string("\0\0\0\x06", 4) + "garbag", omklog::ERRR,
         "Design XML root element is null."},
        {"no XML", framedDesign("just text"), omklog::ERRR, "Failed to parse design XML: expected <"},
        {"no root element", framedDesign("<?xml version=\"1.0\"?>\n<!-- nothing -->\n"), omklog::ERRR,
         "Design XML root element is null."},
        {"nested too deep", framedDesign(deep), omklog::ERRR,
         "Failed to parse design XML: element nesting deeper than 1000 levels"},
    };
    // Drops what was captured so far, so that each row below sees its own records alone.
    capture.take();
    for (const auto& c : cases) {
        EXPECT_EQ(designElement(c.design), "<design/>\n\n") << c.what;
        // The whole list is compared, so a second record for the same fault fails the row just as
        // a missing one does.
        const std::vector<Captured> expected = {{c.severity, "Framework", c.logged}};
        EXPECT_EQ(capture.take(), expected) << c.what;
    }
}

TEST(StatusBroadcaster, DesignRootBecomesTheDesignElement)
{
    kerneltest::LogCapture capture;
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<model_design version=\"2\" owner=\"x\">\n"
        "  <interface name=\"in_pos\" kind=\"input\"/>\n  <note>hello &amp; bye</note>\n</model_design>\n";
    // The root's own name and its version and owner attributes are gone; its children hang
    // directly under "design". The entity is written as &amp; again on printing.
    EXPECT_EQ(designElement(framedDesign(xml)),
              "<design>\n\t<interface name=\"in_pos\" kind=\"input\"/>\n\t<note>hello &amp; bye</note>\n</design>\n\n");
    EXPECT_TRUE(capture.take().empty());
}

TEST(StatusBroadcaster, AttributeForms)
{
    std::unique_ptr<rapidxml::xml_document<>> doc(new rapidxml::xml_document<>());
    // The cast picks the C string overload. A null text leaves the element without a value of its
    // own.
    rapidxml::xml_node<>* e = StatusBroadcastor::addXmlElement(*doc, doc.get(), "e", static_cast<const char*>(nullptr));
    StatusBroadcastor::addXmlAttribute(*doc, e, "null", static_cast<const char*>(nullptr));
    // This temporary is destroyed long before print runs, and rapidxml keeps only pointers, so the
    // output is right only if the text was copied into storage that lives on.
    StatusBroadcastor::addXmlAttribute(*doc, e, "text", std::string("a<b"));
    StatusBroadcastor::addXmlAttribute(*doc, e, "number", -42LL);
    StatusBroadcastor::addXmlAttribute(*doc, e, "yes", true);
    StatusBroadcastor::addXmlAttribute(*doc, e, "no", false);
    StatusBroadcastor::addXmlElement(*doc, e, "child", "中文");
    std::string out;
    rapidxml::print(std::back_inserter(out), *doc, 0);
    EXPECT_EQ(out, "<e null=\"\" text=\"a&lt;b\" number=\"-42\" yes=\"true\" no=\"false\">\n\t<child>中文</child>\n</e>\n\n");
}
