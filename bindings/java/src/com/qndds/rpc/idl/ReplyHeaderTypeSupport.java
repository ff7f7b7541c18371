package com.qndds.rpc.idl;

import com.qndds.topic.TypeSupport;

/** The type support of the reply header, which generated reply types serialize as their member `header`. */
public class ReplyHeaderTypeSupport extends IdentityHeaderTypeSupport {
    private static final ReplyHeaderTypeSupport m_instance = new ReplyHeaderTypeSupport();

    protected ReplyHeaderTypeSupport() {
        super("ReplyHeader", "relatedRequestId");
    }

    public static TypeSupport get_instance() {
        return m_instance;
    }

    public Object create_sampleI() {
        return new ReplyHeader();
    }

    SampleIdentity_t identity(Object sample) {
        return ((ReplyHeader) sample).relatedRequestId;
    }
}
