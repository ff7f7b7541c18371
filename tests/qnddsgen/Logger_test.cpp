/*
 * Checks what the message log prints at each level choice and which output file names the registry
 * returns for a role and a class number. The log is one instance shared by the whole process, so
 * its test clears it before and after use, while the registry test builds its own object.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Logger.h"
#include "OutputFileRegistry.h"

namespace {

std::string printed(int level)
{
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    Logger::instance().printAll(level);
    return testing::internal::GetCapturedStdout();
}

TEST(Logger, MessagesAreCompletedAtEachLevelChoice)
{
    Logger& log = Logger::instance();
    log.clear();
    log.write("free");
    // A message with no text leaves no entry: the list holds 5 entries afterwards, not 6.
    Logger::error();
    Logger::error() << "a" << "b";
    Logger::info() << "c" << 42;
    Logger::warning() << "w";
    Logger::error() << "缺少输出目录\n";
    ASSERT_EQ(printed(3), "[]free\n[Error] ab\n[Info] c42\n[Warning] w\n[Error] 缺少输出目录\n\n");
    EXPECT_EQ(log.entries().size(), 5u);  // printing keeps the list
    EXPECT_EQ(printed(1), "[]free\n[Error] ab\n[Error] 缺少输出目录\n\n");
    EXPECT_EQ(printed(2), "[]free\n[Error] ab\n[Warning] w\n[Error] 缺少输出目录\n\n");
    log.clear();
}

TEST(OutputFileRegistry, RolesAndClasses)
{
    OutputFileRegistry reg;
    reg.registerOutputFile("t.h", 0);
    reg.registerOutputFile("t.c", 0);
    reg.registerOutputFile("p.cpp", 1);
    reg.registerOutputFile("s.cxx", 2);
    reg.registerOutputFile("c.hpp", 3);
    reg.registerOutputFile("J.java", 4);
    reg.registerOutputFile("x.xml", 0);
    reg.registerOutputFile("y.C", 1);
    reg.registerOutputFile("z.c", 5);
    using V = std::vector<std::string>;
    EXPECT_EQ(reg.filesOf(0, 1), V({"t.h"}));
    EXPECT_EQ(reg.filesOf(1, 1), V({"t.c", "p.cpp"}));
    EXPECT_EQ(reg.filesOf(1, 2), V({"t.c", "s.cxx"}));
    // Class 0 gives the lists of classes 1 and 2 one after the other, so the shared t.c stands in
    // it twice.
    EXPECT_EQ(reg.filesOf(1, 0), V({"t.c", "p.cpp", "t.c", "s.cxx"}));
    EXPECT_EQ(reg.filesOf(0, 3), V({"t.h", "c.hpp"}));
    EXPECT_EQ(reg.filesOf(2, 4), V({"J.java"}));
    EXPECT_EQ(reg.filesOf(1, 5), V());
}

}  // namespace
