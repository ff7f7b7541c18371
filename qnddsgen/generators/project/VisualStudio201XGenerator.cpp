/*
 * Writes a Visual Studio solution with MSBuild projects for the versions that share one layout.
 * addProject() lets the base class register the project and then attaches four build
 * configurations, derived from the version, the variant and the configured language. generate()
 * only turns the stored projects into text, so projects and files must be added before it.
 */
#include "VisualStudio201XGenerator.h"

#include "GeneratorConfig.h"

VisualStudio201XGenerator::VisualStudio201XGenerator(const std::string& solutionDir, const std::string& version,
                                                     const std::string& solutionName,
                                                     const std::string& projectTypeGuid, const std::string& platform,
                                                     const std::string& variant)
    : VisualStudioGenerator(solutionDir, solutionName, projectTypeGuid, platform, variant), version(version)
{
}

VisualStudio201XGenerator::~VisualStudio201XGenerator() = default;

bool VisualStudio201XGenerator::addProject(const std::string& name, const std::string& guid)
{
    // A name already present returns here, before its configurations are touched, so the first
    // project's settings stay.
    if (!VisualStudioGenerator::addProject(name, guid))
        return false;
    GeneratorConfig& cfg = GeneratorConfig::instance();
    auto v = visualStudioVersions.find(version);
    // An unknown version gives an empty toolset; without an XP variant, addMsbuildConfiguration()
    // then leaves PlatformToolset out.
    std::string toolset = v == visualStudioVersions.end() ? std::string() : v->second.platformToolset;
    // The tag ends the library names: VS2013 in C++ gives QNDDSCppzd_VS2013.lib for Debug, and
    // with an XP variant QNDDSCppzd_VS2013xp.lib followed by Psapi.lib.
    std::string tag = version;
    std::string extra;
    if (variant.find("XP") != std::string::npos) {
        toolset += "_xp";
        tag += "xp";
        extra = "Psapi.lib;";
    }
    const bool cpp = cfg.language() == "C++";
    const bool rpc = cpp && cfg.usesRpc();
    const std::string rpcInclude = rpc ? "$(QNDDS_HOME)\\include\\QNDDSRPCInterface;" : "";
    struct Row {
        const char* name;
        const char* c;
        const char* cpp;
        const char* rpc;
    };
    const Row rows[] = {{"Debug", "QNDDSCzd_", "QNDDSCppzd_", "QNDDSRPCzd_"},
                        {"Debug DLL", "QNDDSCd_", "QNDDSCppd_", "QNDDSRPCd_"},
                        {"Release", "QNDDSCz_", "QNDDSCppz_", "QNDDSRPCz_"},
                        {"Release DLL", "QNDDSC_", "QNDDSCpp_", "QNDDSRPC_"}};
    for (const Row& r : rows) {
        const bool dll = std::string(r.name).find("DLL") != std::string::npos;
        // The DLL and static rows list the same two folders in opposite order, and the compiler
        // takes a header from the first folder that has it. The closing %(...) item keeps the
        // directories inherited from property sheets.
        std::string includes = cpp ? (dll ? "$(QNDDS_HOME)\\include\\CPlusPlusInterface;$(QNDDS_HOME)\\include\\QNDDSCoreInterface;"
                                          : "$(QNDDS_HOME)\\include\\QNDDSCoreInterface;$(QNDDS_HOME)\\include\\CPlusPlusInterface;") +
                rpcInclude + "%(AdditionalIncludeDirectories)"
                                   : (dll ? "$(QNDDS_HOME)\\include\\CInterface;$(QNDDS_HOME)\\include\\QNDDSCoreInterface;%(AdditionalIncludeDirectories)"
                                          : "$(QNDDS_HOME)\\include\\QNDDSCoreInterface;$(QNDDS_HOME)\\include\\CInterface;%(AdditionalIncludeDirectories)");
        std::string definitions = std::string(dll ? "_QNDDSDLLIMPORT;" : "") + (cpp ? "_QNDDSCPPINTERFACE;" : "") +
            "%(PreprocessorDefinitions)";
        // Release DLL in C++ with RPC and VS2015 gives
        // QNDDSCpp_VS2015.lib;QNDDSRPC_VS2015.lib;%(AdditionalDependencies). Psapi.lib joins only
        // the rows that are not DLL.
        std::string dependencies = std::string(cpp ? r.cpp : r.c) + tag + ".lib;" + (dll ? "" : extra) +
            (rpc ? std::string(r.rpc) + tag + ".lib;" : "") + "%(AdditionalDependencies)";
        addMsbuildConfiguration(projects[name], r.name, toolset, includes, definitions, dependencies);
    }
    return true;
}

std::string VisualStudio201XGenerator::solutionText() const
{
    return solutionTextWith({"Microsoft Visual Studio Solution File, Format Version 12.00"}, ".vcxproj");
}

std::string VisualStudio201XGenerator::projectText(const std::string& name, const ProjectEntry& entry) const
{
    auto v = visualStudioVersions.find(version);
    return msbuildProjectText(name, entry, v == visualStudioVersions.end() ? "4.0" : v->second.toolsVersion);
}

void VisualStudio201XGenerator::generate()
{
    using namespace std::placeholders;
    // The builders are bound to this object and run inside the call, so they see the projects as
    // they stand now.
    writeSolution(solutionText(), {{".vcxproj", std::bind(&VisualStudio201XGenerator::projectText, this, _1, _2)},
                                   {".vcxproj.filters", std::bind(&VisualStudioGenerator::filtersText, this, _1, _2)},
                                   {".vcxproj.user", std::bind(&VisualStudioGenerator::userText, this, _1, _2)}});
}
