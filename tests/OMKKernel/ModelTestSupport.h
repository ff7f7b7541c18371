#pragma once
// A model object behind a handle, as the C interface makes it, with its log
// captured, and test types to register on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "KernelLogCapture.h"
#include "OMKKernel/HandleWrapper.h"
#include "OMKKernel/Model.h"

// The state join and the task handlers set, reached by the tests.
class CModelTestAccess {
public:
    // As a join or an exit would leave the model, without either.
    static void setRunning(CModel& model, bool running)
    {
        std::lock_guard<std::mutex> lock(model.m_lifeMutex);
        model.running.store(running);
        model.m_phase = running ? CModel::Joined : CModel::Idle;
        if (running)
            model.m_controls.open();
        else
            model.m_controls.close();
    }
    static void setTask(CModel& model, const TaskInfo& task) { model.m_taskInfo = task; }
    // Threads waiting for the exit under way (a close, a second exit, a join).
    static int exitWaiters(CModel& model)
    {
        std::lock_guard<std::mutex> lock(model.m_lifeMutex);
        return model.m_exitWaiters;
    }
    // An exit has begun and its teardown has not ended.
    static bool tearingDown(CModel& model)
    {
        std::lock_guard<std::mutex> lock(model.m_lifeMutex);
        return model.m_phase == CModel::ExitPending || model.m_phase == CModel::ExitRunning;
    }
    static bool transferUp(CModel& model)
    {
        std::lock_guard<std::mutex> lock(model.m_ioMutex);
        return model.m_transfer.isValid();
    }
};

namespace modeltest {

using kerneltest::Captured;

inline void* createSample16() { return std::calloc(1, 16); }
inline void destroySample(void* p) { std::free(p); }

// A model's own 16-byte type.
inline OMKTypeSupport testType(const char* uuid, const char* name, const char* unicode = nullptr,
                               const char* alias = nullptr)
{
    OMKTypeSupport ts;
    std::memset(&ts, 0, sizeof ts);
    ts.info.uuid = uuid;
    ts.info.name = name;
    ts.info.note = "test type";
    ts.info.version = "2.1";
    ts.size = 16;
    ts.alias = alias;
    ts.unicode = unicode;
    ts.fnCreate = createSample16;
    ts.fnDestroy = destroySample;
    return ts;
}

const char* const kPositionUuid = "11111111-2222-3333-4444-555555555555";
const char* const kVelocityUuid = "66666666-7777-8888-9999-aaaaaaaaaaaa";
const char* const kModelUuid = "0badc0de-0000-4000-8000-00000000cafe";

class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle = HandleWrapper::allocate(HandleWrapper::Object, "model", nullptr, model);
        ASSERT_NE(handle, nullptr);
        capture.take();
    }
    void TearDown() override
    {
        if (handle != nullptr) HandleWrapper::deallocate(handle);
    }

    // For the tests that make model objects of their own.
    void dropModel()
    {
        HandleWrapper::deallocate(handle);
        handle = nullptr;
        model = nullptr;
    }

    std::vector<Captured> records() { return capture.take(); }
    // The records of one severity.
    std::vector<std::string> texts(omklog::Severity severity)
    {
        std::vector<std::string> out;
        for (const Captured& c : capture.take()) {
            if (c.severity == severity) out.push_back(c.text);
        }
        return out;
    }

    kerneltest::LogCapture capture;
    CModel* model = nullptr;
    HandleWrapper* handle = nullptr;
};

}  // namespace modeltest
