#pragma once
// The model's link to its task server. Only what the kernel log needs
// exists so far: no link is made, so there is never a global instance.
#include <string>

#include "OMKKernel/OMKLog.h"

class CServerManager {
public:
    // The most recently constructed instance not yet destroyed, or null.
    static CServerManager* globalInstance();

    // Sends a kernel log record to the task server; never logs, since it
    // runs inside the kernel log's write.
    void sendLog(const omklog::CLogContext& context, const std::string& text);
};
