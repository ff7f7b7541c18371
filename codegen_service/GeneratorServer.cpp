#include "GeneratorServer.h"

#include <boost/filesystem.hpp>

#include <iostream>
#include <vector>

#include "ProcessRunner.h"
#include "WorkspaceFiles.h"

namespace {

const char kSuccessBody[] = "{\"success\": \"code generate finished\"}";
const char kJson[] = "application/json";

void answerError(httplib::Response& res, const RequestError& error)
{
    res.status = error.status;
    res.set_content(errorBody(error.message), kJson);
}

std::string commandText(const std::string& program, const std::vector<std::string>& args)
{
    std::string s = program;
    for (const auto& a : args) s += " " + a;
    return s;
}

// Maps a tool run onto the answer: 502 for a failing tool, 504 for one that
// overran, 500 for one that could not start.
bool toolRan(const char* name, const RunOutcome& r, RequestError& error)
{
    if (r.succeeded()) return true;
    error.status = r.state == RunOutcome::TimedOut ? 504 : r.state == RunOutcome::NotStarted ? 500 : 502;
    error.message = std::string(name) + " " + describeOutcome(r);
    return false;
}

}  // namespace

GeneratorServer::GeneratorServer(const ServiceSettings& settings) : m_settings(settings) {}

GeneratorServer::~GeneratorServer() { stop(); }

bool GeneratorServer::start(int port)
{
    m_server.set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res) { return applyCors(req, res); });
    // Debian's library has no body limit of its own.
    m_server.set_payload_max_length(m_settings.bodyLimit);
    // The library's own handler would copy the exception text into a header.
    m_server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        answerError(res, RequestError{500, "internal error"});
    });
    m_server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.status == 413 && res.body.empty()) answerError(res, RequestError{413, "the body is too large"});
    });
    registerRoutes();
    if (port == 0) {
        m_port = m_server.bind_to_any_port(m_settings.address);
        if (m_port <= 0) return false;
    } else {
        if (!m_server.bind_to_port(m_settings.address, port)) return false;
        m_port = port;
    }
    std::cout << "HTTP server started on port " << m_port << std::endl;
    m_thread = std::thread([this] { listenLoop(); });
    return true;
}

void GeneratorServer::stop()
{
    m_server.stop();
    if (m_thread.joinable()) m_thread.join();
}

void GeneratorServer::registerRoutes()
{
    m_server.Post("/api/generate",
                  [this](const httplib::Request& req, httplib::Response& res) { handleGenerate(req, res); });
    m_server.Get("/api/health", [this](const httplib::Request& req, httplib::Response& res) { handleHealth(req, res); });
}

void GeneratorServer::listenLoop() { m_server.listen_after_bind(); }

httplib::Server::HandlerResponse GeneratorServer::applyCors(const httplib::Request& req, httplib::Response& res)
{
    res.set_header("Access-Control-Allow-Origin", m_settings.allowedOrigin);
    res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Content-Type, Authorization, X-Project-Id");
    if (req.method == "OPTIONS") {
        res.status = 200;
        return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
}

void GeneratorServer::handleHealth(const httplib::Request&, httplib::Response& res) { res.status = 200; }

void GeneratorServer::handleGenerate(const httplib::Request& req, httplib::Response& res)
{
    GenerateRequest request;
    RequestError error;
    std::string folder;
    if (!parseGenerateRequest(req.body, request, error) || !resolveModelFolder(request, m_settings, folder, error)) {
        answerError(res, error);
        return;
    }
    std::shared_ptr<std::mutex> lock = folderLock(folder);
    bool done;
    {
        std::lock_guard<std::mutex> guard(*lock);
        done = generate(request, folder, error);
    }
    releaseFolderLock(folder, lock);
    if (!done) {
        answerError(res, error);
        return;
    }
    res.status = 200;
    res.set_content(kSuccessBody, kJson);
}

bool GeneratorServer::generate(const GenerateRequest& request, const std::string& folder, RequestError& error)
{
    boost::system::error_code ec;
    const bool created = boost::filesystem::create_directories(folder, ec);
    if (ec) {
        std::cerr << "创建目录时发生错误: " << ec.message() << std::endl;
        error = RequestError{500, "cannot create the model folder: " + ec.message()};
        return false;
    }
    if (created) std::cout << "目录创建成功: " << folder << std::endl;

    const std::string modelFile = folder + "/Model.xml";
    if (writeFile(modelFile, request.xmlContent) != 0) {
        error = RequestError{500, "cannot write Model.xml"};
        return false;
    }

    const bool matlab = request.language == "matlab";
    const bool python = request.language == "python";
    std::vector<std::string> args = {"--input=" + modelFile, "--output=" + folder, "--object=" + request.modelName,
                                     "--solution=1"};
    if (matlab) {
        args.push_back("--mex=1");
        args.push_back("--active=1");
    } else if (python) {
        args.push_back("--active=0");
    } else {
        args.push_back("--array=1");
        args.push_back("--active=1");
    }
    args.push_back("--language=" + request.language);
    std::string output;
    const std::string tools = m_settings.toolsDir;
    if (!toolRan("SolutionMaker", runCommand(tools + "/SolutionMaker", args, output, m_settings.toolTimeout), error))
        return false;

    if (matlab || python) {
        const std::string facade = tools + "/FacadeMaker";
        const std::vector<std::string> facadeArgs = {"-i", modelFile, "-d", folder, "-l", matlab ? "mex" : "python"};
        const RunOutcome r = runCommand(facade, facadeArgs, output, m_settings.toolTimeout);
        std::cout << "Generate command:" << commandText(facade, facadeArgs) << std::endl;
        std::cout << "Result: " << output << std::endl;
        if (!toolRan("FacadeMaker", r, error)) return false;
    }

    if (copyDirectory(tools + "/sdk", folder) != 0) {
        error = RequestError{500, "cannot copy the sdk"};
        return false;
    }
    return true;
}

std::shared_ptr<std::mutex> GeneratorServer::folderLock(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(m_locksMutex);
    std::shared_ptr<std::mutex>& lock = m_folderLocks[folder];
    if (!lock) lock = std::make_shared<std::mutex>();
    return lock;
}

void GeneratorServer::releaseFolderLock(const std::string& folder, std::shared_ptr<std::mutex>& lock)
{
    std::lock_guard<std::mutex> guard(m_locksMutex);
    lock.reset();
    const auto it = m_folderLocks.find(folder);
    if (it != m_folderLocks.end() && it->second.use_count() == 1) m_folderLocks.erase(it);
}
