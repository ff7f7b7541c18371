#pragma once
// A model class for the C++ interface's tests, and its runtime model object.
#include "OMKKernel/Model.h"
#include "OMKKernel/OMKModelBase.h"

namespace cpptest {

class Model : public omk::ModelBase {
public:
    explicit Model(const omk::TypeInfo& info) : omk::ModelBase(info) {}
    int onInitialize() override { return 0; }
    int onCommandCallback(const OMKCommandData*) override { return 0; }
    int onStepCallback(const OMKStepPara*) override
    {
        ++steps;
        return 0;
    }
    int onEventCallback(const char*, const void*, unsigned) override { return 0; }

    std::atomic<int> steps{0};
};

// The runtime's model object of a model class: its one field d follows the
// virtual table pointer.
inline CModel* runtimeOf(const omk::ModelBase& model)
{
    return *reinterpret_cast<CModel* const*>(reinterpret_cast<const char*>(&model) + sizeof(void*));
}

}  // namespace cpptest
