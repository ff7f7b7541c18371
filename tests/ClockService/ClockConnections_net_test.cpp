// The DDS connections of a clock server and a clock client, each made in a
// child process over a profile file that lacks one QoS name: the server logs
// and throws the step's texts, the client prints its text and sends nothing.
#include <gtest/gtest.h>
#include <fcntl.h>

#include <filesystem>
#include <stdexcept>

#include "ClockService/src/cs_clock_client_dds.h"
#include "ClockService/src/cs_clock_client_private.h"
#include "ClockService/src/cs_clock_server_dds.h"
#include "ClockTestSupport.h"
#include "DomainParticipantFactoryImpl.h"

namespace {

using namespace clocktest;

// Puts "|" after each line, the last one too, so the expected texts below end in "|". An empty
// list gives an empty string.
std::string join(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines) s += l + "|";
    return s;
}

// Runs body in a child inside a fresh folder whose profile file has the QoS
// name `absent` renamed; the child's report (and standard output) come back.
std::string inChild(const std::string& absent, const std::function<std::string()>& body, std::string* out = nullptr)
{
    const std::string dir = omktest::makeTempDir("clockconn");
    std::string profiles = shippedProfiles();
    if (!absent.empty()) {
        // The closing quote is part of the searched text, so a longer name that merely begins with
        // `absent` does not match. Only the name changes, so the profile file stays well-formed
        // and just the lookup of that name fails.
        const std::string attr = "name=\"" + absent + "\"";
        const size_t at = profiles.find(attr);
        if (at == std::string::npos) return "no QoS named " + absent;
        profiles.replace(at, attr.size(), "name=\"" + absent + "_absent\"");
    }
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the child starts.
    std::ofstream(dir + "/QNDDS_QOS_PROFILES.xml") << profiles;
    omktest::PeerProcess child;
    // The function's result tells how far the child came: 1 without folder or environment, 2
    // without redirected output, 3 when the report could not be sent. Folder, environment and
    // output must be set before body runs, since body makes the connection that reads the profiles
    // and prints.
    const bool started = child.start([&](const omktest::PeerProcess::Channel& c) {
        if (::chdir(dir.c_str()) != 0 || ::setenv("QNDDS_HOME", dir.c_str(), 1) != 0) return 1;
        const int fd = ::open((dir + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, 1) < 0) return 2;
        Records::instance();
        const std::string report = body();
        // Standard output now goes to a file and is fully buffered; without the flush the parent
        // could find stdout.txt short of its last lines.
        std::fflush(stdout);
        const uint32_t n = static_cast<uint32_t>(report.size());
        return writeAll(c.out, &n, 4) && writeAll(c.out, report.data(), n) ? 0 : 3;
    });
    if (!started) return "not started";
    // The report comes as a 4-byte length and then that many bytes. A child that gave up before
    // reporting leaves "(no report)", which matches no expected text.
    uint32_t n = 0;
    std::string report = "(no report)";
    if (readAll(child.channel().in, &n, 4)) {
        report.assign(n, '\0');
        if (n > 0 && !readAll(child.channel().in, &report[0], n)) report = "(short report)";
    }
    // Reaped after the report is read, so a child still writing a long one is not waited for while
    // nobody empties the channel. stdout.txt is complete from here on.
    if (child.reap(kLimit) != 0) report += " (child failed)";
    if (out != nullptr) {
        std::ifstream in(dir + "/stdout.txt");
        std::ostringstream s;
        s << in.rdbuf();
        *out = s.str();
    }
    std::error_code ec;
    // With an error code given, a failed removal does not throw and the report is still returned.
    std::filesystem::remove_all(dir, ec);
    return report;
}

// Runs in the child, where a failed expectation would not reach the parent's test, so the outcome
// is returned as text: "made enabled 1", or the exception's text followed by the logged lines,
// each ended by "|".
std::string makeServer()
{
    try {
        css::ClockServerDDS server(kClock);
        const bool enabled = server.DDS_enbled();
        // Counted while `server` is still in scope, so a working connection shows its own
        // participant.
        const int count = (int)DomainParticipantFactoryParticipantCount(DomainParticipantFactoryPeekInstance());
        return std::string("made") + (enabled ? " enabled " : " not enabled ") + std::to_string(count);
    } catch (const std::runtime_error& e) {
        return std::string(e.what()) + "|" + join(Records::instance().all());
    }
}

TEST(ClockConnections, ServerConnectionFailsAtTheStepWithoutItsQos)
{
    struct Case {
        const char* absent;
        const char* expected;
    };
    // The empty name leaves the profiles untouched and shows that they work as shipped; each later
    // case can then blame its failure on the one renamed QoS.
    const Case cases[] = {
        {"", "made enabled 1"},
        {"default", "[ClockService]DDSIF::Initialize failed.|[ERROR] DDSIF::Initialize failed.\n|"},
        {"udp_dp", "[ClockService]DDSIF::CreateDP failed.|[ERROR] DDSIF::CreateDP failed.\n|"},
        {"cs_galt_writer",
         "[ClockService]DDS galt writer create failed.|[ERROR] DDS galt writer create failed.\n|"},
        {"cs_free_type_clock_cmd_writer",
         "[ClockService]DDS free type clock cmd writer create failed.|"
         "[ERROR] DDS free type clock cmd writer create failed.\n|"},
        {"cs_advance_time_reader",
         "[ClockService]DDS advance time reader create failed.|[ERROR] DDS advance time reader create failed.\n|"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, inChild(c.absent, makeServer)) << c.absent;
    }
}

TEST(ClockConnections, FailedServerConnectionLeavesNoParticipant)
{
    // The count is taken after makeServer has returned, when the exception has already unwound the
    // half-made connection. The reader's QoS is the one missing, so the participant's own QoS,
    // udp_dp, is still there.
    const std::string report = inChild("cs_advance_time_reader", [] {
        std::string r = makeServer();
        const int count = (int)DomainParticipantFactoryParticipantCount(DomainParticipantFactoryPeekInstance());
        return std::to_string(count);
    });
    EXPECT_EQ("0", report);
}

TEST(ClockConnections, ClientConnectionFailurePrintsAndSendsNothing)
{
    struct Case {
        const char* absent;
        const char* printed;
        int participants;
    };
    // Without the writer's QoS the participant stays, hence 1, and no DDSIF line is printed; the
    // server, in contrast, throws and leaves none.
    const Case cases[] = {
        {"default", "DDSIF::Initialize failed.\n", 0},
        {"udp_dp", "DDSIF::CreateDP failed.\n", 0},
        {"cs_advance_time_writer", "", 1},
    };
    for (const Case& c : cases) {
        std::string out;
        const std::string report = inChild(
            c.absent,
            [] {
                csc::ClockClientDDS dds(&csc::ClockClient::Instance(), kClock);
                cs::AdvanceTime a;
                dds.sendAdvanceTimeMsg(a);  // nothing to send it with
                // Counted while `dds` still lives, so a participant it holds is included.
                const int count =
                    (int)DomainParticipantFactoryParticipantCount(DomainParticipantFactoryPeekInstance());
                return std::to_string(count);
            },
            &out);
        EXPECT_EQ(std::to_string(c.participants), report) << c.absent;
        // The logger and the DDS log write there too; the connection's line comes last.
        const std::string printed = c.printed;
        if (printed.empty()) {
            EXPECT_EQ(std::string::npos, out.find("DDSIF::")) << c.absent;
        } else {
            // Must stop the test here: with a shorter output the unsigned difference below would
            // wrap round and substr would throw.
            ASSERT_GE(out.size(), printed.size()) << c.absent;
            EXPECT_EQ(printed, out.substr(out.size() - printed.size())) << c.absent;
        }
    }
}

}  // namespace
