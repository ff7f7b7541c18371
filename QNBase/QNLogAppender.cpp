/*
 * Writes formatted records to one log file and moves it to dated, numbered backups when the day
 * changes or the file grows past its limit. The Util functions name, shift and expire the backups;
 * the appender keeps the open file, its size and the day it belongs to, and changes them under its
 * mutex once constructed. A write first checks the day, then opens the file if needed, then checks
 * the size, and only then appends. Failures are reported on standard error, not thrown to the
 * logging caller.
 */
#include "QNLogAppender.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

#include "QNFileSystem.h"
#include "QNGlobal.h"
#include "QNTimestamp.h"

namespace {

const size_t kNoSize = static_cast<size_t>(-1);
// While the size is unknown, writes neither add to it nor trigger a size roll.
const uint64_t kUnknownSize = ~uint64_t(0);

std::atomic<Util::LogClock> g_logClock(nullptr);

bool isDigits(const std::string& text, size_t pos, size_t count)
{
    // Checked first, so callers may pass a range that runs past the end of the text.
    if (pos + count > text.size())
        return false;
    for (size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// The log file itself and its backups "<name>.YYYY-MM-DD[.N]".
bool isLogFileOrBackup(const std::string& fileName, const std::string& name)
{
    if (name.compare(0, fileName.size(), fileName) != 0)
        return false;
    if (name.size() == fileName.size())
        return true;
    size_t pos = fileName.size();
    // For "app.log" pos is 7: in "app.log.2024-03-05.12" the dots and dashes sit at 7, 12 and 15,
    // and pos moves on to 18, where an index may follow. A bare trailing dot is rejected.
    if (name[pos] != '.' || !isDigits(name, pos + 1, 4) || name.size() < pos + 11 ||
        name[pos + 5] != '-' || !isDigits(name, pos + 6, 2) || name[pos + 8] != '-' ||
        !isDigits(name, pos + 9, 2))
        return false;
    pos += 11;
    if (pos == name.size())
        return true;
    return name[pos] == '.' && pos + 1 < name.size() &&
           isDigits(name, pos + 1, name.size() - pos - 1);
}

}  // namespace

namespace Util {

// The flag belongs to the caller, who must guard it; once it is set, further failures with the
// same flag print nothing.
void reportLogFileFailure(bool* reported, const char* who, const std::string& path, const char* reason)
{
    if (*reported)
        return;
    *reported = true;
    std::fprintf(stderr, "%s: %s: %s; the log record is dropped\n", who, path.c_str(), reason);
}

void setLogClock(LogClock clock)
{
    g_logClock.store(clock);
}

time_t logClockNow()
{
    const LogClock clock = g_logClock.load();
    return clock != nullptr ? clock() : ::time(nullptr);
}

// Index 0 gives the date alone. With width 2, index 3 on 5 March 2024 turns "app.log" into
// "app.log.2024-03-05.03".
std::string rolloverFileName(const std::string& filePath, const tm& date, int32_t width, uint64_t index)
{
    char suffix[64];
    std::snprintf(suffix, sizeof(suffix), ".%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1,
                  date.tm_mday);
    std::string name = filePath + suffix;
    if (index > 0) {
        std::snprintf(suffix, sizeof(suffix), ".%0*llu", width, static_cast<unsigned long long>(index));
        name += suffix;
    }
    return name;
}

// Frees the highest number, shifts the others up and moves the live file to number 1. With
// maxIndex 3: 3 is deleted, 2 becomes 3, 1 becomes 2, and the log becomes 1. The file must be
// closed by then.
void rollBackups(const std::string& filePath, const tm& date, int32_t width, uint64_t maxIndex)
{
    using base::CFileSystem;
    const std::string last = rolloverFileName(filePath, date, width, maxIndex);
    if (CFileSystem::isFile(last))
        CFileSystem::removeAll(last);
    // Runs from the top down so that each target name has just been vacated; upwards, a backup
    // would land on the next one. With maxIndex 1 the loop does not run.
    for (uint64_t i = maxIndex; i >= 2; --i) {
        const std::string older = rolloverFileName(filePath, date, width, i - 1);
        if (CFileSystem::exists(older))
            CFileSystem::rename(older, rolloverFileName(filePath, date, width, i));
    }
    const std::string first = rolloverFileName(filePath, date, width, 1);
    // If number 1 is still occupied, the live file stays where it is rather than replace that
    // backup.
    if (!CFileSystem::exists(first) && CFileSystem::exists(filePath))
        CFileSystem::rename(filePath, first);
}

void removeOldLogFiles(const std::string& dir, const std::string& fileName, uint64_t maxDaysToKeep)
{
    using base::CFileSystem;
    const int64_t ticksPerDay = CFileSystem::ticksPerTime_t() * 86400;
    const int64_t now = CFileSystem::filetime();
    // A span reaching past the clock's origin keeps everything.
    if (ticksPerDay <= 0 || maxDaysToKeep > static_cast<uint64_t>(now / ticksPerDay))
        return;
    // The check above keeps this product from overflowing and the cutoff from going below zero.
    // The live log's own name matches too, so a log last written at or before the cutoff is also
    // removed.
    const int64_t cutoff = now - static_cast<int64_t>(maxDaysToKeep) * ticksPerDay;
    const base::FileInfoList files = CFileSystem::entryInfoList(dir, CFileSystem::Files, false);
    for (const base::FileInfo& info : files) {
        // Only names the appender makes: the folder may hold anything else.
        if (info.lastWriteTime > cutoff || !isLogFileOrBackup(fileName, CFileSystem::filename(info.filepath)))
            continue;
        base::qnPrintf("Deleting %s\n", info.filepath.c_str());
        CFileSystem::removeAll(info.filepath);
    }
}

bool dayChanged(const tm& fileDay, tm* today)
{
    const time_t now = logClockNow();
    // A time that cannot be converted counts as no change, so nothing is rolled on a bad date.
    if (base::qn_localtime_s(today, &now) != 0)
        return false;
    // Compares for difference, not for later, so a clock set back to an earlier day also counts as
    // a change.
    return today->tm_mday != fileDay.tm_mday || today->tm_mon != fileDay.tm_mon ||
           today->tm_year != fileDay.tm_year;
}

void fileModifiedTime(const std::string& file, tm* t)
{
    struct stat st;
    // A file that does not exist yet belongs to the current day.
    time_t when = ::stat(file.c_str(), &st) == 0 ? st.st_mtime : logClockNow();
    if (base::qn_localtime_s(t, &when) != 0)
        std::memset(t, 0, sizeof(*t));
}

}  // namespace Util

IAppender::~IAppender() {}

template <class Formatter>
RollingFileAppender<Formatter>::RollingFileAppender(const std::string& fileName,
                                                    const std::string& fileDir,
                                                    uint64_t maxFileSize, uint64_t maxBackupIndex,
                                                    uint64_t maxDaysToKeep)
    : m_mutex(base::CMutex::NonRecursive),
      m_fileSize(kUnknownSize),
      m_maxFileSize(maxFileSize),
      m_maxBackupIndex(maxBackupIndex == 0 ? 1 : maxBackupIndex),
      m_maxBackupIndexWidth(1),
      m_maxDaysToKeep(maxDaysToKeep),
      m_firstWrite(true),
      m_failureReported(false)
{
    // The width is the number of digits in the largest index: 9 gives 1, 10 gives 2, 100 gives 3.
    // Padding to it makes the backups of a day sort by name in index order.
    for (uint64_t v = m_maxBackupIndex; v >= 10; v /= 10)
        ++m_maxBackupIndexWidth;
    std::memset(&m_fileModifiedTime, 0, sizeof(m_fileModifiedTime));
    // The path has to be set first, because the two calls after it use it. Expired files go before
    // the day is read, so the day is never that of a log just deleted. A directory that cannot be
    // made throws out of the constructor.
    setFilePath(fileDir, fileName);
    removeDateOutFile();
    Util::fileModifiedTime(m_filePath, &m_fileModifiedTime);
}

template <class Formatter>
RollingFileAppender<Formatter>::~RollingFileAppender()
{
    m_file.close();
}

template <class Formatter>
void RollingFileAppender<Formatter>::write(const base::CRecord& record)
{
    try {
        // Formatting needs no appender state, so it stays outside the lock.
        const std::string text = Formatter::format(record);
        base::CMutexLocker locker(m_mutex);
        // The inner handler reports while the lock is still held. The outer one serves a failing
        // formatter and can lock again, because the mutex is not held at that point.
        try {
            // Comes before the first open, so a log left from an earlier day is rolled before
            // anything is added to it.
            dateRollover();
            if (m_firstWrite) {
                reopen();
                m_firstWrite = false;
            }
            // Tested before the write, so a file may pass the limit by its last record: with a
            // limit of 1000, a file at 1000 still takes 50 more, and the next record rolls it.
            if (m_fileSize != kUnknownSize && m_fileSize > m_maxFileSize)
                rollover();
            const size_t written = m_file.write(text);
            if (written == kNoSize) {
                reportFailure(base::qnErrorString(errno).c_str());
                return;
            }
            if (m_fileSize != kUnknownSize)
                m_fileSize += written;
        } catch (const std::exception& e) {
            // The next write opens or rolls again: the cause is unchanged.
            reportFailure(e.what());
        }
    } catch (const std::exception& e) {
        base::CMutexLocker locker(m_mutex);
        reportFailure(e.what());
    }
}

template <class Formatter>
void RollingFileAppender<Formatter>::reportFailure(const char* reason)
{
    Util::reportLogFileFailure(&m_failureReported, "RollingFileAppender", m_filePath, reason);
}

template <class Formatter>
void RollingFileAppender<Formatter>::setFilePath(const std::string& fileDir,
                                                 const std::string& fileName)
{
    // The directory is made absolute, so a later change of the working directory does not move the
    // log.
    m_fileDir = fileDir.empty() ? base::CFileSystem::currentDirectory()
                                : base::CFileSystem::absolute(fileDir);
    m_fileName = fileName;
    if (!base::CFileSystem::makePath(m_fileDir)) {
        m_filePath.clear();
        throw std::runtime_error("failed to create log file's directory!");
    }
    m_filePath = m_fileDir + Util::kLogPathSeparator + m_fileName;
}

template <class Formatter>
void RollingFileAppender<Formatter>::dateRollover()
{
    tm today;
    if (!Util::dayChanged(m_fileModifiedTime, &today))
        return;
    // The backups still carry the day the file belongs to. A roll whose
    // reopen failed still ends the old day: rolling it again at every record
    // would push that day's backups out one by one.
    try {
        rollover();
    } catch (...) {
        m_fileModifiedTime = today;
        throw;
    }
    m_fileModifiedTime = today;
}

template <class Formatter>
std::string RollingFileAppender<Formatter>::buildRolloverFileName(uint64_t index) const
{
    return Util::rolloverFileName(m_filePath, m_fileModifiedTime, m_maxBackupIndexWidth, index);
}

template <class Formatter>
void RollingFileAppender<Formatter>::rollover()
{
    // Windows does not normally rename a file that is open, so it is closed before the backups
    // shift and opened again last.
    m_file.close();
    Util::rollBackups(m_filePath, m_fileModifiedTime, m_maxBackupIndexWidth, m_maxBackupIndex);
    removeDateOutFile();
    reopen();
}

template <class Formatter>
void RollingFileAppender<Formatter>::reopen()
{
    // Never destroyed: a logging thread may roll the file while the process exits.
    static const std::string& separator = *new std::string("\n" + std::string(76, '-') + "\n\n");
    m_file.close();
    // Until an open succeeds the next record only retries the open; another
    // size roll would shift the backups again for every lost record.
    m_fileSize = kUnknownSize;
    // Set before the open so that, if it throws, the next write comes back here; cleared only once
    // the file is open.
    m_firstWrite = true;
    m_fileSize = m_file.open(m_filePath);
    m_firstWrite = false;
    const size_t written = m_file.write(separator);
    // The separator counts towards the size limit like a record.
    if (written != kNoSize && m_fileSize != kUnknownSize)
        m_fileSize += written;
}

template <class Formatter>
void RollingFileAppender<Formatter>::removeDateOutFile()
{
    Util::removeOldLogFiles(m_fileDir, m_fileName, m_maxDaysToKeep);
}

// The member bodies are in this source file, so another formatter needs its own instantiation
// here, or its users will not link.
template class RollingFileAppender<TxtFormatter>;
