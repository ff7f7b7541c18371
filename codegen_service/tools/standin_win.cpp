// Windows stand-in for the outside SolutionMaker or FacadeMaker (STANDIN_TOOL):
// the checks of the Linux scripts, the record of its arguments (one UTF-8
// line each in <tool>.args in the output folder) and the same test knobs from
// the environment, plus CODEGEN_STUB_STDOUT_BYTES (bytes on standard output
// after those on standard error) and CODEGEN_STUB_STDOUT_TEXT (its value
// written as it is, in the ANSI code page).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const std::wstring kTool = L"" STANDIN_TOOL;

std::string utf8(const std::wstring& w)
{
    if (w.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), &out[0], n, nullptr, nullptr);
    return out;
}

void writeTo(DWORD which, const std::string& bytes)
{
    HANDLE h = GetStdHandle(which);
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        if (!WriteFile(h, bytes.data() + done, DWORD(bytes.size() - done), &n, nullptr) || n == 0) return;
        done += n;
    }
}

[[noreturn]] void usage(const std::wstring& text)
{
    writeTo(STD_ERROR_HANDLE, utf8(kTool + L": " + text + L"\n"));
    ExitProcess(2);
}

int knob(const char* name)
{
    char value[32];
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::atoi(value) : 0;
}

// Holds copies of this tool's standard handles open for `seconds`, after the
// tool itself has ended: this program again, started with "--hold".
void startHolder(int seconds)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --hold=" + std::to_wstring(seconds);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(self, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
}

void beforeOutput()
{
    const int errBytes = knob("CODEGEN_STUB_STDERR_BYTES");
    if (errBytes > 0) writeTo(STD_ERROR_HANDLE, std::string(std::size_t(errBytes), 'e'));
    const int outBytes = knob("CODEGEN_STUB_STDOUT_BYTES");
    if (outBytes > 0) writeTo(STD_OUTPUT_HANDLE, std::string(std::size_t(outBytes), 'o'));
    char text[4096];
    const DWORD n = GetEnvironmentVariableA("CODEGEN_STUB_STDOUT_TEXT", text, sizeof text);
    if (n > 0 && n < sizeof text) writeTo(STD_OUTPUT_HANDLE, std::string(text, n));
    const int hold = knob("CODEGEN_STUB_BACKGROUND");
    if (hold > 0) startHolder(hold);
    const int pause = knob("CODEGEN_STUB_SLEEP");
    if (pause > 0) Sleep(DWORD(pause) * 1000);
}

bool isFile(const std::wstring& path)
{
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

[[noreturn]] void finish(const std::wstring& folder, const std::vector<std::wstring>& args)
{
    std::string record;
    for (const auto& a : args) record += utf8(a) + "\n";
    const std::wstring path = folder + L"\\" + kTool + L".args";
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        writeTo(STD_ERROR_HANDLE, utf8(kTool + L": cannot write " + path + L"\n"));
        ExitProcess(4);
    }
    DWORD n = 0;
    WriteFile(f, record.data(), DWORD(record.size()), &n, nullptr);
    CloseHandle(f);
    writeTo(STD_OUTPUT_HANDLE, utf8(kTool) + ": " + std::to_string(args.size()) + " arguments\n");
    writeTo(STD_ERROR_HANDLE, utf8(kTool) + ": done\n");
    ExitProcess(UINT(knob("CODEGEN_STUB_EXIT")));
}

void solutionMaker(const std::vector<std::wstring>& args)
{
    const std::vector<std::wstring> required = {L"input", L"output", L"object", L"solution", L"language"};
    const std::map<std::wstring, std::vector<std::wstring>> flags = {
        {L"solution", {L"1"}}, {L"mex", {L"1"}}, {L"array", {L"1"}}, {L"active", {L"0", L"1"}}};
    std::map<std::wstring, std::wstring> seen;
    for (const auto& a : args) {
        const auto eq = a.find(L'=');
        if (a.compare(0, 2, L"--") != 0 || eq == std::wstring::npos) usage(L"unknown option '" + a + L"'");
        const std::wstring name = a.substr(2, eq - 2), value = a.substr(eq + 1);
        bool known = flags.count(name) > 0;
        for (const auto& r : required) known = known || r == name;
        if (!known || seen.count(name)) usage(L"unknown or repeated option '" + a + L"'");
        const auto f = flags.find(name);
        if (f != flags.end()) {
            bool ok = false;
            for (const auto& v : f->second) ok = ok || v == value;
            if (!ok) usage(L"bad value '" + a + L"'");
        }
        seen[name] = value;
    }
    for (const auto& r : required)
        if (!seen.count(r)) usage(L"missing option --" + r + L"=");
    beforeOutput();
    if (!isFile(seen[L"input"])) {
        writeTo(STD_ERROR_HANDLE, utf8(kTool + L": no input " + seen[L"input"] + L"\n"));
        ExitProcess(3);
    }
    finish(seen[L"output"], args);
}

void facadeMaker(const std::vector<std::wstring>& args)
{
    if (args.size() != 6) usage(L"expected -i <file> -d <folder> -l python|mex");
    std::map<std::wstring, std::wstring> seen;
    for (std::size_t i = 0; i < 6; i += 2) {
        const std::wstring& flag = args[i];
        if ((flag != L"-i" && flag != L"-d" && flag != L"-l") || seen.count(flag))
            usage(L"unknown or repeated option '" + flag + L"'");
        seen[flag] = args[i + 1];
    }
    if (seen[L"-l"] != L"python" && seen[L"-l"] != L"mex") usage(L"unknown language '" + seen[L"-l"] + L"'");
    beforeOutput();
    if (!isFile(seen[L"-i"])) {
        writeTo(STD_ERROR_HANDLE, utf8(kTool + L": no input " + seen[L"-i"] + L"\n"));
        ExitProcess(3);
    }
    finish(seen[L"-d"], args);
}

}  // namespace

int main()
{
    // The command line as the system's own parser reads it.
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return 2;
    std::vector<std::wstring> args(argv + 1, argv + argc);
    LocalFree(argv);
    // "--hold=<seconds> [--mark=<file>]": waits, after making the file.
    if (!args.empty() && args.size() <= 2 && args[0].compare(0, 7, L"--hold=") == 0) {
        if (args.size() == 2 && args[1].compare(0, 7, L"--mark=") == 0) {
            HANDLE f = CreateFileW(args[1].c_str() + 7, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
        }
        Sleep(DWORD(std::wcstol(args[0].c_str() + 7, nullptr, 10)) * 1000);
        return 0;
    }
    if (kTool == L"SolutionMaker")
        solutionMaker(args);
    else
        facadeMaker(args);
    return 0;
}
