/*
 * Puts its own sink into the kernel log and keeps a copy of the records that reach it, until take
 * hands them over and empties the store. The store and its mutex are static because the sink is a
 * plain function without an object, so records outlive a LogCapture and a test calls take first to
 * drop old ones. The mutex lets threads log while the test takes.
 */
#pragma once
// Captures the kernel log records of a test through the log sink.
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "OMKKernel/OMKLog.h"

namespace kerneltest {

struct Captured {
    omklog::Severity severity;
    std::string category;
    std::string text;

    bool operator==(const Captured& o) const
    {
        return severity == o.severity && category == o.category && text == o.text;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Captured& c)
{
    return os << "{" << int(c.severity) << ", " << c.category << ", " << c.text << "}";
}

// Installs itself for its lifetime; one at a time.
class LogCapture {
public:
    LogCapture() { m_previous = omklog::setLogSink(&LogCapture::sink); }
    ~LogCapture() { omklog::setLogSink(m_previous); }

    std::vector<Captured> take()
    {
        std::lock_guard<std::mutex> lock(mutex());
        std::vector<Captured> out;
        out.swap(store());
        return out;
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<Captured>& store()
    {
        static std::vector<Captured> s;
        return s;
    }
    static void sink(const omklog::CRecord& record)
    {
        std::lock_guard<std::mutex> lock(mutex());
        // A null category is kept as an empty text, since a std::string must not be made from
        // null.
        store().push_back({record.context().severity,
                           record.context().category != nullptr ? record.context().category : "",
                           record.message()});
    }

    omklog::LogSink m_previous;
};

}  // namespace kerneltest
