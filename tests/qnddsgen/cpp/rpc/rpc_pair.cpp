// A test service and client over the generated remote-procedure-call code of
// rich.idl. "service D" serves on domain D until its input ends; "client D
// SCENARIO [TAG]" runs one scenario against it and exits 0 when every value
// is the one the service computed (1 otherwise, each mismatch printed).
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "richClient.h"
#include "richService.h"

namespace {

// Mismatches found so far in this process; runClient turns the count into the exit status.
int g_failures = 0;

// Counts and prints a mismatch but does not stop, so one run shows every failure. The comparison
// is exact, also for doubles, so the test values are ones that binary fractions hold exactly.
template <class A, class B>
void expectEq(const A& got, const B& want, const char* what)
{
    if (!(got == want)) {
        ++g_failures;
        printf("FAIL: %s\n", what);
    }
}

// move and shift: the sum of the two out, the inout one a step off.
template <class P>
void combine(const P& a, P& b, P& sum)
{
    // The sums must be taken before b is stepped. With a.x = 1 and b.x = 10, sum.x is 11 and b.x
    // ends as 11; stepping first would make the sum 12.
    sum.x = a.x + b.x;
    sum.y = a.y + b.y;
    b.x += 1;
    b.y -= 1;
}

// Computes each answer by a simple rule that everyOperation repeats on the client side, so a
// change here needs the same change there. The operations count themselves in m_calls, except
// counter and getLevel, which lets a client read the count without disturbing it.
class TestService : public Rpc::CalcService
{
public:
    explicit TestService(ServiceParams& params) : Rpc::CalcService(params) {}

    DDS_Long add(DDS_Long a, DDS_Double& b, std::string& c) override
    {
        ++m_calls;
        // The cast drops the fraction: a = 42 and b = 3.5 give 45. The sum is taken before b is
        // changed to 7.25 on the next line.
        const DDS_Long sum = a + static_cast<DDS_Long>(b);
        b = b * 2 + 0.25;
        c = "sum=" + std::to_string(sum);
        return sum;
    }
    void greet(const std::string& who, std::string& greeting) override
    {
        ++m_calls;
        greeting = "Hello, " + who;
    }
    std::string code(DDS_Long n) override
    {
        ++m_calls;
        // The length of the result is chosen by the caller, which lets the "bounds" scenario ask
        // for one over the limit. A negative n gives an empty string, since the cast to size_t
        // would make it huge.
        return std::string(static_cast<size_t>(n < 0 ? 0 : n), 'x');
    }
    DDS_Long total(const Rpc::Longs& values, Rpc::Longs& running, Rpc::Longs& doubled) override
    {
        ++m_calls;
        DDS_Long sum = 0;
        // The output sequence has to be given its length before its elements can be assigned.
        doubled.ensure_length(values.length(), values.length());
        for (DDS_ULong i = 0; i < values.length(); ++i) {
            sum += values[i];
            doubled[i] = values[i] * 2;
        }
        // Runs after the loop above because it needs the full sum: values 2, 3, 4 give 9, so
        // running 100, 200 becomes 109, 209.
        for (DDS_ULong i = 0; i < running.length(); ++i)
            running[i] += sum;
        return sum;
    }
    Rpc::Point move(const Rpc::Point& p, Rpc::Point& q, Rpc::Point& r) override
    {
        ++m_calls;
        combine(p, q, r);
        Rpc::Point result;
        result.x = p.x * 10;
        result.y = p.y * 10;
        return result;
    }
    void names(std::string given[2], std::string both[2], std::string upper[2]) override
    {
        ++m_calls;
        for (int i = 0; i < 2; ++i) {
            upper[i] = given[i];
            // toupper is defined only for unsigned char values and EOF, hence the inner cast for a
            // plain char that may be negative.
            for (char& ch : upper[i])
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            both[i] += "!";
        }
    }
    void fill(DDS_Long src[3], DDS_Long acc[3], DDS_Long dst[3]) override
    {
        ++m_calls;
        for (int i = 0; i < 3; ++i) {
            dst[i] = src[i] * 3;
            acc[i] += src[i];
        }
    }
    void nothing() override { ++m_calls; }
    // Does not count itself, so two readings with one call between them differ by exactly 1.
    DDS_Long counter() override { return m_calls; }
    // Answers after the given time: the late reply of the tests.
    DDS_Long pause(DDS_Long ms) override
    {
        // Counted before the sleep, so the call shows in m_calls even while the answer is still
        // pending.
        ++m_calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return ms;
    }

    std::string shout(const std::string& text, std::string& echo) override
    {
        ++m_calls;
        echo = text;
        std::string loud = text;
        for (char& ch : loud)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return loud + "!";
    }
    DDS_Double scale(const Rpc::Doubles& values, Rpc::Doubles& scaled, DDS_Double factor) override
    {
        ++m_calls;
        DDS_Double sum = 0;
        scaled.ensure_length(values.length(), values.length());
        for (DDS_ULong i = 0; i < values.length(); ++i) {
            scaled[i] = values[i] * factor;
            // Sums the values as they came in, not the scaled ones.
            sum += values[i];
        }
        return sum;
    }
    Rpc::Longs evens(DDS_Long n) override
    {
        ++m_calls;
        Rpc::Longs r;
        // A negative n is taken as 0; converted directly to unsigned it would ask for a huge
        // sequence.
        const DDS_ULong count = n < 0 ? 0 : static_cast<DDS_ULong>(n);
        r.ensure_length(count, count);
        for (DDS_ULong i = 0; i < r.length(); ++i)
            r[i] = 2 * static_cast<DDS_Long>(i);
        return r;
    }
    Rpc::Num tally(const Rpc::Num& a, Rpc::Num& b, Rpc::Num& c) override
    {
        ++m_calls;
        // c needs the old b, so it is set first: a = 3 and b = 4 give c = 7, then b = 8, and the
        // result is 30.
        c = a + b;
        b = b * 2;
        return a * 10;
    }
    std::string label(const std::string& a, std::string& b, std::string& c) override
    {
        ++m_calls;
        // Joined before b is put in upper case, so "ab" and "cd" give c = "abcd" while b comes
        // back as "CD".
        c = a + b;
        for (char& ch : b)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return a + "!";
    }
    Rpc::Spot shift(const Rpc::Spot& a, Rpc::Spot& b, Rpc::Spot& c) override
    {
        ++m_calls;
        combine(a, b, c);
        Rpc::Spot swapped;
        // The result swaps the coordinates, so a mix-up of x and y in transit would show.
        swapped.x = a.y;
        swapped.y = a.x;
        return swapped;
    }
    void group(Rpc::Named a[2], Rpc::Named b[2], Rpc::Named c[2]) override
    {
        ++m_calls;
        for (int i = 0; i < 2; ++i) {
            // 17 is 16 characters and the terminating zero; a longer text is cut by snprintf, not
            // written past the end.
            snprintf(c[i].name, 17, "%s*", a[i].name);
            c[i].values.ensure_length(a[i].values.length(), a[i].values.length());
            for (DDS_ULong j = 0; j < a[i].values.length(); ++j)
                c[i].values[j] = a[i].values[j] + 1;
            const size_t n = strlen(b[i].name);
            // Appends only when a character fits: at length 15 the "!" takes the last place, at 16
            // the name stays as it is.
            if (n < 16)
                snprintf(b[i].name + n, 17 - n, "!");
            for (DDS_ULong j = 0; j < b[i].values.length(); ++j)
                b[i].values[j] *= 2;
        }
    }
    DDS_Long getLevel() override { return m_level; }
    void setLevel(DDS_Long level) override
    {
        ++m_calls;
        m_level = level;
    }

private:
    DDS_Long m_calls = 0;
    DDS_Long m_level = 0;
};

// The generated client with a settable wait.
class TestClient : public Rpc::CalcClient
{
public:
    explicit TestClient(ClientParams& params) : Rpc::CalcClient(params) {}
    // Takes effect from the next call on, since waitTime is a member inherited from the client.
    void wait(int seconds)
    {
        waitTime.sec = seconds;
        waitTime.nanosec = 0;
    }
};

// P appears only in the result, so callers must name it, as in point<Rpc::Spot>(10, 20).
template <class P>
P point(DDS_Long x, DDS_Long y)
{
    P p;
    p.x = x;
    p.y = y;
    return p;
}

// Uses the steady clock, which a change of the system time does not move, so the limits checked in
// runClient hold.
double secondsSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Every operation once, with values derived from `k`; the call count is only
// checked when no other client is calling.
void everyOperation(TestClient& c, DDS_Long k, bool alone)
{
    // For k = 2 the call sends 42 and 3.5; the service adds 42 + 3 = 45, which is 41 + 2 * k, and
    // returns b as 7.25. The text "old" must be replaced.
    DDS_Double b = 1.5 + k;
    std::string text = "old";
    expectEq(c.add(40 + k, b, text), 41 + 2 * k, "add result");
    expectEq(c.last_return_code(), DDS::RETCODE_OK, "answered call");
    expectEq(b, (1.5 + k) * 2 + 0.25, "add inout");
    expectEq(text, "sum=" + std::to_string(41 + 2 * k), "add out string");

    std::string greeting;
    c.greet("ann", greeting);
    expectEq(greeting, std::string("Hello, ann"), "greet out bounded string");
    expectEq(c.code(3), std::string("xxx"), "bounded string result");

    Rpc::Longs values, running, doubled;
    values.ensure_length(3, 3);
    running.ensure_length(2, 2);
    for (DDS_ULong i = 0; i < 3; ++i)
        values[i] = static_cast<DDS_Long>(i) + k;
    running[0] = 100;
    running[1] = 200;
    // The values are k, 1 + k and 2 + k, hence 3 + 3 * k.
    const DDS_Long sum = 3 + 3 * k;
    expectEq(c.total(values, running, doubled), sum, "sequence result");
    expectEq(doubled.length(), 3u, "out sequence length");
    // The second limit keeps the loop to the three values sent, even if a wrong length came back;
    // the length check above has already recorded that.
    for (DDS_ULong i = 0; i < doubled.length() && i < 3; ++i)
        expectEq(doubled[i], 2 * (static_cast<DDS_Long>(i) + k), "out sequence element");
    expectEq(running.length(), 2u, "inout sequence length");
    expectEq(running[0], 100 + sum, "inout sequence element 0");
    expectEq(running[1], 200 + sum, "inout sequence element 1");

    const Rpc::Point p = point<Rpc::Point>(1 + k, 2);
    // r starts at -1, -1, values the service does not return here for the tags in use, so an
    // output that was not written is noticed.
    Rpc::Point q = point<Rpc::Point>(10, 20), r = point<Rpc::Point>(-1, -1);
    const Rpc::Point moved = c.move(p, q, r);
    expectEq(moved.x, 10 * (1 + k), "struct result x");
    expectEq(moved.y, 20, "struct result y");
    expectEq(q.x, 11, "inout struct x");
    expectEq(q.y, 19, "inout struct y");
    expectEq(r.x, 11 + k, "out struct x");
    expectEq(r.y, 22, "out struct y");

    // The last digit of k makes the text differ between calls, so an answer left from another call
    // can be told apart.
    std::string given[2] = {"ab", "cd" + std::to_string(k % 10)};
    std::string both[2] = {"x", "y"};
    std::string upper[2];
    c.names(given, both, upper);
    expectEq(upper[0], std::string("AB"), "out string array 0");
    expectEq(upper[1], "CD" + std::to_string(k % 10), "out string array 1");
    expectEq(both[0], std::string("x!"), "inout string array 0");
    expectEq(both[1], std::string("y!"), "inout string array 1");

    DDS_Long src[3] = {1, 2, 3 + k};
    DDS_Long acc[3] = {10, 20, 30};
    DDS_Long dst[3] = {0, 0, 0};
    c.fill(src, acc, dst);
    expectEq(dst[2], 3 * (3 + k), "out array");
    expectEq(dst[0], 3, "out array 0");
    expectEq(acc[1], 22, "inout array");
    expectEq(acc[2], 33 + k, "inout array 2");

    // Texts and sequences past the default bounds only where -u lifts them.
    const bool longFits = UNBOUNDED_STRINGS;
    // Where long texts fit, odd k sends 300 letters and even k sends 20, so both lengths are
    // covered by "many". The number k is appended in either case.
    const std::string sent = std::string(longFits && k % 2 == 1 ? 300 : 20, 'q') + std::to_string(k);
    std::string echo;
    std::string loud = sent;
    for (char& ch : loud)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    expectEq(c.shout(sent, echo), loud + "!", "string result");
    expectEq(echo, sent, "out string");

    Rpc::Doubles values2, scaled;
    const DDS_ULong n = longFits ? 300 : 20;
    values2.ensure_length(n, n);
    for (DDS_ULong i = 0; i < n; ++i)
        values2[i] = 0.5 * static_cast<DDS_Double>(i);
    // The sum of 0.5 * i for i below n is 0.25 * n * (n - 1): for n = 20 that is 95. Halves of
    // small integers add up exactly in a double.
    expectEq(c.scale(values2, scaled, 4.0), 0.25 * static_cast<DDS_Double>(n) * static_cast<DDS_Double>(n - 1),
             "sequence in, sum out");
    // scaled was sent empty and must come back with n elements, so the inout sequence has to grow
    // on the client side.
    expectEq(scaled.length(), n, "inout sequence grown");
    // The element is read only when the length is right; otherwise the index could lie outside the
    // sequence.
    if (scaled.length() == n)
        expectEq(scaled[n - 1], 2.0 * static_cast<DDS_Double>(n - 1), "inout sequence element");

    // The length changes with k: 4, 5 or 6 elements.
    const Rpc::Longs evens = c.evens(4 + k % 3);
    expectEq(evens.length(), static_cast<DDS_ULong>(4 + k % 3), "sequence result length");
    for (DDS_ULong i = 0; i < evens.length(); ++i)
        expectEq(evens[i], 2 * static_cast<DDS_Long>(i), "sequence result element");

    // For k = 2, b is 6: the out value is 3 + 6 = 9, the inout value 12, and the result 30
    // whatever k is.
    Rpc::Num tb = 4 + k;
    Rpc::Num tc = 0;
    expectEq(c.tally(3, tb, tc), 30, "typedef of base result");
    expectEq(tb, 2 * (4 + k), "typedef of base inout");
    expectEq(tc, 7 + k, "typedef of base out");

    std::string lb = "cd";
    std::string lc;
    expectEq(c.label("ab", lb, lc), std::string("ab!"), "typedef of string result");
    expectEq(lb, std::string("CD"), "typedef of string inout");
    expectEq(lc, std::string("abcd"), "typedef of string out");

    Rpc::Spot sb = point<Rpc::Spot>(10, 20), sc = point<Rpc::Spot>(-1, -1);
    // For k = 2 the call sends 3, 9 and gets 9, 3 back, while the out value is 13, 29.
    const Rpc::Spot swapped = c.shift(point<Rpc::Spot>(1 + k, 9), sb, sc);
    expectEq(swapped.x, 9, "typedef of struct result x");
    expectEq(swapped.y, 1 + k, "typedef of struct result y");
    expectEq(sb.x, 11, "typedef of struct inout x");
    expectEq(sb.y, 19, "typedef of struct inout y");
    expectEq(sc.x, 11 + k, "typedef of struct out x");
    expectEq(sc.y, 29, "typedef of struct out y");

    // Structs holding a string and a sequence, copied element by element.
    Rpc::Named ga[2], gb[2], gc[2];
    // Each of the six structs is initialized before its name and sequence are filled, and
    // finalized in the loop after the checks.
    for (int i = 0; i < 2; ++i) {
        for (Rpc::Named* n : {&ga[i], &gb[i], &gc[i]})
            Rpc::NamedInitialize(n);
        snprintf(ga[i].name, 17, "in%d", i);
        snprintf(gb[i].name, 17, "io%d", i);
        ga[i].values.ensure_length(2, 2);
        // For i = 1 and k = 2 the sequence is 10, 12; the service adds 1 to each, so element 1 is
        // expected as 13.
        ga[i].values[0] = 10 * i;
        ga[i].values[1] = 10 * i + k;
        gb[i].values.ensure_length(1, 1);
        gb[i].values[0] = 5 + i;
    }
    c.group(ga, gb, gc);
    for (int i = 0; i < 2; ++i) {
        expectEq(std::string(gc[i].name), "in" + std::to_string(i) + "*", "out struct array string");
        expectEq(gc[i].values.length(), 2u, "out struct array sequence length");
        if (gc[i].values.length() == 2)
            expectEq(gc[i].values[1], 10 * i + k + 1, "out struct array sequence element");
        expectEq(std::string(gb[i].name), "io" + std::to_string(i) + "!", "inout struct array string");
        expectEq(gb[i].values.length(), 1u, "inout struct array sequence length");
        // As above, the length is tested again so that a short sequence is reported rather than
        // indexed.
        if (gb[i].values.length() == 1)
            expectEq(gb[i].values[0], 2 * (5 + i), "inout struct array sequence element");
        // What was sent stays the caller's.
        expectEq(std::string(ga[i].name), "in" + std::to_string(i), "in struct array untouched");
    }
    for (int i = 0; i < 2; ++i)
        for (Rpc::Named* n : {&ga[i], &gb[i], &gc[i]})
            Rpc::NamedFinalize(n);

    // Read just before nothing(), which has no other visible effect: the count is the only proof
    // that the service ran it.
    const DDS_Long before = c.counter();
    c.nothing();
    // Alone, the count must rise by exactly 1. With other clients calling at the same time it may
    // rise by more, so only an increase is asked for.
    if (alone)
        expectEq(c.counter(), before + 1, "void call without parameters");
    else
        expectEq(c.counter() > before, true, "void call without parameters");
    // The level is one value shared by all clients, so another client could change it between the
    // set and the get.
    if (alone) {
        c.setLevel(30 + k);
        expectEq(c.getLevel(), 30 + k, "attribute");
    }

    // Results are the client's own: later calls leave them as they came.
    expectEq(moved.x, 10 * (1 + k), "struct result kept");
    expectEq(evens.length(), static_cast<DDS_ULong>(4 + k % 3), "sequence result kept");
    if (evens.length() > 1)
        expectEq(evens[1], 2, "sequence result element kept");
}

// Returns 0 when nothing mismatched, 1 when something did, and 2 for an unknown scenario, so a
// misspelt name is not taken for a failed check.
int runClient(DDS_DomainId_t domain, const std::string& scenario, DDS_Long tag)
{
    ClientParams params;
    params.domain_id(domain);
    TestClient c(params);
    if (scenario == "calls") {
        everyOperation(c, tag, true);
    } else if (scenario == "many") {
        // Each tag gets its own range of k: tag 1 uses 100 to 119, tag 2 uses 200 to 219. Clients
        // running side by side thus expect different values, and a reply that reached the wrong
        // one shows up.
        for (int i = 0; i < 20; ++i)
            everyOperation(c, tag * 100 + i, false);
    } else if (scenario == "noservice") {
        // One second keeps the scenario short; the limits below, 0.9 to 3 seconds, prove that the
        // call waited and then gave up.
        c.wait(1);
        DDS_Double b = 7.5;
        std::string text = "untouched";
        const auto start = std::chrono::steady_clock::now();
        // A failed call returns 0, while a service would have answered 1 + 7 = 8.
        expectEq(c.add(1, b, text), 0, "failed call result");
        expectEq(c.last_return_code(), DDS::RETCODE_TIMEOUT, "no reply within the wait");
        const double took = secondsSince(start);
        printf("no service: %.2f s\n", took);
        expectEq(took < 3.0, true, "failure within the wait");
        expectEq(took >= 0.9, true, "failure after the wait");
        expectEq(b, 7.5, "inout untouched");
        expectEq(text, std::string("untouched"), "out untouched");
    } else if (scenario == "late") {
        // The service sleeps 2.5 seconds but the client waits only 1, so the answer comes after
        // the call was given up.
        c.wait(1);
        expectEq(c.pause(2500), 0, "call given up");
        expectEq(c.last_return_code(), DDS::RETCODE_TIMEOUT, "given up for no reply");
        // The service may still be busy with the first call for about 1.5 seconds, so the second
        // one needs a longer wait.
        c.wait(20);
        // The late answer of the first call is 2500; this one must be its own.
        expectEq(c.pause(1), 1, "next call gets its own reply");
        expectEq(c.last_return_code(), DDS::RETCODE_OK, "and says so");
        DDS_Double b = 0;
        std::string text;
        // One more operation shows that the late reply does not upset later calls either: 2 + 0 =
        // 2.
        expectEq(c.add(2, b, text), 2, "and the one after");
    } else if (scenario == "bounds") {
        // counter() does not count itself, so this reading can be compared directly with the later
        // ones.
        const DDS_Long before = c.counter();
        std::string greeting = "kept";
        const auto start = std::chrono::steady_clock::now();
        c.greet("far too long a name", greeting);
        // Must be read before the next call: counter() below is a call too and sets the code anew.
        expectEq(c.last_return_code(), DDS::RETCODE_BAD_PARAMETER, "client refusal told");
        expectEq(secondsSince(start) < 1.0, true, "refused without waiting");
        expectEq(greeting, std::string("kept"), "refused call leaves its out parameter");
        expectEq(c.counter(), before, "nothing sent");
        // The service's result exceeds its bound of 4: it refuses the call at
        // once, well within the reply wait.
        const auto refused = std::chrono::steady_clock::now();
        expectEq(c.code(6), std::string(), "service refusal is a failed call");
        // The empty result alone looks like an answer: the code tells the refusal.
        expectEq(c.last_return_code(), DDS::RETCODE_BAD_PARAMETER, "service refusal told");
        expectEq(secondsSince(refused) < 10.0, true, "service refusal answered");
        // Unlike the refusal by the client, this call reached the service, which counted it before
        // its result was found too long.
        expectEq(c.counter(), before + 1, "the service was called");
        expectEq(c.last_return_code(), DDS::RETCODE_OK, "the next call answered");
        expectEq(c.code(4), std::string("xxxx"), "a result at its bound passes");
        expectEq(c.last_return_code(), DDS::RETCODE_OK, "and says so");
    } else {
        printf("unknown scenario %s\n", scenario.c_str());
        return 2;
    }
    printf("%s done, %d failures\n", scenario.c_str(), g_failures);
    return g_failures == 0 ? 0 : 1;
}

// Serves until standard input ends. This thread only blocks in read, so closing the input is how
// the starting process stops the service; the service is then destroyed on return.
int runService(DDS_DomainId_t domain)
{
    ServiceParams params;
    params.domain_id(domain);
    TestService service(params);
    // Printed after the service is built and flushed at once, so that whoever started the process
    // can wait for this line before running a client.
    printf("service ready\n");
    fflush(stdout);
    char buf[64];
    // The input itself is thrown away; 0 at its end, or -1 on an error, ends the loop.
    while (read(0, buf, sizeof buf) > 0) {
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Output to a pipe is normally held back in blocks; line buffering lets each message out as
    // its line ends. It must be set before anything is printed.
    setvbuf(stdout, NULL, _IOLBF, 0);
    if (argc >= 3 && std::string(argv[1]) == "service")
        return runService(static_cast<DDS_DomainId_t>(atoi(argv[2])));
    // TAG is optional and counts as 0 when left out. atoi also gives 0 for text that is not a
    // number.
    if (argc >= 4 && std::string(argv[1]) == "client")
        return runClient(static_cast<DDS_DomainId_t>(atoi(argv[2])), argv[3], argc >= 5 ? atoi(argv[4]) : 0);
    printf("usage: %s service DOMAIN | client DOMAIN SCENARIO [TAG]\n", argv[0]);
    return 2;
}
