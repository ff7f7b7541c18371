// The Java remote-procedure-call files qnddsgen writes with -l JAVA -e for an
// interface marked @Service, compared whole: the four classes in the
// interface's module folder and the two example mains in the output folder;
// the same under -java_package, whose request and reply headers stay the
// runtime's; and an interface without @Service, which gets its lowered
// types, a warning and no RPC file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GenRun.h"
#include "TestSupport.h"
#include "TextUtil.h"

namespace {

using gentest::readFile;

// The reviewed texts are kept in UTF-8; the files carry their Chinese in GB2312.
std::string golden(const std::string& path)
{
    std::string out;
    EXPECT_TRUE(gb2312FromUtf8(readFile(path), out)) << path;
    return out;
}

struct Work {
    std::string dir = omktest::makeTempDir("qnddsgen_java_rpc");
    ~Work() { std::filesystem::remove_all(dir); }
};

TEST(JavaRPCFiles, ClassesAndExamplesWhole)
{
    struct Case {
        const char* idl;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"calc",
         {"CalcClient.java", "CalcService.java", "Calc_Replier.java", "Calc_Requester.java", "CalcClient_main.java",
          "CalcService_main.java"}},
        {"rich",
         {"Rpc/RichClient.java", "Rpc/RichService.java", "Rpc/Rich_Replier.java", "Rpc/Rich_Requester.java",
          "RichClient_main.java", "RichService_main.java"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idl);
        Work w;
        const std::string base = std::string(QNDDSGEN_TEST_DIR) + "/java/rpc/";
        auto r = gentest::runGen({"-i", base + c.idl + ".idl", "-d", "out", "-l", "JAVA", "-e", "NORMAL"}, w.dir);
        ASSERT_EQ(r.status, 0) << r.out;
        for (const std::string& f : c.files)
            EXPECT_EQ(readFile(w.dir + "/out/" + f), golden(base + c.idl + "/" + f)) << f;
        // The RPC examples replace the publication examples.
        EXPECT_FALSE(std::filesystem::exists(w.dir + "/out/" + c.idl + "_publication.java"));
    }
}

// Under -java_package the classes move into the package's folder and name
// the package in their package lines, the example mains import it, and the
// request and reply headers stay the runtime's classes of com.qndds.rpc.idl:
// prefixed with the package they would name classes that do not exist.
TEST(JavaRPCFiles, JavaPackageKeepsTheRuntimeHeaders)
{
    Work w;
    auto r = gentest::runGen({"-i", std::string(QNDDSGEN_TEST_DIR) + "/java/rpc/rich.idl", "-d", "out", "-l", "JAVA",
                              "-e", "NORMAL", "-java_package", "com.acme"},
                             w.dir);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string dir = w.dir + "/out/com.acme/";
    struct Case {
        const char* file;
        std::vector<std::string> has;
    };
    const Case cases[] = {
        {"Rpc/RichClient.java", {"package com.acme.Rpc;\n\nimport ", "protected Rich_Request reqData;"}},
        {"Rpc/RichService.java", {"package com.acme.Rpc;\n\nimport "}},
        {"Rpc/Rich_Replier.java", {"package com.acme.Rpc;\n\nimport "}},
        {"Rpc/Rich_Requester.java", {"package com.acme.Rpc;\n\nimport "}},
        {"Rpc/Rich_Request.java",
         {"import com.qndds.rpc.idl.RequestHeader;\n", "public RequestHeader header = new RequestHeader();",
          "public com.acme.Rpc.Rich_Call data"}},
        {"Rpc/Rich_Reply.java",
         {"import com.qndds.rpc.idl.ReplyHeader;\n", "public ReplyHeader header = new ReplyHeader();"}},
        {"Rpc/Rich_RequestTypeSupport.java", {" RequestHeaderTypeSupport.get_instance()"}},
        {"Rpc/Rich_ReplyTypeSupport.java", {" ReplyHeaderTypeSupport.get_instance()"}},
        {"RichClient_main.java", {"import com.acme.Rpc.*;\n"}},
        {"RichService_main.java", {"import com.acme.Rpc.*;\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = readFile(dir + c.file);
        for (const std::string& h : c.has)
            EXPECT_NE(text.find(h), std::string::npos) << h << "\n" << text;
        EXPECT_EQ(text.find("com.acme.RequestHeader"), std::string::npos);
        EXPECT_EQ(text.find("com.acme.ReplyHeader"), std::string::npos);
    }
}

TEST(JavaRPCFiles, InterfaceWithoutServiceWarnsOnceAndWritesNoRpcFile)
{
    Work w;
    auto r = gentest::runGen({"-i", std::string(QNDDSGEN_TEST_DIR) + "/java/rpc/plain.idl", "-d", "out", "-l", "JAVA",
                              "-e", "NORMAL"},
                             w.dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "[Warning] Interface \"Plain\" is not marked @Service: no Java RPC classes or examples are "
                     "written for it\n\n[Info] 生成成功\n\n");
    for (const char* f : {"M/PlainClient.java", "M/PlainService.java", "M/Plain_Replier.java", "M/Plain_Requester.java",
                          "PlainClient_main.java", "PlainService_main.java"})
        EXPECT_FALSE(std::filesystem::exists(w.dir + "/out/" + f)) << f;
    EXPECT_TRUE(std::filesystem::exists(w.dir + "/out/M/Plain_Request.java"));
    EXPECT_TRUE(std::filesystem::exists(w.dir + "/out/M/Plain_ReplyTypeSupport.java"));
}

}  // namespace
