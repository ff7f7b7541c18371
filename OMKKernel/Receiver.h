#pragma once
// A model input: samples from its DDS readers replace one latest-value
// buffer the model reads from, or go straight to its callback (passive).
#include <atomic>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "AubCommonLib/AubTaskMonitor.h"
#include "Function.h"
#include "QNBase/QNMutex.h"

class TransferReaderListener;

class CReceiver : public CTypeFunction {
public:
    enum UpdateFlag { NoUpdate = 0, Updated = 1 };

    struct ReaderInfo {
        std::string topicName;
        DDS::DataReader* reader;
        TransferReaderListener* listener;
    };

    CReceiver();
    ~CReceiver() override;

    void setCallback(CReceiverCallbacker* cb) { m_cb = cb; }
    void setPassive(bool passive) { m_passive = passive; }
    // Off from the model's exit to its next join: the program hears no
    // sample in between, though the readers go only in the teardown.
    void deliverToProgram(bool on) { m_delivering = on; }
    void initialize();
    // One received sample; info may be null (no origin recorded).
    void available(const DDS_SampleInfo* info, const void* data, uint32_t size);
    _OMKReturnCode read(_OMKMessageHead* head, void* sample, uint32_t length);
    void returnLoan(void* sample);
    void subscriptionMatched(TransferReaderListener* listener, DDS::DataReader* reader, const _OMKUuid& publication,
                             bool matched);
    // The listener delivering on the calling thread (none: null). Kept per
    // thread, so two readers delivering at once each count their own.
    void setCurrentListener(TransferReaderListener* listener);
    void status(std::vector<aub::IOStatus>& out) const;

    CReceiverCallbacker* m_cb = nullptr;  // not owned
    // Read by the receive threads; set while the input may already receive.
    std::atomic<bool> m_passive{true};
    std::atomic<bool> m_delivering{true};
    std::list<ReaderInfo> m_readers;
    base::CMutex m_mutex;  // guards m_buffer and m_updateFlag
    _OMKMessageHead m_head{};
    void* m_buffer = nullptr;
    UpdateFlag m_updateFlag = NoUpdate;

private:
    TransferReaderListener* currentListener() const;
};
