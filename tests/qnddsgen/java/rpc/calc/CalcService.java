import com.qndds.rpc.QNDDSRPCEntity;
import com.qndds.rpc.QNDDSRPCEntityListener;
import com.qndds.rpc.idl.SampleIdentity_t;
import com.qndds.rpc.ServiceParams;
import com.qndds.infrastructure.*;
import com.qndds.rpc.qntype.*;

class CalcServiceListener implements QNDDSRPCEntityListener {

    protected CalcService myService;
    protected Calc_Replier myReplier;
    public CalcServiceListener(CalcService service){
        myService = service;
    }

    @Override
    public void on_request_received(QNDDSRPCEntity qnddsrpcEntity) {
        myReplier = (Calc_Replier)qnddsrpcEntity;
        Calc_RequestSeq data = new Calc_RequestSeq();
        ReturnCode_t res = myReplier.take_requests(data, 0x7fffffff);
        if (ReturnCode_t.RETCODE_OK != res)
        {
            if (ReturnCode_t.RETCODE_NO_DATA == res)
            {
                return;
            }
            System.out.println("take request failed " + res);
            return;
        }
        for (int i = 0; i < data.length(); i++)
        {
            Calc_Reply repData = new Calc_Reply();
            Calc_Request curData = data.get_at(i);
            //数据处理
            SampleIdentity_t requestId = curData.header.requestId;
            if (Calc_CallCase.Calc_add.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Calc_CallCase.Calc_add;
                repData.data.add._d = 0;
                QNInt tmpB = new QNInt(curData.data.add.b);
                QNDouble tmpC = new QNDouble();
                int tmpReturn = myService.add(curData.data.add.a, tmpB, tmpC);
                repData.data.add.result.b = tmpB.value;
                repData.data.add.result.c = tmpC.value;
                repData.data.add.result.return_ = tmpReturn;
            } else if (Calc_CallCase.Calc_reset.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Calc_CallCase.Calc_reset;
                repData.data.reset._d = 0;
                myService.reset();
            } else if (Calc_CallCase.Calc_op.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Calc_CallCase.Calc_op;
                repData.data.op._d = 0;
                myService.op(curData.data.op.v);
            } else if (Calc_CallCase.Calc_say.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Calc_CallCase.Calc_say;
                repData.data.say._d = 0;
                myService.say(curData.data.say.s);
            } else if (Calc_CallCase.Calc_getCount.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Calc_CallCase.Calc_getCount;
                repData.data.getCount._d = 0;
                int tmpReturn = myService.getCount();
                repData.data.getCount.result.return_ = tmpReturn;
            } else if (Calc_CallCase.Calc_setCount.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Calc_CallCase.Calc_setCount;
                repData.data.setCount._d = 0;
                myService.setCount(curData.data.setCount.count);
            } else if (Calc_CallCase.Calc_getOrigin.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Calc_CallCase.Calc_getOrigin;
                repData.data.getOrigin._d = 0;
                S tmpReturn = myService.getOrigin();
                repData.data.getOrigin.result.return_.copy(tmpReturn);
            } else if (Calc_CallCase.Calc_setOrigin.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Calc_CallCase.Calc_setOrigin;
                repData.data.setOrigin._d = 0;
                myService.setOrigin(curData.data.setOrigin.origin);
            } else {
                repData.data._e = curData.data._e;
                repData.data.unknownOp = 1;
                System.out.println("unknow operation : " + curData.data._e.ordinal());
            }
            //回复应答
            res = myReplier.send_reply(repData, requestId);
            if (ReturnCode_t.RETCODE_OK != res)
            {
                System.out.println("reply failed");
            }
        }
    }

    @Override
    public void on_reply_received(QNDDSRPCEntity qnddsrpcEntity) {

    }
};

public abstract class CalcService {

    protected Calc_Replier m_replier;

    public CalcService(ServiceParams serParams) {
        CalcServiceListener listener = new CalcServiceListener(this);
        serParams.service_name("Calc");
        m_replier = new Calc_Replier(serParams, listener);
    }

    public abstract int add(int a, QNInt b, QNDouble c);
    public abstract void reset();
    public abstract void op(int[] v);
    public abstract void say(String s);
    public abstract int getCount();
    public abstract void setCount(int count);
    public abstract S getOrigin();
    public abstract void setOrigin(S origin);
    public ReturnCode_t destroy() {
        return m_replier.destroy();
    }
}
