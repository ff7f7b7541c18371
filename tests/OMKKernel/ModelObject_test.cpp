// The model object: one per process, its identity setters and accessors.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ModelTestSupport.h"

using kerneltest::Captured;
using modeltest::ModelFixture;

namespace {

// Drives CModel through its public calls and checks return values, stored fields and the exact log
// records each call leaves. A process can hold one CModel, so tests that construct their own first
// give up the fixture's with dropModel(), while the others work on the fixture's model. Taking the
// captured records also clears them, so each comparison covers just what was logged since the
// previous one.
class ModelObject : public ModelFixture {};

// Says that only one instance of the model object can exist in a process. Severity, category and
// text are all compared, so rewording the kernel's message fails the test.
const Captured fatalSecond{omklog::FATAL, "Framework", "模型对象在一个进程中只能存在一个实例"};

}  // namespace

TEST_F(ModelObject, SecondInstanceThrowsUntilTheFirstIsGone)
{
    dropModel();
    std::unique_ptr<CModel> first(new CModel);
    // Discards what the first construction logged, so the count of one below belongs to the
    // refused construction alone.
    capture.take();
    try {
        CModel second;
        FAIL() << "a second model object was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "The model object can have only one instance.");
    }
    const std::vector<Captured> got = capture.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], fatalSecond);

    // This separate reset is needed: in the next line new CModel runs before reset() deletes the
    // old object, so a first model still alive would make it throw.
    first.reset();
    EXPECT_NO_THROW(first.reset(new CModel));
    EXPECT_EQ(first->status(), OMK_MODEL_STATUS_INVALID);
}

TEST_F(ModelObject, ConstructionLogsTheVersionAfterALineBreak)
{
    dropModel();
    capture.take();
    CModel fresh;
    const std::vector<Captured> got = capture.take();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].severity, omklog::INFO);
    EXPECT_EQ(got[0].category, "Framework");
    ASSERT_FALSE(got[0].text.empty());
    EXPECT_EQ(got[0].text[0], '\n');
    EXPECT_NE(got[0].text.find("1.6.0"), std::string::npos);
    EXPECT_NE(fresh.statusReportTimerId(), 0);
}

// Eight threads gather at one gate and are released together so that their constructors overlap.
// One must succeed and the other seven must get the exception.
TEST_F(ModelObject, ThreadsConstructingAtOnceGetOneModel)
{
    dropModel();
    const int kThreads = 8;
    std::mutex m;
    std::condition_variable cv;
    int ready = 0;
    bool go = false;
    std::atomic<int> made{0};
    std::atomic<int> refused{0};
    // Each thread writes only its own slot, so no lock is needed. The winner's model also outlives
    // its thread; if it died there, a late thread could make a second one and the count would be
    // 2.
    std::vector<std::unique_ptr<CModel>> models(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            {
                std::unique_lock<std::mutex> l(m);
                ++ready;
                cv.notify_all();
                // The same condition variable carries both signals, so an arriving thread also
                // wakes those already waiting; the predicate sends them back to wait.
                cv.wait_for(l, std::chrono::seconds(30), [&] { return go; });
            }
            try {
                models[i].reset(new CModel);
                ++made;
            } catch (const std::runtime_error&) {
                ++refused;
            }
        });
    }
    {
        std::unique_lock<std::mutex> l(m);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(30), [&] { return ready == kThreads; }));
        go = true;
        cv.notify_all();
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(made.load(), 1);
    EXPECT_EQ(refused.load(), kThreads - 1);
}

TEST_F(ModelObject, IdentitySetters)
{
    struct Case {
        const char* what;
        std::function<bool()> call;
        bool result;
        std::vector<Captured> logged;
    };
    const OMKTypeInfo good = {modeltest::kModelUuid, "Radar", "a radar", "3.0"};
    const OMKTypeInfo bad = {"not-a-uuid", "Sonar", "a sonar", "4.0"};
    const OMKTypeInfo none = {nullptr, nullptr, nullptr, nullptr};
    // The cases run in order on one model and their effects add up, which the checks after the
    // loop rely on. An empty record list means the call must log nothing.
    const Case cases[] = {
        {"setConfigFile keeps the path", [&] { return model->setConfigFile("model.xml"); }, true,
         {{omklog::INFO, "Framework", "设置配置文件model.xml"}}},
        {"setConfigFile empty", [&] { return model->setConfigFile(""); }, false,
         {{omklog::WARN, "Framework", "配置文件路径无效"}}},
        {"setConfigFile null", [&] { return model->setConfigFile(nullptr); }, false,
         {{omklog::WARN, "Framework", "配置文件路径无效"}}},
        {"information with a UUID", [&] { return model->information(good, "radar-1", "b7"); }, true, {}},
        {"information without a UUID", [&] { return model->information(bad, "sonar-1", "b8"); }, false, {}},
        {"information with nulls", [&] { return model->information(none, nullptr, nullptr); }, false, {}},
        {"setVersion",
         [&] {
             // setVersion is wrapped to return a fixed true to fit the table; its effect shows in
             // the log record and in buildVersion below.
             model->setVersion("9.9");
             return true;
         },
         true, {{omklog::INFO, "Framework", "设置版本号9.9"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_EQ(records(), c.logged) << c.what;
    }
    // The last information call emptied every text; the empty path was refused.
    EXPECT_EQ(model->configFile(), "model.xml");
    EXPECT_EQ(model->entity().uuid, "");
    // The same field went from "b7" to "b8" to empty through the information calls, then
    // setVersion, the last case, filled it.
    EXPECT_EQ(model->entity().buildVersion, "9.9");
    // Unlike setConfigFile, configFilepath accepts an empty path and so clears the stored one.
    model->configFilepath("");
    EXPECT_EQ(model->configFile(), "");
}

// A false result does not mean nothing changed: the texts, even the malformed UUID, are stored,
// and only the status stays INVALID.
TEST_F(ModelObject, InformationWithABadUuidStillSetsTheTexts)
{
    const OMKTypeInfo bad = {"xyz", "Sonar", "a sonar", "4.0"};
    EXPECT_FALSE(model->information(bad, "sonar-1", "b8"));
    const aub::ModelEntity& e = model->entity();
    EXPECT_EQ(e.uuid, "xyz");
    EXPECT_EQ(e.name, "Sonar");
    EXPECT_EQ(e.instanceName, "sonar-1");
    EXPECT_EQ(e.note, "a sonar");
    EXPECT_EQ(e.designVersion, "4.0");
    EXPECT_EQ(e.buildVersion, "b8");
    EXPECT_EQ(model->status(), OMK_MODEL_STATUS_INVALID);
}

TEST_F(ModelObject, SetTypeParsesTheUuidAndMakesTheModelReady)
{
    const OMKTypeInfo info = {modeltest::kModelUuid, "Radar", nullptr, "3.0"};
    model->setType(info);
    EXPECT_EQ(model->status(), OMK_MODEL_STATUS_READY);
    EXPECT_EQ(model->entity().name, "Radar");
    EXPECT_EQ(model->entity().note, "");
    // Checking both the first and the last byte also catches a UUID parsed in reverse order.
    EXPECT_EQ(model->uuid().Data[0], 0x0b);
    EXPECT_EQ(model->uuid().Data[15], 0xfe);
}

TEST_F(ModelObject, IdentityIsRefusedWhileRunning)
{
    const OMKTypeInfo info = {modeltest::kModelUuid, "Radar", "n", "3.0"};
    CModelTestAccess::setRunning(*model, true);
    model->setType(info);
    model->setVersion("1");
    EXPECT_FALSE(model->setConfigFile("x.xml"));
    EXPECT_FALSE(model->information(info, "r", "1"));
    const Captured refused{omklog::WARN, "Framework", "已运行，不能设置信息"};
    // One warning for each of the four refused calls, including the two whose refusal shows in no
    // return value.
    EXPECT_EQ(records(), std::vector<Captured>(4, refused));
    EXPECT_EQ(model->status(), OMK_MODEL_STATUS_INVALID);
    EXPECT_EQ(model->entity().name, "");
    EXPECT_EQ(model->configFile(), "");
    CModelTestAccess::setRunning(*model, false);
}

TEST_F(ModelObject, RunningModeFollowsPassive)
{
    EXPECT_EQ(model->runningMode(), OMK_MODE_PASSIVE);
    model->passive(false);
    EXPECT_EQ(model->runningMode(), OMK_MODE_ACTIVE);
    model->passive(true);
    EXPECT_EQ(model->runningMode(), OMK_MODE_PASSIVE);
    const std::vector<Captured> expected = {{omklog::INFO, "Framework", "运行模式：主动"},
                                            {omklog::INFO, "Framework", "运行模式：被动"}};
    EXPECT_EQ(records(), expected);
    EXPECT_FALSE(model->localMode());
}

TEST_F(ModelObject, CurrentWithoutRecordDoesNothing)
{
    model->current(nullptr);
    OMKTimeval tv = {-1, 1};
    model->current(&tv);
    // Whole milliseconds: 2 s and 345678901 ns would give 2345, the division dropping the rest.
    EXPECT_EQ(model->currentTimestamp(), tv.sec * 1000 + static_cast<long long>(tv.nanosec / 1000000));
}
