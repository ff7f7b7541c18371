// The client functions keep C linkage, in the archive and in the shared library.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

// Returns what the command prints. If it cannot be started the text is empty, so the searches
// below fail rather than pass unnoticed.
std::string symbolsOf(const std::string& command)
{
    std::string text;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n = 0;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
        pclose(p);
    }
    return text;
}

TEST(ClockInterface, ClientFunctionsHaveCLinkage)
{
    const std::string archive = symbolsOf("nm --defined-only '" CLOCKSERVICE_LIBRARY "'");
    const std::string shared = symbolsOf("nm -D --defined-only '" OMK_SHARED_LIBRARY "'");
    for (const char* name : {"csc_init_client", "csc_currnet_clock_id", "csc_get_clock_state", "csc_wait_clock_run",
                             "csc_get_clock_lt", "csc_wait_clock_lt", "csc_wait_clock_lt_timeout", "csc_advance_lt",
                             "csc_version"}) {
        // "T" marks a global function in nm's listing. The space before the name rules out a
        // mangled C++ name, and the newline keeps csc_wait_clock_lt from being found in
        // csc_wait_clock_lt_timeout.
        const std::regex text(std::string(" T ") + name + "\n");
        EXPECT_TRUE(std::regex_search(archive, text)) << name;
        EXPECT_TRUE(std::regex_search(shared, text)) << name;
    }
}

}  // namespace
