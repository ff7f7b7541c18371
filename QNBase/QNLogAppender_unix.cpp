// The POSIX parts of the log appenders: the file writer, the console
// appender over the standard streams and the log file's name.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "QNLogAppender.h"

namespace {

const size_t kNoSize = static_cast<size_t>(-1);

}  // namespace

namespace Util {

const char kLogPathSeparator = '/';

const char* sourceRelativePath(const char* file)
{
    return file != nullptr ? file : "";
}

TextFileWriter::~TextFileWriter()
{
    close();
}

size_t TextFileWriter::open(const std::string& fileName)
{
    close();
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot open log file");
    m_file = fd;
    return seek(0, SEEK_END);
}

size_t TextFileWriter::write(const void* buffer, size_t count)
{
    if (m_file < 0)
        return kNoSize;
    const char* data = static_cast<const char*>(buffer);
    size_t done = 0;
    // A short write (signal, nearly full disk) must not cut the record.
    while (done < count) {
        const ssize_t n = ::write(m_file, data + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed(done, errno);
        }
        if (n == 0)
            return failed(done, ENOSPC);
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t TextFileWriter::failed(size_t written, int error)
{
    // Appending leaves the offset at the end of what got in.
    const off_t end = written > 0 ? ::lseek(m_file, 0, SEEK_CUR) : -1;
    if (end >= static_cast<off_t>(written) && ::ftruncate(m_file, end - static_cast<off_t>(written)) == 0)
        ::lseek(m_file, 0, SEEK_END);
    errno = error;
    return kNoSize;
}

size_t TextFileWriter::seek(int64_t offset, int whence)
{
    if (m_file < 0)
        return kNoSize;
    const off_t position = ::lseek(m_file, static_cast<off_t>(offset), whence);
    return position < 0 ? kNoSize : static_cast<size_t>(position);
}

void TextFileWriter::close()
{
    if (m_file >= 0) {
        ::close(m_file);
        m_file = -1;
    }
}

}  // namespace Util

namespace base {
namespace details {

std::string programLogFileName(const std::string& executableName)
{
    // A nameless executable must not log to a hidden ".log".
    return executableName.empty() ? std::string("default.log") : executableName + ".log";
}

}  // namespace details
}  // namespace base

template <class Formatter>
ConsoleAppender<Formatter>::ConsoleAppender(OutputStream stream)
    : m_mutex(base::CMutex::NonRecursive),
      m_stream(stream == streamStdOut ? std::cout : std::cerr),
      m_failureReported(false)
{
}

template <class Formatter>
void ConsoleAppender<Formatter>::write(const base::CRecord& record)
{
    const std::string text = Formatter::format(record);
    base::CMutexLocker locker(m_mutex);
    m_stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!m_stream) {
        // A closed console must not silence every later record.
        m_stream.clear();
        if (!m_failureReported) {
            m_failureReported = true;
            std::fprintf(stderr, "ConsoleAppender: write failed; the log record is dropped\n");
        }
    }
}

template class ConsoleAppender<TxtFormatter>;
