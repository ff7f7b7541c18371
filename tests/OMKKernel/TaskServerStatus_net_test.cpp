// The stand-in's reading of the status documents models broadcast: the
// kernel's own frames, plain and compressed, name the instance and the task;
// a frame that does not read whole names nothing.
#include <gtest/gtest.h>

#include <string>

#include "OMKKernel/StatusBroadcastor.h"
#include "QNBase/QNCompress.h"
#include "tools/taskserver/StatusWatch.h"

namespace {

// The size is passed along because frames hold zero bytes, at which a conversion from a C string
// would stop.
base::CByteArray bytes(const std::string& s) { return base::CByteArray(s.data(), static_cast<int>(s.size())); }

// Most significant byte first, whatever the host's own order: 3 becomes 00 00 00 03.
std::string bigEndian32(uint32_t n) { return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)}; }

// A frame is a four-byte length word, then a block of exactly that many bytes. Plain frames carry
// a zero word instead, followed by the bare XML.
std::string compressedFrame(const std::string& text)
{
    const base::CByteArray block =
        base::qnCompress(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    return bigEndian32(static_cast<uint32_t>(block.size())) + std::string(block.constData(), size_t(block.size()));
}

TEST(TaskServerStatus, KernelFramesPlainAndCompressedNameTheInstanceAndTheTask)
{
    aub::ModelEntity entity;
    entity.instanceName = "model_c";
    TaskInfo task;
    task.uuid = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
    // An empty note leaves the document short enough to go out plain. A note of MaxPlainTextSize
    // characters passes the limit once the markup around it is added.
    for (const size_t note : {size_t(0), size_t(StatusBroadcastor::MaxPlainTextSize)}) {
        entity.note.assign(note, 'n');
        const std::string frame = StatusBroadcastor(entity, task, false).getStatusMessage();
        // The long one goes out compressed.
        EXPECT_EQ(frame.compare(0, 4, std::string(4, '\0')) == 0, note == 0);
        taskserver::StatusSeen seen;
        ASSERT_TRUE(taskserver::parseModelStatus(bytes(frame), &seen)) << note;
        EXPECT_EQ(seen.instanceName, "model_c");
        EXPECT_EQ(seen.taskUuid, task.uuid);
    }
}

TEST(TaskServerStatus, FramesThatDoNotReadWholeNameNothing)
{
    const std::string xml = "<?xml version=\"1.0\"?><root><model instance_name=\"m\"/><task uuid=\"t\"/></root>";
    const std::string good = compressedFrame(xml);
    std::string deep;
    for (int i = 0; i < 1001; i++) deep += "<a>";
    // Each frame breaks one step of the reading. The declared block length is off by four in one
    // case, since good.size() counts the length word too, and by one where "x" is appended. In the
    // hand-made blocks the first word, 8, covers a second length word and "zzzz"; 64u << 20 | 1 is
    // 67108865, one byte over the limit.
    const struct {
        const char* what;
        std::string frame;
    } cases[] = {
        {"empty", ""},
        {"shorter than its length word", std::string(3, '\0')},
        {"plain, no XML", std::string(4, '\0') + "not xml <"},
        {"plain, no instance name", std::string(4, '\0') + "<root><model/><task uuid=\"t\"/></root>"},
        {"plain, another root", std::string(4, '\0') + "<other><model instance_name=\"m\"/></other>"},
        {"block shorter than declared", bigEndian32(uint32_t(good.size())) + good.substr(4)},
        {"block longer than declared", good + "x"},
        {"block of three bytes", bigEndian32(3) + "abc"},
        {"text declared over 64 MiB", bigEndian32(8) + bigEndian32(64u << 20 | 1) + "zzzz"},
        {"stream that does not inflate", bigEndian32(8) + bigEndian32(16) + "zzzz"},
        {"nested past 1000 levels", compressedFrame("<root>" + deep + "<model instance_name=\"m\"/></root>")},
    };
    taskserver::StatusSeen seen;
    // The intact frame must read first, or the cases cut from it would prove nothing.
    ASSERT_TRUE(taskserver::parseModelStatus(bytes(good), &seen));
    EXPECT_EQ(seen.instanceName, "m");
    for (const auto& c : cases) {
        // Fresh for each case, so no name can linger from an earlier one.
        taskserver::StatusSeen none;
        EXPECT_FALSE(taskserver::parseModelStatus(bytes(c.frame), &none)) << c.what;
        EXPECT_EQ(none.instanceName, "") << c.what;
    }
}

}  // namespace
