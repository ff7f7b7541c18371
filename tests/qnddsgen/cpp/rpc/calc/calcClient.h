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
protected:
    Calc_RequestRequester *m_requester;
    Calc_Request reqData;
    Calc_Reply repData;
    Duration_t waitTime;
};
#endif

