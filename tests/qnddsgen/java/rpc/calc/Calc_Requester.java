import com.qndds.rpc.RequesterParams;
import com.qndds.rpc.QNDDSRPCEntityListener;
import com.qndds.rpc.QNDDSRequester;

public class Calc_Requester extends QNDDSRequester<
    Calc_Request,
    Calc_Reply,
    Calc_ReplySeq,
    Calc_RequestDataWriter,
    Calc_ReplyDataReader,
    Calc_RequestTypeSupport,
    Calc_ReplyTypeSupport> {
    public Calc_Requester(RequesterParams params, QNDDSRPCEntityListener listener) {
        super(params, listener);
    }
}