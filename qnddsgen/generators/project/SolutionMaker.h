#pragma once
// Base of the project writers (makefile, Eclipse and Visual Studio).
#include <string>
#include <vector>

class CodeWriter;

class SolutionMaker
{
public:
    explicit SolutionMaker(const std::string& folder);
    virtual ~SolutionMaker();
    virtual void generate() = 0;

    // False when a file could not be written; the run then fails.
    bool succeeded() const { return m_ok; }

protected:
    // Writes a whole file; a failure is reported by the file's name.
    void writeFile(const std::string& path, const std::string& text);
    // The written sources of a project role (the type files of every IDL file
    // included) that `listed` does not name yet, in recording order.
    static std::vector<std::string> sourcesBesides(const std::vector<std::string>& listed,
                                                   std::initializer_list<int> roles);

    std::string solutionDir;

private:
    bool m_ok = true;
};

// Fills `w` from a template of the working folder, or from the built-in text,
// saved there when the folder exists; a user's template is named in a warning.
void loadProjectTemplate(CodeWriter& w, const std::string& path, const char* builtIn);
