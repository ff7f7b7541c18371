package com.qndds.domain;

/** A participant's QoS; the binding creates participants with the library's default. */
public class DomainParticipantQos {
}
