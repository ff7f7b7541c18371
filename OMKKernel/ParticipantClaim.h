#pragma once
// Each participant takes one of its domain's participant indexes on the host.
// A model whose join makes only some of its participants gives their indexes
// back when it fails, but while it held them, models that joined beside it
// found the domain full: fewer models joined than the host has room for. A
// claim makes one model's participants at a time among the processes of the
// host (on Linux, of the network namespace, which is where ports are); it
// ends with its holder, also when the holder's process dies.
//
// A holder that does not go on (a process stopped in the middle of its
// join) or that holds the claim longer than a join takes to make its
// participants is passed over: the processes waiting behind it claim among
// themselves instead, so that it delays them by that bound at most.
#include <chrono>
#include <functional>

class CParticipantClaim {
public:
    // A few times what a loaded host takes for one join's participants.
    static constexpr std::chrono::milliseconds kHolderLimit{5000};

    // Waits for the claim up to limit, and while goOn (when given) holds.
    // Without it (the limit passed, the wait given up, or the system gives
    // none) the participants are made as they come.
    explicit CParticipantClaim(std::chrono::milliseconds limit, const std::function<bool()>& goOn = nullptr,
                               std::chrono::milliseconds holderLimit = kHolderLimit);
    ~CParticipantClaim();
    CParticipantClaim(const CParticipantClaim&) = delete;
    CParticipantClaim& operator=(const CParticipantClaim&) = delete;

    bool held() const { return m_held; }
    // How many holders this claim passed over before it was taken.
    int passedOver() const { return m_passedOver; }

private:
    bool m_held = false;
    int m_passedOver = 0;
#ifdef _WIN32
    void* m_mutex = nullptr;
#else
    int m_socket = -1;
#endif
};
