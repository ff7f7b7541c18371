#ifndef QNDDS_CPP_QNDDSRPCREPLIER_H
#define QNDDS_CPP_QNDDSRPCREPLIER_H
// The service end: QNDDSRPCReplier(TReq, TRep) declares the class
// TRep##Replier, which reads requests of type TReq on "S_Request", tells its
// listener when they are waiting, and writes replies of type TRep on
// "S_Reply", each carrying the identity of the request it answers. The
// listener is called on a thread of the replier's own, first a moment after
// the replier is made (the generated service makes its replier before the
// implementation around it is complete) and never once the replier is being
// deleted. The replier owns its listener. The bodies are QNDDSRPCReplier.cpp,
// included with TReq and TRep defined.
#include <thread>

#include "QNDDSRPCListener.h"

#define QNDDSRPCReplier(TReq, TRep)                                                                    \
    class TRep##Replier : public QNDDSRPCEntity                                                        \
    {                                                                                                  \
    public:                                                                                            \
        TRep##Replier(ServiceParams& params, QNDDSRPCEntityListener* listener);                        \
        ~TRep##Replier();                                                                              \
        /* Lends the waiting requests that carry data; RETCODE_NO_DATA when there are none. */         \
        DDS_ReturnCode_t take_requests(TReq##Seq& requests);                                           \
        /* Gives the requests of take_requests back. */                                                \
        DDS_ReturnCode_t return_loan(TReq##Seq& requests);                                             \
        DDS_ReturnCode_t send_reply(TRep& reply, const SampleIdentity_t& requestId);                   \
                                                                                                       \
    protected:                                                                                         \
        void dataAvailable() override;                                                                 \
                                                                                                       \
    private:                                                                                           \
        TRep##Replier(const TRep##Replier&) = delete;                                                  \
        TRep##Replier& operator=(const TRep##Replier&) = delete;                                       \
        void serve();                                                                                  \
        void drain();                                                                                  \
        static const int kMaxRounds = 1000;                                                            \
        QNDDSRPCEntityListener* m_listener;                                                            \
        std::mutex m_mutex;                                                                            \
        std::condition_variable m_wake;                                                                \
        bool m_signalled;                                                                              \
        bool m_stopping;                                                                               \
        std::thread m_worker;                                                                          \
        TReq##Seq m_taken;        /* lent by the reader */                                             \
        DDS_SampleInfoSeq m_infos;                                                                     \
        std::vector<TReq*> m_valid; /* the samples with data, lent on to the caller */                 \
    }

#endif  // QNDDS_CPP_QNDDSRPCREPLIER_H
