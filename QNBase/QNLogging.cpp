#include "QNLogging.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>

#include "QNConfigFile.h"
#include "QNFileSystem.h"
#include "QNGlobal.h"
#include "QNINIReader.h"
#include "QNLogAppender.h"
#include "QNThread.h"

// The build may name the source it was made from.
#ifndef QN_GIT_BRANCH
#define QN_GIT_BRANCH "unknown"
#endif
#ifndef QN_GIT_HASH
#define QN_GIT_HASH "unknown"
#endif

namespace {

const char* const kVersion = "1.6.0";

const char* compilerText()
{
#if defined(__clang__)
    return "clang " __clang_version__;
#elif defined(__GNUC__)
    return "gcc " __VERSION__;
#else
    return "unknown";
#endif
}

// __DATE__ ("Mar 11 2026") and __TIME__ as "2026-03-11 10:36:54".
std::string buildDate()
{
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* date = __DATE__;
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (std::strncmp(date, months + 3 * i, 3) == 0)
            month = i + 1;
    }
    const int day = std::atoi(date + 4);
    const int year = std::atoi(date + 7);
    char text[32];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %s", year, month, day, __TIME__);
    return text;
}

std::string buildLogFilename()
{
    return base::details::programLogFileName(base::CFileSystem::applicationFileName());
}

std::string currentLogsDir()
{
    return base::CFileSystem::absolute(base::CFileSystem::currentDirectory()) + "/logs";
}

// The first caller fixes the log folder for the whole process.
bool updateDir(std::string& dir)
{
    static std::mutex* mutex = new std::mutex;
    static std::string* logDir = new std::string;
    std::lock_guard<std::mutex> lock(*mutex);
    if (logDir->empty()) {
        bool result = true;
        if (dir.empty()) {
            dir = currentLogsDir();
        } else if (!base::CFileSystem::makePath(dir)) {
            dir = currentLogsDir();
            result = false;
        }
        *logDir = dir;
        return result;
    }
    dir = *logDir;
    return false;
}

// Logging must never throw into its caller; the first lost record says why.
void reportDropped(const char* reason)
{
    static std::atomic<bool> reported(false);
    if (!reported.exchange(true))
        std::fprintf(stderr, "CLogger: %s; the log record is dropped\n", reason);
}

}  // namespace

namespace base {

const char* severityToString(Severity severity)
{
    switch (severity) {
    case FATAL:
        return "[FATAL]";
    case ERRR:
        return "[ERROR]";
    case WARN:
        return "[WARN]";
    case INFO:
        return "[INFO]";
    case DBUG:
        return "[DEBUG]";
    case VERB:
        return "[VERB]";
    default:
        return "[NONE]";
    }
}

CRecord::CRecord(Severity severity, const char* file, int line, const char* function,
                 const char* category)
{
    m_context.timestamp = CTimestamp::now();
    m_context.severity = severity;
    m_context.line = line;
    m_context.file = file;
    m_context.function = function;
    m_context.category = category;
    m_context.threadId = CThread::currentThreadId();
}

CRecord::CRecord(Severity severity, const char* file, int line, const char* function)
    : CRecord(severity, file, line, function, "default")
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

CRecord& CRecord::operator<<(int data)
{
    m_stream << data;
    return *this;
}

CRecord& CRecord::operator<<(unsigned int data)
{
    m_stream << data;
    return *this;
}

CRecord& CRecord::operator<<(unsigned short data)
{
    m_stream << data;
    return *this;
}

CRecord& CRecord::operator<<(long long data)
{
    m_stream << data;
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

CRecord& CRecord::operator()(const char* format, ...)
{
    if (format == nullptr)
        return *this;
    va_list args;
    va_start(args, format);
    m_stream << qnFormatString(format, args);
    va_end(args);
    return *this;
}

void CRecord::ready()
{
    m_message = m_stream.str();
}

std::ostream& outIpImpl(std::ostream& os, unsigned int address)
{
    // Built apart so that the stream's base, flags and width stay untouched.
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", address & 0xFFu, (address >> 8) & 0xFFu,
                  (address >> 16) & 0xFFu, (address >> 24) & 0xFFu);
    const std::streamsize width = os.width(0);
    os << text;
    os.width(width);
    return os;
}

CLoggerListener::~CLoggerListener() {}

CLogger::CLogger(Severity severity) : m_enabled(false)
{
    try {
        m_enabled = CSingleton<CLoggerRegistry>::getInstance().checkSeverity(severity);
    } catch (const std::exception& e) {
        reportDropped(e.what());
    } catch (...) {
        reportDropped("unknown failure");
    }
}

void CLogger::operator+=(CRecord& record)
{
    try {
        CSingleton<CLoggerRegistry>::getInstance().dispatch(record);
    } catch (const std::exception& e) {
        reportDropped(e.what());
    } catch (...) {
        reportDropped("unknown failure");
    }
}

bool CLogger::isPrint2Console()
{
    return CSingleton<CLoggerRegistry>::getInstance().print2Console();
}

bool CLogger::setDir(const std::string& dir)
{
    std::string folder = CFileSystem::absolute(dir);
    return updateDir(folder);
}

void CLogger::addListener(CLoggerListener* listener)
{
    if (listener == nullptr)
        return;
    CSingleton<CLoggerRegistry>::getInstance().addListener(listener);
}

}  // namespace base

CLoggerRegistry::CLoggerRegistry(Token)
    : m_maxSeverity(base::VERB), m_print2Console(false), m_mutex(base::CMutex::NonRecursive)
{
    init();
    std::cout << "MaxLevel = " << base::severityToString(m_maxSeverity.load()) << "\n"
              << "ToConsole = " << (m_print2Console ? "true" : "false") << std::endl;

    base::CRecord banner(base::INFO, __FILE__, __LINE__, __FUNCTION__, "system");
    banner << "Git branch: " << QN_GIT_BRANCH << "\n"
           << "Git Hash: " << QN_GIT_HASH << "\n"
           << "Compiler: " << compilerText() << "\n"
           << "Version: " << kVersion << "\n"
           << "Build Date: " << buildDate();
    dispatch(banner);
}

void CLoggerRegistry::setMaxSeverity(base::Severity severity)
{
    m_maxSeverity.store(severity, std::memory_order_relaxed);
}

void CLoggerRegistry::addAppender(IAppender* appender)
{
    QN_ASSERT(appender != nullptr);
    m_appenders.push_back(appender);
}

void CLoggerRegistry::addListener(base::CLoggerListener* listener)
{
    QN_ASSERT(listener != nullptr);
    // Another thread may be walking the list in dispatch().
    base::CMutexLocker locker(m_mutex);
    m_listeners.push_back(listener);
}

void CLoggerRegistry::init()
{
    const base::CINIReader reader(base::qnGetCurrentConfigFile());
    setMaxSeverity(static_cast<base::Severity>(reader.getInteger("Log", "MaxLevel", 4)));
    m_print2Console = reader.getBoolean("Log", "ToConsole", true);

    std::string dir;
    updateDir(dir);
    const std::string fileName = buildLogFilename();
    try {
        std::unique_ptr<IAppender> file(new RollingFileAppender<TxtFormatter>(
            fileName, dir, 10485760, 10, 30));
        addAppender(file.get());
        file.release();
    } catch (const std::exception& e) {
        // Without its folder the process still logs to the console.
        std::fprintf(stderr, "CLoggerRegistry: %s (%s/%s); no log file is written\n", e.what(),
                     dir.c_str(), fileName.c_str());
    }
    if (m_print2Console)
        addAppender(new ConsoleAppender<TxtFormatter>(ConsoleAppender<TxtFormatter>::streamStdOut));
}

void CLoggerRegistry::dispatch(base::CRecord& record)
{
    record.ready();
    for (IAppender* appender : m_appenders) {
        // One failing appender must neither reach the caller nor starve the others.
        try {
            appender->write(record);
        } catch (const std::exception& e) {
            reportDropped(e.what());
        } catch (...) {
            reportDropped("unknown failure");
        }
    }
    base::CMutexLocker locker(m_mutex);
    for (base::CLoggerListener* listener : m_listeners) {
        try {
            listener->write(record.context(), record.message());
        } catch (const std::exception& e) {
            reportDropped(e.what());
        } catch (...) {
            reportDropped("unknown failure");
        }
    }
}
