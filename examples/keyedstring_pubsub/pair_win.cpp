// The pair mode on Windows: both roles as child processes of this program.
#include <stdio.h>
#include <windows.h>

#include <string>

namespace {

// One argument quoted by the rules CommandLineToArgvW reads.
void appendQuoted(std::string* line, const char* arg)
{
    line->push_back('"');
    size_t slashes = 0;
    for (const char* p = arg; *p != '\0'; ++p) {
        if (*p == '\\') {
            ++slashes;
            continue;
        }
        line->append(*p == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        line->push_back(*p);
    }
    line->append(slashes * 2, '\\');
    line->push_back('"');
}

HANDLE start(char** argv, const char* role)
{
    char self[MAX_PATH];
    const DWORD n = GetModuleFileNameA(NULL, self, sizeof(self));
    if (n == 0 || n >= sizeof(self)) {
        return NULL;
    }
    std::string line;
    appendQuoted(&line, self);
    line.push_back(' ');
    appendQuoted(&line, role);
    for (int i = 1; argv[i] != nullptr; ++i) {
        line.push_back(' ');
        appendQuoted(&line, argv[i]);
    }
    STARTUPINFOA si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(self, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        return NULL;
    }
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// The exit code of the process, ending it when it still runs at the deadline.
int reap(HANDLE process, DWORD deadline)
{
    const DWORD now = GetTickCount();
    const DWORD wait = (LONG)(deadline - now) > 0 ? deadline - now : 0;
    int result = -1;
    if (WaitForSingleObject(process, wait) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
    } else {
        DWORD code = 1;
        if (GetExitCodeProcess(process, &code)) {
            result = (int)code;
        }
    }
    CloseHandle(process);
    return result;
}

}  // namespace

int runPair(char** argv)
{
    HANDLE subscriber = start(argv, "subscribe");
    HANDLE publisher = subscriber != NULL ? start(argv, "publish") : NULL;
    if (subscriber == NULL || publisher == NULL) {
        fprintf(stderr, "could not start the pair\n");
        if (subscriber != NULL) reap(subscriber, GetTickCount());
        return 1;
    }
    const DWORD end = GetTickCount() + 100000;
    const int ps = reap(publisher, end), ss = reap(subscriber, end);
    printf("pair: publisher %s, subscriber %s\n", ps == 0 ? "ok" : "failed", ss == 0 ? "ok" : "failed");
    return ps == 0 && ss == 0 ? 0 : 1;
}
