#pragma once
// The kernel log's appenders: console, rolling file and the log sender to
// the task server, the text formatter they print with, and a job thread.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "OMKKernel/OMKLog.h"
#include "QNBase/QNLogAppender.h"
#include "QNBase/QNMutex.h"
#include "QNBase/QNThread.h"
#include "QNBase/QNWaitCondition.h"

class OMKIAppender {
public:
    OMKIAppender() : m_maxSeverity(omklog::VERB) {}
    virtual ~OMKIAppender();
    virtual void write(const omklog::CRecord& record) = 0;

    void setMaxSeverity(omklog::Severity severity) { m_maxSeverity.store(severity); }
    omklog::Severity maxSeverity() const { return m_maxSeverity.load(); }
    bool check(omklog::Severity severity) const { return severity <= m_maxSeverity.load(); }

private:
    // omkLogSet may change it while another thread logs.
    std::atomic<omklog::Severity> m_maxSeverity;
};

namespace omklog {

// The kernel's record text; the base library's log prints the same shape.
class TxtFormatter {
public:
    static std::string format(const CRecord& record) { return TxtFormatterImpl<false>::format(record); }
    static const char* severityToString(Severity severity);
    static const char* relativepath(const char* file) { return TxtFormatterImpl<false>::relativepath(file); }
};

// A log folder or file that cannot be made; the text is the one the log
// has always raised, the folder and system error say where and why.
class LogFileError : public std::runtime_error {
public:
    LogFileError(const char* what, const std::string& folder, int error)
        : std::runtime_error(what), m_folder(folder), m_error(error)
    {
    }
    const std::string& folder() const { return m_folder; }
    int error() const { return m_error; }

private:
    std::string m_folder;
    int m_error;
};

// Creates the folder with every missing parent; true when it is a folder
// afterwards. Quiet: the kernel log reports its own failures, once.
bool makeLogFolder(const std::string& path, int* error = nullptr);

// The kernel log's file named after the program: Linux adds ".log";
// Windows makes "omkkernel_" + the name with a final ".exe" (in any case)
// as ".log", else "default.log".
std::string programLogFileName(const std::string& executableName);

}  // namespace omklog

template <class Formatter>
class OMKConsoleAppender : public OMKIAppender {
public:
    enum OutputStream : int32_t { streamStdOut = 0, streamStdErr = 1 };
    explicit OMKConsoleAppender(OutputStream stream = streamStdOut);
    void write(const omklog::CRecord& record) override;

private:
    base::CMutex m_mutex;
#ifdef _WIN32
    void* m_stream;  // the console handle of the stream
#else
    std::ostream& m_stream;
#endif
};

// Daily and size rollover into numbered dated backups; files of this log
// older than maxDaysToKeep are removed. Errors of the folder and of opening
// the file are raised as omklog::LogFileError; a record that cannot be
// written (a full disk) is dropped whole, the first such one told on
// standard error.
template <class Formatter>
class OMKRollingFileAppender : public OMKIAppender {
public:
    OMKRollingFileAppender(const std::string& fileName, const std::string& fileDir, uint64_t maxFileSize,
                           uint64_t maxBackupIndex, uint64_t maxDaysToKeep);
    ~OMKRollingFileAppender() override;
    void write(const omklog::CRecord& record) override;

    const std::string& filePath() const { return m_filePath; }
    const std::string& fileDir() const { return m_fileDir; }
    uint64_t maxFileSize() const { return m_maxFileSize; }
    std::string buildRolloverFileName(uint64_t index) const;

private:
    void setFilePath(const std::string& fileDir, const std::string& fileName);
    void removeDateOutFile();
    void fileModifiedTime();
    void dateRollover();
    void rollover();
    void reopen();
    // Counts what got in; the first failure is told once.
    void written(size_t bytes);

    base::CMutex m_mutex;
    Util::TextFileWriter m_file;
    std::string m_fileDir;
    std::string m_fileName;
    std::string m_filePath;
    uint64_t m_fileSize;
    uint64_t m_maxFileSize;
    uint64_t m_maxBackupIndex;
    int32_t m_maxBackupIndexWidth;
    uint64_t m_maxDaysToKeep;
    tm m_fileModifiedTime;
    bool m_firstWrite;
    bool m_failureReported;
};

// Hands records to the task server through the server link, when there is one.
class OMKLogSenderAppender : public OMKIAppender {
public:
    OMKLogSenderAppender() {}
    void write(const omklog::CRecord& record) override;
};

extern template class OMKConsoleAppender<omklog::TxtFormatter>;
extern template class OMKRollingFileAppender<omklog::TxtFormatter>;

// Runs posted jobs in order on a thread of its own.
class CLoopQueue final : public base::CThread {
public:
    typedef std::function<void()> Job;

    CLoopQueue();
    ~CLoopQueue() override;
    void push(Job job);

protected:
    void run() override;

private:
    base::CMutex m_mutex;
    base::CWaitCondition m_cv;
    std::atomic<bool> m_exited;
    std::deque<Job> m_jobs;
};
