package com.qndds.rpc;

/** What a replier is made with. */
public class ReplierParams extends QNDDSRPCParams {
}
