#pragma once
// The kernel log: severities, the record one statement fills, the one-shot
// guard of a statement and the registry that hands every finished record to
// its appenders (a rolling file, the task server, the console).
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

struct _OMKLogParam;
class OMKIAppender;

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

// A stream manipulator with one argument.
template <typename T>
struct IOManipHelper {
    void (*print)(std::ostream&, T);
    T value;
};

// Prints an IPv4 address held lowest-order byte first as "a.b.c.d".
IOManipHelper<uint32_t> outIp(uint32_t address);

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

    template <typename T>
    CRecord& operator<<(const IOManipHelper<T>& manip)
    {
        manip.print(m_stream, manip.value);
        return *this;
    }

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

// Test capture: while a sink is installed, finished records (their message
// fixed) go to it instead of the registry. Null restores the registry;
// returns the sink it replaces.
typedef void (*LogSink)(const CRecord& record);
LogSink setLogSink(LogSink sink);

// The guard of one log statement; it does not filter by severity.
class CLogger {
public:
    explicit CLogger(Severity) : m_enabled(true) {}

    explicit operator bool() const { return m_enabled; }
    void disable() { m_enabled = false; }
    // Never throws: a log statement must not end the statement around it.
    void operator+=(CRecord& record);
    void write(CRecord& record)
    {
        if (m_enabled)
            *this += record;
    }

    static bool isPrint2Console();
    // Remembered for the next file appender the registry makes; an existing
    // one keeps its file. setDir always returns false.
    static bool setDir(const std::string& dir);
    static bool setFileName(const std::string& name);

private:
    bool m_enabled;
};

}  // namespace omklog

// The process-wide kernel log: configured from section "Log" of the INI file
// on first use, reconfigured by omkLogSet.
class LoggerRegistry : public base::CSingleton<LoggerRegistry> {
public:
    explicit LoggerRegistry(Token);

    // Start-up from the INI file; run once, by the constructor.
    void init();
    void init(const _OMKLogParam& param);

    void write(omklog::CRecord& record);
    // The registry owns the appender from now on.
    void addAppender(OMKIAppender* appender);
    void setMaxSeverity(omklog::Severity severity);
    bool print2Console() const { return m_toConsole.load(); }

    omklog::Severity maxSeverity() const { return m_maxSeverity.load(); }
    // The active appenders in list order; valid until the next init(param).
    std::vector<OMKIAppender*> appenders() const;

private:
    OMKIAppender* makeFileAppender(const std::string& fileName, const std::string& dir,
                                   uint64_t maxFileSize, omklog::Severity maxSeverity);
    void removeAppender(OMKIAppender* appender);

    std::atomic<omklog::Severity> m_maxSeverity;
    mutable base::CMutex m_mutex;
    std::vector<OMKIAppender*> m_appenders;
    OMKIAppender* m_consoleAppender;
    OMKIAppender* m_fileAppender;
    OMKIAppender* m_remoteAppender;
    std::atomic<bool> m_toConsole;
    std::atomic<bool> m_toRemote;
    std::atomic<bool> m_toFile;
};

// One kernel log statement; its body runs once.
//   OMK_LOG_CAT(omklog::WARN, "Framework") << "text " << value;
#define OMK_LOG_CAT(severity, category)                                                  \
    for (::omklog::CLogger omkLogGuard_(severity); omkLogGuard_; omkLogGuard_.disable()) \
    omkLogGuard_ += ::omklog::CRecord(severity, __FILE__, __LINE__, __FUNCTION__, category).ref()
// The model runtime's records.
#define OMK_LOG(severity) OMK_LOG_CAT(severity, "Framework")
