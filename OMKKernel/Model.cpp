#include "Model.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>

#include "BaseTypeSupport.h"
#include "HandleWrapper.h"
#include "OMKLog.h"
#include "QNBase/QNUuid.h"
#include "QNTelecom/QNTelecom.h"
#include "Receiver.h"
#include "Sender.h"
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

std::string text(const char* s)
{
    return utils::safeConvert(s, "");
}

bool isEmpty(const char* s)
{
    return s == nullptr || *s == '\0';
}

}  // namespace

CModel::CModel()
    : running(false),
      m_runStatus(OMK_MODEL_STATUS_INVALID),
      m_passive(true),
      m_started(false),
      m_lastCommandType(OMK_COMMAND_INVALID),
      m_localMode(false),
      m_eventLoop("ModelSelf", 0),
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
    m_server.setMain(this);
    m_statusReportTimerId = static_cast<int32_t>(m_eventLoop.add(1000, true, true, [this](int64_t, int64_t) {
        onReportThreadRunRound();
        onReportIOStatus();
    }));
}

CModel::~CModel()
{
    m_server.setMain(nullptr);
    {
        std::lock_guard<std::mutex> lock(instanceLock());
        if (instance == this)
            instance = nullptr;
    }
    delete m_statusBroadcastor;
    m_statusBroadcastor = nullptr;
    TelecomFinalize();
    std::fputs("模型对象析构完成\n", stdout);
    std::fflush(stdout);
    // The event loop's report timer calls into this object: end it before
    // the members it reads go.
    m_eventLoop.clear();
    // The step manager never deletes its callbacker; with the stepper gone
    // nothing can be calling it.
    m_stepMng.exit();
    m_stepMng.setCallback(nullptr);
}

bool CModel::refuseWhileRunning(const char* message)
{
    if (!running.load())
        return false;
    OMK_LOG(omklog::WARN) << message;
    return true;
}

void CModel::setType(const _OMKTypeInfo& info)
{
    if (refuseWhileRunning("已运行，不能设置信息"))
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
    if (refuseWhileRunning("已运行，不能设置信息"))
        return;
    m_entity.buildVersion = text(version);
    OMK_LOG(omklog::INFO) << "设置版本号" << m_entity.buildVersion;
}

bool CModel::setConfigFile(const char* configFile)
{
    if (refuseWhileRunning("已运行，不能设置信息"))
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
    if (refuseWhileRunning("已运行，不能设置信息"))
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
    m_transfer.finalize();
}

// ---- registrations ----

bool CModel::registerDesign(const unsigned char* context, unsigned length)
{
    if (refuseWhileRunning("已运行，不能设置设计内容"))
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
    if (ts == nullptr)
        return false;
    const std::string name = text(ts->info.name);
    const std::string uuid = text(ts->info.uuid);
    if (running.load()) {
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
    if (isEmpty(typeUuid)) {
        OMK_LOG(omklog::WARN) << "不能注册类型的DDS支持，未指定类型UUID";
        return false;
    }
    if (ddsts == nullptr) {
        OMK_LOG(omklog::WARN) << "不能注册类型的DDS支持，无支持数据，类型UUID = " << typeUuid;
        return false;
    }
    if (running.load()) {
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
    if (running.load()) {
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
    if (refuseWhileRunning("已运行，不能注册命令接收回调"))
        return;
    m_cmdMng.setCallback(new CCommandFunctionCallbacker(cb));
    OMK_LOG(omklog::INFO) << "注册命令回调函数完成";
}

void CModel::registerCommandCallback(omk::ModelBase* model)
{
    if (refuseWhileRunning("已运行，不能注册命令接收回调"))
        return;
    m_cmdMng.setCallback(new CCommandObjectCallbacker(model));
    OMK_LOG(omklog::INFO) << "注册命令回调函数完成";
}

void CModel::registerEventCallback(OMKEventCallback cb)
{
    if (refuseWhileRunning("已运行，不能注册事件接收回调"))
        return;
    m_eventMng.setCallback(new CEventFunctionCallbacker(cb));
    OMK_LOG(omklog::INFO) << "注册事件回调函数完成";
}

void CModel::registerEventCallback(omk::ModelBase* model)
{
    if (refuseWhileRunning("已运行，不能注册事件接收回调"))
        return;
    m_eventMng.setCallback(new CEventObjectCallbacker(model));
    OMK_LOG(omklog::INFO) << "注册事件回调函数完成";
}

void CModel::registerStepCallback(OMKStepCallback cb)
{
    if (refuseWhileRunning("已运行，不能注册步进函数") || cb == nullptr)
        return;
    m_stepMng.setCallback(new CStepFunctionCallbacker(cb));
    OMK_LOG(omklog::INFO) << "注册步进回调函数完成";
}

void CModel::registerStepCallback(omk::ModelBase* model)
{
    if (refuseWhileRunning("已运行，不能注册步进函数") || model == nullptr)
        return;
    m_stepMng.setCallback(new CStepObjectCallbacker(model));
    OMK_LOG(omklog::INFO) << "注册步进回调函数完成";
}

void CModel::setStepWait(bool waiting)
{
    if (refuseWhileRunning("已运行，不能设置步进等待"))
        return;
    m_stepMng.setStepWait(waiting);
    OMK_LOG(omklog::INFO) << "设置步进等待" << (waiting ? "true" : "false");
}

bool CModel::registerReceivedEvent(const char* eventName)
{
    if (isEmpty(eventName)) {
        OMK_LOG(omklog::WARN) << "注册接收的事件的名称为空。";
        return false;
    }
    if (running.load()) {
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
    return registerInputObject(name, reader->getTypeUuid(), new CReceiverClassCallbacker(reader, listener)) !=
           OMK_INVALID_HANDLE;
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
    return registerOutputObject(name, writer->getTypeUuid(), new CSenderClassCallbacker(writer, listener)) !=
           OMK_INVALID_HANDLE;
}

// Steps shared by inputs and outputs up to the new handle; kind names the
// function in the records ("输入函数" or "输出函数"). Null after a refusal.
template <typename T>
HandleWrapper* CModel::allocateFunction(const char* kind, HandleWrapper::Type type, const char* name,
                                        const std::string& typeUuid,
                                        const std::unordered_map<std::string, T*>& table, const TypeSupport*& ts,
                                        T*& object)
{
    if (isEmpty(name)) {
        OMK_LOG(omklog::WARN) << "注册" << kind << "的名称为空。";
        return nullptr;
    }
    if (running.load()) {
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
    const std::string type = text(typeUuid);
    const TypeSupport* ts = nullptr;
    CReceiver* receiver = nullptr;
    HandleWrapper* handle = allocateFunction("输入函数", HandleWrapper::Input, name, type, m_receivers, ts, receiver);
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
    const std::string type = text(typeUuid);
    const TypeSupport* ts = nullptr;
    CSender* sender = nullptr;
    HandleWrapper* handle = allocateFunction("输出函数", HandleWrapper::Output, name, type, m_senders, ts, sender);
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
    if (isEmpty(name)) {
        OMK_LOG(omklog::WARN) << "注册被管理定时器函数的名称为空。";
        return false;
    }
    if (running.load()) {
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

void CModel::handleTaskQuery(const aub::TaskInfo&) {}
void CModel::handleInitDesign(const aub::ModelInitDesign&) {}
void CModel::handleInitParam(const aub::ModelInitParam&) {}
void CModel::handleCommand(const aub::TaskControlParameter&) {}
void CModel::handleEvent(const aub::EventContext&) {}
void CModel::handleRelease() {}
void CModel::handleModelStatusRequest() {}
void CModel::handleModelStatusReportIntervalSet(long long) {}
void CModel::onReportThreadRunRound() {}
void CModel::onReportIOStatus() {}
