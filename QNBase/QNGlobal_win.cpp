/*
 * Implements the platform half of the helpers with the Windows API. The clock picks its source on
 * first use: the system's precise call when Kernel32 exports it, otherwise a performance counter
 * anchored to the coarse system time. That anchor is shared by all threads and is copied or
 * replaced only under its lock. The exception filter, once installed, writes a minidump and then a
 * short record to standard error.
 */
#include "QNGlobal.h"

#include "QNEncoding.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <vector>
#include <windows.h>
#include <dbghelp.h>

namespace base {

namespace {

typedef VOID(WINAPI* PreciseTimeFunction)(LPFILETIME);

// The value counts units of 100 ns, as FILETIME does.
uint64_t fileTimeValue(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// The calibration of the fallback clock, replaced together under the lock.
struct TimeBase {
    int64_t frequency = 1;
    int64_t count = 0;
    uint64_t fileTime = 0;
};
std::mutex s_timeBaseLock;
// Lock and anchor are constant-initialised, so the clock read that sets g_ullStartTime during
// static initialisation can already calibrate them. An initialiser that ran later would wipe that
// calibration.
TimeBase s_timeBase;

// Spins until the coarse time steps, so that the counter value is paired with the start of a tick
// and not with some moment inside it. The work is done on a local copy, and the lock is held just
// for the final assignment.
void qnCalibrateTimeBase()
{
    TimeBase base;
    LARGE_INTEGER li;
    QueryPerformanceFrequency(&li);
    base.frequency = li.QuadPart;
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const uint64_t oldTick = fileTimeValue(ft);
    uint64_t tick;
    do {
        // The counter is read before the time, so the pair kept is the one read around the step.
        QueryPerformanceCounter(&li);
        base.count = li.QuadPart;
        GetSystemTimeAsFileTime(&ft);
        tick = fileTimeValue(ft);
    } while (tick == oldTick);
    base.fileTime = tick;
    std::lock_guard<std::mutex> lock(s_timeBaseLock);
    s_timeBase = base;
}

// Adds the counter's progress since the anchor to the anchor's file time, then checks the sum
// against the coarse clock.
VOID WINAPI qnGetInterpolatedSystemTime(LPFILETIME lpSystemTimeAsFileTime)
{
    QN_ASSERT(lpSystemTimeAsFileTime != nullptr);
    TimeBase base;
    {
        std::lock_guard<std::mutex> lock(s_timeBaseLock);
        base = s_timeBase;
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Converts counts to 100 ns units: 1000000 counts at a frequency of 2000000 give 5000000
    // units, half a second. Doing it in double keeps the product from overflowing 64 bits when the
    // anchor is old.
    const double elapsed =
        static_cast<double>(now.QuadPart - base.count) * 10000000.0 / static_cast<double>(base.frequency);
    uint64_t result = base.fileTime + static_cast<uint64_t>(static_cast<int64_t>(elapsed));
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const uint64_t coarse = fileTimeValue(ft);
    const uint64_t drift = coarse > result ? coarse - result : result - coarse;
    // 30000 units are 3 ms. A larger gap in either direction, as after a change of the system
    // time, takes a new anchor and returns its time.
    if (drift > 30000) {
        // Must run without the lock held: the calibration takes the same non-recursive mutex
        // itself.
        qnCalibrateTimeBase();
        std::lock_guard<std::mutex> lock(s_timeBaseLock);
        result = s_timeBase.fileTime;
    }
    lpSystemTimeAsFileTime->dwLowDateTime = static_cast<DWORD>(result & 0xFFFFFFFFu);
    lpSystemTimeAsFileTime->dwHighDateTime = static_cast<DWORD>(result >> 32);
}

PreciseTimeFunction qnLoadPreciseTimeFunction()
{
    HMODULE kernel = GetModuleHandleW(L"Kernel32.dll");
    if (kernel != nullptr) {
        FARPROC f = GetProcAddress(kernel, "GetSystemTimePreciseAsFileTime");
        if (f != nullptr)
            return reinterpret_cast<PreciseTimeFunction>(reinterpret_cast<void (*)()>(f));
    }
    // The anchor has to exist before the fallback is handed out, since its first call already
    // computes from it.
    qnCalibrateTimeBase();
    return &qnGetInterpolatedSystemTime;
}

void qnPrintExceptionRecord(std::ostream& out, const EXCEPTION_RECORD* record)
{
    out << "thread id: " << GetCurrentThreadId() << "\n";
    if (record == nullptr)
        return;
    out << "exception code:" << static_cast<unsigned long>(record->ExceptionCode) << "\n";
    out << "exception flags:" << static_cast<unsigned long>(record->ExceptionFlags) << "\n";
    out << "exception address:" << record->ExceptionAddress << "\n";
    out << "number parameters:" << static_cast<unsigned long>(record->NumberParameters) << "\n";
}

void qnWriteMiniDump(EXCEPTION_POINTERS* pointers, const char* path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == nullptr || file == INVALID_HANDLE_VALUE) {
        std::printf("Failed to open file: %s\n", path);
        return;
    }
    MINIDUMP_EXCEPTION_INFORMATION info;
    info.ThreadId = GetCurrentThreadId();
    info.ExceptionPointers = pointers;
    info.ClientPointers = TRUE;
    const MINIDUMP_TYPE type = static_cast<MINIDUMP_TYPE>(
        MiniDumpWithDataSegs | MiniDumpWithHandleData | MiniDumpWithUnloadedModules |
        MiniDumpWithPrivateReadWriteMemory | MiniDumpWithFullMemoryInfo | MiniDumpWithThreadInfo);
    // Without exception pointers the dump is still written, just with no exception attached.
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, type,
                      pointers != nullptr ? &info : nullptr, nullptr, nullptr);
    CloseHandle(file);
}

LONG WINAPI qnUnhandledExceptionFilter(EXCEPTION_POINTERS* pointers)
{
    // This path is used only when the module's own path cannot be had; otherwise it is overwritten
    // below.
    char basePath[MAX_PATH] = "D:\\AubNexa";
    char modulePath[MAX_PATH] = {0};
    HMODULE self = GetModuleHandleA(nullptr);
    if (self != nullptr && GetModuleFileNameA(self, modulePath, MAX_PATH) > 0)
        GetFullPathNameA(modulePath, MAX_PATH, basePath, nullptr);
    __time64_t now = _time64(nullptr);
    struct tm local = {};
    _localtime64_s(&local, &now);
    char dumpPath[MAX_PATH] = {0};
    // The time is appended to the whole module path, extension included: app.exe at 14:07:09 on 5
    // March 2024 gives app.exe_2024-03-05.14.07.09.dmp beside the program.
    std::snprintf(dumpPath, sizeof(dumpPath), "%s_%04d-%02d-%02d.%02d.%02d.%02d.dmp", basePath,
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    qnWriteMiniDump(pointers, dumpPath);
    std::cerr << "QNBase: unknown error: " << "\n";
    qnPrintExceptionRecord(std::cerr, pointers != nullptr ? pointers->ExceptionRecord : nullptr);
    std::cerr << "\n";
    std::cerr.flush();
    return 255;
}

}  // namespace

int64_t qnGetCurrentMicroSeconds()
{
    // The static is initialised once even when several threads make the first call together.
    static const PreciseTimeFunction source = qnLoadPreciseTimeFunction();
    FILETIME ft;
    source(&ft);
    // Dividing by 10 turns 100 ns units into microseconds; the constant is the span from 1601,
    // where FILETIME starts, to 1970, in microseconds.
    return static_cast<int64_t>(fileTimeValue(ft) / 10) - 11644473600000000LL;
}

namespace details {

// The C run time of mingw-w64 has no debug report window: a failed assertion
// stops in an attached debugger, then ends the process as on Linux.
void qnDebugBreak()
{
    if (IsDebuggerPresent())
        DebugBreak();
}

}  // namespace details

int32_t qnGetCurrentProcessId()
{
    return static_cast<int32_t>(GetCurrentProcessId());
}

int32_t qnGetCurrentThreadId()
{
    return static_cast<int32_t>(GetCurrentThreadId());
}

void qnInstallExceptionFilter()
{
    SetUnhandledExceptionFilter(&qnUnhandledExceptionFilter);
}

std::string qnGetEnvironmentValue(const char* name)
{
    if (name == nullptr || *name == '\0')
        return std::string();
    size_t required = 0;
    // The first call only asks for the size, which counts the terminator and is 0 for a variable
    // that is not set.
    getenv_s(&required, nullptr, 0, name);
    if (required == 0)
        return std::string();
    std::vector<char> value(required + 1, '\0');
    getenv_s(&required, value.data(), value.size(), name);
    return std::string(value.data());
}

std::string qnErrorString(int errorCode)
{
    // -1 asks for the calling thread's last error, so it is read before anything else here can
    // replace it.
    DWORD code = errorCode == -1 ? GetLastError() : static_cast<DWORD>(errorCode);
    wchar_t buffer[4096];
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, LANG_USER_DEFAULT, buffer, 4096, nullptr);
    if (n == 0)
        return "FormatMessage error";
    return qnWideCharToMultiByte(std::wstring(buffer, n), GB2312);
}

void qnPrintf(const char* formatString, ...)
{
    if (formatString == nullptr)
        return;
    va_list args;
    va_start(args, formatString);
    const std::string text = qnFormatString(formatString, args);
    va_end(args);
    const std::wstring wide = qnMultiByteToWideChar(text, Default);
    if (wide.empty())
        return;
    DWORD written = 0;
    WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), wide.data(), static_cast<DWORD>(wide.size()),
                  &written, nullptr);
}

}  // namespace base
