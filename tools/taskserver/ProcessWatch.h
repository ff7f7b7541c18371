#pragma once
// The processes of the models that greeted the stand-in, watched by the
// process id their greeting carries, so that a model whose process ended
// (an exit mid-task, a signal) is named as such, with its exit code or
// signal where it can still be read, rather than as a model that stopped
// answering. Only a process of this host and of this network namespace is
// watched: an id from another host, or from a Windows program, names
// nothing here.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace taskserver {

struct ProcessEnd {
    bool ended = false;
    bool known = false;  // the status was read before the parent took it
    int status = 0;      // as waitpid gives it
};

// "its process ended with exit code 3", "its process was killed by signal 9
// (SIGKILL)", or, with no status, "its process ended".
std::string describeEnd(const ProcessEnd& end);

// The state, wait status (of a zombie) and start time from a /proc/<pid>/stat
// text; false when the text is not one.
bool parseProcStat(const std::string& text, char* state, int* waitStatus, unsigned long long* startTime,
                   unsigned long* flags);

class CProcessWatch {
public:
    CProcessWatch();
    ~CProcessWatch();
    CProcessWatch(const CProcessWatch&) = delete;
    CProcessWatch& operator=(const CProcessWatch&) = delete;

    // Watches pid when it is a process of this host's and this network
    // namespace; false when it is not (or not any more).
    bool watch(unsigned pid);
    // False while pid runs or is not watched.
    bool ended(unsigned pid, ProcessEnd* end = nullptr) const;

private:
    struct Entry {
        int pidfd = -1;  // -1: read /proc by turns
        unsigned long long startTime = 0;
        ProcessEnd end;
    };
    void run();
    // Under m_mutex: reads pid's end when it has ended.
    void look(unsigned pid, Entry& e);

    mutable std::mutex m_mutex;
    std::map<unsigned, Entry> m_entries;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace taskserver
