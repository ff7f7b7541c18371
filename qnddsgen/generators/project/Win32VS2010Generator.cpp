#include "Win32VS2010Generator.h"

#include "GeneratorConfig.h"

bool Win32VS2010Generator::addProject(const std::string& name, const std::string& guid)
{
    if (!VisualStudioGenerator::addProject(name, guid))
        return false;
    GeneratorConfig& cfg = GeneratorConfig::instance();
    const bool cpp = cfg.language() == "C++";
    const bool rpc = cfg.usesRpc();
    const std::string rpcInclude = rpc ? "$(QNDDS_HOME)\\include\\QNDDSRPCInterface;" : "";
    struct Row {
        const char* name;
        const char* cLibrary;
        const char* cppLibrary;
        const char* rpcLibrary;
    };
    const Row rows[] = {{"Debug", "QNDDSCzd_VS2010.lib;Psapi.lib;", "QNDDSCppzd_VS2010.lib;Psapi.lib;", "QNDDSRPCzd_VS2010.lib;"},
                        {"Debug DLL", "QNDDSCd_VS2010.lib;", "QNDDSCppd_VS2010.lib;", "QNDDSRPCd_VS2010.lib;"},
                        {"Release", "QNDDSCz_VS2010.lib;Psapi.lib;", "QNDDSCppz_VS2010.lib;Psapi.lib;", "QNDDSRPCz_VS2010.lib;"},
                        {"Release DLL", "QNDDSC_VS2010.lib;", "QNDDSCpp_VS2010.lib;", "QNDDSRPC_VS2010.lib;"}};
    for (const Row& r : rows) {
        const std::string n = r.name;
        const bool dll = n.find("DLL") != std::string::npos;
        // Only Debug names the core folder first.
        const bool coreFirst = n == "Debug";
        std::string includes;
        if (cpp)
            includes = std::string(coreFirst ? "$(QNDDS_HOME)\\include\\QNDDSCoreInterface;$(QNDDS_HOME)\\include\\CPlusPlusInterface;"
                                             : "$(QNDDS_HOME)\\include\\CPlusPlusInterface;$(QNDDS_HOME)\\include\\QNDDSCoreInterface;") +
                rpcInclude + "%(AdditionalIncludeDirectories)";
        else
            includes = coreFirst ? "$(QNDDS_HOME)\\include\\QNDDSCoreInterface;$(QNDDS_HOME)\\include\\CInterface;%(AdditionalIncludeDirectories)"
                                 : "$(QNDDS_HOME)\\include\\CInterface;$(QNDDS_HOME)\\include\\QNDDSCoreInterface;%(AdditionalIncludeDirectories)";
        std::string definitions;
        if (cpp)
            definitions = dll ? "_QNDDSDLLIMPORT;_QNDDSCPPINTERFACE;%(PreprocessorDefinitions)"
                              : ";_QNDDSCPPINTERFACE;%(PreprocessorDefinitions)";
        else if (dll)
            definitions = "_QNDDSDLLIMPORT;;%(PreprocessorDefinitions)";
        std::string dependencies = cpp ? std::string(r.cppLibrary) + (rpc ? r.rpcLibrary : "") + "%(AdditionalDependencies)"
                                       : std::string(r.cLibrary) + "%(AdditionalDependencies)";
        addMsbuildConfiguration(projects[name], n, "", includes, definitions, dependencies);
    }
    return true;
}

std::string Win32VS2010Generator::solutionText() const
{
    return solutionTextWith({"Microsoft Visual Studio Solution File, Format Version 11.00", "# Visual Studio 2010"},
                            ".vcxproj");
}

std::string Win32VS2010Generator::projectText(const std::string& name, const ProjectEntry& entry) const
{
    return msbuildProjectText(name, entry, "4.0");
}

void Win32VS2010Generator::generate()
{
    using namespace std::placeholders;
    writeSolution(solutionText(), {{".vcxproj", std::bind(&Win32VS2010Generator::projectText, this, _1, _2)},
                                   {".vcxproj.filters", std::bind(&VisualStudioGenerator::filtersText, this, _1, _2)},
                                   {".vcxproj.user", std::bind(&VisualStudioGenerator::userText, this, _1, _2)}});
}
