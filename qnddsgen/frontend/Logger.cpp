/*
 * Collects messages in memory and prints them on request. Choosing a level starts a new message
 * and files the previous one; text written after that gathers in m_pending until the next level is
 * chosen or flushPending or printAll runs. Until then entries() lacks the latest message.
 */
#include "Logger.h"

#include <cstdio>

namespace {
const char* prefixOf(int level)
{
    switch (level) {
    case 1: return "[Error] ";
    case 2: return "[Warning] ";
    case 3: return "[Info] ";
    case 4: return "[Debug] ";
    default: return "[]";
    }
}
}  // namespace

Logger& Logger::instance()
{
    static Logger log;
    return log;
}

Logger& Logger::choose(int level)
{
    // Must come before the level changes, or the previous message would be filed under the new
    // one.
    flushPending();
    m_level = level;
    return *this;
}

Logger& Logger::error() { return instance().choose(1); }
Logger& Logger::warning() { return instance().choose(2); }
Logger& Logger::info() { return instance().choose(3); }

Logger& Logger::write(const char* text)
{
    if (text != nullptr)
        m_pending << text;
    return *this;
}

Logger& Logger::writeString(const std::string& text)
{
    m_pending << text;
    return *this;
}

Logger& Logger::write(long long value)
{
    m_pending << value;
    return *this;
}

Logger& Logger::write(unsigned long long value)
{
    m_pending << value;
    return *this;
}

void Logger::flushPending()
{
    std::string text = m_pending.str();
    m_pending.str(std::string());
    m_pending.clear();
    // Choosing a level without writing anything leaves no entry.
    if (text.empty())
        return;
    m_entries.push_back(Entry{m_level, prefixOf(m_level) + text});
}

void Logger::printAll(int maximumLevel)
{
    flushPending();
    // Lower numbers are more severe: a maximum of 2 prints errors and warnings. Entries are kept,
    // so a second call prints them again.
    for (const Entry& e : m_entries) {
        if (e.level <= maximumLevel) {
            std::fwrite(e.text.data(), 1, e.text.size(), stdout);
            std::fputc('\n', stdout);
        }
    }
    std::fflush(stdout);
}

void Logger::clear()
{
    m_pending.str(std::string());
    m_pending.clear();
    m_level = 0;
    m_entries.clear();
}
