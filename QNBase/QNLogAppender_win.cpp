// The Windows parts of the log appenders: the file writer over the UTF-16
// path, the console appender over the console's wide write, the source
// root cut from record file names and the log file's name.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "QNLogAppender.h"

// The source folder as the compiler saw the library's file names; empty
// when it saw them without it.
#ifndef QN_SOURCE_ROOT
#define QN_SOURCE_ROOT ""
#endif

namespace {

const size_t kNoSize = static_cast<size_t>(-1);

int openShared(const std::string& fileName, int* fd)
{
    const std::wstring path = base::qnMultiByteToWideChar(fileName, base::Default);
    return _wsopen_s(fd, path.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_NOINHERIT | _O_BINARY, _SH_DENYWR,
                     _S_IREAD | _S_IWRITE);
}

char folded(char c)
{
    return c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

namespace Util {

const char kLogPathSeparator = '\\';

const char* sourceRelativePath(const char* file)
{
    if (file == nullptr)
        return "";
    static const char root[] = QN_SOURCE_ROOT;
    size_t matched = 0;
    while (root[matched] != '\0' && file[matched] != '\0' && folded(root[matched]) == folded(file[matched]))
        ++matched;
    if (matched == 0)
        return file;
    // The separator after the root goes too.
    return file[matched] != '\0' ? file + matched + 1 : file + matched;
}

TextFileWriter::~TextFileWriter()
{
    close();
}

size_t TextFileWriter::open(const std::string& fileName)
{
    close();
    int fd = -1;
    int error = openShared(fileName, &fd);
    if (error == EACCES) {
        // Another process writes the file: this one takes a name of its own.
        error = openShared(fileName + "." + std::to_string(GetCurrentProcessId()), &fd);
        if (error != 0)
            throw std::runtime_error("cannot open log file (with pid): errno =" + std::to_string(error));
    } else if (error != 0) {
        throw std::runtime_error("cannot open log file: errno =" + std::to_string(error));
    }
    m_file = fd;
    return seek(0, SEEK_END);
}

size_t TextFileWriter::write(const void* buffer, size_t count)
{
    if (m_file < 0)
        return kNoSize;
    const char* data = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const size_t chunk = count - done < 0x40000000u ? count - done : 0x40000000u;
        const int n = _write(m_file, data + done, static_cast<unsigned>(chunk));
        if (n <= 0)
            return failed(done, n < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(n);
    }
    return done;
}

size_t TextFileWriter::failed(size_t written, int error)
{
    // Appending leaves the offset at the end of what got in.
    const __int64 end = written > 0 ? _lseeki64(m_file, 0, SEEK_CUR) : -1;
    if (end >= static_cast<__int64>(written) && _chsize_s(m_file, end - static_cast<__int64>(written)) == 0)
        _lseeki64(m_file, 0, SEEK_END);
    errno = error;
    return kNoSize;
}

size_t TextFileWriter::seek(int64_t offset, int whence)
{
    if (m_file < 0)
        return kNoSize;
    const __int64 position = _lseeki64(m_file, offset, whence);
    return position < 0 ? kNoSize : static_cast<size_t>(position);
}

void TextFileWriter::close()
{
    if (m_file >= 0) {
        _close(m_file);
        m_file = -1;
    }
}

}  // namespace Util

namespace base {
namespace details {

std::string programLogFileName(const std::string& executableName)
{
    const size_t n = executableName.size();
    if (n < 5 || executableName[n - 4] != '.' || std::tolower(static_cast<unsigned char>(executableName[n - 3])) != 'e' ||
        std::tolower(static_cast<unsigned char>(executableName[n - 2])) != 'x' ||
        std::tolower(static_cast<unsigned char>(executableName[n - 1])) != 'e')
        return "default.log";
    return executableName.substr(0, n - 4) + ".log";
}

}  // namespace details
}  // namespace base

template <class Formatter>
ConsoleAppender<Formatter>::ConsoleAppender(OutputStream stream)
    : m_mutex(base::CMutex::NonRecursive),
      m_stream(GetStdHandle(stream == streamStdOut ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE)),
      m_failureReported(false)
{
}

template <class Formatter>
void ConsoleAppender<Formatter>::write(const base::CRecord& record)
{
    const HANDLE handle = static_cast<HANDLE>(m_stream);
    DWORD mode = 0;
    const bool console = GetConsoleMode(handle, &mode) != 0;
    // A standard stream redirected to a file or pipe takes the text's bytes:
    // the console's own write refuses it.
    const std::wstring wide = console ? Formatter::formatForWide(record) : std::wstring();
    const std::string text = console ? std::string() : Formatter::format(record);
    base::CMutexLocker locker(m_mutex);
    DWORD written = 0;
    const bool ok = console ? WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0
                            : WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
    if (!ok && !m_failureReported) {
        // A closed console must not silence every later record.
        m_failureReported = true;
        std::fprintf(stderr, "ConsoleAppender: write failed; the log record is dropped\n");
    }
}

template class ConsoleAppender<TxtFormatter>;
