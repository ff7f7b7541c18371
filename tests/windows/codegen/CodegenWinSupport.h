#pragma once
// Paths and helpers of the Windows tests of codegen_service.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "WorkspaceFiles.h"

namespace codegen_test {

// The build folder of the service (a host path), as a Windows path.
inline std::string binDir()
{
    std::string dir = CODEGEN_BIN_DIR;
    if (!dir.empty() && dir[0] == '/') {
        for (char& c : dir)
            if (c == '/') c = '\\';
        dir = "Z:" + dir;
    }
    return dir;
}

inline std::string tool(const char* name) { return binDir() + "\\" + name + ".exe"; }

inline std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh empty folder under the temporary folder, removed at the end.
class TempFolder {
public:
    explicit TempFolder(const char* tag)
    {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        static unsigned counter = 0;
        m_path = std::filesystem::path(base) /
                 (L"codegen-" + widen(tag, CP_ACP) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(counter++));
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
        std::filesystem::create_directories(m_path);
        m_path = std::filesystem::canonical(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& path() const { return m_path; }
    std::string text() const { return pathText(m_path); }

private:
    std::filesystem::path m_path;
};

// Sets an environment variable for the scope (children inherit it).
class ScopedEnv {
public:
    ScopedEnv(const wchar_t* name, const std::wstring& value) : m_name(name)
    {
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedEnv() { SetEnvironmentVariableW(m_name, nullptr); }

private:
    const wchar_t* m_name;
};

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace codegen_test
