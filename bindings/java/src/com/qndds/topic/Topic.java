package com.qndds.topic;

import com.qndds.domain.DomainParticipant;

/** A topic: its name and the type support of its samples. */
public class Topic {
    private final DomainParticipant participant;
    private final long handle;
    private final String name;
    private final TypeSupport type;

    public Topic(DomainParticipant participant, long handle, String name, TypeSupport type) {
        this.participant = participant;
        this.handle = handle;
        this.name = name;
        this.type = type;
    }

    public long handle() {
        return handle;
    }

    public String get_name() {
        return name;
    }

    public String get_type_name() {
        return type.get_type_name();
    }

    public TypeSupport get_type_support() {
        return type;
    }

    public DomainParticipant get_participant() {
        return participant;
    }
}
