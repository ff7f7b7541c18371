// The kernel log's POSIX parts: the console appender over the standard
// streams and the log file named after the program.
#include <iostream>

#include "Appender.h"

std::string omklog::programLogFileName(const std::string& executableName)
{
    return executableName + ".log";
}

template <class Formatter>
OMKConsoleAppender<Formatter>::OMKConsoleAppender(OutputStream stream)
    : m_mutex(base::CMutex::NonRecursive), m_stream(stream == streamStdErr ? std::cerr : std::cout)
{
}

template <class Formatter>
void OMKConsoleAppender<Formatter>::write(const omklog::CRecord& record)
{
    const std::string text = Formatter::format(record);
    base::CMutexLocker locker(m_mutex);
    m_stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    // A console that failed once must not silence every later record.
    if (!m_stream)
        m_stream.clear();
}

template class OMKConsoleAppender<omklog::TxtFormatter>;
