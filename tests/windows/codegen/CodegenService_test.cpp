// codegen_service.exe over HTTP on the loopback address: health, a
// generation that runs the Windows stand-in tools, folders outside the root
// refused, an overrunning tool ended, a tool flooding both pipes.
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "CodegenWinSupport.h"

using namespace codegen_test;
namespace fs = std::filesystem;

namespace {

// The service as a child process; its standard output is collected.
class Service {
public:
    // Each early return leaves m_port at 0, as does a start line that does not come in time. The
    // tests therefore assert port() > 0 before they connect.
    Service(const std::string& root, const std::string& extra = std::string())
    {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        HANDLE write = nullptr;
        if (!CreatePipe(&m_read, &write, &sa, 0)) return;
        // The security attributes make both pipe ends inheritable. The child needs only the write
        // end, so the read end is taken out again.
        SetHandleInformation(m_read, HANDLE_FLAG_INHERIT, 0);
        // Port 0 lets the system pick a free port, so the real one has to be read from the
        // service's output. `extra` goes in without quotes and can thus carry several options
        // parted by blanks.
        std::wstring line = L"\"" + widen(tool("codegen_service"), CP_ACP) + L"\" --port=0 --address=127.0.0.1 " +
                            L"\"--workspace-root=" + widen(root, CP_ACP) + L"\" " + widen(extra, CP_ACP);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = write;
        si.hStdError = write;
        PROCESS_INFORMATION pi{};
        // CreateProcessW may write into the command line, hence the mutable buffer. Handle
        // inheritance has to be on for the child to receive the pipe as its outputs.
        const BOOL ok = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
        // The parent must give up its own write end. While it stayed open the pipe would never
        // report its end, collect() would keep blocking and the join in the destructor would hang.
        CloseHandle(write);
        if (!ok) return;
        CloseHandle(pi.hThread);
        m_process = pi.hProcess;
        m_reader = std::thread([this] { collect(); });
        const std::string started = "HTTP server started on port ";
        // waitFor also wants a line end after the text, so the port's digits are complete when
        // they are parsed. It has released the lock on return, so the lock is taken again to read
        // m_text, which only ever grows.
        if (waitFor(started + "")) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_port = std::atoi(m_text.c_str() + m_text.find(started) + started.size());
        }
    }
    ~Service()
    {
        // The order matters: ending the process closes its write end, which lets collect() leave
        // its loop, so the join can finish. The read handle is closed last because the reader
        // thread uses it until then.
        if (m_process) {
            TerminateProcess(m_process, 0);
            WaitForSingleObject(m_process, 10000);
            CloseHandle(m_process);
        }
        if (m_reader.joinable()) m_reader.join();
        if (m_read) CloseHandle(m_read);
    }

    int port() const { return m_port; }

    // Bounded wait until the collected output holds `text` (and a line end after it).
    bool waitFor(const std::string& text)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The search starts at the beginning of m_text, so output that arrived before the call
        // counts too. The result is false if the condition still does not hold after 30 seconds.
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] {
            const auto at = m_text.find(text);
            return at != std::string::npos && m_text.find('\n', at) != std::string::npos;
        });
    }
    // Without the carriage returns of the console's text mode.
    std::string text()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string out;
        for (char c : m_text)
            if (c != '\r') out += c;
        return out;
    }

private:
    // Runs on m_reader. ReadFile blocks outside the lock, so waitFor() and text() can go on while
    // the service is silent. A line split over two blocks is whole again once both are appended.
    void collect()
    {
        char block[4096];
        DWORD n = 0;
        while (ReadFile(m_read, block, sizeof block, &n, nullptr) && n > 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_text.append(block, n);
            m_changed.notify_all();
        }
    }

    HANDLE m_read = nullptr;
    HANDLE m_process = nullptr;
    std::thread m_reader;
    // Guards m_text, which the reader thread appends to while the test thread searches and copies
    // it. m_port needs no lock, as only the constructor sets it.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_text;
    int m_port = 0;
};

// Escapes just quotes and backslashes, so a\..\.. is sent as "a\\..\\..". Control characters would
// pass through raw and make invalid JSON, so callers must not pass any.
std::string jsonString(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string generateBody(const std::string& language, const std::string& model, const std::string& workspace)
{
    // The \\n in the XML is a JSON escape on the wire. The service decodes it to one line feed,
    // which is why the tests expect Model.xml to end in "\n".
    return "{\"language\": " + jsonString(language) + ", \"modelName\": " + jsonString(model) +
           ", \"xmlContent\": \"<model name='m'/>\\n\", \"workspacePath\": " + jsonString(workspace) + "}";
}

// The result is empty when no HTTP answer came, so callers assert it before they use the arrow
// operator.
httplib::Result generate(httplib::Client& client, const std::string& body)
{
    return client.Post("/api/generate", body, "application/json");
}

void expectCors(const httplib::Response& res)
{
    EXPECT_EQ(res.get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(res.get_header_value("Access-Control-Allow-Methods"), "GET, POST, PUT, DELETE, OPTIONS");
    EXPECT_EQ(res.get_header_value("Access-Control-Allow-Headers"), "Content-Type, Authorization, X-Project-Id");
}

TEST(CodegenService, AnswersHealthAndGeneratesWithTheStandInTools)
{
    TempFolder root("service");
    // Declared after the folder, so it is destroyed first: the service has ended before its root
    // is removed.
    Service service(root.text());
    ASSERT_GT(service.port(), 0) << service.text();
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(60, 0);

    const auto health = client.Get("/api/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "");
    expectCors(*health);

    // A relative workspace with a blank, and the language that runs both tools.
    const auto res = generate(client, generateBody("python", "Engine", "proj one"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->body, "{\"success\": \"code generate finished\"}");
    const fs::path model = root.path() / L"proj one" / L"Engine";
    const std::string folder = pathText(model);
    EXPECT_EQ(readFile(model / L"Model.xml"), "<model name='m'/>\n");
    EXPECT_EQ(readFile(model / L"SolutionMaker.args"),
              "--input=" + folder + "\\Model.xml\n--output=" + folder +
                  "\n--object=Engine\n--solution=1\n--active=0\n--language=python\n");
    EXPECT_EQ(readFile(model / L"FacadeMaker.args"),
              "-i\n" + folder + "\\Model.xml\n-d\n" + folder + "\n-l\npython\n");
    EXPECT_TRUE(fs::is_regular_file(model / L"README.txt"));
    EXPECT_TRUE(fs::is_directory(model / L"include"));
    // Both tools' outputs are captured: the service prints them.
    ASSERT_TRUE(service.waitFor("FacadeMaker: done")) << service.text();
    // Both outputs follow one "Result: " in the order the tools ran. text() has removed the
    // carriage returns, so plain line feeds match.
    EXPECT_NE(service.text().find("Result: SolutionMaker: 6 arguments\nSolutionMaker: done\nFacadeMaker: 6 arguments\n"
                                  "FacadeMaker: done\n"),
              std::string::npos)
        << service.text();
}

TEST(CodegenService, RefusesFoldersOutsideTheRoot)
{
    TempFolder root("refuse");
    TempFolder outside("outside");
    Service service(root.text());
    ASSERT_GT(service.port(), 0) << service.text();
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(60, 0);
    // The 403 rows name folders that lead out of the root: a\..\.. goes down one and up two,
    // ending at the root's parent. The 400 rows hold names Windows treats specially: a device
    // name, a stream suffix, and a trailing dot or blank, which Win32 paths would drop.
    struct Case {
        std::string workspace, model;
        int status;
    } cases[] = {
        {outside.text(), "m", 403},
        {"..", "m", 403},
        {"a\\..\\..", "m", 403},
        {"/", "m", 403},
        {root.text() + "\\..", "m", 403},
        {"", "..", 400},
        {"a", "con", 400},
        {"a", "m:stream", 400},
        {"a.", "m", 400},
        {"a", "m ", 400},
    };
    for (const Case& c : cases) {
        const auto res = generate(client, generateBody("cpp", c.model, c.workspace));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << c.workspace << " " << c.model << " " << res->body;
    }
    EXPECT_TRUE(fs::is_empty(outside.path()));
    // Even the rows whose workspace "a" is an acceptable name must not leave that folder behind
    // when the model name is refused.
    EXPECT_TRUE(fs::is_empty(root.path()));
    // Both temporary folders share a parent, and "m" beside them is where the ".." rows would have
    // landed.
    EXPECT_FALSE(fs::exists(outside.path().parent_path() / L"m"));
    // The root spelt in other letter case is the root: the folder lands below it.
    std::string upper = root.text();
    // The cast keeps bytes above 127 from reaching toupper as negative values, which is undefined.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    const auto res = generate(client, generateBody("cpp", "m", upper + "\\w"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(readFile(root.path() / L"w" / L"m" / L"Model.xml"), "<model name='m'/>\n");
    EXPECT_TRUE(fs::is_regular_file(root.path() / L"w" / L"m" / L"SolutionMaker.args"));
}

TEST(CodegenService, RefusesModelFoldersOverlappingTheTools)
{
    // The root above the tools folder: a request must not reach it in any
    // letter case.
    const fs::path tools = nativePath(binDir());
    // With the tools' parent as root, the tools folder lies inside the root. The refusal must then
    // come from the overlap check, and the body compared below confirms that.
    Service service(pathText(tools.parent_path()));
    ASSERT_GT(service.port(), 0) << service.text();
    httplib::Client client("127.0.0.1", service.port());
    const std::string name = pathText(tools.filename());
    std::string upper = name;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Three ways in: the tools folder itself as workspace, a folder inside it, and an empty
    // workspace with the tools folder's name as the model.
    const std::pair<std::string, std::string> cases[] = {{upper, "m"}, {name + "\\SDK", "m"}, {"", upper}};
    for (const auto& c : cases) {
        const auto res = generate(client, generateBody("cpp", c.second, c.first));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403) << c.first << " " << c.second << " " << res->body;
        EXPECT_EQ(res->body, "{\"error\": \"the model folder overlaps the tools folder\"}");
    }
    EXPECT_FALSE(fs::exists(tools / L"m"));
    EXPECT_FALSE(fs::exists(tools / L"sdk" / L"m"));
}

// A tool that overruns the time-out is ended (504); one that floods both
// pipes far past their buffers does not hang the request.
TEST(CodegenService, OverrunningAndFloodingToolsAreHandled)
{
    const double kToolSleepSeconds = 60.0;
    struct Case {
        // A null second knob is replaced below by a spare variable name, since ScopedEnv needs a
        // name to set.
        const wchar_t* knobs[2];
        const wchar_t* value;
        const char* timeout;
        const char* language;
        int status;
        const char* body;
    } cases[] = {
        {{L"CODEGEN_STUB_SLEEP", nullptr}, L"60", "--tool-timeout=2", "cpp", 504,
         "{\"error\": \"SolutionMaker timed out\"}"},
        {{L"CODEGEN_STUB_STDERR_BYTES", L"CODEGEN_STUB_STDOUT_BYTES"}, L"4194304", "--tool-timeout=60", "matlab", 200,
         "{\"success\": \"code generate finished\"}"},
    };
    for (const Case& c : cases) {
        TempFolder root("tools");
        // The variables must be set before the service starts, because a child gets its
        // environment when it is created.
        ScopedEnv first(c.knobs[0], c.value);
        ScopedEnv second(c.knobs[1] ? c.knobs[1] : L"CODEGEN_STUB_UNUSED", c.value);
        Service service(root.text(), c.timeout);
        ASSERT_GT(service.port(), 0) << service.text();
        httplib::Client client("127.0.0.1", service.port());
        // Longer than the larger tool time-out of 60 s, so the client does not give up before the
        // service answers.
        client.set_read_timeout(90, 0);
        const auto start = std::chrono::steady_clock::now();
        const auto res = generate(client, generateBody(c.language, "m", "w"));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
        EXPECT_EQ(res->body, c.body);
        // Neither waited for the tool's own 60 s.
        EXPECT_LT(secondsSince(start), kToolSleepSeconds);
    }
}

// A plain TCP connection to the service, read to its end with a bound.
class RawConnection {
public:
    explicit RawConnection(int port)
    {
        // No WSAStartup is done here. Winsock must already be running in the process, which
        // httplib sees to on Windows with a static object.
        m_sock = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(u_short(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_sock, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawConnection() { ::closesocket(m_sock); }
    bool connected() const { return m_connected; }
    void send(const std::string& bytes) { ::send(m_sock, bytes.data(), int(bytes.size()), 0); }
    // What arrives until the service closes the connection (true) or `ms` pass.
    bool readToEnd(int ms, std::string& got)
    {
        // Winsock takes this time-out as milliseconds in a DWORD. Short steps let the loop look at
        // the clock while nothing arrives, so `ms` is overrun by about one step at most.
        const DWORD step = 200;
        ::setsockopt(m_sock, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&step), sizeof step);
        const auto start = std::chrono::steady_clock::now();
        char block[4096];
        while (secondsSince(start) * 1000 < ms) {
            const int n = ::recv(m_sock, block, sizeof block, 0);
            // An orderly close gives 0. A receive error other than the time-out, such as a reset,
            // also counts as the end, so true does not mean that bytes arrived and callers must
            // look at `got`.
            if (n == 0) return true;
            if (n > 0) got.append(block, std::size_t(n));
            else if (WSAGetLastError() != WSAETIMEDOUT) return true;
        }
        return false;
    }

private:
    SOCKET m_sock = INVALID_SOCKET;
    bool m_connected = false;
};

// The service's own limits per connection, over Winsock: a connection beyond
// the cap is answered 503 at once, a request that does not arrive in time
// 408, and then there is room again.
TEST(CodegenService, ConnectionCapAndReadTimeOut)
{
    TempFolder root("limits");
    Service service(root.text(), "--workers=1 --max-connections=1 --read-timeout=2");
    ASSERT_GT(service.port(), 0) << service.text();
    RawConnection slow(service.port());
    ASSERT_TRUE(slow.connected());
    // The blank line that ends the headers is left out on purpose, so the service keeps waiting
    // for the rest of the request.
    slow.send("GET /api/health HTTP/1.1\r\n");
    // The slow one holds the only place until its time-out.
    std::string refused;
    // Stops at the first 503. Each further attempt opens a new connection, and the previous one
    // was closed at the end of its pass.
    for (int attempt = 0; attempt < 50 && refused.empty(); ++attempt) {
        RawConnection over(service.port());
        ASSERT_TRUE(over.connected());
        over.send("GET /api/health HTTP/1.1\r\nHost: x\r\n\r\n");
        std::string got;
        EXPECT_TRUE(over.readToEnd(10000, got));
        // The slow connection may not have been taken yet: then this one is served.
        if (got.compare(0, 12, "HTTP/1.1 503") == 0) refused = got;
    }
    ASSERT_FALSE(refused.empty());
    const std::string body = "{\"error\": \"too many connections\"}";
    // Without this check the subtraction below could wrap round for an answer shorter than the
    // body.
    ASSERT_GT(refused.size(), body.size());
    EXPECT_EQ(refused.substr(refused.size() - body.size()), body);
    EXPECT_NE(refused.find("Access-Control-Allow-Origin: *\r\n"), std::string::npos);
    std::string answer;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(slow.readToEnd(15000, answer));
    EXPECT_EQ(answer.compare(0, 12, "HTTP/1.1 408"), 0) << answer;
    // The clock started only after the refusal, when part of the 2 s read time-out was already
    // used up, so the bound is well below 2 s.
    EXPECT_GE(secondsSince(start), 0.5);
    httplib::Client client("127.0.0.1", service.port());
    // The slow connection has been ended by the service, so the only place is free and an ordinary
    // request is served.
    const auto health = client.Get("/api/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

}  // namespace
