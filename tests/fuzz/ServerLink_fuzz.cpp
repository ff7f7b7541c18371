// Untrusted blocks through both ends of the server link: the model's
// dispatch of a control message into the model's handlers, and the stand-in
// task server's decoding of a model's message. Nothing may crash or throw.
#include <cstddef>
#include <cstdint>

#include "OMKKernel/ServerManager.h"
#include "QNBase/QNLogging.h"
#include "tools/taskserver/TaskServerCore.h"

namespace {

class QuietModel : public CModelHandlers {
public:
    void handleTaskQuery(const aub::TaskInfo&) override {}
    void handleInitDesign(const aub::ModelInitDesign&) override {}
    void handleInitParam(const aub::ModelInitParam&) override {}
    void handleCommand(const aub::TaskControlParameter&) override {}
    void handleEvent(const aub::EventContext&) override {}
    void handleRelease() override {}
    void handleModelStatusRequest() override {}
    void handleModelStatusReportIntervalSet(long long) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CServerManager* link = [] {
        CLoggerRegistry::getInstance().setMaxSeverity(base::FATAL);
        CServerManager* l = new CServerManager;
        static QuietModel model;
        l->setMain(&model);
        return l;
    }();
    if (size > (1u << 20)) return 0;
    const base::CByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    link->onMessage(bytes);
    taskserver::Received received;
    taskserver::CTaskServerCore::decode(bytes, &received);
    return 0;
}
