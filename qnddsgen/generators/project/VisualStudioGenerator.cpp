/*
 * Collects the projects of a solution with their files and build configurations, and turns them
 * into solution, project, filter and user texts. writeVisualStudioSolution() drives the whole
 * path: it splits the project kind, picks a writer for the version, adds two projects with their
 * recorded files and calls generate(). The text builders only read the projects map, so everything
 * must be added before that call. XML texts are built as TinyXML trees that own their nodes, while
 * the .sln text is put together as a plain string.
 */
#include "VisualStudioGenerator.h"

#include <tinyxml.h>

#include <memory>

#include "GeneratorConfig.h"
#include "VisualStudio201XGenerator.h"
#include "Win32VS2008Generator.h"
#include "Win32VS2010Generator.h"

namespace {

const char* const kMsbuildNamespace = "http://schemas.microsoft.com/developer/msbuild/2003";

}  // namespace

VisualStudioGenerator::VisualStudioGenerator(const std::string& solutionDir, const std::string& solutionName,
                                             const std::string& projectTypeGuid, const std::string& platform,
                                             const std::string& variant)
    : SolutionMaker(solutionDir), projectTypeGuid(projectTypeGuid), solutionName(solutionName), variant(variant)
{
    // A platform without an entry in the table is kept as given; the result becomes part of the
    // configuration keys and conditions.
    auto it = visualStudioPlatforms.find(platform);
    this->platform = it == visualStudioPlatforms.end() ? platform : it->second;
}

VisualStudioGenerator::~VisualStudioGenerator() = default;

bool VisualStudioGenerator::addProject(const std::string& name, const std::string& guid)
{
    // A repeated name must not reach the lines below, which would replace the guid and empty the
    // filter groups.
    if (projects.count(name))
        return false;
    ProjectEntry& p = projects[name];
    p.guid = guid;
    p.filters["Header Files"] = {"{93995380-89BD-4b04-88EB-625FBE52EBFB}", "h;hpp;hxx;hm;inl;inc;xsd", {}};
    p.filters["Source Files"] = {"{4FC737F1-C7A5-4376-A066-2A32D752A2FF}", "cpp;c;cc;cxx;def;odl;idl;hpj;bat;asm;asmx", {}};
    p.filters["Resource Files"] = {
        "{67DA6AB6-F800-4c08-8B7A-83BB121AAD01}",
        "rc;ico;cur;bmp;dlg;rc2;rct;bin;rgs;gif;jpg;jpeg;jpe;resx;tiff;tif;png;wav;mfcribbon-ms",
        {}};
    return true;
}

bool VisualStudioGenerator::addFile(const std::string& projectName, const std::string& filterName,
                                    const std::string& fileName)
{
    // find() is used rather than operator[], so an unknown project or group returns false and
    // leaves no empty entry that would later be written out.
    auto p = projects.find(projectName);
    if (p == projects.end())
        return false;
    auto f = p->second.filters.find(filterName);
    if (f == p->second.filters.end())
        return false;
    f->second.files.push_back(fileName);
    return true;
}

void VisualStudioGenerator::addMsbuildConfiguration(ProjectEntry& entry, const std::string& name,
                                                    const std::string& toolset, const std::string& includes,
                                                    const std::string& definitions,
                                                    const std::string& dependencies) const
{
    // Only the first seven characters count, so "Release" and "Release DLL" both match, while
    // "Debug DLL" is compared as "Debug D" and does not.
    const bool release = name.compare(0, 7, "Release") == 0;
    BuildConfiguration c;
    c.name = name;
    c.platform = platform;
    c.properties = {{"ConfigurationType", "Application"},
                    {"UseDebugLibraries", release ? "false" : "true"},
                    {"CharacterSet", "MultiByte"}};
    if (!toolset.empty())
        c.properties["PlatformToolset"] = toolset;
    // The runtime library is the DLL one in every configuration; a "DLL" in the name changes only
    // what the caller passes in, not the settings chosen here.
    c.compilerSettings = {{"WarningLevel", "Level3"},
                          {"Optimization", release ? "MaxSpeed" : "Disabled"},
                          {"RuntimeLibrary", release ? "MultiThreadedDLL" : "MultiThreadedDebugDLL"},
                          {"AdditionalIncludeDirectories", includes}};
    if (!definitions.empty())
        c.compilerSettings["PreprocessorDefinitions"] = definitions;
    c.linkerSettings = {{"GenerateDebugInformation", "true"},
                        {"AdditionalLibraryDirectories", "$(QNDDS_HOME)\\lib;%(AdditionalLibraryDirectories)"},
                        {"AdditionalDependencies", dependencies}};
    if (release) {
        c.properties["WholeProgramOptimization"] = "true";
        c.compilerSettings["FunctionLevelLinking"] = "true";
        c.compilerSettings["IntrinsicFunctions"] = "true";
        c.linkerSettings["EnableCOMDATFolding"] = "true";
        c.linkerSettings["OptimizeReferences"] = "true";
    }
    // The map sorts by bytes and a space comes before "|", so with platform Win32 "Debug
    // DLL|Win32" is listed ahead of "Debug|Win32". Adding the same name again replaces the
    // configuration.
    entry.configurations[name + "|" + platform] = c;
}

std::string VisualStudioGenerator::render(const TiXmlDocument& doc)
{
    TiXmlPrinter printer;
    doc.Accept(&printer);
    return printer.Str();
}

TiXmlElement* VisualStudioGenerator::msbuildRoot(TiXmlDocument& doc, const std::string& toolsVersion)
{
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    auto* root = new TiXmlElement("Project");
    root->SetAttribute("ToolsVersion", toolsVersion);
    root->SetAttribute("xmlns", kMsbuildNamespace);
    doc.LinkEndChild(root);
    return root;
}

TiXmlElement* VisualStudioGenerator::child(TiXmlElement* parent, const char* name)
{
    auto* e = new TiXmlElement(name);
    parent->LinkEndChild(e);
    return e;
}

namespace {

// TinyXML escapes characters such as & and < when printing, so the text is passed in raw.
TiXmlElement* textChild(TiXmlElement* parent, const std::string& name, const std::string& text)
{
    TiXmlElement* e = VisualStudioGenerator::child(parent, name.c_str());
    e->LinkEndChild(new TiXmlText(text));
    return e;
}

// The item element of a file in a group: headers are included, sources compiled.
const char* itemName(const std::string& group) { return group == "Header Files" ? "ClInclude" : "ClCompile"; }

// For the key "Debug|Win32" this gives '$(Configuration)|$(Platform)'=='Debug|Win32', so the key
// must keep the order name, bar, platform.
std::string condition(const std::string& key) { return "'$(Configuration)|$(Platform)'=='" + key + "'"; }

}  // namespace

std::string VisualStudioGenerator::filtersText(const std::string&, const ProjectEntry& entry) const
{
    TiXmlDocument doc;
    TiXmlElement* root = msbuildRoot(doc, "4.0");
    TiXmlElement* groups = child(root, "ItemGroup");
    // Each group is declared even when it has no files, so its folder still shows in the IDE; the
    // next loop writes item groups only for those with files.
    for (auto& [name, group] : entry.filters) {
        TiXmlElement* f = child(groups, "Filter");
        f->SetAttribute("Include", name);
        textChild(f, "UniqueIdentifier", group.guid);
        textChild(f, "Extensions", group.extensions);
    }
    for (auto& [name, group] : entry.filters) {
        if (group.files.empty())
            continue;
        TiXmlElement* items = child(root, "ItemGroup");
        for (const std::string& file : group.files) {
            TiXmlElement* item = child(items, itemName(name));
            // The Include text must equal the one in the project file, since the IDE pairs the two
            // by it; both come from the same file list.
            item->SetAttribute("Include", file);
            textChild(item, "Filter", name);
        }
    }
    return render(doc);
}

std::string VisualStudioGenerator::userText(const std::string&, const ProjectEntry&) const
{
    TiXmlDocument doc;
    msbuildRoot(doc, "4.0");
    return render(doc);
}

std::string VisualStudioGenerator::msbuildProjectText(const std::string& name, const ProjectEntry& entry,
                                                      const std::string& toolsVersion) const
{
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    // msbuildRoot() sets no DefaultTargets, so this root is built by hand. TinyXML prints
    // attributes in the order they are set.
    auto* root = new TiXmlElement("Project");
    root->SetAttribute("DefaultTargets", "Build");
    root->SetAttribute("ToolsVersion", toolsVersion);
    root->SetAttribute("xmlns", kMsbuildNamespace);
    doc.LinkEndChild(root);

    TiXmlElement* configs = child(root, "ItemGroup");
    configs->SetAttribute("Label", "ProjectConfigurations");
    for (auto& [key, c] : entry.configurations) {
        TiXmlElement* pc = child(configs, "ProjectConfiguration");
        pc->SetAttribute("Include", key);
        textChild(pc, "Configuration", c.name);
        textChild(pc, "Platform", c.platform);
    }
    TiXmlElement* globals = child(root, "PropertyGroup");
    globals->SetAttribute("Label", "Globals");
    textChild(globals, "ProjectGuid", entry.guid);
    textChild(globals, "RootNamespace", name);
    // MSBuild evaluates a project from top to bottom: the default properties come first, then the
    // configuration type and toolset, and Microsoft.Cpp.props after them because it reads those
    // values. Moving a group across an import changes what it can override.
    child(root, "Import")->SetAttribute("Project", "$(VCTargetsPath)\\Microsoft.Cpp.Default.props");
    for (auto& [key, c] : entry.configurations) {
        TiXmlElement* g = child(root, "PropertyGroup");
        g->SetAttribute("Condition", condition(key));
        g->SetAttribute("Label", "Configuration");
        for (auto& [setting, value] : c.properties)
            textChild(g, setting, value);
    }
    child(root, "Import")->SetAttribute("Project", "$(VCTargetsPath)\\Microsoft.Cpp.props");
    child(root, "ImportGroup")->SetAttribute("Label", "ExtensionSettings");
    for (auto& entryKey : entry.configurations) {
        TiXmlElement* g = child(root, "ImportGroup");
        g->SetAttribute("Label", "PropertySheets");
        g->SetAttribute("Condition", condition(entryKey.first));
        TiXmlElement* i = child(g, "Import");
        i->SetAttribute("Project", "$(UserRootDir)\\Microsoft.Cpp.$(Platform).user.props");
        // Without this condition, a machine that lacks the user's property sheet could not load
        // the project.
        i->SetAttribute("Condition", "exists('$(UserRootDir)\\Microsoft.Cpp.$(Platform).user.props')");
        i->SetAttribute("Label", "LocalAppDataPlatform");
    }
    child(root, "PropertyGroup")->SetAttribute("Label", "UserMacros");
    for (auto& [key, c] : entry.configurations) {
        TiXmlElement* g = child(root, "ItemDefinitionGroup");
        g->SetAttribute("Condition", condition(key));
        TiXmlElement* cl = child(g, "ClCompile");
        for (auto& [setting, value] : c.compilerSettings)
            textChild(cl, setting, value);
        TiXmlElement* link = child(g, "Link");
        for (auto& [setting, value] : c.linkerSettings)
            textChild(link, setting, value);
    }
    for (auto& [group, f] : entry.filters) {
        if (f.files.empty())
            continue;
        TiXmlElement* items = child(root, "ItemGroup");
        for (const std::string& file : f.files)
            child(items, itemName(group))->SetAttribute("Include", file);
    }
    // The targets come last, as they build from the properties and items gathered above.
    child(root, "Import")->SetAttribute("Project", "$(VCTargetsPath)\\Microsoft.Cpp.targets");
    child(root, "ImportGroup")->SetAttribute("Label", "ExtensionTargets");
    return render(doc);
}

std::string VisualStudioGenerator::solutionTextWith(const std::vector<std::string>& header,
                                                    const std::string& extension) const
{
    std::string t;
    for (const std::string& h : header)
        t += h + "\n";
    // The .sln names each project file without a folder, which works because writeSolution() puts
    // both in solutionDir. Project Foo_client with ".vcxproj" is entered as Foo_client.vcxproj.
    for (auto& [name, p] : projects)
        t += "Project(\"" + projectTypeGuid + "\") = \"" + name + "\", \"" + name + extension + "\", \"" + p.guid +
            "\"\nEndProject\n";
    t += "Global\n\tGlobalSection(SolutionConfigurationPlatforms) = preSolution\n";
    // The solution's own list is taken from the first project alone, so the projects need the same
    // set of configurations. Without projects the section stays empty and begin() is not
    // dereferenced.
    if (!projects.empty())
        for (auto& c : projects.begin()->second.configurations)
            t += "\t\t" + c.first + " = " + c.first + "\n";
    t += "\tEndGlobalSection\n\tGlobalSection(ProjectConfigurationPlatforms) = postSolution\n";
    for (auto& [name, p] : projects) {
        for (auto& c : p.configurations) {
            // Each project configuration is tied to the solution configuration of the same name;
            // the Build.0 line is what includes the project in a solution build.
            t += "\t\t" + p.guid + "." + c.first + ".ActiveCfg = " + c.first + "\n";
            t += "\t\t" + p.guid + "." + c.first + ".Build.0 = " + c.first + "\n";
        }
    }
    t += "\tEndGlobalSection\n\tGlobalSection(SolutionProperties) = preSolution\n\t\tHideSolutionNode = FALSE\n"
         "\tEndGlobalSection\nEndGlobal\n\n";
    return t;
}

void VisualStudioGenerator::writeSolution(const std::string& solution,
                                          const std::vector<std::pair<std::string, TextOf>>& texts)
{
    // The solution goes first, and its failure also keeps the project files from being written, as
    // succeeded() is tested ahead of each.
    writeFile(solutionDir + "/" + solutionName + ".sln", solution);
    for (auto& [name, entry] : projects) {
        for (auto& [extension, text] : texts) {
            if (!succeeded())
                return;  // the run fails; later files are not attempted
            writeFile(solutionDir + "/" + name + extension, text(name, entry));
        }
    }
}

bool writeVisualStudioSolution()
{
    GeneratorConfig& cfg = GeneratorConfig::instance();
    const std::string kind = cfg.project();
    // The kind is cut at fixed positions: WIN32VS2013XP gives platform WIN32, version VS2013 and
    // variant XP, and WIN32VS2013 an empty variant. It must have at least five characters, as
    // substr(5, 6) throws std::out_of_range on a shorter string.
    const std::string platform = kind.substr(0, 5);
    const std::string version = kind.substr(5, 6);
    const std::string variant = kind.size() > 11 ? kind.substr(11) : std::string();
    const std::string x = cfg.idlName();
    const bool rpc = cfg.hasInterfaces();
    const std::string names[2] = {x + (rpc ? "_client" : "_publication"), x + (rpc ? "_service" : "_subscription")};
    // Each guid is stored in the project entry and written both to the .sln and, for MSBuild
    // projects, as ProjectGuid, which must agree. Being fixed, they stay the same from run to run.
    const char* const guids[2] = {"{5E2B7C41-9D3A-4F6E-8B10-2C47A9D6E315}", "{A81F0D92-3C6B-4E57-9A24-7B5E1C08F6D4}"};
    const std::string typeGuid = "{8BC9CEB8-8B4A-11D0-8D11-00A0C91BC942}";
    const std::string solution = x + "-" + version;

    std::unique_ptr<VisualStudioGenerator> writer;
    // Other versions, unknown ones included, fall to the last writer, which takes the version as
    // an argument to look up.
    if (version == "VS2008")
        writer = std::make_unique<Win32VS2008Generator>(cfg.outputDir(), solution, typeGuid, platform, variant);
    else if (version == "VS2010")
        writer = std::make_unique<Win32VS2010Generator>(cfg.outputDir(), solution, typeGuid, platform, variant);
    else
        writer = std::make_unique<VisualStudio201XGenerator>(cfg.outputDir(), version, solution, typeGuid, platform,
                                                             variant);
    // The client and service slots hold the programs of a C++ run with
    // interfaces; every other run writes the publication and subscription examples.
    const bool rpcPrograms = rpc && cfg.language() == "C++";
    for (int i = 0; i < 2; ++i) {
        // The project must exist before its files: addFile() returns false for an unknown project,
        // and its result is not looked at here.
        writer->addProject(names[i], guids[i]);
        // With i = 0 and 1 this gives roles 3 and 4 for the client and service, or 1 and 2 for the
        // examples, the same roles MakefileProject uses.
        int role = rpcPrograms ? 3 + i : 1 + i;
        for (const std::string& f : cfg.outputFiles->filesOf(OutputFileRegistry::Header, role))
            writer->addFile(names[i], "Header Files", f);
        for (const std::string& f : cfg.outputFiles->filesOf(OutputFileRegistry::Source, role))
            writer->addFile(names[i], "Source Files", f);
    }
    writer->generate();
    return writer->succeeded();
}
