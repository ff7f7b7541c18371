#pragma once
// "LINUXECLIPSE": an Eclipse CDT managed-build project per example program,
// in <out>/publication and <out>/subscription, building from the sources in
// the output directory.
#include <string>
#include <vector>

#include "SolutionMaker.h"

class LinuxGenerator : public SolutionMaker
{
public:
    LinuxGenerator();
    ~LinuxGenerator() override;
    void setOutputDir(std::string dir);
    void generate() override;

    std::string makefileText(const std::string& kind) const;
    std::string objectsMkText() const;
    std::string sourcesMkText() const;
    std::string subdirMkText(const std::string& kind) const;
    void writeCProjectFile(const std::string& kind);
    void writeProjectFile(const std::string& kind);

private:
    // The bare source names the program of `kind` builds from.
    std::vector<std::string> sources(const std::string& kind) const;

    std::string outputDir;
    std::string subscriptionDir;
    std::string publicationDir;
};
