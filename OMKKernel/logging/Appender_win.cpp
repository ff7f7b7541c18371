// The kernel log's Windows parts: the console appender over the console's
// write and the log file named after the program.
#include <windows.h>

#include <cctype>
#include <cstdio>

#include "Appender.h"

std::string omklog::programLogFileName(const std::string& executableName)
{
    const size_t n = executableName.size();
    if (n > 4 && executableName[n - 4] == '.' && std::tolower(static_cast<unsigned char>(executableName[n - 3])) == 'e' &&
        std::tolower(static_cast<unsigned char>(executableName[n - 2])) == 'x' &&
        std::tolower(static_cast<unsigned char>(executableName[n - 1])) == 'e')
        return "omkkernel_" + executableName.substr(0, n - 3) + "log";
    return "default.log";
}

template <class Formatter>
OMKConsoleAppender<Formatter>::OMKConsoleAppender(OutputStream stream)
    : m_mutex(base::CMutex::NonRecursive),
      m_stream(GetStdHandle(stream == streamStdErr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE))
{
}

template <class Formatter>
void OMKConsoleAppender<Formatter>::write(const omklog::CRecord& record)
{
    const std::string text = Formatter::format(record);
    const HANDLE handle = static_cast<HANDLE>(m_stream);
    base::CMutexLocker locker(m_mutex);
    DWORD written = 0;
    DWORD mode = 0;
    // A standard stream redirected to a file or pipe takes the bytes as they
    // are: the console's own write refuses it.
    if (GetConsoleMode(handle, &mode))
        WriteConsoleA(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    else
        WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    if (written < text.size())
        std::fprintf(stderr, "WriteConsoleA failed, writtenNum = %lu, str.length() = %zu\n",
                     static_cast<unsigned long>(written), text.size());
}

template class OMKConsoleAppender<omklog::TxtFormatter>;
