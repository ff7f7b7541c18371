/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/
#include "calcService.h"
#include <string.h>

// The listener is made first because the replier takes it at construction; it holds this service
// so that it can call add.
CalcService::CalcService(ServiceParams &serParams)
{
    CalcServiceListener *listener = new CalcServiceListener(this);
    serParams.service_name("Calc");
    m_replier = new Calc_ReplyReplier(serParams, listener);
};
CalcService:: ~CalcService()
{
    delete m_replier;
    m_replier = NULL;
};
CalcService::CalcServiceListener::CalcServiceListener(CalcService *service)
{
    m_service = service;
};
// Takes the waiting requests as one batch, answers them in order, then returns the loan.
void CalcService::CalcServiceListener::on_request_received(QNDDSRPCEntity* replierEntity)
{
    m_replier = dynamic_cast<Calc_ReplyReplier*>(replierEntity);
    //转化为回复者
    Calc_RequestSeq data;
    DDS_ReturnCode_t res = m_replier->take_requests(data);
    if (DDS::RETCODE_OK != res)
    {
        // Nothing to take is no error, so it ends without a message.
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
        Calc_Reply repData;
        Calc_ReplyInitialize(&repData);
        // The id from the request header goes to send_reply, which ties the answer to its request.
        SampleIdentity_t requestId = data[dataIndex].header.requestId;
        switch (data[dataIndex].data._d)
        {
        // An unknown operation is still answered, with its own discriminator sent back.
        default:
        {
            repData.data._d = data[dataIndex].data._d;
            repData.data._u.unknownOp = 1;
            break;
        }
        case Calc_add:
        {
            repData.data._d = Calc_add;
            repData.data._u.add._d = REMOTE_EX_OK;
            std::string c;
            // b refers into the taken request, so add changes it there and the new value is copied
            // to the reply below.
            const DDS_Long& qndds_rpc_fc_retVal = m_service->add(data[dataIndex].data._u.add.a,data[dataIndex].data._u.add.b,c);
            {
                repData.data._u.add._u.result.b = data[dataIndex].data._u.add.b;
            }
            {
                // strcpy checks no length, so this test must come first: 255 bytes pass, 256 are
                // refused. The break leaves the switch, so the refusal is still sent and
                // CalcClient::add reports RETCODE_BAD_PARAMETER.
                if (255 < c.length())
                {
                    printf(" return string can not exceed %d bytes.\n", 255);
                    repData.data._u.add._d = REMOTE_EX_INVALID_ARGUMENT;
                    break;
                }
                strcpy(repData.data._u.add._u.result.c, c.c_str()); 
            }
            repData.data._u.add._u.result.return_ = qndds_rpc_fc_retVal;
            break;
        }
        }
        //回复应答
        res = m_replier->send_reply(repData, requestId);
        if (DDS::RETCODE_OK != res)
        {
            printf("reply failed\n");
        }
        Calc_ReplyFinalize(&repData);
    }
    m_replier->return_loan(data);
};
