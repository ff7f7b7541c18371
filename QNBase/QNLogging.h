#pragma once
// Text logging front end: severities, the record one statement fills, the
// one-shot guard of a statement and the process-wide registry of appenders
// and listeners.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "QNBase/QNMutex.h"
#include "QNBase/QNSingleton.h"
#include "QNBase/QNTimestamp.h"
#include "QNBase/QNUtility.h"

class IAppender;
class CLoggerRegistry;

namespace net {
struct CInstanceHandle;
}

namespace base {

// Declared here so that records find it; the telecom layer defines it.
std::ostream& operator<<(std::ostream& os, const net::CInstanceHandle& handle);

enum Severity : int32_t { NONE = 0, FATAL = 1, ERRR = 2, WARN = 3, INFO = 4, DBUG = 5, VERB = 6 };

// "[FATAL]" ... "[VERB]"; "[NONE]" for 0 and anything off the scale.
const char* severityToString(Severity severity);

namespace details {
// The log file named after the program: Linux adds ".log"; Windows replaces
// a final ".exe" (in any case) by ".log". Else "default.log".
std::string programLogFileName(const std::string& executableName);
}  // namespace details

struct CLogContext {
    CTimestamp timestamp;
    Severity severity;
    int32_t line;
    const char* file;      // not copied
    const char* function;  // not copied
    const char* category;  // not copied
    uint32_t threadId;
};

class CRecord {
public:
    CRecord(Severity severity, const char* file, int line, const char* function,
            const char* category);
    CRecord(Severity severity, const char* file, int line, const char* function);

    CRecord(const CRecord&) = delete;
    CRecord& operator=(const CRecord&) = delete;

    // Lets a temporary record be streamed into.
    CRecord& ref() { return *this; }

    CRecord& operator<<(const char* data);
    CRecord& operator<<(char* data) { return *this << static_cast<const char*>(data); }
    CRecord& operator<<(std::nullptr_t) { return *this << static_cast<const char*>(nullptr); }
    CRecord& operator<<(const std::string& data);
    CRecord& operator<<(int data);
    CRecord& operator<<(unsigned int data);
    CRecord& operator<<(unsigned short data);
    CRecord& operator<<(long long data);
    CRecord& operator<<(std::ostream& (*manip)(std::ostream&));
    CRecord& operator<<(std::ios_base& (*manip)(std::ios_base&));

    template <typename T>
    CRecord& operator<<(const T& data)
    {
        m_stream << data;
        return *this;
    }

    CRecord& operator()(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void ready();
    const CLogContext& context() const { return m_context; }
    const std::string& message() const { return m_message; }

private:
    CLogContext m_context;
    std::ostringstream m_stream;
    std::string m_message;
};

// Prints an IPv4 address held with its first octet in the lowest byte.
std::ostream& outIpImpl(std::ostream& os, unsigned int address);
inline IOManipHelper<unsigned int> outIp(unsigned int address)
{
    IOManipHelper<unsigned int> helper;
    helper.fn = &outIpImpl;
    helper.arg = address;
    return helper;
}

class CLoggerListener {
public:
    virtual ~CLoggerListener();
    virtual void write(const CLogContext& context, const std::string& message) = 0;
};

class CLogger {
public:
    explicit CLogger(Severity severity);

    explicit operator bool() const { return m_enabled; }
    void disable() { m_enabled = false; }

    // Hands a finished record to every appender, then to every listener.
    void operator+=(CRecord& record);

    static bool isPrint2Console();
    // Decides the log folder; only the first decision counts.
    static bool setDir(const std::string& dir);
    static void addListener(CLoggerListener* listener);

private:
    bool m_enabled;
};

}  // namespace base

class CLoggerRegistry : public base::CSingleton<CLoggerRegistry> {
public:
    explicit CLoggerRegistry(Token);

    void setMaxSeverity(base::Severity severity);
    bool checkSeverity(base::Severity severity) const
    {
        return m_maxSeverity.load(std::memory_order_relaxed) >= severity;
    }
    void addAppender(IAppender* appender);
    void addListener(base::CLoggerListener* listener);
    bool print2Console() const { return m_print2Console; }

private:
    friend class base::CLogger;

    void init();
    void dispatch(base::CRecord& record);

    std::atomic<base::Severity> m_maxSeverity;
    std::vector<IAppender*> m_appenders;
    bool m_print2Console;
    base::CMutex m_mutex;
    std::vector<base::CLoggerListener*> m_listeners;
};

// One log statement: the message arguments are evaluated only when the
// registry accepts the severity.
//   QN_LOG(base::INFO) << "value " << v;
//   QN_LOG_CAT(base::WARN, "telecom")("%d lost", n);
#define QN_LOG_CAT(severity, category)                                                   \
    for (::base::CLogger qnLogGuard_(severity); qnLogGuard_; qnLogGuard_.disable())       \
    qnLogGuard_ += ::base::CRecord(severity, __FILE__, __LINE__, __FUNCTION__, category).ref()
#define QN_LOG(severity) QN_LOG_CAT(severity, "default")
