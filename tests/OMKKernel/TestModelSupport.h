#pragma once
// The test model program (omk_test_model) started in a folder of its own:
// its INI, its model configuration, output in files, always reaped.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../QNTelecom/TelecomChild.h"
#include "ChildProcessSupport.h"

namespace modelprocess {

// The model configuration of a remote model of the test program.
inline std::string modelConfig(const std::string& task, const std::string& instance)
{
    return "<model><instance name=\"" + instance + "\"></instance><task uuid=\"" + task +
           "\" name=\"test task\" time_step=\"10\" join_wait_time=\"0\" passive=\"1\"/></model>";
}

#ifdef CLOCK_QOS_HOME
// The clock service's profiles with a clock participant that announces
// itself every assertMs and whose lease is leaseSeconds: a model gone away
// or stopped leaves the clock's table within seconds. Empty when the
// profiles' form has changed.
inline std::string clockLeaseProfiles(int assertMs, int leaseSeconds)
{
    std::string text = telecomtest::readFile(std::string(CLOCK_QOS_HOME) + "/QNDDS_QOS_PROFILES.xml");
    const std::string plain = "<participant_qos name=\"udp_dp\"/>";
    const size_t at = text.find(plain);
    if (at == std::string::npos) return std::string();
    text.replace(at, plain.size(),
                 "<participant_qos name=\"udp_dp\"><discovery_config>"
                 "<participant_liveliness_assert_period><sec>" + std::to_string(assertMs / 1000) + "</sec><nanosec>" +
                     std::to_string(assertMs % 1000 * 1000000) +
                     "</nanosec></participant_liveliness_assert_period>"
                     "<participant_liveliness_lease_duration><sec>" + std::to_string(leaseSeconds) +
                     "</sec><nanosec>0</nanosec></participant_liveliness_lease_duration></discovery_config>"
                     "</participant_qos>");
    return text;
}
#endif

class TestModelProcess {
public:
#ifdef TEST_MODEL_EXE
    // Starts the program in dir with the INI and the model configuration,
    // and args after the configuration's.
    TestModelProcess(const std::string& dir, const std::string& ini, const std::string& config,
                     const std::vector<std::string>& args = {})
        : TestModelProcess(TEST_MODEL_EXE, dir, ini, config, args)
    {
    }
#endif
    // Another model program, started the same way.
    TestModelProcess(const char* exe, const std::string& dir, const std::string& ini, const std::string& config,
                     const std::vector<std::string>& args = {})
        : m_dir(dir)
    {
        telecomtest::writeFile(dir + "/config/config.ini", ini);
        telecomtest::writeFile(dir + "/ModelConfig.xml", config);
        const std::string configArg = "--config=" + dir + "/ModelConfig.xml";
        std::vector<char*> argv = {const_cast<char*>(exe), const_cast<char*>(configArg.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            const int out = ::open((dir + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(dir.c_str()) != 0)
                _exit(120);
            ::setenv("HOME", dir.c_str(), 1);
            ::setenv("QNDDS_HOME", CLOCK_QOS_HOME, 1);
            ::execv(exe, argv.data());
            _exit(121);
        }
    }
    ~TestModelProcess() { reap(std::chrono::seconds(1)); }
    TestModelProcess(const TestModelProcess&) = delete;
    TestModelProcess& operator=(const TestModelProcess&) = delete;

    pid_t pid() const { return m_pid; }
    const std::string& dir() const { return m_dir; }

    // The exit status, -1 when it had to be killed or did not exit.
    int reap(std::chrono::milliseconds limit)
    {
        if (m_pid > 0) {
            int status = 0;
            if (childtest::reapWithin(m_pid, &status, limit) == m_pid && WIFEXITED(status))
                m_code = WEXITSTATUS(status);
            m_pid = -1;
        }
        return m_code;
    }

    // "report.txt" as key and value text per line.
    std::map<std::string, std::string> report() const
    {
        std::map<std::string, std::string> values;
        std::istringstream in(telecomtest::readFile(m_dir + "/report.txt"));
        std::string line;
        while (std::getline(in, line)) {
            const size_t sp = line.find(' ');
            if (sp != std::string::npos) values[line.substr(0, sp)] = line.substr(sp + 1);
        }
        return values;
    }
    std::string errors() const { return telecomtest::readFile(m_dir + "/stderr.txt"); }

private:
    std::string m_dir;
    pid_t m_pid = -1;
    int m_code = -1;
};

}  // namespace modelprocess
