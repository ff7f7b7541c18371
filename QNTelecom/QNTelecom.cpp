#include "QNTelecom/QNTelecom.h"

#include <mutex>

#include "QNBase/QNThread.h"
#include "QNTelecom/DDS/DomainObject.h"
#include "TelecomMessageTypeSupport.h"

bool TELECOM_INIT_FLAG[5] = {false, false, false, false, false};

namespace {

using MessageDomain = net::CDomainOperator<TelecomMessageTypeSupport, 0>;

std::mutex& startMutex()
{
    static std::mutex m;
    return m;
}

}  // namespace

extern "C" void TelecomInitialize(entry::TelecomType type)
{
    if ((type & entry::TELECOM_CONTROL) == 0) {
        return;
    }
    // Time for discovery before the first message goes out; concurrent
    // callers find the domain running and need not wait.
    if (net::startMessaging()) {
        base::CThread::sleep(net::kMessagingDiscoveryWaitMs);
    }
}

extern "C" void TelecomFinalize()
{
    std::lock_guard<std::mutex> lock(startMutex());
    if (TELECOM_INIT_FLAG[0]) {
        MessageDomain::getInstance().release();
    }
    net::CDomainObject::getInstance().release();
    // Cleared, so that a later start (a second model object of the process)
    // gets its messaging domain again.
    TELECOM_INIT_FLAG[0] = false;
}

namespace net {

bool startMessaging()
{
    std::lock_guard<std::mutex> lock(startMutex());
    if (TELECOM_INIT_FLAG[0]) {
        return false;
    }
    // A failed start is logged where it is found; the entry is set all
    // the same, so no later call retries.
    (void)MessageDomain::getInstance().initialize("Domain", 0, "MessageQosConfig");
    TELECOM_INIT_FLAG[0] = true;
    return true;
}

bool telecomStarted()
{
    std::lock_guard<std::mutex> lock(startMutex());
    return TELECOM_INIT_FLAG[0];
}

bool messagingRunning()
{
    return telecomStarted() && MessageDomain::getInstance().running();
}

}  // namespace net
