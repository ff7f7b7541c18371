#pragma once
// The private parts of the C++ interface's readers and writers.
#include "OMKKernel/OMKModelBase.h"

class CReceiver;
class CSender;

struct DataReaderImp {
    const char* m_typeUuid = nullptr;  // the program's text, not a copy
    CReceiver* m_receiver = nullptr;   // none until registered as an input

    void setReceiver(CReceiver* receiver) { m_receiver = receiver; }
};

struct DataWriterImp {
    const char* m_typeUuid = nullptr;
    CSender* m_sender = nullptr;  // none until registered as an output

    void setSender(CSender* sender) { m_sender = sender; }
};
