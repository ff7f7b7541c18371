import com.qndds.rpc.ReplierParams;
import com.qndds.rpc.QNDDSRPCEntityListener;
import com.qndds.rpc.QNDDSReplier;

public class Calc_Replier extends QNDDSReplier<
    Calc_Request,
    Calc_Reply,
    Calc_RequestSeq,
    Calc_ReplyDataWriter,
    Calc_RequestDataReader,
    Calc_RequestTypeSupport,
    Calc_ReplyTypeSupport> {
    public Calc_Replier(ReplierParams params, QNDDSRPCEntityListener listener) {
        super(params, listener);
    }
}