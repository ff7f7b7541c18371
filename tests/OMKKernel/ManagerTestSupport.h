#pragma once
// A server link that records what the managers send instead of writing it,
// each message as a short text of its decoded payload, and small waits.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OMKKernel/Function.h"
#include "OMKKernel/ServerManager.h"
#include "tools/taskserver/TaskServerCore.h"

namespace managertest {

// "43 seq/code/info" (command result), "51 seq/name/data" (event),
// "52 code/info" (event reply), "53 seq/code/info" (event result).
class RecordingLink : public CServerManager {
public:
    RecordingLink() { setConnected(true); }
    ~RecordingLink() override { disconnect(); }

    void setConnected(bool up)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_up = up;
    }

    int32_t send(aub::AbstractMessage& msg) override
    {
        if (isLocalMode()) return 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_up) return -1;
        }
        msg.header().clientType = aub::CT_MODEL;
        taskserver::Received r;
        std::string text = "undecoded";
        if (taskserver::CTaskServerCore::decode(msg.toBuffer(), &r)) text = describe(r);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sent.push_back(text);
        }
        m_cv.notify_all();
        return 0;
    }

    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> all;
        all.swap(m_sent);
        return all;
    }
    bool waitSent(size_t n, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, limit, [&] { return m_sent.size() >= n; });
    }

private:
    static std::string describe(const taskserver::Received& r)
    {
        const std::string sub = std::to_string(r.header.messageSubType) + " ";
        if (const aub::ExecuteResult* e = std::get_if<aub::ExecuteResult>(&r.payload)) {
            return sub + std::to_string(e->sequenceNo) + "/" + std::to_string(e->retcode) + "/" + e->errorString;
        }
        if (const aub::ReplyResult* e = std::get_if<aub::ReplyResult>(&r.payload)) {
            return sub + std::to_string(e->code) + "/" + e->info;
        }
        if (const aub::EventContext* e = std::get_if<aub::EventContext>(&r.payload)) {
            return sub + std::to_string(e->sequenceNo) + "/" + e->name + "/" +
                   std::string(e->data.constData(), static_cast<size_t>(e->data.size()));
        }
        return sub + "?";
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_up = true;
    std::vector<std::string> m_sent;
};

inline long long elapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// Collects passive steps; waits for a count with a bound.
class Steps : public CStepCallbacker {
public:
    void onStepCallback(const _OMKStepPara* p) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.push_back(*p);
        }
        m_cv.notify_all();
    }
    bool waitFor(size_t n, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, limit, [&] { return m_seen.size() >= n; });
    }
    // Until n came, as long as no step is stalled: false once none came for
    // the stall limit.
    bool waitWhileStepping(size_t n, std::chrono::milliseconds stall)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (size_t last = m_seen.size(); m_seen.size() < n; last = m_seen.size())
            if (!m_cv.wait_for(lock, stall, [&] { return m_seen.size() != last; })) return false;
        return true;
    }
    // Until no step came for quiet (within the limit); the count then.
    size_t settle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::unique_lock<std::mutex> lock(m_mutex);
        size_t n = m_seen.size();
        while (std::chrono::steady_clock::now() < end) {
            if (!m_cv.wait_for(lock, quiet, [&] { return m_seen.size() != n; })) break;
            n = m_seen.size();
        }
        return n;
    }
    std::vector<_OMKStepPara> seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<_OMKStepPara> m_seen;
};

// One row of a table of cases, each run on a fresh fixture.
template <class Fixture>
struct Case {
    const char* name;
    bool passive;
    std::function<void(Fixture&)> run;
};

template <class Fixture>
void runCases(const std::vector<Case<Fixture>>& cases)
{
    for (const Case<Fixture>& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.passive);
        c.run(f);
    }
}

}  // namespace managertest
