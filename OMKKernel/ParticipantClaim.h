#pragma once
// Each participant takes one of its domain's participant indexes on the host.
// A model whose join makes only some of its participants gives their indexes
// back when it fails, but while it held them, models that joined beside it
// found the domain full: fewer models joined than the host has room for. A
// claim makes one model's participants at a time among the processes of the
// host (on Linux, of the network namespace, which is where ports are); it
// ends with its holder, also when the holder's process dies.
#include <chrono>

class CParticipantClaim {
public:
    // Waits for the claim up to limit. Without it (the limit passed, or the
    // system gives none) the participants are made as they come.
    explicit CParticipantClaim(std::chrono::milliseconds limit);
    ~CParticipantClaim();
    CParticipantClaim(const CParticipantClaim&) = delete;
    CParticipantClaim& operator=(const CParticipantClaim&) = delete;

    bool held() const { return m_held; }

private:
    bool m_held = false;
#ifdef _WIN32
    void* m_mutex = nullptr;
#else
    int m_socket = -1;
#endif
};
