/*
 * Turns log statements into records and hands them to the appenders. A CRecord gathers text in its
 * own stream; CLogger passes the finished record to the test sink if one is set, else to
 * LoggerRegistry, which offers it to each appender in turn. The registry starts from the INI file
 * and can be reconfigured by omkLogSet while other threads log, so its appender list and appender
 * pointers are guarded by m_mutex. The file name and folder remembered for the next file appender
 * sit outside the registry under their own lock, so setting them does not need a registry.
 */
#include "OMKLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "OMKKernel/OMKKernel.h"
#include "QNBase/QNConfigFile.h"
#include "QNBase/QNFileSystem.h"
#include "QNBase/QNGlobal.h"
#include "QNBase/QNINIReader.h"
#include "QNBase/QNThread.h"
#include "QNBase/QNTimestamp.h"
#include "CGuard.h"
#include "logging/Appender.h"

namespace omklog {

namespace {

std::atomic<LogSink> g_sink{nullptr};

// The file name and folder the next file appender takes. Logging threads
// read them while the model program sets them.
struct Remembered {
    base::CMutex mutex{base::CMutex::NonRecursive};
    std::string fileName;
    std::string dir;
};

Remembered& remembered()
{
    // Never destroyed: records may be written while the process ends.
    static Remembered* const r = new Remembered;
    return *r;
}

bool validFileName(const std::string& name)
{
    // A slash would lead out of the log folder, and a NUL would cut the name short in C calls:
    // "run.log" passes, "a/run.log" does not.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

void printIp(std::ostream& os, uint32_t address)
{
    const std::ios_base::fmtflags flags = os.flags();
    // A pending width would pad just the first number, so it is set to zero here and put back at
    // the end together with the flags. Decimal is forced because the statement may have switched
    // the stream to hex.
    const std::streamsize width = os.width(0);
    os << std::dec;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            os << '.';
        os << ((address >> (8 * i)) & 0xFFu);
    }
    os.flags(flags);
    os.width(width);
}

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

// The three texts are kept as pointers, so they must outlive the record. Time and thread are taken
// here, when the statement starts, not when an appender writes.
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

IOManipHelper<uint32_t> outIp(uint32_t address)
{
    // Nothing is printed yet; the CRecord overload for this helper calls printIp with its own
    // stream.
    return IOManipHelper<uint32_t>{&printIp, address};
}

CRecord::CRecord(Severity severity, const char* file, int line, const char* function, const char* category)
    : m_context(severity, file, line, function, category)
{
}

CRecord& CRecord::operator<<(const char* data)
{
    // Streaming a null char pointer into an ostream is undefined behaviour, so a visible text
    // takes its place.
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
    // Writes the word whatever the stream's boolalpha flag says.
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
    // The setting lasts for the rest of this record and no longer, since each record has its own
    // stream.
    m_stream << manip;
    return *this;
}

void CRecord::ready()
{
    // Copies the text; anything streamed afterwards stays out of the message until this is called
    // again.
    m_message = m_stream.str();
}

LogSink setLogSink(LogSink sink)
{
    return g_sink.exchange(sink);
}

void CLogger::operator+=(CRecord& record)
{
    // Covers the sink, building the registry on first use and the write itself. On failure the
    // record is lost and the caller carries on.
    try {
        const LogSink sink = g_sink.load();
        if (sink != nullptr) {
            // The sink reads the message, so it must be fixed first; on the other path the
            // registry's write does this.
            record.ready();
            sink(record);
        } else {
            LoggerRegistry::getInstance().write(record);
        }
    } catch (...) {
    }
}

bool CLogger::isPrint2Console()
{
    return LoggerRegistry::getInstance().print2Console();
}

bool CLogger::setDir(const std::string& dir)
{
    // Resolved now, so a later change of the working folder does not move the logs. It is done
    // before locking to keep the lock short.
    const std::string absolute = base::CFileSystem::absolute(dir);
    Remembered& r = remembered();
    base::CMutexLocker locker(r.mutex);
    r.dir = absolute;
    return false;
}

bool CLogger::setFileName(const std::string& name)
{
    // A refused name leaves the one remembered earlier in force.
    if (!validFileName(name))
        return false;
    Remembered& r = remembered();
    base::CMutexLocker locker(r.mutex);
    r.fileName = name;
    return true;
}

}  // namespace omklog

namespace {

// The remembered folder, else "logs" under the working folder, remembered.
std::string chooseLogFolder()
{
    omklog::Remembered& r = omklog::remembered();
    base::CMutexLocker locker(r.mutex);
    // Storing the result pins the folder: once "/work/logs" has been chosen from "/work", later
    // calls return it even if the process changes its working folder.
    if (r.dir.empty())
        r.dir = base::CFileSystem::absolute(base::CFileSystem::currentDirectory() + "/logs");
    return r.dir;
}

// The remembered file name, else one named after the executable.
std::string defaultLogFileName()
{
    omklog::Remembered& r = omklog::remembered();
    base::CMutexLocker locker(r.mutex);
    if (!r.fileName.empty())
        return r.fileName;
    return omklog::programLogFileName(base::CFileSystem::applicationFileName());
}

// One line for a file appender that is dropped or never made.
void reportFileFailure(const std::exception& e, const std::string& fallbackFolder)
{
    // Only a LogFileError knows its folder and system error number; other exceptions fall back to
    // the folder the caller passes. Output goes to stderr, not to the log, because write calls
    // this while holding the non-recursive m_mutex.
    const omklog::LogFileError* error = dynamic_cast<const omklog::LogFileError*>(&e);
    const std::string folder = error != nullptr ? error->folder() : fallbackFolder;
    std::string reason = e.what();
    if (error != nullptr && error->error() != 0)
        reason += " (" + base::qnErrorString(error->error()) + ")";
    std::fprintf(stderr, "kernel log: no log file in %s: %s\n", folder.c_str(), reason.c_str());
}

typedef OMKRollingFileAppender<omklog::TxtFormatter> KernelFile;
typedef OMKConsoleAppender<omklog::TxtFormatter> KernelConsole;

const uint64_t kDefaultFileSize = 10485760;
// Lower limit for the size given to omkLogSet: 500000 is raised to 1048576, while 20000000 is
// kept.
const uint64_t kMinFileSize = 1048576;
const uint64_t kBackups = 10;
const uint64_t kDaysToKeep = 30;

}  // namespace

LoggerRegistry::LoggerRegistry(Token)
    : m_maxSeverity(omklog::VERB),
      m_mutex(base::CMutex::NonRecursive),
      m_consoleAppender(nullptr),
      m_fileAppender(nullptr),
      m_remoteAppender(nullptr),
      m_toConsole(false),
      m_toRemote(false),
      m_toFile(false)
{
    init();
}

// Returns null on failure, after reporting it; otherwise the caller owns the appender. The
// unique_ptr frees it if setMaxSeverity throws.
OMKIAppender* LoggerRegistry::makeFileAppender(const std::string& fileName, const std::string& dir,
                                               uint64_t maxFileSize, omklog::Severity maxSeverity)
{
    // A folder that cannot be written costs the file, never the model.
    try {
        std::unique_ptr<OMKIAppender> file(new KernelFile(fileName, dir, maxFileSize, kBackups, kDaysToKeep));
        file->setMaxSeverity(maxSeverity);
        return file.release();
    } catch (const std::exception& e) {
        reportFileFailure(e, dir);
    }
    return nullptr;
}

void LoggerRegistry::init()
{
    const base::CINIReader ini(base::qnGetCurrentConfigFile());
    // Without a MaxLevel entry the level is 4, which is INFO. All appenders made here get the same
    // level, whereas init(param) sets one for each.
    const omklog::Severity level =
        static_cast<omklog::Severity>(static_cast<int32_t>(ini.getInteger("Log", "MaxLevel", 4)));
    setMaxSeverity(level);
    m_toConsole.store(ini.getBoolean("Log", "ToConsole", false));
    m_toRemote.store(ini.getBoolean("Log", "ToRemote", true));

    OMKIAppender* file = makeFileAppender(defaultLogFileName(), chooseLogFolder(), kDefaultFileSize, level);
    if (file != nullptr) {
        m_fileAppender = file;
        addAppender(file);
    }
    if (m_toRemote.load()) {
        m_remoteAppender = new OMKLogSenderAppender;
        m_remoteAppender->setMaxSeverity(level);
        addAppender(m_remoteAppender);
    }
    if (m_toConsole.load()) {
        m_consoleAppender = new KernelConsole(KernelConsole::streamStdOut);
        m_consoleAppender->setMaxSeverity(level);
        addAppender(m_consoleAppender);
    }
}

// Console and remote appenders are kept and merely given a new level, but the file appender is
// replaced on every call. If the new file cannot be made, the old one still goes and logging
// continues without a file.
void LoggerRegistry::init(const _OMKLogParam& param)
{
    std::string dir;
    if (param.dirname != nullptr) {
        dir = param.dirname;
        if (!omklog::makeLogFolder(dir))
            dir = chooseLogFolder();
    }
    std::string fileName = param.filename != nullptr ? param.filename : "";
    if (!omklog::validFileName(fileName))
        fileName = defaultLogFileName();

    m_toConsole.store(param.toConsole);
    m_toFile.store(param.toFile);
    m_toRemote.store(param.toRemote);

    // Made before the lock: the folder is created and old files removed.
    std::unique_ptr<OMKIAppender> newFile;
    if (param.toFile) {
        const uint64_t size = param.fileMaxSize < kMinFileSize ? kMinFileSize : param.fileMaxSize;
        newFile.reset(makeFileAppender(fileName, dir, size, static_cast<omklog::Severity>(param.fileMaxSeverity)));
    }

    // Declared before the locker, so that they are destroyed after it even when an exception
    // leaves the function.
    std::unique_ptr<OMKIAppender> oldConsole, oldFile, oldRemote;
    base::CMutexLocker locker(m_mutex);
    if (param.toConsole) {
        if (m_consoleAppender == nullptr) {
            m_consoleAppender = new KernelConsole(KernelConsole::streamStdOut);
            // Pushed directly because addAppender would lock m_mutex a second time.
            m_appenders.push_back(m_consoleAppender);
        }
        m_consoleAppender->setMaxSeverity(static_cast<omklog::Severity>(param.consoleMaxSeverity));
    } else if (m_consoleAppender != nullptr) {
        removeAppender(m_consoleAppender);
        oldConsole.reset(m_consoleAppender);
        m_consoleAppender = nullptr;
    }

    if (m_fileAppender != nullptr) {
        removeAppender(m_fileAppender);
        oldFile.reset(m_fileAppender);
        m_fileAppender = nullptr;
    }
    if (newFile) {
        m_fileAppender = newFile.release();
        m_appenders.push_back(m_fileAppender);
    }

    if (param.toRemote) {
        if (m_remoteAppender == nullptr) {
            m_remoteAppender = new OMKLogSenderAppender;
            m_appenders.push_back(m_remoteAppender);
        }
        m_remoteAppender->setMaxSeverity(static_cast<omklog::Severity>(param.remoteMaxSeverity));
    } else if (m_remoteAppender != nullptr) {
        removeAppender(m_remoteAppender);
        oldRemote.reset(m_remoteAppender);
        m_remoteAppender = nullptr;
    }
    // The replaced appenders are destroyed after the lock is released.
    locker.unlock();
}

// Each appender decides by its own level whether it takes the record. The lock is held throughout,
// so records from different threads reach the appenders one at a time.
void LoggerRegistry::write(omklog::CRecord& record)
{
    record.ready();
    const omklog::Severity severity = record.context().severity;
    std::unique_ptr<OMKIAppender> dropped;
    base::CMutexLocker locker(m_mutex);
    for (OMKIAppender* appender : m_appenders) {
        if (!appender->check(severity))
            continue;
        try {
            appender->write(record);
        } catch (const omklog::LogFileError& e) {
            // The file cannot be opened: drop it, say so once, and let the
            // other appenders go on. A later omkLogSet may name a usable folder.
            if (appender == m_fileAppender) {
                // The empty fallback is not used here, since a LogFileError brings its own folder.
                reportFileFailure(e, std::string());
                dropped.reset(appender);
            }
        } catch (...) {
            // Any other failure costs this record only.
        }
    }
    if (dropped) {
        // Left until the loop has ended, because erasing from m_appenders inside it would
        // invalidate the loop's iterators.
        removeAppender(dropped.get());
        m_fileAppender = nullptr;
    }
    locker.unlock();
}

// Takes m_mutex itself, so a caller must not already hold it.
void LoggerRegistry::addAppender(OMKIAppender* appender)
{
    QN_ASSERT(appender != nullptr);
    base::CMutexLocker locker(m_mutex);
    m_appenders.push_back(appender);
}

// The caller must hold m_mutex. This only unlinks the pointer; deleting the appender is left to
// the caller.
void LoggerRegistry::removeAppender(OMKIAppender* appender)
{
    for (auto it = m_appenders.begin(); it != m_appenders.end(); ++it) {
        if (*it == appender) {
            m_appenders.erase(it);
            return;
        }
    }
}

void LoggerRegistry::setMaxSeverity(omklog::Severity severity)
{
    // Kept for maxSeverity(); appenders that already exist keep their own levels.
    m_maxSeverity.store(severity);
}

std::vector<OMKIAppender*> LoggerRegistry::appenders() const
{
    base::CMutexLocker locker(m_mutex);
    // A copy of the list, so appenders added or removed later do not show in it.
    return m_appenders;
}

extern "C" {

void omkLogSet(const OMKLogParam* param)
try {
    // On first use getInstance applies the INI settings, and the parameters then override them. A
    // null param changes nothing.
    if (param != nullptr)
        LoggerRegistry::getInstance().init(*param);
} catch (...) {
    omk::escaped(__func__);
}

void omkLog(const char* file, int line, const char* function, int severity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The guard's own catch covers only the writing; this one also stops exceptions from building
    // and formatting the record, which must not cross into C callers.
    try {
        const omklog::Severity level = static_cast<omklog::Severity>(severity);
        omklog::CLogger guard(level);
        omklog::CRecord record(level, file, line, function, "User");
        record << base::qnFormatString(format, args);
        guard.write(record);
    } catch (...) {
        omk::escaped(__func__);
    }
    va_end(args);
}

}  // extern "C"
