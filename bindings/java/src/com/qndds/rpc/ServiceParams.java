package com.qndds.rpc;

/** What a service is made with. */
public class ServiceParams extends ReplierParams {
}
