#pragma once
// A generation request: its JSON body read into four texts, and the checks
// that run before any folder is made or any tool runs.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

struct ServiceSettings {
    std::string address = "127.0.0.1";
    int port = 8080;  // 0 takes a free port
    std::string workspaceRoot;
    std::string toolsDir;  // SolutionMaker, FacadeMaker and "sdk"
    std::vector<std::string> languages{"cpp", "c", "python", "matlab"};
    std::size_t bodyLimit = 16u << 20;
    std::chrono::milliseconds toolTimeout{300 * 1000};
    std::string allowedOrigin = "*";
    // Connections served at once, each on a worker thread of its own (started
    // when needed); one accepted beyond `maxConnections` (served and waiting
    // for a worker together) is answered 503.
    std::size_t workers = 256;
    std::size_t maxConnections = 512;
    // For the head and body of each request together, and for each answer.
    std::chrono::milliseconds readTimeout{10 * 1000};
    std::chrono::milliseconds writeTimeout{10 * 1000};
};

struct GenerateRequest {
    std::string language;
    std::string modelName;
    std::string xmlContent;
    std::string workspacePath;
};

struct RequestError {
    int status = 0;
    std::string message;
};

// Parses the UTF-8 body (iteratively, so nesting depth costs no stack), then
// converts each member to the locale's character set. False with `error`
// when the body is not an object holding the four members as strings.
bool parseGenerateRequest(const std::string& body, GenerateRequest& request, RequestError& error);

// Checks language and model name and forms the model folder, which must lie
// inside the workspace root and apart from the tools folder by its text (the
// root and the tools folder are canonical paths); symbolic links on the way
// are refused when the folder is opened.
bool resolveModelFolder(const GenerateRequest& request, const ServiceSettings& settings, std::string& modelFolder,
                        RequestError& error);

// {"error": "<text>"} with the text escaped for JSON.
std::string errorBody(const std::string& message);
