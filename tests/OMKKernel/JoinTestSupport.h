#pragma once
// A model object behind its handle as the C interface makes it, and the
// configuration file it joins with.
#include <string>

#include "../QNTelecom/TelecomChild.h"
#include "DiscoveryDomains.h"
#include "OMKKernel/HandleWrapper.h"
#include "OMKKernel/Model.h"

namespace jointest {

struct TaskElement {
    std::string uuid = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
    std::string name = "harbour";
    std::string timeStep = "20";
    std::string waitMs = "0";
    bool passive = true;
};

// A local design of raw data domain `domain` with one input "in" and one
// output "out" on one topic; empty for a remote model.
inline std::string localDesign(unsigned domain, const std::string& topic = "loop")
{
    return "<domain id=\"" + std::to_string(domain) + "\"/><inputs><input name=\"in\" topic=\"" + topic +
           "\"><reliable>true</reliable></input></inputs><outputs><output name=\"out\" topic=\"" + topic +
           "\"><reliable>true</reliable></output></outputs>";
}

// Writes the model configuration and returns its path.
inline std::string writeConfig(const std::string& dir, const std::string& instance, const TaskElement& task,
                               const std::string& design = std::string())
{
    std::string text = "<model><instance name=\"" + instance + "\"";
    text += design.empty() ? ">" : " local=\"1\">" + design;
    text += "</instance><task uuid=\"" + task.uuid + "\" name=\"" + task.name + "\" time_step=\"" + task.timeStep +
            "\" join_wait_time=\"" + task.waitMs + "\" passive=\"" + (task.passive ? "1" : "0") + "\"/></model>";
    const std::string path = dir + "/ModelConfig.xml";
    telecomtest::writeFile(path, text);
    return path;
}

// The model in its handle; closing the handle frees the inputs and outputs.
struct ModelHandle {
    ModelHandle() { handle = HandleWrapper::allocate(HandleWrapper::Object, "model", nullptr, model); }
    ~ModelHandle() { close(); }
    void close()
    {
        if (handle != nullptr) HandleWrapper::deallocate(handle);
        handle = nullptr;
        model = nullptr;
    }
    CModel* operator->() const { return model; }
    CModel* model = nullptr;
    HandleWrapper* handle = nullptr;
};

inline _OMKTypeInfo modelType()
{
    return _OMKTypeInfo{"0badc0de-0000-4000-8000-00000000cafe", "JoinModel", "joins tasks", "1.0"};
}

}  // namespace jointest
