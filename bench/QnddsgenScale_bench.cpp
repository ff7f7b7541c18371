// How qnddsgen scales with its input: IDL files of 1,000, 10,000 and 100,000
// structs (about 100 bytes each, so 10 MB for the largest) and one struct of
// 2,000, 8,000 and 20,000 members, each compiled by the built qnddsgen in a
// child process for the default target (C++) and for C. Per run: wall time,
// the child's peak resident memory, both per struct (or per member); then
// the ratios against the baselines measured in the same run: the smallest
// input of the series (1.0 is linear), and a plain copy of the files the run
// wrote (the cost of the output bytes alone).
//
// QnddsgenScale_bench [language...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run
{
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;  // user and system
    double peakKiB = 0;
    double outputBytes = 0;
};

// Runs argv in `dir`, its output dropped; wall time and peak resident memory of the child.
Run runChild(const std::vector<std::string>& argv, const std::string& dir)
{
    Run r;
    std::fflush(stdout);  // nothing buffered is printed twice by the child
    const auto start = Clock::now();
    pid_t pid = fork();
    if (pid < 0)
        return r;
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout))
            _exit(127);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return r;
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.peakKiB = static_cast<double>(usage.ru_maxrss);
    r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

double bytesIn(const std::string& dir)
{
    double total = 0;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            total += static_cast<double>(e.file_size());
    return total;
}

// qnddsgen over `idl` into a fresh out/, then the copy of what it wrote.
Run compile(const std::string& work, const std::string& idl, const std::string& language, Run* copy)
{
    fs::remove_all(work + "/out");
    fs::remove_all(work + "/copy");
    fs::create_directories(work + "/out");
    Run r = runChild({QNDDSGEN_EXE, "-i", idl, "-d", "out", "-l", language}, work);
    if (!r.ok)
        return r;
    r.outputBytes = bytesIn(work + "/out");
    *copy = runChild({"/bin/cp", "-r", "out", "copy"}, work);
    fs::remove_all(work + "/out");
    fs::remove_all(work + "/copy");
    return r;
}

void writeStructs(const std::string& path, int structs)
{
    std::ofstream f(path);
    for (int i = 0; i < structs; ++i)
        f << "struct S" << i << " { long a; double b; string<16> name; sequence<long, 8> v; short arr[3]; };\n";
}

void writeMembers(const std::string& path, int members)
{
    std::ofstream f(path);
    f << "struct Big {\n";
    for (int i = 0; i < members; ++i)
        f << "    long m" << i << ";\n";
    f << "};\n";
}

struct Series
{
    const char* what;      // "struct" or "member"
    std::vector<int> counts;
    void (*write)(const std::string&, int);
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> languages;
    for (int i = 1; i < argc; ++i)
        languages.push_back(argv[i]);
    if (languages.empty())
        languages = {"C++", "C"};
    char tmpl[] = "/tmp/qnddsgen_scale_XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string work = tmpl;
    const std::vector<Series> series = {{"struct", {1000, 10000, 100000}, writeStructs},
                                        {"member", {2000, 8000, 20000}, writeMembers}};
    int failures = 0;
    for (const Series& s : series) {
        for (const std::string& language : languages) {
            printf("== %s, one %s per input unit (%ss)\n", language.c_str(), s.what, s.what);
            printf("  %-8s %9s %9s %12s %10s %12s %10s %10s\n", "count", "seconds", "cpu s", "us/unit", "peak MB",
                   "KB/unit", "linear", "over copy");
            double baseTime = 0, basePeak = 0;
            int baseCount = 0;
            for (int n : s.counts) {
                const std::string idl = work + "/input.idl";
                s.write(idl, n);
                Run copy;
                const Run r = compile(work, "input.idl", language, &copy);
                if (!r.ok) {
                    printf("  %-8d qnddsgen failed\n", n);
                    ++failures;
                    continue;
                }
                const double perUnit = r.seconds / n;
                if (baseCount == 0) {
                    baseTime = perUnit;
                    basePeak = r.peakKiB;
                    baseCount = n;
                }
                // Memory per unit beyond the smallest run: what each further unit costs.
                const double growth = n > baseCount ? (r.peakKiB - basePeak) / (n - baseCount) : r.peakKiB / n;
                printf("  %-8d %9.2f %9.2f %12.1f %10.1f %12.2f %10.3f %10.3f   (%.0f MB written)\n", n, r.seconds,
                       r.cpuSeconds, perUnit * 1e6, r.peakKiB / 1024.0, growth, perUnit / baseTime,
                       copy.ok && copy.seconds > 0 ? r.seconds / copy.seconds : 0.0, r.outputBytes / 1e6);
            }
        }
    }
    printf("linear: time per unit over that of the smallest input; KB/unit: peak memory added per unit beyond the\n"
           "smallest input (its own peak per unit for the smallest); over copy: time over a plain copy of the output\n");
    fs::remove_all(work);
    return failures == 0 ? 0 : 1;
}
