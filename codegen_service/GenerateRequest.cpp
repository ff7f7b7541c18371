#include "GenerateRequest.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <filesystem>

#include "WorkspaceFiles.h"

namespace fs = std::filesystem;

namespace {

const char* const kMembers[] = {"language", "modelName", "xmlContent", "workspacePath"};

bool fail(RequestError& error, int status, const std::string& message)
{
    error.status = status;
    error.message = message;
    return false;
}

bool validModelName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// `inner` lies in `outer` (or is it), by whole path components.
bool within(const fs::path& inner, const fs::path& outer)
{
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) break;  // trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

}  // namespace

bool parseGenerateRequest(const std::string& body, GenerateRequest& request, RequestError& error)
{
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    if (doc.HasParseError())
        return fail(error, 400,
                    std::string("the body is not JSON: ") + rapidjson::GetParseError_En(doc.GetParseError()));
    if (!doc.IsObject()) return fail(error, 400, "the body is not a JSON object");
    std::string* targets[] = {&request.language, &request.modelName, &request.xmlContent, &request.workspacePath};
    for (int i = 0; i < 4; ++i) {
        const auto it = doc.FindMember(kMembers[i]);
        if (it == doc.MemberEnd() || !it->value.IsString())
            return fail(error, 400, std::string("member \"") + kMembers[i] + "\" is missing or not a string");
        // Converted after parsing, so the conversion cannot change the structure.
        *targets[i] = utf8ToAnsi(std::string(it->value.GetString(), it->value.GetStringLength()));
    }
    return true;
}

bool resolveModelFolder(const GenerateRequest& request, const ServiceSettings& settings, std::string& modelFolder,
                        RequestError& error)
{
    const auto& langs = settings.languages;
    if (std::find(langs.begin(), langs.end(), request.language) == langs.end())
        return fail(error, 400, "unknown language \"" + request.language + "\"");
    if (!validModelName(request.modelName)) return fail(error, 400, "invalid modelName");
    // The system calls would see only the text before a NUL, the checks all of it.
    if (request.workspacePath.find('\0') != std::string::npos) return fail(error, 400, "invalid workspacePath");
    // Lexical only: the folder is then opened component by component with
    // symbolic links refused, so what the text names is what gets written.
    const fs::path root = fs::path(settings.workspaceRoot).lexically_normal();
    fs::path workspace(request.workspacePath);
    if (workspace.is_relative()) workspace = root / workspace;
    const fs::path folder = (workspace / request.modelName).lexically_normal();
    if (folder == root || !within(folder, root)) return fail(error, 403, "workspacePath lies outside the workspace root");
    const fs::path tools = fs::path(settings.toolsDir).lexically_normal();
    if (within(folder, tools) || within(tools, folder))
        return fail(error, 403, "the model folder overlaps the tools folder");
    modelFolder = folder.string();
    return true;
}

std::string errorBody(const std::string& message)
{
    // Laid out like the success text: one blank after the colon.
    std::string out = "{\"error\": \"";
    for (unsigned char c : sanitizeUtf8(message)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out + "\"}";
}
