/*
 * Runs model code on behalf of the kernel: a deliver call opens a CCallbackScope, invokes the
 * adapter's virtual method under utils::callGuarded and turns an exception into a log line, plus
 * an error result for commands and events. Object adapters open a CObjectCalls::Scope inside that
 * and read their atomic pointer only afterwards, so a teardown that closes deliveries and detaches
 * the adapters can then wait in awaitOthers without missing a call. Function adapters go straight
 * to the C function pointer. Separately, CFunction keeps a locked table of named texts, and
 * CTypeFunction caches its type's decoded unicode.
 */
#include "Function.h"

#include <cstring>

#include "OMKLog.h"
#include "QNBase/QNGlobal.h"
#include "Utils.h"
#include "cpp/OMKModelBaseImp.h"

namespace {

// A count and not a flag, because scopes can nest: 1, 2, then 1 again when the inner one ends, and
// inside() stays true.
thread_local unsigned t_callbacks = 0;

}  // namespace

CCallbackScope::CCallbackScope() { ++t_callbacks; }

CCallbackScope::~CCallbackScope() { --t_callbacks; }

bool CCallbackScope::inside() { return t_callbacks != 0; }

namespace {

// Calls into a model program's objects this thread is inside.
thread_local int t_objectCalls = 0;

}  // namespace

CObjectCalls::Scope::Scope(CObjectCalls* calls) : m_calls(calls)
{
    if (m_calls == nullptr)
        return;
    // m_open is copied under the lock, so this call keeps one answer even if open() runs
    // meanwhile. A refused call is counted too, which lets the destructor subtract without asking.
    std::lock_guard<std::mutex> lock(m_calls->m_mutex);
    m_open = m_calls->m_open;
    ++m_calls->m_count;
    ++t_objectCalls;
}

CObjectCalls::Scope::~Scope()
{
    if (m_calls == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_calls->m_mutex);
    --t_objectCalls;
    --m_calls->m_count;
    m_calls->m_ended.notify_all();
}

void CObjectCalls::open(bool open)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = open;
}

// Example: threads A and B are each inside one call, so m_count is 2. A parks (m_parked 1) and
// waits, as 2 <= 1 fails. B parks (m_parked 2), passes at once and takes its share back before
// unlocking; A goes on when B's scope ends and 1 <= 1 holds. Without m_parked the two would wait
// for each other forever.
void CObjectCalls::awaitOthers()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const int own = t_objectCalls;
    m_parked += own;
    m_ended.notify_all();
    m_ended.wait(lock, [this] { return m_count <= m_parked; });
    m_parked -= own;
}

CCommandCallbacker::~CCommandCallbacker() = default;

int CCommandCallbacker::deliver(const _OMKCommandData* data, std::string& error)
{
    const CCallbackScope scope;
    int result = 0;
    // The number alone does not show a throw, since a model may return the same value itself; the
    // text in error goes with it.
    if (utils::callGuarded([&] { result = onCommandCallback(data); }, error))
        return result;
    OMK_LOG(omklog::ERRR) << "命令回调抛出异常：" << error;
    return OMK_RETCODE_ERROR;
}

CEventCallbacker::~CEventCallbacker() = default;

bool CEventCallbacker::deliver(const char* name, const void* data, unsigned length, int& result)
{
    const CCallbackScope scope;
    std::string error;
    if (utils::callGuarded([&] { result = onEventCallback(name, data, length); }, error))
        return true;
    OMK_LOG(omklog::ERRR) << "事件回调抛出异常：" << error;
    result = OMK_RETCODE_ERROR;
    return false;
}

CStepCallbacker::~CStepCallbacker() = default;

void CStepCallbacker::deliver(const _OMKStepPara* para)
{
    const CCallbackScope scope;
    std::string error;
    if (!utils::callGuarded([&] { onStepCallback(para); }, error))
        OMK_LOG(omklog::ERRR) << "步进回调抛出异常：" << error;
}

CReceiverCallbacker::~CReceiverCallbacker() = default;

// The defaults do nothing, so CReceiverFunctionCallbacker only has to supply callback; detach
// therefore does not silence a C function.
void CReceiverCallbacker::setReceiver(CReceiver*) {}

void CReceiverCallbacker::subscriptionMatched(DDS::DataReader*, const _OMKUuid&, bool) {}

void CReceiverCallbacker::detach() {}

void CReceiverCallbacker::deliver(const _OMKMessageHead* head, const void* data, unsigned length)
{
    const CCallbackScope scope;
    std::string error;
    if (!utils::callGuarded([&] { callback(head, data, length); }, error))
        OMK_LOG(omklog::ERRR) << "数据接收回调抛出异常：" << error;
}

void CReceiverCallbacker::deliverMatched(DDS::DataReader* reader, const _OMKUuid& publication, bool matched)
{
    const CCallbackScope scope;
    std::string error;
    if (!utils::callGuarded([&] { subscriptionMatched(reader, publication, matched); }, error))
        OMK_LOG(omklog::ERRR) << "订阅匹配回调抛出异常：" << error;
}

CSenderCallbacker::~CSenderCallbacker() = default;

void CSenderCallbacker::setSender(CSender*) {}

void CSenderCallbacker::publicationMatched(DDS::DataWriter*, const _OMKUuid&, bool) {}

void CSenderCallbacker::detach() {}

void CSenderCallbacker::deliverMatched(DDS::DataWriter* writer, const _OMKUuid& subscription, bool matched)
{
    const CCallbackScope scope;
    std::string error;
    if (!utils::callGuarded([&] { publicationMatched(writer, subscription, matched); }, error))
        OMK_LOG(omklog::ERRR) << "发布匹配回调抛出异常：" << error;
}

int CCommandFunctionCallbacker::onCommandCallback(const _OMKCommandData* data)
{
    return cb != nullptr ? cb(data) : 0;
}

int CCommandObjectCallbacker::onCommandCallback(const _OMKCommandData* data)
{
    // The scope must come before the load: a call that still sees the pointer is then already
    // counted, and awaitOthers waits for it. The pointer is loaded once into a local because
    // detach may null the member between the check and the call.
    const CObjectCalls::Scope call(m_calls);
    omk::ModelBase* model = call ? m_callback.load() : nullptr;
    if (model == nullptr)
        return 0;
    // onInitialize gets no data. A null data pointer is no INIT and is passed on to
    // onCommandCallback.
    if (data != nullptr && data->command == OMK_COMMAND_INIT)
        return model->onInitialize();
    return model->onCommandCallback(data);
}

int CEventFunctionCallbacker::onEventCallback(const char* name, const void* data, unsigned length)
{
    return m_callback != nullptr ? m_callback(name, data, length) : OMK_RETCODE_ERROR;
}

int CEventObjectCallbacker::onEventCallback(const char* name, const void* data, unsigned length)
{
    const CObjectCalls::Scope call(m_calls);
    omk::ModelBase* model = call ? m_callback.load() : nullptr;
    // A detached or closed adapter reports an error here, whereas the command adapter answers 0.
    return model != nullptr ? model->onEventCallback(name, data, length) : OMK_RETCODE_ERROR;
}

CStepFunctionCallbacker::CStepFunctionCallbacker(OMKStepCallback fn) : m_cb(fn)
{
    // onStepCallback calls m_cb unchecked, so a non-null function is a precondition of
    // construction.
    QN_ASSERT(m_cb != nullptr);
}

void CStepFunctionCallbacker::onStepCallback(const _OMKStepPara* para)
{
    m_cb(para);
}

CStepObjectCallbacker::CStepObjectCallbacker(omk::ModelBase* model) : m_cb(model)
{
    QN_ASSERT(m_cb != nullptr);
}

void CStepObjectCallbacker::onStepCallback(const _OMKStepPara* para)
{
    const CObjectCalls::Scope call(m_calls);
    omk::ModelBase* model = call ? m_cb.load() : nullptr;
    if (model != nullptr)
        model->onStepCallback(para);
}

void CReceiverFunctionCallbacker::callback(const _OMKMessageHead* head, const void* data, unsigned)
{
    if (m_fn != nullptr)
        m_fn(head, data);
}

CReceiverClassCallbacker::CReceiverClassCallbacker(omk::DataReader* reader, omk::DataReaderListener* listener)
    : m_reader(reader), m_imp(nullptr), m_listener(listener)
{
    QN_ASSERT(reader != nullptr && listener != nullptr);
    m_imp = omk::getData<DataReaderImp>(reader);
}

void CReceiverClassCallbacker::setReceiver(CReceiver* receiver)
{
    // Uses m_imp with neither the scope nor the listener check of the deliveries, so the program's
    // reader must still exist when this is called.
    m_imp->setReceiver(receiver);
}

void CReceiverClassCallbacker::callback(const _OMKMessageHead*, const void* data, unsigned length)
{
    const CObjectCalls::Scope call(m_calls);
    omk::DataReaderListener* listener = call ? m_listener.load() : nullptr;
    if (listener != nullptr)
        listener->onDataAvailable(m_reader, data, length);
}

// Two readers are involved: m_reader is the program's own object, reader the DDS one that matched.
void CReceiverClassCallbacker::subscriptionMatched(DDS::DataReader* reader, const _OMKUuid& publication, bool matched)
{
    const CObjectCalls::Scope call(m_calls);
    omk::DataReaderListener* listener = call ? m_listener.load() : nullptr;
    if (listener != nullptr)
        listener->onSubscriptionMatched(m_reader, reader, publication, matched);
}

CSenderClassCallbacker::CSenderClassCallbacker(omk::DataWriter* writer, omk::DataWriterListener* listener)
    : m_writer(writer), m_imp(nullptr), m_listener(listener)
{
    QN_ASSERT(writer != nullptr && listener != nullptr);
    m_imp = omk::getData<DataWriterImp>(writer);
}

void CSenderClassCallbacker::setSender(CSender* sender)
{
    m_imp->setSender(sender);
}

void CSenderClassCallbacker::publicationMatched(DDS::DataWriter* writer, const _OMKUuid& subscription, bool matched)
{
    const CObjectCalls::Scope call(m_calls);
    omk::DataWriterListener* listener = call ? m_listener.load() : nullptr;
    if (listener != nullptr)
        listener->onPublicationMatched(m_writer, writer, subscription, matched);
}

// Not recursive: code holding m_lock must not call the text methods below, which take it
// themselves.
CFunction::CFunction() : m_lock(base::CMutex::NonRecursive) {}

CFunction::~CFunction() = default;

void CFunction::externalData(const char* name, const char* value)
{
    if (name == nullptr)
        return;
    base::CMutexLocker locker(m_lock);
    // A null value is stored as empty text, so a later lookup finds the name with size 0 and not
    // null.
    m_externalDatas[name] = value != nullptr ? value : "";
}

const char* CFunction::externalData(const char* name, unsigned* valueSize)
{
    if (name == nullptr)
        return nullptr;
    base::CMutexLocker locker(m_lock);
    auto it = m_externalDatas.find(name);
    if (it == m_externalDatas.end())
        return nullptr;
    if (valueSize != nullptr)
        *valueSize = static_cast<unsigned>(it->second.size());
    // Points into the map's own string. Adding other names leaves it valid, as unordered_map does
    // not move its elements on a rehash, but the lock ends here and does not protect the text
    // while the caller reads it.
    return it->second.c_str();
}

void CFunction::removeExternalData(const char* name)
{
    if (name == nullptr)
        return;
    base::CMutexLocker locker(m_lock);
    m_externalDatas.erase(name);
}

CTypeFunction::CTypeFunction() = default;

CTypeFunction::~CTypeFunction() = default;

void CTypeFunction::setTypeSupport(const TypeSupport* ts)
{
    m_typeSupport = ts;
    // Clears all 16 bytes for a null type as well, so no bytes of an earlier type stay behind.
    if (ts == nullptr || !utils::unicodeToHex(ts->unicode.c_str(), m_unicode))
        std::memset(m_unicode, 0, sizeof(m_unicode));
}
