// example_model_task: runs one task on this host. It starts the stand-in
// task server and the two example models, each in a working folder of its
// own under run/ beside this program, passes their output through with the
// program's name in front, and ends whatever is left after 60 s.
// Exit 0 only when all three programs exited 0.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "model_task_limits.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using modeltask::kAfterServer;
using modeltask::kRunLimit;

struct Program {
    std::string name;
    std::string exe;
    std::vector<std::string> args;
    std::string configDir;  // where ModelConfig.xml and config.ini come from
    pid_t pid = -1;
    int out = -1;     // the read end of its standard output and error
    std::string line; // output not yet ended by a line break
    int status = -1;
    bool exited = false;
};

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool copyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return in.good() && out.good();
}

bool makeFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// run/NAME with config/config.ini and, for a model, ModelConfig.xml.
bool prepareFolder(const std::string& runDir, const Program& p)
{
    const std::string dir = runDir + "/" + p.name;
    if (!makeFolder(dir) || !makeFolder(dir + "/config"))
        return false;
    // A model's build put its config.ini in "config" beside it.
    const std::string ini = p.name == "taskserver" ? "/config.ini" : "/config/config.ini";
    if (!copyFile(p.configDir + ini, dir + "/config/config.ini"))
        return false;
    return p.name == "taskserver" || copyFile(p.configDir + "/ModelConfig.xml", dir + "/ModelConfig.xml");
}

bool start(const std::string& runDir, Program& p)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        const std::string dir = runDir + "/" + p.name;
        if (::dup2(fds[1], 1) < 0 || ::dup2(fds[1], 2) < 0 || ::chdir(dir.c_str()) != 0)
            _exit(120);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(p.exe.c_str()));
        for (std::string& a : p.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(p.exe.c_str(), argv.data());
        _exit(121);
    }
    ::close(fds[1]);
    p.pid = pid;
    p.out = fds[0];
    return true;
}

void printLines(Program& p, const char* data, size_t size)
{
    p.line.append(data, size);
    size_t from = 0;
    for (size_t nl; (nl = p.line.find('\n', from)) != std::string::npos; from = nl + 1)
        std::printf("[%s] %.*s\n", p.name.c_str(), int(nl - from), p.line.c_str() + from);
    p.line.erase(0, from);
}

// Passes output through for at most the given time.
void pump(std::vector<Program>& programs, milliseconds limit)
{
    std::vector<pollfd> fds;
    std::vector<Program*> owners;
    for (Program& p : programs) {
        if (p.out >= 0) {
            fds.push_back({p.out, POLLIN, 0});
            owners.push_back(&p);
        }
    }
    if (fds.empty()) {
        ::usleep(useconds_t(limit.count()) * 1000);
        return;
    }
    if (::poll(fds.data(), fds.size(), int(limit.count())) <= 0)
        return;
    for (size_t i = 0; i < fds.size(); ++i) {
        if (fds[i].revents == 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            printLines(*owners[i], buffer, size_t(n));
        } else if (n == 0 || errno != EINTR) {
            Program& p = *owners[i];
            if (!p.line.empty())
                printLines(p, "\n", 1);
            ::close(p.out);
            p.out = -1;
        }
    }
    std::fflush(stdout);
}

void reap(std::vector<Program>& programs)
{
    for (Program& p : programs) {
        if (!p.exited && p.pid > 0 && ::waitpid(p.pid, &p.status, WNOHANG) == p.pid)
            p.exited = true;
    }
}

bool allExited(const std::vector<Program>& programs)
{
    for (const Program& p : programs)
        if (!p.exited)
            return false;
    return true;
}

// Ends what is left by its process id: first asked, then forced.
void endLeftovers(std::vector<Program>& programs)
{
    for (int signal : {SIGTERM, SIGKILL}) {
        reap(programs);
        for (Program& p : programs) {
            if (!p.exited && p.pid > 0) {
                std::printf("example_model_task: ending %s (pid %d)\n", p.name.c_str(), int(p.pid));
                ::kill(p.pid, signal);
            }
        }
        const auto by = Clock::now() + std::chrono::seconds(2);
        while (!allExited(programs) && Clock::now() < by) {
            pump(programs, milliseconds(20));
            reap(programs);
        }
    }
    for (Program& p : programs) {
        if (!p.exited && p.pid > 0 && ::waitpid(p.pid, &p.status, 0) == p.pid)
            p.exited = true;
    }
}

std::string outcome(const Program& p)
{
    if (!p.exited)
        return "did not end";
    if (WIFEXITED(p.status))
        return "exited " + std::to_string(WEXITSTATUS(p.status));
    if (WIFSIGNALED(p.status))
        return "ended by signal " + std::to_string(WTERMSIG(p.status));
    return "ended";
}

}  // namespace

int main(int, char** argv)
{
    char* resolved = ::realpath(folderOf(argv[0]).c_str(), nullptr);
    const std::string home = resolved != nullptr ? resolved : folderOf(argv[0]);
    std::free(resolved);
    const std::string runDir = home + "/run";
    std::vector<Program> programs(3);
    programs[0].name = "taskserver";
    programs[0].exe = TASKSERVER_EXE;
    programs[0].args = {"--models=2", "--steps=500", "--step-ms=10", "--trace", "--active=model_c"};
    programs[0].configDir = home;
    programs[1].name = "model_c";
    programs[1].exe = MODEL_C_EXE;
    programs[1].configDir = folderOf(MODEL_C_EXE);
    programs[2].name = "model_cpp";
    programs[2].exe = MODEL_CPP_EXE;
    programs[2].configDir = folderOf(MODEL_CPP_EXE);

    // Every program finds the clock's QoS profile file there.
    ::setenv("QNDDS_HOME", home.c_str(), 1);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!makeFolder(runDir)) {
        std::fprintf(stderr, "example_model_task: cannot make %s\n", runDir.c_str());
        return 1;
    }
    for (Program& p : programs) {
        if (!prepareFolder(runDir, p) || !start(runDir, p)) {
            std::fprintf(stderr, "example_model_task: cannot start %s in %s/%s\n", p.name.c_str(), runDir.c_str(),
                         p.name.c_str());
            endLeftovers(programs);
            return 1;
        }
        std::printf("example_model_task: started %s (pid %d) in %s/%s\n", p.name.c_str(), int(p.pid), runDir.c_str(),
                    p.name.c_str());
    }

    const auto deadline = Clock::now() + kRunLimit;
    auto by = deadline;
    while (!allExited(programs) && Clock::now() < by) {
        pump(programs, milliseconds(50));
        reap(programs);
        if (programs[0].exited && by == deadline)
            by = std::min(deadline, Clock::now() + kAfterServer);
    }
    endLeftovers(programs);
    // What the programs wrote last, unless something else holds their pipes.
    const auto drainBy = Clock::now() + std::chrono::seconds(2);
    while ((programs[0].out >= 0 || programs[1].out >= 0 || programs[2].out >= 0) && Clock::now() < drainBy)
        pump(programs, milliseconds(100));

    bool allZero = true;
    for (const Program& p : programs) {
        std::printf("example_model_task: %s %s\n", p.name.c_str(), outcome(p).c_str());
        allZero = allZero && p.exited && WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0;
    }
    return allZero ? 0 : 1;
}
