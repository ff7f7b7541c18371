#pragma once
// Process-wide message log of qnddsgen: messages are collected while the
// program works and printed once at the end.
#include <sstream>
#include <string>
#include <vector>

class Logger
{
public:
    struct Entry
    {
        int level;
        std::string text;
    };

    static Logger& instance();

    static Logger& error();
    static Logger& warning();
    static Logger& info();

    Logger& write(const char* text);
    Logger& writeString(const std::string& text);
    Logger& write(const std::string& text) { return writeString(text); }
    Logger& write(long long value);
    Logger& write(unsigned long long value);
    Logger& write(int value) { return write(static_cast<long long>(value)); }
    Logger& write(long value) { return write(static_cast<long long>(value)); }
    Logger& write(unsigned value) { return write(static_cast<unsigned long long>(value)); }
    Logger& write(unsigned long value) { return write(static_cast<unsigned long long>(value)); }

    template <typename T>
    Logger& operator<<(const T& v)
    {
        return write(v);
    }

    void flushPending();
    void printAll(int maximumLevel);

    const std::vector<Entry>& entries() const { return m_entries; }
    // Forgets every message; used by tests and the fuzz harness only.
    void clear();

private:
    Logger() = default;
    Logger& choose(int level);

    std::ostringstream m_pending;
    int m_level = 0;
    std::vector<Entry> m_entries;
};
