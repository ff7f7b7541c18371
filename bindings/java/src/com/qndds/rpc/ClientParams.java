package com.qndds.rpc;

/** What a client is made with. */
public class ClientParams extends RequesterParams {
}
