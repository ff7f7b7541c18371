#include "GenerateRequest.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#ifdef _WIN32
#include <windows.h>
#endif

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

#ifdef _WIN32
// Names Windows reads as something else than the folder they spell: streams
// ("a:b"), wildcards, devices, and names it trims ("tools." is "tools").
bool windowsName(const std::string& name)
{
    if (name.empty()) return true;
    if (name.find_first_of("<>:\"|?*") != std::string::npos) return false;
    if (name.back() == '.' || name.back() == ' ') return false;
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = char(std::toupper(static_cast<unsigned char>(c)));
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* d : devices)
        if (stem == d) return false;
    return !((stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
              std::isdigit(static_cast<unsigned char>(stem[3]))));
}

// The file system compares names without letter case.
bool sameName(const fs::path& a, const fs::path& b)
{
    const std::wstring x = a.native(), y = b.native();
    return CompareStringOrdinal(x.data(), int(x.size()), y.data(), int(y.size()), TRUE) == CSTR_EQUAL;
}
#else
bool windowsName(const std::string&) { return true; }
bool sameName(const fs::path& a, const fs::path& b) { return a == b; }
#endif

bool validModelName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return windowsName(name);
}

// `inner` lies in `outer` (or is it), by whole path components.
bool within(const fs::path& inner, const fs::path& outer)
{
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) break;  // trailing separator
        if (i == inner.end() || !sameName(*i, *o)) return false;
    }
    return true;
}

// The part of `folder` below `root` (which it lies in), by whole components.
fs::path below(const fs::path& folder, const fs::path& root)
{
    auto f = folder.begin();
    for (auto r = root.begin(); r != root.end() && f != folder.end(); ++r, ++f)
        if (r->empty() && std::next(r) == root.end()) break;  // trailing separator
    fs::path rest;
    for (; f != folder.end(); ++f) rest /= *f;
    return rest;
}

// Every component is one Windows takes as it is spelt.
bool plainComponents(const fs::path& relative)
{
    for (const auto& c : relative)
        if (!windowsName(pathText(c))) return false;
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
    const fs::path root = nativePath(settings.workspaceRoot).lexically_normal();
    fs::path workspace = nativePath(request.workspacePath);
    if (workspace.is_relative()) workspace = root / workspace;
    const fs::path spelt = (workspace / request.modelName).lexically_normal();
    if (within(root, spelt) || !within(spelt, root))
        return fail(error, 403, "workspacePath lies outside the workspace root");
    // From the root on as the root is spelt (Windows compares without letter case).
    const fs::path relative = below(spelt, root);
    if (!plainComponents(relative)) return fail(error, 400, "invalid workspacePath");
    const fs::path folder = root / relative;
    const fs::path tools = nativePath(settings.toolsDir).lexically_normal();
    if (within(folder, tools) || within(tools, folder))
        return fail(error, 403, "the model folder overlaps the tools folder");
    modelFolder = pathText(folder);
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
