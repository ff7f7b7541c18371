// The real service program on 127.0.0.1: routes and CORS headers, the tools'
// arguments per language, refused requests, tool failures, per-model
// ordering, a taken port, symbolic links in the workspace (planted and
// raced), JSON error answers, and connections that trickle or overflow.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "CodegenTestSupport.h"
#include "TestTimeouts.h"

using namespace cgtest;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

extern char** environ;

namespace {

const char kSuccess[] = "{\"success\": \"code generate finished\"}";
// The service's read time-out (its default): what a request that waited for
// more of itself would take.
const long kReadTimeoutMs = 10000;

// The service as a child process; stopped and reaped when destroyed.
class Service {
public:
    Service(const std::vector<std::string>& settings, const std::vector<std::string>& env = {})
    {
        std::vector<std::string> args = {tool("codegen_service")};
        args.insert(args.end(), settings.begin(), settings.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> envText(env);
        for (char** e = environ; *e; ++e) envText.push_back(*e);
        std::vector<char*> envp;
        for (auto& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, (m_logs / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, (m_logs / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&m_pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        // The port line comes only after the bind; an early exit ends the wait.
        const auto deadline = Clock::now() + milliseconds(15000);
        while (Clock::now() < deadline && m_pid > 0) {
            const std::string out = readFile(m_logs / "out");
            const auto at = out.find("HTTP server started on port ");
            if (at != std::string::npos && out.find('\n', at) != std::string::npos) {
                m_port = std::stoi(out.substr(at + 28));
                break;
            }
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                m_pid = -1;
                break;
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
    }
    ~Service()
    {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        const auto deadline = Clock::now() + milliseconds(10000);
        while (::waitpid(m_pid, nullptr, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    int port() const { return m_port; }
    int exitCode() const { return m_exit; }
    std::string err() const { return readFile(m_logs / "err"); }
    std::string out() const { return readFile(m_logs / "out"); }
    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", m_port);
        c.set_read_timeout(60, 0);
        return c;
    }

private:
    TempDir m_logs;
    pid_t m_pid = -1;
    int m_port = -1;
    int m_exit = -1;
};

std::string jsonText(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string body(const std::string& language, const std::string& model, const std::string& xml,
                 const std::string& workspace)
{
    return "{\"language\": " + jsonText(language) + ", \"modelName\": " + jsonText(model) +
           ", \"xmlContent\": " + jsonText(xml) + ", \"workspacePath\": " + jsonText(workspace) + "}";
}

void expectCors(const httplib::Result& r, const std::string& what)
{
    ASSERT_TRUE(r) << what;
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "*") << what;
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Methods"), "GET, POST, PUT, DELETE, OPTIONS") << what;
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Headers"), "Content-Type, Authorization, X-Project-Id")
        << what;
}

bool emptyFolder(const std::string& path) { return fs::is_empty(path); }

// Copies the stand-ins (and the sdk, when asked) into a folder of its own.
void stageTools(const std::string& dir, bool withSdk)
{
    fs::create_directories(dir);
    for (const char* name : {"SolutionMaker", "FacadeMaker", "standin_common.py"})
        fs::copy_file(tool(name), dir + "/" + name);
    if (withSdk) fs::copy(tool("sdk"), dir + "/sdk", fs::copy_options::recursive);
}

}  // namespace

TEST(GeneratorServer, RoutesAnswerWithCorsHeaders)
{
    TempDir root;
    Service svc({"--port=0", "--workspace-root=" + root.path()});
    ASSERT_GT(svc.port(), 0) << svc.err();
    auto c = svc.client();
    for (const char* path : {"/api/generate", "/any/where"}) {
        auto r = c.Options(path);
        expectCors(r, path);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, "");
    }
    auto health = c.Get("/api/health");
    expectCors(health, "health");
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "");
    auto missing = c.Get("/nothing");
    expectCors(missing, "404");
    EXPECT_EQ(missing->status, 404);
    EXPECT_TRUE(emptyFolder(root.path()));
}

TEST(GeneratorServer, ToolsGetTheirArgumentsPerLanguage)
{
    TempDir root;
    Service svc({"--port=0", "--workspace-root=" + root.path()});
    ASSERT_GT(svc.port(), 0) << svc.err();
    auto c = svc.client();
    struct Case {
        const char* language;
        std::vector<std::string> options;
        const char* facade;
    } cases[] = {
        {"matlab", {"--mex=1", "--active=1"}, "mex"},
        {"python", {"--active=0"}, "python"},
        {"cpp", {"--array=1", "--active=1"}, nullptr},
    };
    const std::string xml = "<model name=\"中\">\r\n\t&amp;</model>";
    for (const auto& k : cases) {
        const std::string model = std::string("Model_") + k.language;
        auto r = c.Post("/api/generate", body(k.language, model, xml, "proj"), "application/json");
        expectCors(r, k.language);
        EXPECT_EQ(r->status, 200) << r->body;
        EXPECT_EQ(r->body, kSuccess);
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
        const std::string folder = root / ("proj/" + model);
        const std::string file = folder + "/Model.xml";
        std::vector<std::string> want = {"--input=" + file, "--output=" + folder, "--object=" + model,
                                         "--solution=1"};
        want.insert(want.end(), k.options.begin(), k.options.end());
        want.push_back(std::string("--language=") + k.language);
        EXPECT_EQ(readFile(folder + "/SolutionMaker.args"), argsFile(want)) << k.language;
        if (k.facade)
            EXPECT_EQ(readFile(folder + "/FacadeMaker.args"), argsFile({"-i", file, "-d", folder, "-l", k.facade}));
        else
            EXPECT_FALSE(fs::exists(folder + "/FacadeMaker.args"));
        EXPECT_EQ(readFile(file), xml);
        EXPECT_EQ(readFile(folder + "/include/model_sdk.h"), readFile(tool("sdk/include/model_sdk.h")));
    }
    EXPECT_NE(svc.out().find("目录创建成功: " + root / "proj/Model_cpp"), std::string::npos);
}

TEST(GeneratorServer, ExistingModelFolderIsReused)
{
    TempDir root;
    fs::create_directories(root / "ws/M");
    putFile(root / "ws/M/Model.xml", "old old old");
    putFile(root / "ws/M/notes.txt", "mine");
    putFile(root / "ws/M/README.txt", "stale");
    Service svc({"--port=0", "--workspace-root=" + root.path()});
    ASSERT_GT(svc.port(), 0) << svc.err();
    auto r = svc.client().Post("/api/generate", body("c", "M", "new", root / "ws"), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, kSuccess);
    EXPECT_EQ(readFile(root / "ws/M/Model.xml"), "new");
    EXPECT_EQ(readFile(root / "ws/M/notes.txt"), "mine");
    EXPECT_EQ(readFile(root / "ws/M/README.txt"), readFile(tool("sdk/README.txt")));
    EXPECT_EQ(svc.out().find("目录创建成功"), std::string::npos);
}

TEST(GeneratorServer, BadRequestsAreRefusedBeforeAnyStep)
{
    TempDir outside;
    TempDir root;
    fs::create_directories(root / "ws");
    stageTools(root / "ws/a/tools", true);
    fs::create_symlink(outside.path(), root / "ws/out");
    const std::string rootPath = root / "ws";
    Service svc({"--port=0", "--workspace-root=" + rootPath, "--tools-dir=" + root / "ws/a/tools",
                 "--body-limit=150000"});
    ASSERT_GT(svc.port(), 0) << svc.err();
    auto c = svc.client();
    const std::string ok = "p";
    struct Case {
        std::string body;
        int status;
    } cases[] = {
        {"not json", 400},
        {"[1, 2]", 400},
        {"{\"language\": \"cpp\", \"modelName\": \"M\", \"xmlContent\": \"x\"}", 400},
        {"{\"language\": 1, \"modelName\": \"M\", \"xmlContent\": \"x\", \"workspacePath\": \"p\"}", 400},
        {"{\"language\": \"cpp\", \"modelName\": \"M\", \"xmlContent\": null, \"workspacePath\": \"p\"}", 400},
        {body("Python", "M", "x", ok), 400},
        {body("java", "M", "x", ok), 400},
        {body("cpp", "", "x", ok), 400},
        {body("cpp", ".", "x", ok), 400},
        {body("cpp", "..", "x", ok), 400},
        {body("cpp", "a/b", "x", ok), 400},
        {body("cpp", "a\\b", "x", ok), 400},
        {body("cpp", std::string("a\0b", 3), "x", ok), 400},
        {body("cpp", "a\x01" "b", "x", ok), 400},
        {body("cpp", std::string(256, 'm'), "x", ok), 400},
        {body("cpp", "M", "x", std::string("p\0/../../x", 10)), 400},
        {body("cpp", "M", "x", "../x"), 403},
        {body("cpp", "M", "x", rootPath + "2"), 403},
        {body("cpp", "M", "x", "out"), 403},
        {body("cpp", "M", "x", "/"), 403},
        {body("cpp", "a", "x", "."), 403},
        {body("cpp", "tools", "x", "a"), 403},
        {body("cpp", "x", "x", "a/tools"), 403},
        {body("cpp", "M", std::string(200000, 'x'), ok), 413},
        {std::string(100000, '['), 400},
        {std::string(60000, '[') + std::string(60000, ']'), 400},
    };
    for (const auto& k : cases) {
        auto r = c.Post("/api/generate", k.body, "application/json");
        expectCors(r, k.body.substr(0, 60));
        EXPECT_EQ(r->status, k.status) << k.body.substr(0, 60);
        EXPECT_EQ(r->body.rfind("{\"error\": \"", 0), 0u) << r->body;
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
    }
    // Nothing was made anywhere: no model folder, no tool run.
    std::vector<std::string> made;
    for (const auto& e : fs::recursive_directory_iterator(rootPath)) made.push_back(e.path().string());
    std::sort(made.begin(), made.end());
    for (const auto& p : made) {
        EXPECT_EQ(p.find(".args"), std::string::npos) << p;
        EXPECT_TRUE(p.rfind(root / "ws/a", 0) == 0 || p == root / "ws/out") << p;
    }
    EXPECT_TRUE(emptyFolder(outside.path()));
}

TEST(GeneratorServer, FailedStepsAnswerErrors)
{
    const long kStall = long(omktest::kStallLimit.count());
    TempDir root;
    putFile(root / "blocker", "file in the way");
    fs::create_directories(root / "w/M/Model.xml");
    stageTools(root / "nosdk", false);
    struct Case {
        std::vector<std::string> settings;
        std::vector<std::string> env;
        std::string request;
        int status;
        const char* step;
        long maxMs;
    } cases[] = {
        {{}, {"CODEGEN_STUB_EXIT=3"}, body("cpp", "M", "x", "e"), 502, "SolutionMaker exit status 3", kStall},
        // Before the tool's own end, 30 s on.
        {{"--tool-timeout=1"}, {"CODEGEN_STUB_SLEEP=30"}, body("python", "M", "x", "t"), 504,
         "SolutionMaker timed out", 30000},
        {{}, {}, body("cpp", "M", "x", "blocker"), 500, "cannot create the model folder", kStall},
        {{}, {}, body("cpp", "M", "x", "w"), 500, "cannot write Model.xml", kStall},
        {{"--tools-dir=" + root / "nosdk"}, {}, body("cpp", "M", "x", "s"), 500, "cannot copy the sdk", kStall},
    };
    for (const auto& k : cases) {
        std::vector<std::string> settings = {"--port=0", "--workspace-root=" + root.path()};
        settings.insert(settings.end(), k.settings.begin(), k.settings.end());
        Service svc(settings, k.env);
        ASSERT_GT(svc.port(), 0) << svc.err();
        const auto start = Clock::now();
        auto r = svc.client().Post("/api/generate", k.request, "application/json");
        const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
        expectCors(r, k.step);
        EXPECT_EQ(r->status, k.status) << r->body;
        EXPECT_NE(r->body.find(k.step), std::string::npos) << r->body;
        EXPECT_LT(took, k.maxMs) << k.step;
    }
    // A failed step ends the request: no FacadeMaker after a failing SolutionMaker.
    EXPECT_FALSE(fs::exists(root / "t/M/FacadeMaker.args"));
    EXPECT_FALSE(fs::exists(root / "e/M/include"));
    EXPECT_FALSE(fs::exists(root / "w/M/SolutionMaker.args"));
}

// The folders a failed request made go again: a workspace path 2,100
// folders deep (past what the tools can open), a new workspace folder
// whose tool fails; folders that were there before stay, also the model
// folder of an earlier request.
TEST(GeneratorServer, FailedRequestTakesAwayTheFoldersItMade)
{
    TempDir root;
    fs::create_directories(root / "old/M");
    putFile(root / "old/M/keep.txt", "from before");
    fs::create_directories(root / "kept");
    std::string deep;
    for (int i = 0; i < 2100; ++i) deep += i == 0 ? "d" : "/d";
    struct Case {
        const char* what;
        std::vector<std::string> env;
        std::string workspace;
    } cases[] = {
        {"2,100 folders deep", {}, deep},
        {"a new folder under one that was there", {"CODEGEN_STUB_EXIT=3"}, "kept/new/deeper"},
        {"the model folder of an earlier request", {"CODEGEN_STUB_EXIT=3"}, "old"},
    };
    for (const auto& k : cases) {
        Service svc({"--port=0", "--workspace-root=" + root.path()}, k.env);
        ASSERT_GT(svc.port(), 0) << svc.err();
        auto r = svc.client().Post("/api/generate", body("cpp", "M", "<x/>", k.workspace), "application/json");
        ASSERT_TRUE(r) << k.what;
        EXPECT_GE(r->status, 500) << k.what << r->body;
        // What the request wrote into the folder that was there stays with it.
        std::vector<std::string> top;
        for (const auto& e : fs::directory_iterator(root.path())) top.push_back(e.path().filename().string());
        std::sort(top.begin(), top.end());
        EXPECT_EQ(top, std::vector<std::string>({"kept", "old"})) << k.what;
        EXPECT_TRUE(fs::is_empty(root / "kept")) << k.what;
        EXPECT_EQ("from before", readFile(root / "old/M/keep.txt")) << k.what;
    }
}

namespace {

// Live tool processes working on this model under this workspace root.
int toolsRunningFor(const std::string& root, const std::string& model)
{
    const std::string object = "--object=" + model + '\0';
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        // Read directly: a process may vanish mid-read.
        const int fd = ::open((e.path().string() + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        std::string cmd;
        char buf[4096];
        ssize_t got;
        while ((got = ::read(fd, buf, sizeof(buf))) > 0) cmd.append(buf, (size_t)got);
        ::close(fd);
        // The stand-in tools are Python scripts: the interpreter is the tool,
        // not the launcher shims a Python installation may run on the way.
        const std::string exe = cmd.substr(0, cmd.find('\0'));
        if (fs::path(exe).filename().string().rfind("python", 0) != 0) continue;
        if (cmd.find(root) != std::string::npos && cmd.find(object) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace

TEST(GeneratorServer, OneModelRunsInTurnOthersOverlap)
{
    TempDir root;
    Service svc({"--port=0", "--workspace-root=" + root.path()}, {"CODEGEN_STUB_SLEEP=2"});
    ASSERT_GT(svc.port(), 0) << svc.err();
    // Runs two requests at once; tells whether tools of both were ever seen
    // running at the same moment, and how long the pair took.
    auto runTwo = [&](const std::string& first, const std::string& second, long* ms) {
        const auto start = Clock::now();
        auto post = [&](const std::string& model) {
            auto c = svc.client();
            auto r = c.Post("/api/generate", body("cpp", model, "x", "p"), "application/json");
            return r && r->status == 200;
        };
        auto a = std::async(std::launch::async, post, first);
        auto b = std::async(std::launch::async, post, second);
        bool together = false;
        while (a.wait_for(milliseconds(10)) != std::future_status::ready ||
               b.wait_for(milliseconds(10)) != std::future_status::ready) {
            if (!together) {
                together = first == second ? toolsRunningFor(root.path(), first) >= 2
                                           : toolsRunningFor(root.path(), first) >= 1 &&
                                                 toolsRunningFor(root.path(), second) >= 1;
            }
        }
        EXPECT_TRUE(a.get());
        EXPECT_TRUE(b.get());
        *ms = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
        return together;
    };
    long ms = 0;
    EXPECT_FALSE(runTwo("Same", "Same", &ms));
    EXPECT_GE(ms, 4000);
    EXPECT_TRUE(runTwo("One", "Other", &ms));
}

TEST(GeneratorServer, TakenPortEndsTheProgram)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(s, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    TempDir root;
    Service svc({"--port=" + std::to_string(ntohs(addr.sin_port)), "--workspace-root=" + root.path()});
    ::close(s);
    EXPECT_EQ(svc.port(), -1);
    EXPECT_EQ(svc.exitCode(), 1);
    EXPECT_NE(svc.err().find("cannot listen on 127.0.0.1:"), std::string::npos);
    EXPECT_EQ(svc.out().find("HTTP server started"), std::string::npos);
}

namespace {

// A raw connection to the service, for what an HTTP client would not send.
class RawConnection {
public:
    explicit RawConnection(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawConnection()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    bool closed() const { return m_closed; }
    const std::string& received() const { return m_received; }

    bool send(const std::string& bytes)
    {
        std::size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += std::size_t(n);
        }
        return true;
    }
    void halfClose() { ::shutdown(m_fd, SHUT_WR); }

    // Takes what has arrived, waiting at most `ms`; notes the end.
    void take(int ms)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (m_closed || ::poll(&p, 1, ms) <= 0) return;
        char buf[65536];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0)
            m_received.append(buf, std::size_t(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            m_closed = true;
    }
    // Reads until the service closes the connection or `ms` pass.
    const std::string& readToEnd(long ms)
    {
        const auto deadline = Clock::now() + milliseconds(ms);
        while (!m_closed && Clock::now() < deadline) take(100);
        return m_received;
    }

private:
    int m_fd = -1;
    bool m_closed = false;
    std::string m_received;
};

struct RawAnswer {
    int status = 0;
    std::string head, body;
};

RawAnswer parseAnswer(const std::string& text)
{
    RawAnswer a;
    const auto end = text.find("\r\n\r\n");
    if (text.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return a;
    a.status = std::atoi(text.c_str() + 9);
    a.head = text.substr(0, end + 2);
    a.body = text.substr(end + 4);
    return a;
}

void expectJsonError(const RawAnswer& a, int status, const std::string& what)
{
    EXPECT_EQ(a.status, status) << what;
    EXPECT_NE(a.head.find("\r\nContent-Type: application/json\r\n"), std::string::npos) << what << "\n" << a.head;
    EXPECT_NE(a.head.find("\r\nAccess-Control-Allow-Origin: *\r\n"), std::string::npos) << what << "\n" << a.head;
    EXPECT_EQ(a.body.rfind("{\"error\": \"", 0), 0u) << what << ": " << a.body;
    EXPECT_EQ(a.body.size() > 2 ? a.body.substr(a.body.size() - 2) : a.body, "\"}") << what;
}

// Stand-ins that write nothing: what lands in the workspace is the service's.
void stageQuietTools(const std::string& dir)
{
    fs::create_directories(dir);
    for (const char* name : {"SolutionMaker", "FacadeMaker"}) {
        putFile(dir + "/" + name, "#!/bin/sh\nexit 0\n");
        fs::permissions(dir + "/" + name, fs::perms::owner_all);
    }
    fs::copy(tool("sdk"), dir + "/sdk", fs::copy_options::recursive);
}

std::vector<std::string> entriesBelow(const std::string& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path().string());
    return out;
}

std::size_t countOf(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(GeneratorServer, EveryErrorAnswerIsJson)
{
    TempDir root;
    Service svc({"--port=0", "--workspace-root=" + root.path(), "--body-limit=1000"});
    ASSERT_GT(svc.port(), 0) << svc.err();
    auto chunked = [](std::size_t size) {
        std::string s;
        for (std::size_t left = size; left > 0;) {
            const std::size_t n = std::min<std::size_t>(left, 100);
            char len[16];
            std::snprintf(len, sizeof len, "%zx\r\n", n);
            s += len + std::string(n, 'x') + "\r\n";
            left -= n;
        }
        return s + "0\r\n\r\n";
    };
    std::string manyHeaders;
    for (int i = 0; i < 10000; ++i) manyHeaders += "X-" + std::to_string(i) + ": v\r\n";
    const std::string post = "POST /api/generate HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
        bool halfClose;  // false: the answer must come without the end of the request stream
    } cases[] = {
        {"empty body without a length", post + "\r\n", 400, false},
        {"empty body of length 0", post + "Content-Length: 0\r\n\r\n", 400, false},
        {"unknown path", "GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404, false},
        {"unknown method on a route", "DELETE /api/generate HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404,
         false},
        {"post to an unknown path", "POST /api/other HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404, false},
        {"bad request line", "BREW /pot HTTP/1.1\r\n\r\n", 400, true},
        {"long header line", "GET /api/health HTTP/1.1\r\nX: " + std::string(70000, 'a') + "\r\n\r\n", 431, true},
        {"many headers", "GET /api/health HTTP/1.1\r\n" + manyHeaders + "\r\n", 431, true},
        {"declared body over the limit", post + "Content-Length: 5000\r\n\r\n" + std::string(5000, 'x'), 413, true},
        {"chunked body over the limit", post + "Transfer-Encoding: chunked\r\n\r\n" + chunked(1500), 413, true},
        {"chunked body far over the limit", post + "Transfer-Encoding: chunked\r\n\r\n" + chunked(50000), 413, true},
    };
    for (const auto& k : cases) {
        RawConnection c(svc.port());
        ASSERT_TRUE(c.connected());
        c.send(k.request);
        if (k.halfClose) c.halfClose();
        const auto start = Clock::now();
        expectJsonError(parseAnswer(c.readToEnd(int(omktest::kStallLimit.count()))), k.status, k.what);
        // Before the read time-out of 10 s would have ended it.
        EXPECT_LT(std::chrono::duration_cast<milliseconds>(Clock::now() - start).count(), kReadTimeoutMs) << k.what;
    }
    EXPECT_TRUE(emptyFolder(root.path()));
}

// A request line longer than the library takes (8 KiB) is answered 414 as
// soon as that much of it came, JSON with the CORS headers, whatever the rest
// of the request does: the client here never ends its line nor closes.
TEST(GeneratorServer, OverLongRequestLinesGet414AtOnce)
{
    TempDir root;
    Service svc({"--port=0", "--workspace-root=" + root.path()});
    ASSERT_GT(svc.port(), 0) << svc.err();
    for (std::size_t length : {std::size_t(9000), std::size_t(16 * 1024), std::size_t(64 * 1024),
                               std::size_t(1024 * 1024)}) {
        const std::string what = std::to_string(length) + " bytes";
        RawConnection c(svc.port());
        ASSERT_TRUE(c.connected()) << what;
        const auto start = Clock::now();
        // Sent by a thread of its own: the service stops reading the line.
        std::thread sender([&] { c.send("GET /api/health?" + std::string(length, 'a')); });
        const auto deadline = start + omktest::kStallLimit;
        while (c.received().find("\r\n\r\n") == std::string::npos && Clock::now() < deadline) c.take(50);
        const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
        const std::string answer = c.readToEnd(int(omktest::kStallLimit.count()));
        ::shutdown(c.fd(), SHUT_RDWR);
        sender.join();
        const RawAnswer a = parseAnswer(answer);
        expectJsonError(a, 414, what);
        EXPECT_NE(a.head.find("\r\nAccess-Control-Allow-Origin: *\r\n"), std::string::npos) << what << a.head;
        EXPECT_NE(answer.find("the request line is too long"), std::string::npos) << what << answer;
        // Once that much came, not when the read time-out (10 s) ends the line.
        EXPECT_LT(took, kReadTimeoutMs) << what;
    }
    // A line the library takes is still served.
    RawConnection ok(svc.port());
    ASSERT_TRUE(ok.connected());
    ok.send("GET /api/health?" + std::string(8000, 'a') + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(200, parseAnswer(ok.readToEnd(8000)).status);
}

TEST(GeneratorServer, SymbolicLinksInTheWorkspaceAreRefused)
{
    TempDir outside;
    putFile(outside / "victim.txt", "keep me");
    fs::create_directories(outside / "folder");
    TempDir root;
    fs::create_directories(root / "planted/Demo");
    fs::create_symlink(outside / "victim.txt", root / "planted/Demo/Model.xml");
    fs::create_directories(root / "planted2/Demo");
    fs::create_symlink(outside / "folder", root / "planted2/Demo/include");
    fs::create_directories(root / "ws");
    fs::create_symlink(outside / "folder", root / "ws/link");
    fs::create_directories(root / "ws/real");
    fs::create_symlink(root / "ws/real", root / "ws/inner");
    fs::create_symlink(outside / "folder", root / "ws/Demo");
    Service svc({"--port=0", "--workspace-root=" + root.path()});
    ASSERT_GT(svc.port(), 0) << svc.err();
    auto c = svc.client();
    struct Case {
        std::string workspace;
        std::string message;
    } cases[] = {
        {"planted", "modelName: \\\"planted/Demo/Model.xml\\\" is a symbolic link"},
        {"planted2", "modelName: \\\"planted2/Demo/include\\\" is a symbolic link"},
        {"ws/link", "workspacePath: \\\"ws/link\\\" is a symbolic link"},
        {"ws/link/deeper", "workspacePath: \\\"ws/link\\\" is a symbolic link"},
        {root / "ws/link", "workspacePath: \\\"ws/link\\\" is a symbolic link"},
        {"ws/inner", "workspacePath: \\\"ws/inner\\\" is a symbolic link"},
        {"ws", "modelName: \\\"ws/Demo\\\" is a symbolic link"},
    };
    for (const auto& k : cases) {
        auto r = c.Post("/api/generate", body("cpp", "Demo", "<hostile/>", k.workspace), "application/json");
        expectCors(r, k.workspace);
        EXPECT_EQ(r->status, 403) << k.workspace;
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
        EXPECT_EQ(r->body, "{\"error\": \"" + k.message + "\"}") << k.workspace;
    }
    EXPECT_EQ(readFile(outside / "victim.txt"), "keep me");
    EXPECT_EQ(entriesBelow(outside.path()).size(), 2u);
    EXPECT_TRUE(emptyFolder(root / "ws/real"));
    // The same names work once the links are gone.
    fs::remove(root / "planted/Demo/Model.xml");
    auto r = c.Post("/api/generate", body("cpp", "Demo", "<ok/>", "planted"), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(readFile(root / "planted/Demo/Model.xml"), "<ok/>");
}

TEST(GeneratorServer, RacedSymbolicLinkNeverLeadsOutside)
{
    TempDir outside;
    TempDir root;
    TempDir tools;
    stageQuietTools(tools / "t");
    // Each folder of the path in turn is exchanged with a link to outside.
    const std::vector<std::string> swapped = {root / "race", root / "race/Demo", root / "race/Demo/include"};
    fs::create_directories(root / "race/Demo/include");
    for (const auto& f : swapped) fs::create_symlink(outside.path(), f + ".link");
    {
        // The exchange must work on this file system.
        const std::string probe = swapped[0];
        ASSERT_EQ(::renameat2(AT_FDCWD, probe.c_str(), AT_FDCWD, (probe + ".link").c_str(), RENAME_EXCHANGE), 0)
            << std::strerror(errno);
        ASSERT_EQ(::renameat2(AT_FDCWD, probe.c_str(), AT_FDCWD, (probe + ".link").c_str(), RENAME_EXCHANGE), 0);
    }
    Service svc({"--port=0", "--workspace-root=" + root.path(), "--tools-dir=" + tools / "t"});
    ASSERT_GT(svc.port(), 0) << svc.err();

    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        const auto until = Clock::now() + milliseconds(2000);
        while (Clock::now() < until) {
            for (const auto& f : swapped) {
                const std::string link = f + ".link";
                if (::renameat2(AT_FDCWD, f.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0) continue;
                ::renameat2(AT_FDCWD, f.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
                ++swaps;
            }
        }
        stop = true;
    });
    std::map<int, int> statuses;
    std::mutex statusMutex;
    auto client = [&] {
        auto c = svc.client();
        while (!stop) {
            auto r = c.Post("/api/generate", body("cpp", "Demo", "<raced/>", "race"), "application/json");
            std::lock_guard<std::mutex> lock(statusMutex);
            ++statuses[r ? r->status : -1];
            if (r && r->status != 200) {
                EXPECT_EQ(r->body.rfind("{\"error\": \"", 0), 0u) << r->body;
            }
        }
    };
    std::thread a(client), b(client);
    a.join();
    b.join();
    swapper.join();
    EXPECT_GT(swaps.load(), 0);
    int answered = 0;
    for (const auto& s : statuses) {
        EXPECT_TRUE(s.first == 200 || s.first == 403) << s.first << " x" << s.second;
        answered += s.second;
    }
    EXPECT_GT(answered, 0);
    EXPECT_TRUE(entriesBelow(outside.path()).empty());
    EXPECT_EQ(readFile(root / "race/Demo/Model.xml").substr(0, 8), statuses[200] ? "<raced/>" : "");
}

TEST(GeneratorServer, TricklingConnectionsLeaveHealthAnswering)
{
    TempDir root;
    Service svc({"--port=0", "--workspace-root=" + root.path()});
    ASSERT_GT(svc.port(), 0) << svc.err();
    const int kTricklers = 200;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kTricklers; ++i) {
        slow.emplace_back(new RawConnection(svc.port()));
        ASSERT_TRUE(slow.back()->connected()) << i;
        slow.back()->send("GET /api/health HTTP/1.1\r\nX-Slow: ");
    }
    // A byte per connection each second, until the service ends them all.
    auto c = svc.client();
    int checks = 0;
    long worstMs = 0;
    const auto deadline = Clock::now() + milliseconds(40000);
    auto nextByte = Clock::now();
    for (;;) {
        int open = 0;
        for (auto& s : slow) {
            s->take(0);
            if (!s->closed()) ++open;
        }
        if (open == 0 || Clock::now() > deadline) break;
        if (Clock::now() >= nextByte) {
            for (auto& s : slow)
                if (!s->closed()) s->send("a");
            nextByte += milliseconds(1000);
        }
        const auto start = Clock::now();
        auto r = c.Get("/api/health");
        const long ms = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
        worstMs = std::max(worstMs, ms);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        ++checks;
        // Paced by the tricklers: the next answer or a fifth of a second.
        std::vector<pollfd> fds;
        for (auto& s : slow)
            if (!s->closed()) fds.push_back(pollfd{s->fd(), POLLIN, 0});
        ::poll(fds.data(), fds.size(), 200);
    }
    // A health request that waited behind the tricklers would wait until the
    // service drops them, 10 s after they began: none would be answered
    // while they trickle, and the first would take those 10 s.
    EXPECT_LT(worstMs, kReadTimeoutMs);
    EXPECT_GE(checks, 5);
    for (auto& s : slow) {
        ASSERT_TRUE(s->closed());
        expectJsonError(parseAnswer(s->received()), 408, "trickler");
    }
    EXPECT_EQ(countOf(svc.err(), ": the request did not arrive within 10 s\n"), std::size_t(kTricklers)) << svc.err();
    auto r = c.Post("/api/generate", body("cpp", "After", "<x/>", "p"), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(r->body, kSuccess);
}

TEST(GeneratorServer, ConnectionsOverTheCapAreAnswered503)
{
    TempDir root;
    Service svc({"--port=0", "--workspace-root=" + root.path(), "--workers=2", "--max-connections=3",
                 "--read-timeout=3"});
    ASSERT_GT(svc.port(), 0) << svc.err();
    // Two served and one waiting for a worker, all silent.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 3; ++i) idle.emplace_back(new RawConnection(svc.port()));
    // A burst well past the cap: each one is answered, none left in the handshake.
    std::vector<std::unique_ptr<RawConnection>> over;
    for (int i = 0; i < 30; ++i) {
        over.emplace_back(new RawConnection(svc.port()));
        ASSERT_TRUE(over.back()->connected());
        over.back()->send("GET /api/health HTTP/1.1\r\nHost: x\r\n\r\n");
    }
    for (auto& c : over) {
        const RawAnswer a = parseAnswer(c->readToEnd(10000));
        expectJsonError(a, 503, "over the cap");
        EXPECT_EQ(a.body, "{\"error\": \"too many connections\"}");
        EXPECT_TRUE(c->closed());
    }
    // Once the silent ones time out, there is room again.
    auto c = svc.client();
    const auto deadline = Clock::now() + milliseconds(30000);
    int status = 0;
    while (Clock::now() < deadline) {
        auto r = c.Get("/api/health");
        status = r ? r->status : -1;
        if (status == 200) break;
        pollfd p{idle.front()->fd(), POLLIN, 0};
        ::poll(&p, 1, 100);
    }
    EXPECT_EQ(status, 200);
    for (auto& s : idle) {
        s->readToEnd(20000);
        EXPECT_TRUE(s->closed());
    }
    EXPECT_EQ(countOf(svc.err(), ": the request did not arrive within 3 s\n"), 3u) << svc.err();
}

TEST(GeneratorServer, BadConnectionSettingsStopTheProgram)
{
    TempDir root;
    struct Case {
        const char* setting;
        const char* problem;
    } cases[] = {
        {"--workers=0", "bad worker count 0"},
        {"--workers=many", "bad worker count many"},
        {"--max-connections=0", "bad connection cap 0"},
        {"--read-timeout=0", "bad read time-out 0"},
        {"--write-timeout=3601", "bad write time-out 3601"},
    };
    for (const auto& k : cases) {
        Service svc({"--port=0", "--workspace-root=" + root.path(), k.setting});
        EXPECT_EQ(svc.exitCode(), 2) << k.setting;
        EXPECT_NE(svc.err().find(std::string("codegen_service: ") + k.problem + "\n"), std::string::npos)
            << svc.err();
    }
}
