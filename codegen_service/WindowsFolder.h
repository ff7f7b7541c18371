#pragma once
// A folder held open (Windows): while the handle lives the folder cannot be
// renamed or removed, so a path below its final path stays where it was
// checked.
#include <windows.h>

#include <string>
#include <utility>

class WindowsFolder {
public:
    WindowsFolder() = default;
    ~WindowsFolder() { reset(); }
    WindowsFolder(WindowsFolder&& other) noexcept
        : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE)), m_path(std::move(other.m_path))
    {
    }
    WindowsFolder& operator=(WindowsFolder&& other) noexcept
    {
        if (this != &other) {
            reset(std::exchange(other.m_handle, INVALID_HANDLE_VALUE), std::move(other.m_path));
        }
        return *this;
    }
    WindowsFolder(const WindowsFolder&) = delete;
    WindowsFolder& operator=(const WindowsFolder&) = delete;

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    // What the functions taking an open folder are handed.
    const WindowsFolder& get() const { return *this; }
    // The final path ("\\?\C:\..."), no trailing separator.
    const std::wstring& path() const { return m_path; }
    HANDLE handle() const { return m_handle; }
    HANDLE release()
    {
        m_path.clear();
        return std::exchange(m_handle, INVALID_HANDLE_VALUE);
    }

    void reset(HANDLE handle = INVALID_HANDLE_VALUE, std::wstring path = std::wstring())
    {
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
        m_handle = handle;
        m_path = std::move(path);
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    std::wstring m_path;
};
