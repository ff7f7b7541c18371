#ifndef opsClient_h__
#define opsClient_h__
/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/

#include "opsRPC.h"
#include "QNDDSRPCListener.h"
#include <string>

class OpsClient{
public:
    OpsClient(ClientParams &clntParams);
    ~OpsClient();
    int send_req();
    void ping();
    DDS_Long two(DDS_Long& x, DDS_Long& y);
    std::string name(DDS_Long n);
    // The outcome of the last call: RETCODE_OK when its reply was read; RETCODE_BAD_PARAMETER when
    // the client or the service refused its values, RETCODE_TIMEOUT when no reply came in time.
    DDS_ReturnCode_t last_return_code() const;
protected:
    M_Ops_RequestRequester *m_requester;
    M_Ops_Request reqData;
    M_Ops_Reply repData;
    Duration_t waitTime;
    DDS_ReturnCode_t m_lastReturnCode;
};
#endif

