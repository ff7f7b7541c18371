#include "LinuxGenerator.h"

#include "CProjectText.h"
#include "GeneratorConfig.h"
#include "TextUtil.h"

namespace {

const std::string kHashes(80, '#');

bool isCpp() { return GeneratorConfig::instance().language() == "C++"; }

std::string projectName(const std::string& kind) { return GeneratorConfig::instance().idlName() + "_" + kind; }

std::string withExtension(std::string name, const std::string& ext)
{
    auto dot = name.rfind('.');
    return name.substr(0, dot) + ext;
}

}  // namespace

LinuxGenerator::LinuxGenerator() : SolutionMaker(".") { setOutputDir(GeneratorConfig::instance().outputDir()); }

LinuxGenerator::~LinuxGenerator() = default;

void LinuxGenerator::setOutputDir(std::string dir)
{
    outputDir = dir;
    subscriptionDir = dir + "/subscription";
    publicationDir = dir + "/publication";
}

void LinuxGenerator::generate()
{
    makeDirectories(subscriptionDir);
    makeDirectories(publicationDir);
    writeFile(subscriptionDir + "/makefile", makefileText("subscription"));
    writeFile(publicationDir + "/makefile", makefileText("publication"));
    writeFile(subscriptionDir + "/objects.mk", objectsMkText());
    writeFile(publicationDir + "/objects.mk", objectsMkText());
    writeFile(subscriptionDir + "/sources.mk", sourcesMkText());
    writeFile(publicationDir + "/sources.mk", sourcesMkText());
    writeFile(subscriptionDir + "/subdir.mk", subdirMkText("subscription"));
    writeFile(publicationDir + "/subdir.mk", subdirMkText("publication"));
    writeCProjectFile("subscription");
    writeCProjectFile("publication");
    writeProjectFile("subscription");
    writeProjectFile("publication");
}

std::vector<std::string> LinuxGenerator::sources(const std::string& kind) const
{
    GeneratorConfig& cfg = GeneratorConfig::instance();
    const std::string x = cfg.idlName();
    const bool pub = kind == "publication";
    std::vector<std::string> own;
    int role = pub ? 1 : 2;
    if (isCpp()) {
        own = {x + ".cpp", x + "TypeSupport.cpp"};
        if (cfg.hasInterfaces()) {
            // Such a run writes the client and the service, not the two examples.
            own.push_back(x + "RPC.cpp");
            own.push_back(x + (pub ? "Client.cpp" : "Service.cpp"));
            own.push_back(x + (pub ? "_clientMain.cpp" : "_serviceMain.cpp"));
            role = pub ? 3 : 4;
        } else {
            own.push_back(projectName(kind) + ".cpp");
        }
    } else {
        own = {x + ".c", x + "DataReader.c", x + "DataWriter.c", x + "TypeSupport.c", projectName(kind) + ".c"};
    }
    // The sources of included IDL files go first: the program needs their types.
    std::vector<std::string> all = sourcesBesides(own, {role});
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

std::string LinuxGenerator::makefileText(const std::string& kind) const
{
    const std::string n = projectName(kind);
    const bool cpp = isCpp();
    std::string t = kHashes + "\n# Automatically-generated file. Do not edit!\n" + kHashes + "\n\n";
    t += "-include ../makefile.init\n\nRM := rm -rf\n\n";
    t += "# All of the sources participating in the build are defined here\n-include sources.mk\n-include "
         "subdir.mk\n-include objects.mk\n\n";
    t += "ifneq ($(MAKECMDGOALS),clean)\n";
    std::vector<std::string> deps = {"C_DEPS"};
    if (cpp)
        deps = {"C++_DEPS", "C_DEPS", "CC_DEPS", "CPP_DEPS", "CXX_DEPS", "C_UPPER_DEPS"};
    for (const std::string& d : deps)
        t += "ifneq ($(strip $(" + d + ")),)\n-include $(" + d + ")\nendif\n";
    t += "endif\n\n";
    t += "-include ../makefile.defs\n\n# Add inputs and outputs from these tool invocations to the build variables "
         "\n\n";
    t += "# All Target\nall: " + n + "\n\n# Tool invocations\n" + n + ": $(OBJS) $(USER_OBJS)\n";
    t += "\t@echo 'Building target: $@'\n";
    t += cpp ? "\t@echo 'Invoking: GCC C++ Linker'\n" : "\t@echo 'Invoking: GCC C Linker'\n";
    t += std::string(cpp ? "\tg++" : "\tgcc") + " -L/usr/QNDDS/lib -o \"" + n + "\" $(OBJS) $(USER_OBJS) $(LIBS)\n";
    t += "\t@echo 'Finished building target: $@'\n\t@echo ' '\n\n";
    t += "# Other Targets\nclean:\n";
    t += cpp ? "\t-$(RM) $(OBJS)$(C++_DEPS)$(C_DEPS)$(CC_DEPS)$(CPP_DEPS)$(EXECUTABLES)$(CXX_DEPS)$(C_UPPER_DEPS) "
             : "\t-$(RM) $(OBJS)$(C_DEPS)$(EXECUTABLES) ";
    t += n + "\n\t-@echo ' '\n\n";
    t += ".PHONY: all clean dependents\n.SECONDARY:\n\n-include ../makefile.targets\n";
    return t;
}

std::string LinuxGenerator::objectsMkText() const
{
    if (isCpp())
        return kHashes + "\n# Automatically-generated file.Do not edit!\n" + kHashes +
            "\n\nUSER_OBJS :=\n\nLIBS := -lQNDDSCppzd -lpthread";
    return kHashes + "\n# Automatically - generated file.Do not edit!\n" + kHashes +
        "\n\nUSER_OBJS :=\n\nLIBS := -lQNDDSCzd -lpthread -lstdc++\n";
}

std::string LinuxGenerator::sourcesMkText() const
{
    const bool cpp = isCpp();
    std::string t = kHashes + (cpp ? "\n# Automatically - generated file.Do not edit!\n"
                                   : "\n# Automatically-generated file. Do not edit!\n") +
        kHashes + "\n\n";
    std::vector<const char*> vars = {"O_SRCS", "C_SRCS", "S_UPPER_SRCS", "OBJ_SRCS", "ASM_SRCS", "OBJS", "C_DEPS",
                                     "EXECUTABLES"};
    if (cpp)
        vars = {"O_SRCS",   "CPP_SRCS", "C_UPPER_SRCS", "C_SRCS", "S_UPPER_SRCS", "OBJ_SRCS",
                "ASM_SRCS", "CXX_SRCS", "C++_SRCS",     "CC_SRCS", "OBJS",        "C++_DEPS",
                "C_DEPS",   "CC_DEPS",  "CPP_DEPS",     "EXECUTABLES", "CXX_DEPS", "C_UPPER_DEPS"};
    for (const char* v : vars)
        t += std::string(v) + " := \n";
    t += "\n# Every subdirectory with source files must be described here\nSUBDIRS := \\\n. \\\n.. \\";
    return t;
}

std::string LinuxGenerator::subdirMkText(const std::string& kind) const
{
    const bool cpp = isCpp();
    const std::vector<std::string> files = sources(kind);
    auto group = [&](const std::string& var, const std::string& prefix, const std::string& ext) {
        std::string g = var + " += \\\n";
        for (std::size_t i = 0; i < files.size(); ++i)
            g += prefix + (ext.empty() ? files[i] : withExtension(files[i], ext)) +
                (i + 1 < files.size() ? " \\\n" : " \n");
        return g + "\n";
    };
    std::string t = kHashes + (cpp ? "\n# Automatically-generated file.Do not edit!\n"
                                   : "\n# Automatically - generated file.Do not edit!\n") +
        kHashes + "\n\n";
    t += "# Add inputs and outputs from these tool invocations to the build variables\n";
    t += group(cpp ? "CPP_SRCS" : "C_SRCS", "../", "");
    t += group("OBJS", "./", ".o");
    t += group(cpp ? "CPP_DEPS" : "C_DEPS", "./", ".d");
    t += "\n# Each subdirectory must supply rules for building sources it contributes\n";
    t += cpp ? "%.o: ../%.cpp\n" : "%.o: ../%.c\n";
    t += "\t@echo 'Building file: $<'\n";
    t += cpp ? "\t@echo 'Invoking: GCC C++ Compiler'\n"
               "\tg++ -D_QNDDSCPPINTERFACE -I/usr/QNDDS/include/CPlusPlusInterface "
               "-I/usr/QNDDS/include/QNDDSCoreInterface -O0 -g3 -Wall -c -fmessage-length=0 -MMD -MP -MF"
             : "\t@echo 'Invoking: GCC C Compiler'\n"
               "\tgcc -std=c11 -I/usr/QNDDS/include/CInterface -I/usr/QNDDS/include/QNDDSCoreInterface -O0 -g3 "
               "-Wall -c -fmessage-length=0 -MMD -MP -MF";
    t += "\"$(@:%.o=%.d)\" -MT\"$(@:%.o=%.d)\" -o \"$@\" \"$<\"\n";
    t += "\t@echo 'Finished building: $<'\n\t@echo ' '";
    if (!cpp)
        t += "\n\n\n";
    return t;
}

void LinuxGenerator::writeProjectFile(const std::string& kind)
{
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<projectDescription>\n";
    t += "\t<name>" + projectName(kind) + "</name>\n\t<comment></comment>\n\t<projects>\n\t</projects>\n";
    t += "\t<buildSpec>\n";
    const char* builders[2][2] = {
        {"org.eclipse.cdt.managedbuilder.core.genmakebuilder", "clean,full,incremental,"},
        {"org.eclipse.cdt.managedbuilder.core.ScannerConfigBuilder", "full,incremental,"}};
    for (auto& b : builders)
        t += std::string("\t\t<buildCommand>\n\t\t\t<name>") + b[0] + "</name>\n\t\t\t<triggers>" + b[1] +
            "</triggers>\n\t\t\t<arguments>\n\t\t\t</arguments>\n\t\t</buildCommand>\n";
    t += "\t</buildSpec>\n\t<natures>\n\t\t<nature>org.eclipse.cdt.core.cnature</nature>\n";
    if (isCpp())
        t += "\t\t<nature>org.eclipse.cdt.core.ccnature</nature>\n";
    t += "\t\t<nature>org.eclipse.cdt.managedbuilder.core.managedBuildNature</nature>\n"
         "\t\t<nature>org.eclipse.cdt.managedbuilder.core.ScannerConfigNature</nature>\n";
    t += "\t</natures>\n</projectDescription>\n";
    writeFile(outputDir + "/" + kind + "/.project", t);
}

void LinuxGenerator::writeCProjectFile(const std::string& kind)
{
    writeFile(outputDir + "/" + kind + "/.cproject", cprojectText(projectName(kind), isCpp()));
}
