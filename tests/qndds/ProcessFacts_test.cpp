// Process id, executable path and user name.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <string>

#include "ProcessUtility.h"

namespace {

TEST(ProcessFacts, PathNeedsRoomForTerminator)
{
    char want[4096];
    ssize_t n = readlink("/proc/self/exe", want, sizeof(want) - 1);
    ASSERT_GT(n, 0);
    want[n] = '\0';
    struct Case {
        unsigned length;
        int ret;
    };
    const Case cases[] = {{(unsigned)n + 1, 0}, {(unsigned)n + 100, 0}, {(unsigned)n, -2}, {1, -2}};
    for (const Case& c : cases) {
        std::string buf((size_t)n + 128, '#');
        testing::internal::CaptureStdout();
        int ret = QNGetProcessPath(&buf[0], c.length);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(ret, c.ret) << c.length;
        if (ret == 0) {
            EXPECT_STREQ(buf.c_str(), want);
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(out, "length(" + std::to_string(c.length) + ") is not enough(" + std::to_string(n + 1) +
                               ") in parameter.\n");
        }
    }
}

TEST(ProcessFacts, IdAndUserName)
{
    EXPECT_EQ(QNGetProcessId(), (int)getpid());
    char user[32];
    memset(user, '#', sizeof(user));
    EXPECT_EQ(QNGetUserName(user, sizeof(user)), 0);
    EXPECT_STREQ(user, "LINUX USER");
    EXPECT_EQ(user[11], '#');
}

}  // namespace
