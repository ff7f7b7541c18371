// omk-taskserver: a stand-in task server that drives the models of one task
// through the whole control exchange and checks every answer they give.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ClockService/src/cs_clock_server_private.h"
#include "QNBase/QNFileSystem.h"
#include "QNBase/QNTimestamp.h"
#include "QNBase/QNUtility.h"
#include "tools/taskserver/ProcessWatch.h"
#include "tools/taskserver/StatusWatch.h"
#include "tools/taskserver/TaskServerCore.h"

namespace {

// Printed to stderr with the reason after a bad command line, and to stdout for --help. The
// defaults quoted in it are repeated by hand from the initial values in Options, and the step
// names from kSteps, so a change to one of them has to be made here too.
const char kUsage[] =
    "usage: omk-taskserver [options]\n"
    "  --task=UUID          task to serve (default 3F2504E0-4F89-11D3-9A0C-0305E82C3301)\n"
    "  --models=N           models of the task (default 1)\n"
    "  --steps=N            steps of the run (default 100)\n"
    "  --step-ms=N          time step in milliseconds (default 10)\n"
    "  --domain=N           data domain of the design (default 100)\n"
    "  --wire=ring|none     ring: model i's first output feeds model i+1's first input\n"
    "                       on topic \"ring_i\", models ordered by instance name (default ring)\n"
    "  --best-effort        best-effort data (default reliable)\n"
    "  --param=NAME=HEX     initial parameter for every model (repeatable)\n"
    "  --event=NAME[=TEXT]  event sent after the run (repeatable)\n"
    "  --end-event=NAME     event sent last (default task_end)\n"
    "  --active=NAME        the model of that instance name runs in active mode: it\n"
    "                       keeps events for its program and sends no event result\n"
    "                       (repeatable)\n"
    "  --report-ms=N        status report period sent after START\n"
    "  --seq-base=N         first command sequence number (default 1)\n"
    "  --join-ms=N          time the models have to join (default 30000)\n"
    "  --reply-ms=N         time each answer may take (default 5000)\n"
    "  --script=FILE        steps to run, one per line: query design param start\n"
    "                       report run status events stop release end\n"
    "  --trace              one line per message sent or received\n"
    "  --quiet              only failures and the last line\n"
    "  --help               this text\n";

// Serves twice: readScript() accepts no other step names, and run() uses the array as it stands
// when no script gave a step. The order therefore matters: query fills the entities that design
// wires, and start goes out before the clock runs. A name added here also needs its own line in
// run(), which passes over names it does not compare.
const char* const kSteps[] = {"query", "design", "param", "start", "report", "run",
                              "status", "events", "stop", "release", "end"};

// One --event option: "--event=go=a=b" becomes name "go" and text "a=b", since the first equals
// sign after the option's own ends the name. The text may be empty, the name may not.
struct Event {
    std::string name;
    std::string text;
};

// What the command line asked for, with the defaults as initial values. Exchange and its methods
// keep only a reference to it, so it has to outlive them and stay unchanged after parse().
struct Options {
    std::string task = "3F2504E0-4F89-11D3-9A0C-0305E82C3301";
    long long models = 1;
    long long steps = 100;
    long long stepMs = 10;
    long long domain = 100;
    bool ring = true;
    bool bestEffort = false;
    std::map<std::string, base::CByteArray> params;
    std::vector<Event> events;
    std::string endEvent = "task_end";
    std::set<std::string> active;  // instance names of active models
    // Kept apart from reportMs because 0 and negative periods are accepted values: without the
    // flag, "--report-ms=0" could not be told from no option at all.
    bool report = false;  // a report period given
    long long reportMs = 0;
    long long seqBase = 1;
    long long joinMs = 30000;
    long long replyMs = 5000;
    std::vector<std::string> script;
    bool trace = false;
    bool quiet = false;
    bool help = false;
};

// Reads a whole decimal number within low and high, both included, and leaves out untouched on
// failure. With base 10, "0x10" stops at the x and is refused.
bool number(const std::string& text, long long low, long long high, long long* out)
{
    if (text.empty()) return false;
    // strtoll reports overflow only through errno and never clears it, so a value left over from
    // an earlier call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The end pointer must stand on the terminator: "12a" leaves it on the a and fails, although
    // 12 was read.
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

// Two digits make one byte, so "0aFF" gives the bytes 0A and FF. The length and the digits are
// checked first, so that a typing error is refused instead of reaching the conversion. Empty text
// passes both checks, which lets --param=NAME= give a parameter without bytes.
bool hexBytes(const std::string& text, base::CByteArray* out)
{
    if (text.size() % 2 != 0) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    *out = base::CByteArray::fromHex(base::CByteArray(text.data(), static_cast<int>(text.size())));
    return true;
}

// Appends the steps of the file to steps, so two --script options run one after the other. A file
// of blank lines and comments adds none, and run() then falls back to the full list. Steps read
// before an unknown one stay in the vector, but parse() fails and they are not run.
bool readScript(const std::string& path, std::vector<std::string>* steps, std::string* why)
{
    // A script is a few lines: a device or a pipe given by mistake must not hang the start.
    base::CByteArray text;
    std::string reason;
    // The size limit given is 1 << 20, or 1048576 bytes.
    const base::FileRefusal refusal = base::CFileSystem::readRegular(path, 1 << 20, &text, &reason);
    if (refusal != base::FileRefusal::None) {
        *why = "cannot read " + (refusal == base::FileRefusal::CannotOpen ? path : reason);
        return false;
    }
    std::istringstream in(std::string(text.constData(), static_cast<size_t>(text.size())));
    std::string line;
    while (std::getline(in, line)) {
        // The carriage return counts as blank, so a file with Windows line ends gives the same
        // step names.
        const size_t b = line.find_first_not_of(" \t\r");
        if (b == std::string::npos || line[b] == '#') continue;
        const size_t e = line.find_last_not_of(" \t\r");
        const std::string step = line.substr(b, e - b + 1);
        if (std::find(std::begin(kSteps), std::end(kSteps), step) == std::end(kSteps)) {
            *why = "unknown step \"" + step + "\" in " + path;
            return false;
        }
        steps->push_back(step);
    }
    return true;
}

// False with the reason for a bad command line.
bool parse(int argc, char** argv, Options* o, std::string* why)
{
    // The largest 32-bit signed number, 2147483647, used as the upper bound of several counts and
    // times.
    const long long kMax = 0x7FFFFFFFLL;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only the first equals sign parts flag and value, so "--param=gain=0102" gives flag
        // "--param" and value "gain=0102", which is then split again into the name and its hex
        // bytes.
        const size_t eq = arg.find('=');
        const std::string flag = arg.substr(0, eq);
        const bool hasValue = eq != std::string::npos;
        const std::string value = hasValue ? arg.substr(eq + 1) : std::string();
        auto bad = [&] {
            *why = "bad option " + arg;
            return false;
        };
        // The flags without a value are dealt with first and leave the loop turn early;
        // "--trace=1" is refused. After this block an argument without an equals sign can only be
        // an error.
        if (flag == "--help" || flag == "--trace" || flag == "--quiet" || flag == "--best-effort") {
            if (hasValue) return bad();
            if (flag == "--help") o->help = true;
            if (flag == "--trace") o->trace = true;
            if (flag == "--quiet") o->quiet = true;
            if (flag == "--best-effort") o->bestEffort = true;
            continue;
        }
        if (!hasValue) {
            // Used for the wording of the error alone: a known option without its value gets
            // another message than an unknown one. A new option with a value has to be added both
            // here and to the chain below.
            static const std::set<std::string> valued = {
                "--task",  "--models",    "--steps",     "--step-ms",  "--domain",  "--wire",    "--param",
                "--event", "--end-event", "--report-ms", "--seq-base", "--join-ms", "--reply-ms", "--script",
                "--active"};
            *why = valued.count(flag) != 0 ? "option " + arg + " needs a value" : "unknown option " + arg;
            return false;
        }
        // The branches below may store a value before it is known to be good. That does no harm
        // because a false ok ends parse() with false, and main() then uses none of the options.
        bool ok = true;
        if (flag == "--task") {
            ok = !value.empty();
            o->task = value;
        } else if (flag == "--models") {
            ok = number(value, 1, 10000, &o->models);
        } else if (flag == "--steps") {
            ok = number(value, 1, kMax, &o->steps);
        } else if (flag == "--step-ms") {
            ok = number(value, 1, 3600000, &o->stepMs);
        } else if (flag == "--domain") {
            // The upper bound is the largest 32-bit unsigned number, since design() casts the
            // domain to unsigned int and the reply is compared with the uncast value.
            ok = number(value, 0, 0xFFFFFFFFLL, &o->domain);
        } else if (flag == "--wire") {
            ok = value == "ring" || value == "none";
            o->ring = value == "ring";
        } else if (flag == "--param") {
            const size_t sep = value.find('=');
            base::CByteArray bytes;
            ok = sep != std::string::npos && sep > 0 && hexBytes(value.substr(sep + 1), &bytes);
            // A map entry is overwritten, so of two --param options with the same name the later
            // one counts.
            if (ok) o->params[value.substr(0, sep)] = bytes;
        } else if (flag == "--event") {
            const size_t sep = value.find('=');
            Event e{value.substr(0, sep), sep == std::string::npos ? std::string() : value.substr(sep + 1)};
            ok = !e.name.empty();
            o->events.push_back(e);
        } else if (flag == "--end-event") {
            ok = !value.empty();
            o->endEvent = value;
        } else if (flag == "--active") {
            ok = !value.empty();
            o->active.insert(value);
        } else if (flag == "--report-ms") {
            ok = number(value, -kMax, kMax, &o->reportMs);
            o->report = true;
        } else if (flag == "--seq-base") {
            // The bound lies far below the largest 64-bit signed number, which leaves room for
            // m_seq to be counted up by one for each command and event.
            ok = number(value, 0, 0x3FFFFFFFFFFFFFFFLL, &o->seqBase);
        } else if (flag == "--join-ms") {
            ok = number(value, 0, kMax, &o->joinMs);
        } else if (flag == "--reply-ms") {
            ok = number(value, 1, kMax, &o->replyMs);
        } else if (flag == "--script") {
            if (!readScript(value, &o->script, why)) return false;
        } else {
            *why = "unknown option " + arg;
            return false;
        }
        if (!ok) return bad();
    }
    return true;
}

// The trace of received messages is printed from onMessage() on the message loop, while the
// exchange prints from its own thread. Holding this for a whole line keeps two lines from being
// mixed.
std::mutex g_print;

// The text, the line end and the flush are done under one lock. Flushing after each line keeps the
// output current when stdout is a pipe or a file, which would otherwise be buffered in blocks.
void say(FILE* f, const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_print);
    std::fputs(line.c_str(), f);
    std::fputc('\n', f);
    std::fflush(f);
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// A task-control message's number and name.
std::string kind(int subType) { return taskserver::messageKind(aub::MT_TASK_CONTROL, subType); }

// One line for both the trace and the "received" half of a failure. The payload type picks the
// details; a message with a header alone, or a payload type without a branch here, is described by
// its kind only.
std::string describe(const taskserver::Received& r)
{
    std::ostringstream os;
    os << taskserver::messageKind(r.header.messageMainType, r.header.messageSubType);
    // A message that did not read whole may hold half-filled fields, so none of its payload is
    // printed, just its full size.
    if (!r.decoded) {
        os << " (" << r.size << " bytes, not readable)";
        return os.str();
    }
    if (const auto* e = std::get_if<aub::ModelEntity>(&r.payload)) {
        os << " instance " << quoted(e->instanceName) << ", " << e->inputs.size() << " inputs, " << e->outputs.size()
           << " outputs";
    } else if (const auto* d = std::get_if<aub::ModelInitDesignReplyData>(&r.payload)) {
        os << " code " << d->reply.code;
        if (!d->reply.info.empty()) os << " " << quoted(d->reply.info);
        os << ", domain " << d->result.domainId;
        for (const auto& io : d->result.inputs) os << ", input " << io.interfaceName << " " << quoted(io.fullTopicName);
        for (const auto& io : d->result.outputs)
            os << ", output " << io.interfaceName << " " << quoted(io.fullTopicName);
    } else if (const auto* rr = std::get_if<aub::ReplyResult>(&r.payload)) {
        os << " code " << rr->code;
        if (!rr->info.empty()) os << " " << quoted(rr->info);
    } else if (const auto* tc = std::get_if<aub::TaskControlResult>(&r.payload)) {
        os << " sequence " << tc->sequenceNo << " command " << static_cast<int>(tc->command);
    } else if (const auto* ex = std::get_if<aub::ExecuteResult>(&r.payload)) {
        os << " sequence " << ex->sequenceNo << " code " << ex->retcode;
        if (!ex->errorString.empty()) os << " " << quoted(ex->errorString);
    } else if (const auto* ev = std::get_if<aub::EventContext>(&r.payload)) {
        os << " sequence " << ev->sequenceNo << " " << quoted(ev->name);
    } else if (const auto* rn = std::get_if<aub::ModelRunRound>(&r.payload)) {
        os << " number " << rn->number;
        for (const auto& c : rn->context) os << ", round " << c.round;
    } else if (const auto* io = std::get_if<aub::ModelIOStatus>(&r.payload)) {
        for (const auto& s : io->inputStatus) os << ", input " << s.interfaceName << " " << s.counter;
        for (const auto& s : io->outputStatus) os << ", output " << s.interfaceName << " " << s.counter;
    }
    return os.str();
}

// The core, with every message received printed when tracing.
class Core : public taskserver::CTaskServerCore {
public:
    // The task goes to the base class, which forms the server name from it. The settings carry a
    // name and leave user name and password empty.
    Core(const std::string& task, bool trace)
        : taskserver::CTaskServerCore(task, taskserver::Settings{"omk-taskserver", "", ""}), m_trace(trace)
    {
    }
    // The loop calls onMessage: it ends while this class still exists.
    ~Core() override { stop(); }
    // Decodes the message into a record of its own, just for the trace line. Printing before the
    // base class gets the message means that the line appears before any thread waiting in
    // waitFor() can act on the answer.
    void onMessage(const net::MessageContext& context) override
    {
        if (m_trace) {
            taskserver::Received r;
            decode(context.data, &r);
            say(stdout, "taskserver: <- pid " + std::to_string(r.header.processId) + " " + describe(r));
        }
        taskserver::CTaskServerCore::onMessage(context);
    }

private:
    const bool m_trace;
};

// What the exchange knows of one joined model. run() creates it with its client and label, query()
// fills the entity, design() the ring ends, and the clock and the reports the counters. Once alive
// is false, the steps send it nothing more and wait for nothing from it.
struct Model {
    taskserver::ClientInfo client;
    std::string label;  // "pid N" until the entity names it
    aub::ModelEntity entity;
    bool alive = true;  // answers still come
    long long round = 0;  // the highest round its reports gave
    // The steps it answered, from its last announcement to the clock; -1
    // while the clock heard nothing of it.
    long long clockSteps = -1;
    std::vector<unsigned long long> inputs;  // counters of the last IO report
    unsigned long long logs = 0;
    aub::ModelIO input, output;  // the designed ring ends
    // An index into m_models, not into the ring, and -1 for a model whose input is not wired. It
    // is valid as long as the vector keeps the order it had in design().
    long feeder = -1;            // the model whose output feeds the input, by index
    bool watched = false;  // its process is one of this host's, watched
    // Its process ended while answers were still owed: told once, it then
    // also ends its line.
    std::string ended;
};

// Reports of the model's loop and answers to a request are written by
// different threads and may arrive in either order: the counters only grow,
// so the highest seen counts.
void noteRound(Model& m, const aub::ModelRunRound& r)
{
    // Reads the first context entry alone; a report without any leaves the round as it was.
    if (!r.context.empty()) m.round = std::max(m.round, static_cast<long long>(r.context.front().round));
}

void noteInputs(Model& m, const aub::ModelIOStatus& s)
{
    // The first report sets the number of counters, and a report with another number of inputs
    // starts them again from zero. With the same number the higher value wins per input: 5 and 7
    // followed by a late 4 and 8 give 5 and 8.
    if (m.inputs.size() != s.inputStatus.size()) m.inputs.assign(s.inputStatus.size(), 0);
    for (size_t i = 0; i < s.inputStatus.size(); ++i)
        m.inputs[i] = std::max(m.inputs[i], static_cast<unsigned long long>(s.inputStatus[i].counter));
}

// The steps m answered: the end of step it last announced to the clock,
// else the round of its reports.
long long stepsOf(const Model& m) { return m.clockSteps >= 0 ? m.clockSteps : m.round; }

// Steady time, so that setting the system's wall clock during a run neither shortens nor prolongs
// a deadline. The values are good for differences only.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Drives the models through the steps on the calling thread. Most steps first send to every living
// model and then collect the answers one model after another, so the models work at the same time
// and a slow one does not delay the sending to the rest. Failures are counted in m_failures and
// the run goes on; the count decides the exit code.
class Exchange {
public:
    // Keeps a reference to the options and builds the core, but opens no connection: that happens
    // with start() in run(). The first sequence number is copied because m_seq is counted up.
    explicit Exchange(const Options& o) : m_o(o), m_core(o.task, o.trace), m_seq(o.seqBase) {}

    int run();

private:
    void fail(Model& m, const std::string& expected, const std::string& received)
    {
        // Counts and prints, but leaves alive as it is: a model that gave a wrong answer goes on
        // taking part. It is take() that drops a model when an answer is missing.
        ++m_failures;
        say(stderr, "taskserver: model " + m.label + ": expected " + expected + ", received " + received);
    }
    void failRun(const std::string& what)
    {
        // For a failure told without an expected and a received message, such as a clock that
        // stands still. It adds to the same count as fail().
        ++m_failures;
        say(stderr, "taskserver: " + what);
    }
    void traceSent(const Model& m, const std::string& what)
    {
        if (m_o.trace) say(stdout, "taskserver: -> " + m.label + " " + what);
    }
    // How m's process ended, once it did; empty while it runs (or is not watched).
    std::string endOf(const Model& m)
    {
        taskserver::ProcessEnd end;
        // A model that is not watched gives the same empty text as one still running, so its end
        // goes unnoticed here and its answers are waited for up to the full reply time.
        if (!m.watched || !m_watch.ended(m.client.processId, &end)) return std::string();
        return taskserver::describeEnd(end);
    }
    // The answer of m; a missing one drops m from the exchange. A model
    // whose process ended is not waited for longer than its last messages
    // take to arrive.
    bool take(Model& m, int mainType, int subType, const std::string& expected, taskserver::Received* r)
    {
        // The model was dropped earlier and its failure already counted. Returning at once keeps
        // one lost model from costing a reply time and another failure for each later answer.
        if (!m.alive) return false;
        const int64_t by = nowMs() + m_o.replyMs;
        // Stays -1 until the process is seen to have ended; from then on it is the time at which
        // waiting stops.
        int64_t endedBy = -1;
        for (;;) {
            const int64_t now = nowMs();
            // The earlier limit holds. If the answer is due by 6000 and the end of the process is
            // seen at 1000, the wait stops at 1500, the 500 ms of grace after the end. An end seen
            // at 5800 does not move the limit beyond 6000.
            const int64_t until = endedBy >= 0 ? std::min(by, endedBy) : by;
            // With 250 ms left the waits are 100, 100 and about 50 ms. The lower bound of 0 turns
            // a passed limit into a look without waiting, so an answer that is already stored is
            // still taken.
            if (m_core.waitFor(m.client.subGuid, mainType, subType, std::max<int64_t>(0, std::min(until - now, kSliceMs)),
                               r))
                return true;
            std::string why;
            // The core refuses a model when another one in the task reported the same instance
            // name, and drops what it sends later. No answer can be expected, so the reason is
            // told and the wait ends early.
            if (m_core.refused(m.client.subGuid, &why)) {
                failRun(why);
                break;
            }
            if (endedBy < 0 && !endOf(m).empty()) endedBy = nowMs() + kEndedGraceMs;
            // Tested before the ordinary time limit, so that when both have passed the message
            // names how the process ended instead of a mere timeout. Storing the text in m.ended
            // also puts it on the model's closing line.
            if (endedBy >= 0 && nowMs() >= endedBy) {
                m.ended = endOf(m);
                fail(m, expected, "nothing: " + m.ended);
                break;
            }
            if (nowMs() >= by) {
                fail(m, expected, "nothing within " + std::to_string(m_o.replyMs) + " ms");
                break;
            }
        }
        // Reached from each of the three breaks. From here on the sending loops skip this model
        // and take() returns at once.
        m.alive = false;
        return false;
    }
    // Tells, once, that m's process ended while answers were still owed.
    void tellEnd(Model& m, const std::string& end, const std::string& when)
    {
        // Clearing alive together with setting the text is what makes this happen once: runClock()
        // looks for an end only in models that are still alive.
        m.ended = end;
        m.alive = false;
        failRun("model " + m.label + ": " + end + " " + when);
    }
    // The reports that came unasked, noted for their models: what a model
    // reported up to its end is what it is counted by.
    void noteReports();
    // The answer of m, checked by ok.
    template <class T, class Ok>
    bool expect(Model& m, int mainType, int subType, const std::string& expected, Ok ok)
    {
        // The record leaves the core's store even when it turns out wrong, so a bad answer is not
        // found again by the next wait for the same kind.
        taskserver::Received r;
        if (!take(m, mainType, subType, expected, &r)) return false;
        const T* value = std::get_if<T>(&r.payload);
        // ok is called last, with a payload that read whole and has the wanted type. The callers
        // rely on this, because some of their checks also store the value, as query() does with
        // the entity.
        if (!r.decoded || value == nullptr || !ok(*value)) {
            fail(m, expected, describe(r));
            return false;
        }
        return true;
    }
    // What a model is expected to put before a designed topic name. For task "ab-1" and topic
    // "ring_0" the full name is "AB-1_ring_0", whichever case the task was typed in.
    std::string prefix() const { return base::to_upper(m_o.task) + "_"; }

    void query();
    void design();
    void param();
    void command(aub::TaskCommand command, const char* name);
    void report();
    void runClock();
    void countClockSteps();
    void status();
    void event(const Event& e);
    void release();
    void drainLogs();
    void nameTheUnheard();

    // Answers are waited for in slices, so that a model's end is seen.
    static constexpr int64_t kSliceMs = 100;
    // What an ended model sent before its end is in by then.
    static constexpr int64_t kEndedGraceMs = 500;

    // A reference, so the Options object passed in has to live as long as this one; main()
    // declares it first for that reason.
    const Options& m_o;
    Core m_core;
    taskserver::CProcessWatch m_watch;
    std::vector<Model> m_models;
    // Commands and events draw from the same series, one number per step and not per model. With
    // the defaults START gets 1, STOP 2 and the closing event 3; two --event options would take 2
    // and 3 and move STOP to 4.
    long long m_seq;
    int m_failures = 0;
    ClockId m_clockId = 0;
    bool m_clock = false;
    // Stays 0 when the clock never ran; run() then gives a rate of 0 instead of dividing by it.
    double m_runSeconds = 0;
    long long m_stepsRun = 0;  // the steps the clock made, whatever --steps asked
};

// Fills each model's entity, which the later steps depend on: design() wires its inputs and
// outputs, param() sends its type and instance name back, and event() looks up its events.
void Exchange::query()
{
    aub::TaskInfo info{m_o.task, "omk-taskserver"};
    for (Model& m : m_models) {
        if (!m.alive) continue;
        m_core.sendTaskQuery(m.client.subGuid, info);
        traceSent(m, kind(aub::TASK_CTRL_QUERY));
    }
    for (Model& m : m_models) {
        expect<aub::ModelEntity>(m, aub::MT_TASK_CONTROL, aub::TASK_CTRL_QUERY_REPLY, kind(aub::TASK_CTRL_QUERY_REPLY),
                                 [&](const aub::ModelEntity& e) {
                                     // Any entity that reads whole is accepted. An empty instance
                                     // name leaves the label at "pid N", so that messages still
                                     // tell the models apart.
                                     m.entity = e;
                                     if (!e.instanceName.empty())
                                         m.label = e.instanceName + " (pid " + std::to_string(m.client.processId) +
                                                   ")";
                                     return true;
                                 });
    }
    // Sorting by instance name makes the ring the same from run to run, whatever order the models
    // joined in. It has to happen before design(), which stores indexes into this vector. A model
    // that sent no entity has an empty name and sorts to the front.
    std::stable_sort(m_models.begin(), m_models.end(), [](const Model& a, const Model& b) {
        return a.entity.instanceName < b.entity.instanceName;
    });
}

void Exchange::design()
{
    // The ring closes over the models that still answer.
    std::vector<Model*> ring;
    // These are pointers into m_models, so nothing in this method may add, remove or reorder
    // models.
    for (Model& m : m_models)
        if (m.alive) ring.push_back(&m);
    const size_t n = ring.size();
    aub::ModelIO io;
    io.transmissionType = m_o.bestEffort ? aub::ModelIO::BestEffort : aub::ModelIO::Reliable;
    io.transmissionInterval.type = aub::ModelIO::TransmissionInterval::All;
    if (m_o.ring) {
        for (size_t i = 0; i < n; ++i) {
            Model& from = *ring[i];
            // The remainder closes the ring: with three models 0 feeds 1, 1 feeds 2 and 2 feeds 0.
            // With one model both ends are the same one, which then feeds itself.
            Model& to = *ring[(i + 1) % n];
            // Both ends are tested, so one link can count two failures. The link is left out and
            // the others are still wired, so the ring may be open at this point.
            if (from.entity.outputs.empty() || to.entity.inputs.empty()) {
                if (from.entity.outputs.empty()) fail(from, kind(aub::TASK_CTRL_QUERY_REPLY) + " with an output for the ring", "none");
                if (to.entity.inputs.empty()) fail(to, kind(aub::TASK_CTRL_QUERY_REPLY) + " with an input for the ring", "none");
                continue;
            }
            const aub::ModelTypeFunction& out = from.entity.outputs.front();
            const aub::ModelTypeFunction& in = to.entity.inputs.front();
            // The first output and the first input must share a type identifier before they are
            // put on one topic. A mismatch is charged to the receiving model and leaves this link
            // out.
            if (out.typeUuid != in.typeUuid) {
                fail(to, "input " + in.name + " of type " + out.typeUuid + " (output " + out.name + " of " +
                             from.label + ")",
                     "type " + in.typeUuid);
                continue;
            }
            // Numbered by the place in the ring, while feeder is counted in m_models. If the first
            // of three models has dropped out, the second feeds the third on "ring_0", and the
            // third's feeder is 1.
            const std::string topic = "ring_" + std::to_string(i);
            from.output = io;
            from.output.interfaceName = out.name;
            from.output.topicName = topic;
            to.input = io;
            to.input.interfaceName = in.name;
            to.input.topicName = topic;
            to.feeder = static_cast<long>(&from - m_models.data());
        }
    }
    for (Model& m : m_models) {
        if (!m.alive) continue;
        aub::ModelInitDesign d;
        d.domainId = static_cast<unsigned int>(m_o.domain);
        // An empty interface name marks an end that was not wired. Such a model still gets a
        // design, with that list empty, and has to answer it like the others.
        if (!m.input.interfaceName.empty()) d.inputs.push_back(m.input);
        if (!m.output.interfaceName.empty()) d.outputs.push_back(m.output);
        m_core.sendInitDesign(m.client.subGuid, d);
        traceSent(m, kind(aub::TASK_CTRL_INIT_DESIGN) + " domain " + std::to_string(d.domainId));
    }
    for (Model& m : m_models) {
        std::string expected = kind(aub::TASK_CTRL_INIT_DESIGN_REPLY) + " code 0, domain " + std::to_string(m_o.domain);
        if (!m.input.interfaceName.empty())
            expected += ", input " + m.input.interfaceName + " " + quoted(prefix() + m.input.topicName);
        if (!m.output.interfaceName.empty())
            expected += ", output " + m.output.interfaceName + " " + quoted(prefix() + m.output.topicName);
        // Compares the reply with the design end by end. An end that was not wired must come back
        // empty, and a wired one must be the single entry, with the same interface and topic and
        // the full topic name carrying the task prefix.
        auto same = [&](const std::vector<aub::ModelInitDesignIOInfo>& got, const aub::ModelIO& designed) {
            if (designed.interfaceName.empty()) return got.empty();
            return got.size() == 1 && got[0].interfaceName == designed.interfaceName &&
                   got[0].topicName == designed.topicName && got[0].fullTopicName == prefix() + designed.topicName;
        };
        expect<aub::ModelInitDesignReplyData>(m, aub::MT_TASK_CONTROL, aub::TASK_CTRL_INIT_DESIGN_REPLY, expected,
                                              [&](const aub::ModelInitDesignReplyData& r) {
                                                  return r.reply.code == 0 && r.result.domainId == m_o.domain &&
                                                         same(r.result.inputs, m.input) &&
                                                         same(r.result.outputs, m.output);
                                              });
    }
    // A model's reports come in the order it sent them: what came before its
    // design's answer counted an earlier task (one of a server that is gone,
    // whose transfer the design released).
    m_core.takeAll(aub::MT_TASK_MONITOR, aub::TASK_MON_RUN_ROUND, nullptr);
    m_core.takeAll(aub::MT_TASK_MONITOR, aub::TASK_MON_IO_STATUS, nullptr);
}

void Exchange::param()
{
    timespec now;
    // Read once before the loop, so that all models get the same start time. It is wall-clock
    // time, unlike the deadlines taken from nowMs().
    clock_gettime(CLOCK_REALTIME, &now);
    for (Model& m : m_models) {
        if (!m.alive) continue;
        aub::ModelInitParam p;
        p.typeUuid = m.entity.uuid;
        p.instanceName = m.entity.instanceName;
        p.params = m_o.params;
        p.startTime = aub::TimeSpec(now.tv_sec, static_cast<unsigned long long>(now.tv_nsec));
        m_core.sendInitParam(m.client.subGuid, p);
        traceSent(m, kind(aub::TASK_CTRL_INIT_PARAM) + " " + std::to_string(p.params.size()) + " parameters");
    }
    // The two answers come in either order; a refused 31 issues no INIT.
    for (Model& m : m_models) {
        bool applied = false;
        // The check notes in applied whether the code was 0, because a false from expect() alone
        // would not tell the next line why it failed. A reply that is missing or unreadable leaves
        // applied false as well.
        expect<aub::ReplyResult>(m, aub::MT_TASK_CONTROL, aub::TASK_CTRL_INIT_PARAM_REPLY, kind(aub::TASK_CTRL_INIT_PARAM_REPLY) + " code 0",
                                 [&](const aub::ReplyResult& r) { return applied = r.code == 0; });
        // Waiting for a result that never comes would cost a full reply time, count a second
        // failure and drop a model that is still answering.
        if (!applied) continue;
        // The result of this initialization carries sequence 0, as no numbered command was sent
        // for it; m_seq is not touched here.
        expect<aub::ExecuteResult>(m, aub::MT_TASK_CONTROL, aub::TASK_CTRL_COMMAND_RESULT,
                                   kind(aub::TASK_CTRL_COMMAND_RESULT) + " sequence 0 code 0",
                                   [](const aub::ExecuteResult& r) { return r.sequenceNo == 0 && r.retcode == 0; });
    }
}

// Sends one task command to every living model and expects two answers from each: a reply that
// repeats the number and the command, and a result with code 0 for the same number.
void Exchange::command(aub::TaskCommand command, const char* name)
{
    // Drawn once before the loop, so that all models get the same number and their answers can be
    // checked against one value.
    const long long seq = m_seq++;
    for (Model& m : m_models) {
        if (!m.alive) continue;
        aub::TaskControlParameter c;
        c.sequenceNo = seq;
        c.command = command;
        c.timestamp = static_cast<long long>(base::CTimestamp::now());
        // The step length goes out with every command, and runClock() computes the clock's pause
        // time from the same option.
        c.timeStep = m_o.stepMs;
        m_core.sendCommand(m.client.subGuid, c);
        traceSent(m, kind(aub::TASK_CTRL_COMMAND) + " " + name + " sequence " + std::to_string(seq));
    }
    const std::string s = std::to_string(seq);
    for (Model& m : m_models) {
        expect<aub::TaskControlResult>(m, aub::MT_TASK_CONTROL, aub::TASK_CTRL_COMMAND_REPLY,
                                       kind(aub::TASK_CTRL_COMMAND_REPLY) + " sequence " + s + " command " + std::to_string(int(command)),
                                       [&](const aub::TaskControlResult& r) {
                                           return r.sequenceNo == seq && r.command == command;
                                       });
        // Waited for even when the reply was wrong, so that the result does not stay in the store
        // and get mistaken for that of the next command. If the reply never came, the model is
        // already dropped and this returns at once.
        expect<aub::ExecuteResult>(m, aub::MT_TASK_CONTROL, aub::TASK_CTRL_COMMAND_RESULT,
                                   kind(aub::TASK_CTRL_COMMAND_RESULT) + " sequence " + s + " code 0",
                                   [&](const aub::ExecuteResult& r) { return r.sequenceNo == seq && r.retcode == 0; });
    }
}

// Sends the period and waits for no answer. The reports it brings pile up in the core's store
// until noteReports() or status() takes them.
void Exchange::report()
{
    if (!m_o.report) return;
    for (Model& m : m_models) {
        if (!m.alive) continue;
        m_core.sendStatusReportInterval(m.client.subGuid, m_o.reportMs);
        traceSent(m, kind(aub::TASK_CTRL_MODEL_STATUS_REPORT_PERIOD_SET) + " " + std::to_string(m_o.reportMs) + " ms");
    }
}

void Exchange::runClock()
{
    size_t alive = 0;
    for (const Model& m : m_models) alive += m.alive ? 1 : 0;
    // run() has already counted the missing clock as a failure. Without it there is nothing to
    // run, and the steps and seconds stay 0.
    if (!m_clock) return;
    // The run is bounded by logic time: the clock is told to pause where the last step ends. With
    // the defaults that is 100 steps of 10 ms, or 1000 ms.
    const long long pauseMs = m_o.steps * m_o.stepMs;
    timespec start = {0, 0};
    // Splits the milliseconds into whole seconds and nanoseconds: 1250 ms becomes 1 s and
    // 250000000 ns, which keeps the second part below one second.
    timespec pause = {static_cast<time_t>(pauseMs / 1000), static_cast<long>((pauseMs % 1000) * 1000000)};
    css_init_clock(m_clockId, cs_CLOCK_FORCE_TYPE, 0.0, &start, &pause);
    // Every model announces itself before the clock runs, so none misses a step.
    std::vector<cs_CLIENT_STATUS> rows;
    const int64_t rowsBy = nowMs() + m_o.replyMs;
    for (;;) {
        css::ClockServer::ReadAdTime(m_clockId, rows);
        // Compares the number of clients following the clock with the number of living models. If
        // too few come in time, the failure is counted and the clock runs all the same with those
        // that did.
        if (rows.size() >= alive) break;
        if (nowMs() >= rowsBy) {
            failRun("clock " + std::to_string(m_clockId) + ": " + std::to_string(rows.size()) + " of " +
                    std::to_string(alive) + " models followed it within " + std::to_string(m_o.replyMs) + " ms");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Taken after the wait for the models, so that the steps per second cover the running clock
    // and not the time the models needed to join it.
    const auto began = std::chrono::steady_clock::now();
    css_run_clock(m_clockId);
    if (m_o.trace) say(stdout, "taskserver: clock runs to " + std::to_string(pauseMs) + " ms");
    // No real reading is negative, so the first one counts as a change and starts the standstill
    // time afresh.
    long long lastGalt = -1;
    long long reached = 0;
    int64_t changed = nowMs();
    int64_t looked = nowMs();
    for (;;) {
        // A model whose process ended is told of at once, with what it
        // answered and reported up to then; the clock waits for it until its
        // clock client's lease runs out.
        if (nowMs() - looked >= kSliceMs) {
            looked = nowMs();
            // The reports and the clock's table are read before the ends are looked for, so that
            // the number of steps told for an ended model includes what it managed last.
            noteReports();
            countClockSteps();
            for (Model& m : m_models) {
                const std::string end = m.alive ? endOf(m) : std::string();
                if (!end.empty()) tellEnd(m, end, "while the clock ran, after " + std::to_string(stepsOf(m)) + " steps");
            }
        }
        cs_CLOCK_STATUS st{};
        css_get_clock_status(m_clockId, &st);
        const long long galtNs = static_cast<long long>(st.galt.tv_sec) * 1000000000LL + st.galt.tv_nsec;
        reached = galtNs;
        // Both conditions are needed: the state alone would also accept a pause at some other
        // time, and the time alone a clock that is not yet in the pausing state.
        if (st.state == cs_CLOCK_PAUSING && galtNs == pauseMs * 1000000LL) break;
        if (galtNs != lastGalt) {
            lastGalt = galtNs;
            changed = nowMs();
        } else if (nowMs() - changed >= m_o.replyMs) {
            failRun("clock stood still at " + std::to_string(galtNs / 1000000) + " ms for " +
                    std::to_string(m_o.replyMs) + " ms");
            // Stops the clock before leaving the loop, so that it does not move on after the run
            // was given up and the steps were counted.
            css_pause_clock(m_clockId);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // A step ends where the clock's next one begins: whole steps up to where it got.
    m_stepsRun = reached > 0 ? reached / (m_o.stepMs * 1000000LL) : 0;
    // The look inside the loop may be up to a slice old, or may not have happened at all in a
    // short run; this one catches the last announcements.
    countClockSteps();
}

// Matches the rows of the clock's table to the models by process id and turns the announced logic
// times into whole steps.
void Exchange::countClockSteps()
{
    // After each step a model announces the logic time it waits for next,
    // the end of that step: whole steps up to it are the steps it answered.
    // An active model's own reports cannot say this: they give round 0 once
    // its program took the step.
    std::vector<cs_CLIENT_STATUS> rows;
    css::ClockServer::ReadAdTime(m_clockId, rows);
    const long long stepNs = m_o.stepMs * 1000000LL;
    for (Model& m : m_models) {
        for (const cs_CLIENT_STATUS& row : rows) {
            // The client's identity carries its process id in bytes 4 to 7.
            const uint32_t pid = static_cast<uint32_t>(row.guid[4]) | static_cast<uint32_t>(row.guid[5]) << 8 |
                                 static_cast<uint32_t>(row.guid[6]) << 16 | static_cast<uint32_t>(row.guid[7]) << 24;
            // Bytes 39 30 00 00, in hexadecimal and lowest first, make 0x3039, or process 12345. A
            // row that fits no model of this task is passed over.
            if (pid != m.client.processId) continue;
            const long long ns = static_cast<long long>(row.advance_logic_time.tv_sec) * 1000000000LL +
                                 row.advance_logic_time.tv_nsec;
            // Integer division drops an unfinished step: 255 ms with steps of 10 ms count as 25.
            // Taking the maximum keeps the highest count when a process has several rows or a
            // later look shows less. A row at time 0 turns -1 into 0, after which stepsOf() goes
            // by the clock and no longer by the reports.
            m.clockSteps = std::max(m.clockSteps, ns / stepNs);
        }
    }
}

void Exchange::noteReports()
{
    // Takes the reports of all clients out of the store at once and then hands them out by client,
    // which keeps the store small during a long run. Reports of clients that are not in m_models
    // are dropped here.
    std::vector<taskserver::Received> rounds, inputs;
    m_core.takeAll(aub::MT_TASK_MONITOR, aub::TASK_MON_RUN_ROUND, &rounds);
    m_core.takeAll(aub::MT_TASK_MONITOR, aub::TASK_MON_IO_STATUS, &inputs);
    for (Model& m : m_models) {
        for (const taskserver::Received& r : rounds)
            if (r.client == m.client.subGuid)
                if (const auto* v = std::get_if<aub::ModelRunRound>(&r.payload)) noteRound(m, *v);
        for (const taskserver::Received& r : inputs)
            if (r.client == m.client.subGuid)
                if (const auto* v = std::get_if<aub::ModelIOStatus>(&r.payload)) noteInputs(m, *v);
    }
}

// Asks for the counters again and again until every wired input has seen as many samples as there
// are steps, or the reply time is over. The last samples may still be on their way when the clock
// stops, so one request would not be enough.
void Exchange::status()
{
    // Limits the repeated asking, not the answers: a turn that has begun is finished, and each
    // answer in it has its own reply time in take().
    const int64_t until = nowMs() + m_o.replyMs;
    for (;;) {
        bool done = true;
        for (Model& m : m_models) {
            if (!m.alive) continue;
            m_core.sendStatusRequest(m.client.subGuid);
            traceSent(m, kind(aub::TASK_CTRL_MODEL_STATUS_REQUEST));
        }
        for (Model& m : m_models) {
            expect<aub::ModelRunRound>(m, aub::MT_TASK_MONITOR, aub::TASK_MON_RUN_ROUND,
                                       taskserver::messageKind(aub::MT_TASK_MONITOR, aub::TASK_MON_RUN_ROUND),
                                       [&](const aub::ModelRunRound& r) {
                                           // The numbers are noted and not judged here, so an
                                           // answer fails only by being missing or unreadable.
                                           // Whether the counters are high enough is decided after
                                           // the loop.
                                           noteRound(m, r);
                                           return true;
                                       });
            expect<aub::ModelIOStatus>(m, aub::MT_TASK_MONITOR, aub::TASK_MON_IO_STATUS,
                                       taskserver::messageKind(aub::MT_TASK_MONITOR, aub::TASK_MON_IO_STATUS),
                                       [&](const aub::ModelIOStatus& s) {
                                           noteInputs(m, s);
                                           return true;
                                       });
            // Periodic reports that came meanwhile.
            taskserver::Received r;
            // Waits 0 ms, so it empties what is stored and goes on. With periodic reports switched
            // on, old ones would otherwise answer the next request and hold back the newer
            // counters.
            while (m_core.waitFor(m.client.subGuid, aub::MT_TASK_MONITOR, aub::TASK_MON_RUN_ROUND, 0, &r)) {
                if (const auto* v = std::get_if<aub::ModelRunRound>(&r.payload)) noteRound(m, *v);
            }
            while (m_core.waitFor(m.client.subGuid, aub::MT_TASK_MONITOR, aub::TASK_MON_IO_STATUS, 0, &r)) {
                if (const auto* v = std::get_if<aub::ModelIOStatus>(&r.payload)) noteInputs(m, *v);
            }
            if (!m.alive) continue;
            // The clock paused only once every model had answered its last
            // step: what is still missing are samples, unless the model that
            // writes them has ended.
            const bool fed = m.feeder < 0 || m_models[static_cast<size_t>(m.feeder)].alive;
            // For 100 steps, counters of 100 and 98 leave done false and lead to another request
            // 20 ms later. If the model feeding the input has ended, no more samples can come and
            // the input is not waited for.
            for (unsigned long long c : m.inputs)
                done = done && (c >= static_cast<unsigned long long>(m_o.steps) || !fed);
        }
        if (done || nowMs() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Judges the final counters against the steps asked for with --steps, not against those the
    // clock made. The exception for an ended feeder shortened the wait only: a low counter is
    // still a failure here. The break keeps it to one failure per model.
    for (Model& m : m_models) {
        if (!m.alive) continue;
        for (unsigned long long c : m.inputs) {
            if (c < static_cast<unsigned long long>(m_o.steps)) {
                fail(m, taskserver::messageKind(aub::MT_TASK_MONITOR, aub::TASK_MON_IO_STATUS) + " input counters of " +
                            std::to_string(m_o.steps),
                     "a counter of " + std::to_string(c));
                break;
            }
        }
    }
}

// Sends one named event to every living model under a common number. Each has to acknowledge it
// with code 0, and some also owe a result.
void Exchange::event(const Event& e)
{
    const long long seq = m_seq++;
    for (Model& m : m_models) {
        if (!m.alive) continue;
        aub::EventContext c;
        c.sequenceNo = seq;
        c.name = e.name;
        // The text goes out as plain bytes with its length and without a terminator; the closing
        // event sent by run() has none.
        c.data = base::CByteArray(e.text.data(), static_cast<int>(e.text.size()));
        m_core.sendEvent(m.client.subGuid, c);
        traceSent(m, kind(aub::TASK_CTRL_EVENT) + " sequence " + std::to_string(seq) + " " + quoted(e.name));
    }
    for (Model& m : m_models) {
        expect<aub::ReplyResult>(m, aub::MT_TASK_CONTROL, aub::TASK_CTRL_EVENT_REPLY, kind(aub::TASK_CTRL_EVENT_REPLY) + " code 0",
                                 [](const aub::ReplyResult& r) { return r.code == 0; });
        const auto& names = m.entity.events;
        // A result is expected only from a model whose entity lists the event. The list comes from
        // query(), so in a script without that step it is empty and the acknowledgement is the
        // only answer checked.
        if (std::find(names.begin(), names.end(), e.name) == names.end()) continue;
        // An active model sends no event result, and waiting for one would end with the model
        // being dropped.
        if (m_o.active.count(m.entity.instanceName) != 0) continue;
        expect<aub::ExecuteResult>(m, aub::MT_TASK_CONTROL, aub::TASK_CTRL_EVENT_RESULT,
                                   kind(aub::TASK_CTRL_EVENT_RESULT) + " sequence " + std::to_string(seq) + " code 0",
                                   [&](const aub::ExecuteResult& r) { return r.sequenceNo == seq && r.retcode == 0; });
    }
}

void Exchange::release()
{
    for (Model& m : m_models) {
        if (!m.alive) continue;
        m_core.sendRelease(m.client.subGuid);
        traceSent(m, kind(aub::TASK_CTRL_RELEASE));
    }
    taskserver::Received r;
    // Uses take() directly because the arrival of the reply is all that counts; its payload is not
    // looked at. A model that replied stays alive, which is what lets the default order send the
    // closing event after the release.
    for (Model& m : m_models) take(m, aub::MT_TASK_CONTROL, aub::TASK_CTRL_RELEASE_REPLY, kind(aub::TASK_CTRL_RELEASE_REPLY), &r);
}

void Exchange::drainLogs()
{
    for (Model& m : m_models) {
        while (m_core.waitFor(m.client.subGuid, aub::MT_TASK_MONITOR, aub::TASK_MON_LOG, 0, nullptr)) ++m.logs;
    }
}

// After too few joined: the models that greeted, by name, and those that
// broadcast their status but never greeted this server (a model whose
// config.ini names another ServerName or messaging domain, or whose
// ModelConfig.xml names another task, still broadcasts).
void Exchange::nameTheUnheard()
{
    const auto began = std::chrono::steady_clock::now();
    taskserver::CStatusWatch watch;
    const bool watching = watch.open();
    // A copy of the list at this moment. The loops below work on it, so a model that joins later
    // is neither asked for its name nor listed as heard, though the status watch may still name
    // it.
    const std::vector<taskserver::ClientInfo> clients = m_core.clients();
    const aub::TaskInfo info{m_o.task, "omk-taskserver"};
    for (const taskserver::ClientInfo& c : clients) m_core.sendTaskQuery(c.subGuid, info);
    std::set<std::string> heard;
    // One time limit shared by all clients, so that many silent ones cost a single reply time.
    // Once it has passed, the later waits are 0 ms and pick up only the replies already stored.
    const int64_t repliesBy = nowMs() + m_o.replyMs;
    for (const taskserver::ClientInfo& c : clients) {
        taskserver::Received r;
        std::string name;
        if (m_core.waitFor(c.subGuid, aub::MT_TASK_CONTROL, aub::TASK_CTRL_QUERY_REPLY,
                           std::max<int64_t>(0, repliesBy - nowMs()), &r))
            if (const aub::ModelEntity* e = std::get_if<aub::ModelEntity>(&r.payload)) name = e->instanceName;
        if (!name.empty()) heard.insert(name);
        // A client without a readable name is still listed with its process id, so the number of
        // lines matches the number of clients.
        say(stderr, "taskserver: heard " + (name.empty() ? std::string("a model") : "model " + name) + " (pid " +
                        std::to_string(c.processId) + ")");
    }
    if (!watching) {
        say(stderr, "taskserver: the model status topic cannot be read: the models not heard cannot be named");
        return;
    }
    // One status period from the start of the watch: every joined model has
    // written once by then.
    const int64_t watched = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - began).count();
    const int64_t period = taskserver::kModelStatusPeriodMs + 1000;
    // The watch was opened before the replies were collected, so that time counts towards the
    // period. If the replies took 1500 ms, just the rest is waited for, and nothing if they took
    // longer than the period.
    watch.collect(std::max<int64_t>(0, period - watched));
    const std::string task = base::to_upper(m_o.task);
    const std::string dropped = taskserver::droppedAnnouncements();
    int unheard = 0;
    for (const auto& entry : watch.seen()) {
        const taskserver::StatusSeen& s = entry.second;
        // The two lists share nothing but the instance name. A model that greeted but gave no name
        // is not in heard and may therefore also appear as not heard.
        if (heard.count(s.instanceName) != 0) continue;
        // The count goes on after the limit is reached: 23 models give 20 lines and a closing "3
        // more".
        if (++unheard > 20) continue;
        // Compared in upper case, since the task may be written in either case on the command line
        // and in a model's status. For a model of this task, announcements dropped on this host
        // are the more direct reason and are named first.
        if (base::to_upper(s.taskUuid) == task && !dropped.empty())
            say(stderr, "taskserver: did not hear model " + s.instanceName +
                            ": it broadcasts its status for this task, but " + dropped);
        else if (base::to_upper(s.taskUuid) == task)
            say(stderr, "taskserver: did not hear model " + s.instanceName +
                            ": it broadcasts its status for this task but sent nothing to " + m_core.serverName() +
                            " (its config.ini may name another ServerName or messaging domain)");
        else
            say(stderr, "taskserver: did not hear model " + s.instanceName + ": it broadcasts its status for task " +
                            s.taskUuid + ", not this one");
    }
    if (unheard > 20) say(stderr, "taskserver: and " + std::to_string(unheard - 20) + " more models not heard");
    if (unheard == 0)
        say(stderr, "taskserver: no other model broadcast its status (domain 0) within " + std::to_string(period) +
                        " ms: the models not heard have not joined");
}

// Returns 0 when all answers were as expected, 1 when at least one failure was counted, and 2 when
// the exchange could not begin for lack of endpoints or models.
int Exchange::run()
{
    const std::string upper = base::to_upper(m_o.task);
    // The clock's number is a hash of the task in upper case, so the same task gives the same
    // clock however its letters were typed.
    m_clockId = static_cast<ClockId>(base::qnHash64(reinterpret_cast<const uint8_t*>(upper.data()), upper.size()));
    // Created before the core starts, so that the clock is there by the time models join. A
    // failure is counted but does not end the program: the message steps can still be checked, and
    // the run step is passed over.
    m_clock = css_create_clock(m_clockId) == 0;
    if (!m_clock) failRun("clock " + std::to_string(m_clockId) + " could not be created");
    if (!m_core.start()) {
        say(stderr, "taskserver: the messaging domain gives no endpoints for " + m_core.serverName());
        return 2;
    }
    const size_t n = static_cast<size_t>(m_o.models);
    if (!m_core.waitClients(n, m_o.joinMs)) {
        say(stderr, "taskserver: " + std::to_string(m_core.clients().size()) + " of " + std::to_string(n) +
                        " models joined within " + std::to_string(m_o.joinMs) + " ms");
        nameTheUnheard();
        if (m_clock) css_free_lock(m_clockId);
        return 2;
    }
    for (const taskserver::ClientInfo& c : m_core.clients()) {
        // More models than asked for may have joined. The first n in the core's order take part;
        // the others are sent no steps.
        if (m_models.size() == n) break;
        Model m;
        m.client = c;
        m.label = "pid " + std::to_string(c.processId);
        // Watching starts before the first step, so that an end during any of them is noticed. The
        // result stays with the model, as endOf() must not ask about a process that could not be
        // watched.
        m.watched = m_watch.watch(c.processId);
        m_models.push_back(m);
        if (m_o.trace) say(stdout, "taskserver: <- " + m.label + " joined, -> 1/0 server information");
    }
    std::vector<std::string> steps = m_o.script;
    if (steps.empty()) {
        steps.assign(std::begin(kSteps), std::end(kSteps));
    }
    for (const std::string& s : steps) {
        // Plain comparisons are enough because readScript() has let no unknown name through. A
        // script may repeat steps or leave some out; each one works with whatever state the
        // earlier ones left.
        if (s == "query") query();
        if (s == "design") design();
        if (s == "param") param();
        if (s == "start") command(aub::TASK_COMMAND_START, "START");
        if (s == "report") report();
        if (s == "run") runClock();
        if (s == "status") status();
        if (s == "events")
            for (const Event& e : m_o.events) event(e);
        if (s == "stop") command(aub::TASK_COMMAND_STOP, "STOP");
        if (s == "release") release();
        if (s == "end") event(Event{m_o.endEvent, std::string()});
    }
    // Done after the last step, so that log records sent during any of them are counted. The
    // records themselves are thrown away.
    drainLogs();
    // Picks up periodic reports that arrived after the last status step, or in a script without
    // one, before the closing lines use the rounds and the input counters.
    noteReports();
    if (m_clock) css_free_lock(m_clockId);

    unsigned long long samples = 0;
    for (const Model& m : m_models) {
        unsigned long long received = 0;
        // Adds up the highest counter seen for each input. Samples are counted where they are
        // received, so one sent sample read by one model counts once.
        for (unsigned long long c : m.inputs) received += c;
        samples += received;
        if (!m_o.quiet) {
            say(stdout, "taskserver: model " + m.label + ": " + std::to_string(stepsOf(m)) + " steps, " +
                            std::to_string(received) + " samples received, " + std::to_string(m.logs) +
                            " log records" + (m.ended.empty() ? std::string() : "; " + m.ended));
        }
    }
    char tail[256];
    // The rate uses the steps the clock really made: 50 steps in 0.5 s give 100.0, even if --steps
    // asked for more.
    const double rate = m_runSeconds > 0 ? static_cast<double>(m_stepsRun) / m_runSeconds : 0.0;
    std::snprintf(tail, sizeof tail, "taskserver: %zu models, %lld steps of %lld ms in %.2f s (%.1f steps/s), %llu samples exchanged, ",
                  m_models.size(), m_stepsRun, m_o.stepMs, m_runSeconds, rate, samples);
    std::string last = tail;
    if (m_failures == 0) {
        last += "all answers as expected";
    } else {
        last += std::to_string(m_failures) + (m_failures == 1 ? " answer" : " answers") + " not as expected";
    }
    // Printed even with --quiet, so the verdict is the last line of a run that got past joining.
    say(stdout, last);
    return m_failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    std::string why;
    // All arguments are read before --help is looked at, so a bad option next to it still ends
    // with the error and code 2.
    if (!parse(argc, argv, &o, &why)) {
        std::fprintf(stderr, "omk-taskserver: %s\n%s", why.c_str(), kUsage);
        return 2;
    }
    if (o.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Declared after the options it refers to, and so destroyed before them.
    Exchange exchange(o);
    return exchange.run();
}
