#ifndef calcClient_h__
#define calcClient_h__
/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/

#include "calcRPC.h"
#include "QNDDSRPCListener.h"
#include <string>

class CalcClient{
public:
    CalcClient(ClientParams &clntParams);
    ~CalcClient();
    int send_req();
    DDS_Long add(DDS_Long a, DDS_Double& b, std::string& c);
    // The outcome of the last call: RETCODE_OK when its reply was read; RETCODE_BAD_PARAMETER when
    // the client or the service refused its values, RETCODE_TIMEOUT when no reply came in time.
    DDS_ReturnCode_t last_return_code() const;
protected:
    Calc_RequestRequester *m_requester;
    Calc_Request reqData;
    Calc_Reply repData;
    Duration_t waitTime;
    DDS_ReturnCode_t m_lastReturnCode;
};
#endif

