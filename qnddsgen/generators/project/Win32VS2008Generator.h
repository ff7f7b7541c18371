#pragma once
// Solution and ".vcproj" projects of Visual Studio 2008 (always Win32).
#include "VisualStudioGenerator.h"

class Win32VS2008Generator : public VisualStudioGenerator
{
public:
    using VisualStudioGenerator::VisualStudioGenerator;

    void generate() override;
    bool addProject(const std::string& name, const std::string& guid) override;

    std::string solutionText() const;
    std::string projectText(const std::string& name, const ProjectEntry& entry) const;
};
