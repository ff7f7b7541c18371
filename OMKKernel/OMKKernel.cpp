// The C interface: the exported constants, the handle functions and the
// model functions, each forwarding to the model runtime behind the guard.
#include "OMKKernel/OMKKernel.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "CGuard.h"
#include "ConfigReader.h"
#include "HandleWrapper.h"
#include "Model.h"
#include "OMKLog.h"
#include "QNBase/QNFileSystem.h"
#include "Receiver.h"
#include "Sender.h"
#include "Utils.h"

namespace {

// The result code of a handle that is no model.
constexpr int kBadHandle = OMK_RETCODE_BAD_PARAMETER;

void notImplemented(const char* function)
{
    std::printf("Interface(%s) not implemented\n", function);
    std::fflush(stdout);
}

// The value of a registration that is not carried out.
OMKHandle notCarriedOut(OMKHandle model)
{
    const HandleRef ref(model);
    return ref.as<CModel>() != nullptr ? nullptr : OMK_INVALID_HANDLE;
}

// fn's result with the model, or failure for a handle that is no model.
// The model stays for the call: a close on another thread waits for it.
template <typename R, typename F>
R withModel(OMKHandle handle, R failure, F&& fn)
{
    const HandleRef ref(handle);
    CModel* model = ref.as<CModel>();
    return model != nullptr ? fn(*model) : failure;
}

template <typename F>
void withModel(OMKHandle handle, F&& fn)
{
    const HandleRef ref(handle);
    if (CModel* model = ref.as<CModel>())
        fn(*model);
}

}  // namespace

extern "C" {

const OMKHandle OMK_INVALID_HANDLE = reinterpret_cast<OMKHandle>(intptr_t(-1));

// The type number in decimal: no builtin text holds a hexadecimal letter.
const char* OMK_UUID_VOID = "00000000-0000-0000-0000-000000000000";
const char* OMK_UUID_BOOL = "00000000-0000-0000-0000-000000000001";
const char* OMK_UUID_INT8 = "00000000-0000-0000-0000-000000000002";
const char* OMK_UUID_UINT8 = "00000000-0000-0000-0000-000000000003";
const char* OMK_UUID_INT16 = "00000000-0000-0000-0000-000000000004";
const char* OMK_UUID_UINT16 = "00000000-0000-0000-0000-000000000005";
const char* OMK_UUID_INT32 = "00000000-0000-0000-0000-000000000006";
const char* OMK_UUID_UINT32 = "00000000-0000-0000-0000-000000000007";
const char* OMK_UUID_INT64 = "00000000-0000-0000-0000-000000000008";
const char* OMK_UUID_UINT64 = "00000000-0000-0000-0000-000000000009";
const char* OMK_UUID_REAL32 = "00000000-0000-0000-0000-000000000010";
const char* OMK_UUID_REAL64 = "00000000-0000-0000-0000-000000000011";
const char* OMK_UUID_STRING = "00000000-0000-0000-0000-000000000012";
const char* OMK_UUID_ENUM = "00000000-0000-0000-0000-000000000013";

const char* OMK_UNICODE_VOID = "00000000000000000000000000000000";
const char* OMK_UNICODE_BOOL = "00000000000000000000000000000001";
const char* OMK_UNICODE_INT8 = "00000000000000000000000000000002";
const char* OMK_UNICODE_UINT8 = "00000000000000000000000000000003";
const char* OMK_UNICODE_INT16 = "00000000000000000000000000000004";
const char* OMK_UNICODE_UINT16 = "00000000000000000000000000000005";
const char* OMK_UNICODE_INT32 = "00000000000000000000000000000006";
const char* OMK_UNICODE_UINT32 = "00000000000000000000000000000007";
const char* OMK_UNICODE_INT64 = "00000000000000000000000000000008";
const char* OMK_UNICODE_UINT64 = "00000000000000000000000000000009";
const char* OMK_UNICODE_REAL32 = "00000000000000000000000000000010";
const char* OMK_UNICODE_REAL64 = "00000000000000000000000000000011";
const char* OMK_UNICODE_STRING = "00000000000000000000000000000012";
const char* OMK_UNICODE_ENUM = "00000000000000000000000000000013";

int omkCloseHandle(OMKHandle handle)
try {
    return HandleWrapper::deallocate(handle);
} catch (...) {
    return omk::escaped(__func__, OMK_RETCODE_BAD_PARAMETER);
}

const char* omkGetName(OMKHandle handle)
try {
    // The text stays until the handle is closed; read while it is held.
    const HandleRef ref(handle);
    CObject* object = ref.as<CObject>();
    return object != nullptr ? object->name().c_str() : nullptr;
} catch (...) {
    return omk::escaped(__func__, nullptr);
}

OMKHandle omkGetParent(OMKHandle handle)
try {
    const HandleRef ref(handle);
    CObject* object = ref.as<CObject>();
    return object != nullptr ? object->m_parentHandle : nullptr;
} catch (...) {
    return omk::escaped(__func__, nullptr);
}

// ---- the model object ----

OMKHandle omkCreateObject(const OMKTypeInfo* info, const char* configFile, const char* version, OMKHandle parent)
try {
    if (info == nullptr)
        return OMK_INVALID_HANDLE;
    // Before any check: a failed creation has already named the log.
    omklog::CLogger::setFileName(std::string("OMKKernel_") + utils::safeConvert(info->name, "") + ".log");
    omklog::CLogger::setDir(base::CFileSystem::currentDirectory() + "/logs");
    std::string path;
    const std::string name =
        readModelInstanceName(configFile, utils::safeConvert(info->name, "Unknown-Instance"), &path);
    OMK_LOG(omklog::INFO) << "读取的模型配置文件:" << path;
    OMK_LOG(omklog::INFO) << "创建模型对象" << name;

    CModel* model = nullptr;
    HandleWrapper* handle = nullptr;
    try {
        handle = HandleWrapper::allocate(HandleWrapper::Object, name.c_str(), parent, model);
    } catch (const std::runtime_error&) {
        // The second model of the process: the runtime said so, and the
        // block is already released.
        return OMK_INVALID_HANDLE;
    }
    if (handle == nullptr) {
        OMK_LOG(omklog::FATAL) << "创建模型对象失败";
        return OMK_INVALID_HANDLE;
    }
    try {
        if (!model->information(*info, name.c_str(), version)) {
            HandleWrapper::deallocate(handle);
            OMK_LOG(omklog::FATAL) << "无法设置模型对象信息";
            return OMK_INVALID_HANDLE;
        }
        if (!path.empty())
            model->configFilepath(path);
    } catch (...) {
        HandleWrapper::deallocate(handle);
        throw;
    }
    return handle;
} catch (...) {
    return omk::escaped(__func__, OMK_INVALID_HANDLE);
}

int omkObjectJoin(OMKHandle model)
try {
    return withModel<int>(model, kBadHandle, [](CModel& m) -> int { return m.join(0); });
} catch (...) {
    return omk::escaped(__func__, kBadHandle);
}

int omkObjectWait(OMKHandle model, int waitMs)
try {
    return withModel<int>(model, kBadHandle, [&](CModel& m) -> int { return m.wait(waitMs); });
} catch (...) {
    return omk::escaped(__func__, kBadHandle);
}

void omkObjectExit(OMKHandle model, int code)
try {
    withModel(model, [&](CModel& m) { m.exit(code); });
} catch (...) {
    omk::escaped(__func__);
}

int omkObjectExitCode(OMKHandle)
{
    return 0;
}

int64_t omkObjectCurrentTimestamp(OMKHandle model)
try {
    return withModel<int64_t>(model, -1, [](CModel& m) -> int64_t { return m.currentTimestamp(); });
} catch (...) {
    return omk::escaped(__func__, -1);
}

void omkObjectLocalControl(OMKHandle model, OMKCommandType command)
try {
    withModel(model, [&](CModel& m) { m.localControl(command); });
} catch (...) {
    omk::escaped(__func__);
}

// ---- registrations ----

void omkObjectRegisterDesign(OMKHandle model, const unsigned char* context, uint32_t length)
try {
    withModel(model, [&](CModel& m) { m.registerDesign(context, length); });
} catch (...) {
    omk::escaped(__func__);
}

void omkObjectRegisterTypeSupport(OMKHandle model, const OMKTypeSupport* ts)
try {
    withModel(model, [&](CModel& m) { m.registerTypeSupport(ts); });
} catch (...) {
    omk::escaped(__func__);
}

void omkObjectRegisterDDSTypeSupport(OMKHandle model, const char* typeUuid, const OMKDDSTypeSupport* ts)
try {
    withModel(model, [&](CModel& m) { m.registerDDSTypeSupport(typeUuid, ts); });
} catch (...) {
    omk::escaped(__func__);
}

int omkObjectRegisterProperty(OMKHandle model, const char* propName, const char* typeUuid, void* pointer,
                              uint32_t size)
try {
    return withModel<int>(model, kBadHandle,
                          [&](CModel& m) -> int { return m.registerProperty(propName, typeUuid, pointer, size); });
} catch (...) {
    return omk::escaped(__func__, kBadHandle);
}

int omkObjectQueryProperty(OMKHandle model, const char* objetName, const char* propName, const char* propType,
                           void** pointer, uint32_t* length)
try {
    return withModel<int>(model, kBadHandle, [&](CModel& m) -> int {
        return m.queryProperty(objetName, propName, propType, pointer, length);
    });
} catch (...) {
    return omk::escaped(__func__, kBadHandle);
}

void omkObjectRegisterCommandCallback(OMKHandle model, OMKCommandCallback cb)
try {
    withModel(model, [&](CModel& m) { m.registerCommandCallback(cb); });
} catch (...) {
    omk::escaped(__func__);
}

void omkObjectRegisterEventCallback(OMKHandle model, OMKEventCallback cb)
try {
    withModel(model, [&](CModel& m) { m.registerEventCallback(cb); });
} catch (...) {
    omk::escaped(__func__);
}

void omkObjectRegisterStepCallback(OMKHandle model, OMKStepCallback cb)
try {
    withModel(model, [&](CModel& m) { m.registerStepCallback(cb); });
} catch (...) {
    omk::escaped(__func__);
}

void omkObjectSetStepWait(OMKHandle model, bool waiting)
try {
    withModel(model, [&](CModel& m) { m.setStepWait(waiting); });
} catch (...) {
    omk::escaped(__func__);
}

void omkObjectRegisterReceivedEvent(OMKHandle model, const char* name)
try {
    withModel(model, [&](CModel& m) { m.registerReceivedEvent(name); });
} catch (...) {
    omk::escaped(__func__);
}

OMKHandle omkObjectRegisterInputFunction(OMKHandle model, const char* name, const char* typeUuid,
                                         OMKReceiveCallback cb)
try {
    return withModel<OMKHandle>(model, OMK_INVALID_HANDLE, [&](CModel& m) -> OMKHandle {
        return m.registerInputFunction(name, typeUuid, cb);
    });
} catch (...) {
    return omk::escaped(__func__, OMK_INVALID_HANDLE);
}

OMKHandle omkObjectRegisterOutputFunction(OMKHandle model, const char* name, const char* typeUuid)
try {
    return withModel<OMKHandle>(model, OMK_INVALID_HANDLE,
                                [&](CModel& m) -> OMKHandle { return m.registerOutputFunction(name, typeUuid); });
} catch (...) {
    return omk::escaped(__func__, OMK_INVALID_HANDLE);
}

void omkObjectRegisterTimerFunction(OMKHandle model, const char* name, OMKTimerCallback cb)
try {
    withModel(model, [&](CModel& m) { m.registerTimerFunction(name, cb); });
} catch (...) {
    omk::escaped(__func__);
}

OMKHandle omkObjectRegisterExecuteFunction(OMKHandle model, const char*, OMKFunctionCallback)
try {
    notImplemented("omkObjectRegisterExecuteFunction");
    return notCarriedOut(model);
} catch (...) {
    return omk::escaped(__func__, OMK_INVALID_HANDLE);
}

OMKHandle omkObjectRegisterLuanchFunction(OMKHandle model, const char*)
try {
    notImplemented("omkObjectRegisterLuanchFunction");
    return notCarriedOut(model);
} catch (...) {
    return omk::escaped(__func__, OMK_INVALID_HANDLE);
}

OMKHandle omkObjectRegisterTriggerFunction(OMKHandle model, int, int, const char*, OMKTriggerCallback)
try {
    notImplemented("omkObjectRegisterTriggerFunction");
    return notCarriedOut(model);
} catch (...) {
    return omk::escaped(__func__, OMK_INVALID_HANDLE);
}

// ---- commands, steps, events and states ----

int omkObjectCommandInitWait(OMKHandle model, int waitMs)
try {
    return withModel<int>(model, kBadHandle, [&](CModel& m) -> int { return m.waitInitCommand(waitMs); });
} catch (...) {
    return omk::escaped(__func__, kBadHandle);
}

void omkObjectCommandInitEnd(OMKHandle model, int retcode, const char* errorString)
try {
    withModel(model, [&](CModel& m) { m.endInitCommand(retcode, errorString); });
} catch (...) {
    omk::escaped(__func__);
}

int omkObjectCommandRead(OMKHandle model, OMKCommandData* data, int waitMs)
try {
    return withModel<int>(model, kBadHandle, [&](CModel& m) -> int { return m.readCommand(data, waitMs); });
} catch (...) {
    return omk::escaped(__func__, kBadHandle);
}

void omkObjectCommandEnd(OMKHandle model, const OMKCommandData* data, int retcode, const char* errorString)
try {
    withModel(model, [&](CModel& m) { m.endCommand(data, retcode, errorString); });
} catch (...) {
    omk::escaped(__func__);
}

int omkObjectStepWait(OMKHandle model, OMKStepPara* para, int waitMs)
try {
    return withModel<int>(model, kBadHandle, [&](CModel& m) -> int { return m.waitStep(para, waitMs); });
} catch (...) {
    return omk::escaped(__func__, kBadHandle);
}

void omkObjectStepEnd(OMKHandle model, int64_t currentRound)
try {
    withModel(model, [&](CModel& m) { m.endStep(currentRound); });
} catch (...) {
    omk::escaped(__func__);
}

int omkObjectEventSend(OMKHandle model, const char* eventName, const void* data, uint32_t length)
try {
    return withModel<int>(model, kBadHandle,
                          [&](CModel& m) -> int { return m.sendEvent(eventName, data, length); });
} catch (...) {
    return omk::escaped(__func__, kBadHandle);
}

int omkObjectEventRead(OMKHandle model, const char* eventName, void* data, uint32_t length, uint32_t* outLength,
                       int waitMs)
try {
    return withModel<int>(model, kBadHandle, [&](CModel& m) -> int {
        return m.readEvent(eventName, data, length, outLength, waitMs);
    });
} catch (...) {
    return omk::escaped(__func__, kBadHandle);
}

void omkObjectStateSend(OMKHandle model, const char* stateName, const void* stateValue, uint32_t length)
try {
    withModel(model, [&](CModel& m) { m.sendState(stateName, static_cast<const char*>(stateValue), length); });
} catch (...) {
    omk::escaped(__func__);
}

// ---- data ----

int omkDataWrite(OMKHandle output, const void* data, uint32_t length)
try {
    if (data == nullptr || length == 0) {
        OMK_LOG(omklog::WARN) << "无法发送数据，数据为空";
        return OMK_RETCODE_BAD_PARAMETER;
    }
    const HandleRef ref(output);
    CSender* sender = ref.as<CSender>();
    return sender != nullptr ? sender->write(data, length) : OMK_RETCODE_BAD_PARAMETER;
} catch (...) {
    return omk::escaped(__func__, OMK_RETCODE_BAD_PARAMETER);
}

int omkDataRead(OMKHandle input, OMKMessageHead* head, void* data, uint32_t length)
try {
    if (data == nullptr || length == 0)
        return OMK_RETCODE_BAD_PARAMETER;
    const HandleRef ref(input);
    CReceiver* receiver = ref.as<CReceiver>();
    return receiver != nullptr ? receiver->read(head, data, length) : OMK_RETCODE_BAD_PARAMETER;
} catch (...) {
    return omk::escaped(__func__, OMK_RETCODE_BAD_PARAMETER);
}

void omkDataReadEnd(OMKHandle input, void* data)
try {
    if (data == nullptr)
        return;
    const HandleRef ref(input);
    if (CReceiver* receiver = ref.as<CReceiver>())
        receiver->returnLoan(data);
} catch (...) {
    omk::escaped(__func__);
}

int omkGetLastError(void)
{
    return OMK_RETCODE_OK;
}

}  // extern "C"

int omkUuidIsValid(const OMKUuid* uuid)
{
    if (uuid == nullptr)
        return 0;
    for (unsigned char b : uuid->Data) {
        if (b != 0)
            return 1;
    }
    return 0;
}
