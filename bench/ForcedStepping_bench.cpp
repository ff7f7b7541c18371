// Forced stepping over many model processes on 127.0.0.1: the stand-in task
// server (ring wiring, reliable, steps of 1 ms) and N C model programs on the
// shared library, stepped from run to pause; against a bare QNDDS lockstep
// over the same number of processes in the same run (see Lockstep.h), each
// with the UDP datagrams and context switches it cost per step. The
// program also serves as one side of the lockstep for the script that
// spreads it over simulated hosts:
//   ForcedStepping_bench lockstep-worker INDEX PROCESSES
//   ForcedStepping_bench lockstep-coordinator PROCESSES ROUNDS [WHERE]
// Given MODELS ROUNDS it runs that one size (on this host) beside its lockstep.
#include <fcntl.h>
#include <sys/resource.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/support/PeerProcess.h"
#include "Lockstep.h"
#include "LoopbackOnly.h"

namespace {

using omktest::PeerProcess;
using std::chrono::milliseconds;

struct Scenario {
    int processes;
    int rounds;
};
const char kTask[] = "5E1F0B7C-3D2A-4C6B-9E8F-0A1B2C3D4E5F";
const int kMessageDomain = 61;
const int kDataDomain = 62;
// Participant indexes 0 to 123 of one domain on one network stack; each model
// holds two participants in DDS domain 0 (its clock client and its status
// broadcaster), the stand-in one (its clock server).
const int kIndexesPerDomain = 124;
bool fitsOneHost(int models) { return 2 * models + 1 <= kIndexesPerDomain; }
const Scenario kScenarios[] = {{10, 10000}, {100, 2000}};
// The most models one host's run takes (two participants each and the stand-in's).
const int kMostOnOneHost = (kIndexesPerDomain - 1) / 2;

// What a run cost in this network namespace and in the processes it
// reaped: UDP datagrams sent by all of them, context switches of the
// reaped ones (discovery and start-up included).
struct Traffic {
    long long datagrams = 0;
    long long switches = 0;
};

long long udpOutDatagrams()
{
    std::ifstream f("/proc/net/snmp");
    std::string names, values;
    while (std::getline(f, names)) {
        if (names.compare(0, 4, "Udp:") != 0 || !std::getline(f, values)) continue;
        std::istringstream n(names), v(values);
        std::string name, value;
        while (n >> name && v >> value) {
            if (name == "OutDatagrams") return atoll(value.c_str());
        }
    }
    return 0;
}

Traffic trafficNow()
{
    Traffic t;
    t.datagrams = udpOutDatagrams();
    rusage u;
    if (getrusage(RUSAGE_CHILDREN, &u) == 0) t.switches = u.ru_nvcsw + u.ru_nivcsw;
    return t;
}

Traffic since(const Traffic& start)
{
    const Traffic now = trafficNow();
    Traffic d;
    d.datagrams = now.datagrams - start.datagrams;
    d.switches = now.switches - start.switches;
    return d;
}

void printPerRound(const char* what, int processes, const Traffic& t, long long rounds)
{
    if (rounds <= 0) return;
    printf("%s, %d processes: %.1f datagrams, %.1f context switches per round\n", what, processes,
           (double)t.datagrams / (double)rounds, (double)t.switches / (double)rounds);
    fflush(stdout);
}

bool number(const char* text, int low, int high, int* out)
{
    char* end = nullptr;
    const long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    *out = (int)v;
    return true;
}

// The lockstep over forked processes: the coordinator's figures.
lockstep::Result forkedLockstep(const Scenario& s)
{
    lockstep::Result res;
    res.processes = s.processes;
    res.status = 1;
    std::vector<std::unique_ptr<PeerProcess>> workers;
    for (int i = 0; i < s.processes; ++i) {
        workers.emplace_back(new PeerProcess());
        if (!workers.back()->start([i, &s](const PeerProcess::Channel&) { return lockstep::worker(i, s.processes); })) {
            workers.pop_back();
            break;
        }
    }
    PeerProcess coordinator;
    if ((int)workers.size() == s.processes && coordinator.start([&s](const PeerProcess::Channel& c) {
            const lockstep::Result r = lockstep::coordinator(s.processes, s.rounds);
            return ::write(c.out, &r, sizeof r) == (ssize_t)sizeof r ? r.status : 1;
        })) {
        lockstep::Result got;
        if (lockstep::readAll(coordinator.channel().in, &got, sizeof got, 480000)) res = got;
    }
    if (coordinator.reap(milliseconds(30000)) != 0 && res.status == 0) res.status = 1;
    for (size_t i = 0; i < workers.size(); ++i) {
        const int rc = workers[i]->reap(milliseconds(30000));
        if (rc != 0) {
            fprintf(stderr, "lockstep process %zu of %d ended with %d\n", i, s.processes, rc);
            if (res.status == 0) res.status = 1;
        }
    }
    return res;
}

// Where a process runs: here, or on a simulated host (the id of a process
// holding its network and IPC namespaces) with its address.
struct Host {
    std::string holder;  // empty: this host
    std::string address = "127.0.0.1";
};

// The stand-in's and the models' INI file: quiet logs, the messaging
// domain, the design's data domain, the host's address.
std::string iniText(const std::string& address)
{
    return "[Log]\nMaxLevel = 2\nToConsole = false\n[Domain]\nID = " + std::to_string(kMessageDomain) +
           "\nLocalAddress = " + address + "\n[Address]\nDefault = " + address + "\n[RawDataTransfer:100]\nID = " +
           std::to_string(kDataDomain) + "\n";
}

bool writeFile(const std::string& path, const std::string& text)
{
    std::ofstream f(path);
    f << text;
    return bool(f);
}

std::string readFile(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A folder with config/config.ini (and the model's ModelConfig.xml).
bool makeFolder(const std::string& dir, const std::string& instance, const Host& host)
{
    std::error_code ec;
    std::filesystem::create_directories(dir + "/config", ec);
    if (ec || !writeFile(dir + "/config/config.ini", iniText(host.address))) return false;
    return instance.empty() ||
           writeFile(dir + "/ModelConfig.xml", "<model><instance name=\"" + instance + "\"></instance><task uuid=\"" +
                                                   std::string(kTask) +
                                                   "\" name=\"forced stepping\" time_step=\"1\" join_wait_time=\"0\" "
                                                   "passive=\"1\"/></model>");
}

// Starts the program in dir on the host, its output in dir/out. nsenter
// becomes the program: the id reaped is the program's.
bool startIn(PeerProcess& p, const std::string& dir, const Host& host, std::vector<std::string> args)
{
    if (!host.holder.empty()) args.insert(args.begin(), {"/usr/bin/nsenter", "-t", host.holder, "-n", "-i", "--"});
    return p.start([dir, args](const PeerProcess::Channel&) {
        const int out = ::open((dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 || ::chdir(dir.c_str()) != 0) return 120;
        ::setenv("HOME", dir.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        return 121;
    });
}

// What a model printed at its end.
struct ModelLine {
    bool found = false;
    long long steps = 0, sent = 0, received = 0, gaps = 0, disordered = 0, failedWrites = 0, peakKiB = 0;
    double firstTenthMs = 0, lastTenthMs = 0;
};

ModelLine modelLine(const std::string& text)
{
    ModelLine m;
    const size_t at = text.find("forced stepping model ");
    if (at == std::string::npos) return m;
    const size_t colon = text.find(": ", at);
    if (colon == std::string::npos) return m;
    m.found = sscanf(text.c_str() + colon,
                     ": %lld steps, %lld sent, %lld received, %lld gaps, %lld out of order, %lld writes failed, "
                     "peak memory %lld KiB, first tenth %lf ms, last tenth %lf ms",
                     &m.steps, &m.sent, &m.received, &m.gaps, &m.disordered, &m.failedWrites, &m.peakKiB,
                     &m.firstTenthMs, &m.lastTenthMs) == 9;
    return m;
}

// The stand-in's rate from its last line, 0 when absent.
double standInRate(const std::string& text)
{
    const size_t at = text.rfind(" steps/s)");
    if (at == std::string::npos) return 0.0;
    const size_t open = text.rfind('(', at);
    return open == std::string::npos ? 0.0 : atof(text.c_str() + open + 1);
}

struct ModelResult {
    int models = 0;
    double rate = 0;     // steps/s from run to pause, as the stand-in timed it
    double tenths = 0;   // the last tenth's rate over the first's, mean of the models
    long long lost = 0;  // neighbour samples not received, all models
    long long gaps = 0;
    int shortRuns = 0;  // models that took fewer steps than the run had
    double meanMiB = 0;
    bool ok = false;
};

// The stand-in on hosts[0] and N model processes over the ring, model i on
// hosts[i + 1] (on this host when there are fewer); every process reaped.
ModelResult modelRun(const Scenario& s, const std::vector<Host>& hosts)
{
    auto hostOf = [&](size_t i) { return i < hosts.size() ? hosts[i] : Host(); };
    ModelResult res;
    res.models = s.processes;
    char tmpl[] = "/tmp/forced-stepping.XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) return res;
    const std::string root = tmpl;
    bool ok = makeFolder(root + "/server", "", hostOf(0));
    std::vector<std::string> dirs;
    std::vector<std::unique_ptr<PeerProcess>> models;
    for (int i = 0; ok && i < s.processes; ++i) {
        char name[16];
        snprintf(name, sizeof name, "m%03d", i);
        dirs.push_back(root + "/" + name);
        ok = makeFolder(dirs.back(), name, hostOf((size_t)i + 1));
        models.emplace_back(new PeerProcess());
        ok = ok && startIn(*models.back(), dirs.back(), hostOf((size_t)i + 1), {FORCED_MODEL_EXE, "ModelConfig.xml"});
    }
    PeerProcess server;
    ok = ok && startIn(server, root + "/server", hostOf(0),
                       {TASKSERVER_EXE, std::string("--task=") + kTask, "--models=" + std::to_string(s.processes),
                        "--steps=" + std::to_string(s.rounds), "--step-ms=1", "--wire=ring", "--quiet",
                        "--join-ms=180000", "--reply-ms=60000"});
    const int serverRc = server.running() ? server.reap(milliseconds(420000)) : -1;
    const std::string serverOut = readFile(root + "/server/out");
    res.rate = standInRate(serverOut);
    res.ok = ok && serverRc == 0;
    if (serverRc != 0) fprintf(stderr, "stand-in task server ended with %d:\n%s", serverRc, serverOut.c_str());
    std::vector<ModelLine> lines;
    for (size_t i = 0; i < models.size(); ++i) {
        const int rc = models[i]->reap(milliseconds(60000));
        const std::string text = readFile(dirs[i] + "/out");
        lines.push_back(modelLine(text));
        if (rc != 0 || !lines.back().found) {
            fprintf(stderr, "model %zu ended with %d:\n%s", i, rc, text.c_str());
            res.ok = false;
        }
    }
    // Model i's output feeds model i+1's input (instance names in order).
    double tenthSum = 0;
    long long peakSum = 0;
    int counted = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ModelLine& m = lines[i];
        const ModelLine& from = lines[(i + lines.size() - 1) % lines.size()];
        if (!m.found || !from.found) continue;
        res.lost += std::max(0LL, from.sent - m.received);
        res.gaps += m.gaps + m.disordered;
        if (m.steps < s.rounds || m.failedWrites != 0) ++res.shortRuns;
        if (m.lastTenthMs > 0) tenthSum += m.firstTenthMs / m.lastTenthMs;
        peakSum += m.peakKiB;
        ++counted;
    }
    if (counted > 0) {
        res.tenths = tenthSum / counted;
        res.meanMiB = (double)peakSum / counted / 1024.0;
    }
    if (counted < s.processes || res.shortRuns != 0) res.ok = false;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return res;
}

// One line of figures; the ratio to the lockstep when one ran.
void print(const ModelResult& m, const char* where, const lockstep::Result* bare, const Traffic* cost = nullptr,
           long long steps = 0)
{
    char perStep[96] = "";
    if (cost != nullptr && steps > 0) {
        snprintf(perStep, sizeof perStep, " (%.1f datagrams, %.1f context switches per step)",
                 (double)cost->datagrams / (double)steps, (double)cost->switches / (double)steps);
    }
    char ratio[64] = "";
    if (bare != nullptr && bare->rate() > 0) {
        snprintf(ratio, sizeof ratio, ", ratio to bare QNDDS lockstep %.2f", m.rate / bare->rate());
    }
    char shortOf[64] = "";
    if (m.shortRuns != 0) snprintf(shortOf, sizeof shortOf, ", %d models short of the run's steps", m.shortRuns);
    printf("forced stepping, %d models%s: %.0f steps/s%s, last tenth's rate / first's %.2f, lost %lld, gaps %lld, "
           "mean model memory %.1f MiB%s%s%s\n",
           m.models, where, m.rate, perStep, m.tenths, m.lost, m.gaps, m.meanMiB, ratio, shortOf,
           m.ok ? "" : " (failed)");
    fflush(stdout);
}

// HOLDER/ADDRESS, or "-" for this host.
bool parseHost(const char* text, Host* h)
{
    if (strcmp(text, "-") == 0) return true;
    const char* slash = strchr(text, '/');
    if (slash == nullptr || slash == text || slash[1] == '\0') return false;
    h->holder.assign(text, slash);
    h->address = slash + 1;
    return h->holder.find_first_not_of("0123456789") == std::string::npos;
}

int usage()
{
    fprintf(stderr,
            "usage: ForcedStepping_bench\n"
            "       ForcedStepping_bench lockstep-worker INDEX PROCESSES\n"
            "       ForcedStepping_bench lockstep-coordinator PROCESSES ROUNDS [WHERE]\n"
            "       ForcedStepping_bench MODELS ROUNDS   (one run of that many, beside its lockstep)\n"
            "       ForcedStepping_bench model-run STEPS WHERE SERVER_HOST MODEL_HOST...\n"
            "         (a host: HOLDER_PID/ADDRESS, or - for this one)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int index = 0, processes = 0, rounds = 0;
    if (argc == 4 && strcmp(argv[1], "lockstep-worker") == 0) {
        if (!number(argv[3], 2, 1000, &processes) || !number(argv[2], 0, processes - 1, &index)) return usage();
        return lockstep::worker(index, processes);
    }
    if ((argc == 4 || argc == 5) && strcmp(argv[1], "lockstep-coordinator") == 0) {
        if (!number(argv[2], 2, 1000, &processes) || !number(argv[3], 10, 10000000, &rounds)) return usage();
        const lockstep::Result r = lockstep::coordinator(processes, rounds);
        lockstep::print(r, argc == 5 ? argv[4] : "");
        return r.status;
    }
    if (argc >= 7 && strcmp(argv[1], "model-run") == 0) {
        Scenario s{argc - 5, 0};
        if (!number(argv[2], 10, 10000000, &s.rounds)) return usage();
        std::vector<Host> hosts((size_t)argc - 4);
        for (int i = 4; i < argc; ++i) {
            if (!parseHost(argv[i], &hosts[(size_t)i - 4])) return usage();
        }
        setenv("QNDDS_HOME", FORCED_BENCH_HOME, 1);
        const ModelResult m = modelRun(s, hosts);
        print(m, argv[3], nullptr);
        return m.ok && m.lost == 0 && m.gaps == 0 ? 0 : 1;
    }
    std::vector<Scenario> scenarios(std::begin(kScenarios), std::end(kScenarios));
    if (argc == 3) {
        Scenario one{0, 0};
        if (!number(argv[1], 2, kMostOnOneHost, &one.processes) || !number(argv[2], 10, 10000000, &one.rounds))
            return usage();
        scenarios.assign(1, one);
    } else if (argc != 1) {
        return usage();
    }
    // Participants announce themselves on every interface: loopback only.
    if (!procbench::loopbackOnly()) return procbench::skipOutsideLoopback();
    // Every program finds the clock's profile file here.
    setenv("QNDDS_HOME", FORCED_BENCH_HOME, 1);
    int failed = 0;
    std::vector<lockstep::Result> bare;
    std::vector<ModelResult> models;
    for (const Scenario& s : scenarios) {
        const Traffic bareStart = trafficNow();
        bare.push_back(forkedLockstep(s));
        const Traffic bareCost = since(bareStart);
        lockstep::print(bare.back(), "");
        printPerRound("bare QNDDS lockstep", s.processes, bareCost, bare.back().rounds);
        if (bare.back().status != 0 || bare.back().lost() != 0 || bare.back().gaps != 0) failed = 1;
        if (!fitsOneHost(s.processes)) {
            // ForcedSteppingHosts_bench spreads as many over four hosts.
            printf("forced stepping, %d models: not run on one host: %d participants in DDS domain 0, one network "
                   "stack has %d indexes per domain\n",
                   s.processes, 2 * s.processes + 1, kIndexesPerDomain);
            ModelResult none;
            none.models = s.processes;
            models.push_back(none);
            continue;
        }
        const Traffic modelStart = trafficNow();
        models.push_back(modelRun(s, {}));
        const Traffic modelCost = since(modelStart);
        print(models.back(), "", &bare.back(), &modelCost, s.rounds);
        if (!models.back().ok || models.back().lost != 0 || models.back().gaps != 0) failed = 1;
    }
    auto figure = [&](size_t i) {
        char text[96];
        if (fitsOneHost(models[i].models)) {
            snprintf(text, sizeof text, "%.0f steps/s", models[i].rate);
        } else {
            snprintf(text, sizeof text, "not run on one host");
        }
        return std::string(text);
    };
    auto ratio = [&](size_t i) {
        char text[32];
        if (fitsOneHost(models[i].models) && bare[i].rate() > 0) {
            snprintf(text, sizeof text, "%.2f", models[i].rate / bare[i].rate());
        } else {
            snprintf(text, sizeof text, "-");
        }
        return std::string(text);
    };
    if (models.size() == 1) return failed;
    printf("forced stepping, %d models: %s (goal 1000); %d models: %s (goal 100); ratio to bare QNDDS lockstep: %s "
           "(%d), %s (%d)\n",
           models[0].models, figure(0).c_str(), models[1].models, figure(1).c_str(), ratio(0).c_str(),
           models[0].models, ratio(1).c_str(), models[1].models);
    return failed;
}
