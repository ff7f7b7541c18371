#include "StepManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <stdexcept>

#include "ClockService/src/cs_clock_client_private.h"
#include "OMKLog.h"
#include "ServerManager.h"
#include "Utils.h"

namespace {

// The manager whose step this thread is delivering, if any.
thread_local const CStepManager* t_stepping = nullptr;

struct SteppingScope {
    explicit SteppingScope(const CStepManager* m) : previous(t_stepping) { t_stepping = m; }
    ~SteppingScope() { t_stepping = previous; }
    const CStepManager* previous;
};

// The longest a clock wait runs before the stepper looks at its flag again.
const int kWaitSliceMs = 100;
// While the clock does not run: the pause between state queries and the
// period of the announcement that puts this process in the server's table.
const int kIdlePollMs = 1;
const int64_t kAnnounceMs = 100;

// A time stamp from outside may hold anything: saturated, never overflowing.
int64_t toMs(const _OMKTimeval& t)
{
    int64_t ms;
    if (__builtin_mul_overflow(t.sec, int64_t(1000), &ms)) return t.sec < 0 ? INT64_MIN : INT64_MAX;
    int64_t sum;
    return __builtin_add_overflow(ms, static_cast<int64_t>(t.nanosec / 1000000), &sum) ? INT64_MAX : sum;
}

bool usable(const _OMKTimeval& t)
{
    return t.sec >= 0 && t.sec <= cs::MAX_TIME_SECONDS && t.nanosec < 1000000000u;
}

std::string hex(int64_t value)
{
    char text[20];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

ClockServiceStepper::ClockServiceStepper(int64_t id, int64_t step, CStepManager* mng)
    : base::CThread("ClockServiceStepper"), clockId(id), timestep(step), stepMng(mng), running(true)
{
    start(InheritPriority);
}

ClockServiceStepper::~ClockServiceStepper()
{
    running.store(false);
    exit();
    wait();
}

void ClockServiceStepper::resetTimeStep(int64_t step) { timestep.store(step); }

void ClockServiceStepper::run()
{
    // The join made the client for this clock already: kept, not made anew.
    csc::ClockClient& client = csc::ClockClient::Instance();
    if (!client.follows(static_cast<ClockId>(clockId))) csc_init_client(static_cast<ClockId>(clockId));
    // Without its DDS entities the clock never hears this model, which then never steps.
    if (!client.connected()) {
        OMK_LOG(omklog::ERRR) << "时钟服务客户端未能创建DDS参与者或发布者，模型不会步进，时钟 ID = 0x" << hex(clockId);
    }
    int64_t round = 0;
    // Announced at once, then every kAnnounceMs while the clock does not run.
    bool announceNow = true;
    base::CElapsedTimer sinceAnnounce;
    while (running.load()) {
        timespec lt;
        uint64_t generation = 0;
        const cs_CLOCK_STATE state = client.state(&lt, &generation);
        if (state != cs_CLOCK_RUNNING) {
            if (announceNow || sinceAnnounce.hasExpired(kAnnounceMs)) {
                timespec now;
                csc_get_clock_lt(&now);
                csc_advance_lt(&now);
                sinceAnnounce.restart();
                announceNow = false;
            }
            base::CThread::sleep(kIdlePollMs);
            continue;
        }
        ++round;
        _OMKTimeval stamp;
        stamp.sec = lt.tv_sec;
        stamp.nanosec = static_cast<uint64_t>(lt.tv_nsec);
        const int64_t step = timestep.load();
        stepMng->step(round, step, stamp);
        // The clock may begin the next step only once this one's samples
        // have reached their readers.
        stepMng->settle([this] { return running.load(); });
        timespec next;
        cs_add_timespec_ms(lt, static_cast<int32_t>(std::min<int64_t>(step, INT32_MAX)), next);
        // Only this clock can reach next: one begun anew (a new task's, at an
        // earlier time) ends the wait, and its own time is taken at once.
        int rc = 1;
        while (running.load() && rc == 1) {
            client.advanceTime(next);
            rc = client.waitGALT(next, kWaitSliceMs, generation);
        }
        // A clock that stopped meanwhile is announced again from the idle loop.
        announceNow = rc != 0;
        sinceAnnounce.restart();
    }
}

LocalServiceStepper::LocalServiceStepper(int64_t step, CStepManager* mng)
    : timestamp(0), timestep(step), timerQue("LocalServiceStepper", 0), stepMng(mng), timerId(0)
{
    timerId = timerQue.add(step, true, false, [this](int64_t counter, int64_t interval) { tick(counter, interval); });
    if (timerId == 0) {
        OMK_LOG(omklog::FATAL) << "创建本地步进定时器失败";
        throw std::runtime_error("Cannot create local step timer");
    }
    timerQue.start(0);
}

LocalServiceStepper::~LocalServiceStepper()
{
    timerQue.stop();
    timerQue.clear();
}

void LocalServiceStepper::stop() { timerQue.cancel(timerId); }

void LocalServiceStepper::resetTimeStep(int64_t step)
{
    timerQue.reset(timerId, step);
    if (step > 0) timestep.store(step);
}

void LocalServiceStepper::tick(int64_t counter, int64_t interval)
{
    timestamp += interval;
    _OMKTimeval stamp;
    stamp.sec = timestamp / 1000;
    stamp.nanosec = static_cast<uint64_t>(timestamp % 1000) * 1000000u;
    stepMng->step(counter, interval, stamp);
}

CStepManager::CStepManager()
    : m_server(nullptr),
      m_clockService(nullptr),
      m_localService(nullptr),
      m_running(false),
      m_passive(false),
      m_localMode(false),
      m_stepWait(false),
      m_clockId(0),
      m_timeStep(1000),
      m_timestamp{0, 0},
      m_para{0, 0, 0},
      m_complateRound(0),
      m_dropping(false),
      m_retiredClock(nullptr),
      m_retiredLocal(nullptr),
      m_cb(nullptr)
{
}

CStepManager::~CStepManager()
{
    release();
    deleteStepper();
}

void CStepManager::setCallback(CStepCallbacker* cb) { delete m_cb.exchange(cb); }

bool CStepManager::passiveCallback() { return m_passive.load() && m_cb.load() != nullptr; }

void CStepManager::initialize(int64_t clockId, int64_t timeStep)
{
    m_running.store(true);
    m_released.store(false);
    m_clockId.store(clockId);
    OMK_LOG(omklog::INFO) << "时钟服务 ID = 0x" << hex(clockId);
    if (timeStep > 0) m_timeStep.store(timeStep);
}

void CStepManager::deleteStepper()
{
    ClockServiceStepper* clock = nullptr;
    LocalServiceStepper* local = nullptr;
    ClockServiceStepper* oldClock = nullptr;
    LocalServiceStepper* oldLocal = nullptr;
    {
        base::CMutexLocker locker(m_serviceMutex);
        // On the stepper's own thread, or in any callback (which the step
        // under way may be waiting for): stopped now, deleted later.
        if (t_stepping == this || CCallbackScope::inside()) {
            if (m_clockService != nullptr || m_localService != nullptr) {
                if (m_clockService != nullptr) m_clockService->stop();
                if (m_localService != nullptr) m_localService->stop();
                oldClock = m_retiredClock;
                oldLocal = m_retiredLocal;
                m_retiredClock = m_clockService;
                m_retiredLocal = m_localService;
            }
        } else {
            clock = m_clockService;
            local = m_localService;
            oldClock = m_retiredClock;
            oldLocal = m_retiredLocal;
            m_retiredClock = nullptr;
            m_retiredLocal = nullptr;
        }
        m_clockService = nullptr;
        m_localService = nullptr;
    }
    // Stopped already: their threads end at once.
    delete oldClock;
    delete oldLocal;
    if (clock == nullptr && local == nullptr) return;
    // A stepper held in a step-wait lets go; its thread then ends.
    {
        base::CMutexLocker locker(m_endMutex);
        m_dropping = true;
        m_endCv.notify_all();
    }
    delete clock;
    delete local;
    base::CMutexLocker locker(m_endMutex);
    m_dropping = false;
}

void CStepManager::join()
{
    deleteStepper();
    m_released.store(false);
    if (m_localMode.load()) {
        OMK_LOG(omklog::INFO) << "使用本地模式步进服务";
        LocalServiceStepper* local = new LocalServiceStepper(m_timeStep.load(), this);
        base::CMutexLocker locker(m_serviceMutex);
        m_localService = local;
    } else {
        OMK_LOG(omklog::INFO) << "使用时钟服务步进服务，时钟ID=0x" << hex(m_clockId.load());
        ClockServiceStepper* clock = new ClockServiceStepper(m_clockId.load(), m_timeStep.load(), this);
        base::CMutexLocker locker(m_serviceMutex);
        m_clockService = clock;
    }
}

_OMKReturnCode CStepManager::wait(_OMKStepPara* para, int waitMs)
{
    if (passiveCallback()) {
        OMK_LOG(omklog::WARN) << "被动模式下不能主动等待步进，请使用被动回调方式";
        return OMK_RETCODE_ILLEGAL_OPERATION;
    }
    if (para == nullptr) return OMK_RETCODE_BAD_PARAMETER;
    base::CMutexLocker locker(m_waitMutex);
    return utils::commonWait(locker, m_waitCv, m_running, waitMs, [&] {
        if (m_para.currentRound == 0) return OMK_RETCODE_NO_DATA;
        *para = m_para;
        m_para.currentRound = 0;
        return OMK_RETCODE_OK;
    });
}

void CStepManager::end(int64_t round)
{
    if (passiveCallback()) return;
    base::CMutexLocker locker(m_endMutex);
    m_complateRound = round;
    m_endCv.notify_all();
}

void CStepManager::step(int64_t round, int64_t timeStep, const _OMKTimeval& timestamp)
{
    // An exit inside a callback stops the stepper only in the teardown that
    // follows; a round it begins meanwhile reaches no one.
    if (m_released.load()) return;
    const int64_t ms = toMs(timestamp);
    CStepCallbacker* cb = m_passive.load() ? m_cb.load() : nullptr;
    if (cb != nullptr) {
        _OMKStepPara para;
        para.currentRound = round;
        para.timestep = timeStep;
        para.timestamp = ms;
        {
            base::CMutexLocker locker(m_waitMutex);
            m_timestamp = timestamp;
            m_para = para;
        }
        const SteppingScope scope(this);
        cb->deliver(&para);
        return;
    }
    {
        base::CMutexLocker locker(m_waitMutex);
        m_timestamp = timestamp;
        m_para.currentRound = round;
        m_para.timestep = m_timeStep.load();
        m_para.timestamp = ms;
        m_waitCv.notify_all();
    }
    if (!m_stepWait.load()) return;
    base::CMutexLocker locker(m_endMutex);
    while (m_running.load() && !m_dropping && m_complateRound != round) m_endCv.wait(locker);
    m_complateRound = 0;
}

void CStepManager::settle(const std::function<bool()>& goOn)
{
    // A model that left the task in its step owes the clock nothing more.
    if (m_delivery && m_running.load())
        m_delivery([&] { return m_running.load() && goOn(); });
}

int64_t CStepManager::current()
{
    base::CMutexLocker locker(m_waitMutex);
    return toMs(m_timestamp);
}

void CStepManager::current(_OMKTimeval* timestamp)
{
    if (timestamp == nullptr) return;
    base::CMutexLocker locker(m_waitMutex);
    *timestamp = m_timestamp;
}

bool CStepManager::setCurrent(const _OMKTimeval& timestamp)
{
    if (!usable(timestamp)) return false;
    base::CMutexLocker locker(m_waitMutex);
    m_timestamp = timestamp;
    return true;
}

void CStepManager::setTimeStep(int64_t timeStep)
{
    if (timeStep <= 0) {
        OMK_LOG(omklog::INFO) << "不更新步长，设置的值为" << timeStep;
        return;
    }
    {
        base::CMutexLocker locker(m_serviceMutex);
        if (m_clockService != nullptr) {
            m_clockService->resetTimeStep(timeStep);
        } else if (m_localService != nullptr) {
            m_localService->resetTimeStep(timeStep);
        } else {
            return;
        }
    }
    OMK_LOG(omklog::INFO) << "设置步长为 " << timeStep << " 毫秒";
    m_timeStep.store(timeStep);
}

void CStepManager::status(aub::RunRound& round)
{
    base::CMutexLocker locker(m_waitMutex);
    round.round = m_para.currentRound;
}

void CStepManager::release()
{
    m_released.store(true);
    m_running.store(false);
    {
        base::CMutexLocker locker(m_waitMutex);
        m_waitCv.notify_all();
    }
    base::CMutexLocker locker(m_endMutex);
    m_endCv.notify_all();
}

void CStepManager::exit()
{
    release();
    deleteStepper();
}

void CStepManager::forgetClock()
{
    if (!m_localMode.load())
        csc::ClockClient::Instance().forgetState();
}

void CStepManager::sendStepResult(int64_t round, int code, const char* text)
{
    if (m_server != nullptr) m_server->sendCommandResult(round, code, utils::safeConvert(text, ""));
}
