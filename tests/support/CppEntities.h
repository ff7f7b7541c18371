#pragma once
// Pieces the two-process and churn tests share over the C++ interface: the
// matched counts, the loan of one take, and reliable keep-all endpoints.
#include <functional>

#include "DomainParticipantFactory.h"

namespace omktest {

// The readers a writer is matched with now; -1 when the status cannot be had.
inline int MatchedReaders(DDS::DataWriter* w)
{
    DDS_PublicationMatchedStatus s = {};
    return w->get_publication_matched_status(s) == DDS_RETCODE_OK ? s.current_count : -1;
}

// The writers a reader is matched with now; -1 when the status cannot be had.
inline int MatchedWriters(DDS::DataReader* r)
{
    DDS_SubscriptionMatchedStatus s = {};
    return r->get_subscription_matched_status(s) == DDS_RETCODE_OK ? s.current_count : -1;
}

// The samples one take() of everything lent; given back by giveBack() or at
// the end of the scope. R is the typed reader, Seq its sequence.
template <class R, class Seq>
struct Loan {
    R* reader;
    Seq data;
    DDS_SampleInfoSeq infos;
    DDS_ReturnCode_t taken;

    explicit Loan(DDS::DataReader* r)
        : reader(dynamic_cast<R*>(r)),
          taken(reader == nullptr ? DDS_RETCODE_ERROR
                                  : reader->take(data, infos, -1, DDS::ANY_SAMPLE_STATE, DDS::ANY_VIEW_STATE,
                                                 DDS::ANY_INSTANCE_STATE))
    {
    }
    ~Loan() { giveBack(); }
    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;

    bool ok() const { return taken == DDS_RETCODE_OK; }
    // Calls each with every sample that holds data; their number.
    template <class F>
    int eachValid(F each)
    {
        int n = 0;
        for (DDS_ULong i = 0; i < infos.length(); ++i) {
            if (!infos[i].valid_data) continue;
            ++n;
            each(data[i]);
        }
        return n;
    }
    // What return_loan said; ERROR when nothing is lent (any more).
    DDS_ReturnCode_t giveBack()
    {
        if (!ok()) return DDS_RETCODE_ERROR;
        taken = DDS_RETCODE_NO_DATA;
        return reader->return_loan(data, infos);
    }
};

// Takes what r holds: the number of samples with data, each passed to each;
// 0 when there was nothing, -1 on an error.
template <class R, class Seq, class Sample>
int TakeAll(DDS::DataReader* r, const std::function<void(const Sample&)>& each)
{
    Loan<R, Seq> loan(r);
    if (loan.taken == DDS_RETCODE_NO_DATA) return 0;
    if (!loan.ok()) return -1;
    const int n = loan.eachValid([&](const Sample& s) {
        if (each) each(s);
    });
    return loan.giveBack() == DDS_RETCODE_OK ? n : -1;
}

// Makes an endpoint with reliable keep-all QoS, the rest from the parent's
// default: initial and destroy are the QoS record's C calls.
template <class Q, class Parent, class Make>
auto ReliableKeepAll(Parent* parent, DDS_ReturnCode_t (Parent::*defaults)(Q&), void (*initial)(Q*),
                     void (*destroy)(Q*), Make make)
{
    Q q;
    initial(&q);
    (parent->*defaults)(q);
    q.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    q.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    auto made = make(q);
    destroy(&q);
    return made;
}

inline DDS::DataWriter* ReliableKeepAllWriter(DDS::Publisher* p, DDS::Topic* t,
                                              DDS::DataWriterListener* listener = nullptr, DDS_StatusKindMask mask = 0)
{
    return ReliableKeepAll(p, &DDS::Publisher::get_default_datawriter_qos, DDS_DefaultDataWriterQosInitial,
                           DDS_DataWriterQosDestroy,
                           [&](const DDS_DataWriterQos& q) { return p->create_datawriter(t, q, listener, mask); });
}

inline DDS::DataReader* ReliableKeepAllReader(DDS::Subscriber* s, DDS::Topic* t,
                                              DDS::DataReaderListener* listener = nullptr, DDS_StatusKindMask mask = 0)
{
    return ReliableKeepAll(s, &DDS::Subscriber::get_default_datareader_qos, DDS_DefaultDataReaderQosInitial,
                           DDS_DataReaderQosDestroy,
                           [&](const DDS_DataReaderQos& q) { return s->create_datareader(t, q, listener, mask); });
}

}  // namespace omktest
