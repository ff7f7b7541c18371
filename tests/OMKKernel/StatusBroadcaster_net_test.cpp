// The status document of a registered model as a reader on the status topic
// receives it, and the framing of long documents. Each broadcaster runs a
// CThread of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "QNBase/QNCompress.h"
#include "StatusReaderSupport.h"
#include "TestSupport.h"
#include "TestTimeouts.h"

using modeltest::kPositionUuid;
using modeltest::kVelocityUuid;
using modeltest::ModelFixture;

namespace {

// Registered for in_pos only; in_count passes nullptr instead, so the document covers an input
// with a callback and one without.
void inputCallback(const OMKMessageHead*, const void*) {}
void timerCallback(int64_t, int64_t, int64_t) {}

std::string readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each char() keeps the low eight bits of its shifted value, so no masking is needed: 300 (0x12C)
// gives the bytes 00 00 01 2C. Zero bytes count too, so the result is four bytes long for any n.
std::string bigEndian32(uint32_t n) { return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)}; }

// The prefix counts the compressed block, not the XML. It is the same layout that
// LongDocumentsGoOutCompressed expects of a compressed status message.
std::string framedDesign(const std::string& xml)
{
    const base::CByteArray block =
        base::qnCompress(reinterpret_cast<const unsigned char*>(xml.data()), static_cast<int>(xml.size()));
    // The size is passed because the block can hold zero bytes, and a string built from the
    // pointer alone would end at the first one.
    return bigEndian32(static_cast<uint32_t>(block.size())) +
           std::string(block.constData(), static_cast<size_t>(block.size()));
}

// Fixed values, since they go into a document that is compared byte for byte with the golden file;
// a change here needs a matching change there.
TaskInfo testTask()
{
    TaskInfo task;
    task.uuid = "7e57a5c0-0000-4000-8000-000000000001";
    task.name = "Harbour patrol";
    task.passive = false;
    return task;
}

// Takes the length from the string, so embedded zero bytes survive.
base::CByteArray bytes(const std::string& s) { return base::CByteArray(s.data(), static_cast<int>(s.size())); }

class StatusBroadcaster : public ModelFixture {};

}  // namespace

TEST_F(StatusBroadcaster, RegisteredModelWithEventsMatchesTheGoldenDocument)
{
    const OMKTypeInfo info = {modeltest::kModelUuid, "Radar", "coastal radar", "3.2"};
    ASSERT_TRUE(model->information(info, "radar-north", "build 77"));
    const std::string design =
        framedDesign("<?xml version=\"1.0\"?>\n<model_design version=\"2\">\n"
                     "  <interface name=\"in_pos\" kind=\"input\"/>\n  <note>sweep &amp; track</note>\n"
                     "</model_design>\n");
    ASSERT_TRUE(model->registerDesign(reinterpret_cast<const unsigned char*>(design.data()),
                                      static_cast<unsigned>(design.size())));
    OMKTypeSupport position = modeltest::testType(kPositionUuid, "Position", "0123456789abcdef0123456789abcdef", "pos");
    OMKTypeSupport velocity = modeltest::testType(kVelocityUuid, "Velocity", "fedcba9876543210fedcba9876543210");
    ASSERT_TRUE(model->registerTypeSupport(&position));
    ASSERT_TRUE(model->registerTypeSupport(&velocity));
    int32_t gain = 0;
    ASSERT_EQ(model->registerProperty("gain", OMK_UUID_INT32, &gain, sizeof gain), OMK_RETCODE_OK);
    ASSERT_NE(model->registerInputFunction("in_pos", kPositionUuid, inputCallback), OMK_INVALID_HANDLE);
    ASSERT_NE(model->registerInputFunction("in_count", OMK_UUID_INT32, nullptr), OMK_INVALID_HANDLE);
    ASSERT_NE(model->registerOutputFunction("out_vel", kVelocityUuid), OMK_INVALID_HANDLE);
    ASSERT_TRUE(model->registerTimerFunction("sweep", timerCallback));
    ASSERT_TRUE(model->registerReceivedEvent("alarm"));
    ASSERT_TRUE(model->registerReceivedEvent("calibrate"));

    // Opened before the broadcaster exists, because the comparison below is with the first sample
    // received.
    statustest::StatusReader reader;
    ASSERT_TRUE(reader.open());
    StatusBroadcastor broadcaster(model->entity(), testTask(), false);

    // Everything pushed from here on has to be handled before the first sample goes out, one
    // publish period after the broadcaster's start: only samples[0] is compared, and a late event
    // would be missing from it.
    aub::ModelInitDesignResult result;
    result.domainId = 7;
    result.inputs.push_back({"in_pos", "pos_topic", "7E57A5C0-0000-4000-8000-000000000001_pos_topic"});
    result.outputs.push_back({"out_vel", "vel", "7E57A5C0-0000-4000-8000-000000000001_vel"});
    broadcaster.push(new StatusBroadcastor::InitDesignEvent(result));
    aub::ModelInitParam param;
    // Four bytes fit the int32 property registered above, and four equal bytes read as 0x01010101
    // in either byte order. "bias" was never registered as a property, so the document also covers
    // a parameter the model does not know.
    param.params["gain"] = bytes(std::string(4, '\x01'));
    param.params["bias"] = bytes(std::string(8, '\0'));
    broadcaster.push(new StatusBroadcastor::InitParamEvent(param));
    broadcaster.push(new StatusBroadcastor::CommandEvent(aub::TASK_COMMAND_START));
    aub::EventContext alarm;
    alarm.name = "alarm";
    // The explicit 12 counts "high", the zero byte and "ignored" (4 + 1 + 7); without it the
    // string would end at "high" and the cut at the zero byte would go untested.
    alarm.data = bytes(std::string("high\0ignored", 12));
    broadcaster.push(new StatusBroadcastor::CustomEvent(alarm));
    alarm.data = bytes("low");
    broadcaster.push(new StatusBroadcastor::CustomEvent(alarm));
    // Data without a zero byte is read to its end.
    aub::EventContext calibrate;
    calibrate.name = "calibrate";
    calibrate.data = bytes("offset=3");
    broadcaster.push(new StatusBroadcastor::CustomEvent(calibrate));
    // A null event must neither stop the broadcaster nor leave a trace in the document.
    broadcaster.push(nullptr);

    std::vector<std::string> samples;
    ASSERT_TRUE(omktest::waitUntil(
        [&] {
            for (const std::string& s : reader.take()) samples.push_back(s);
            return !samples.empty();
        },
        std::chrono::seconds(20), std::chrono::milliseconds(20)));
    const std::string golden = readFile(MODEL_STATUS_GOLDEN);
    // Four zero bytes in place of a block length mark plain text. The closing zero byte is part of
    // the sample but not of getStatusMessage(), so the next test appends it before calling
    // plainText.
    const std::string expected = std::string(4, '\0') + golden + std::string(1, '\0');
    if (samples[0] != expected) {
        // For a look at what differs.
        std::ofstream("/tmp/model_status.actual.xml", std::ios::binary) << statustest::plainText(samples[0]);
    }
    // readFile gives an empty string for a file it cannot open. Checked only after the dump above,
    // so the received text is written out even when the golden file is missing.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(samples[0], expected);
}

TEST_F(StatusBroadcaster, WithoutEventsTheCommandIsStop)
{
    // No reader is needed here: getStatusMessage() returns the framed document directly.
    StatusBroadcastor broadcaster(model->entity(), TaskInfo(), true);
    const std::string text = statustest::plainText(broadcaster.getStatusMessage() + std::string(1, '\0'));
    EXPECT_NE(text.find("<runtime command=\"stop\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<task uuid=\"\" name=\"\" local=\"true\" passive=\"true\">"), std::string::npos) << text;
    EXPECT_EQ(text.find("system_design"), std::string::npos);
    EXPECT_EQ(text.find("init_param"), std::string::npos);
    // The space after the name keeps this from matching a longer element name that merely begins
    // with "event".
    EXPECT_EQ(text.find("<event "), std::string::npos);
}

TEST_F(StatusBroadcaster, LongDocumentsGoOutCompressed)
{
    aub::ModelEntity entity;
    // The document's length with an empty note, less the four bytes of framing. Each 'n' adds one
    // byte, as it needs no escaping, so a note of textSize - base letters gives exactly textSize.
    const size_t base = StatusBroadcastor(entity, TaskInfo(), false).getStatusMessage().size() - 4;
    // Otherwise the unsigned textSize - base could wrap round to a huge note length.
    ASSERT_LT(base, StatusBroadcastor::MaxPlainTextSize);
    const struct {
        // The two sides of the limit: a text of exactly MaxPlainTextSize still goes out plain, one
        // byte more is compressed.
        size_t textSize;
        bool compressed;
    } cases[] = {{StatusBroadcastor::MaxPlainTextSize, false}, {StatusBroadcastor::MaxPlainTextSize + 1, true}};
    for (const auto& c : cases) {
        entity.note.assign(c.textSize - base, 'n');
        const std::string framed = StatusBroadcastor(entity, TaskInfo(), false).getStatusMessage();
        std::string text;
        if (!c.compressed) {
            ASSERT_EQ(framed.size(), 4 + c.textSize);
            EXPECT_EQ(framed.compare(0, 4, std::string(4, '\0')), 0);
            text = framed.substr(4);
        } else {
            const std::string block = framed.substr(4);
            EXPECT_EQ(framed.substr(0, 4), bigEndian32(static_cast<uint32_t>(block.size())));
            // The block opens with the text's own length.
            EXPECT_EQ(block.substr(0, 4), bigEndian32(static_cast<uint32_t>(c.textSize)));
            const base::CByteArray plain = base::qnUncompress(bytes(block));
            text.assign(plain.constData(), static_cast<size_t>(plain.size()));
            // The note is one repeated letter and shrinks to very little, so a block that merely
            // stored the text would fail here.
            EXPECT_LT(framed.size(), c.textSize / 4);
        }
        ASSERT_EQ(text.size(), c.textSize);
        EXPECT_EQ(text.compare(0, 5, "<?xml"), 0);
        EXPECT_NE(text.find(entity.note), std::string::npos);
    }
}

TEST_F(StatusBroadcaster, DestructionDeletesTheParticipant)
{
    DDS::DomainParticipantFactory* factory = DDS::DomainParticipantFactory::get_instance();
    std::unique_ptr<StatusBroadcastor> broadcaster(new StatusBroadcastor(model));
    // The lookup finds any participant this process has in domain 0, so the test must hold none of
    // its own there, or the last check could not see null.
    EXPECT_NE(factory->lookup_participant(0), nullptr);
    // Events still queued go with it.
    broadcaster->push(new StatusBroadcastor::CommandEvent(aub::TASK_COMMAND_PAUSE));
    // Its thread sees the end within one wait for events.
    const auto begin = std::chrono::steady_clock::now();
    // Returns only when the destructor is done, so the time measured includes the wait for the
    // thread to end.
    broadcaster.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - begin,
              std::chrono::milliseconds(StatusBroadcastor::EventWaitMs) + omktest::kPromptLimit);
    EXPECT_EQ(factory->lookup_participant(0), nullptr);
}

TEST_F(StatusBroadcaster, AnUnknownEventIsLoggedAndDropped)
{
    StatusBroadcastor broadcaster(model->entity(), TaskInfo(), false);
    // Takes and drops what was logged so far, so that messages from the setup do not reach the
    // check at the end.
    records();
    broadcaster.push(new StatusBroadcastor::Event(StatusBroadcastor::Event::Invalid));
    // The 0 in the text is the numeric value of Event::Invalid.
    const kerneltest::Captured expected{omklog::WARN, "Framework", "Unhandled status broadcast event type: 0"};
    std::vector<kerneltest::Captured> seen;
    EXPECT_TRUE(omktest::waitUntil(
        [&] {
            // Collected over all polls, not just the one that finds the warning, because the loop
            // at the end looks at every record.
            for (const kerneltest::Captured& c : records()) seen.push_back(c);
            return std::find(seen.begin(), seen.end(), expected) != seen.end();
        },
        std::chrono::seconds(10), std::chrono::milliseconds(5)));
    // The rebuild that follows logs the model's empty design, nothing else.
    for (const kerneltest::Captured& c : seen) {
        // The rebuild may or may not have logged by the time the warning is seen, so its message
        // is allowed here but not required.
        if (!(c == expected)) {
            EXPECT_EQ(c.text, "Design data is empty.");
        }
    }
}
