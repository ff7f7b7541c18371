#pragma once
// Reads an INI file (or text) once and answers typed questions with defaults.
#include <cstddef>
#include <map>
#include <string>

namespace base {

class CINIReader {
public:
    // A file that is no regular file, or larger than 1 MiB, is not read: one
    // line naming it goes to standard error and parseError() is -1.
    explicit CINIReader(const std::string& filename);
    CINIReader(const char* buffer, size_t buffer_size);

    // 0 on success, -1 when the file cannot be opened, else the first bad line.
    int parseError() const;

    std::string get(const std::string& section, const std::string& name,
                    const std::string& default_value) const;
    // Like get, but an empty stored value also yields the default.
    std::string getString(const std::string& section, const std::string& name,
                          const std::string& default_value) const;
    long getInteger(const std::string& section, const std::string& name, long default_value) const;
    double getReal(const std::string& section, const std::string& name, double default_value) const;
    bool getBoolean(const std::string& section, const std::string& name, bool default_value) const;
    bool hasSection(const std::string& section) const;
    bool hasValue(const std::string& section, const std::string& name) const;

    static std::string makeKey(const std::string& section, const std::string& name);
    static int valueHandler(void* user, const char* section, const char* name, const char* value);

private:
    void parse(const char* buffer, size_t size);

    int _error;
    std::map<std::string, std::string> _values;
};

}  // namespace base
