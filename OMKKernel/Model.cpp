#include "Model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>

#include "BaseTypeSupport.h"
#include "ConfigReader.h"
#include "DataReader.h"
#include "DataWriter.h"
#include "HandleWrapper.h"
#include "OMKLog.h"
#include "ParticipantClaim.h"
#include "QNBase/QNElapsedTimer.h"
#include "QNBase/QNThread.h"
#include "QNBase/QNThreadPool.h"
#include "QNBase/QNUtility.h"
#include "ClockService/src/cs_clock_client_private.h"
#include "NetLocatorInfo.h"
#include "QNBase/QNUuid.h"
#include "QNTelecom/DDS/DomainObject.h"
#include "QNTelecom/QNTelecom.h"
#include "Receiver.h"
#include "Sender.h"
#include "Serializer.h"
#include "StatusBroadcastor.h"
#include "Utils.h"

namespace {

// The one living model object. Taken and released under the lock, so two
// threads constructing at once cannot both succeed.
std::mutex& instanceLock()
{
    static std::mutex lock;
    return lock;
}
CModel* instance = nullptr;

// The longest a clock step waits for its samples to be acknowledged: a
// reader that stays silent longer is taken for gone and the clock goes on.
const int64_t kDeliveryLimitMs = 5000;
// The longest START waits for the designed inputs and outputs to find their
// peers: an endpoint the design gives none does not hold the task for long.
const int64_t kPeerLimitMs = 3000;

std::string text(const char* s)
{
    return utils::safeConvert(s, "");
}

bool isEmpty(const char* s)
{
    return s == nullptr || *s == '\0';
}

}  // namespace

// What an exit or close made inside a callback put off, on a thread of the
// pool: it waits for the callbacks under way, the one that asked among them.
class CModel::DeferredTask : public base::CRunnable {
public:
    explicit DeferredTask(CModel& model) : m_model(model) {}
    void run() override { m_model.deferred(); }

private:
    CModel& m_model;
};

CModel::CModel()
    : running(false),
      m_runStatus(OMK_MODEL_STATUS_INVALID),
      m_passive(true),
      m_started(false),
      m_lastCommandType(OMK_COMMAND_INVALID),
      m_localMode(false),
      m_eventLoop("ModelSelf", 0),
      m_phase(Idle),
      m_exitAsked(false),
      m_closing(false),
      m_closeTaken(false),
      m_closeLater(false),
      m_deferred(0),
      m_exitWaiters(0),
      m_statusBroadcastor(nullptr),
      m_statusReportTimerId(0)
{
    {
        std::lock_guard<std::mutex> lock(instanceLock());
        if (instance != nullptr) {
            OMK_LOG(omklog::FATAL) << "模型对象在一个进程中只能存在一个实例";
            throw std::runtime_error("The model object can have only one instance.");
        }
        instance = this;
    }
    OMK_LOG(omklog::INFO) << "\n" << omkVersion();
    m_cmdMng.setServer(&m_server);
    m_eventMng.setServer(&m_server);
    m_stepMng.setServer(&m_server);
    m_stepMng.setDelivery([this](const std::function<bool()>& goOn) { awaitStepDelivered(goOn); });
    m_server.setMain(this);
    try {
        m_statusReportTimerId.store(static_cast<int32_t>(
            m_eventLoop.add(1000, true, true, [this](int64_t, int64_t) { reportStatus(); })));
    } catch (...) {
        // No destructor runs for a constructor that throws: give the slot
        // back, or no model could ever be made again.
        m_server.setMain(nullptr);
        std::lock_guard<std::mutex> lock(instanceLock());
        instance = nullptr;
        throw;
    }
}

CModel::~CModel()
{
    // Never inside one of this model's callbacks (a close or a deletion there
    // is put off until it returned): the exit waits for everything the model
    // runs, and no deferred task may still come to this object.
    leave(false);
    {
        std::unique_lock<std::mutex> lock(m_lifeMutex);
        settle(lock);
        m_lifeChanged.wait(lock, [this] { return m_deferred == 0; });
    }
    m_server.setMain(nullptr);
    {
        std::lock_guard<std::mutex> lock(instanceLock());
        if (instance == this)
            instance = nullptr;
    }
    deleteStatusBroadcastor();
    // The event loop's report timer calls into this object: it ends, as the
    // stepper does, before the members it reads and the telecom layer go.
    m_eventLoop.clear();
    // The step manager never deletes its callbacker; with the stepper gone
    // nothing can be calling it.
    m_stepMng.exit();
    m_stepMng.setCallback(nullptr);
    // Whatever uses the telecom layer ends before it: the link's connection
    // and the transfer's domain.
    m_server.disconnect();
    finalizeTransfer();
    TelecomFinalize();
    std::fputs("模型对象析构完成\n", stdout);
    std::fflush(stdout);
    // Without a handle (the C++ model class owns the model) nothing else
    // releases the inputs, outputs and timers; a handle's close did so first.
    if (selfHandle() == nullptr) {
        for (auto& e : m_receivers)
            HandleWrapper::release(e.second->selfHandle());
        for (auto& e : m_senders)
            HandleWrapper::release(e.second->selfHandle());
        for (auto& e : m_timers)
            HandleWrapper::release(e.second->selfHandle());
    }
}

void CModel::destroy(CModel* model)
{
    if (model == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(model->m_lifeMutex);
        // The model class is going: none of its operations is called again.
        if (model->m_commandObject != nullptr)
            model->m_commandObject->detach();
        if (model->m_eventObject != nullptr)
            model->m_eventObject->detach();
        if (model->m_stepObject != nullptr)
            model->m_stepObject->detach();
        // Its readers, writers and listeners are the program's, often its
        // members, gone before this: the matches the teardown ends and the
        // samples still coming reach none of them.
        for (auto& adapter : model->m_receiverAdapters)
            adapter->detach();
        for (auto& adapter : model->m_senderAdapters)
            adapter->detach();
        model->m_closing = true;
        model->m_closeTaken = true;
    }
    // Nor is one under way on another thread when the program frees them;
    // those wait for no callback, so this cannot wait for itself.
    model->m_objectCalls.awaitOthers();
    if (!CCallbackScope::inside()) {
        delete model;
        return;
    }
    std::unique_lock<std::mutex> lock(model->m_lifeMutex);
    if (model->m_phase == Joining) {
        model->m_exitAsked = true;
        model->m_lifeChanged.notify_all();
    } else if (model->m_phase == Joined) {
        model->stopRunning();
        model->m_phase = ExitPending;
    }
    model->m_closeLater = true;
    model->defer(lock);
}

std::unique_lock<std::mutex> CModel::idleLock()
{
    std::unique_lock<std::mutex> lock(m_lifeMutex);
    if (m_phase != Idle || m_closing)
        lock.unlock();
    return lock;
}

bool CModel::refuseWhileRunning(const std::unique_lock<std::mutex>& idle, const char* message)
{
    if (idle.owns_lock())
        return false;
    OMK_LOG(omklog::WARN) << message;
    return true;
}

void CModel::setType(const _OMKTypeInfo& info)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (refuseWhileRunning(idle, "已运行，不能设置信息"))
        return;
    m_entity.uuid = text(info.uuid);
    m_entity.name = text(info.name);
    m_entity.note = text(info.note);
    m_entity.designVersion = text(info.version);
    // A text that is no UUID leaves the UUID all zero, not half parsed.
    aub::UUID parsed{};
    if (info.uuid != nullptr && base::qnUuidFromString(info.uuid, parsed.Data))
        m_uuid = parsed;
    m_runStatus.store(OMK_MODEL_STATUS_READY);
}

void CModel::setVersion(const char* version)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (refuseWhileRunning(idle, "已运行，不能设置信息"))
        return;
    m_entity.buildVersion = text(version);
    OMK_LOG(omklog::INFO) << "设置版本号" << m_entity.buildVersion;
}

bool CModel::setConfigFile(const char* configFile)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (refuseWhileRunning(idle, "已运行，不能设置信息"))
        return false;
    if (isEmpty(configFile)) {
        OMK_LOG(omklog::WARN) << "配置文件路径无效";
        return false;
    }
    m_configfile = configFile;
    OMK_LOG(omklog::INFO) << "设置配置文件" << m_configfile;
    return true;
}

bool CModel::information(const _OMKTypeInfo& info, const char* name, const char* version)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (refuseWhileRunning(idle, "已运行，不能设置信息"))
        return false;
    m_entity.uuid = text(info.uuid);
    m_entity.name = text(info.name);
    m_entity.instanceName = text(name);
    m_entity.note = text(info.note);
    m_entity.designVersion = text(info.version);
    m_entity.buildVersion = text(version);
    if (info.uuid == nullptr)
        return false;
    return base::qnUuidFromString(info.uuid, m_uuid.Data);
}

void CModel::passive(bool b)
{
    m_passive.store(b);
    m_cmdMng.setPassive(b);
    m_eventMng.setPassive(b);
    m_stepMng.setPassive(b);
    m_transfer.setPassive(b);
    OMK_LOG(omklog::INFO) << "运行模式：" << (b ? "被动" : "主动");
}

long long CModel::currentTimestamp()
{
    return m_stepMng.current();
}

void CModel::current(_OMKTimeval* tv)
{
    if (tv != nullptr)
        m_stepMng.current(tv);
}

void CModel::release()
{
    finalizeTransfer();
}

void CModel::finalizeTransfer()
{
    std::unique_lock<std::mutex> lock(m_ioMutex);
    const CTransfer::Endpoints gone = m_transfer.take();
    // Deleted without the lock: each deletion waits for the callbacks under
    // way in its listener, and such a callback may reset the transfer.
    lock.unlock();
}

void CModel::resetTransfer()
{
    std::lock_guard<std::mutex> lock(m_ioMutex);
    m_transfer.reset();
    for (auto& entry : m_senders)
        entry.second->reset();
}

// ---- registrations ----

bool CModel::registerDesign(const unsigned char* context, unsigned length)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (refuseWhileRunning(idle, "已运行，不能设置设计内容"))
        return false;
    if (context == nullptr || length == 0) {
        OMK_LOG(omklog::WARN) << "输入的设计内容参数无效";
        return false;
    }
    m_entity.design.assign(reinterpret_cast<const char*>(context), length);
    return true;
}

bool CModel::registerTypeSupport(const _OMKTypeSupport* ts)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (ts == nullptr)
        return false;
    const std::string name = text(ts->info.name);
    const std::string uuid = text(ts->info.uuid);
    if (!idle.owns_lock()) {
        OMK_LOG(omklog::WARN) << "已运行，不能注册类型支持" << name;
        return false;
    }
    if (findTypeSupportByUuid(uuid) != nullptr) {
        OMK_LOG(omklog::WARN) << "注册类型支持对象" << name << "错误，UUID重复";
        return false;
    }
    if (findTypeSupportByName(name) != nullptr) {
        OMK_LOG(omklog::WARN) << "注册类型支持对象" << name << "错误，名称重复";
        return false;
    }
    const TypeSupport& stored = m_typeSupports.emplace(uuid, TypeSupport(*ts)).first->second;
    aub::ModelTypeInfo entry;
    entry.name = stored.info.name;
    entry.uuid = stored.info.uuid;
    entry.note = stored.info.note;
    entry.designVersion = stored.info.version;
    entry.alias = stored.alias;
    entry.unicode = stored.unicode.substr(0, 16);
    m_entity.types.push_back(entry);
    OMK_LOG(omklog::INFO) << "注册类型支持对象" << name << "完成";
    return true;
}

bool CModel::registerDDSTypeSupport(const char* typeUuid, const _OMKDDSTypeSupport* ddsts)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (isEmpty(typeUuid)) {
        OMK_LOG(omklog::WARN) << "不能注册类型的DDS支持，未指定类型UUID";
        return false;
    }
    if (ddsts == nullptr) {
        OMK_LOG(omklog::WARN) << "不能注册类型的DDS支持，无支持数据，类型UUID = " << typeUuid;
        return false;
    }
    if (!idle.owns_lock()) {
        OMK_LOG(omklog::WARN) << "不能注册类型的DDS支持，已运行，类型UUID = " << typeUuid;
        return false;
    }
    TypeSupport* ts = findTypeSupport(typeUuid);
    if (ts == nullptr) {
        OMK_LOG(omklog::WARN) << "不能注册类型的DDS支持，未找到已注册的类型，类型UUID = " << typeUuid;
        return false;
    }
    ts->ddsSupport = *ddsts;
    OMK_LOG(omklog::INFO) << "注册类型" << ts->info.name << "的DDS支持完成";
    return true;
}

_OMKReturnCode CModel::registerProperty(const char* propName, const char* typeUuid, void* pointer, unsigned size)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (isEmpty(propName)) {
        OMK_LOG(omklog::WARN) << "不能注册对象属性，属性名称为空！";
        return OMK_RETCODE_BAD_PARAMETER;
    }
    if (isEmpty(typeUuid)) {
        OMK_LOG(omklog::WARN) << "不能注册对象属性" << propName << "，类型UUID为空！";
        return OMK_RETCODE_BAD_PARAMETER;
    }
    if (pointer == nullptr || size == 0) {
        OMK_LOG(omklog::WARN) << "不能注册对象属性" << propName << "，缓存区地址或者空间尺寸非法！";
        return OMK_RETCODE_BAD_PARAMETER;
    }
    if (!idle.owns_lock()) {
        OMK_LOG(omklog::WARN) << "已运行，不能注册属性" << propName;
        return OMK_RETCODE_UNSUPPORTED;
    }
    const TypeSupport* ts = findTypeSupportByUuid(typeUuid);
    if (ts == nullptr) {
        OMK_LOG(omklog::WARN) << "不能注册对象属性" << propName << "，查找类型支持对象失败！";
        return OMK_RETCODE_BAD_PARAMETER;
    }
    // Initial parameters are deserialized straight into the buffer, and the
    // type's function writes a whole sample.
    if (size < ts->size) {
        OMK_LOG(omklog::WARN) << "不能注册对象属性" << propName << "，缓存区地址或者空间尺寸非法！";
        return OMK_RETCODE_BAD_PARAMETER;
    }
    if (m_properties.count(propName) != 0) {
        OMK_LOG(omklog::WARN) << "不能注册对象属性" << propName << "，其已注册！";
        return OMK_RETCODE_EXISTS;
    }
    ObjectProperty property;
    property.pointer = pointer;
    property.size = size;
    property.typeSupport = ts;
    m_properties.emplace(propName, property);
    OMK_LOG(omklog::INFO) << "注册属性对象" << propName << "完成，类型" << ts->info.name;
    m_entity.properties.push_back(aub::ModelProperty{propName, typeUuid});
    return OMK_RETCODE_OK;
}

_OMKReturnCode CModel::queryProperty(const char* objetName, const char* propName, const char* propType,
                                     void** pointer, unsigned* length)
{
    (void)objetName;
    if (isEmpty(propName) || pointer == nullptr)
        return OMK_RETCODE_BAD_PARAMETER;
    // Registrations may be changing the table on another thread.
    const std::lock_guard<std::mutex> lock(m_lifeMutex);
    if (length != nullptr)
        *length = 0;
    const ObjectProperty* property = findProperty(propName);
    if (property == nullptr)
        return OMK_RETCODE_NOT_EXISTS;
    if (!isEmpty(propType) && (property->typeSupport == nullptr || property->typeSupport->info.uuid != propType))
        return OMK_RETCODE_INCONSISTENT;
    if (length != nullptr)
        *length = property->size;
    *pointer = property->pointer;
    return OMK_RETCODE_OK;
}

void CModel::registerCommandCallback(OMKCommandCallback cb)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (refuseWhileRunning(idle, "已运行，不能注册命令接收回调"))
        return;
    m_commandObject = nullptr;
    m_cmdMng.setCallback(new CCommandFunctionCallbacker(cb));
    OMK_LOG(omklog::INFO) << "注册命令回调函数完成";
}

void CModel::registerCommandCallback(omk::ModelBase* model)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (refuseWhileRunning(idle, "已运行，不能注册命令接收回调"))
        return;
    m_commandObject = new CCommandObjectCallbacker(model);
    m_commandObject->m_calls = &m_objectCalls;
    m_cmdMng.setCallback(m_commandObject);
    OMK_LOG(omklog::INFO) << "注册命令回调函数完成";
}

void CModel::registerEventCallback(OMKEventCallback cb)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (refuseWhileRunning(idle, "已运行，不能注册事件接收回调"))
        return;
    m_eventObject = nullptr;
    m_eventMng.setCallback(new CEventFunctionCallbacker(cb));
    OMK_LOG(omklog::INFO) << "注册事件回调函数完成";
}

void CModel::registerEventCallback(omk::ModelBase* model)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (refuseWhileRunning(idle, "已运行，不能注册事件接收回调"))
        return;
    m_eventObject = new CEventObjectCallbacker(model);
    m_eventObject->m_calls = &m_objectCalls;
    m_eventMng.setCallback(m_eventObject);
    OMK_LOG(omklog::INFO) << "注册事件回调函数完成";
}

void CModel::registerStepCallback(OMKStepCallback cb)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (refuseWhileRunning(idle, "已运行，不能注册步进函数") || cb == nullptr)
        return;
    m_stepObject = nullptr;
    m_stepMng.setCallback(new CStepFunctionCallbacker(cb));
    OMK_LOG(omklog::INFO) << "注册步进回调函数完成";
}

void CModel::registerStepCallback(omk::ModelBase* model)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (refuseWhileRunning(idle, "已运行，不能注册步进函数") || model == nullptr)
        return;
    m_stepObject = new CStepObjectCallbacker(model);
    m_stepObject->m_calls = &m_objectCalls;
    m_stepMng.setCallback(m_stepObject);
    OMK_LOG(omklog::INFO) << "注册步进回调函数完成";
}

void CModel::setStepWait(bool waiting)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (refuseWhileRunning(idle, "已运行，不能设置步进等待"))
        return;
    m_stepMng.setStepWait(waiting);
    OMK_LOG(omklog::INFO) << "设置步进等待" << (waiting ? "true" : "false");
}

bool CModel::registerReceivedEvent(const char* eventName)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (isEmpty(eventName)) {
        OMK_LOG(omklog::WARN) << "注册接收的事件的名称为空。";
        return false;
    }
    if (!idle.owns_lock()) {
        OMK_LOG(omklog::WARN) << "已运行，不能注册接收的事件" << eventName;
        return false;
    }
    m_eventMng.registerReceived(eventName);
    m_entity.events.push_back(eventName);
    OMK_LOG(omklog::INFO) << "注册接收的事件" << eventName << "完成";
    return true;
}

OMKHandle CModel::registerInputFunction(const char* name, const char* typeUuid, OMKReceiveCallback cb)
{
    return registerInputObject(name, typeUuid, cb != nullptr ? new CReceiverFunctionCallbacker(cb) : nullptr);
}

bool CModel::registerInputFunction(const char* name, omk::DataReader* reader, omk::DataReaderListener* listener)
{
    if (reader == nullptr || listener == nullptr) {
        if (name == nullptr)
            OMK_LOG(omklog::WARN) << "注册输入函数的名称为空。";
        else
            OMK_LOG(omklog::WARN) << "注册输入函数" << name << "失败，读对象或者监听器为空";
        return false;
    }
    CReceiverClassCallbacker* adapter = new CReceiverClassCallbacker(reader, listener);
    adapter->m_calls = &m_objectCalls;
    return registerInputObject(name, reader->getTypeUuid(), adapter) != OMK_INVALID_HANDLE;
}

OMKHandle CModel::registerOutputFunction(const char* name, const char* typeUuid)
{
    return registerOutputObject(name, typeUuid, nullptr);
}

bool CModel::registerOutputFunction(const char* name, omk::DataWriter* writer, omk::DataWriterListener* listener)
{
    if (writer == nullptr || listener == nullptr) {
        if (name == nullptr)
            OMK_LOG(omklog::WARN) << "注册输出函数的名称为空。";
        else
            OMK_LOG(omklog::WARN) << "注册输出函数" << name << "失败，写对象或者监听器为空";
        return false;
    }
    CSenderClassCallbacker* adapter = new CSenderClassCallbacker(writer, listener);
    adapter->m_calls = &m_objectCalls;
    return registerOutputObject(name, writer->getTypeUuid(), adapter) != OMK_INVALID_HANDLE;
}

// Steps shared by inputs and outputs up to the new handle; kind names the
// function in the records ("输入函数" or "输出函数"). Null after a refusal.
template <typename T>
HandleWrapper* CModel::allocateFunction(const char* kind, HandleWrapper::Type type, const char* name,
                                        const std::string& typeUuid,
                                        const std::unordered_map<std::string, T*>& table, const TypeSupport*& ts,
                                        T*& object, bool idle)
{
    if (isEmpty(name)) {
        OMK_LOG(omklog::WARN) << "注册" << kind << "的名称为空。";
        return nullptr;
    }
    if (!idle) {
        OMK_LOG(omklog::WARN) << "已运行，不能注册" << kind << name;
        return nullptr;
    }
    ts = findTypeSupportByUuid(typeUuid);
    if (ts == nullptr) {
        OMK_LOG(omklog::ERRR) << kind << name << "未找到已注册的数据类型属性";
        return nullptr;
    }
    if (table.count(name) != 0) {
        OMK_LOG(omklog::ERRR) << kind << name << "已注册";
        return nullptr;
    }
    HandleWrapper* handle = HandleWrapper::allocate(type, name, selfHandle(), object);
    if (handle == nullptr)
        OMK_LOG(omklog::WARN) << "注册" << kind << name << "失败，内部对象构建错误，类型" << ts->info.name;
    return handle;
}

OMKHandle CModel::registerInputObject(const char* name, const char* typeUuid, CReceiverCallbacker* adapter)
{
    std::unique_ptr<CReceiverCallbacker> owned(adapter);
    const std::unique_lock<std::mutex> idle = idleLock();
    const std::string type = text(typeUuid);
    const TypeSupport* ts = nullptr;
    CReceiver* receiver = nullptr;
    HandleWrapper* handle =
        allocateFunction("输入函数", HandleWrapper::Input, name, type, m_receivers, ts, receiver, idle.owns_lock());
    if (handle == nullptr)
        return OMK_INVALID_HANDLE;
    receiver->setSource(m_uuid);
    receiver->setTypeSupport(ts);
    receiver->setCallback(adapter);
    receiver->initialize();
    if (adapter != nullptr) {
        adapter->setReceiver(receiver);
        m_receiverAdapters.push_back(std::move(owned));
    }
    m_receivers.emplace(name, receiver);
    m_entity.inputs.push_back(aub::ModelTypeFunction{name, type});
    OMK_LOG(omklog::INFO) << "注册输入函数" << name << "完成，类型" << ts->info.name;
    return handle;
}

OMKHandle CModel::registerOutputObject(const char* name, const char* typeUuid, CSenderCallbacker* adapter)
{
    std::unique_ptr<CSenderCallbacker> owned(adapter);
    const std::unique_lock<std::mutex> idle = idleLock();
    const std::string type = text(typeUuid);
    const TypeSupport* ts = nullptr;
    CSender* sender = nullptr;
    HandleWrapper* handle =
        allocateFunction("输出函数", HandleWrapper::Output, name, type, m_senders, ts, sender, idle.owns_lock());
    if (handle == nullptr)
        return OMK_INVALID_HANDLE;
    sender->setTypeSupport(ts);
    sender->setSource(m_uuid);
    sender->initialize();
    sender->setCallback(adapter);
    if (adapter != nullptr) {
        adapter->setSender(sender);
        m_senderAdapters.push_back(std::move(owned));
    }
    m_senders.emplace(name, sender);
    m_entity.outputs.push_back(aub::ModelTypeFunction{name, type});
    OMK_LOG(omklog::INFO) << "注册输出函数" << name << "完成，类型" << ts->info.name;
    return handle;
}

bool CModel::registerTimerFunction(const char* name, OMKTimerCallback cb)
{
    const std::unique_lock<std::mutex> idle = idleLock();
    if (isEmpty(name)) {
        OMK_LOG(omklog::WARN) << "注册被管理定时器函数的名称为空。";
        return false;
    }
    if (!idle.owns_lock()) {
        OMK_LOG(omklog::WARN) << "已运行，不能注册被管理定时器函数" << name;
        return false;
    }
    CTimer* timer = nullptr;
    if (HandleWrapper::allocate(HandleWrapper::Timer, name, selfHandle(), timer) == nullptr) {
        OMK_LOG(omklog::WARN) << "注册被管理定时器函数" << name << "失败，内部对象构建错误";
        return false;
    }
    timer->setCallback(cb);
    m_timers.emplace(name, timer);
    m_entity.timers.push_back(name);
    OMK_LOG(omklog::INFO) << "注册被管理定时器函数" << name << "完成";
    return true;
}

bool CModel::registerTriggerFunction(const char*, OMKTriggerType, OMKTriggerWhen, const char*, OMKTriggerCallback)
{
    return false;
}

const TypeSupport* CModel::findTypeSupportByUuid(const std::string& uuid) const
{
    auto builtin = baseTypeSupports.find(uuid);
    if (builtin != baseTypeSupports.end())
        return &builtin->second;
    auto own = m_typeSupports.find(uuid);
    return own != m_typeSupports.end() ? &own->second : nullptr;
}

const TypeSupport* CModel::findTypeSupportByName(const std::string& name) const
{
    for (const auto& entry : baseTypeSupports) {
        if (entry.second.info.name == name)
            return &entry.second;
    }
    for (const auto& entry : m_typeSupports) {
        if (entry.second.info.name == name)
            return &entry.second;
    }
    return nullptr;
}

TypeSupport* CModel::findTypeSupport(const std::string& uuid)
{
    auto own = m_typeSupports.find(uuid);
    return own != m_typeSupports.end() ? &own->second : nullptr;
}

ObjectProperty* CModel::findProperty(const std::string& name)
{
    auto found = m_properties.find(name);
    return found != m_properties.end() ? &found->second : nullptr;
}

// ---- task handlers: their work comes with the task-handling change ----

// ---- join, exit and local control ----

namespace {

// The task command a kernel command stands for on the status document.
bool taskCommandOf(_OMKCommandType type, aub::TaskCommand* command)
{
    switch (type) {
    case OMK_COMMAND_START: *command = aub::TASK_COMMAND_START; return true;
    case OMK_COMMAND_STOP: *command = aub::TASK_COMMAND_STOP; return true;
    case OMK_COMMAND_PAUSE: *command = aub::TASK_COMMAND_PAUSE; return true;
    case OMK_COMMAND_RESUME: *command = aub::TASK_COMMAND_RESUME; return true;
    case OMK_COMMAND_RESET: *command = aub::TASK_COMMAND_RESET; return true;
    case OMK_COMMAND_STEP: *command = aub::TASK_COMMAND_STEP; return true;
    default: return false;
    }
}

int64_t clockIdOf(const std::string& taskId)
{
    return base::qnHash64(reinterpret_cast<const uint8_t*>(taskId.data()), taskId.size());
}

}  // namespace

void CModel::pushStatus(StatusBroadcastor::Event* event)
{
    std::lock_guard<std::mutex> lock(m_statusMutex);
    if (m_statusBroadcastor != nullptr) {
        m_statusBroadcastor->push(event);
    } else {
        delete event;
    }
}

bool CModel::hasStatusBroadcastor()
{
    std::lock_guard<std::mutex> lock(m_statusMutex);
    return m_statusBroadcastor != nullptr;
}

void CModel::deleteStatusBroadcastor()
{
    StatusBroadcastor* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_statusMutex);
        old = m_statusBroadcastor;
        m_statusBroadcastor = nullptr;
    }
    delete old;
}

bool CModel::createStatusBroadcastor()
{
    deleteStatusBroadcastor();
    StatusBroadcastor* created = nullptr;
    try {
        created = new StatusBroadcastor(this);
    } catch (const std::exception& e) {
        OMK_LOG(omklog::ERRR) << "创建模型状态广播对象失败：" << e.what();
        return false;
    }
    std::lock_guard<std::mutex> lock(m_statusMutex);
    m_statusBroadcastor = created;
    return true;
}

namespace {

// Far beyond what the models of one host take to make their participants
// one after another; a holder that stops or hangs is passed over long before.
const std::chrono::milliseconds kParticipantClaimLimit(120000);

// Why a participant could not be made, as far as this thread saw it.
std::string participantFailureCause()
{
    if (NetLocatorInfoLastLackedIndex())
        return "没有空闲的参与者索引（no free participant index），release port or specific port and retry.";
    return "DDS未能创建参与者，原因见DDS日志";
}

}  // namespace

_OMKReturnCode CModel::failJoin(const char* participant, unsigned domainId, bool messagingWasStarted)
{
    const std::string cause = participantFailureCause();
    OMK_LOG(omklog::ERRR) << "模型加入任务失败：不能在DDS域" << domainId << "中创建" << participant << "的参与者，"
                          << cause;
    // Nothing of this join stays: no participant holds an index of the domain.
    undoJoin();
    csc::ClockClient::Instance().release();
    if (!messagingWasStarted)
        TelecomFinalize();
    return OMK_RETCODE_OUT_OF_RESOURCES;
}

void CModel::reportStatus()
{
    onReportThreadRunRound();
    onReportIOStatus();
}

_OMKReturnCode CModel::join(int)
{
    {
        std::unique_lock<std::mutex> lock(m_lifeMutex);
        // A callback runs only while the model runs or leaves, and the exit
        // under way waits for it.
        if (CCallbackScope::inside() || m_closing || m_phase == Joining || m_phase == Joined)
            return OMK_RETCODE_ILLEGAL_OPERATION;
        // An exit under way ends first.
        settle(lock);
        if (m_closing || m_phase != Idle)
            return OMK_RETCODE_ILLEGAL_OPERATION;
        m_phase = Joining;
        m_exitAsked = false;
        for (auto& entry : m_receivers)
            entry.second->deliverToProgram(true);
    }
    try {
        return joinSteps();
    } catch (...) {
        // A failure that leaves (memory ran out) must not leave the model
        // joining: what the join made goes, the model is idle again.
        if (running.load()) {
            undoJoin();
        } else {
            std::lock_guard<std::mutex> lock(m_lifeMutex);
            m_phase = Idle;
            m_lifeChanged.notify_all();
        }
        throw;
    }
}

bool CModel::joinCutShort()
{
    std::lock_guard<std::mutex> lock(m_lifeMutex);
    return m_exitAsked;
}

void CModel::joinPause(int64_t ms)
{
    std::unique_lock<std::mutex> lock(m_lifeMutex);
    m_lifeChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_exitAsked; });
}

void CModel::undoJoin()
{
    std::unique_lock<std::mutex> lock(m_lifeMutex);
    stopRunning();
    runTeardown(lock);
}

void CModel::runTeardown(std::unique_lock<std::mutex>& lock)
{
    m_phase = ExitRunning;
    lock.unlock();
    teardown();
    lock.lock();
    m_phase = Idle;
    m_lifeChanged.notify_all();
}

_OMKReturnCode CModel::joinSteps()
{
    // What the join gives when it made nothing, or undid what it made.
    auto idleAgain = [this](_OMKReturnCode rc) {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        m_phase = Idle;
        m_lifeChanged.notify_all();
        return rc;
    };
    auto cutShort = [this] {
        undoJoin();
        return OMK_RETCODE_ERROR;
    };
    // The path as given, else the one the lookup resolves.
    std::string path;
    const std::string name = readModelInstanceName(
        m_configfile.empty() ? nullptr : m_configfile.c_str(),
        m_entity.instanceName.empty() ? m_entity.name : m_entity.instanceName, &path);
    if (m_entity.instanceName.empty())
        m_entity.instanceName = name;
    if (path.empty())
        path = m_configfile;
    TaskInfo task;
    readTaskInfo(path, &task);
    if (task.uuid.empty()) {
        OMK_LOG(omklog::ERRR) << "读取配置文件中的任务信息失败, UUID为空" << task.name;
        return idleAgain(OMK_RETCODE_BAD_PARAMETER);
    }
    OMK_LOG(omklog::INFO) << "读取配置文件中的任务信息成功, UUID = " << task.uuid << ", 名称 = " << task.name;
    if (task.timeStep < 1)
        task.timeStep = 1000;
    passive(task.passive);
    const std::string taskId = base::to_upper(task.uuid);
    m_topicPrefix = taskId + "_";
    const int64_t clockId = clockIdOf(taskId);

    aub::ModelInitDesign design;
    const bool local = readDesignConfig(path, &design);
    unsigned messagingId = 0;
    if (!local && !net::messagingDomainId(messagingId)) {
        OMK_LOG(omklog::ERRR) << "消息域ID" << messagingId << "超出范围[0,232]，不能加入任务" << task.name;
        return idleAgain(OMK_RETCODE_BAD_PARAMETER);
    }
    if (joinCutShort())
        return idleAgain(OMK_RETCODE_ERROR);
    if (local) {
        OMK_LOG(omklog::INFO) << "模型使用本地模式";
        // The local design joins the step service: the manager must already
        // step locally with the task's time step.
        m_stepMng.initialize(clockId, task.timeStep);
        m_stepMng.setLocalMode(true);
        // The steps begin only after START, below: no step may find its
        // outputs still closed.
        if (!applyLocalDesign(design)) {
            OMK_LOG(omklog::ERRR) << "本地模式初始化失败";
            m_stepMng.exit();
            m_stepMng.setLocalMode(m_localMode.load());
            return idleAgain(OMK_RETCODE_ERROR);
        }
        m_localMode.store(true);
    }
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        running.store(true);
        m_runStatus.store(OMK_MODEL_STATUS_JOINED);
        // Local controls from here on, and the program's objects hear of
        // what comes, until the model leaves.
        m_controls.open();
        m_objectCalls.open(true);
    }
    m_cmdMng.initialize();
    m_eventMng.initialize();
    if (!local)
        m_stepMng.initialize(clockId, task.timeStep);

    // Before the link connects: a design that arrives at once, and the local
    // commands, must reach the status.
    m_taskInfo = task;
    if (joinCutShort())
        return cutShort();
    // The messaging domain makes the participant factory with the QoS
    // profiles; one the broadcaster made first would lack them, and the
    // clock client could then make no participant. Each of the model's
    // participants is made here, so that a model that cannot have one does
    // not join: it would answer its server and never step.
    const bool messagingWasStarted = net::telecomStarted();
    bool messagingStartedHere = false;
    base::CElapsedTimer sinceMessaging;
    {
        // All of them or none, one model at a time on the host: a join that
        // fails gives its indexes back before the next model looks. A join
        // cut short waits no longer.
        const CParticipantClaim claim(kParticipantClaimLimit, [this] { return !joinCutShort(); });
        if (joinCutShort())
            return cutShort();
        if (!local) {
            messagingStartedHere = net::startMessaging();
            sinceMessaging.restart();
            if (!net::messagingRunning()) {
                net::DomainParameter messaging;
                net::readDomainParameter("Domain", 0, messaging);
                return failJoin("消息通信（messaging）", messaging.domainId, messagingWasStarted);
            }
            csc_init_client(static_cast<ClockId>(clockId));
            if (!csc::ClockClient::Instance().connected())
                return failJoin("时钟服务客户端（clock client）", 0, messagingWasStarted);
        }
        if (!createStatusBroadcastor())
            return failJoin("状态广播（status broadcaster）", 0, messagingWasStarted);
    }
    // The messaging domain's time for discovery before the first message,
    // waited here, outside the claim, as TelecomInitialize would have.
    if (messagingStartedHere) {
        const int64_t rest = net::kMessagingDiscoveryWaitMs - sinceMessaging.elapsed();
        if (rest > 0)
            joinPause(rest);
    }
    if (joinCutShort())
        return cutShort();
    if (local)
        pushStatus(new StatusBroadcastor::InitDesignEvent(m_localInitResult));

    if (local) {
        m_server.setLocalMode(true);
        applyLocalControl(OMK_COMMAND_INIT);
        applyLocalControl(OMK_COMMAND_START);
        m_stepMng.join();
    } else {
        const std::string server = aub::TaskServerName(taskId);
        OMK_LOG(omklog::INFO) << "连接任务" << task.name << "(" << taskId << ")";
        m_server.setJoinFacts(JoinFacts{m_entity.instanceName, taskId, task.name, messagingId, task.waitMs});
        m_server.connect(server, task.waitMs, [this] { return !joinCutShort(); });
    }
    {
        std::lock_guard<std::mutex> lock(m_lifeMutex);
        if (!m_exitAsked) {
            m_phase = Joined;
            m_lifeChanged.notify_all();
            OMK_LOG(omklog::INFO) << "模型对象" << m_entity.instanceName << "运行成功，"
                                  << (local ? "本地模式" : "远程模式");
            return OMK_RETCODE_OK;
        }
    }
    return cutShort();
}

_OMKReturnCode CModel::wait(int)
{
    return running.load() ? OMK_RETCODE_OK : OMK_RETCODE_NOT_ENABLED;
}

void CModel::exit(int)
{
    // Inside a callback the teardown, which waits for it, cannot run here.
    leave(CCallbackScope::inside());
}

CObject::Close CModel::closing()
{
    std::unique_lock<std::mutex> lock(m_lifeMutex);
    // Inside a callback no close waits: the one under way may be waiting
    // for this callback.
    if (m_closeTaken)
        return CCallbackScope::inside() ? Close::Later : Close::Elsewhere;
    m_closeTaken = true;
    m_closing = true;
    if (!CCallbackScope::inside()) {
        lock.unlock();
        leave(false);
        return Close::Now;
    }
    // Step 1 now; the teardown and the close once the callback returned.
    if (m_phase == Joining) {
        m_exitAsked = true;
        m_lifeChanged.notify_all();
    } else if (m_phase == Joined) {
        stopRunning();
        m_phase = ExitPending;
    }
    m_closeLater = true;
    defer(lock);
    return Close::Later;
}

void CModel::stopRunning()
{
    running.store(false);
    // With the outputs closed under the lifecycle lock, no START can open
    // them again once the model has stopped running.
    for (auto& entry : m_senders)
        entry.second->flag(false);
    for (auto& entry : m_receivers)
        entry.second->deliverToProgram(false);
    m_runStatus.store(OMK_MODEL_STATUS_EXITED);
    m_controls.close();
    // The program's objects hear of nothing more: a model class may go
    // once its exit has returned, even inside a callback.
    m_objectCalls.open(false);
    // No wait of the model's threads goes on, inside a callback neither.
    m_eventMng.release();
    m_cmdMng.release();
    m_stepMng.release();
}

void CModel::leave(bool inCallback)
{
    std::unique_lock<std::mutex> lock(m_lifeMutex);
    switch (m_phase) {
    case Idle: return;
    case Joining:
        // The join undoes what it made and gives 1.
        m_exitAsked = true;
        m_objectCalls.open(false);
        m_lifeChanged.notify_all();
        break;
    case Joined:
        stopRunning();
        if (inCallback) {
            m_phase = ExitPending;
            defer(lock);
            break;
        }
        runTeardown(lock);
        return;
    case ExitPending:
    case ExitRunning: break;
    }
    if (!inCallback) {
        settle(lock);
        return;
    }
    // The callbacks under way on other threads into the program's objects
    // end first: the program may delete its model class once this returns.
    // This waits for none of the kernel's waits, which step 1 has ended.
    lock.unlock();
    m_objectCalls.awaitOthers();
}

void CModel::settle(std::unique_lock<std::mutex>& lock)
{
    ++m_exitWaiters;
    while (m_phase == Joining || m_phase == ExitPending || m_phase == ExitRunning) {
        if (m_phase == ExitPending) {
            // Its task has not taken it yet, or could not be started.
            runTeardown(lock);
        } else {
            m_lifeChanged.wait(lock);
        }
    }
    --m_exitWaiters;
}

void CModel::defer(std::unique_lock<std::mutex>&)
{
    // One that cannot be handed on (the pool ends with the process) leaves
    // the teardown to the next exit, join or close.
    DeferredTask* task = new (std::nothrow) DeferredTask(*this);
    if (task == nullptr)
        return;
    ++m_deferred;
    bool handed = false;
    try {
        handed = base::CThreadPool::globalInstance()->execute(task);
    } catch (const std::bad_alloc&) {
    }
    if (!handed) {
        --m_deferred;
        delete task;
    }
}

void CModel::deferred()
{
    std::unique_lock<std::mutex> lock(m_lifeMutex);
    settle(lock);
    // The last task ends the close: the others have let the model go by then.
    const bool close = m_closeLater && m_deferred == 1;
    if (close)
        m_closeLater = false;
    --m_deferred;
    m_lifeChanged.notify_all();
    const OMKHandle handle = selfHandle();
    lock.unlock();
    // Nothing of this object is touched from here on unless it is closed
    // here: a close on another thread may free it.
    if (!close)
        return;
    if (handle != nullptr)
        HandleWrapper::finishClose(handle);
    else
        delete this;
}

void CModel::teardown()
{
    // A step that fails (memory ran out) must not leave the model exiting
    // for ever: the others still run.
    auto step = [](const std::function<void()>& fn) {
        std::string error;
        if (!utils::callGuarded(fn, error))
            OMK_LOG(omklog::ERRR) << "模型退出时出错：" << error;
    };
    // The local controls under way end; none starts from now on.
    {
        const base::CGate::Hold hold(m_controls);
    }
    // The step and the report under way end, and no new one starts, before
    // the link goes down: none runs into a closed output meanwhile.
    step([this] { endStepsAndReports(); });
    // The link's handlers, sends and log forwarding end before its
    // connection goes. A handler still running may have started steps or
    // reports again: they end once more.
    step([this] { m_server.disconnect(); });
    step([this] { endStepsAndReports(); });
    step([this] { deleteStatusBroadcastor(); });
    // Every write under way ends before its writer goes.
    step([this] { finalizeTransfer(); });
    step([this] { m_eventMng.release(); });
    step([this] { m_cmdMng.release(); });
}

void CModel::endStepsAndReports()
{
    m_stepMng.exit();
    m_eventLoop.stop();
}

void CModel::localControl(_OMKCommandType type)
{
    // Only a model that runs takes them; its teardown waits for those under way.
    const base::CGate::Pass pass(m_controls);
    if (pass)
        applyLocalControl(type);
}

void CModel::applyLocalControl(_OMKCommandType type)
{
    aub::TaskCommand recorded = aub::TASK_COMMAND_STOP;
    const bool known = taskCommandOf(type, &recorded);
    if (!known && type != OMK_COMMAND_INIT)
        return;
    switch (type) {
    case OMK_COMMAND_START:
        writersFlag(true);
        m_eventLoop.start(0);
        break;
    case OMK_COMMAND_STOP:
        writersFlag(false);
        m_eventLoop.stop();
        m_stepMng.exit();
        break;
    case OMK_COMMAND_RESET:
        resetTransfer();
        break;
    default: break;
    }
    m_cmdMng.command(0, type, base::CByteArray());
    // INIT has no task command of its own on the status document.
    if (known)
        pushStatus(new StatusBroadcastor::CommandEvent(recorded));
}

bool CModel::localInitDesign(const aub::ModelInitDesign& design)
{
    if (!applyLocalDesign(design))
        return false;
    m_stepMng.join();
    return true;
}

bool CModel::applyLocalDesign(const aub::ModelInitDesign& design)
{
    {
        std::lock_guard<std::mutex> lock(m_ioMutex);
        if (m_transfer.isValid()) {
            OMK_LOG(omklog::ERRR) << "反复初始化本地对象";
            return false;
        }
        if (!m_transfer.initialize(design.domainId)) {
            OMK_LOG(omklog::ERRR) << "传输域" << design.domainId << "对象初始化失败！";
            return false;
        }
        m_localInitResult = aub::ModelInitDesignResult();
        m_localInitResult.domainId = design.domainId;
        for (const aub::ModelIO& io : design.inputs)
            createInput(io, m_localInitResult.inputs);
        for (const aub::ModelIO& io : design.outputs)
            createOutput(io, m_localInitResult.outputs);
    }
    pushStatus(new StatusBroadcastor::InitDesignEvent(m_localInitResult));
    return true;
}

_OMKReturnCode CModel::waitInitCommand(int waitMs)
{
    return m_cmdMng.waitInitCommand(waitMs);
}

void CModel::endInitCommand(int retcode, const char* text)
{
    m_cmdMng.endInitCommand(retcode, text);
}

_OMKReturnCode CModel::readCommand(_OMKCommandData* data, int waitMs)
{
    if (data == nullptr) {
        OMK_LOG(omklog::WARN) << "不能读取命令数据，命令数据输出对象地址为NULL";
        return OMK_RETCODE_BAD_PARAMETER;
    }
    return m_cmdMng.read(data, waitMs);
}

void CModel::endCommand(const _OMKCommandData* data, int retcode, const char* errorString)
{
    m_cmdMng.end(data, retcode, errorString);
}

_OMKReturnCode CModel::sendEvent(const char* eventName, const void* data, unsigned len)
{
    if (isEmpty(eventName))
        return OMK_RETCODE_BAD_PARAMETER;
    return m_eventMng.sendEvent(eventName, static_cast<const char*>(data), len);
}

_OMKReturnCode CModel::readEvent(const char* eventName, void* data, unsigned length, unsigned* outLength, int waitMs)
{
    if (isEmpty(eventName) || data == nullptr || length == 0)
        return OMK_RETCODE_BAD_PARAMETER;
    return m_eventMng.readEvent(eventName, data, length, outLength, waitMs);
}

_OMKReturnCode CModel::sendState(const char* stateName, const char* value, unsigned length)
{
    if (isEmpty(stateName))
        return OMK_RETCODE_BAD_PARAMETER;
    aub::ModelCustomState state;
    state.name = stateName;
    state.value = utils::safeConvert(value, length, "");
    m_server.sendCustomState(state);
    return OMK_RETCODE_OK;
}

_OMKReturnCode CModel::waitStep(_OMKStepPara* para, int waitMs)
{
    return m_stepMng.wait(para, waitMs);
}

void CModel::endStep(long long currentRound)
{
    m_stepMng.end(currentRound);
}

namespace {

// Whether the endpoint is reliable, asked of it once.
template <typename Endpoint, typename Qos>
bool reliableEndpoint(Endpoint* e, std::map<const void*, bool>& known)
{
    auto it = known.find(e);
    if (it != known.end())
        return it->second;
    Qos qos;
    const bool reliable = e->get_qos(qos) == DDS::RETCODE_OK && qos.reliability.kind == DDS_RELIABLE_RELIABILITY_QOS;
    known[e] = reliable;
    return reliable;
}

}  // namespace

void CModel::awaitDesignedPeers()
{
    const int kPollMs = 5;
    const base::CElapsedTimer timer;
    // Only reliable data is promised to arrive: a best-effort endpoint
    // without a peer holds nothing.
    std::map<const void*, bool> reliable;
    for (;;) {
        std::string missing;
        {
            // The companion thread (this one) and exit change the endpoints
            // under it; exit stops the model running first.
            std::lock_guard<std::mutex> lock(m_ioMutex);
            if (!running.load())
                return;
            for (const auto& entry : m_senders) {
                for (const CSender::WriterInfo& w : entry.second->m_writers) {
                    DDS_PublicationMatchedStatus st;
                    if (missing.empty() && reliableEndpoint<DDS::DataWriter, DDS_DataWriterQos>(w.writer, reliable) &&
                        (w.writer->get_publication_matched_status(st) != DDS::RETCODE_OK || st.current_count == 0))
                        missing = "输出" + entry.first;
                }
            }
            for (const auto& entry : m_receivers) {
                for (const CReceiver::ReaderInfo& r : entry.second->m_readers) {
                    DDS_SubscriptionMatchedStatus st;
                    if (missing.empty() && reliableEndpoint<DDS::DataReader, DDS_DataReaderQos>(r.reader, reliable) &&
                        (r.reader->get_subscription_matched_status(st) != DDS::RETCODE_OK || st.current_count == 0))
                        missing = "输入" + entry.first;
                }
            }
        }
        if (missing.empty())
            return;
        if (timer.hasExpired(kPeerLimitMs)) {
            OMK_LOG(omklog::WARN) << "启动：可靠" << missing << "在" << kPeerLimitMs << "毫秒内未连接到对端，模型照常启动";
            return;
        }
        base::CThread::sleep(kPollMs);
    }
}

void CModel::awaitStepDelivered(const std::function<bool()>& goOn)
{
    // The table is complete before join and never changes while running.
    const base::CElapsedTimer timer;
    std::vector<std::string> stalled;
    for (auto& entry : m_senders) {
        stalled.clear();
        const bool done = entry.second->awaitAcknowledged(kDeliveryLimitMs - timer.elapsed(), kDeliveryLimitMs, goOn,
                                                          stalled);
        // Named once: the steps do not wait for these readers again until
        // they have acknowledged again.
        for (const std::string& topic : stalled)
            OMK_LOG(omklog::WARN) << "模型" << m_entity.instanceName << "的输出" << entry.first << "（主题" << topic
                                  << "）有接收者在期限内未确认数据，步进不再等待它，直到它再次确认";
        if (done)
            continue;
        if (goOn())
            OMK_LOG(omklog::WARN) << "输出" << entry.first << "的数据在" << kDeliveryLimitMs
                                  << "毫秒内未被全部接收者确认，时钟继续步进";
        return;
    }
}

// ---- task handlers and status reports ----

void DeserializeParam(const TypeSupport* ts, const base::CByteArray& bytes, void* pointer)
{
    _OMKDeserializer deserializer(bytes, CTypeFunction::LittleEndian, false);
    ts->fnDeserialize(&deserializer, pointer);
}

void CModel::writersFlag(bool flag)
{
    std::lock_guard<std::mutex> lock(m_lifeMutex);
    // A START that comes while the model exits opens nothing.
    if (flag && !running.load())
        return;
    for (auto& entry : m_senders)
        entry.second->flag(flag);
}

namespace {

// One designed input or output: bound through the transfer when registered.
template <typename T, typename Bind>
void createIO(const std::unordered_map<std::string, T*>& table, const aub::ModelIO& io,
              std::vector<aub::ModelInitDesignIOInfo>& out, const char* missing, const char* bound, Bind bind)
{
    auto found = table.find(io.interfaceName);
    if (found == table.end()) {
        OMK_LOG(omklog::WARN) << missing << io.interfaceName;
        return;
    }
    aub::ModelInitDesignIOInfo info;
    if (!bind(found->second, info))
        return;
    OMK_LOG(omklog::VERB) << bound << io.interfaceName << "成功，主题" << info.topicName;
    out.push_back(info);
}

}  // namespace

void CModel::createInput(const aub::ModelIO& io, std::vector<aub::ModelInitDesignIOInfo>& inputs)
{
    createIO(m_receivers, io, inputs, "未找到输入接口", "订阅输入接口", [&](CReceiver* r, aub::ModelInitDesignIOInfo& info) {
        return m_transfer.subscribe(r, m_topicPrefix, io, info);
    });
}

void CModel::createOutput(const aub::ModelIO& io, std::vector<aub::ModelInitDesignIOInfo>& outputs)
{
    createIO(m_senders, io, outputs, "未找到输出接口", "发布输出接口", [&](CSender* s, aub::ModelInitDesignIOInfo& info) {
        return m_transfer.publish(s, m_topicPrefix, io, info);
    });
}

void CModel::handleTaskQuery(const aub::TaskInfo&)
{
    m_server.sendTaskQueryReply(m_entity);
}

void CModel::handleInitDesign(const aub::ModelInitDesign& design)
{
    OMK_LOG(omklog::VERB) << "互联设计初始化，域ID=" << design.domainId;
    if (m_localMode.load()) {
        m_server.sendInitDesignReply(m_localInitResult, 0, "已使用本地互联设计参数初始化模型对象！");
        return;
    }
    // A server that is gone can release nothing: the task it designed is
    // released here, before the design of the server that took its place,
    // and its clock, which no step may follow any more, is forgotten.
    const uint64_t losses = m_server.serverLosses();
    if (losses != m_designLosses) {
        if (m_transfer.isValid()) {
            OMK_LOG(omklog::INFO) << "互联设计初始化：设计传输服务的任务服务器已断开，释放原任务";
            releaseTask();
        }
        m_stepMng.forgetClock();
    }
    aub::ModelInitDesignResult result;
    result.domainId = design.domainId;
    int code = 0;
    {
        std::lock_guard<std::mutex> lock(m_ioMutex);
        if (m_transfer.isValid()) {
            code = 1;
        } else if (!m_transfer.initialize(design.domainId)) {
            code = 2;
        } else {
            for (const aub::ModelIO& io : design.inputs)
                createInput(io, result.inputs);
            for (const aub::ModelIO& io : design.outputs)
                createOutput(io, result.outputs);
        }
    }
    if (code != 0) {
        m_server.sendInitDesignReply(result, code,
                                     code == 1 ? "互联设计初始化：已运行的传输服务未释放，请联系开发人员！"
                                               : "互联设计初始化：传输域对象初始化失败！");
        return;
    }
    m_designLosses = losses;
    OMK_LOG(omklog::VERB) << "互联设计初始化完成，发送应答消息。";
    m_server.sendInitDesignReply(result, 0, "");
    OMK_LOG(omklog::VERB) << "互联设计初始化应答消息发送完成。";
    m_remoteInitResult = result;
    if (hasStatusBroadcastor()) {
        OMK_LOG(omklog::VERB) << "更新互联设计初始化状态开始。";
        pushStatus(new StatusBroadcastor::InitDesignEvent(m_remoteInitResult));
        OMK_LOG(omklog::VERB) << "更新互联设计初始化状态完成。";
    }
    OMK_LOG(omklog::VERB) << "加入步进服务开始。";
    // A STOP or release ended the manager's waits for good: a model given a
    // new design must be able to wait for its steps again.
    if (!m_stepMng.running())
        m_stepMng.initialize(clockIdOf(base::to_upper(m_taskInfo.uuid)), m_taskInfo.timeStep);
    m_stepMng.join();
    OMK_LOG(omklog::VERB) << "加入步进服务完成。";
}

void CModel::handleInitParam(const aub::ModelInitParam& param)
{
    OMK_LOG(omklog::VERB) << "初始化参数，任务起始时间" << param.startTime.sec << "." << param.startTime.nsec;
    if (!m_transfer.isValid()) {
        m_server.sendInitParamReply(1, "未初始化模型");
        return;
    }
    OMK_LOG(omklog::VERB) << "初始化参数，参数个数" << param.params.size();
    for (const auto& entry : param.params) {
        ObjectProperty* property = findProperty(entry.first);
        if (property == nullptr) {
            OMK_LOG(omklog::WARN) << "未找到属性对象" << entry.first;
            continue;
        }
        const TypeSupport* ts = property->typeSupport;
        if (ts != nullptr && ts->fnDeserialize != nullptr) {
            DeserializeParam(ts, entry.second, property->pointer);
        } else {
            OMK_LOG(omklog::WARN) << "参数" << entry.first << "无反序列化支持，仅拷贝";
            const size_t n = std::min<size_t>(property->size, static_cast<size_t>(entry.second.size()));
            if (n > 0)
                std::memcpy(property->pointer, entry.second.constData(), n);
        }
    }
    OMK_LOG(omklog::VERB) << "初始化参数完成，更新仿真起始时间。";
    _OMKTimeval start;
    start.sec = param.startTime.sec;
    start.nanosec = param.startTime.nsec;
    if (!m_stepMng.setCurrent(start))
        OMK_LOG(omklog::WARN) << "任务起始时间" << param.startTime.sec << "." << param.startTime.nsec
                              << "超出范围，仿真起始时间不变";
    OMK_LOG(omklog::VERB) << "更新仿真起始时间完成，执行初始化命令。";
    m_cmdMng.command(0, OMK_COMMAND_INIT, base::CByteArray());
    OMK_LOG(omklog::VERB) << "执行初始化命令完成，发送初始化参数应答。";
    m_server.sendInitParamReply(0, "");
    OMK_LOG(omklog::VERB) << "发送初始化参数应答完成。";
    if (hasStatusBroadcastor()) {
        OMK_LOG(omklog::VERB) << "更新初始化参数状态开始。";
        pushStatus(new StatusBroadcastor::InitParamEvent(param));
        OMK_LOG(omklog::VERB) << "更新初始化参数状态完成。";
    }
}

void CModel::handleCommand(const aub::TaskControlParameter& parameter)
{
    _OMKCommandType type = OMK_COMMAND_INVALID;
    switch (parameter.command) {
    case aub::TASK_COMMAND_STOP:
        OMK_LOG(omklog::VERB) << "收到停止命令。";
        writersFlag(false);
        m_eventLoop.stop();
        m_stepMng.exit();
        finalizeTransfer();
        m_started.store(false);
        type = OMK_COMMAND_STOP;
        break;
    case aub::TASK_COMMAND_START:
        OMK_LOG(omklog::VERB) << "收到启动命令，时间步长" << parameter.timeStep << "毫秒。";
        writersFlag(true);
        m_started.store(true);
        m_stepMng.setTimeStep(parameter.timeStep);
        m_eventLoop.start(0);
        type = OMK_COMMAND_START;
        break;
    case aub::TASK_COMMAND_PAUSE:
        OMK_LOG(omklog::VERB) << "收到暂停命令。";
        type = OMK_COMMAND_PAUSE;
        break;
    case aub::TASK_COMMAND_RESUME:
        OMK_LOG(omklog::VERB) << "收到恢复命令，时间步长" << parameter.timeStep << "毫秒。";
        if (!m_started.load()) {
            m_started.store(true);
            m_eventLoop.start(0);
        }
        m_stepMng.setTimeStep(parameter.timeStep);
        type = OMK_COMMAND_RESUME;
        break;
    case aub::TASK_COMMAND_STEP:
        OMK_LOG(omklog::VERB) << "收到单步命令。";
        type = OMK_COMMAND_STEP;
        break;
    case aub::TASK_COMMAND_RESET:
        OMK_LOG(omklog::VERB) << "收到复位命令。";
        resetTransfer();
        type = OMK_COMMAND_RESET;
        break;
    default: break;
    }
    m_server.sendCommandReply(parameter.sequenceNo, parameter.command);
    if (type == OMK_COMMAND_START)
        awaitDesignedPeers();
    if (type != OMK_COMMAND_INVALID)
        m_cmdMng.command(parameter.sequenceNo, type, parameter.data);
    m_lastCommandType.store(type);
    pushStatus(new StatusBroadcastor::CommandEvent(parameter.command));
}

void CModel::handleEvent(const aub::EventContext& context)
{
    m_eventMng.handleEvent(context);
    pushStatus(new StatusBroadcastor::CustomEvent(context));
}

void CModel::handleRelease()
{
    releaseTask();
    m_server.sendReleaseReply();
}

void CModel::releaseTask()
{
    // The outputs close first, as at STOP: no write may reach a writer
    // that is being deleted, and none succeeds after the release.
    writersFlag(false);
    m_eventLoop.stop();
    m_stepMng.exit();
    finalizeTransfer();
    m_started.store(false);
    m_lastCommandType.store(OMK_COMMAND_INVALID);
    m_remoteInitResult = aub::ModelInitDesignResult();
}

void CModel::handleModelStatusRequest()
{
    m_eventLoop.add(1, false, false, [this](int64_t, int64_t) { reportStatus(); });
}

void CModel::handleModelStatusReportIntervalSet(long long interval)
{
    const int32_t id = m_statusReportTimerId.load();
    if (interval <= 0) {
        if (id > 0)
            m_eventLoop.cancel(static_cast<uint32_t>(id));
        m_statusReportTimerId.store(0);
        return;
    }
    if (interval < 200)
        interval = 200;
    if (id > 0) {
        m_eventLoop.reset(static_cast<uint32_t>(id), interval);
        return;
    }
    m_statusReportTimerId.store(static_cast<int32_t>(
        m_eventLoop.add(interval, true, true, [this](int64_t, int64_t) { reportStatus(); })));
}

void CModel::onReportThreadRunRound()
{
    static std::atomic<int64_t> counter(0);
    aub::ModelRunRound report;
    report.number = ++counter;
    aub::RunRound round;
    m_stepMng.status(round);
    report.context.push_back(round);
    m_server.sendRunRound(report);
}

void CModel::onReportIOStatus()
{
    aub::ModelIOStatus status;
    {
        // The companion thread may be changing the writers and readers.
        std::lock_guard<std::mutex> lock(m_ioMutex);
        for (const auto& entry : m_senders)
            entry.second->status(status.outputStatus);
        for (const auto& entry : m_receivers)
            entry.second->status(status.inputStatus);
    }
    m_server.sendIOStatus(status);
}
