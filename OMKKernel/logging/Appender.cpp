/*
 * Writes log records to a file that rolls over by day and by size, passes records on to the server
 * manager, and runs queued jobs on a separate thread. The file appender prepares its folder and
 * removes old files on construction but opens the log only at the first write. Each write holds
 * the mutex while it checks the day, opens the file if needed, checks the size and then appends
 * the record. CLoopQueue starts its thread on construction and waits for it on destruction.
 */
#include "Appender.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <utility>

#include "OMKKernel/ServerManager.h"
#include "QNBase/QNFileSystem.h"
#include "QNBase/QNGlobal.h"
#include "QNBase/QNLogging.h"
#include "QNBase/QNTimestamp.h"

namespace {

// The result of a file write that written() treats as a failure.
const size_t kNoSize = static_cast<size_t>(-1);
// Marks a file size that is not known: size rollover and byte counting are both off while it is
// set.
const uint64_t kUnknownSize = ~uint64_t(0);

}  // namespace

OMKIAppender::~OMKIAppender() {}

bool omklog::makeLogFolder(const std::string& path, int* error)
{
    std::error_code ec;
    std::error_code statError;
    if (!path.empty())
        std::filesystem::create_directories(path, ec);
    // Success means that the directory exists afterwards, so one that was already there counts.
    // The separate error object keeps this test from overwriting the reason the creation failed.
    const bool made = !path.empty() && std::filesystem::is_directory(path, statError);
    if (error != nullptr)
        *error = made ? 0 : (ec ? ec.value() : ENOTDIR);
    return made;
}

const char* omklog::TxtFormatter::severityToString(Severity severity)
{
    // The cast requires both enumerations to number their levels alike.
    return base::severityToString(static_cast<base::Severity>(severity));
}

template <class Formatter>
OMKRollingFileAppender<Formatter>::OMKRollingFileAppender(const std::string& fileName,
                                                          const std::string& fileDir, uint64_t maxFileSize,
                                                          uint64_t maxBackupIndex, uint64_t maxDaysToKeep)
    : m_mutex(base::CMutex::NonRecursive),
      m_fileSize(kUnknownSize),
      m_maxFileSize(maxFileSize),
      m_maxBackupIndex(maxBackupIndex == 0 ? 1 : maxBackupIndex),
      m_maxBackupIndexWidth(1),
      m_maxDaysToKeep(maxDaysToKeep),
      m_firstWrite(true),
      m_failureReported(false)
{
    // Counts decimal digits: 9 gives width 1, and 100 passes through 10 to 1 and gives 3.
    for (uint64_t v = m_maxBackupIndex; v >= 10; v /= 10)
        ++m_maxBackupIndexWidth;
    std::memset(&m_fileModifiedTime, 0, sizeof(m_fileModifiedTime));
    // Comes before the next two calls, which use the folder and path set here. It throws if the
    // folder cannot be made, and then no appender exists.
    setFilePath(fileDir, fileName);
    removeDateOutFile();
    fileModifiedTime();
}

template <class Formatter>
OMKRollingFileAppender<Formatter>::~OMKRollingFileAppender()
{
    m_file.close();
}

template <class Formatter>
void OMKRollingFileAppender<Formatter>::write(const omklog::CRecord& record)
{
    // The mutex is not recursive, so the helpers called below rely on this lock and must not take
    // it themselves.
    base::CMutexLocker locker(m_mutex);
    // Comes first so that a file from an earlier day is rolled over before today's record. That
    // rollover also opens the new file and clears m_firstWrite, so the next test does not open it
    // twice.
    dateRollover();
    if (m_firstWrite)
        reopen();
    // Checked before the write: a file exceeds its limit by one record at most.
    if (m_fileSize != kUnknownSize && m_fileSize > m_maxFileSize)
        rollover();
    written(m_file.write(Formatter::format(record)));
}

template <class Formatter>
void OMKRollingFileAppender<Formatter>::written(size_t bytes)
{
    // Must be caught before the addition below, where this largest size_t value would corrupt the
    // count.
    if (bytes == kNoSize) {
        // The kernel log cannot log its own failure: it goes to the console.
        Util::reportLogFileFailure(&m_failureReported, "OMKRollingFileAppender", m_filePath,
                                   base::qnErrorString(errno).c_str());
        return;
    }
    // Adding to the unknown mark would wrap it round to a small number and switch size rollover
    // back on by mistake.
    if (m_fileSize != kUnknownSize)
        m_fileSize += bytes;
}

template <class Formatter>
void OMKRollingFileAppender<Formatter>::setFilePath(const std::string& fileDir, const std::string& fileName)
{
    // The path is made absolute, so a later change of the working directory does not move the log.
    m_fileDir = fileDir.empty() ? base::CFileSystem::currentDirectory() : base::CFileSystem::absolute(fileDir);
    m_fileName = fileName;
    int error = 0;
    if (!omklog::makeLogFolder(m_fileDir, &error)) {
        m_filePath.clear();
        throw omklog::LogFileError("failed to create log file's directory!", m_fileDir, error);
    }
    m_filePath = m_fileDir + "/" + m_fileName;
}

template <class Formatter>
void OMKRollingFileAppender<Formatter>::removeDateOutFile()
{
    Util::removeOldLogFiles(m_fileDir, m_fileName, m_maxDaysToKeep);
}

template <class Formatter>
void OMKRollingFileAppender<Formatter>::fileModifiedTime()
{
    Util::fileModifiedTime(m_filePath, &m_fileModifiedTime);
}

template <class Formatter>
void OMKRollingFileAppender<Formatter>::dateRollover()
{
    tm today;
    if (!Util::dayChanged(m_fileModifiedTime, &today))
        return;
    rollover();
    // Set only after the rollover, which names the backups from the old date.
    m_fileModifiedTime = today;
}

template <class Formatter>
std::string OMKRollingFileAppender<Formatter>::buildRolloverFileName(uint64_t index) const
{
    return Util::rolloverFileName(m_filePath, m_fileModifiedTime, m_maxBackupIndexWidth, index);
}

template <class Formatter>
void OMKRollingFileAppender<Formatter>::rollover()
{
    // Closed before the backups are rolled, so nothing is still writing to the file; reopen() then
    // starts again at the same path.
    m_file.close();
    Util::rollBackups(m_filePath, m_fileModifiedTime, m_maxBackupIndexWidth, m_maxBackupIndex);
    removeDateOutFile();
    reopen();
}

template <class Formatter>
void OMKRollingFileAppender<Formatter>::reopen()
{
    m_file.close();
    // Cleared so that the code put into the exception does not stem from an earlier, unrelated
    // call.
    errno = 0;
    try {
        m_fileSize = m_file.open(m_filePath);
    } catch (const std::runtime_error& e) {
        throw omklog::LogFileError(e.what(), m_fileDir, errno);
    }
    // Reached only after a successful open, so a failed first open is tried again at the next
    // write.
    m_firstWrite = false;
    const std::string banner = "\n----------------------------- " +
                               base::CTimestamp::now().toString(false, false, false) +
                               " -----------------------------\n\n";
    // The banner goes through written() too, so it counts towards the size limit.
    written(m_file.write(banner));
}

void OMKLogSenderAppender::write(const omklog::CRecord& record)
{
    CServerManager::sendLogToGlobal(record.context(), record.message());
}

// The member bodies are visible only in this source file, so another formatter needs its own
// instantiation here to link.
template class OMKRollingFileAppender<omklog::TxtFormatter>;

CLoopQueue::CLoopQueue() : base::CThread("CLoopQueue"), m_mutex(base::CMutex::NonRecursive), m_exited(false)
{
    // Started last, because run() uses the mutex and the exit flag at once.
    start();
}

CLoopQueue::~CLoopQueue()
{
    // Set before the notification under the lock: a thread that has just seen the old value keeps
    // the mutex until it waits, so the wake-up cannot fall in between.
    m_exited.store(true);
    exit();
    {
        base::CMutexLocker locker(m_mutex);
        m_cv.notify_all();
    }
    // A job still running uses this object: past the usual 300 ms the wait
    // goes on rather than free what the thread still reads.
    if (!wait(300))
        wait();
}

void CLoopQueue::push(Job job)
{
    base::CMutexLocker locker(m_mutex);
    m_jobs.push_back(std::move(job));
    m_cv.notify_one();
}

void CLoopQueue::run()
{
    base::CMutexLocker locker(m_mutex);
    while (!m_exited.load()) {
        // The wait is limited to 200 ms, after which the exit flag is checked again even without a
        // notification.
        if (m_jobs.empty())
            m_cv.wait(locker, 200);
        // The exit flag is not looked at in this loop, so a round that has begun empties the queue
        // before the thread ends, including jobs added meanwhile.
        while (!m_jobs.empty()) {
            std::deque<Job> jobs;
            // Swapping the batch out lets the jobs run without the lock: push() is not held up,
            // and a job may itself push another without deadlocking.
            jobs.swap(m_jobs);
            locker.unlock();
            for (Job& job : jobs) {
                // No exception may leave the thread.
                try {
                    job();
                } catch (...) {
                }
            }
            // Both the test for more jobs and the timed wait need the lock held again.
            locker.lock();
        }
    }
}
