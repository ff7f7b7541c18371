#include "Win32VS2008Generator.h"

#include <tinyxml.h>

#include "GeneratorConfig.h"

bool Win32VS2008Generator::addProject(const std::string& name, const std::string& guid)
{
    if (!VisualStudioGenerator::addProject(name, guid))
        return false;
    GeneratorConfig& cfg = GeneratorConfig::instance();
    const bool cpp = cfg.language() == "C++";
    const bool rpc = cfg.usesRpc();
    struct Row {
        const char* name;
        const char* cIncludes;
        const char* cDefinitions;
        const char* cLibrary;
        const char* cppDefinitions;
        const char* cppLibrary;
        const char* rpcLibrary;
    };
    const char* const cIncludes = "$(QNDDS_HOME)\\include\\CInterface;$(QNDDS_HOME)\\include\\QNDDSCoreInterface";
    const Row rows[] = {
        {"Debug", "$(QNDDS_HOME)\\include\\CInterface;$(QNDDS_HOME)\\include\\QNDDSCoreinterface", "WIN32;_DEBUG;_CONSOLE",
         "QNDDSCzd_VS2008.lib;Psapi.lib;", "WIN32;_DEBUG;_CONSOLE;_QNDDSCPPINTERFACE", "QNDDSCppzd_VS2008.lib;Psapi.lib;",
         "QNDDSRPCzd_VS2008.lib;"},
        {"Debug DLL", cIncludes, "WIN32;_DEBUG;_CONSOLE;_QNDDSDLLIMPORT", "QNDDSCd_VS2008.lib",
         "WIN32;_DEBUG;_CONSOLE;_QNDDSDLLIMPORT;_QNDDSCPPINTERFACE", "QNDDSCppd_VS2008.lib", "QNDDSRPCd_VS2008.lib;"},
        {"Release", cIncludes, "WIN32;NDEBUG;_CONSOLE", "QNDDSCz_VS2008.lib;Psapi.lib;",
         "WIN32;NDEBUG;_CONSOLE;_QNDDSCPPINTERFACE", "QNDDSCppz_VS2008.lib;Psapi.lib;", "QNDDSRPCz_VS2008.lib;"},
        {"Release DLL", cIncludes, "WIN32;NDEBUG;_CONSOLE;_QNDDSDLLIMPORT", "QNDDSC_VS2008.lib",
         "WIN32;NDEBUG;_CONSOLE;_QNDDSDLLIMPORT;_QNDDSCPPINTERFACE", "QNDDSCpp_VS2008.lib", "QNDDSRPC_VS2008.lib;"},
    };
    for (const Row& r : rows) {
        const bool release = std::string(r.name).compare(0, 7, "Release") == 0;
        BuildConfiguration c;
        c.name = r.name;
        c.platform = platform;
        c.properties = {{"OutputDirectory", "$(SolutionDir)$(ConfigurationName)"},
                        {"IntermediateDirectory", "$(ConfigurationName)"},
                        {"ConfigurationType", "1"},
                        {"CharacterSet", "2"}};
        c.compilerSettings = {{"Name", "VCCLCompilerTool"},
                              {"Optimization", release ? "2" : "0"},
                              {"RuntimeLibrary", release ? "2" : "3"},
                              {"UsePrecompiledHeader", "0"},
                              {"WarningLevel", "3"},
                              {"DebugInformationFormat", release ? "3" : "4"}};
        c.linkerSettings = {{"Name", "VCLinkerTool"},
                            {"AdditionalLibraryDirectories", "$(QNDDS_HOME)\\lib"},
                            {"GenerateDebugInformation", "true"},
                            {"SubSystem", "1"},
                            {"TargetMachine", "1"}};
        if (release) {
            c.properties["WholeProgramOptimization"] = "1";
            c.compilerSettings["EnableIntrinsicFunctions"] = "true";
            c.compilerSettings["EnableFunctionLevelLinking"] = "true";
            c.linkerSettings["OptimizeReferences"] = "2";
            c.linkerSettings["EnableCOMDATFolding"] = "2";
        } else {
            c.compilerSettings["MinimalRebuild"] = "true";
            c.compilerSettings["BasicRuntimeChecks"] = "3";
        }
        if (cpp) {
            std::string includes = "$(QNDDS_HOME)\\include\\CPlusPlusInterface;$(QNDDS_HOME)\\include\\QNDDSCoreInterface";
            std::string libraries = r.cppLibrary;
            if (rpc) {
                includes += ";$(QNDDS_HOME)\\include\\QNDDSRPCInterface;";
                libraries += (libraries.back() == ';' ? "" : ";") + std::string(r.rpcLibrary);
            }
            c.compilerSettings["AdditionalIncludeDirectories"] = includes;
            c.compilerSettings["PreprocessorDefinitions"] = r.cppDefinitions;
            c.linkerSettings["AdditionalDependencies"] = libraries;
        } else {
            c.compilerSettings["AdditionalIncludeDirectories"] = r.cIncludes;
            c.compilerSettings["PreprocessorDefinitions"] = r.cDefinitions;
            c.linkerSettings["AdditionalDependencies"] = r.cLibrary;
        }
        projects[name].configurations[c.name + "|" + platform] = c;
    }
    return true;
}

std::string Win32VS2008Generator::solutionText() const
{
    return solutionTextWith({"Microsoft Visual Studio Solution File, Format Version 10.00", "# Visual Studio 2008"},
                            ".vcproj");
}

namespace {

void setAll(TiXmlElement* e, const std::map<std::string, std::string>& attributes)
{
    for (auto& [name, value] : attributes)
        e->SetAttribute(name, value);
}

}  // namespace

std::string Win32VS2008Generator::projectText(const std::string& name, const ProjectEntry& entry) const
{
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "gb2312", ""));
    auto* root = new TiXmlElement("VisualStudioProject");
    root->SetAttribute("ProjectType", "Visual C++");
    root->SetAttribute("Version", "9.00");
    root->SetAttribute("Name", name);
    root->SetAttribute("ProjectGUID", entry.guid);
    root->SetAttribute("RootNamespace", name);
    root->SetAttribute("Keyword", "Win32Proj");
    root->SetAttribute("TargetFrameworkVersion", "196613");
    doc.LinkEndChild(root);
    child(child(root, "Platforms"), "Platform")->SetAttribute("Name", "Win32");
    child(root, "ToolFiles");
    TiXmlElement* configurations = child(root, "Configurations");
    for (auto& [key, c] : entry.configurations) {
        TiXmlElement* conf = child(configurations, "Configuration");
        conf->SetAttribute("Name", key);
        setAll(conf, c.properties);
        setAll(child(conf, "Tool"), c.compilerSettings);
        setAll(child(conf, "Tool"), c.linkerSettings);
        for (const char* tool :
             {"VCPreBuildEventTool", "VCCustomBuildTool", "VCXMLDataGeneratorTool", "VCWebServiceProxyGeneratorTool",
              "VCMIDLTool", "VCManagedResourceCompilerTool", "VCResourceCompilerTool", "VCPreLinkEventTool",
              "VCALinkTool", "VCManifestTool", "VCXDCMakeTool", "VCBscMakeTool", "VCFxCopTool", "VCAppVerifierTool",
              "VCPostBuildEventTool"})
            child(conf, "Tool")->SetAttribute("Name", tool);
    }
    child(root, "References");
    TiXmlElement* files = child(root, "Files");
    for (auto& [group, f] : entry.filters) {
        TiXmlElement* filter = child(files, "Filter");
        filter->SetAttribute("Name", group);
        filter->SetAttribute("Filter", f.extensions);
        filter->SetAttribute("UniqueIdentifier", f.guid);
        for (const std::string& file : f.files)
            child(filter, "File")->SetAttribute("RelativePath", file);
    }
    child(root, "Globals");
    return render(doc);
}

void Win32VS2008Generator::generate()
{
    using namespace std::placeholders;
    writeSolution(solutionText(), {{".vcproj", std::bind(&Win32VS2008Generator::projectText, this, _1, _2)}});
}
