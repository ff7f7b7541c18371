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
//    then on; at exit the model stops running and no START opens them again.
// 2. What runs ends, each with its own result: the step and the report under
//    way (the stepper and the event loop end); at exit the link's log
//    forwarding and its handler under way, then its sends under way (the
//    link's gate is held); then each output's writes under way (its gate is
//    held while its writers go).
// 3. Only what nothing uses any more is freed: the writers and readers, the
//    link's connection (once the server has acknowledged the last sends, or
//    a second has passed), and in the destructor the telecom domains.
// Writers of one output never wait on one another: passing an open gate is
// one atomic operation; only a teardown waits for those inside.
//
// Exit may come from any thread and from inside any callback the kernel
// makes (step, command, event, input, matches): step 1 is done at once by
// the first exit; steps 2 and 3 wait for every callback under way, so an
// exit from inside one hands them to a thread of its own ("ModelExit") and
// returns; they go on once the callback has returned. An exit while another
// is under way, a join and a close (which exits before its inputs and
// outputs go) wait until it has ended; inside a callback, which that
// teardown waits for, an exit returns at once and a join gives 12. No lock
// is held while the teardown waits for a callback.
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
    // The handle's close: the model exits before its inputs and outputs go.
    void closing() override;
    int exitCode() const { return 0; }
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

    bool refuseWhileRunning(const char* text);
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
    // Stops running and closes the outputs (step 1); then the rest of the
    // teardown on this thread, or, with defer, on the exit thread.
    void leave(bool defer);
    // Steps 2 and 3 of the teardown; wakes those waiting for it.
    void teardown();
    // Waits for the exit under way, running its teardown when nobody has
    // taken it; returns with lock released.
    void finishExit(std::unique_lock<std::mutex>& lock);
    void endStepsAndReports();
    // What a release does to the model, without the reply.
    void releaseTask();
    void finalizeTransfer();
    void resetTransfer();
    template <typename T>
    HandleWrapper* allocateFunction(const char* kind, HandleWrapper::Type type, const char* name,
                                    const std::string& typeUuid, const std::unordered_map<std::string, T*>& table,
                                    const TypeSupport*& ts, T*& object);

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
    // The adapters given to inputs and outputs, which do not own them; they
    // outlive the transfer that delivers through them.
    std::vector<std::unique_ptr<CReceiverCallbacker>> m_receiverAdapters;
    std::vector<std::unique_ptr<CSenderCallbacker>> m_senderAdapters;
    TimerQueue m_eventLoop;
    CCommandManager m_cmdMng;
    CEventManager m_eventMng;
    // Guards the transfer's writers and readers, which the companion thread
    // changes while the event loop reports on them. Never held while the
    // event loop is stopped: its report would wait for it.
    std::mutex m_ioMutex;
    // Pairs the outputs' opening with running: exit closes them under it.
    // Also guards the state of an exit.
    std::mutex m_writersMutex;
    enum ExitState { NoExit, ExitPending, ExitRunning };
    ExitState m_exitState;
    int m_exitWaiters;  // threads waiting for the teardown
    std::condition_variable m_exitDone;
    class ExitThread;
    std::unique_ptr<ExitThread> m_exitThread;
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
