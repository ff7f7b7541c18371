#pragma once
// What the stand-in hears on the model status topic of DDS domain 0, which
// every joined model broadcasts whatever server it greets: the models it
// waited for but did not hear can then be named.
#include <cstdint>
#include <map>
#include <string>

#include "QNBase/QNByteArray.h"

namespace DDS {
class DomainParticipant;
class DataReader;
}  // namespace DDS

namespace taskserver {

// The model status topic and the one period at which every joined model
// writes it.
extern const char* const kModelStatusTopic;
constexpr int64_t kModelStatusPeriodMs = 5000;

struct StatusSeen {
    std::string instanceName;
    std::string taskUuid;
};

// The instance name and task of one status sample: four zero bytes and the
// XML text, or a compressed block's 4-byte big-endian length and the block.
// False for anything else, a block longer than the sample or one that
// declares more than a status text may hold.
bool parseModelStatus(const base::CByteArray& sample, StatusSeen* out);

// What this process's own discovery tables turned away at their bounds, as
// the line about a model not heard says it: a model not heard may be one of
// them, so its configuration is not to blame. Empty when nothing was.
std::string droppedAnnouncements();

class CStatusWatch {
public:
    CStatusWatch() = default;
    ~CStatusWatch();
    CStatusWatch(const CStatusWatch&) = delete;
    CStatusWatch& operator=(const CStatusWatch&) = delete;

    // A reliable reader of the topic in domain 0; false when none can be made.
    bool open();
    // Takes what arrived up to waitMs: every model heard, by instance name.
    void collect(int64_t waitMs);
    const std::map<std::string, StatusSeen>& seen() const { return m_seen; }

private:
    DDS::DomainParticipant* m_participant = nullptr;
    DDS::DataReader* m_reader = nullptr;  // a BytesDataReader
    std::map<std::string, StatusSeen> m_seen;
};

}  // namespace taskserver
