#pragma once
// Start and end of the telecom layer: the first caller with the control bit
// starts the messaging domain "Domain"; the end releases every participant.
#include <cstdint>

// Shown by the Linux library only; the Windows DLL keeps the telecom layer inside.
#if defined(_WIN32)
#define QNTELECOM_API
#else
#define QNTELECOM_API __attribute__((visibility("default")))
#endif

namespace entry {

enum TelecomType : uint32_t {
    TELECOM_CONTROL = 1,
    TELECOM_DATATRANS = 2,
    TELECOM_DATAMONITOR = 4,
    TELECOM_NTP = 8,
    TELECOM_FTP = 16,
    TELECOM_SERVER = 25,
    TELECOM_DESKTOP = 31,
    TELECOM_SIMUNODE = 15,
    TELECOM_HARDWAGENT = 25,
    TELECOM_COOPSERVER = 3
};

}  // namespace entry

// Started services: control, data transfer, data monitor, time
// synchronisation, file transfer. Only the control entry is ever set;
// written under the start-up lock.
extern bool TELECOM_INIT_FLAG[5];

extern "C" {
QNTELECOM_API void TelecomInitialize(entry::TelecomType type);
QNTELECOM_API void TelecomFinalize();
}

namespace net {
// What the first TelecomInitialize with the control bit waits after the start.
const int kMessagingDiscoveryWaitMs = 1500;
// That start without the wait: true for the call that started the messaging
// domain (a caller that needs the time for discovery waits it itself).
bool startMessaging();
// Whether the messaging domain has been started, and whether it runs with
// its participant (a start that could make none leaves it started, not running).
bool telecomStarted();
bool messagingRunning();
}  // namespace net
