/*
 * Provides the fixtures of the transfer tests. The configuration text and the design records are
 * built by plain functions, while a small owner type allocates a sender or receiver whose object
 * pointer goes to publish or subscribe. The callbackers turn match events into atomic counters and
 * copy each sample's value, together with its listener's last statistics, under a mutex, so that a
 * test can poll them while events still arrive.
 */
#pragma once
// Helpers of the data transfer tests: the INI of a child, design records,
// inputs and outputs in handles, and callbackers that record what reaches them.
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "../QNTelecom/TelecomChild.h"
#include "DiscoveryDomains.h"
#include "OMKKernel/HandleWrapper.h"
#include "OMKKernel/Receiver.h"
#include "OMKKernel/Sender.h"
#include "OMKKernel/Transfer.h"
#include "PeerProcess.h"

namespace transfertest {

// Raw data transfer domains 232 and 3, both in the DDS domain given.
inline std::string ini(unsigned ddsDomain)
{
    // Both transfer sections get the same ID line: ini(7) writes "ID = 7" under 232 and under 3.
    return std::string(telecomtest::kLogSection) + "[Domain]\nID = " + std::to_string(omktest::kDomainTelecomBase) +
           "\nLocalAddress = " + telecomtest::localAddress() + "\n[RawDataTransfer:232]\nID = " +
           std::to_string(ddsDomain) + "\n[RawDataTransfer:3]\nID = " + std::to_string(ddsDomain) + "\n";
}

inline aub::ModelIO io(const std::string& topic, aub::ModelIO::TransmissionType kind = aub::ModelIO::Reliable,
                aub::ModelIO::TransmissionInterval::Type interval = aub::ModelIO::TransmissionInterval::Disable,
                long long seconds = 0)
{
    aub::ModelIO m;
    m.interfaceName = "io";
    m.topicName = topic;
    m.transmissionType = kind;
    m.transmissionInterval.type = interval;
    m.transmissionInterval.interval = seconds;
    return m;
}

template <class T>
struct Handle {
    explicit Handle(const char* name, const TypeSupport* ts)
    {
        // CSender gets the Output direction, any other T the Input direction. allocate hands back
        // the object through its last argument.
        handle = HandleWrapper::allocate<T>(std::is_same<T, CSender>::value ? HandleWrapper::Output
                                                                             : HandleWrapper::Input,
                                            name, nullptr, object);
        // Passed by pointer, so the tests keep the TypeSupport alive longer than the Handle.
        object->setTypeSupport(ts);
    }
    ~Handle() { HandleWrapper::deallocate(handle); }
    T* operator->() const { return object; }
    T* object = nullptr;
    HandleWrapper* handle = nullptr;
};

// What the reader's passive callback saw of each sample and its statistics.
struct Seen {
    int64_t value;
    uint64_t seq;
    int64_t sourceTime;
    aub::UniqueKey uk;
};

// Set receiver before the callbacker is installed, because callback() goes through it to find the
// listener.
class StatsCallbacker : public CReceiverCallbacker {
public:
    void callback(const _OMKMessageHead*, const void* data, unsigned) override
    {
        const TransferReaderListener* l = receiver->m_readers.front().listener;
        Seen s{0, l->m_lastWriteSequenceNumber.load(), l->m_lastSourceTimestamp.load(), l->lastSourceUniqueKey()};
        // Copies eight bytes whatever length is reported, so samples must be of a 64-bit type.
        std::memcpy(&s.value, data, sizeof(s.value));
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(s);
    }
    void subscriptionMatched(DDS::DataReader*, const _OMKUuid&, bool matched) override
    {
        (matched ? matches : unmatches).fetch_add(1);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(m);
        return seen.size();
    }
    CReceiver* receiver = nullptr;
    std::mutex m;
    std::vector<Seen> seen;
    std::atomic<int> matches{0}, unmatches{0};
};

class MatchCallbacker : public CSenderCallbacker {
public:
    void publicationMatched(DDS::DataWriter*, const _OMKUuid&, bool matched) override
    {
        (matched ? matches : unmatches).fetch_add(1);
    }
    std::atomic<int> matches{0}, unmatches{0};
};

}  // namespace transfertest
