/*
 * Records what the server link delivers to a model and what it logs, so that tests can compare
 * both as plain text. A control message that the link has decoded ends in one of FakeModel's
 * handlers, which turns it into a Call and appends it under a mutex, possibly on another thread
 * than the test's. The test first blocks in waitCalls until enough calls are in and then compares
 * the copy from calls() with the list it expects. LinkRecords does the same for log records, but
 * as one object for the whole process, which a test polls with count or empties with take.
 */
#pragma once
// A stand-in for the model object behind the server link: it records every
// handler call with its decoded value, and callers wait for them with a
// bound. Also a capture of the link's own records (category "OMKKernel").
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "OMKKernel/ServerManager.h"
#include "QNBase/QNLogging.h"

namespace linktest {

// Decoded values are flattened to text, so one list can hold calls of different message types and
// be compared in order.
struct Call {
    std::string handler;
    std::string value;  // a short text of the decoded value
};

class FakeModel : public CModelHandlers {
public:
    void handleTaskQuery(const aub::TaskInfo& t) override { add("TaskQuery", t.uuid + "/" + t.name); }
    void handleInitDesign(const aub::ModelInitDesign& d) override
    {
        // The thread list is reduced to its length: domain 7 with two threads gives "7/2".
        add("InitDesign", std::to_string(d.domainId) + "/" + std::to_string(d.threads.size()));
    }
    void handleInitParam(const aub::ModelInitParam& p) override
    {
        add("InitParam", p.instanceName + "/" + std::to_string(p.params.size()) + "/" +
                             std::to_string(p.startTime.sec));
    }
    void handleCommand(const aub::TaskControlParameter& c) override
    {
        // The data is built with its explicit size, so bytes after an embedded zero are kept.
        // Sequence 5, command 1, step 10 and data "d" give "5/1/10/d".
        add("Command", std::to_string(c.sequenceNo) + "/" + std::to_string(static_cast<int>(c.command)) + "/" +
                           std::to_string(c.timeStep) + "/" + std::string(c.data.constData(), c.data.size()));
    }
    void handleEvent(const aub::EventContext& e) override
    {
        add("Event", std::to_string(e.sequenceNo) + "/" + e.name + "/" + std::string(e.data.constData(), e.data.size()));
    }
    void handleRelease() override { add("Release", ""); }
    void handleModelStatusRequest() override { add("StatusRequest", ""); }
    void handleModelStatusReportIntervalSet(long long ms) override { add("Interval", std::to_string(ms)); }

    // True as soon as at least n calls are in, false when the limit passes first. More than n may
    // have arrived, so compare calls() afterwards to rule out extras.
    bool waitCalls(size_t n, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, limit, [&] { return m_calls.size() >= n; });
    }
    std::vector<Call> calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    // Notifies after the lock is released, so a woken waiter does not at once block on the same
    // mutex.
    void add(const char* handler, const std::string& value)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(Call{handler, value});
        }
        m_cv.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Call> m_calls;
};

// Lives in the namespace of Call so that argument-dependent lookup finds it when two vectors of
// calls are compared.
inline bool operator==(const Call& a, const Call& b) { return a.handler == b.handler && a.value == b.value; }
inline std::ostream& operator<<(std::ostream& os, const Call& c) { return os << c.handler << "(" << c.value << ")"; }

// Records of category "OMKKernel" as "[SEVERITY] message". Listeners stay
// registered for the process, so there is one capture per process.
class LinkRecords : public base::CLoggerListener {
public:
    static LinkRecords& instance()
    {
        // Created on the first call and never deleted: the logger keeps the pointer, and a record
        // written late in the process must still find a live listener.
        static LinkRecords* records = [] {
            LinkRecords* r = new LinkRecords;
            base::CLogger::addListener(r);
            return r;
        }();
        return *records;
    }
    void write(const base::CLogContext& context, const std::string& message) override
    {
        // The null test must come first, since comparing a string with a null pointer is
        // undefined.
        if (context.category == nullptr || std::string("OMKKernel") != context.category) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        // The brackets come from severityToString; only the space is added here.
        m_records.push_back(std::string(base::severityToString(context.severity)) + " " + message);
    }
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> all;
        all.swap(m_records);
        return all;
    }
    // Counts exact matches and leaves the records in place, so it can be polled; take() is what
    // empties the list.
    size_t count(const std::string& record)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (const std::string& r : m_records) n += r == record ? 1 : 0;
        return n;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_records;
};

}  // namespace linktest
