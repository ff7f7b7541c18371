#pragma once
// The one model object of a model process: its identity and the description
// the task server receives (the model entity), its registrations, and the
// companions that do the work: event loop, managers, data transfer, server
// link and status broadcaster.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "AubCommonLib/AubTaskControl.h"
#include "CommandManager.h"
#include "EventManager.h"
#include "Function.h"
#include "HandleWrapper.h"
#include "ModelHandlers.h"
#include "OMKKernel/OMKKernel.h"
#include "OMKKernel/OMKModelBase.h"
#include "Object.h"
#include "QNBase/QNGate.h"
#include "ServerManager.h"
#include "StatusBroadcastor.h"
#include "StepManager.h"
#include "TimerQueue.h"
#include "Transfer.h"

class CReceiver;
class CSender;

// Fills pointer from bytes through the type's deserialize function, in the
// byte order of the typed functions; the function's result is not used.
void DeserializeParam(const TypeSupport* ts, const base::CByteArray& bytes, void* pointer);

// Teardown order. STOP, RELEASE, exit and the destructor (which ends the
// telecom layer last) keep one order, so that the model's own threads
// (writing outputs, sending states and events, stepping, reporting,
// forwarding log records) never reach what is being freed:
// 1. Nothing new starts: the outputs close, so that a write gives 12 from
//    then on; at exit the model stops running, no START opens them again
//    and no local control starts anything.
// 2. What runs ends, each with its own result: the local controls under way,
//    the step and the report under way (the stepper and the event loop end);
//    at exit the link's log forwarding and its handler under way, then its
//    sends under way (the link's gate is held); then each output's writes
//    under way (its gate is held while its writers go).
// 3. Only what nothing uses any more is freed: the writers and readers, the
//    link's connection (once the server has acknowledged the last sends, or
//    a second has passed), and in the destructor the telecom domains.
// Writers of one output never wait on one another: passing an open gate is
// one atomic operation; only a teardown waits for those inside.
//
// The lifecycle (docs/kernel.md has the rule of every call in every state):
// idle (made, or exited) -> joining -> joined -> exiting -> idle; closing
// once a close was asked. Registrations are taken only while idle. An exit
// or close while joining cuts the join short: the join tears down what it
// made in the order above and gives 1. Steps 2 and 3 wait for every
// callback under way, so an exit or close from inside a callback (step,
// command, event, input, match) does step 1 at once and hands the rest to a
// task of the thread pool, which runs it once the callback has returned (a
// close then frees the model). Outside the callbacks an exit or close waits
// until that is done. No lock is held while anything waits for a callback.
class CModel : public CObject, public CModelHandlers {
public:
    // Throws std::runtime_error "The model object can have only one
    // instance." while another model object lives in the process.
    CModel();
    ~CModel() override;

    void setType(const _OMKTypeInfo& info);
    void setVersion(const char* version);
    bool setConfigFile(const char* configFile);
    // False while running or when the UUID text is no UUID (the texts are
    // set all the same).
    bool information(const _OMKTypeInfo& info, const char* name, const char* version);
    void configFilepath(const std::string& path) { m_configfile = path; }
    const std::string& configFile() const { return m_configfile; }
    void passive(bool b);
    int status() const { return m_runStatus.load(); }
    int runningMode() const { return m_passive.load() ? OMK_MODE_PASSIVE : OMK_MODE_ACTIVE; }
    bool localMode() const { return m_localMode.load(); }
    bool isRunning() const { return running.load(); }
    long long currentTimestamp();
    void current(_OMKTimeval* tv);
    void release();

    // Joining and leaving the task, and applying commands without a task
    // server. join's argument is not used: the configuration gives the wait.
    _OMKReturnCode join(int waitMs);
    _OMKReturnCode wait(int ms);
    void exit(int code);
    // The handle's close: the model exits before its inputs and outputs go;
    // inside one of its callbacks the close is put off until it returned.
    Close closing() override;
    // Inputs, outputs and timers go only with their model.
    bool childMayClose() const override { return false; }
    // The deletion of a model without a handle (the C++ model class): as a
    // close. The object adapters of the model class stop at once.
    static void destroy(CModel* model);
    int exitCode() const { return 0; }
    // Applied only once the join set the model running, until it leaves.
    void localControl(_OMKCommandType type);
    bool localInitDesign(const aub::ModelInitDesign& design);
    void localInitProperty(const aub::ModelInitParam&) {}

    // The model program's side of commands, events, states and steps.
    _OMKReturnCode waitInitCommand(int waitMs);
    void endInitCommand(int retcode, const char* text);
    _OMKReturnCode readCommand(_OMKCommandData* data, int waitMs);
    void endCommand(const _OMKCommandData* data, int retcode, const char* errorString);
    _OMKReturnCode sendEvent(const char* eventName, const void* data, unsigned len);
    _OMKReturnCode readEvent(const char* eventName, void* data, unsigned length, unsigned* outLength, int waitMs);
    _OMKReturnCode sendState(const char* stateName, const char* value, unsigned length);
    _OMKReturnCode waitStep(_OMKStepPara* para, int waitMs);
    void endStep(long long currentRound);
    // After each clock step, before the clock hears of its end: until every
    // sample the outputs wrote is acknowledged by their matched reliable
    // readers (bounded), so that the next step finds them delivered.
    void awaitStepDelivered(const std::function<bool()>& goOn);
    // At START, before the model hears of it: until every reliable designed
    // input and output has matched a peer (bounded). A writer sends nothing
    // to a reader it does not know yet: the first step's samples would be lost.
    void awaitDesignedPeers();

    // What the status broadcaster snapshots.
    const aub::ModelEntity& entity() const { return m_entity; }
    const TaskInfo& taskInfo() const { return m_taskInfo; }
    const aub::UUID& uuid() const { return m_uuid; }

    // Registrations: refused once the model runs.
    bool registerDesign(const unsigned char* context, unsigned length);
    bool registerTypeSupport(const _OMKTypeSupport* ts);
    bool registerDDSTypeSupport(const char* typeUuid, const _OMKDDSTypeSupport* ddsts);
    _OMKReturnCode registerProperty(const char* propName, const char* typeUuid, void* pointer, unsigned size);
    _OMKReturnCode queryProperty(const char* objetName, const char* propName, const char* propType, void** pointer,
                                 unsigned* length);
    void registerCommandCallback(OMKCommandCallback cb);
    void registerCommandCallback(omk::ModelBase* model);
    void registerEventCallback(OMKEventCallback cb);
    void registerEventCallback(omk::ModelBase* model);
    void registerStepCallback(OMKStepCallback cb);
    void registerStepCallback(omk::ModelBase* model);
    void setStepWait(bool waiting);
    bool registerReceivedEvent(const char* eventName);
    OMKHandle registerInputFunction(const char* name, const char* typeUuid, OMKReceiveCallback cb);
    bool registerInputFunction(const char* name, omk::DataReader* reader, omk::DataReaderListener* listener);
    OMKHandle registerOutputFunction(const char* name, const char* typeUuid);
    bool registerOutputFunction(const char* name, omk::DataWriter* writer, omk::DataWriterListener* listener);
    // The model takes the adapter, whatever the result.
    OMKHandle registerInputObject(const char* name, const char* typeUuid, CReceiverCallbacker* adapter);
    OMKHandle registerOutputObject(const char* name, const char* typeUuid, CSenderCallbacker* adapter);
    bool registerTimerFunction(const char* name, OMKTimerCallback cb);
    bool registerTriggerFunction(const char* name, OMKTriggerType type, OMKTriggerWhen when, const char* condition,
                                 OMKTriggerCallback callback);

    // The builtin kernel types first, then the model's own.
    const TypeSupport* findTypeSupportByUuid(const std::string& uuid) const;
    const TypeSupport* findTypeSupportByName(const std::string& name) const;
    // The model's own types only: builtin types cannot be rebound.
    TypeSupport* findTypeSupport(const std::string& uuid);
    ObjectProperty* findProperty(const std::string& name);

    // Control messages of the task server, through the server link.
    void handleTaskQuery(const aub::TaskInfo& taskInfo) override;
    void handleInitDesign(const aub::ModelInitDesign& design) override;
    void handleInitParam(const aub::ModelInitParam& param) override;
    void handleCommand(const aub::TaskControlParameter& parameter) override;
    void handleEvent(const aub::EventContext& context) override;
    void handleRelease() override;
    void handleModelStatusRequest() override;
    void handleModelStatusReportIntervalSet(long long periodMs) override;
    // The periodic status reports, on the event loop's thread.
    void onReportThreadRunRound();
    void onReportIOStatus();
    void createInput(const aub::ModelIO& io, std::vector<aub::ModelInitDesignIOInfo>& inputs);
    void createOutput(const aub::ModelIO& io, std::vector<aub::ModelInitDesignIOInfo>& outputs);
    void writersFlag(bool flag);

    CStepManager& stepManager() { return m_stepMng; }
    CCommandManager& commandManager() { return m_cmdMng; }
    CEventManager& eventManager() { return m_eventMng; }
    CServerManager& serverManager() { return m_server; }
    TimerQueue& eventLoop() { return m_eventLoop; }
    int32_t statusReportTimerId() const { return m_statusReportTimerId.load(); }
    const std::string& topicPrefix() const { return m_topicPrefix; }
    bool started() const { return m_started.load(); }
    int32_t lastCommandType() const { return m_lastCommandType.load(); }
    bool hasStatusBroadcastor();

private:
    // Tests reach the state join and the task handlers set.
    friend class CModelTestAccess;

    // The lifecycle lock while the model is idle and no close was asked:
    // what registrations change is read without it by the join and the
    // threads of a joined model. Unlocked when the model is not idle.
    std::unique_lock<std::mutex> idleLock();
    bool refuseWhileRunning(const std::unique_lock<std::mutex>& idle, const char* text);
    // Queues a status event when a broadcaster exists; takes the event.
    void pushStatus(StatusBroadcastor::Event* event);
    // The local design without joining the step service.
    bool applyLocalDesign(const aub::ModelInitDesign& design);
    bool createStatusBroadcastor();
    void deleteStatusBroadcastor();
    // A participant of the model could not be made: the ERROR record, and
    // the join undone (the messaging domain too when this join started it).
    _OMKReturnCode failJoin(const char* participant, unsigned domainId, bool messagingWasStarted);
    void reportStatus();
    // The join's steps after it began; with its exits for a failure.
    _OMKReturnCode joinSteps();
    // Whether an exit or close asked the join under way to end.
    bool joinCutShort();
    // Waits up to ms unless the join is cut short meanwhile.
    void joinPause(int64_t ms);
    // What the join made, torn down; the model idle again.
    void undoJoin();
    // Step 1 of the teardown, under the lifecycle lock.
    void stopRunning();
    // Ends running: at once inside a callback (the rest then on a task),
    // else with the whole teardown.
    void leave(bool inCallback);
    // Steps 2 and 3 of the teardown.
    void teardown();
    // The teardown with the lock released, the model idle after it.
    void runTeardown(std::unique_lock<std::mutex>& lock);
    // Until no join or exit is under way, running a teardown nobody has
    // taken; with the lock held.
    void settle(std::unique_lock<std::mutex>& lock);
    // Hands what a callback put off to a task of the pool; under the lock.
    void defer(std::unique_lock<std::mutex>& lock);
    // The task: the exit under way ended, then the close, if one was put off.
    void deferred();
    class DeferredTask;
    void endStepsAndReports();
    void applyLocalControl(_OMKCommandType type);
    // What a release does to the model, without the reply.
    void releaseTask();
    void finalizeTransfer();
    void resetTransfer();
    template <typename T>
    HandleWrapper* allocateFunction(const char* kind, HandleWrapper::Type type, const char* name,
                                    const std::string& typeUuid, const std::unordered_map<std::string, T*>& table,
                                    const TypeSupport*& ts, T*& object, bool idle);

    TaskInfo m_taskInfo;
    aub::UUID m_uuid;
    aub::ModelEntity m_entity;
    std::atomic<bool> running;
    std::atomic<int32_t> m_runStatus;
    std::atomic<bool> m_passive;
    std::atomic<bool> m_started;
    std::atomic<int32_t> m_lastCommandType;
    std::atomic<bool> m_localMode;
    aub::ModelInitDesignResult m_localInitResult;
    aub::ModelInitDesignResult m_remoteInitResult;
    // The server link's losses when the running design was applied; on the
    // companion thread only.
    uint64_t m_designLosses = 0;
    std::string m_configfile;
    // The calls into the program's objects through the adapters below and
    // the managers' (declared first: it outlives them all).
    CObjectCalls m_objectCalls;
    // The adapters given to inputs and outputs, which do not own them; they
    // outlive the transfer that delivers through them.
    std::vector<std::unique_ptr<CReceiverCallbacker>> m_receiverAdapters;
    std::vector<std::unique_ptr<CSenderCallbacker>> m_senderAdapters;
    // The adapters that reach a C++ model class, stopped when it goes; held
    // by the managers.
    CCommandObjectCallbacker* m_commandObject = nullptr;
    CEventObjectCallbacker* m_eventObject = nullptr;
    CStepObjectCallbacker* m_stepObject = nullptr;
    TimerQueue m_eventLoop;
    CCommandManager m_cmdMng;
    CEventManager m_eventMng;
    // Guards the transfer's writers and readers, which the companion thread
    // changes while the event loop reports on them. Never held while the
    // event loop is stopped: its report would wait for it.
    std::mutex m_ioMutex;
    // The lifecycle lock: the phase and what goes with it, the registrations,
    // and the outputs' opening, which it pairs with running (exit closes
    // them under it). Never held while anything waits for a callback.
    std::mutex m_lifeMutex;
    std::condition_variable m_lifeChanged;
    enum Phase { Idle, Joining, Joined, ExitPending, ExitRunning };
    Phase m_phase;
    bool m_exitAsked;    // an exit or close came while joining
    bool m_closing;      // a close was asked: no join, no registration any more
    bool m_closeTaken;   // one close has it; others wait for it
    bool m_closeLater;   // the deferred task ends the close
    int m_deferred;      // deferred tasks not yet ended
    int m_exitWaiters;   // threads waiting for a join or an exit to end
    // Open while joined: a local control passes it, the teardown holds it.
    base::CGate m_controls;
    CTransfer m_transfer;
    std::string m_topicPrefix;
    CStepManager m_stepMng;
    std::unordered_map<std::string, TypeSupport> m_typeSupports;
    std::unordered_map<std::string, ObjectProperty> m_properties;
    std::unordered_map<std::string, CSender*> m_senders;
    std::unordered_map<std::string, CReceiver*> m_receivers;
    std::unordered_map<std::string, CTimer*> m_timers;
    CServerManager m_server;
    // The broadcaster is replaced by join and exit on the model's thread
    // while the handlers push to it on the companion thread.
    std::mutex m_statusMutex;
    StatusBroadcastor* m_statusBroadcastor;
    // Written on the companion thread, read on the others.
    std::atomic<int32_t> m_statusReportTimerId;
};
