#pragma once
// The few POSIX calls the unit tests make, for the Windows build; included
// before every test source there.
#include <cstdlib>
#include <direct.h>
#include <winsock2.h>
#include <windows.h>

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && std::getenv(name) != nullptr)
        return 0;
    return _putenv_s(name, value);
}

inline int unsetenv(const char* name)
{
    return _putenv_s(name, "");
}

inline int gettid()
{
    return static_cast<int>(GetCurrentThreadId());
}

// Permissions do not apply to Windows folders.
inline int mkdir(const char* path, int mode)
{
    (void)mode;
    return _mkdir(path);
}
