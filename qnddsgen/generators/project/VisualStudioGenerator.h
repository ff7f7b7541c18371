#pragma once
// Base of the Visual Studio writers: the projects of a solution, their filter
// groups, files and build configurations, kept in byte-ordered maps so that
// every list of the written files comes out in that order.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SolutionMaker.h"

class TiXmlDocument;
class TiXmlElement;

struct FilterGroup
{
    std::string guid;
    std::string extensions;
    std::vector<std::string> files;  // in the order added, repeats kept
};

struct BuildConfiguration
{
    std::string name;
    std::string platform;
    std::map<std::string, std::string> properties;
    std::map<std::string, std::string> compilerSettings;
    std::map<std::string, std::string> linkerSettings;
};

struct ProjectEntry
{
    std::string guid;
    std::map<std::string, FilterGroup> filters;
    std::map<std::string, BuildConfiguration> configurations;  // key: name + "|" + platform
};

class VisualStudioGenerator : public SolutionMaker
{
public:
    VisualStudioGenerator(const std::string& solutionDir, const std::string& solutionName,
                          const std::string& projectTypeGuid, const std::string& platform, const std::string& variant);
    ~VisualStudioGenerator() override;

    virtual bool addProject(const std::string& name, const std::string& guid);
    virtual bool addFile(const std::string& projectName, const std::string& filterName, const std::string& fileName);

    std::string filtersText(const std::string& name, const ProjectEntry& entry) const;
    std::string userText(const std::string& name, const ProjectEntry& entry) const;

    // A new element appended to `parent`, owned by it.
    static TiXmlElement* child(TiXmlElement* parent, const char* name);

protected:
    // The solution text: the header lines, then the projects with their
    // files named by the project name and `extension`.
    std::string solutionTextWith(const std::vector<std::string>& header, const std::string& extension) const;
    // The ".vcxproj" text shared by the 2010 to 2015 writers.
    std::string msbuildProjectText(const std::string& name, const ProjectEntry& entry,
                                   const std::string& toolsVersion) const;
    // Writes the solution, then per project the files of `texts` (extension,
    // text builder); stops at the first file that cannot be written.
    using TextOf = std::function<std::string(const std::string&, const ProjectEntry&)>;
    void writeSolution(const std::string& solution, const std::vector<std::pair<std::string, TextOf>>& texts);
    static std::string render(const TiXmlDocument& doc);
    // One MSBuild configuration ("Debug", "Debug DLL", "Release" or "Release
    // DLL") with the settings common to 2010 to 2015; an empty toolset or
    // definitions text leaves that setting out.
    void addMsbuildConfiguration(ProjectEntry& entry, const std::string& name, const std::string& toolset,
                                 const std::string& includes, const std::string& definitions,
                                 const std::string& dependencies) const;
    static TiXmlElement* msbuildRoot(TiXmlDocument& doc, const std::string& toolsVersion);

    std::string projectTypeGuid;
    std::string solutionName;
    std::string platform;
    std::string variant;
    std::map<std::string, ProjectEntry> projects;
};

// Writes the solution of the "WIN..." project kind of the configuration.
bool writeVisualStudioSolution();
