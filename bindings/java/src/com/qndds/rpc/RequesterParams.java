package com.qndds.rpc;

/** What a requester is made with. */
public class RequesterParams extends QNDDSRPCParams {
}
