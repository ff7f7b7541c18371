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
    return handle_cast<CModel>(model) != nullptr ? nullptr : OMK_INVALID_HANDLE;
}

// Runs fn with the model, or gives failure for a handle that is no model.
template <typename R, typename F>
R withModel(const char* function, OMKHandle handle, R failure, F&& fn)
{
    return omk::guarded<R>(function, failure, [&]() -> R {
        CModel* model = handle_cast<CModel>(handle);
        return model != nullptr ? fn(*model) : failure;
    });
}

template <typename F>
void withModel(const char* function, OMKHandle handle, F&& fn)
{
    omk::guarded(function, [&]() {
        if (CModel* model = handle_cast<CModel>(handle))
            fn(*model);
    });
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
{
    return omk::guarded<int>(__func__, OMK_RETCODE_BAD_PARAMETER,
                             [&]() -> int { return HandleWrapper::deallocate(handle); });
}

const char* omkGetName(OMKHandle handle)
{
    return omk::guarded<const char*>(__func__, nullptr, [&]() -> const char* {
        CObject* object = handle_object(handle);
        return object != nullptr ? object->name().c_str() : nullptr;
    });
}

OMKHandle omkGetParent(OMKHandle handle)
{
    return omk::guarded<OMKHandle>(__func__, nullptr, [&]() -> OMKHandle {
        CObject* object = handle_object(handle);
        return object != nullptr ? object->m_parentHandle : nullptr;
    });
}

// ---- the model object ----

OMKHandle omkCreateObject(const OMKTypeInfo* info, const char* configFile, const char* version, OMKHandle parent)
{
    return omk::guarded<OMKHandle>(__func__, OMK_INVALID_HANDLE, [&]() -> OMKHandle {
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
    });
}

int omkObjectExitCode(OMKHandle)
{
    return 0;
}

int64_t omkObjectCurrentTimestamp(OMKHandle model)
{
    return withModel<int64_t>(__func__, model, -1, [](CModel& m) -> int64_t { return m.currentTimestamp(); });
}

// ---- registrations ----

void omkObjectRegisterDesign(OMKHandle model, const unsigned char* context, uint32_t length)
{
    withModel(__func__, model, [&](CModel& m) { m.registerDesign(context, length); });
}

void omkObjectRegisterTypeSupport(OMKHandle model, const OMKTypeSupport* ts)
{
    withModel(__func__, model, [&](CModel& m) { m.registerTypeSupport(ts); });
}

void omkObjectRegisterDDSTypeSupport(OMKHandle model, const char* typeUuid, const OMKDDSTypeSupport* ts)
{
    withModel(__func__, model, [&](CModel& m) { m.registerDDSTypeSupport(typeUuid, ts); });
}

int omkObjectRegisterProperty(OMKHandle model, const char* propName, const char* typeUuid, void* pointer,
                              uint32_t size)
{
    return withModel<int>(__func__, model, kBadHandle,
                          [&](CModel& m) -> int { return m.registerProperty(propName, typeUuid, pointer, size); });
}

int omkObjectQueryProperty(OMKHandle model, const char* objetName, const char* propName, const char* propType,
                           void** pointer, uint32_t* length)
{
    return withModel<int>(__func__, model, kBadHandle, [&](CModel& m) -> int {
        return m.queryProperty(objetName, propName, propType, pointer, length);
    });
}

void omkObjectRegisterCommandCallback(OMKHandle model, OMKCommandCallback cb)
{
    withModel(__func__, model, [&](CModel& m) { m.registerCommandCallback(cb); });
}

void omkObjectRegisterEventCallback(OMKHandle model, OMKEventCallback cb)
{
    withModel(__func__, model, [&](CModel& m) { m.registerEventCallback(cb); });
}

void omkObjectRegisterStepCallback(OMKHandle model, OMKStepCallback cb)
{
    withModel(__func__, model, [&](CModel& m) { m.registerStepCallback(cb); });
}

void omkObjectSetStepWait(OMKHandle model, bool waiting)
{
    withModel(__func__, model, [&](CModel& m) { m.setStepWait(waiting); });
}

void omkObjectRegisterReceivedEvent(OMKHandle model, const char* name)
{
    withModel(__func__, model, [&](CModel& m) { m.registerReceivedEvent(name); });
}

OMKHandle omkObjectRegisterInputFunction(OMKHandle model, const char* name, const char* typeUuid,
                                         OMKReceiveCallback cb)
{
    return withModel<OMKHandle>(__func__, model, OMK_INVALID_HANDLE, [&](CModel& m) -> OMKHandle {
        return m.registerInputFunction(name, typeUuid, cb);
    });
}

OMKHandle omkObjectRegisterOutputFunction(OMKHandle model, const char* name, const char* typeUuid)
{
    return withModel<OMKHandle>(__func__, model, OMK_INVALID_HANDLE,
                                [&](CModel& m) -> OMKHandle { return m.registerOutputFunction(name, typeUuid); });
}

void omkObjectRegisterTimerFunction(OMKHandle model, const char* name, OMKTimerCallback cb)
{
    withModel(__func__, model, [&](CModel& m) { m.registerTimerFunction(name, cb); });
}

OMKHandle omkObjectRegisterExecuteFunction(OMKHandle model, const char*, OMKFunctionCallback)
{
    return omk::guarded<OMKHandle>(__func__, OMK_INVALID_HANDLE, [&]() -> OMKHandle {
        notImplemented("omkObjectRegisterExecuteFunction");
        return notCarriedOut(model);
    });
}

OMKHandle omkObjectRegisterLuanchFunction(OMKHandle model, const char*)
{
    return omk::guarded<OMKHandle>(__func__, OMK_INVALID_HANDLE, [&]() -> OMKHandle {
        notImplemented("omkObjectRegisterLuanchFunction");
        return notCarriedOut(model);
    });
}

OMKHandle omkObjectRegisterTriggerFunction(OMKHandle model, int, int, const char*, OMKTriggerCallback)
{
    return omk::guarded<OMKHandle>(__func__, OMK_INVALID_HANDLE, [&]() -> OMKHandle {
        notImplemented("omkObjectRegisterTriggerFunction");
        return notCarriedOut(model);
    });
}

// ---- data ----

int omkDataWrite(OMKHandle output, const void* data, uint32_t length)
{
    return omk::guarded<int>(__func__, OMK_RETCODE_BAD_PARAMETER, [&]() -> int {
        if (data == nullptr || length == 0) {
            OMK_LOG(omklog::WARN) << "无法发送数据，数据为空";
            return OMK_RETCODE_BAD_PARAMETER;
        }
        CSender* sender = handle_cast<CSender>(output);
        return sender != nullptr ? sender->write(data, length) : OMK_RETCODE_BAD_PARAMETER;
    });
}

int omkDataRead(OMKHandle input, OMKMessageHead* head, void* data, uint32_t length)
{
    return omk::guarded<int>(__func__, OMK_RETCODE_BAD_PARAMETER, [&]() -> int {
        if (data == nullptr || length == 0)
            return OMK_RETCODE_BAD_PARAMETER;
        CReceiver* receiver = handle_cast<CReceiver>(input);
        return receiver != nullptr ? receiver->read(head, data, length) : OMK_RETCODE_BAD_PARAMETER;
    });
}

void omkDataReadEnd(OMKHandle input, void* data)
{
    omk::guarded(__func__, [&]() {
        CReceiver* receiver = data != nullptr ? handle_cast<CReceiver>(input) : nullptr;
        if (receiver != nullptr)
            receiver->returnLoan(data);
    });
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
