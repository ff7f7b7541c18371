// The process name read from /proc/self/exe.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <string>

#include "ProcessUtility.h"

namespace {

std::string exeName()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n < 0) {
        return "";
    }
    path[n] = '\0';
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

TEST(ProcessUtility, ProcessNameNeedsRoomForTerminator)
{
    const std::string want = exeName();
    ASSERT_FALSE(want.empty());
    struct Case {
        size_t length;
        int ret;
    };
    const Case cases[] = {{want.size() + 1, 0}, {want.size() + 40, 0}, {want.size(), -1}, {0, -1}};
    for (const Case& c : cases) {
        std::string buf(want.size() + 64, '#');
        testing::internal::CaptureStdout();
        int ret = QNGetProcessName(&buf[0], (unsigned)c.length);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ret, c.ret) << c.length;
        if (c.ret == 0) {
            EXPECT_STREQ(buf.c_str(), want.c_str());
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(out, "buffer(" + std::to_string(c.length) + ") in parameter is not enough for path(" +
                               std::to_string(want.size()) + ").\n");
            EXPECT_EQ(buf[0], '#');
        }
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(QNGetProcessName(nullptr, 100), -1);
    testing::internal::GetCapturedStdout();
}

}  // namespace
