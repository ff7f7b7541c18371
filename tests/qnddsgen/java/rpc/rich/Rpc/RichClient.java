package Rpc;

import com.qndds.infrastructure.Duration_t;
import com.qndds.infrastructure.ReturnCode_t;
import com.qndds.rpc.ClientParams;
import com.qndds.infrastructure.*;
import com.qndds.rpc.qntype.*;

public class RichClient {
    protected Rich_Requester m_requester;
    protected Rich_Request reqData;
    protected Rich_Reply repData;
    protected Duration_t waitTime;
    protected ReturnCode_t m_lastReturnCode = ReturnCode_t.RETCODE_OK;

    public RichClient(ClientParams clntParams) {
        clntParams.service_name("Rich");
        m_requester = new Rich_Requester(clntParams, null);
        reqData = new Rich_Request();
        repData = new Rich_Reply();
        waitTime = new Duration_t();
        waitTime.sec = 20;
        waitTime.nanosec = 0;
    }

    /** The outcome of the last call: RETCODE_OK when its reply was read. */
    public ReturnCode_t last_return_code() {
        return m_lastReturnCode;
    }

    public ReturnCode_t send_req() {
        ReturnCode_t res = m_requester.send_request(reqData);
        if (ReturnCode_t.RETCODE_OK == res)
            res = m_requester.wait_for_replies(waitTime);
        m_lastReturnCode = res;
        if (ReturnCode_t.RETCODE_OK != res)
        {
            System.out.println("wait_for_replies failed(" + res + ")");
            return res;
        }
        repData = new Rich_Reply();
        m_requester.take_reply(repData);
        if (!(reqData.data._e.ordinal() == repData.data._e.ordinal()))
        {
            m_lastReturnCode = ReturnCode_t.RETCODE_ERROR;
            return ReturnCode_t.RETCODE_ERROR;
        }
        return ReturnCode_t.RETCODE_OK;
    }

    public int add(int a, QNInt b, QNDouble c) {
        reqData.data._e.copy(Rich_CallCase.Rich_add);
        reqData.data.add.a = a;
        reqData.data.add.b = b.value;
        ReturnCode_t ret = send_req();
        if (ret != ReturnCode_t.RETCODE_OK) {
            System.out.println("request failed " + ret);
            return 0;
        }
        if (repData.data.add._d != 0) {
            System.out.println("request result exception: " + repData.data.add._d);
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return 0;
        }
        if (repData.data.unknownOp != 0) {
            System.out.println("service unknow operation: " + repData.data._e.ordinal());
            m_lastReturnCode = ReturnCode_t.RETCODE_UNSUPPORTED;
            return 0;
        }
        b.copy(repData.data.add.result.b);
        c.copy(repData.data.add.result.c);
        return repData.data.add.result.return_;
    }

    public String echo(String s, QNString t, QNString u) {
        reqData.data._e.copy(Rich_CallCase.Rich_echo);
        if (s.length() > 8) {
            System.out.println("s can not exceed 8 bytes.");
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return "";
        }
        reqData.data.echo.s = s;
        if (t.value.length() > 255) {
            System.out.println("t can not exceed 255 bytes.");
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return "";
        }
        reqData.data.echo.t = t.value;
        ReturnCode_t ret = send_req();
        if (ret != ReturnCode_t.RETCODE_OK) {
            System.out.println("request failed " + ret);
            return "";
        }
        if (repData.data.echo._d != 0) {
            System.out.println("request result exception: " + repData.data.echo._d);
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return "";
        }
        if (repData.data.unknownOp != 0) {
            System.out.println("service unknow operation: " + repData.data._e.ordinal());
            m_lastReturnCode = ReturnCode_t.RETCODE_UNSUPPORTED;
            return "";
        }
        t.copy(repData.data.echo.result.t);
        u.copy(repData.data.echo.result.u);
        return repData.data.echo.result.return_;
    }

    public Rpc.LongList seqop(Rpc.LongList a, Rpc.LongList b, Rpc.LongList c) {
        reqData.data._e.copy(Rich_CallCase.Rich_seqop);
        if (a.length() > 255) {
            System.out.println("a can not exceed 255 bytes.");
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return new Rpc.LongList();
        }
        if (reqData.data.seqop.a.copy(a) == false) {
            System.out.println("a copy failed");
            m_lastReturnCode = ReturnCode_t.RETCODE_ERROR;
            return new Rpc.LongList();
        }
        if (b.length() > 255) {
            System.out.println("b can not exceed 255 bytes.");
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return new Rpc.LongList();
        }
        if (reqData.data.seqop.b.copy(b) == false) {
            System.out.println("copy sequence member b failed");
            m_lastReturnCode = ReturnCode_t.RETCODE_ERROR;
            return new Rpc.LongList();
        }
        ReturnCode_t ret = send_req();
        if (ret != ReturnCode_t.RETCODE_OK) {
            System.out.println("request failed " + ret);
            return new Rpc.LongList();
        }
        if (repData.data.seqop._d != 0) {
            System.out.println("request result exception: " + repData.data.seqop._d);
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return new Rpc.LongList();
        }
        if (repData.data.unknownOp != 0) {
            System.out.println("service unknow operation: " + repData.data._e.ordinal());
            m_lastReturnCode = ReturnCode_t.RETCODE_UNSUPPORTED;
            return new Rpc.LongList();
        }
        if (b.copy(repData.data.seqop.result.b) == false) {
            System.out.println("copy sequence member b failed");
            m_lastReturnCode = ReturnCode_t.RETCODE_ERROR;
            return new Rpc.LongList();
        }
        if (c.copy(repData.data.seqop.result.c) == false) {
            System.out.println("copy sequence member c failed");
            m_lastReturnCode = ReturnCode_t.RETCODE_ERROR;
            return new Rpc.LongList();
        }
        return repData.data.seqop.result.return_;
    }

    public Rpc.Pt move(Rpc.Pt p, Rpc.Pt q, Rpc.Pt r) {
        reqData.data._e.copy(Rich_CallCase.Rich_move);
        reqData.data.move.p.copy(p);
        reqData.data.move.q.copy(q);
        ReturnCode_t ret = send_req();
        if (ret != ReturnCode_t.RETCODE_OK) {
            System.out.println("request failed " + ret);
            return new Rpc.Pt();
        }
        if (repData.data.move._d != 0) {
            System.out.println("request result exception: " + repData.data.move._d);
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return new Rpc.Pt();
        }
        if (repData.data.unknownOp != 0) {
            System.out.println("service unknow operation: " + repData.data._e.ordinal());
            m_lastReturnCode = ReturnCode_t.RETCODE_UNSUPPORTED;
            return new Rpc.Pt();
        }
        q.copy(repData.data.move.result.q);
        r.copy(repData.data.move.result.r);
        return repData.data.move.result.return_;
    }

    public Rpc.Color next(Rpc.Color c, Rpc.Color d, Rpc.Color e) {
        reqData.data._e.copy(Rich_CallCase.Rich_next);
        reqData.data.next.c.copy(c);
        reqData.data.next.d.copy(d);
        ReturnCode_t ret = send_req();
        if (ret != ReturnCode_t.RETCODE_OK) {
            System.out.println("request failed " + ret);
            return new Rpc.Color();
        }
        if (repData.data.next._d != 0) {
            System.out.println("request result exception: " + repData.data.next._d);
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return new Rpc.Color();
        }
        if (repData.data.unknownOp != 0) {
            System.out.println("service unknow operation: " + repData.data._e.ordinal());
            m_lastReturnCode = ReturnCode_t.RETCODE_UNSUPPORTED;
            return new Rpc.Color();
        }
        d.copy(repData.data.next.result.d);
        e.copy(repData.data.next.result.e);
        return repData.data.next.result.return_;
    }

    public void fill(int[] v, int[] w, int[] x) {
        reqData.data._e.copy(Rich_CallCase.Rich_fill);
        System.arraycopy(v, 0, reqData.data.fill.v, 0, v.length < 3 ? v.length : 3);
        System.arraycopy(w, 0, reqData.data.fill.w, 0, w.length < 3 ? w.length : 3);
        ReturnCode_t ret = send_req();
        if (ret != ReturnCode_t.RETCODE_OK) {
            System.out.println("request failed " + ret);
            return;
        }
        if (repData.data.fill._d != 0) {
            System.out.println("request result exception: " + repData.data.fill._d);
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return;
        }
        if (repData.data.unknownOp != 0) {
            System.out.println("service unknow operation: " + repData.data._e.ordinal());
            m_lastReturnCode = ReturnCode_t.RETCODE_UNSUPPORTED;
            return;
        }
        System.arraycopy(repData.data.fill.result.w, 0, w, 0, w.length < 3 ? w.length : 3);
        System.arraycopy(repData.data.fill.result.x, 0, x, 0, x.length < 3 ? x.length : 3);
    }

    public void nothing() {
        reqData.data._e.copy(Rich_CallCase.Rich_nothing);
        ReturnCode_t ret = send_req();
        if (ret != ReturnCode_t.RETCODE_OK) {
            System.out.println("request failed " + ret);
            return;
        }
        if (repData.data.nothing._d != 0) {
            System.out.println("request result exception: " + repData.data.nothing._d);
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return;
        }
        if (repData.data.unknownOp != 0) {
            System.out.println("service unknow operation: " + repData.data._e.ordinal());
            m_lastReturnCode = ReturnCode_t.RETCODE_UNSUPPORTED;
            return;
        }
    }

    public int getCount() {
        reqData.data._e.copy(Rich_CallCase.Rich_getCount);
        ReturnCode_t ret = send_req();
        if (ret != ReturnCode_t.RETCODE_OK) {
            System.out.println("request failed " + ret);
            return 0;
        }
        if (repData.data.getCount._d != 0) {
            System.out.println("request result exception: " + repData.data.getCount._d);
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return 0;
        }
        if (repData.data.unknownOp != 0) {
            System.out.println("service unknow operation: " + repData.data._e.ordinal());
            m_lastReturnCode = ReturnCode_t.RETCODE_UNSUPPORTED;
            return 0;
        }
        return repData.data.getCount.result.return_;
    }

    public void setCount(int count) {
        reqData.data._e.copy(Rich_CallCase.Rich_setCount);
        reqData.data.setCount.count = count;
        ReturnCode_t ret = send_req();
        if (ret != ReturnCode_t.RETCODE_OK) {
            System.out.println("request failed " + ret);
            return;
        }
        if (repData.data.setCount._d != 0) {
            System.out.println("request result exception: " + repData.data.setCount._d);
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return;
        }
        if (repData.data.unknownOp != 0) {
            System.out.println("service unknow operation: " + repData.data._e.ordinal());
            m_lastReturnCode = ReturnCode_t.RETCODE_UNSUPPORTED;
            return;
        }
    }

    public Rpc.Pt getOrigin() {
        reqData.data._e.copy(Rich_CallCase.Rich_getOrigin);
        ReturnCode_t ret = send_req();
        if (ret != ReturnCode_t.RETCODE_OK) {
            System.out.println("request failed " + ret);
            return new Rpc.Pt();
        }
        if (repData.data.getOrigin._d != 0) {
            System.out.println("request result exception: " + repData.data.getOrigin._d);
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return new Rpc.Pt();
        }
        if (repData.data.unknownOp != 0) {
            System.out.println("service unknow operation: " + repData.data._e.ordinal());
            m_lastReturnCode = ReturnCode_t.RETCODE_UNSUPPORTED;
            return new Rpc.Pt();
        }
        return repData.data.getOrigin.result.return_;
    }

    public void setOrigin(Rpc.Pt origin) {
        reqData.data._e.copy(Rich_CallCase.Rich_setOrigin);
        reqData.data.setOrigin.origin.copy(origin);
        ReturnCode_t ret = send_req();
        if (ret != ReturnCode_t.RETCODE_OK) {
            System.out.println("request failed " + ret);
            return;
        }
        if (repData.data.setOrigin._d != 0) {
            System.out.println("request result exception: " + repData.data.setOrigin._d);
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return;
        }
        if (repData.data.unknownOp != 0) {
            System.out.println("service unknow operation: " + repData.data._e.ordinal());
            m_lastReturnCode = ReturnCode_t.RETCODE_UNSUPPORTED;
            return;
        }
    }

    public ReturnCode_t destroy() {
        return m_requester.destroy();
    }
}