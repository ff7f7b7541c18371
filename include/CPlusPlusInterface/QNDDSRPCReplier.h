#ifndef QNDDS_CPP_QNDDSRPCREPLIER_H
#define QNDDS_CPP_QNDDSRPCREPLIER_H
// The service end: QNDDSRPCReplier(TReq, TRep) declares the class
// TRep##Replier, which reads requests of type TReq on "S_Request", tells its
// listener when they arrive, and writes replies of type TRep on "S_Reply",
// each carrying the identity of the request it answers. The replier owns its
// listener. The bodies are QNDDSRPCReplier.cpp, included with TReq and TRep
// defined.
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
        QNDDSRPCEntityListener* m_listener;                                                            \
        TReq##Seq m_taken;        /* lent by the reader */                                             \
        DDS_SampleInfoSeq m_infos;                                                                     \
        std::vector<TReq*> m_valid; /* the samples with data, lent on to the caller */                 \
    }

#endif  // QNDDS_CPP_QNDDSRPCREPLIER_H
