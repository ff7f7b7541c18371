#include "GeneratorConfig.h"

#include <atomic>

#include "Ast.h"
#include "RunFiles.h"
#include "TextUtil.h"

const std::set<std::string> projectTypes = {
    "WIN32VS2008", "WIN32VS2010", "WIN32VS2012", "WIN32VS2013", "WIN32VS2015",
    "WIN64VS2010", "WIN64VS2012", "WIN64VS2013", "WIN64VS2015",
    "WIN32VS2012XP", "WIN32VS2013XP", "WIN32VS2015XP",
    "LINUXECLIPSE", "LINUXMAKEFILE",
};

const std::map<std::string, VisualStudioVersion> visualStudioVersions = {
    {"VS2012", {"VS2012", "v110", "4.0"}},
    {"VS2013", {"VS2013", "v120", "12.0"}},
    {"VS2015", {"VS2015", "v140", "14.0"}},
};

const std::map<std::string, std::string> visualStudioPlatforms = {
    {"WIN32", "Win32"},
    {"WIN64", "x64"},
};

std::string idlNameOf(const std::string& path)
{
    if (path.empty()) {
        static std::atomic<unsigned> counter{0};
        return "qnddsgen_tmp" + std::to_string(counter++);
    }
    std::string base = baseName(path);
    return base.substr(0, base.find('.'));
}

GeneratorConfig& GeneratorConfig::instance()
{
    static GeneratorConfig config;
    return config;
}

GeneratorConfig::GeneratorConfig() : outputFiles(new OutputFileRegistry) { reset(); }

GeneratorConfig::~GeneratorConfig() = default;

void GeneratorConfig::reset()
{
    inputPath = "input.idl";
    idlName_.clear();
    inputIsIdl = 0;
    outputDir_ = ".";
    language_ = "C++";
    exampleKind_ = "normal";
    stringBound = 255;
    sequenceBound = 255;
    project_.clear();
    exampleName_.clear();
    javaPackage_.clear();
    defaultExampleTypeName.clear();
    exampleEnabled = false;
    separate = false;
    unbounded = false;
    namespaceModules = true;
    hasInterfaces_ = false;
    usesRpc_ = false;
    typeNameStyle = 0;
    outputFiles->clear();
    currentFileName.clear();
    parsedRoots.clear();
    m_ownedRoots.clear();
}

void GeneratorConfig::setInputPath(const std::string& path)
{
    inputPath = path;
    idlName_ = idlNameOf(path);
}

bool GeneratorConfig::setOutputDir(const std::string& dir)
{
    outputDir_ = dir;
    runfiles::setOutputFolder(dir);
    return isDirectory(dir) || makeDirectories(dir);
}

bool GeneratorConfig::setLanguage(const std::string& text)
{
    std::string up = toUpper(text);
    static const std::set<std::string> languages = {"C++", "C", "JAVA", "C#", "XRCE-C", "MEX"};
    if (!languages.count(up))
        return false;
    language_ = up;
    return true;
}

bool GeneratorConfig::setExampleKind(const std::string& text)
{
    std::string up = toUpper(text);
    if (up != "NORMAL" && up != "XML-EX" && up != "XML-SIM")
        return false;
    exampleKind_ = up;
    return true;
}

bool GeneratorConfig::setProject(const std::string& text)
{
    std::string up = toUpper(text);
    if (!projectTypes.count(up) || (language_ != "C" && language_ != "C++"))
        return false;
    project_ = up;
    exampleEnabled = true;
    return true;
}

void GeneratorConfig::setNamespaceModules(bool on)
{
    namespaceModules = language_ == "C" ? false : on;
}

void GeneratorConfig::setRoot(AstRoot* root)
{
    m_ownedRoots.emplace_back(root);
    parsedRoots[currentFileName] = root;
}

std::string GeneratorConfig::makeSiblingPath(const std::string& includeName, const std::string& includingPath)
{
    auto pos = includingPath.rfind('/');
    if (pos == std::string::npos)
        return includeName;
    return includingPath.substr(0, pos + 1) + includeName;
}
