// The real service program on 127.0.0.1: routes and CORS headers, the tools'
// arguments per language, refused requests, tool failures, per-model
// ordering and a taken port.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <future>
#include <thread>

#include "CodegenTestSupport.h"

using namespace cgtest;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

extern char** environ;

namespace {

const char kSuccess[] = "{\"success\": \"code generate finished\"}";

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
        {{}, {"CODEGEN_STUB_EXIT=3"}, body("cpp", "M", "x", "e"), 502, "SolutionMaker exit status 3", 20000},
        {{"--tool-timeout=1"}, {"CODEGEN_STUB_SLEEP=30"}, body("python", "M", "x", "t"), 504,
         "SolutionMaker timed out", 6000},
        {{}, {}, body("cpp", "M", "x", "blocker"), 500, "cannot create the model folder", 20000},
        {{}, {}, body("cpp", "M", "x", "w"), 500, "cannot write Model.xml", 20000},
        {{"--tools-dir=" + root / "nosdk"}, {}, body("cpp", "M", "x", "s"), 500, "cannot copy the sdk", 20000},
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
