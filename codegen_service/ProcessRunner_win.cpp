#include "ProcessRunner.h"

#include <windows.h>

#include <filesystem>
#include <mutex>

#include "WorkspaceFiles.h"

namespace {

typedef std::chrono::steady_clock Clock;

// The longest command line CreateProcessW takes, its NUL included.
const std::size_t kMaxCommandLine = 32767;

// Closes the handle when the scope ends.
struct Handle {
    HANDLE h = nullptr;
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    void reset()
    {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
        h = nullptr;
    }
    bool valid() const { return h && h != INVALID_HANDLE_VALUE; }
};

std::string systemError(const char* what, DWORD err) { return std::string(what) + " failed " + std::to_string(err); }

DWORD msUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return left > 0x7FFFFFFF ? DWORD(0x7FFFFFFF) : DWORD(left);
}

// What both readers keep, together under the limit.
struct Budget {
    std::mutex mutex;
    std::size_t limit = 0;
    std::size_t total = 0;
    std::size_t dropped = 0;
};

// Reads one pipe to its end on a thread of its own, so that a child filling
// one pipe never waits for the other to be read.
struct Reader {
    HANDLE pipe = nullptr;
    Budget* budget = nullptr;
    std::string kept;

    static DWORD WINAPI run(void* self)
    {
        static_cast<Reader*>(self)->drain();
        return 0;
    }

    void drain()
    {
        char block[4096];
        for (;;) {
            DWORD n = 0;
            if (!ReadFile(pipe, block, sizeof block, &n, nullptr) || n == 0) return;
            std::lock_guard<std::mutex> lock(budget->mutex);
            std::size_t take = n;
            if (budget->total + take > budget->limit)
                take = budget->limit > budget->total ? budget->limit - budget->total : 0;
            kept.append(block, take);
            budget->total += take;
            budget->dropped += n - take;
        }
    }
};

// Pipe creation and process start of all runs, one at a time: the write ends
// are inheritable only inside it and closed in the service before it ends,
// so no other run's child inherits them (where the inheritance list below is
// not honoured, this is what keeps runs apart).
std::mutex g_startMutex;

// Makes a pipe whose write end the child inherits.
bool childPipe(Handle& read, Handle& write)
{
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    if (!CreatePipe(&read.h, &write.h, &sa, 0)) return false;
    return SetHandleInformation(read.h, HANDLE_FLAG_INHERIT, 0) != 0;
}

// Waits for both readers; past the deadline, or once the child is ended,
// reads still blocked (a pipe held open elsewhere) are cancelled.
void joinReaders(HANDLE threads[2])
{
    while (WaitForMultipleObjects(2, threads, TRUE, 2000) == WAIT_TIMEOUT) {
        CancelSynchronousIo(threads[0]);
        CancelSynchronousIo(threads[1]);
    }
}

}  // namespace

std::wstring quoteArgument(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows them.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        out += c;
        backslashes = 0;
    }
    out.append(2 * backslashes, L'\\');
    out += L'"';
    return out;
}

std::wstring commandLine(const std::wstring& program, const std::vector<std::wstring>& args)
{
    std::wstring line = L"\"" + program + L"\"";
    for (const std::wstring& a : args) line += L" " + quoteArgument(a);
    return line;
}

RunOutcome runCommand(const std::string& program, const std::vector<std::string>& args, std::string& output,
                      std::chrono::milliseconds timeout, std::size_t outputLimit)
{
    RunOutcome outcome;
    const std::wstring wprogram = widen(program, CP_ACP);
    if (wprogram.empty() || !std::filesystem::path(wprogram).is_absolute() ||
        wprogram.find(L'"') != std::wstring::npos) {
        outcome.error = "not an absolute program path: " + program;
        return outcome;
    }
    std::vector<std::wstring> wargs;
    for (const std::string& a : args) {
        if (a.find('\0') != std::string::npos) {
            outcome.error = "an argument holds a NUL";
            return outcome;
        }
        wargs.push_back(widen(a, CP_ACP));
    }
    std::wstring line = commandLine(wprogram, wargs);
    if (line.size() >= kMaxCommandLine) {
        outcome.error = "the command line is too long";
        return outcome;
    }

    Handle outRead, errRead, process, job;
    {
        std::lock_guard<std::mutex> lock(g_startMutex);
        Handle outWrite, errWrite, input;
        if (!childPipe(outRead, outWrite) || !childPipe(errRead, errWrite)) {
            outcome.error = systemError("CreatePipe", GetLastError());
            return outcome;
        }
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        input.h = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
        if (!input.valid()) {
            outcome.error = systemError("CreateFile NUL", GetLastError());
            return outcome;
        }
        // Only these three reach the child, whatever else is inheritable.
        HANDLE inherited[3] = {input.h, outWrite.h, errWrite.h};
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        std::vector<char> listBuffer(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBuffer.data());
        const bool haveList = size > 0 && InitializeProcThreadAttributeList(list, 1, 0, &size) &&
                              UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                                        sizeof inherited, nullptr, nullptr);
        STARTUPINFOEXW si{};
        si.StartupInfo.cb = haveList ? sizeof si : sizeof si.StartupInfo;
        si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        si.StartupInfo.hStdInput = input.h;
        si.StartupInfo.hStdOutput = outWrite.h;
        si.StartupInfo.hStdError = errWrite.h;
        si.lpAttributeList = haveList ? list : nullptr;
        PROCESS_INFORMATION pi{};
        const DWORD flags = CREATE_NO_WINDOW | CREATE_SUSPENDED | (haveList ? EXTENDED_STARTUPINFO_PRESENT : 0);
        const BOOL started = CreateProcessW(wprogram.c_str(), &line[0], nullptr, nullptr, TRUE, flags, nullptr,
                                            nullptr, &si.StartupInfo, &pi);
        const DWORD err = GetLastError();
        if (haveList) DeleteProcThreadAttributeList(list);
        if (!started) {
            outcome.error = systemError("CreateProcess", err);
            return outcome;
        }
        process.h = pi.hProcess;
        Handle thread;
        thread.h = pi.hThread;
        // A job of its own, so a time-out ends what the tool started too.
        job.h = CreateJobObjectW(nullptr, nullptr);
        if (job.valid() && !AssignProcessToJobObject(job.h, process.h)) job.reset();
        ResumeThread(thread.h);
    }

    const Clock::time_point deadline = Clock::now() + timeout;
    Budget budget;
    budget.limit = outputLimit;
    Reader out, err;
    out.pipe = outRead.h;
    err.pipe = errRead.h;
    out.budget = err.budget = &budget;
    Handle outThread, errThread;
    outThread.h = CreateThread(nullptr, 64 * 1024, &Reader::run, &out, 0, nullptr);
    if (outThread.valid()) errThread.h = CreateThread(nullptr, 64 * 1024, &Reader::run, &err, 0, nullptr);
    const bool reading = outThread.valid() && errThread.valid();
    const DWORD threadError = reading ? 0 : GetLastError();
    HANDLE threads[2] = {outThread.h, errThread.h};

    bool timedOut = !reading;
    if (reading && WaitForMultipleObjects(2, threads, TRUE, msUntil(deadline)) != WAIT_OBJECT_0) timedOut = true;
    if (!timedOut && WaitForSingleObject(process.h, msUntil(deadline)) != WAIT_OBJECT_0) timedOut = true;
    if (timedOut) {
        if (job.valid()) TerminateJobObject(job.h, 1);
        TerminateProcess(process.h, 1);
        WaitForSingleObject(process.h, 10 * 1000);
    }
    if (reading) {
        joinReaders(threads);
    } else if (outThread.valid()) {
        WaitForSingleObject(outThread.h, 2000);
        while (WaitForSingleObject(outThread.h, 100) == WAIT_TIMEOUT) CancelSynchronousIo(outThread.h);
    }
    if (!reading) {
        outcome.error = systemError("CreateThread", threadError);
        return outcome;
    }
    if (timedOut) {
        outcome.state = RunOutcome::TimedOut;
    } else {
        DWORD code = 0;
        GetExitCodeProcess(process.h, &code);
        outcome.state = RunOutcome::Exited;
        outcome.status = int(code);
    }
    // Each stream whole, so no character is split at a block edge.
    output += ansiToUtf8(out.kept);
    output += ansiToUtf8(err.kept);
    if (budget.dropped > 0) output += "\n[" + std::to_string(budget.dropped) + " bytes of tool output dropped]\n";
    return outcome;
}
