/*
 * Attaches the build configurations when a project is added and writes them out in generate(),
 * which must therefore come last.
 */
#pragma once
// Solutions and MSBuild projects of Visual Studio 2012, 2013 and 2015 (and
// their XP toolsets).
#include "VisualStudioGenerator.h"

class VisualStudio201XGenerator : public VisualStudioGenerator
{
public:
    VisualStudio201XGenerator(const std::string& solutionDir, const std::string& version,
                              const std::string& solutionName, const std::string& projectTypeGuid,
                              const std::string& platform, const std::string& variant);
    ~VisualStudio201XGenerator() override;

    void generate() override;
    bool addProject(const std::string& name, const std::string& guid) override;

    std::string solutionText() const;
    std::string projectText(const std::string& name, const ProjectEntry& entry) const;

private:
    // Key into visualStudioVersions for the toolset and tools version, and also the tag in the
    // library names.
    std::string version;
};
