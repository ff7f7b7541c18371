package com.qndds.rpc.idl;

/** Who sent a request: the requester's 16-octet identity and the request's number. */
public class SampleIdentity_t {
    public byte[] writer_guid = new byte[16];
    public long sequence_number = 0;

    public SampleIdentity_t() {
    }

    public SampleIdentity_t(SampleIdentity_t other) {
        this();
        copy(other);
    }

    public Object copy(Object src) {
        SampleIdentity_t typedSrc = (SampleIdentity_t) src;
        this.writer_guid = typedSrc.writer_guid.clone();
        this.sequence_number = typedSrc.sequence_number;
        return this;
    }
}
