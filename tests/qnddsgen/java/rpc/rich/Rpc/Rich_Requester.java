package Rpc;

import com.qndds.rpc.RequesterParams;
import com.qndds.rpc.QNDDSRPCEntityListener;
import com.qndds.rpc.QNDDSRequester;

public class Rich_Requester extends QNDDSRequester<
    Rich_Request,
    Rich_Reply,
    Rich_ReplySeq,
    Rich_RequestDataWriter,
    Rich_ReplyDataReader,
    Rich_RequestTypeSupport,
    Rich_ReplyTypeSupport> {
    public Rich_Requester(RequesterParams params, QNDDSRPCEntityListener listener) {
        super(params, listener);
    }
}