package com.qndds.rpc;

/** Told by a replier that requests can be taken; runs on the replier's own thread. */
public interface QNDDSRPCEntityListener {
    void on_request_received(QNDDSRPCEntity qnddsrpcEntity);

    void on_reply_received(QNDDSRPCEntity qnddsrpcEntity);
}
