/*
 * Gives the project writers their shared steps: writing a whole file while remembering a failure,
 * finding recorded sources that a project does not name yet, and loading templates. A failed write
 * only clears a flag, so a writer can carry on and its caller asks succeeded() at the end.
 */
#include "SolutionMaker.h"

#include <algorithm>
#include <set>

#include "CodeGenerator.h"
#include "CodeWriter.h"
#include "GeneratorConfig.h"
#include "Logger.h"
#include "TextUtil.h"

SolutionMaker::SolutionMaker(const std::string& folder) : solutionDir(folder) { replaceAll(solutionDir, "\\", "/"); }

SolutionMaker::~SolutionMaker() = default;

void SolutionMaker::writeFile(const std::string& path, const std::string& text)
{
    CodeWriter w;
    w.setText(text);
    // Role -1: project files are no sources of any project.
    if (!CodeGenerator::writeOutputFile(w, path, -1))
        m_ok = false;
}

std::vector<std::string> SolutionMaker::sourcesBesides(const std::vector<std::string>& listed,
                                                       std::initializer_list<int> roles)
{
    std::set<std::string> seen(listed.begin(), listed.end());
    std::vector<std::string> out;
    // Inserting each name as it is found also drops repeats between roles.
    for (int role : roles)
        for (const std::string& f : GeneratorConfig::instance().outputFiles->filesOf(OutputFileRegistry::Source, role))
            if (seen.insert(f).second)
                out.push_back(f);
    return out;
}

void loadProjectTemplate(CodeWriter& w, const std::string& path, const char* builtIn)
{
    // Templates this run saved are the built-in text, not a user's.
    static std::set<std::string> savedThisRun;
    // Both sets live as long as the process, so a template loaded for several files is warned
    // about once.
    static std::set<std::string> warned;
    if (w.loadFile(path)) {
        if (!savedThisRun.count(path) && warned.insert(path).second)
            Logger::warning() << "使用工作目录中的工程模板 \"" << path << "\"\n";
        return;
    }
    w << builtIn;
    if (w.writeToFile(path))
        savedThisRun.insert(path);
}
