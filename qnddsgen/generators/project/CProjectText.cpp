#include "CProjectText.h"

#include <map>
#include <vector>

#include "CProjectIds.h"

namespace {

// An element with attributes kept in name order, as the file lists them.
struct Element
{
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<Element> children;

    Element& add(Element e)
    {
        children.push_back(std::move(e));
        return children.back();
    }
};

Element el(const std::string& name, std::map<std::string, std::string> attributes = {})
{
    return Element{name, std::move(attributes), {}};
}

std::string escaped(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

void render(const Element& e, int depth, std::string& out, bool indent = true)
{
    if (indent)
        out += std::string(static_cast<std::size_t>(depth), '\t');
    out += "<" + e.name;
    for (auto& a : e.attributes)
        out += " " + a.first + "=\"" + escaped(a.second) + "\"";
    if (e.children.empty()) {
        out += "/>\n";
        return;
    }
    out += ">\n";
    for (auto& c : e.children)
        render(c, depth + 1, out);
    out += std::string(static_cast<std::size_t>(depth), '\t') + "</" + e.name + ">\n";
}

class Builder
{
public:
    Builder(const std::string& n, bool cpp) : m_n(n), m_cpp(cpp) {}

    std::string text();

private:
    std::string num(const std::string& key) const { return cprojectId(m_cpp, key); }
    // superClass + "." + the element's number.
    Element withClass(const std::string& name, const std::string& superClass, const std::string& key,
                      std::map<std::string, std::string> attributes = {})
    {
        attributes["id"] = superClass + "." + num(key);
        attributes["superClass"] = superClass;
        return el(name, std::move(attributes));
    }
    Element option(const std::string& key, const std::string& name, const std::string& superClass,
                   const std::string& valueAttribute, const std::string& value)
    {
        return withClass("option", superClass, key, {{"name", name}, {valueAttribute, value}, {"valueType", "enumerated"}});
    }
    Element listOption(const std::string& key, const std::string& name, const std::string& superClass,
                       const std::string& valueType, const std::vector<std::string>& values)
    {
        Element o = withClass("option", superClass, key, {{"name", name}, {"valueType", valueType}});
        for (auto& v : values)
            o.add(el("listOptionValue", {{"builtIn", "false"}, {"value", v}}));
        return o;
    }
    Element linkerInput(const std::string& key, const std::string& superClass)
    {
        Element i = withClass("inputType", superClass, key);
        i.add(el("additionalInput", {{"kind", "additionalinputdependency"}, {"paths", "$(USER_OBJS)"}}));
        i.add(el("additionalInput", {{"kind", "additionalinput"}, {"paths", "$(LIBS)"}}));
        return i;
    }
    Element configuration(const std::string& cfg);
    std::string configId(const std::string& cfg) const
    {
        return "cdt.managedbuild.config.gnu.exe." + lower(cfg) + "." + num(cfg + "/config");
    }
    static std::string lower(const std::string& cfg) { return cfg == "Debug" ? "debug" : "release"; }
    std::string toolId(const std::string& cfg, const std::string& tool) const
    {
        return "cdt.managedbuild.tool.gnu." + tool + ".exe." + lower(cfg) + "." + num(cfg + "/" + tool);
    }
    std::string inputId(const std::string& cfg, const std::string& tool) const
    {
        return "cdt.managedbuild.tool.gnu." + tool + ".input." + num(cfg + "/" + tool + "/input");
    }

    std::string m_n;
    bool m_cpp;
};

Element Builder::configuration(const std::string& cfg)
{
    const bool debug = cfg == "Debug";
    const std::string l = lower(cfg);
    const std::string id = configId(cfg);
    Element cc = el("cconfiguration", {{"id", id}});
    Element& settings = cc.add(el("storageModule", {{"buildSystemId", "org.eclipse.cdt.managedbuilder.core.configurationDataProvider"},
                                                    {"id", id},
                                                    {"moduleId", "org.eclipse.cdt.core.settings"},
                                                    {"name", cfg}}));
    settings.add(el("externalSettings"));
    Element& ext = settings.add(el("extensions"));
    for (const char* parser : {"org.eclipse.cdt.core.GmakeErrorParser", "org.eclipse.cdt.core.CWDLocator",
                               "org.eclipse.cdt.core.GCCErrorParser", "org.eclipse.cdt.core.GASErrorParser",
                               "org.eclipse.cdt.core.GLDErrorParser"})
        ext.add(el("extension", {{"id", parser}, {"point", "org.eclipse.cdt.core.ErrorParser"}}));
    ext.add(el("extension", {{"id", "org.eclipse.cdt.core.ELF"}, {"point", "org.eclipse.cdt.core.BinaryParser"}}));

    Element& build = cc.add(el("storageModule", {{"moduleId", "cdtBuildSystem"}, {"version", "4.0.0"}}));
    Element& conf = build.add(el(
        "configuration",
        {{"artifactName", "${ProjName}"},
         {"buildArtefactType", "org.eclipse.cdt.build.core.buildArtefactType.exe"},
         {"buildProperties", "org.eclipse.cdt.build.core.buildType=org.eclipse.cdt.build.core.buildType." + l +
                                 ",org.eclipse.cdt.build.core.buildArtefactType=org.eclipse.cdt.build.core.buildArtefactType.exe"},
         {"cleanCommand", "rm -rf"},
         {"description", ""},
         {"id", id},
         {"name", cfg},
         {"parent", "cdt.managedbuild.config.gnu.exe." + l}}));
    Element& folder = conf.add(el("folderInfo", {{"id", id + "."}, {"name", "/"}, {"resourcePath", ""}}));
    Element& chain =
        folder.add(withClass("toolChain", "cdt.managedbuild.toolchain.gnu.exe." + l, cfg + "/toolChain", {{"name", "Linux GCC"}}));
    chain.add(withClass("targetPlatform", "cdt.managedbuild.target.gnu.platform.exe." + l, cfg + "/platform",
                        {{"name", "Debug Platform"}}));
    chain.add(withClass("builder", "cdt.managedbuild.target.gnu.builder.exe." + l, cfg + "/builder",
                        {{"buildPath", "${workspace_loc:/" + m_n + "}/" + cfg},
                         {"keepEnvironmentInBuildfile", "false"},
                         {"managedBuildOn", "true"},
                         {"name", "Gnu Make Builder"}}));
    chain.add(withClass("tool", "cdt.managedbuild.tool.gnu.archiver.base", cfg + "/archiver", {{"name", "GCC Archiver"}}));

    auto tool = [&](const std::string& t, const std::string& name) {
        return withClass("tool", "cdt.managedbuild.tool.gnu." + t + ".exe." + l, cfg + "/" + t, {{"name", name}});
    };
    auto input = [&](const std::string& t) {
        return withClass("inputType", "cdt.managedbuild.tool.gnu." + t + ".input", cfg + "/" + t + "/input");
    };
    const std::string k = cfg + "/";
    // The C++ compiler.
    Element cppc = tool("cpp.compiler", "GCC C++ Compiler");
    cppc.add(option(k + "cpp.opt", "Optimization Level", "gnu.cpp.compiler.exe." + l + ".option.optimization.level", "value",
                    debug ? "gnu.cpp.compiler.optimization.level.none" : "gnu.cpp.compiler.optimization.level.most"));
    cppc.add(option(k + "cpp.debug", "Debug Level", "gnu.cpp.compiler.exe." + l + ".option.debugging.level", "value",
                    debug ? "gnu.cpp.compiler.debugging.level.max" : "gnu.cpp.compiler.debugging.level.none"));
    if (m_cpp && debug) {
        cppc.add(listOption(k + "cpp.defs", "Defined symbols (-D)", "gnu.cpp.compiler.option.preprocessor.def",
                            "definedSymbols", {"_QNDDSCPPINTERFACE"}));
        cppc.add(listOption(k + "cpp.includes", "Include paths (-I)", "gnu.cpp.compiler.option.include.paths",
                            "includePath", {"/usr/QNDDS/include/CPlusPlusInterface", "/usr/QNDDS/include/QNDDSCoreInterface"}));
        cppc.add(option(k + "cpp.std", "Language standard", "gnu.cpp.compiler.option.dialect.std", "value",
                        "gnu.cpp.compiler.dialect.default"));
    }
    if (m_cpp)
        cppc.add(input("cpp.compiler"));
    chain.add(std::move(cppc));
    // The C compiler.
    Element c = tool("c.compiler", "GCC C Compiler");
    c.add(option(k + "c.opt", "Optimization Level", "gnu.c.compiler.exe." + l + ".option.optimization.level", "defaultValue",
                 debug ? "gnu.c.optimization.level.none" : "gnu.c.optimization.level.most"));
    c.add(option(k + "c.debug", "Debug Level", "gnu.c.compiler.exe." + l + ".option.debugging.level", "value",
                 debug ? "gnu.c.debugging.level.max" : "gnu.c.debugging.level.none"));
    if (!m_cpp && debug)
        c.add(listOption(k + "c.includes", "Include paths (-I)", "gnu.c.compiler.option.include.paths", "includePath",
                         {"/usr/QNDDS/include/CInterface", "/usr/QNDDS/include/QNDDSCoreInterface"}));
    if (debug)
        c.add(option(k + "c.std", "Language standard", "gnu.c.compiler.option.dialect.std", "value",
                     m_cpp ? "gnu.c.compiler.dialect.default" : "gnu.c.compiler.dialect.c11"));
    c.add(input("c.compiler"));
    chain.add(std::move(c));
    // The linkers: the variant's own one takes the libraries and the inputs.
    Element cl = tool("c.linker", "GCC C Linker");
    Element cppl = tool("cpp.linker", "GCC C++ Linker");
    Element& own = m_cpp ? cppl : cl;
    const std::string link = m_cpp ? "gnu.cpp.link" : "gnu.c.link";
    if (debug) {
        own.add(listOption(k + "link.libs", "Libraries (-l)", link + ".option.libs", "libs",
                           m_cpp ? std::vector<std::string>{"QNDDSCppzd", "pthread"}
                                 : std::vector<std::string>{"QNDDSCzd", "pthread", "stdc++"}));
        own.add(listOption(k + "link.paths", "Library search path (-L)", link + ".option.paths", "libPaths", {"/usr/QNDDS/lib"}));
    }
    const std::string linker = m_cpp ? "cpp.linker" : "c.linker";
    own.add(linkerInput(cfg + "/" + linker + "/input", "cdt.managedbuild.tool.gnu." + linker + ".input"));
    chain.add(std::move(cl));
    chain.add(std::move(cppl));
    Element as = tool("assembler", "GCC Assembler");
    as.add(input("assembler"));
    chain.add(std::move(as));

    cc.add(el("storageModule", {{"moduleId", "org.eclipse.cdt.core.externalSettings"}}));
    return cc;
}

std::string Builder::text()
{
    Element root = el("cproject", {{"storage_type_id", "org.eclipse.cdt.core.XmlProjectDescriptionStorage"}});
    Element& settings = root.add(el("storageModule", {{"moduleId", "org.eclipse.cdt.core.settings"}}));
    settings.add(configuration("Debug"));
    settings.add(configuration("Release"));
    Element& build = root.add(el("storageModule", {{"moduleId", "cdtBuildSystem"}, {"version", "4.0.0"}}));
    build.add(el("project", {{"id", m_n + ".cdt.managedbuild.target.gnu.exe." + num("project")},
                             {"name", "Executable"},
                             {"projectType", "cdt.managedbuild.target.gnu.exe"}}));
    Element& scanner = root.add(el("storageModule", {{"moduleId", "scannerConfiguration"}}));
    const std::map<std::string, std::string> discovery = {
        {"enabled", "true"}, {"problemReportingEnabled", "true"}, {"selectedProfileId", ""}};
    scanner.add(el("autodiscovery", discovery));
    std::vector<std::string> compilers = {"c.compiler"};
    if (m_cpp)
        compilers.push_back("cpp.compiler");
    for (const std::string& t : compilers) {
        for (const char* cfg : {"Debug", "Release"}) {
            const std::string id = configId(cfg);
            Element& info = scanner.add(el(
                "scannerConfigBuildInfo", {{"instanceId", id + ";" + id + ".;" + toolId(cfg, t) + ";" + inputId(cfg, t)}}));
            info.add(el("autodiscovery", discovery));
        }
    }
    root.add(el("storageModule", {{"moduleId", "org.eclipse.cdt.core.LanguageSettingsProviders"}}));
    Element& refresh = root.add(el("storageModule", {{"moduleId", "refreshScope"}, {"versionNumber", "2"}}));
    for (const char* cfg : {"Release", "Debug"}) {
        Element& c = refresh.add(el("configuration", {{"configurationName", cfg}}));
        c.add(el("resource", {{"resourceType", "PROJECT"}, {"workspacePath", "/" + m_n}}));
    }
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<?fileVersion 4.0.0?>";
    render(root, 0, out, false);
    return out;
}

}  // namespace

std::string cprojectText(const std::string& projectName, bool cpp) { return Builder(projectName, cpp).text(); }
