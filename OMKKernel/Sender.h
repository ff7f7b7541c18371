#pragma once
// A model output: checks each sample against its type and writes it,
// time-stamped with the network time, to each of its DDS writers.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "AubCommonLib/AubTaskMonitor.h"
#include "Function.h"
#include "QNBase/QNGate.h"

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

    // The counters are written by the model's writing threads and read by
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
        std::atomic<WriterInfo*> next{nullptr};
        // Until the first write has seen a reader (or given up on one).
        std::atomic<bool> awaitPeer{true};
        // A reader missed an acknowledgement deadline: the steps go on
        // without waiting for this writer until every reader acknowledged
        // again (asked at a step's first write, when probe is set) or one of
        // the readers has gone.
        std::atomic<bool> stalled{false};
        std::atomic<bool> probe{false};
        int32_t stalledReaders = 0;  // matched readers at the stall; stepper only
        int64_t deadlineMs = -1;     // the shorter of the limit and the lease; stepper only
    };

    // The writers in creation order. The control path appends while the
    // model's threads walk it; a node is unlinked only with the sender's
    // gate held, when nobody walks it.
    class WriterList {
    public:
        template <class Node>
        class Iterator {
        public:
            explicit Iterator(Node* n) : m_node(n) {}
            Node& operator*() const { return *m_node; }
            Node* operator->() const { return m_node; }
            Iterator& operator++()
            {
                m_node = m_node->next.load(std::memory_order_acquire);
                return *this;
            }
            bool operator==(const Iterator& o) const { return m_node == o.m_node; }
            bool operator!=(const Iterator& o) const { return m_node != o.m_node; }

        private:
            Node* m_node;
        };
        typedef Iterator<WriterInfo> iterator;
        typedef Iterator<const WriterInfo> const_iterator;

        WriterList() = default;
        ~WriterList() { clear(); }
        WriterList(const WriterList&) = delete;
        WriterList& operator=(const WriterList&) = delete;

        WriterInfo& emplace_back(const std::string& topic, DDS::DataWriter* w, TransferWriterListener* l);
        // The node after the one removed.
        iterator erase(iterator it);
        void clear();
        bool empty() const { return m_head.load(std::memory_order_acquire) == nullptr; }
        size_t size() const;
        WriterInfo& front() { return *m_head.load(std::memory_order_acquire); }
        WriterInfo& back() { return *m_tail; }
        iterator begin() { return iterator(m_head.load(std::memory_order_acquire)); }
        iterator end() { return iterator(nullptr); }
        const_iterator begin() const { return const_iterator(m_head.load(std::memory_order_acquire)); }
        const_iterator end() const { return const_iterator(nullptr); }

    private:
        std::atomic<WriterInfo*> m_head{nullptr};
        WriterInfo* m_tail = nullptr;  // control path only
    };

    CSender();
    ~CSender() override;

    void initialize();
    void setCallback(CSenderCallbacker* cb) { m_cb = cb; }
    // Writing on or off. Off, a write from then on gives 12; one already
    // under way goes on (the gate's hold waits for it).
    void flag(bool enabled)
    {
        if (enabled)
            m_gate.open();
        else
            m_gate.close();
    }
    // Held while the writers are unlinked and deleted.
    base::CGate& gate() { return m_gate; }

    _OMKReturnCode write(const void* data, uint32_t length);
    _OMKReturnCode write(const void* data, uint32_t length, const _OMKTimeval* timestamp);
    _OMKReturnCode write(const void* data, uint32_t length, DDS::DataWriter* writer, const _OMKUuid* destination,
                         const _OMKTimeval* timestamp);

    // Until every sample written so far has been acknowledged by every
    // matched reliable reader (pending batches are sent first), limitMs has
    // passed, or goOn() turns false. A writer whose readers stay silent for
    // the shorter of deadlineMs and the participant's lease is taken as
    // stalled: its topic goes to stalledTopics, and later calls do not wait
    // for it until its readers acknowledged again. True when all writers not
    // stalled were acknowledged, or when writing is off: nothing then waits
    // on a closed output.
    bool awaitAcknowledged(int64_t limitMs, int64_t deadlineMs, const std::function<bool()>& goOn,
                           std::vector<std::string>& stalledTopics);
    // The longest a first write waits for its writer's first reader.
    static constexpr int64_t kPeerWaitMs = 5000;

    void status(std::vector<aub::IOStatus>& out) const;
    void reset();

    CSenderCallbacker* m_cb = nullptr;  // not owned
    MessageHead m_head{};
    WriterList m_writers;

private:
    // Open while writing is enabled; writers pass it side by side.
    base::CGate m_gate;

    // True for a sample that may go out; otherwise rc is the result to give.
    bool checkWrite(const void* data, uint32_t length, _OMKReturnCode& rc) const;
    _OMKReturnCode writeTo(WriterInfo* only, const void* data, uint32_t length, const _OMKUuid* destination,
                           const _OMKTimeval* timestamp);
    // Before a writer's first sample: its reliable readers, bounded.
    void awaitFirstReader(WriterInfo& w);
    // A stalled writer whose readers have all acknowledged what was written
    // before this step is waited for again.
    void probeStalled(WriterInfo& w);
};
