#pragma once
// The kernel log front end: severities, the record one statement fills and
// the one-shot guard of a statement. Finished records go to one replaceable
// sink; the default sink hands them to the base library's log.
#include <cstddef>
#include <cstdint>
#include <ios>
#include <ostream>
#include <sstream>
#include <string>

namespace omklog {

enum Severity : int32_t { NONE = 0, FATAL = 1, ERRR = 2, WARN = 3, INFO = 4, DBUG = 5, VERB = 6 };

struct CLogContext {
    CLogContext();
    CLogContext(Severity severity, const char* file, int line, const char* function, const char* category);

    int64_t timestamp;  // microseconds since the Unix epoch
    Severity severity;
    int32_t line;
    const char* file;      // static texts, not owned
    const char* function;
    const char* category;
    int64_t threadId;
};

class CRecord {
public:
    CRecord(Severity severity, const char* file, int line, const char* function, const char* category);

    CRecord(const CRecord&) = delete;
    CRecord& operator=(const CRecord&) = delete;

    // Lets a temporary record be streamed into.
    CRecord& ref() { return *this; }

    CRecord& operator<<(const char* data);
    CRecord& operator<<(char* data) { return *this << static_cast<const char*>(data); }
    CRecord& operator<<(std::nullptr_t) { return *this << static_cast<const char*>(nullptr); }
    CRecord& operator<<(const std::string& data);
    CRecord& operator<<(bool data);
    CRecord& operator<<(std::ostream& (*manip)(std::ostream&));
    CRecord& operator<<(std::ios_base& (*manip)(std::ios_base&));

    // Numbers and the enumerations that print as their number.
    template <typename T>
    CRecord& operator<<(const T& data)
    {
        m_stream << data;
        return *this;
    }

    // Fixes the message text; called once before the record is written.
    void ready();
    const CLogContext& context() const { return m_context; }
    const std::string& message() const { return m_message; }

private:
    CLogContext m_context;
    std::ostringstream m_stream;
    std::string m_message;
};

// Receives every finished record (its message already fixed).
typedef void (*LogSink)(const CRecord& record);

// Installs a sink (null: the default one) and returns the one it replaces.
LogSink setLogSink(LogSink sink);

// The guard of one log statement; it does not filter by severity.
class CLogger {
public:
    explicit CLogger(Severity) : m_enabled(true) {}

    explicit operator bool() const { return m_enabled; }
    void disable() { m_enabled = false; }
    void operator+=(CRecord& record);
    void write(CRecord& record)
    {
        if (m_enabled)
            *this += record;
    }

private:
    bool m_enabled;
};

}  // namespace omklog

// One kernel log statement; its body runs once.
//   OMK_LOG_CAT(omklog::WARN, "Framework") << "text " << value;
#define OMK_LOG_CAT(severity, category)                                                  \
    for (::omklog::CLogger omkLogGuard_(severity); omkLogGuard_; omkLogGuard_.disable()) \
    omkLogGuard_ += ::omklog::CRecord(severity, __FILE__, __LINE__, __FUNCTION__, category).ref()
// The model runtime's records.
#define OMK_LOG(severity) OMK_LOG_CAT(severity, "Framework")
