#include "OMKLog.h"

#include <atomic>
#include <exception>

#include "QNBase/QNLogging.h"
#include "QNBase/QNThread.h"
#include "QNBase/QNTimestamp.h"

namespace omklog {

namespace {

void baseLogSink(const CRecord& record)
{
    const CLogContext& c = record.context();
    const base::Severity severity = static_cast<base::Severity>(c.severity);
    base::CLogger guard(severity);
    if (!guard)
        return;
    base::CRecord out(severity, c.file, c.line, c.function, c.category);
    out << record.message();
    guard += out;
}

std::atomic<LogSink> g_sink{&baseLogSink};

}  // namespace

CLogContext::CLogContext()
    : timestamp(base::CTimestamp::now()),
      severity(NONE),
      line(0),
      file(nullptr),
      function(nullptr),
      category(nullptr),
      threadId(static_cast<int64_t>(base::CThread::currentThreadId()))
{
}

CLogContext::CLogContext(Severity severity_, const char* file_, int line_, const char* function_,
                         const char* category_)
    : timestamp(base::CTimestamp::now()),
      severity(severity_),
      line(line_),
      file(file_),
      function(function_),
      category(category_),
      threadId(static_cast<int64_t>(base::CThread::currentThreadId()))
{
}

CRecord::CRecord(Severity severity, const char* file, int line, const char* function, const char* category)
    : m_context(severity, file, line, function, category)
{
}

CRecord& CRecord::operator<<(const char* data)
{
    m_stream << (data != nullptr ? data : "(null)");
    return *this;
}

CRecord& CRecord::operator<<(const std::string& data)
{
    m_stream << data;
    return *this;
}

CRecord& CRecord::operator<<(bool data)
{
    m_stream << (data ? "true" : "false");
    return *this;
}

CRecord& CRecord::operator<<(std::ostream& (*manip)(std::ostream&))
{
    m_stream << manip;
    return *this;
}

CRecord& CRecord::operator<<(std::ios_base& (*manip)(std::ios_base&))
{
    m_stream << manip;
    return *this;
}

void CRecord::ready()
{
    m_message = m_stream.str();
}

LogSink setLogSink(LogSink sink)
{
    return g_sink.exchange(sink != nullptr ? sink : &baseLogSink);
}

void CLogger::operator+=(CRecord& record)
{
    record.ready();
    // A log statement must never end the statement around it.
    try {
        g_sink.load()(record);
    } catch (const std::exception&) {
    } catch (...) {
    }
}

}  // namespace omklog
