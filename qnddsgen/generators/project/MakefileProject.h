#pragma once
// "LINUXMAKEFILE": pubMakefile, subMakefile, debug.mak and release.mak in the
// output directory, made from the templates of the working folder.
#include <string>
#include <vector>

#include "CodeWriter.h"
#include "SolutionMaker.h"

class MakefileProject : public SolutionMaker
{
public:
    MakefileProject();
    ~MakefileProject() override;
    void generate() override;

private:
    struct Values
    {
        std::vector<std::string> lists[2][3];  // [publication, subscription][list 1..3]
        std::string macros[2], includes[2], libraries[2];  // [debug, release]
    };
    void writeCMakefiles();
    void writeCppMakefiles();
    void write(const Values& v);

    CodeWriter m_publication, m_subscription, m_debug, m_release;
};
