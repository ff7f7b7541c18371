package Rpc;

import com.qndds.rpc.QNDDSRPCEntity;
import com.qndds.rpc.QNDDSRPCEntityListener;
import com.qndds.rpc.idl.SampleIdentity_t;
import com.qndds.rpc.ServiceParams;
import com.qndds.infrastructure.*;
import com.qndds.rpc.qntype.*;

class RichServiceListener implements QNDDSRPCEntityListener {

    protected RichService myService;
    protected Rich_Replier myReplier;
    public RichServiceListener(RichService service){
        myService = service;
    }

    @Override
    public void on_request_received(QNDDSRPCEntity qnddsrpcEntity) {
        myReplier = (Rich_Replier)qnddsrpcEntity;
        Rich_RequestSeq data = new Rich_RequestSeq();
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
            Rich_Reply repData = new Rich_Reply();
            Rich_Request curData = data.get_at(i);
            //数据处理
            SampleIdentity_t requestId = curData.header.requestId;
            if (Rich_CallCase.Rich_add.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Rich_CallCase.Rich_add;
                repData.data.add._d = 0;
                QNInt tmpB = new QNInt(curData.data.add.b);
                QNDouble tmpC = new QNDouble();
                int tmpReturn = myService.add(curData.data.add.a, tmpB, tmpC);
                repData.data.add.result.b = tmpB.value;
                repData.data.add.result.c = tmpC.value;
                repData.data.add.result.return_ = tmpReturn;
            } else if (Rich_CallCase.Rich_echo.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Rich_CallCase.Rich_echo;
                repData.data.echo._d = 0;
                QNString tmpT = new QNString(curData.data.echo.t);
                QNString tmpU = new QNString();
                String tmpReturn = myService.echo(curData.data.echo.s, tmpT, tmpU);
                if (tmpT.value.length() > 255) {
                    System.out.println("return string can not exceed 255 bytes.");
                    repData.data.echo._d = 2;
                } else {
                    repData.data.echo.result.t = tmpT.value;
                }
                if (tmpU.value.length() > 255) {
                    System.out.println("return string can not exceed 255 bytes.");
                    repData.data.echo._d = 2;
                } else {
                    repData.data.echo.result.u = tmpU.value;
                }
                if (tmpReturn.length() > 255) {
                    System.out.println("return string can not exceed 255 bytes.");
                    repData.data.echo._d = 2;
                } else {
                    repData.data.echo.result.return_ = tmpReturn;
                }
            } else if (Rich_CallCase.Rich_seqop.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Rich_CallCase.Rich_seqop;
                repData.data.seqop._d = 0;
                Rpc.LongList tmpReturn = myService.seqop(curData.data.seqop.a, curData.data.seqop.b, repData.data.seqop.result.c);
                if (curData.data.seqop.b.length() > 255) {
                    System.out.println("return sequence can not exceed 255 bytes.");
                    repData.data.seqop._d = 2;
                } else {
                    if (repData.data.seqop.result.b.copy(curData.data.seqop.b) == false) {
                        System.out.println("copy sequence member b failed");
                        repData.data.seqop._d = 2;
                    }
                }
                if (repData.data.seqop.result.c.length() > 255) {
                    System.out.println("return sequence can not exceed 255 bytes.");
                    repData.data.seqop._d = 2;
                }
                if (tmpReturn.length() > 255) {
                    System.out.println("return sequence can not exceed 255 bytes.");
                    repData.data.seqop._d = 2;
                } else {
                    if (repData.data.seqop.result.return_.copy(tmpReturn) == false) {
                        System.out.println("copy return sequence failed");
                        repData.data.seqop._d = 2;
                    }
                }
            } else if (Rich_CallCase.Rich_move.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Rich_CallCase.Rich_move;
                repData.data.move._d = 0;
                Rpc.Pt tmpReturn = myService.move(curData.data.move.p, curData.data.move.q, repData.data.move.result.r);
                repData.data.move.result.q.copy(curData.data.move.q);
                repData.data.move.result.return_.copy(tmpReturn);
            } else if (Rich_CallCase.Rich_next.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Rich_CallCase.Rich_next;
                repData.data.next._d = 0;
                Rpc.Color tmpReturn = myService.next(curData.data.next.c, curData.data.next.d, repData.data.next.result.e);
                repData.data.next.result.d.copy(curData.data.next.d);
                repData.data.next.result.return_.copy(tmpReturn);
            } else if (Rich_CallCase.Rich_fill.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Rich_CallCase.Rich_fill;
                repData.data.fill._d = 0;
                myService.fill(curData.data.fill.v, curData.data.fill.w, repData.data.fill.result.x);
                System.arraycopy(curData.data.fill.w, 0, repData.data.fill.result.w, 0, 3);
            } else if (Rich_CallCase.Rich_nothing.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Rich_CallCase.Rich_nothing;
                repData.data.nothing._d = 0;
                myService.nothing();
            } else if (Rich_CallCase.Rich_getCount.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Rich_CallCase.Rich_getCount;
                repData.data.getCount._d = 0;
                int tmpReturn = myService.getCount();
                repData.data.getCount.result.return_ = tmpReturn;
            } else if (Rich_CallCase.Rich_setCount.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Rich_CallCase.Rich_setCount;
                repData.data.setCount._d = 0;
                myService.setCount(curData.data.setCount.count);
            } else if (Rich_CallCase.Rich_getOrigin.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Rich_CallCase.Rich_getOrigin;
                repData.data.getOrigin._d = 0;
                Rpc.Pt tmpReturn = myService.getOrigin();
                repData.data.getOrigin.result.return_.copy(tmpReturn);
            } else if (Rich_CallCase.Rich_setOrigin.ordinal() == (curData.data._e.ordinal())) {
                repData.data._e = Rich_CallCase.Rich_setOrigin;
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

public abstract class RichService {

    protected Rich_Replier m_replier;

    public RichService(ServiceParams serParams) {
        RichServiceListener listener = new RichServiceListener(this);
        serParams.service_name("Rich");
        m_replier = new Rich_Replier(serParams, listener);
    }

    public abstract int add(int a, QNInt b, QNDouble c);
    public abstract String echo(String s, QNString t, QNString u);
    public abstract Rpc.LongList seqop(Rpc.LongList a, Rpc.LongList b, Rpc.LongList c);
    public abstract Rpc.Pt move(Rpc.Pt p, Rpc.Pt q, Rpc.Pt r);
    public abstract Rpc.Color next(Rpc.Color c, Rpc.Color d, Rpc.Color e);
    public abstract void fill(int[] v, int[] w, int[] x);
    public abstract void nothing();
    public abstract int getCount();
    public abstract void setCount(int count);
    public abstract Rpc.Pt getOrigin();
    public abstract void setOrigin(Rpc.Pt origin);
    public ReturnCode_t destroy() {
        return m_replier.destroy();
    }
}
