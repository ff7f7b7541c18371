package com.qndds.rpc.idl;

import com.qndds.topic.TypeSupport;

/** The type support of the request header, which generated request types serialize as their member `header`. */
public class RequestHeaderTypeSupport extends IdentityHeaderTypeSupport {
    private static final RequestHeaderTypeSupport m_instance = new RequestHeaderTypeSupport();

    protected RequestHeaderTypeSupport() {
        super("RequestHeader", "requestId");
    }

    public static TypeSupport get_instance() {
        return m_instance;
    }

    public Object create_sampleI() {
        return new RequestHeader();
    }

    SampleIdentity_t identity(Object sample) {
        return ((RequestHeader) sample).requestId;
    }
}
