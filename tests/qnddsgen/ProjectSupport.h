#pragma once
// Runs qnddsgen for a project kind in a working folder of its own and reads
// back what it wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GenRun.h"
#include "TestSupport.h"

namespace projecttest {

namespace fs = std::filesystem;

inline std::string idlPath(const std::string& name) { return std::string(QNDDSGEN_TEST_DIR) + "/project/idl/" + name; }

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A working folder with the IDL files copied in and an "out" folder.
struct Generated
{
    std::string dir;
    gentest::RunResult result;
    std::string out() const { return dir + "/out"; }
    std::string file(const std::string& name) const { return readFile(out() + "/" + name); }
};

inline std::string freshDir(const std::string& tag)
{
    std::string dir = omktest::makeTempDir(tag);
    fs::create_directories(dir + "/out");
    for (const char* idl : {"Sensor.idl", "Calc.idl", "Base.idl", "Shapes.idl"})
        fs::copy_file(idlPath(idl), dir + "/" + idl);
    return dir;
}

inline gentest::RunResult generate(const std::string& dir, const std::string& idl, const std::string& language,
                                   const std::string& project, std::vector<std::string> extra = {})
{
    std::vector<std::string> args = {"-i", idl, "-d", "out", "-l", language, "-p", project};
    args.insert(args.end(), extra.begin(), extra.end());
    return gentest::runProgram(QNDDSGEN_EXE, args, dir);
}

inline Generated generateIn(const std::string& tag, const std::string& idl, const std::string& language,
                      const std::string& project, std::vector<std::string> extra = {})
{
    Generated r;
    r.dir = freshDir(tag);
    r.result = generate(r.dir, idl, language, project, extra);
    return r;
}

// Every regular file under `root`, relative names, with contents.
inline std::map<std::string, std::string> allFiles(const std::string& root)
{
    std::map<std::string, std::string> files;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[fs::relative(e.path(), root).string()] = readFile(e.path().string());
    return files;
}

inline std::string goldenDir() { return std::string(QNDDSGEN_TEST_DIR) + "/project/golden"; }

// Compares whole files with their golden texts; QNDDSGEN_UPDATE_GOLDEN=1
// rewrites the golden files instead.
inline void expectGolden(const std::string& golden, const std::string& path)
{
    std::string actual = readFile(path);
    std::string file = goldenDir() + "/" + golden;
    if (std::getenv("QNDDSGEN_UPDATE_GOLDEN")) {
        writeFile(file, actual);
        return;
    }
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(readFile(file), actual) << "differs from " << file;
}

// The words of a make variable's value ("V := ..." or "V += ..."),
// backslash continuations joined.
inline std::vector<std::string> makeWords(const std::string& text, const std::string& variable)
{
    std::string joined;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\n') {
            joined += ' ';
            ++i;
        } else {
            joined += text[i];
        }
    }
    std::istringstream lines(joined);
    for (std::string line; std::getline(lines, line);) {
        for (const char* op : {" := ", " += ", " = "}) {
            if (line.rfind(variable + op, 0) != 0)
                continue;
            std::istringstream words(line.substr(variable.size() + std::string(op).size()));
            std::vector<std::string> out;
            for (std::string w; words >> w;)
                out.push_back(w);
            return out;
        }
    }
    return {};
}

// A file of an interface run that belongs to the other program: the service
// class to the client (publication side), the client class to the service.
inline bool otherProgramsClass(const std::string& name, const std::string& programSuffix)
{
    const bool serviceSide = programSuffix == "_service" || programSuffix == "_subscription";
    const std::string stem = name.substr(0, name.rfind('.'));
    const std::string other = serviceSide ? "Client" : "Service";
    return stem.size() > other.size() && stem.compare(stem.size() - other.size(), other.size(), other) == 0;
}

// The C or C++ sources of `out` a program needs: every one written, less the
// examples and the client or service class of the other programs.
inline std::set<std::string> neededSources(const std::string& out, const std::string& programSuffix)
{
    std::set<std::string> need;
    for (auto& e : fs::directory_iterator(out)) {
        std::string n = e.path().filename().string();
        std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".c" && ext != ".cpp"))
            continue;
        bool example = n.find("_publication.") != std::string::npos || n.find("_subscription.") != std::string::npos ||
            n.find("_clientMain.") != std::string::npos || n.find("_serviceMain.") != std::string::npos;
        if (example && n.find(programSuffix + ".") == std::string::npos &&
            n.find(programSuffix + "Main.") == std::string::npos)
            continue;
        if (otherProgramsClass(n, programSuffix))
            continue;
        need.insert(n);
    }
    return need;
}

}  // namespace projecttest
