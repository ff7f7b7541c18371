package com.qndds.domain;

/** A participant's listener; the binding calls none of its operations yet. */
public interface DomainParticipantListener {
}
