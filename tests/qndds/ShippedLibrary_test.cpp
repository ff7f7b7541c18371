// The shipped library defines no core function as a weak symbol: a same-named
// function of a program built on it could silently replace it. The functions
// tests replace are marked as seams in the sources and are weak only in the
// test units (qndds_test_seams).
#include <gtest/gtest.h>
#include <dirent.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

// The names of the functions marked as seams in the core sources.
std::set<std::string> seamNames()
{
    std::set<std::string> names;
    const std::regex seam("^QNDDS_TEST_SEAM [^(]*?([A-Za-z_][A-Za-z_0-9]*)\\(");
    DIR* d = opendir(QNDDS_CORE_SOURCES);
    for (struct dirent* e = d == NULL ? NULL : readdir(d); e != NULL; e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() < 5 || name.compare(name.size() - 4, 4, ".cpp") != 0) {
            continue;
        }
        std::ifstream in(std::string(QNDDS_CORE_SOURCES) + "/" + name);
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (std::regex_search(line, m, seam)) {
                names.insert(m[1]);
            }
        }
    }
    if (d != NULL) {
        closedir(d);
    }
    return names;
}

// Each defined function name of the library (demangled, without its
// parameters) with the nm types it has.
std::map<std::string, std::string> definedSymbols(const char* library)
{
    std::map<std::string, std::string> types;
    const std::string cmd = std::string("nm -C --defined-only '") + library + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == NULL) {
        return types;
    }
    char line[4096];
    while (fgets(line, sizeof(line), p) != NULL) {
        // "<address> <type> <name>"
        char* type = strchr(line, ' ');
        if (type == NULL || type[1] == '\0' || type[2] != ' ') {
            continue;
        }
        std::string name = type + 3;
        name = name.substr(0, name.find_first_of("(\n"));
        types[name] += type[1];
    }
    pclose(p);
    return types;
}

TEST(ShippedLibrary, DefinesNoCoreFunctionAsWeak)
{
    const std::set<std::string> seams = seamNames();
    ASSERT_GE(seams.size(), 39u) << "seams not found in " << QNDDS_CORE_SOURCES;
    const std::map<std::string, std::string> symbols = definedSymbols(QNDDS_LIBRARY);
    ASSERT_FALSE(symbols.empty()) << "nm read nothing of " << QNDDS_LIBRARY;
    for (const std::string& name : seams) {
        auto it = symbols.find(name);
        ASSERT_NE(it, symbols.end()) << name << " is not defined in the library";
        EXPECT_NE(it->second.find('T'), std::string::npos) << name << ": " << it->second;
        EXPECT_EQ(it->second.find_first_of("WwVv"), std::string::npos) << name << ": " << it->second;
    }
}

// No core unit marks a function weak on its own, outside the seams.
TEST(ShippedLibrary, CoreSourcesMarkNothingWeakOutsideTheSeams)
{
    DIR* d = opendir(QNDDS_CORE_SOURCES);
    ASSERT_NE(d, nullptr);
    for (struct dirent* e = readdir(d); e != NULL; e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        std::ifstream in(std::string(QNDDS_CORE_SOURCES) + "/" + name);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            EXPECT_EQ(line.find("__attribute__((weak"), std::string::npos) << name << ":" << number;
            EXPECT_EQ(line.find("#pragma weak"), std::string::npos) << name << ":" << number;
        }
    }
    closedir(d);
}

}  // namespace
