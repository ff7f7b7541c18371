// Untrusted request bodies through the generation request's parser and
// checks: nothing may crash or recurse per nesting level, and a request that
// passes names a folder inside the workspace root, apart from the tools.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "GenerateRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    static const ServiceSettings settings = [] {
        ServiceSettings s;
        s.workspaceRoot = "/nonexistent-codegen-root/ws";
        s.toolsDir = "/nonexistent-codegen-root/ws/tools";
        return s;
    }();
    const std::string body(reinterpret_cast<const char*>(data), size);
    GenerateRequest request;
    RequestError error;
    if (!parseGenerateRequest(body, request, error)) {
        if (error.status != 400 || errorBody(error.message).rfind("{\"error\": \"", 0) != 0) std::abort();
        return 0;
    }
    std::string folder;
    if (!resolveModelFolder(request, settings, folder, error)) return 0;
    const std::string root = settings.workspaceRoot + "/";
    const std::string tools = settings.toolsDir;
    if (folder.compare(0, root.size(), root) != 0) std::abort();
    if (folder == tools || folder.compare(0, tools.size() + 1, tools + "/") == 0) std::abort();
    if (tools.compare(0, folder.size() + 1, folder + "/") == 0) std::abort();
    return 0;
}
