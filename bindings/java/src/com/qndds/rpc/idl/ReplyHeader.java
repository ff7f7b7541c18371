package com.qndds.rpc.idl;

/** The header of every reply sample: the identity of the request it answers. */
public class ReplyHeader {
    public SampleIdentity_t relatedRequestId = new SampleIdentity_t();

    public ReplyHeader() {
    }

    public ReplyHeader(ReplyHeader other) {
        this();
        copy(other);
    }

    public Object copy(Object src) {
        relatedRequestId.copy(((ReplyHeader) src).relatedRequestId);
        return this;
    }
}
