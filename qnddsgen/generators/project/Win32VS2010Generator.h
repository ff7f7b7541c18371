#pragma once
// Solution and MSBuild projects of Visual Studio 2010.
#include "VisualStudioGenerator.h"

class Win32VS2010Generator : public VisualStudioGenerator
{
public:
    using VisualStudioGenerator::VisualStudioGenerator;

    void generate() override;
    bool addProject(const std::string& name, const std::string& guid) override;

    std::string solutionText() const;
    std::string projectText(const std::string& name, const ProjectEntry& entry) const;
};
