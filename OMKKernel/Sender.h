#pragma once
// A model output: checks each sample against its type and writes it,
// time-stamped with the network time, to each of its DDS writers.
#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "AubCommonLib/AubTaskMonitor.h"
#include "Function.h"

class TransferWriterListener;

class CSender : public CTypeFunction {
public:
    struct MessageHead {
        unsigned char unicode[16];
        unsigned char sourceUuid[16];
        int64_t sourceProject;
        int64_t sourceNode;
        uint64_t sourceRound;
        int64_t timestamp;
    };

    // The counters are written by the model's writing thread and read by
    // the status reports.
    struct WriterInfo {
        WriterInfo(const std::string& topic, DDS::DataWriter* w, TransferWriterListener* l)
            : topicName(topic), writer(w), listener(l)
        {
        }
        std::string topicName;
        std::atomic<uint64_t> counter{0};
        std::atomic<int64_t> lastTime{0};  // µs, network time
        DDS::DataWriter* writer;
        TransferWriterListener* listener;
    };

    CSender();
    ~CSender() override;

    void initialize();
    void setCallback(CSenderCallbacker* cb) { m_cb = cb; }
    void flag(bool enabled) { m_flag.store(enabled, std::memory_order_release); }

    _OMKReturnCode write(const void* data, uint32_t length);
    _OMKReturnCode write(const void* data, uint32_t length, const _OMKTimeval* timestamp);
    _OMKReturnCode write(const void* data, uint32_t length, DDS::DataWriter* writer, const _OMKUuid* destination,
                         const _OMKTimeval* timestamp);

    void status(std::vector<aub::IOStatus>& out) const;
    void reset();

    CSenderCallbacker* m_cb = nullptr;  // not owned
    std::atomic<bool> m_flag{false};
    MessageHead m_head{};
    std::list<WriterInfo> m_writers;  // creation order; nodes never move

private:
    // Null for a valid type; otherwise the result to give.
    bool checkWrite(const void* data, uint32_t length, _OMKReturnCode& rc) const;
    _OMKReturnCode writeTo(WriterInfo* only, const void* data, uint32_t length, const _OMKUuid* destination,
                           const _OMKTimeval* timestamp);
};
