// codegen_service: writes model descriptions into a workspace and runs the
// generation tools on them, for a workspace front end on this host. There is
// no login: anyone who can reach the address can generate.
#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "GeneratorServer.h"
#include "WorkspaceFiles.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: codegen_service --workspace-root=<folder> [--address=127.0.0.1] [--port=8080]\n"
    "       [--tools-dir=<folder>] [--languages=cpp,c,python,matlab] [--body-limit=<bytes>]\n"
    "       [--tool-timeout=<seconds>] [--allowed-origin=*] [--workers=256] [--max-connections=512]\n"
    "       [--read-timeout=<seconds>] [--write-timeout=<seconds>]\n";

#ifdef _WIN32
std::string programFolder()
{
    wchar_t self[32768];
    const DWORD n = GetModuleFileNameW(nullptr, self, 32768);
    if (n == 0 || n >= 32768) return ".";
    return pathText(fs::path(std::wstring(self, n)).parent_path());
}

HANDLE g_stopEvent = nullptr;
UINT g_consoleCodePage = 0;

BOOL WINAPI onConsoleStop(DWORD)
{
    SetEvent(g_stopEvent);
    return TRUE;
}

// Ctrl+C, Ctrl+Break and closing the console end the service in order.
void serveUntilStopped(GeneratorServer& server)
{
    g_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(onConsoleStop, TRUE);
    WaitForSingleObject(g_stopEvent, INFINITE);
    server.stop();
    // The console outlives the service.
    if (g_consoleCodePage != 0) SetConsoleOutputCP(g_consoleCodePage);
}

// Its own texts are UTF-8; paths come in the ANSI code page.
void prepareProcess()
{
    g_consoleCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
}
#else
std::string programFolder()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

sigset_t stopSignals;

// Ctrl+C and kill end the service in order; every thread inherits the mask.
void prepareProcess()
{
    ::signal(SIGPIPE, SIG_IGN);
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
}

void serveUntilStopped(GeneratorServer& server)
{
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
}
#endif

bool number(const std::string& text, long long low, long long high, long long& value)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoll(text);
    return value >= low && value <= high;
}

std::vector<std::string> split(const std::string& list)
{
    std::vector<std::string> out;
    std::string::size_type start = 0;
    for (;;) {
        const auto comma = list.find(',', start);
        const std::string item = list.substr(start, comma - start);
        if (!item.empty()) out.push_back(item);
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// False with a message on a bad or missing setting.
bool parseSettings(int argc, char** argv, ServiceSettings& s, std::string& problem)
{
    s.toolsDir = programFolder();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto eq = arg.find('=');
        const std::string key = arg.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
        long long n = 0;
        if (eq == std::string::npos) {
            problem = "unknown argument " + arg;
            return false;
        } else if (key == "--address") {
            s.address = value;
        } else if (key == "--port") {
            if (!number(value, 0, 65535, n)) return problem = "bad port " + value, false;
            s.port = int(n);
        } else if (key == "--workspace-root") {
            s.workspaceRoot = value;
        } else if (key == "--tools-dir") {
            s.toolsDir = value;
        } else if (key == "--languages") {
            s.languages = split(value);
        } else if (key == "--body-limit") {
            if (!number(value, 1, 1LL << 40, n)) return problem = "bad body limit " + value, false;
            s.bodyLimit = std::size_t(n);
        } else if (key == "--tool-timeout") {
            if (!number(value, 1, 86400, n)) return problem = "bad tool time-out " + value, false;
            s.toolTimeout = std::chrono::seconds(n);
        } else if (key == "--workers") {
            if (!number(value, 1, 4096, n)) return problem = "bad worker count " + value, false;
            s.workers = std::size_t(n);
        } else if (key == "--max-connections") {
            if (!number(value, 1, 65536, n)) return problem = "bad connection cap " + value, false;
            s.maxConnections = std::size_t(n);
        } else if (key == "--read-timeout") {
            if (!number(value, 1, 3600, n)) return problem = "bad read time-out " + value, false;
            s.readTimeout = std::chrono::seconds(n);
        } else if (key == "--write-timeout") {
            if (!number(value, 1, 3600, n)) return problem = "bad write time-out " + value, false;
            s.writeTimeout = std::chrono::seconds(n);
        } else if (key == "--allowed-origin") {
            s.allowedOrigin = value;
        } else {
            problem = "unknown argument " + arg;
            return false;
        }
    }
    std::error_code ec;
    if (s.workspaceRoot.empty()) return problem = "--workspace-root is required", false;
    if (!fs::is_directory(nativePath(s.workspaceRoot), ec))
        return problem = "the workspace root is not a folder: " + s.workspaceRoot, false;
    if (!fs::is_directory(nativePath(s.toolsDir), ec))
        return problem = "the tools folder is not a folder: " + s.toolsDir, false;
    s.workspaceRoot = pathText(fs::canonical(nativePath(s.workspaceRoot), ec));
    s.toolsDir = pathText(fs::canonical(nativePath(s.toolsDir), ec));
    if (s.languages.empty()) return problem = "the language list is empty", false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    ServiceSettings settings;
    std::string problem;
    if (!parseSettings(argc, argv, settings, problem)) {
        std::cerr << "codegen_service: " << problem << "\n" << kUsage;
        return 2;
    }
    prepareProcess();
    GeneratorServer server(settings);
    if (!server.start(settings.port)) {
        std::cerr << "codegen_service: cannot listen on " << settings.address << ":" << settings.port << std::endl;
        return 1;
    }
    std::cout << "Server is running. Press Ctrl+C to stop." << std::endl;
    serveUntilStopped(server);
    return 0;
}
