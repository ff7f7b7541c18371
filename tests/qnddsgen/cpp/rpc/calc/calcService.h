/*
 * Base for a Calc service: a derived class implements add, and the nested listener calls it for
 * each matching request and sends the result back through the replier. The listener keeps a plain
 * pointer to the service, which must therefore outlive it.
 */
#ifndef calcService_h__
#define calcService_h__
/*************************************************************/
/*           此文件由编译器生成，请勿随意修改                */
/*************************************************************/

#include "calcRPC.h"
#include <string>

class CalcService
{
public:
    CalcService(ServiceParams &serParams);
    CalcService(CalcService &other);
    CalcService &operator=(const CalcService &other);
    virtual ~CalcService();
    virtual DDS_Long add(DDS_Long a, DDS_Double& b, std::string& c) = 0;
    class  CalcServiceListener :public QNDDSRPCEntityListener
    {
    public:
        CalcServiceListener(CalcService *service);
        void on_request_received(QNDDSRPCEntity* replierEntity);
    protected:
        CalcService *m_service;
        Calc_ReplyReplier *m_replier;
    };
protected:
    Calc_ReplyReplier *m_replier;
};
#endif

