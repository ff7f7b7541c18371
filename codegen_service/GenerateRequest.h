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

// Checks language and model name and forms the canonical model folder, which
// must lie inside the workspace root and apart from the tools folder.
bool resolveModelFolder(const GenerateRequest& request, const ServiceSettings& settings, std::string& modelFolder,
                        RequestError& error);

// {"error": "<text>"} with the text escaped for JSON.
std::string errorBody(const std::string& message);
