#ifndef QNDDS_CPP_QNDDSRPCREQUESTER_H
#define QNDDS_CPP_QNDDSRPCREQUESTER_H
// The client end of a service: QNDDSRPCRequester(TReq, TRep) declares the
// class TReq##Requester, which writes requests of type TReq on "S_Request"
// and reads replies of type TRep on "S_Reply". Each request is stamped with
// the requester's identity; only the reply whose related identity is that of
// the last request is kept, every other is dropped. The bodies are
// QNDDSRPCRequester.cpp, included with TReq and TRep defined.
#include "QNDDSRPCListener.h"

#define QNDDSRPCRequester(TReq, TRep)                                                                  \
    class TReq##Requester : public QNDDSRPCEntity                                                      \
    {                                                                                                  \
    public:                                                                                            \
        TReq##Requester(ClientParams& params, QNDDSRPCEntityListener* listener);                       \
        ~TReq##Requester();                                                                            \
        /* Stamps the request with a new identity and writes it. */                                    \
        DDS_ReturnCode_t send_request(TReq& request);                                                  \
        /* RETCODE_OK once the reply to the last request is held; RETCODE_TIMEOUT after timeout. */    \
        DDS_ReturnCode_t wait_for_replies(const Duration_t& timeout);                                  \
        /* Copies the held reply out; RETCODE_NO_DATA when none is held. */                            \
        DDS_ReturnCode_t take_reply(TRep& reply);                                                      \
                                                                                                       \
    protected:                                                                                         \
        void dataAvailable() override;                                                                 \
        void publicationMatched() override;                                                            \
                                                                                                       \
    private:                                                                                           \
        TReq##Requester(const TReq##Requester&) = delete;                                              \
        TReq##Requester& operator=(const TReq##Requester&) = delete;                                   \
        bool resendIfUnheard(std::unique_lock<std::mutex>& lock);                                      \
        std::mutex m_mutex;                                                                            \
        std::condition_variable m_changed;                                                             \
        SampleIdentity_t m_lastId;                                                                     \
        DDS_LongLong m_sequence;                                                                       \
        bool m_pending;  /* a reply to m_lastId is awaited */                                          \
        bool m_unheard;  /* the last request was written while no service was matched */               \
        bool m_held;     /* m_reply answers the last request */                                        \
        bool m_writing;                                                                                \
        TReq m_request;                                                                                \
        TRep m_reply;                                                                                  \
    }

#endif  // QNDDS_CPP_QNDDSRPCREQUESTER_H
