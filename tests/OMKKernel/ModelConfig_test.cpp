// The model configuration file: instance name, task record and local design,
// each failure with the records it leaves in the kernel log.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcessSupport.h"
#include "KernelLogCapture.h"
#include "OMKKernel/ConfigReader.h"
#include "QNBase/QNConfigFile.h"
#include "QNBase/QNFileSystem.h"
#include "TestSupport.h"
#include "UnreadableFiles.h"

using kerneltest::Captured;

namespace {

const char* const kMulticastInput =
    R"(<model><instance name="m" local="1"><inputs>
<input name="in" topic="T"><multicast address="239.1.1.1" %PORT%/></input>
</inputs></instance></model>)";

class ModelConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = omktest::makeTempDir("ModelConfig");
        ASSERT_FALSE(m_dir.empty());
        m_savedCwd = base::CFileSystem::currentDirectory();
    }
    void TearDown() override
    {
        base::CFileSystem::currentDirectory(m_savedCwd);
        base::CFileSystem::removeAll(m_dir);
    }

    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    static Captured info(const std::string& text) { return {omklog::INFO, "Framework", text}; }
    static Captured warn(const std::string& text) { return {omklog::WARN, "Framework", text}; }
    static Captured fatal(const std::string& text) { return {omklog::FATAL, "Framework", text}; }
    static std::string readLine(const std::string& path) { return "读取模型配置文件" + path; }

    std::string m_dir;
    std::string m_savedCwd;
    kerneltest::LogCapture m_log;
};

}  // namespace

TEST_F(ModelConfig, TaskAttributes)
{
    struct Case {
        const char* what;
        const char* task;
        int64_t timeStep;
        int64_t waitMs;
        bool passive;
    };
    const Case cases[] = {
        {"defaults", R"(<task uuid="u" name="n"/>)", 1000, -1, true},
        {"hexadecimal time step", R"(<task uuid="u" name="n" time_step="0x3E8"/>)", 1000, -1, true},
        {"octal time step", R"(<task uuid="u" name="n" time_step="010"/>)", 8, -1, true},
        {"time step without digits", R"(<task uuid="u" name="n" time_step="fast"/>)", 0, -1, true},
        {"passive word", R"(<task uuid="u" name="n" passive="true"/>)", 1000, -1, false},
        {"passive 2", R"(<task uuid="u" name="n" passive="2"/>)", 1000, -1, true},
        {"passive 0", R"(<task uuid="u" name="n" passive="0" join_wait_time="250"/>)", 1000, 250, false},
        {"two tasks, the first counts",
         R"(<task uuid="u" name="n" time_step="20"/><task uuid="v" name="w" time_step="30"/>)", 20, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write("task.xml", std::string("<model><instance/>") + c.task + "</model>");
        TaskInfo task;
        readTaskInfo(path, &task);
        EXPECT_EQ(task.uuid, "u");
        EXPECT_EQ(task.name, "n");
        EXPECT_EQ(task.timeStep, c.timeStep);
        EXPECT_EQ(task.waitMs, c.waitMs);
        EXPECT_EQ(task.passive, c.passive);
        EXPECT_EQ(m_log.take(), std::vector<Captured>{info(readLine(base::CFileSystem::absolute(path)))});
    }
}

// A join wait past 2^31 ms is clamped to 2^31 - 1 with a WARN; one just
// within is taken as it is.
TEST_F(ModelConfig, JoinWaitPastTwoToTheThirtyFirstIsClamped)
{
    struct Case {
        const char* wait;
        int64_t waitMs;
        bool warned;
    };
    const Case cases[] = {
        {"99999999999999999999999", 2147483647, true},  // beyond 64 bits: strtoll's largest
        {"2147483648", 2147483647, true},
        {"2147483647", 2147483647, false},
        {"-99999999999999999999999", INT64_MIN, false},  // no wait at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        const std::string path =
            write("wait.xml", std::string("<model><instance/><task uuid=\"u\" name=\"n\" join_wait_time=\"") + c.wait +
                                  "\"/></model>");
        TaskInfo task;
        readTaskInfo(path, &task);
        EXPECT_EQ(task.waitMs, c.waitMs);
        std::vector<Captured> records{info(readLine(base::CFileSystem::absolute(path)))};
        if (c.warned)
            records.push_back(warn(std::string("加入任务的等待时间") +
                                   (std::string(c.wait) == "2147483648" ? "2147483648" : "9223372036854775807") +
                                   "毫秒超出范围，按2147483647毫秒等待"));
        EXPECT_EQ(m_log.take(), records);
    }
}

// A join wait that is no plain integer is read as the C library reads it,
// with the WARN the clamp gives, naming the text and the wait it makes;
// plain integers, below 0 too, are taken without a word.
TEST_F(ModelConfig, JoinWaitThatIsNoPlainNumberIsWarned)
{
    struct Case {
        const char* wait;
        int64_t waitMs;
        const char* waited;  // the wait the WARN names; null: no WARN
    };
    const Case cases[] = {
        {"1e23", 1, "1"},
        {"abc", 0, "0"},
        {"250ms", 250, "250"},
        {"0x", 0, "0"},
        {" ", 0, "0"},
        {"-5", -5, nullptr},
        {"0", 0, nullptr},
        {" 250 ", 250, nullptr},
        {"0x10", 16, nullptr},
        {"-1", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        const std::string path =
            write("wait.xml", std::string("<model><instance/><task uuid=\"u\" name=\"n\" join_wait_time=\"") + c.wait +
                                  "\"/></model>");
        TaskInfo task;
        readTaskInfo(path, &task);
        EXPECT_EQ(task.waitMs, c.waitMs);
        std::vector<Captured> records{info(readLine(base::CFileSystem::absolute(path)))};
        if (c.waited != nullptr)
            records.push_back(warn(std::string("加入任务的等待时间") + c.wait + "毫秒超出范围，按" + c.waited + "毫秒等待"));
        EXPECT_EQ(m_log.take(), records);
    }
}

// Why each unreadable kind is refused, in config.ini's words.
std::string refusalOf(const std::string& name, const std::string& path)
{
    if (name == "a 100 MB file") return "\"" + path + "\" has 104857600 bytes, more than the 16777216 it may have";
    return "\"" + path + "\" is not a regular file";
}

// A configuration file swapped for a device, a pipe, a folder or a 100 MB
// file after the model resolved it is refused at once at the join, with the
// WARN that names it and says why: without waiting on it (the child would be
// killed) nor reading more of it than a configuration may have (16 MB).
TEST_F(ModelConfig, UnreadableConfigurationIsRefusedAtOnce)
{
    int n = 0;
    for (const unreadable::Kind& kind : unreadable::kinds()) {
        SCOPED_TRACE(kind.name);
        const std::string path = m_dir + "/unreadable" + std::to_string(++n) + ".xml";
        ASSERT_TRUE(kind.make(path));
        const childtest::ChildRun run = childtest::runCaptured([&] {
            TaskInfo task;
            task.uuid = "prepared";
            readTaskInfo(path, &task);
            const std::vector<Captured> records = m_log.take();
            const std::string absolute = base::CFileSystem::absolute(path);
            const std::vector<Captured> expected{warn(readLine(absolute) + "失败：" + refusalOf(kind.name, path))};
            if (records != expected)
                for (const Captured& r : records) std::fprintf(stderr, "got: %s\n", r.text.c_str());
            return task.uuid == "prepared" && records == expected ? 0 : 1;
        });
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_GE(run.readBytes, 0);
        EXPECT_LT(run.readBytes, 17 << 20);
    }
}

// Named by the model, such a file is found and refused for what it is, not
// reported missing; a file one byte over the bound likewise.
TEST_F(ModelConfig, AnUnreadableNamedConfigurationIsRefusedNotMissing)
{
    std::vector<std::pair<std::string, std::string>> files;  // path, refusal
    int n = 0;
    for (const unreadable::Kind& kind : unreadable::kinds()) {
        const std::string path = m_dir + "/named" + std::to_string(++n) + ".xml";
        ASSERT_TRUE(kind.make(path)) << kind.name;
        files.push_back({path, refusalOf(kind.name, path)});
    }
    const std::string over = m_dir + "/over.xml";
    {
        const int fd = ::open(over.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_TRUE(fd >= 0 && ::ftruncate(fd, (16LL << 20) + 1) == 0);
        ::close(fd);
    }
    files.push_back({over, "\"" + over + "\" has 16777217 bytes, more than the 16777216 it may have"});
    for (const auto& f : files) {
        SCOPED_TRACE(f.first);
        const childtest::ChildRun run = childtest::runCaptured([&] {
            std::string resolved = "unchanged";
            const std::string name = readModelInstanceName(f.first.c_str(), "Default", &resolved);
            const std::vector<Captured> records = m_log.take();
            const std::vector<Captured> expected{
                warn(readLine(base::CFileSystem::absolute(f.first)) + "失败：" + f.second)};
            if (records != expected)
                for (const Captured& r : records) std::fprintf(stderr, "got: %s\n", r.text.c_str());
            return name == "Default" && resolved == "unchanged" && records == expected ? 0 : 1;
        });
        EXPECT_EQ(0, run.status) << run.err;
    }
}

TEST_F(ModelConfig, TaskFailuresKeepThePreparedRecord)
{
    const std::string missing = m_dir + "/missing.xml";
    const std::string empty = write("empty.xml", "");
    const std::string blank = write("blank.xml", " \n ");
    const std::string broken = write("broken.xml", "<model attr=1/>");
    const std::string noTask = write("notask.xml", R"(<model><instance name="only"/></model>)");
    struct Case {
        std::string path;
        std::vector<Captured> records;
    };
    const Case cases[] = {
        {missing, {warn(readLine(missing) + "失败")}},
        {empty, {warn(readLine(empty) + "失败")}},
        {blank, {info(readLine(blank)), fatal("解析模型配置文件" + blank + "错误，未找到XML根节点")}},
        {broken, {info(readLine(broken)),
                  warn("解析模型配置文件" + broken + "错误，位置：1/>，原因：expected ' or \"")}},
        {noTask, {info(readLine(noTask)), fatal("模型配置文件" + noTask + "无task节点")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TaskInfo task;
        task.uuid = "prepared";
        task.timeStep = 7;
        task.passive = false;
        readTaskInfo(c.path, &task);
        EXPECT_EQ(task.uuid, "prepared");
        EXPECT_EQ(task.name, "");
        EXPECT_EQ(task.timeStep, 7);
        EXPECT_EQ(task.waitMs, -1);
        EXPECT_FALSE(task.passive);
        EXPECT_EQ(m_log.take(), c.records);
    }
    readTaskInfo(noTask, nullptr);
    EXPECT_TRUE(m_log.take().empty());
}

TEST_F(ModelConfig, DomainIds)
{
    struct Case {
        const char* domain;
        unsigned int expected;
    };
    const Case cases[] = {
        {R"(<domain id="232"/>)", 232}, {R"(<domain id="233"/>)", 100}, {R"(<domain id="0"/>)", 100},
        {R"(<domain id="-5"/>)", 100},  {"", 100},                      {R"(<domain/>)", 100},
        {R"(<domain id="0x10"/>)", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.domain);
        const std::string path =
            write("design.xml", std::string(R"(<model><instance name="m" local="1">)") + c.domain + "</instance></model>");
        aub::ModelInitDesign design;
        EXPECT_TRUE(readDesignConfig(path, &design));
        EXPECT_EQ(design.domainId, c.expected);
        EXPECT_EQ(m_log.take(), std::vector<Captured>{info(readLine(path))});
    }
}

TEST_F(ModelConfig, LocalDesignTimersInputsAndOutputs)
{
    const std::string path = write("design.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- a local design -->
<model>
  <instance name="m" local="1">
    <domain id="7"/>
    <timers>
      <timer name="fast" interval="10"/>
      <timer name="never" interval="0"/>
      <timer interval="5"/>
      <timer name="hex" interval="0x10"/>
    </timers>
    <inputs>
      <input name="a" topic="TA" status="Latest">
        <reliable> true </reliable>
        <minimum_trans_interval>25ms</minimum_trans_interval>
        <timeout_unsent_warning>300</timeout_unsent_warning>
      </input>
      <input name="dropped"/>
      <input name="b" topic="TB">
        <reliable>TRUE</reliable>
        <minimum_trans_interval status="latest">9</minimum_trans_interval>
        <multicast address="239.1.1.1" port="70000"/>
      </input>
    </inputs>
    <outputs>
      <output name="o" topic="TO"><reliable>true</reliable></output>
      <output topic="TX"/>
    </outputs>
  </instance>
</model>)");
    aub::ModelInitDesign design;
    ASSERT_TRUE(readDesignConfig(path, &design));
    EXPECT_EQ(design.domainId, 7u);

    ASSERT_EQ(design.threads.size(), 2u);
    EXPECT_EQ(design.threads[0].name, "fast");
    EXPECT_EQ(design.threads[0].interval, 10);
    EXPECT_EQ(design.threads[0].syncType, aub::ThreadConfig::SyncNo);
    EXPECT_EQ(design.threads[1].name, "hex");
    EXPECT_EQ(design.threads[1].interval, 16);

    ASSERT_EQ(design.inputs.size(), 2u);
    const aub::ModelIO& a = design.inputs[0];
    EXPECT_EQ(a.interfaceName, "a");
    EXPECT_EQ(a.topicName, "TA");
    EXPECT_EQ(a.transmissionType, aub::ModelIO::BestEffort);  // blanks around the word
    EXPECT_EQ(a.transmissionInterval.type, aub::ModelIO::TransmissionInterval::Latest);
    EXPECT_EQ(a.transmissionInterval.interval, 25);
    EXPECT_EQ(a.transmissionTimeoutWarning, 300);
    EXPECT_EQ(a.multicast.address, "");
    EXPECT_EQ(a.multicast.port, 0);
    const aub::ModelIO& b = design.inputs[1];
    EXPECT_EQ(b.interfaceName, "b");
    EXPECT_EQ(b.transmissionType, aub::ModelIO::Reliable);
    // status on the interval element itself is not consulted
    EXPECT_EQ(b.transmissionInterval.type, aub::ModelIO::TransmissionInterval::All);
    EXPECT_EQ(b.transmissionInterval.interval, 9);
    EXPECT_EQ(b.transmissionTimeoutWarning, 0);
    EXPECT_EQ(b.multicast.address, "239.1.1.1");
    EXPECT_EQ(b.multicast.port, 4464);  // 70000, low 16 bits

    ASSERT_EQ(design.outputs.size(), 1u);
    EXPECT_EQ(design.outputs[0].interfaceName, "o");
    EXPECT_EQ(design.outputs[0].transmissionType, aub::ModelIO::Reliable);
    // Without an interval element: type All, interval 0.
    EXPECT_EQ(design.outputs[0].transmissionInterval.type, aub::ModelIO::TransmissionInterval::All);
    EXPECT_EQ(design.outputs[0].transmissionInterval.interval, 0);
    EXPECT_EQ(m_log.take(), std::vector<Captured>{info(readLine(path))});
}

TEST_F(ModelConfig, UnusableMulticastPortIsKeptAsZero)
{
    const char* ports[] = {"", R"(port="")", R"(port="abc")", R"(port="99999999999")", R"(port="-99999999999")"};
    for (const char* port : ports) {
        SCOPED_TRACE(port);
        std::string text = kMulticastInput;
        text.replace(text.find("%PORT%"), 6, port);
        const std::string path = write("multicast.xml", text);
        aub::ModelInitDesign design;
        ASSERT_TRUE(readDesignConfig(path, &design));
        ASSERT_EQ(design.inputs.size(), 1u);
        EXPECT_EQ(design.inputs[0].multicast.address, "239.1.1.1");
        EXPECT_EQ(design.inputs[0].multicast.port, 0);
        std::string shown = port;
        shown = shown.empty() ? "" : shown.substr(6, shown.size() - 7);
        EXPECT_EQ(m_log.take(), (std::vector<Captured>{info(readLine(path)),
                                                       warn("接口in的组播端口\"" + shown + "\"无效，使用端口0")}));
    }
}

TEST_F(ModelConfig, NoLocalDesign)
{
    const std::string noLocal = write("nolocal.xml", R"(<model><instance name="m"><domain id="5"/></instance></model>)");
    const std::string wordLocal = write("word.xml", R"(<model><instance name="m" local="yes"/></model>)");
    const std::string noInstance = write("noinstance.xml", R"(<model><task uuid="u"/></model>)");
    const std::string missing = m_dir + "/missing.xml";
    struct Case {
        std::string path;
        std::vector<Captured> records;
    };
    const Case cases[] = {
        {noLocal, {info(readLine(noLocal))}},
        {wordLocal, {info(readLine(wordLocal))}},
        {noInstance, {info(readLine(noInstance)), fatal("模型配置文件" + noInstance + "无instance节点")}},
        {missing, {warn(readLine(missing) + "失败")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        aub::ModelInitDesign design;
        design.domainId = 42;
        EXPECT_FALSE(readDesignConfig(c.path, &design));
        EXPECT_EQ(design.domainId, 42u);
        EXPECT_TRUE(design.inputs.empty() && design.outputs.empty() && design.threads.empty());
        EXPECT_EQ(m_log.take(), c.records);
    }
    EXPECT_FALSE(readDesignConfig(noLocal, nullptr));
    aub::ModelInitParam param;
    EXPECT_FALSE(readPropertyConfig(noLocal, &param));
}

TEST_F(ModelConfig, InstanceName)
{
    const std::string named = write("named.xml", R"(<model><instance name="Radar-1"/></model>)");
    const std::string nameless = write("nameless.xml", R"(<model><instance/></model>)");
    const std::string emptyName = write("emptyname.xml", R"(<model><instance name=""/></model>)");
    const std::string noInstance = write("noinstance.xml", R"(<model><task/></model>)");
    struct Case {
        std::string path;
        std::string name;
        bool resolved;
        std::vector<Captured> records;
    };
    const Case cases[] = {
        {named, "Radar-1", true, {info(readLine(named))}},
        {nameless, "Default", true, {info(readLine(nameless))}},
        {emptyName, "Default", true, {info(readLine(emptyName))}},
        {noInstance, "Default", false, {info(readLine(noInstance)), fatal("模型配置文件" + noInstance + "无instance节点")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string resolved = "unchanged";
        EXPECT_EQ(readModelInstanceName(c.path.c_str(), "Default", &resolved), c.name);
        EXPECT_EQ(resolved, c.resolved ? c.path : "unchanged");
        EXPECT_EQ(m_log.take(), c.records);
    }
    EXPECT_EQ(readModelInstanceName(named.c_str(), "Default"), "Radar-1");
}

TEST_F(ModelConfig, LookupFallsBackToTheBareNameInTheWorkingFolder)
{
    write("ModelConfig.xml", R"(<model><instance name="fallback"/></model>)");
    write("Other.xml", R"(<model><instance name="other"/></model>)");
    base::CFileSystem::currentDirectory(m_dir);
    const std::string fallback = base::CFileSystem::absolute(m_dir + "/ModelConfig.xml");
    const std::string other = base::CFileSystem::absolute(m_dir + "/Other.xml");
    struct Case {
        const char* given;
        std::string name;
        std::string resolved;
    };
    const Case cases[] = {
        {"/no/such/folder/Model.xml", "fallback", fallback},
        {"no/such/Model.xml", "fallback", fallback},
        {"Missing.xml", "fallback", fallback},
        {nullptr, "fallback", fallback},
        {"Other.xml", "other", "Other.xml"},  // an existing file as given
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given != nullptr ? c.given : "null");
        std::string resolved;
        EXPECT_EQ(readModelInstanceName(c.given, "Default", &resolved), c.name);
        EXPECT_EQ(resolved, c.resolved);
        EXPECT_EQ(m_log.take(), std::vector<Captured>{info(readLine(c.name == "other" ? other : fallback))});
    }
}

TEST_F(ModelConfig, NothingFoundGivesTheDefaultNameAndSaysWhereItLooked)
{
    base::CFileSystem::currentDirectory(m_dir);
    const auto where = [](const char* name) {
        return base::qnJoinConfigCandidates(base::qnConfigFileCandidates(name, "", true));
    };
    const std::string defaults = where("ModelConfig.xml");
    ASSERT_NE(defaults.find(m_dir + "/ModelConfig.xml"), std::string::npos) << defaults;
    struct Case {
        const char* given;
        std::string record;
    };
    const Case cases[] = {
        {"/no/such/Model.xml", "模型配置文件/no/such/Model.xml不存在，查找位置：/no/such/Model.xml; " + defaults},
        {"Missing.xml", "模型配置文件Missing.xml不存在，查找位置：" + where("Missing.xml") + "; " + defaults},
        {nullptr, "模型配置文件ModelConfig.xml不存在，查找位置：" + defaults},
        {"", "模型配置文件ModelConfig.xml不存在，查找位置：" + defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given != nullptr ? c.given : "(null)");
        std::string resolved = "unchanged";
        EXPECT_EQ(readModelInstanceName(c.given, "Default", &resolved), "Default");
        EXPECT_EQ(resolved, "unchanged");
        EXPECT_EQ(m_log.take(), std::vector<Captured>{warn(c.record)});
    }
    // No file to read: the failure is the reader's own, with no path error.
    TaskInfo task;
    readTaskInfo("", &task);
    EXPECT_EQ(m_log.take(), std::vector<Captured>{warn("读取模型配置文件失败")});
}

TEST_F(ModelConfig, DeepNestingIsRefusedBeforeParsing)
{
    std::string deep = R"(<model><instance name="deep">)";
    for (int i = 0; i < 100000; ++i)
        deep += "<x>";
    for (int i = 0; i < 100000; ++i)
        deep += "</x>";
    deep += "</instance></model>";
    const std::string path = write("deep.xml", deep);
    EXPECT_EQ(readModelInstanceName(path.c_str(), "Default"), "Default");
    // The position is the element that opens level 1001.
    const std::string from = deep.substr(std::string(R"(<model><instance name="deep">)").size() + 998 * 3);
    EXPECT_EQ(m_log.take(), (std::vector<Captured>{info(readLine(path)),
                                                   warn("解析模型配置文件" + path + "错误，位置：" + from +
                                                        "，原因：element nesting deeper than 1000 levels")}));

    // Exactly 1000 levels still parse.
    std::string limit = R"(<model><instance name="limit">)";
    for (int i = 0; i < 998; ++i)
        limit += "<x a='>'/><x>";
    for (int i = 0; i < 998; ++i)
        limit += "<!-- <y> --></x>";
    limit += "</instance></model>";
    const std::string limitPath = write("limit.xml", limit);
    EXPECT_EQ(readModelInstanceName(limitPath.c_str(), "Default"), "limit");
    EXPECT_EQ(m_log.take(), std::vector<Captured>{info(readLine(limitPath))});
}

TEST_F(ModelConfig, Attribute)
{
    char text[] = R"(<e a="1" empty=""/>)";
    rapidxml::xml_document<> doc;
    doc.parse<0>(text);
    rapidxml::xml_node<>* e = doc.first_node();
    EXPECT_EQ(attribute(e, "a", "d"), "1");
    EXPECT_EQ(attribute(e, "empty", "d"), "d");
    EXPECT_EQ(attribute(e, "absent", "d"), "d");
    EXPECT_EQ(attribute(e, "A", "d"), "d");  // names match case-sensitively
    EXPECT_EQ(attribute(nullptr, "a", "d"), "d");

    aub::ModelIO io;
    EXPECT_FALSE(readIO(io, e));
}
