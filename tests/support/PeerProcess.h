#pragma once
// A forked peer for multi-process tests: the child runs a body and exits with
// its result; both sides pass one-byte tokens over pipes with bounded waits;
// the parent always reaps the child (SIGKILL once its time is up).
// Fork before the parent makes any DDS entity: a fork copies only the calling
// thread, never the factory's timer or receive threads.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace omktest {

class PeerProcess {
public:
    // The end of the pipes one side holds.
    struct Channel {
        int in = -1;
        int out = -1;
        bool send(char token) const { return out >= 0 && ::write(out, &token, 1) == 1; }
        // Next token within the limit; 0 on time-out or a closed peer.
        char receive(std::chrono::milliseconds limit) const
        {
            pollfd p{in, POLLIN, 0};
            if (in < 0 || ::poll(&p, 1, static_cast<int>(limit.count())) != 1) return 0;
            char c = 0;
            return ::read(in, &c, 1) == 1 ? c : 0;
        }
        bool expect(char token, std::chrono::milliseconds limit) const { return receive(limit) == token; }
    };

    PeerProcess() = default;
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess() { reap(std::chrono::milliseconds(0)); }

    // Starts the child; the body's result is its exit status.
    bool start(const std::function<int(const Channel&)>& body)
    {
        // A token to a peer that has died must make send() fail, not end the process.
        ::signal(SIGPIPE, SIG_IGN);
        int up[2], down[2];
        if (::pipe(up) != 0) return false;
        if (::pipe(down) != 0) {
            ::close(up[0]);
            ::close(up[1]);
            return false;
        }
        pid_ = ::fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            Channel c;
            c.in = down[0];
            c.out = up[1];
            // _exit: the parent's test framework must not run its exit handlers here.
            ::_exit(body(c));
        }
        ::close(up[1]);
        ::close(down[0]);
        parent_.in = up[0];
        parent_.out = down[1];
        return true;
    }

    const Channel& channel() const { return parent_; }
    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }

    // The child's exit status, or -1 when it had to be killed or died of a signal.
    int reap(std::chrono::milliseconds limit)
    {
        if (pid_ <= 0) return status_;
        const auto end = std::chrono::steady_clock::now() + limit;
        int st = 0;
        pid_t r = 0;
        while ((r = ::waitpid(pid_, &st, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (r == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &st, 0);
            status_ = -1;
        } else {
            status_ = (r == pid_ && WIFEXITED(st)) ? WEXITSTATUS(st) : -1;
        }
        pid_ = -1;
        closeFds();
        return status_;
    }

    // Ends the child without a word (as a crash would), then reaps it.
    void kill(int sig = SIGKILL) const
    {
        if (pid_ > 0) ::kill(pid_, sig);
    }

private:
    void closeFds()
    {
        if (parent_.in >= 0) ::close(parent_.in);
        if (parent_.out >= 0) ::close(parent_.out);
        parent_.in = parent_.out = -1;
    }

    pid_t pid_ = -1;
    int status_ = -1;
    Channel parent_;
};

}  // namespace omktest
