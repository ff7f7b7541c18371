/*
 * Parses INI text once into a map and answers lookups from it. Both constructors end in the same
 * parse step, which feeds each value to a static handler that stores it under a lower-case
 * "section=name" key. The getters build the same key, so names match whatever their case. They
 * convert the stored text at each call and return the caller's default when it is missing or does
 * not convert.
 */
#include "QNINIReader.h"

#include <ini.h>

#include "QNFileSystem.h"
#include "QNUtility.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace base {

namespace {

// A configuration file is a few kilobytes; anything larger, or no regular
// file at all (a device read without end, a pipe that never ends), is not
// read.
const int64_t kMaxIniFileBytes = 1 << 20;

}  // namespace

// The error starts at -1 and is replaced only by a parse, so a file that was refused keeps -1 and
// an empty map. A file that cannot be opened is passed over silently.
CINIReader::CINIReader(const std::string& filename) : _error(-1)
{
    CByteArray text;
    std::string why;
    const FileRefusal refusal = CFileSystem::readRegular(filename, kMaxIniFileBytes, &text, &why);
    if (refusal == FileRefusal::None) {
        parse(text.constData(), static_cast<size_t>(text.size()));
    } else if (refusal != FileRefusal::CannotOpen) {
        // No log record: the logger itself reads its settings here.
        std::fprintf(stderr, "CINIReader: %s: its settings are not used\n", why.c_str());
    }
}

CINIReader::CINIReader(const char* buffer, size_t buffer_size) : _error(0)
{
    parse(buffer, buffer_size);
}

void CINIReader::parse(const char* buffer, size_t size)
{
    // The parser wants a terminated string; the caller's buffer need not be one.
    std::string text;
    if (buffer != nullptr && size > 0)
        text.assign(buffer, size);
    // Null or empty input is parsed as an empty text and so overwrites the error with the parser's
    // result as well.
    _error = ini_parse_string(text.c_str(), &CINIReader::valueHandler, this);
}

int CINIReader::parseError() const
{
    return _error;
}

std::string CINIReader::get(const std::string& section, const std::string& name,
                            const std::string& default_value) const
{
    auto it = _values.find(makeKey(section, name));
    return it == _values.end() ? default_value : it->second;
}

std::string CINIReader::getString(const std::string& section, const std::string& name,
                                  const std::string& default_value) const
{
    auto it = _values.find(makeKey(section, name));
    if (it == _values.end() || it->second.empty())
        return default_value;
    return it->second;
}

long CINIReader::getInteger(const std::string& section, const std::string& name,
                            long default_value) const
{
    auto it = _values.find(makeKey(section, name));
    if (it == _values.end())
        return default_value;
    const char* value = it->second.c_str();
    char* end = nullptr;
    // Base 0 lets the prefix choose: "0x10" is 16, "010" is 8, "10" is 10. Trailing text is
    // ignored, so "12abc" gives 12, and a value out of range is clamped to the limits of long.
    long n = std::strtol(value, &end, 0);
    // An end pointer that has not moved means no number was found; this also covers an empty
    // value.
    return end > value ? n : default_value;
}

double CINIReader::getReal(const std::string& section, const std::string& name,
                           double default_value) const
{
    auto it = _values.find(makeKey(section, name));
    if (it == _values.end())
        return default_value;
    const char* value = it->second.c_str();
    char* end = nullptr;
    double n = std::strtod(value, &end);
    return end > value ? n : default_value;
}

bool CINIReader::getBoolean(const std::string& section, const std::string& name,
                            bool default_value) const
{
    auto it = _values.find(makeKey(section, name));
    if (it == _values.end())
        return default_value;
    // The whole value must match one of the words, so a key given twice, stored as "yes\nno",
    // yields the default.
    const std::string value = to_lower(it->second);
    if (value == "true" || value == "yes" || value == "on" || value == "1")
        return true;
    if (value == "false" || value == "no" || value == "off" || value == "0")
        return false;
    return default_value;
}

bool CINIReader::hasSection(const std::string& section) const
{
    // An empty name leaves the bare prefix, such as "log=". The map is sorted, so the first key
    // not below it belongs to the section if any key does.
    const std::string key = makeKey(section, std::string());
    auto it = _values.lower_bound(key);
    return it != _values.end() && it->first.compare(0, key.size(), key) == 0;
}

bool CINIReader::hasValue(const std::string& section, const std::string& name) const
{
    return _values.count(makeKey(section, name)) != 0;
}

// "Log" and "Level" become "log=level".
std::string CINIReader::makeKey(const std::string& section, const std::string& name)
{
    return to_lower(section + "=" + name);
}

int CINIReader::valueHandler(void* user, const char* section, const char* name, const char* value)
{
    if (user == nullptr || name == nullptr)
        return 1;
    auto* reader = static_cast<CINIReader*>(user);
    // The lookup creates the entry even for an empty value, so hasValue() is true for such a key.
    std::string& stored =
        reader->_values[makeKey(section != nullptr ? section : "", name)];
    // Repeated keys and continuation lines accumulate, one line each.
    if (!stored.empty())
        stored += "\n";
    if (value != nullptr)
        stored += value;
    // The parser takes a nonzero return as success; 0 would mark the line as an error.
    return 1;
}

}  // namespace base
