package com.qndds.rpc.idl;

/** The header of every request sample: the identity its requester gave it. */
public class RequestHeader {
    public SampleIdentity_t requestId = new SampleIdentity_t();

    public RequestHeader() {
    }

    public RequestHeader(RequestHeader other) {
        this();
        copy(other);
    }

    public Object copy(Object src) {
        requestId.copy(((RequestHeader) src).requestId);
        return this;
    }
}
