/*
 * Takes generation requests over HTTP and turns each into a model folder filled by external tools.
 * start() installs the hooks and routes, binds, then serves on its own thread; stop() ends the
 * serving and joins that thread. A POST passes through parsing and folder resolution, then runs
 * generate() under a lock for its folder, so requests for one folder take turns while others run
 * in parallel. Failures travel as a RequestError, whose status and text answerError() turns into
 * JSON. Error answers without a body get theirs in handleError().
 */
#include "GeneratorServer.h"

#include <filesystem>
#include <iostream>
#include <vector>

#include "ProcessRunner.h"
#include "WorkspaceFiles.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
const char kToolSuffix[] = ".exe";
const char kSeparator[] = "\\";
// Paths and request values are in the ANSI code page, the console lines (and
// the tool output) in UTF-8.
std::string consoleText(const std::string& text) { return ansiToUtf8(text); }
#else
const char kToolSuffix[] = "";
const char kSeparator[] = "/";
std::string consoleText(const std::string& text) { return text; }
#endif

const char kSuccessBody[] = "{\"success\": \"code generate finished\"}";
const char kJson[] = "application/json";

void answerError(httplib::Response& res, const RequestError& error)
{
    res.status = error.status;
    res.set_content(errorBody(error.message), kJson);
}

// For the log only: arguments are joined with spaces and without quotes, while runCommand gets
// them as a vector.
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

// Paired by index with corsValues(); the loops over both run to 3, so a new header means changing
// the names, the values and both loops.
const char* const kCorsNames[] = {"Access-Control-Allow-Origin", "Access-Control-Allow-Methods",
                                  "Access-Control-Allow-Headers"};

std::vector<std::string> corsValues(const ServiceSettings& settings)
{
    return {settings.allowedOrigin, "GET, POST, PUT, DELETE, OPTIONS", "Content-Type, Authorization, X-Project-Id"};
}

// The refusal headers and body are prepared as text here, because a connection over the cap gets
// ready-made bytes and never reaches applyCors() or handleError().
ConnectionLimits connectionLimits(const ServiceSettings& settings)
{
    ConnectionLimits limits;
    limits.workers = settings.workers;
    limits.maxConnections = settings.maxConnections;
    limits.readTimeout = settings.readTimeout;
    limits.writeTimeout = settings.writeTimeout;
    limits.bodyLimit = settings.bodyLimit;
    const std::vector<std::string> values = corsValues(settings);
    // Each header brings its own line end, for example "Access-Control-Allow-Origin: *\r\n"; the
    // server adds just one more "\r\n" after the block to end the head.
    for (int i = 0; i < 3; ++i) limits.refusalHeaders += std::string(kCorsNames[i]) + ": " + values[i] + "\r\n";
    limits.refusalBody = errorBody("too many connections");
    return limits;
}

// The text of an error answer that carries no body of its own.
std::string statusMessage(const httplib::Request& req, int status)
{
    switch (status) {
    case 400: return "bad request";
    case 404: return "no route for " + req.method + " " + req.path;
    case 408: return "the request did not arrive in time";
    case 413: return "the body is too large";
    case 414: return "the request line is too long";
    case 431: return "the request head is too large";
    case 503: return "the service is stopping";
    default: return "HTTP status " + std::to_string(status);
    }
}

// A symbolic link met on the way; the request member that led there is named.
RequestError linkRefused(const std::string& member, const std::string& entry)
{
    return RequestError{403, member + ": \"" + entry + "\" is a symbolic link"};
}

}  // namespace

GeneratorServer::GeneratorServer(const ServiceSettings& settings)
    : m_settings(settings), m_server(connectionLimits(settings))
{
}

// The thread has to be joined before the members go: it uses m_server, and destroying a joinable
// std::thread ends the process.
GeneratorServer::~GeneratorServer() { stop(); }

bool GeneratorServer::start(int port)
{
    m_server.set_pre_routing_handler(
        [this](const httplib::Request& req, httplib::Response& res) { return applyCors(req, res); });
    // The library's own handler would copy the exception text into a header.
    m_server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        answerError(res, RequestError{500, "internal error"});
    });
    m_server.set_error_handler([this](const httplib::Request& req, httplib::Response& res) { handleError(req, res); });
    registerRoutes();
    if (port == 0) {
        m_port = m_server.bind_to_any_port(m_settings.address);
        if (m_port <= 0) return false;
    } else {
        if (!m_server.bind_to_port(m_settings.address, port)) return false;
        m_port = port;
    }
    // Works on the bound socket, so it has to come after the bind.
    if (!m_server.widenBacklog()) return false;
    std::cout << "HTTP server started on port " << m_port << std::endl;
    // Started last, so that the handlers, the routes and m_port are set before the first request
    // is served.
    m_thread = std::thread([this] { listenLoop(); });
    return true;
}

void GeneratorServer::stop()
{
    // Makes listen_after_bind() return, which the join below waits for. Requests in progress are
    // finished first, so this can last as long as a running tool. Not to be called from a route
    // handler: the listening thread joins the workers, and that worker would be waiting for the
    // listening thread.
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

void GeneratorServer::setCors(httplib::Response& res) const
{
    const std::vector<std::string> values = corsValues(m_settings);
    for (int i = 0; i < 3; ++i) {
        // set_header adds to a multimap instead of replacing, and an error answer comes through
        // here twice (applyCors, then handleError); without the erase its headers would be
        // doubled.
        if (res.has_header(kCorsNames[i])) res.headers.erase(kCorsNames[i]);
        res.set_header(kCorsNames[i], values[i]);
    }
}

httplib::Server::HandlerResponse GeneratorServer::applyCors(const httplib::Request& req, httplib::Response& res)
{
    setCors(res);
    // A preflight request is answered here for whatever path it names; Handled keeps the library
    // from looking for a route and ending in 404.
    if (req.method == "OPTIONS") {
        res.status = 200;
        return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
}

// Every error answer is JSON and carries the CORS headers, also those the
// library makes before any handler runs (a bad head, a missing route).
void GeneratorServer::handleError(const httplib::Request& req, httplib::Response& res)
{
    // An empty body marks an error raised outside answerError(), such as 404 or a connection
    // fault; the message is then chosen by status. Texts already set by handleGenerate() stay as
    // they are.
    if (res.body.empty()) {
        res.headers.erase("Content-Type");
        answerError(res, RequestError{res.status, statusMessage(req, res.status)});
    }
    setCors(res);
}

void GeneratorServer::handleHealth(const httplib::Request&, httplib::Response& res) { res.status = 200; }

void GeneratorServer::handleGenerate(const httplib::Request& req, httplib::Response& res)
{
    GenerateRequest request;
    RequestError error;
    std::string folder;
    // A chunked body is read in full before its size is known.
    if (req.body.size() > m_settings.bodyLimit) {
        answerError(res, RequestError{413, "the body is too large"});
        return;
    }
    // The order matters: the folder is formed from the parsed members, and the first check to fail
    // leaves its reason in `error`.
    if (!parseGenerateRequest(req.body, request, error) || !resolveModelFolder(request, m_settings, folder, error)) {
        answerError(res, error);
        return;
    }
    std::shared_ptr<std::mutex> lock = folderLock(folder);
    bool done;
    {
        // The inner scope unlocks the mutex before releaseFolderLock(), which may destroy it;
        // destroying a locked mutex is undefined behaviour.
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

// Opens or makes the model folder, writes Model.xml, runs SolutionMaker, for matlab and python
// also FacadeMaker, and copies the sdk in last. The caller holds the folder's lock. On false,
// `error` holds the answer.
bool GeneratorServer::generate(const GenerateRequest& request, const std::string& folder, RequestError& error)
{
    // Opened from the root one component at a time, never through a link:
    // every write below lands inside the root, whatever is swapped in later.
    const fs::path relative = nativePath(folder).lexically_relative(nativePath(m_settings.workspaceRoot));
    // With root /srv/ws and folder /srv/ws/team/demo, the components become "team" and "demo" and
    // relativeText "team/demo".
    std::vector<std::string> components;
    std::string relativeText;
    for (const auto& c : relative) {
        components.push_back(pathText(c));
        relativeText += (relativeText.empty() ? "" : "/") + components.back();
    }
    OpenFolder root, model;
    bool created = false;
    std::vector<std::size_t> made;
    WriteProblem problem;
    // A request that fails takes away the folders it made (its own folder
    // let go first: a held one cannot be removed on Windows).
    struct Undo {
        // References, since root, model and made are filled only after this object is set up. It
        // is declared after them and so destroyed before them, while the root is still open for
        // the removal.
        OpenFolder& root;
        OpenFolder& model;
        const std::vector<std::string>& components;
        const std::vector<std::size_t>& made;
        bool keep = false;
        ~Undo()
        {
            if (keep || !root.valid()) return;
            model.reset();
            removeMadeFolders(root.get(), components, made);
        }
    } undo{root, model, components, made};
    if (openFolder(m_settings.workspaceRoot, root, problem) &&
        !openFolderBelow(root.get(), components, model, created, problem, &made)) {
        if (problem.kind == WriteProblem::SymbolicLink) {
            // The last component is the model name.
            const bool inModel = problem.entry == relativeText;
            // With relativeText "team/demo", a link at "team/demo" is blamed on modelName and one
            // at "team" on workspacePath.
            error = linkRefused(inModel ? "modelName" : "workspacePath", problem.entry);
            return false;
        }
    }
    if (problem.kind == WriteProblem::Failed) {
        const std::string text = systemErrorText(problem.err);
        std::cerr << "创建目录时发生错误: " << text << std::endl;
        error = RequestError{500, "cannot create the model folder: " + text};
        return false;
    }
    if (created) std::cout << "目录创建成功: " << consoleText(folder) << std::endl;
    // A write in the model folder that failed: a link met there, or `failure`.
    const auto writeFailed = [&](const char* failure) {
        // Here the entry is relative to the model folder, so relativeText is put in front to name
        // it from the root.
        error = problem.kind == WriteProblem::SymbolicLink
                    ? linkRefused("modelName", relativeText + "/" + problem.entry)
                    : RequestError{500, failure};
        return false;
    };

    const std::string modelFile = folder + kSeparator + "Model.xml";
    // Has to be in place before the tools run, as both are given its path as their input.
    if (!writeFileAt(model.get(), "Model.xml", request.xmlContent, problem)) return writeFailed("cannot write Model.xml");

    const bool matlab = request.language == "matlab";
    const bool python = request.language == "python";
    std::vector<std::string> args = {"--input=" + modelFile, "--output=" + folder, "--object=" + request.modelName,
                                     "--solution=1"};
    // c and cpp take the last branch (array=1, active=1); python gets only active=0, and matlab
    // mex=1 with active=1.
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
    const std::string solution = tools + kSeparator + "SolutionMaker" + kToolSuffix;
    if (!toolRan("SolutionMaker", runCommand(solution, args, output, m_settings.toolTimeout), error)) return false;

    if (matlab || python) {
        const std::string facade = tools + kSeparator + "FacadeMaker" + kToolSuffix;
        // FacadeMaker is told "mex" for matlab, whereas SolutionMaker gets the request's own
        // language name.
        const std::vector<std::string> facadeArgs = {"-i", modelFile, "-d", folder, "-l", matlab ? "mex" : "python"};
        const RunOutcome r = runCommand(facade, facadeArgs, output, m_settings.toolTimeout);
        // Logged before the outcome is checked, so a failed run leaves its command and output in
        // the log too.
        std::cout << "Generate command:" << consoleText(commandText(facade, facadeArgs)) << std::endl;
        std::cout << "Result: " << output << std::endl;
        if (!toolRan("FacadeMaker", r, error)) return false;
    }

    if (!copyDirectoryAt(tools + kSeparator + "sdk", model.get(), problem)) return writeFailed("cannot copy the sdk");
    // Set only once every step has succeeded; each earlier return leaves it false and lets Undo
    // clean up.
    undo.keep = true;
    return true;
}

std::shared_ptr<std::mutex> GeneratorServer::folderLock(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(m_locksMutex);
    // operator[] adds an empty pointer for a new folder, filled on the next line. The caller gets
    // a copy, which keeps the mutex alive while it waits or works.
    std::shared_ptr<std::mutex>& lock = m_folderLocks[folder];
    if (!lock) lock = std::make_shared<std::mutex>();
    return lock;
}

void GeneratorServer::releaseFolderLock(const std::string& folder, std::shared_ptr<std::mutex>& lock)
{
    std::lock_guard<std::mutex> guard(m_locksMutex);
    // Given up before the count is read, so that a count of 1 means only the map still refers to
    // the mutex. With two requests on a folder the count is 3: the first release leaves 2 and the
    // entry stays, the second leaves 1 and it is erased. m_locksMutex keeps folderLock() from
    // handing out a copy between the check and the erase.
    lock.reset();
    const auto it = m_folderLocks.find(folder);
    if (it != m_folderLocks.end() && it->second.use_count() == 1) m_folderLocks.erase(it);
}
