/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include "calcClient.h"
#include <string.h>

// The caller's clntParams is changed here: it leaves with the service name "Calc", the name
// CalcService also sets. No listener is given, so replies are fetched by waiting in send_req, 20
// seconds at most.
CalcClient::CalcClient(ClientParams &clntParams)
{
    clntParams.service_name("Calc");
    m_requester = new Calc_RequestRequester(clntParams, NULL);
    Calc_RequestInitialize(&reqData);
    Calc_ReplyInitialize(&repData);
    waitTime.sec = 20;
    waitTime.nanosec = 0;
    m_lastReturnCode = DDS::RETCODE_OK;
};
CalcClient:: ~CalcClient()
{
    Calc_ReplyFinalize(&repData);
    Calc_RequestFinalize(&reqData);
    delete m_requester;
    m_requester = NULL;
};
DDS_ReturnCode_t CalcClient::last_return_code() const
{
    return m_lastReturnCode;
};
// Sends reqData, waits, then reads the answer into repData. Each failure stores its code in
// m_lastReturnCode and gives -1; success leaves that code alone, which is why add resets it first.
int CalcClient::send_req()
{
    DDS_ReturnCode_t res = m_requester->send_request(reqData);
    if (DDS::RETCODE_OK != res)
    {
        printf("send_request failed %d\n", res);
        m_lastReturnCode = res;
        return -1;
    }
    res = m_requester->wait_for_replies(waitTime);
    if (DDS::RETCODE_OK != res)
    {
        printf("wait_for_replies failed %d\n", res);
        m_lastReturnCode = res;
        return -1;
    }
    res = m_requester->take_reply(repData);
    if (DDS::RETCODE_OK != res)
    {
        printf("take_reply failed %d\n", res);
        m_lastReturnCode = res;
        return -1;
    }
    // The discriminator selects the union member that add reads, so a reply for another operation
    // is refused.
    if (reqData.data._d != repData.data._d)
    {
        m_lastReturnCode = DDS::RETCODE_ERROR;
        return -1;
    }
    return 0;
};
DDS_Long CalcClient::add(DDS_Long a, DDS_Double& b, std::string& c)
{
    m_lastReturnCode = DDS::RETCODE_OK;
    reqData.data._d = Calc_add;
    reqData.data._u.add.a = a;
    reqData.data._u.add.b = b;

    int ret = send_req();
    // On either failure b and c keep the caller's values.
    if (ret < 0 || REMOTE_EX_OK != repData.data._u.add._d)
    {
         printf("send request failed(%d).\n", ret);
        // The exchange worked but the service reported a failure, so no code has been stored yet.
        if (ret >= 0)
        {
            m_lastReturnCode = DDS::RETCODE_BAD_PARAMETER;
        }
        return DDS_Long();
    }
    b = repData.data._u.add._u.result.b;
    // A std::string cannot be built from a null pointer.
    c = NULL == repData.data._u.add._u.result.c ? "" : repData.data._u.add._u.result.c;
    return repData.data._u.add._u.result.return_;

};
