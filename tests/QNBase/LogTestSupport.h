/*
 * Lets the log tests prepare files, set their times and read the results back. The file helpers
 * deal in whole texts and sorted names. The parser cuts a text into lines, checks each record's
 * header and source line against POSIX regular expressions, and collects the message up to the
 * next blank line. It stops at the first deviation with a reason in error, while records parsed
 * before that stay in out.
 */
#pragma once
// Reading back log files: whole files, folder listings, and a parser that
// checks every record against the record layout.
#include <regex.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace logtest {

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Sets access and modification time alike and returns false if the system call fails, for example
// on a missing path.
inline bool setModified(const std::string& path, time_t when)
{
    struct utimbuf times;
    times.actime = when;
    times.modtime = when;
    return ::utime(path.c_str(), &times) == 0;
}

inline std::vector<std::string> listNames(const std::string& dir)
{
    std::vector<std::string> names;
    // With the error code overload, a folder that cannot be opened gives an empty list instead of
    // an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to make comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

// ".YYYY-MM-DD" of a time in local time.
inline std::string dateSuffix(time_t when)
{
    struct tm t;
    localtime_r(&when, &t);
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0: 124, 2 and 5 give ".2024-03-05".
    std::snprintf(text, sizeof(text), ".%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday);
    return text;
}

inline const std::string& separator()
{
    static const std::string text = "\n" + std::string(76, '-') + "\n\n";
    return text;
}

struct ParsedRecord {
    std::string severity;  // "[INFO]" ...
    unsigned long threadId = 0;
    std::string category;
    std::string source;  // "file:line(function)"
    std::string message;
};

// Owns a compiled pattern. If the pattern does not compile, match() returns false for every text
// and nothing is freed.
class Regex {
public:
    explicit Regex(const char* pattern) { m_ok = regcomp(&m_re, pattern, REG_EXTENDED) == 0; }
    ~Regex()
    {
        if (m_ok)
            regfree(&m_re);
    }
    // A copy would share the memory behind regex_t and free it twice.
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    bool match(const std::string& text, regmatch_t* groups, size_t count) const
    {
        return m_ok && regexec(&m_re, text.c_str(), count, groups, 0) == 0;
    }

private:
    regex_t m_re;
    bool m_ok;
};

// Splits a log file into records. Every block between separators must be
// header line, source line, message lines and one blank line; anything else
// (a torn or interleaved record) is reported in error.
inline bool parseLog(const std::string& text, std::vector<ParsedRecord>& out, std::string& error)
{
    // Group 1 is the severity with its padding, 4 the thread id and 5 the category; 2 and 3 are
    // the bare names. Names of four letters take two spaces after the bracket and names of five
    // take one, so both fill eight characters.
    static const Regex header(
        "^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} "
        "(\\[(FATAL|ERROR|DEBUG)\\] |\\[(WARN|INFO|VERB|NONE)\\]  )"
        "\\[([0-9]+)\\] \\[([^]]*)\\]$");
    static const Regex source("^.+:-?[0-9]+\\(.*\\)$");
    const std::string dashes(76, '-');

    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            error = "unterminated last line";
            return false;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    size_t i = 0;
    while (i < lines.size()) {
        // Skips separators and the blank lines around them between records.
        if (lines[i].empty() || lines[i] == dashes) {
            ++i;
            continue;
        }
        regmatch_t groups[6];
        if (!header.match(lines[i], groups, 6)) {
            error = "bad header line " + std::to_string(i) + ": " + lines[i];
            return false;
        }
        ParsedRecord record;
        const std::string& h = lines[i];
        record.severity = h.substr(groups[1].rm_so, groups[1].rm_eo - groups[1].rm_so);
        // Removes the padding, so "[INFO]  " becomes "[INFO]".
        record.severity.erase(record.severity.find_last_not_of(' ') + 1);
        record.threadId = std::stoul(h.substr(groups[4].rm_so, groups[4].rm_eo - groups[4].rm_so));
        record.category = h.substr(groups[5].rm_so, groups[5].rm_eo - groups[5].rm_so);
        // Reuses groups, which is fine because the header's fields have been copied out by now.
        if (i + 1 >= lines.size() || !source.match(lines[i + 1], groups, 1)) {
            error = "bad source line after " + std::to_string(i);
            return false;
        }
        record.source = lines[i + 1];
        i += 2;
        bool first = true;
        // The first blank line ends the message. Text after a blank line within a message would be
        // taken for a header and rejected.
        while (i < lines.size() && !lines[i].empty()) {
            if (!first)
                record.message += '\n';
            record.message += lines[i];
            first = false;
            ++i;
        }
        if (i >= lines.size()) {
            error = "record without its blank line";
            return false;
        }
        out.push_back(record);
    }
    return true;
}

}  // namespace logtest
