/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include "opsClient.h"
#include <string.h>

// Sets the service name "Ops" in the caller's own clntParams, the same name OpsService uses. With
// no listener, replies are fetched by the wait in send_req, limited to 20 seconds.
OpsClient::OpsClient(ClientParams &clntParams)
{
    clntParams.service_name("Ops");
    m_requester = new M_Ops_RequestRequester(clntParams, NULL);
    M_Ops_RequestInitialize(&reqData);
    M_Ops_ReplyInitialize(&repData);
    waitTime.sec = 20;
    waitTime.nanosec = 0;
    m_lastReturnCode = DDS::RETCODE_OK;
};
OpsClient:: ~OpsClient()
{
    M_Ops_ReplyFinalize(&repData);
    M_Ops_RequestFinalize(&reqData);
    delete m_requester;
    m_requester = NULL;
};
DDS_ReturnCode_t OpsClient::last_return_code() const
{
    return m_lastReturnCode;
};
// One exchange shared by ping, two and name: the caller fills reqData, and repData holds the
// answer when 0 is returned. On -1 the reason is in m_lastReturnCode.
int OpsClient::send_req()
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
    // The callers read the union member of their own operation, so an answer to name must not pass
    // for an answer to two.
    if (reqData.data._d != repData.data._d)
    {
        m_lastReturnCode = DDS::RETCODE_ERROR;
        return -1;
    }
    return 0;
};
// There is no result, so last_return_code is the only way for the caller to learn whether the call
// worked.
void OpsClient::ping()
{
    // send_req writes this code only on failure; without the reset an earlier timeout would still
    // show after a good call.
    m_lastReturnCode = DDS::RETCODE_OK;
    reqData.data._d = Ops_ping;

    int ret = send_req();
    if (ret < 0 || REMOTE_EX_OK != repData.data._u.ping._d)
    {
         printf("send request failed(%d).\n", ret);
        // With ret 0 the reply arrived but carried a refusal, which send_req does not look at.
        if (ret >= 0)
        {
            m_lastReturnCode = DDS::RETCODE_BAD_PARAMETER;
        }
        return;
    }

};
// x and y are outputs only: their incoming values are not sent, and they change only when the call
// succeeds.
DDS_Long OpsClient::two(DDS_Long& x, DDS_Long& y)
{
    m_lastReturnCode = DDS::RETCODE_OK;
    reqData.data._d = Ops_two;

    int ret = send_req();
    if (ret < 0 || REMOTE_EX_OK != repData.data._u.two._d)
    {
         printf("send request failed(%d).\n", ret);
        if (ret >= 0)
        {
            m_lastReturnCode = DDS::RETCODE_BAD_PARAMETER;
        }
        return DDS_Long();
    }
    x = repData.data._u.two._u.result.x;
    y = repData.data._u.two._u.result.y;
    return repData.data._u.two._u.result.return_;

};
// A failed call returns an empty string, which can also be a real answer; last_return_code tells
// them apart.
std::string OpsClient::name(DDS_Long n)
{
    m_lastReturnCode = DDS::RETCODE_OK;
    reqData.data._d = Ops_name;
    reqData.data._u.name.n = n;

    int ret = send_req();
    if (ret < 0 || REMOTE_EX_OK != repData.data._u.name._d)
    {
         printf("send request failed(%d).\n", ret);
        if (ret >= 0)
        {
            m_lastReturnCode = DDS::RETCODE_BAD_PARAMETER;
        }
        return std::string();
    }
    // The null test is needed because std::string cannot be built from a null pointer.
    return NULL == repData.data._u.name._u.result.return_ ? std::string() : std::string(repData.data._u.name._u.result.return_);

};
