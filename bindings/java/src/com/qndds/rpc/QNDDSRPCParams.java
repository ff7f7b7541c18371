package com.qndds.rpc;

import com.qndds.domain.DomainParticipant;
import com.qndds.publication.DataWriterQos;
import com.qndds.subscription.DataReaderQos;

/**
 * What a requester or replier is made with. A service named S uses the
 * topics "S_Request" and "S_Reply", as the C++ runtime does. Without a
 * participant of its own the entity makes one on the domain given (1, the
 * examples' domain, by default).
 */
public class QNDDSRPCParams {
    private String serviceName = "";
    private DataWriterQos writerQos = null;
    private DataReaderQos readerQos = null;
    private DomainParticipant participant = null;
    private int domainId = 1;

    public void service_name(String name) {
        serviceName = name != null ? name : "";
    }

    public String service_name() {
        return serviceName;
    }

    public void datawriter_qos(DataWriterQos qos) {
        writerQos = qos;
    }

    public DataWriterQos datawriter_qos() {
        return writerQos;
    }

    public void datareader_qos(DataReaderQos qos) {
        readerQos = qos;
    }

    public DataReaderQos datareader_qos() {
        return readerQos;
    }

    public void domain_participant(DomainParticipant p) {
        participant = p;
    }

    public DomainParticipant domain_participant() {
        return participant;
    }

    public void domain_id(int id) {
        domainId = id;
    }

    public int domain_id() {
        return domainId;
    }
}
