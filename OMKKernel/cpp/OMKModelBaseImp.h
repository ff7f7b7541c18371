#pragma once
// The private parts of the C++ interface's readers and writers.
#include <atomic>

#include "OMKKernel/OMKModelBase.h"

class CReceiver;
class CSender;

// The registration sets the runtime's side while the program's threads
// may already read or write through the reader or writer: it is atomic.
struct DataReaderImp {
    const char* m_typeUuid = nullptr;              // the program's text, not a copy
    std::atomic<CReceiver*> m_receiver{nullptr};  // none until registered as an input

    void setReceiver(CReceiver* receiver) { m_receiver.store(receiver); }
};

struct DataWriterImp {
    const char* m_typeUuid = nullptr;
    std::atomic<CSender*> m_sender{nullptr};  // none until registered as an output

    void setSender(CSender* sender) { m_sender.store(sender); }
};
