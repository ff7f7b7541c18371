/*
 * Follows processes by id until they end and keeps what could be read of the end. watch() checks a
 * process, opens a descriptor where the kernel offers one and files an entry; the thread in run()
 * polls the descriptors and rereads /proc for entries without one; ended() hands out what look()
 * recorded. Callers and the thread share the entry map under m_mutex. Id and start time together
 * identify a process, since ids are reused.
 */
#include "tools/taskserver/ProcessWatch.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace taskserver {

namespace {

// A kernel thread has no process of its own to end.
const unsigned long kKernelThreadFlag = 0x00200000;
// Processes without a process descriptor are read by turns.
const int kPollMs = 20;
const int kReadEveryMs = 200;

// Gives an empty string when the file cannot be opened, as for a process already gone;
// parseProcStat then refuses the empty text.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

std::string linkOf(const std::string& path)
{
    char buffer[256];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

bool readStat(unsigned pid, char* state, int* status, unsigned long long* start, unsigned long* flags)
{
    return parseProcStat(readText("/proc/" + std::to_string(pid) + "/stat"), state, status, start, flags);
}

// Returns -1 both without the system call and when the kernel refuses it; the entry is then read
// by turns.
int openDescriptor(unsigned pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
    (void)pid;
    return -1;
#endif
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
    case SIGILL: return "SIGILL";
    case SIGTRAP: return "SIGTRAP";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGKILL: return "SIGKILL";
    case SIGUSR1: return "SIGUSR1";
    case SIGSEGV: return "SIGSEGV";
    case SIGUSR2: return "SIGUSR2";
    case SIGPIPE: return "SIGPIPE";
    case SIGALRM: return "SIGALRM";
    case SIGTERM: return "SIGTERM";
    default: return nullptr;
    }
}

}  // namespace

std::string describeEnd(const ProcessEnd& end)
{
    if (!end.known) return "its process ended";
    // Wait status 768 is exit code 3; status 9 has no exit code and goes on to the signal branch
    // as "signal 9 (SIGKILL)".
    if (WIFEXITED(end.status)) return "its process ended with exit code " + std::to_string(WEXITSTATUS(end.status));
    if (WIFSIGNALED(end.status)) {
        const int sig = WTERMSIG(end.status);
        const char* name = signalName(sig);
        return "its process was killed by signal " + std::to_string(sig) + (name != nullptr ? std::string(" (") + name + ")" : "") +
               (WCOREDUMP(end.status) ? ", core dumped" : "");
    }
    return "its process ended";
}

bool parseProcStat(const std::string& text, char* state, int* waitStatus, unsigned long long* startTime,
                   unsigned long* flags)
{
    // "pid (comm) state ppid ...": the name may hold blanks and parentheses,
    // so the fields count from its last ')'. Field 9 is the flags, 22 the
    // start time, 52 the exit code (the wait status, set once it ended).
    const size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size()) return false;
    std::istringstream in(text.substr(close + 2));
    std::vector<std::string> fields;  // from field 3 on
    std::string f;
    while (in >> f) fields.push_back(f);
    // Field k sits at index k - 3: the start time, field 22, is index 19 and needs 20 fields; the
    // exit code, field 52, is index 49 and needs 50. Without that one the status stays 0.
    if (fields.size() < 20 || fields[0].size() != 1) return false;
    char* end = nullptr;
    *state = fields[0][0];
    *flags = std::strtoul(fields[9 - 3].c_str(), &end, 10);
    if (*end != '\0') return false;
    *startTime = std::strtoull(fields[22 - 3].c_str(), &end, 10);
    if (*end != '\0') return false;
    *waitStatus = 0;
    if (fields.size() >= 52 - 2) {
        const long v = std::strtol(fields[52 - 3].c_str(), &end, 10);
        if (*end != '\0') return false;
        *waitStatus = static_cast<int>(v);
    }
    return true;
}

// The thread starts while the object is being built: m_thread has to stay the last member, so that
// the mutex, the map and the stop flag exist before run() uses them.
CProcessWatch::CProcessWatch() : m_thread([this] { run(); }) {}

CProcessWatch::~CProcessWatch()
{
    // run() tests the flag once per turn, so the join waits for about one poll. With the thread
    // gone, the descriptors can be closed without the lock.
    m_stop.store(true);
    m_thread.join();
    for (auto& entry : m_entries)
        if (entry.second.pidfd >= 0) ::close(entry.second.pidfd);
}

bool CProcessWatch::watch(unsigned pid)
{
    if (pid == 0) return false;
    char state = 0;
    int status = 0;
    unsigned long long start = 0;
    unsigned long flags = 0;
    if (!readStat(pid, &state, &status, &start, &flags) || (flags & kKernelThreadFlag) != 0) return false;
    // Equal link texts mean the same network namespace; a link that cannot be read counts as a
    // different one.
    const std::string mine = linkOf("/proc/self/ns/net");
    if (mine.empty() || linkOf("/proc/" + std::to_string(pid) + "/ns/net") != mine) return false;
    const int fd = openDescriptor(pid);
    // The process the descriptor holds is the one read above.
    unsigned long long again = 0;
    // An id can pass to a new process between the first read and the opening. If the start time
    // was 5000 then and is 9000 now, the descriptor may hold the newcomer, so nothing is watched.
    if (!readStat(pid, &state, &status, &again, &flags) || again != start) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry& e = m_entries[pid];
    // Watching an id again replaces its entry; the old descriptor would leak if it were not closed
    // first.
    if (e.pidfd >= 0) ::close(e.pidfd);
    e = Entry();
    e.pidfd = fd;
    e.startTime = start;
    // A process that is a zombie by now is recorded at once; the result is still true.
    look(pid, e);
    return true;
}

bool CProcessWatch::ended(unsigned pid, ProcessEnd* end) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(pid);
    if (it == m_entries.end() || !it->second.end.ended) return false;
    if (end != nullptr) *end = it->second.end;
    return true;
}

void CProcessWatch::look(unsigned pid, Entry& e)
{
    char state = 0;
    int status = 0;
    unsigned long long start = 0;
    unsigned long flags = 0;
    if (!readStat(pid, &state, &status, &start, &flags) || start != e.startTime) {
        e.end.ended = true;  // reaped already (or the id taken anew)
    } else if (state == 'Z' || state == 'X') {
        e.end.ended = true;
        e.end.known = true;
        e.end.status = status;
    }
    // An end is final: with the flag set and the descriptor closed, run() passes this entry over
    // from now on.
    if (e.end.ended && e.pidfd >= 0) {
        ::close(e.pidfd);
        e.pidfd = -1;
    }
}

void CProcessWatch::run()
{
    auto lastRead = std::chrono::steady_clock::now();
    std::vector<pollfd> fds;
    std::vector<unsigned> pids;
    while (!m_stop.load()) {
        fds.clear();
        pids.clear();
        {
            // The poll runs without the lock, so the descriptors are copied with their ids; fds[i]
            // and pids[i] belong to the same entry.
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& entry : m_entries) {
                if (entry.second.end.ended || entry.second.pidfd < 0) continue;
                fds.push_back({entry.second.pidfd, POLLIN, 0});
                pids.push_back(entry.first);
            }
        }
        // A descriptor turns readable when its process ends: read at once,
        // before its parent takes the status.
        const int n = ::poll(fds.data(), fds.size(), kPollMs);
        const auto now = std::chrono::steady_clock::now();
        const bool byTurn = now - lastRead >= std::chrono::milliseconds(kReadEveryMs);
        if (byTurn) lastRead = now;
        std::lock_guard<std::mutex> lock(m_mutex);
        // n is 0 on a timeout and negative on a failed poll. The entry may have been replaced
        // meanwhile, so it is sought again by id; a stale event costs only a reread, since look()
        // decides from /proc.
        for (size_t i = 0; n > 0 && i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            auto it = m_entries.find(pids[i]);
            if (it != m_entries.end() && !it->second.end.ended) look(it->first, it->second);
        }
        if (!byTurn) continue;
        for (auto& entry : m_entries)
            if (!entry.second.end.ended && entry.second.pidfd < 0) look(entry.first, entry.second);
    }
}

}  // namespace taskserver
