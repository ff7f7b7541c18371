/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include "opsService.h"
#include <string.h>

// The listener must exist before the replier, which takes it at construction. The caller's
// serParams keeps the service name set here.
OpsService::OpsService(ServiceParams &serParams)
{
    OpsServiceListener *listener = new OpsServiceListener(this);
    serParams.service_name("Ops");
    m_replier = new M_Ops_ReplyReplier(serParams, listener);
};
OpsService:: ~OpsService()
{
    delete m_replier;
    m_replier = NULL;
};
OpsService::OpsServiceListener::OpsServiceListener(OpsService *service)
{
    m_service = service;
};
// Takes a batch of requests and answers them one by one: the discriminator picks the method of
// m_service, its results go into a fresh reply, and the loan is returned after the last one.
void OpsService::OpsServiceListener::on_request_received(QNDDSRPCEntity* replierEntity)
{
    m_replier = dynamic_cast<M_Ops_ReplyReplier*>(replierEntity);
    //转化为回复者
    M_Ops_RequestSeq data;
    DDS_ReturnCode_t res = m_replier->take_requests(data);
    if (DDS::RETCODE_OK != res)
    {
        // An empty reader is no error, so it ends without a message.
        if (DDS::RETCODE_NO_DATA == res)
        {
            return;
        }
        printf("take request failed %d\n", res);
        return;
    }
    for (size_t dataIndex = 0; dataIndex < data.length(); dataIndex++)
    {
        //数据处理
        M_Ops_Reply repData;
        M_Ops_ReplyInitialize(&repData);
        // Kept for send_reply, which uses it to tie the answer to this request.
        SampleIdentity_t requestId = data[dataIndex].header.requestId;
        switch (data[dataIndex].data._d)
        {
        // An unknown operation still gets an answer, carrying the discriminator it came with.
        default:
        {
            repData.data._d = data[dataIndex].data._d;
            repData.data._u.unknownOp = 1;
            break;
        }
        case Ops_ping:
        {
            repData.data._d = Ops_ping;
            repData.data._u.ping._d = REMOTE_EX_OK;
            m_service->ping();
            break;
        }
        case Ops_two:
        {
            repData.data._d = Ops_two;
            repData.data._u.two._d = REMOTE_EX_OK;
            // x and y refer straight into the reply, so only the return value has to be copied
            // afterwards.
            const DDS_Long& qndds_rpc_fc_retVal = m_service->two(repData.data._u.two._u.result.x,repData.data._u.two._u.result.y);
            repData.data._u.two._u.result.return_ = qndds_rpc_fc_retVal;
            break;
        }
        case Ops_name:
        {
            repData.data._d = Ops_name;
            repData.data._u.name._d = REMOTE_EX_OK;
            // Binding to a const reference keeps the returned string alive to the end of this
            // case.
            const std::string& qndds_rpc_fc_retVal = m_service->name(data[dataIndex].data._u.name.n);
            // The test must precede strcpy, which checks no length: 255 bytes pass, 256 do not.
            // The break leaves the switch, so the refusal is still sent and OpsClient::name
            // reports RETCODE_BAD_PARAMETER.
            if (255 < qndds_rpc_fc_retVal.length())
            {
                printf(" return string can not exceed %d bytes.\n", 255);
                repData.data._u.name._d = REMOTE_EX_INVALID_ARGUMENT;
                break;
            }
            strcpy(repData.data._u.name._u.result.return_, qndds_rpc_fc_retVal.c_str()); 
            break;
        }
        }
        //回复应答
        res = m_replier->send_reply(repData, requestId);
        if (DDS::RETCODE_OK != res)
        {
            printf("reply failed\n");
        }
        M_Ops_ReplyFinalize(&repData);
    }
    // The requests are read until the last reply is sent, so the loan goes back only here.
    m_replier->return_loan(data);
};
