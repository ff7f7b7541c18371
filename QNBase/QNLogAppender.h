#pragma once
// Appenders that turn finished log records into text: the console appender
// and the rolling file appender with daily and size rolls, numbered dated
// backups and removal of old log files.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <ostream>
#include <string>

#include "QNBase/QNEncoding.h"
#include "QNBase/QNLogging.h"
#include "QNBase/QNMutex.h"

namespace Util {

// The separator of the folder and the name of a log file: a backslash on Windows.
extern const char kLogPathSeparator;

// The name of a record's source file as the log prints it: as it is on
// Linux; on Windows without the source root the library was built from.
const char* sourceRelativePath(const char* file);

// Append-only file; every write goes straight to the system. On Windows the
// file is opened by its UTF-16 path and denied to other writers: a file held
// by another process is opened as "<name>.<process id>" instead. A write that
// fails (a full disk) leaves no part of its text in the file: records are
// whole or absent. errno tells why it failed.
class TextFileWriter {
public:
    TextFileWriter() : m_file(-1) {}
    ~TextFileWriter();

    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // Returns the size of the file, all ones when it cannot be told.
    size_t open(const std::string& fileName);
    size_t write(const void* buffer, size_t count);
    size_t write(const std::string& text) { return write(text.data(), text.size()); }
    size_t seek(int64_t offset, int whence);
    void close();

private:
    // Cuts the written part of a failed write off the file; all ones, with
    // errno set to error.
    size_t failed(size_t written, int error);

    int32_t m_file;
};

// Once per flag, on standard error: "<who>: <path>: <reason>; the log record
// is dropped". Not a log record: it is the log's own file that fails.
void reportLogFileFailure(bool* reported, const char* who, const std::string& path, const char* reason);

// The clock the rolling file appender reads for the present day; tests move
// it, a null clock restores time(nullptr).
typedef time_t (*LogClock)();
void setLogClock(LogClock clock);
time_t logClockNow();

// The file steps both rolling file appenders (this library's and the
// kernel's) share. Backups are "<path>.YYYY-MM-DD.<index>", the date being
// the day their content belongs to and the index zero-padded to width.
std::string rolloverFileName(const std::string& filePath, const tm& date, int32_t width,
                             uint64_t index);
// Drops backup maxIndex, moves backups 1..maxIndex-1 up by one and the file
// itself to backup 1. Failed renames are not reported: the file keeps growing.
void rollBackups(const std::string& filePath, const tm& date, int32_t width, uint64_t maxIndex);
// Deletes, announcing each on standard output, the log file fileName and its
// backups in dir last written maxDaysToKeep days ago or earlier.
void removeOldLogFiles(const std::string& dir, const std::string& fileName, uint64_t maxDaysToKeep);
// The local date and time of the file's last change, or of now when it is missing.
void fileModifiedTime(const std::string& file, tm* t);
// True, with today's local time, when the log clock's day is not fileDay's;
// false too when local time cannot be told.
bool dayChanged(const tm& fileDay, tm* today);

}  // namespace Util

class IAppender {
public:
    virtual ~IAppender();
    virtual void write(const base::CRecord& record) = 0;
};

template <bool useUtcTime>
class TxtFormatterImpl {
public:
    // Time, severity, thread and category; source place; message; blank line.
    // Any record of the same shape (the kernel log's too) prints alike.
    template <class Record>
    static std::string format(const Record& record)
    {
        const auto& context = record.context();
        const std::string time = base::CTimestamp(context.timestamp).toString(true, false, useUtcTime);
        const char* severity = base::severityToString(static_cast<base::Severity>(context.severity));
        const char* category = context.category != nullptr ? context.category : "";
        const char* file = relativepath(context.file);
        const char* function = context.function != nullptr ? context.function : "";
        const std::string threadId = std::to_string(context.threadId);
        const std::string line = std::to_string(context.line);
        const size_t severityLength = std::strlen(severity);

        std::string text;
        text.reserve(time.size() + 16 + threadId.size() + std::strlen(category) + std::strlen(file) +
                     line.size() + std::strlen(function) + record.message().size() + 12);
        text += time;
        text += ' ';
        text.append(severity, severityLength);
        if (severityLength < 7)
            text.append(7 - severityLength, ' ');
        text += " [";
        text += threadId;
        text += "] [";
        text += category;
        text += "]\n";
        text += file;
        text += ':';
        text += line;
        text += '(';
        text += function;
        text += ")\n";
        text += record.message();
        text += "\n\n";
        return text;
    }

    static const char* relativepath(const char* file) { return Util::sourceRelativePath(file); }
#ifdef _WIN32
    // The record as UTF-16, converted with the system's ANSI code page.
    template <class Record>
    static std::wstring formatForWide(const Record& record)
    {
        return base::qnMultiByteToWideChar(format(record), base::Default);
    }
#endif
};

class TxtFormatter : public TxtFormatterImpl<false> {};

template <class Formatter>
class ConsoleAppender : public IAppender {
public:
    enum OutputStream : int32_t { streamStdOut = 0, streamStdErr = 1 };

    explicit ConsoleAppender(OutputStream stream = streamStdOut);
    void write(const base::CRecord& record) override;

private:
    base::CMutex m_mutex;
#ifdef _WIN32
    void* m_stream;  // the standard handle
#else
    std::ostream& m_stream;
#endif
    bool m_failureReported;
};

template <class Formatter>
class RollingFileAppender : public IAppender {
public:
    RollingFileAppender(const std::string& fileName, const std::string& fileDir,
                        uint64_t maxFileSize, uint64_t maxBackupIndex, uint64_t maxDaysToKeep);
    ~RollingFileAppender() override;

    // Never throws: a record that cannot be written is dropped, and the
    // first such failure is reported on standard error.
    void write(const base::CRecord& record) override;

private:
    void setFilePath(const std::string& fileDir, const std::string& fileName);
    void dateRollover();
    void rollover();
    void reopen();
    std::string buildRolloverFileName(uint64_t index) const;
    void removeDateOutFile();
    void reportFailure(const char* reason);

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

extern template class ConsoleAppender<TxtFormatter>;
extern template class RollingFileAppender<TxtFormatter>;
