// Samples that hold samples through @shared members, in the generated C++ of
// types.idl: the byte files of the nesting folder and a 2 MiB chain made
// here. The reader takes any non-zero presence word and at most 64 levels,
// and refuses deeper input with -1; the writer, the size, the copy, the
// comparison and the print of a cyclic graph stop at the same depth.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "types.h"

namespace {

constexpr unsigned kLimit = 64;
constexpr std::size_t kDeepBytes = 2 * 1024 * 1024;

using Bytes = std::vector<unsigned char>;

Bytes fixture(const std::string& name)
{
    std::ifstream in(std::string(NESTING_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A chain of `bytes` / 8 nodes, every presence word 1 but the last.
Bytes chain(std::size_t bytes)
{
    Bytes b(bytes);
    for (std::size_t i = 0; i < bytes / 8; ++i) {
        const DDS_Long value = DDS_Long(i);
        const DDS_ULong present = i + 1 < bytes / 8 ? 1u : 0u;
        std::memcpy(&b[8 * i], &value, 4);
        std::memcpy(&b[8 * i + 4], &present, 4);
    }
    return b;
}

struct Sample
{
    Sample() { NodeInitialize(&s); }
    ~Sample() { NodeFinalize(&s); }
    Node s;
};

DDS_Long read(Node* s, Bytes& bytes)
{
    CDRDeserializer* r = CDRDeserializerInitialWBuf(reinterpret_cast<QN_INT8*>(bytes.data()), QN_UINT32(bytes.size()), true);
    const DDS_Long rc = NodeDeserialize(s, r, NULL);
    CDRDeserializerDestoryBuffer(r);
    return rc;
}

unsigned length(const Node* s)
{
    unsigned n = 0;
    for (; s != NULL; s = s->next)
        ++n;
    return n;
}

// What the writer puts for `s`; empty when it refuses.
Bytes written(const Node* s, std::size_t room)
{
    Bytes out(room);
    CDRSerializer* w = CDRSerializerInitialWBuf(reinterpret_cast<QN_INT8*>(out.data()), QN_UINT32(room), true);
    const bool ok = NodeSerialize(s, w) == 0;
    out.resize(ok ? room - CDRSerializerGetBufferSpace(w) : 0);
    CDRSerializerDestoryBuffer(w);
    return out;
}

}  // namespace

TEST(GeneratedCppNesting, AnyNonZeroPresenceWordIsPresentAndWrittenAsOne)
{
    Bytes bytes = fixture("node_presence_words.bin");
    Sample s;
    ASSERT_EQ(read(&s.s, bytes), 0);
    ASSERT_EQ(length(&s.s), 3u);
    EXPECT_EQ(s.s.next->value, 2);
    EXPECT_EQ(s.s.next->next->value, 3);
    const Bytes normal = {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(written(&s.s, 64), normal);
}

TEST(GeneratedCppNesting, ReaderTakesTheLimitAndRefusesDeeper)
{
    struct Case
    {
        const char* file;  // null: the 2 MiB chain
        DDS_Long rc;
    };
    for (const Case& c : {Case{"node_64_levels.bin", 0}, Case{"node_65_levels.bin", -1}, Case{nullptr, -1}}) {
        SCOPED_TRACE(c.file ? c.file : "2 MiB chain");
        Bytes bytes = c.file ? fixture(c.file) : chain(kDeepBytes);
        Sample s;
        EXPECT_EQ(read(&s.s, bytes), c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(length(&s.s), kLimit + 1);
            EXPECT_EQ(written(&s.s, bytes.size()), bytes);
        }
        // A refused sample holds what was read, no deeper than the limit.
        EXPECT_LE(length(&s.s), kLimit + 1);
    }
}

TEST(GeneratedCppNesting, CyclicGraphIsRefusedAndMeasuredToTheLimit)
{
    Node n;
    NodeInitialize(&n);
    n.next = &n;
    EXPECT_TRUE(written(&n, 4096).empty());
    EXPECT_EQ(NodeGetSerializedSampleSize(&n, 0), 8u * (kLimit + 1));
    {
        Sample copy;
        EXPECT_FALSE(NodeCopy(&copy.s, &n));
        EXPECT_LE(length(&copy.s), kLimit + 1);
    }
    testing::internal::CaptureStdout();
    NodePrintData(&n);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("nested too deep"), std::string::npos);

    // The writer takes 64 levels and refuses 65.
    std::vector<Node> nodes(kLimit + 2);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        NodeInitialize(&nodes[i]);
        nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : NULL;
    }
    EXPECT_EQ(written(&nodes[1], 4096).size(), 8u * (kLimit + 1));
    EXPECT_TRUE(written(&nodes[0], 4096).empty());
}
