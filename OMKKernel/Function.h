#pragma once
// How the kernel hands commands, events, steps and data to a model: one
// adapter interface per delivery, one implementation per form the model
// gives (C functions or objects), and the model function objects that
// inputs and outputs are built on.
//
// The managers call the deliver operations, never the abstract ones
// directly: model code may throw, and an exception stops there (the
// delivering thread goes on).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "AubCommonLib/AubTaskControl.h"
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/OMKModelBase.h"
#include "Object.h"
#include "QNBase/QNMutex.h"

class CReceiver;
class CSender;

// Marks the calling thread as running model code for the kernel while the
// scope lasts. The model's teardown waits for every such call, so an exit
// made from inside one must not wait for the teardown in turn.
class CCallbackScope {
public:
    CCallbackScope();
    ~CCallbackScope();
    CCallbackScope(const CCallbackScope&) = delete;
    CCallbackScope& operator=(const CCallbackScope&) = delete;

    // True on a thread inside a model callback.
    static bool inside();
};

// The calls into a model program's objects (its model class, readers,
// writers and listeners) under way, so that the deletion of the model class,
// inside one of them too, can wait for those on other threads: the program's
// object is freed as soon as its deletion returns.
class CObjectCalls {
public:
    // One call: counted before the adapter reads its object; false (the
    // call not made) while deliveries are closed.
    class Scope {
    public:
        explicit Scope(CObjectCalls* calls);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        explicit operator bool() const { return m_calls == nullptr || m_open; }

    private:
        CObjectCalls* m_calls;
        bool m_open = true;
    };
    // Closed from a model's exit until it joins again: a model that left
    // hears of nothing more.
    void open(bool open);
    // Until the only calls under way are the calling thread's own, or of
    // threads waiting here too (two callbacks that exit at once).
    void awaitOthers();

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    int m_count = 0;     // under m_mutex
    int m_parked = 0;    // the calls of the threads in awaitOthers; under m_mutex
    bool m_open = true;  // under m_mutex
};

class CCommandCallbacker {
public:
    virtual ~CCommandCallbacker();
    virtual int onCommandCallback(const _OMKCommandData* data) = 0;

    // The adapter's result; 1 with the exception's text in error when the
    // model threw.
    int deliver(const _OMKCommandData* data, std::string& error);
};

class CEventCallbacker {
public:
    virtual ~CEventCallbacker();
    virtual int onEventCallback(const char* name, const void* data, unsigned length) = 0;

    // False (result 1) when the model threw.
    bool deliver(const char* name, const void* data, unsigned length, int& result);
};

class CStepCallbacker {
public:
    virtual ~CStepCallbacker();
    virtual void onStepCallback(const _OMKStepPara* para) = 0;

    void deliver(const _OMKStepPara* para);
};

class CReceiverCallbacker {
public:
    virtual ~CReceiverCallbacker();
    virtual void setReceiver(CReceiver* receiver);
    virtual void callback(const _OMKMessageHead* head, const void* data, unsigned length) = 0;
    virtual void subscriptionMatched(DDS::DataReader* reader, const _OMKUuid& publication, bool matched);

    void deliver(const _OMKMessageHead* head, const void* data, unsigned length);
    void deliverMatched(DDS::DataReader* reader, const _OMKUuid& publication, bool matched);
    // The program's objects behind the adapter are going: nothing reaches
    // them any more.
    virtual void detach();
};

class CSenderCallbacker {
public:
    virtual ~CSenderCallbacker();
    virtual void setSender(CSender* sender);
    virtual void publicationMatched(DDS::DataWriter* writer, const _OMKUuid& subscription, bool matched);

    void deliverMatched(DDS::DataWriter* writer, const _OMKUuid& subscription, bool matched);
    virtual void detach();
};

class CCommandFunctionCallbacker : public CCommandCallbacker {
public:
    explicit CCommandFunctionCallbacker(OMKCommandCallback fn) : cb(fn) {}
    // 0 without a function.
    int onCommandCallback(const _OMKCommandData* data) override;

    OMKCommandCallback cb;
};

class CCommandObjectCallbacker : public CCommandCallbacker {
public:
    explicit CCommandObjectCallbacker(omk::ModelBase* model) : m_callback(model) {}
    // INIT to onInitialize, every other command to onCommandCallback; 0
    // without a model.
    int onCommandCallback(const _OMKCommandData* data) override;
    // The model class is going: it is not called any more.
    void detach() { m_callback.store(nullptr); }

    std::atomic<omk::ModelBase*> m_callback;
    CObjectCalls* m_calls = nullptr;  // the model's; none in tests of the adapter alone
};

class CEventFunctionCallbacker : public CEventCallbacker {
public:
    explicit CEventFunctionCallbacker(OMKEventCallback fn) : m_callback(fn) {}
    // 1 without a function.
    int onEventCallback(const char* name, const void* data, unsigned length) override;

    OMKEventCallback m_callback;
};

class CEventObjectCallbacker : public CEventCallbacker {
public:
    explicit CEventObjectCallbacker(omk::ModelBase* model) : m_callback(model) {}
    // 1 without a model.
    int onEventCallback(const char* name, const void* data, unsigned length) override;
    void detach() { m_callback.store(nullptr); }

    std::atomic<omk::ModelBase*> m_callback;
    CObjectCalls* m_calls = nullptr;  // the model's; none in tests of the adapter alone
};

class CStepFunctionCallbacker : public CStepCallbacker {
public:
    explicit CStepFunctionCallbacker(OMKStepCallback fn);
    void onStepCallback(const _OMKStepPara* para) override;

    OMKStepCallback m_cb;
};

class CStepObjectCallbacker : public CStepCallbacker {
public:
    explicit CStepObjectCallbacker(omk::ModelBase* model);
    // The model's result is not used; nothing once detached.
    void onStepCallback(const _OMKStepPara* para) override;
    void detach() { m_cb.store(nullptr); }

    std::atomic<omk::ModelBase*> m_cb;
    CObjectCalls* m_calls = nullptr;  // the model's; none in tests of the adapter alone
};

class CReceiverFunctionCallbacker : public CReceiverCallbacker {
public:
    explicit CReceiverFunctionCallbacker(OMKReceiveCallback fn) : m_fn(fn) {}
    // The function takes no length.
    void callback(const _OMKMessageHead* head, const void* data, unsigned length) override;

    OMKReceiveCallback m_fn;
};

class CReceiverClassCallbacker : public CReceiverCallbacker {
public:
    CReceiverClassCallbacker(omk::DataReader* reader, omk::DataReaderListener* listener);
    // Binds the receiver to the reader's private part.
    void setReceiver(CReceiver* receiver) override;
    // The head is not passed on; nothing once detached.
    void callback(const _OMKMessageHead* head, const void* data, unsigned length) override;
    void subscriptionMatched(DDS::DataReader* reader, const _OMKUuid& publication, bool matched) override;
    void detach() override { m_listener.store(nullptr); }

    omk::DataReader* m_reader;
    DataReaderImp* m_imp;
    std::atomic<omk::DataReaderListener*> m_listener;
    CObjectCalls* m_calls = nullptr;  // the model's; none in tests of the adapter alone
};

class CSenderClassCallbacker : public CSenderCallbacker {
public:
    CSenderClassCallbacker(omk::DataWriter* writer, omk::DataWriterListener* listener);
    void setSender(CSender* sender) override;
    // Nothing once detached.
    void publicationMatched(DDS::DataWriter* writer, const _OMKUuid& subscription, bool matched) override;
    void detach() override { m_listener.store(nullptr); }

    omk::DataWriter* m_writer;
    DataWriterImp* m_imp;
    std::atomic<omk::DataWriterListener*> m_listener;
    CObjectCalls* m_calls = nullptr;  // the model's; none in tests of the adapter alone
};

// A model function object with named texts attached by the model.
class CFunction : public CObject {
public:
    CFunction();
    ~CFunction() override;

    void externalData(const char* name, const char* value);
    // Null for an absent name (valueSize untouched); the text stays valid
    // until the entry is changed or removed.
    const char* externalData(const char* name, unsigned* valueSize);
    void removeExternalData(const char* name);

    base::CMutex m_lock;
    std::unordered_map<std::string, std::string> m_externalDatas;
};

// A function bound to a registered type: the base of inputs and outputs.
class CTypeFunction : public CFunction {
public:
    static constexpr bool LittleEndian = false;

    CTypeFunction();
    ~CTypeFunction() override;

    void setSource(const aub::UUID& uuid) { m_source = uuid; }
    // Also decodes the type's unicode text; one that does not decode gives
    // 16 zero bytes.
    void setTypeSupport(const TypeSupport* ts);

    aub::UUID m_source;
    const TypeSupport* m_typeSupport = nullptr;  // not owned
    unsigned char m_unicode[16] = {};
};
