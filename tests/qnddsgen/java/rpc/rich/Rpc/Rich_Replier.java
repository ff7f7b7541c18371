package Rpc;

import com.qndds.rpc.ReplierParams;
import com.qndds.rpc.QNDDSRPCEntityListener;
import com.qndds.rpc.QNDDSReplier;

public class Rich_Replier extends QNDDSReplier<
    Rich_Request,
    Rich_Reply,
    Rich_RequestSeq,
    Rich_ReplyDataWriter,
    Rich_RequestDataReader,
    Rich_RequestTypeSupport,
    Rich_ReplyTypeSupport> {
    public Rich_Replier(ReplierParams params, QNDDSRPCEntityListener listener) {
        super(params, listener);
    }
}