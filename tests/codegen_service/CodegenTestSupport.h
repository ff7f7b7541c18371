#pragma once
// Temporary folders, environment knobs and file helpers for the service tests.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace cgtest {

namespace fs = std::filesystem;

inline std::string binDir() { return CODEGEN_BIN_DIR; }
inline std::string tool(const std::string& name) { return binDir() + "/" + name; }

// A fresh folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (fs::temp_directory_path() / "codegen_test_XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        m_path = ::mkdtemp(buf.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Sets an environment variable for one scope.
class EnvGuard {
public:
    EnvGuard(const char* name, const std::string& value) : m_name(name) { ::setenv(name, value.c_str(), 1); }
    ~EnvGuard() { ::unsetenv(m_name); }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* m_name;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void putFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// What a stand-in records: each argument followed by a line feed.
inline std::string argsFile(const std::vector<std::string>& args)
{
    std::string s;
    for (const auto& a : args) s += a + "\n";
    return s;
}

}  // namespace cgtest
