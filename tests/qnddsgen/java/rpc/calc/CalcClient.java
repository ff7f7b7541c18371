import com.qndds.infrastructure.Duration_t;
import com.qndds.infrastructure.ReturnCode_t;
import com.qndds.rpc.ClientParams;
import com.qndds.infrastructure.*;
import com.qndds.rpc.qntype.*;

public class CalcClient {
    protected Calc_Requester m_requester;
    protected Calc_Request reqData;
    protected Calc_Reply repData;
    protected Duration_t waitTime;
    protected ReturnCode_t m_lastReturnCode = ReturnCode_t.RETCODE_OK;

    public CalcClient(ClientParams clntParams) {
        clntParams.service_name("Calc");
        m_requester = new Calc_Requester(clntParams, null);
        reqData = new Calc_Request();
        repData = new Calc_Reply();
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
        repData = new Calc_Reply();
        m_requester.take_reply(repData);
        if (!(reqData.data._e.ordinal() == repData.data._e.ordinal()))
        {
            m_lastReturnCode = ReturnCode_t.RETCODE_ERROR;
            return ReturnCode_t.RETCODE_ERROR;
        }
        return ReturnCode_t.RETCODE_OK;
    }

    public int add(int a, QNInt b, QNDouble c) {
        reqData.data._e.copy(Calc_CallCase.Calc_add);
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

    public void reset() {
        reqData.data._e.copy(Calc_CallCase.Calc_reset);
        ReturnCode_t ret = send_req();
        if (ret != ReturnCode_t.RETCODE_OK) {
            System.out.println("request failed " + ret);
            return;
        }
        if (repData.data.reset._d != 0) {
            System.out.println("request result exception: " + repData.data.reset._d);
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return;
        }
        if (repData.data.unknownOp != 0) {
            System.out.println("service unknow operation: " + repData.data._e.ordinal());
            m_lastReturnCode = ReturnCode_t.RETCODE_UNSUPPORTED;
            return;
        }
    }

    public void op(int[] v) {
        reqData.data._e.copy(Calc_CallCase.Calc_op);
        System.arraycopy(v, 0, reqData.data.op.v, 0, v.length < 3 ? v.length : 3);
        ReturnCode_t ret = send_req();
        if (ret != ReturnCode_t.RETCODE_OK) {
            System.out.println("request failed " + ret);
            return;
        }
        if (repData.data.op._d != 0) {
            System.out.println("request result exception: " + repData.data.op._d);
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return;
        }
        if (repData.data.unknownOp != 0) {
            System.out.println("service unknow operation: " + repData.data._e.ordinal());
            m_lastReturnCode = ReturnCode_t.RETCODE_UNSUPPORTED;
            return;
        }
    }

    public void say(String s) {
        reqData.data._e.copy(Calc_CallCase.Calc_say);
        if (s.length() > 8) {
            System.out.println("s can not exceed 8 bytes.");
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return;
        }
        reqData.data.say.s = s;
        ReturnCode_t ret = send_req();
        if (ret != ReturnCode_t.RETCODE_OK) {
            System.out.println("request failed " + ret);
            return;
        }
        if (repData.data.say._d != 0) {
            System.out.println("request result exception: " + repData.data.say._d);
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
        reqData.data._e.copy(Calc_CallCase.Calc_getCount);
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
        reqData.data._e.copy(Calc_CallCase.Calc_setCount);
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

    public S getOrigin() {
        reqData.data._e.copy(Calc_CallCase.Calc_getOrigin);
        ReturnCode_t ret = send_req();
        if (ret != ReturnCode_t.RETCODE_OK) {
            System.out.println("request failed " + ret);
            return new S();
        }
        if (repData.data.getOrigin._d != 0) {
            System.out.println("request result exception: " + repData.data.getOrigin._d);
            m_lastReturnCode = ReturnCode_t.RETCODE_BAD_PARAMETER;
            return new S();
        }
        if (repData.data.unknownOp != 0) {
            System.out.println("service unknow operation: " + repData.data._e.ordinal());
            m_lastReturnCode = ReturnCode_t.RETCODE_UNSUPPORTED;
            return new S();
        }
        return repData.data.getOrigin.result.return_;
    }

    public void setOrigin(S origin) {
        reqData.data._e.copy(Calc_CallCase.Calc_setOrigin);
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