#pragma once
// Compiling what qnddsgen wrote with each target's stock toolchain: C and
// XRCE-C with the C compiler, C++ with the C++ compiler (every example
// program also linked with the library), Java with javac against the
// binding's jar, C# with mcs against the binding, MEX with the C++ compiler
// against Octave's headers and the MEX stand-in headers. A test file that
// includes this defines C_COMPILER, CXX_COMPILER, QNDDS_LIBRARY,
// LINK_SANITIZER_FLAGS, JAVAC_EXE, QNDDS_JAR, MCS_EXE, CSHARP_BINDING,
// XRCE_RUNTIME_DIR, MEX_SHIM_DIR and MEX_INCLUDE_FLAGS.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "GenRun.h"

namespace targetcompile {

namespace fs = std::filesystem;

const std::chrono::milliseconds kToolLimit(600000);

inline std::vector<std::string> split(const std::string& words)
{
    std::istringstream in(words);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Every file below `dir` with that extension, in name order.
inline std::vector<std::string> filesOf(const std::string& dir, const std::string& extension)
{
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == extension)
            found.push_back(e.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

inline bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Runs a tool; a failure names the command and shows its output.
inline bool run(const std::string& exe, std::vector<std::string> args, const std::string& cwd)
{
    gentest::RunResult r = gentest::runProgram(exe, args, cwd, kToolLimit);
    std::string line = exe;
    for (const std::string& a : args)
        line += " " + a;
    EXPECT_EQ(0, r.status) << line << "\n" << r.out;
    return r.status == 0;
}

inline bool isMain(const std::string& path)
{
    for (const char* tail : {"_publication", "_subscription", "_clientMain", "_serviceMain"})
        for (const char* ext : {".c", ".cpp"})
            if (endsWith(path, std::string(tail) + ext))
                return true;
    return false;
}

// Each source of dir/out compiled alone; each example program linked with
// the other objects and the library, as the source's path + ".exe".
inline void compileAndLink(const std::string& compiler, const std::vector<std::string>& flags,
                           const std::string& ext, const std::string& dir)
{
    std::vector<std::string> objects, mains;
    for (const std::string& src : filesOf(dir + "/out", ext)) {
        const std::string obj = src + ".o";
        std::vector<std::string> args = flags;
        args.insert(args.end(), {"-I" + dir + "/out", "-c", src, "-o", obj});
        run(compiler, args, dir);
        (isMain(src) ? mains : objects).push_back(obj);
    }
    EXPECT_FALSE(objects.empty());
    for (const std::string& m : mains) {
        std::vector<std::string> args = {"-o", m.substr(0, m.size() - 2) + ".exe", m};
        args.insert(args.end(), objects.begin(), objects.end());
        args.insert(args.end(), {QNDDS_LIBRARY, "-lpthread", "-ldl", "-lrt"});
        for (const std::string& f : split(LINK_SANITIZER_FLAGS))
            args.push_back(f);
        run(CXX_COMPILER, args, dir);
    }
}

// Compiles what qnddsgen wrote into dir/out; Java classes go to dir/classes,
// C# into dir/generated.dll. With `extra` the C and C++ compilers also warn
// as -Wextra does (the RPC examples leave their stubs' parameters to the user).
inline void compileTarget(const std::string& language, const std::string& dir, bool extra = false)
{
    const std::string core = std::string("-I") + QNDDS_INCLUDE_DIR, cpp = std::string("-I") + QNDDS_CPP_INCLUDE_DIR;
    const std::string wextra = extra ? "-Wextra" : "-Wall";
    if (language == "C") {
        compileAndLink(C_COMPILER, {"-std=c11", "-Wall", wextra, "-Werror", core, cpp}, ".c", dir);
    } else if (language == "C++") {
        compileAndLink(CXX_COMPILER, {"-std=c++17", "-Wall", wextra, "-Werror", core, cpp}, ".cpp", dir);
    } else if (language == "JAVA") {
        // The build line users are given.
        std::vector<std::string> args = {"-encoding", "GBK", "-cp", QNDDS_JAR, "-d", dir + "/classes"};
        for (const std::string& f : filesOf(dir + "/out", ".java"))
            args.push_back(f);
        run(JAVAC_EXE, args, dir);
    } else if (language == "C#") {
        std::vector<std::string> args = {"-nologo", "-target:library", std::string("-r:") + CSHARP_BINDING,
                                         "-out:" + dir + "/generated.dll"};
        for (const std::string& f : filesOf(dir + "/out", ".cs"))
            args.push_back(f);
        run(MCS_EXE, args, dir);
    } else if (language == "XRCE-C") {
        for (const std::string& src : filesOf(dir + "/out", ".c"))
            run(C_COMPILER, {"-std=c11", "-Wall", wextra, "-Werror", std::string("-I") + XRCE_RUNTIME_DIR, "-I" + dir + "/out",
                             "-c", src, "-o", src + ".o"},
                dir);
    } else if (language == "MEX") {
        std::vector<std::string> flags = {"-std=c++17", "-Wall", wextra, "-Werror", "-DMX_HAS_INTERLEAVED_COMPLEX=1",
                                          std::string("-I") + MEX_SHIM_DIR, core, cpp, "-I" + dir + "/out"};
        for (const std::string& f : split(MEX_INCLUDE_FLAGS))
            flags.push_back(f);
        for (const std::string& src : filesOf(dir + "/out", ".cpp")) {
            std::vector<std::string> args = flags;
            args.insert(args.end(), {"-c", src, "-o", src + ".o"});
            run(CXX_COMPILER, args, dir);
        }
    }
}

// The tool a target needs, empty when the build found it.
inline std::string missingTool(const std::string& language)
{
    if (language == "JAVA" && (std::string(JAVAC_EXE).empty() || std::string(QNDDS_JAR).empty()))
        return "javac";
    if (language == "C#" && (std::string(MCS_EXE).empty() || std::string(CSHARP_BINDING).empty()))
        return "mcs";
    if (language == "MEX" && std::string(MEX_INCLUDE_FLAGS).empty())
        return "mkoctfile";
    return "";
}

}  // namespace targetcompile
