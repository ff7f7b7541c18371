package com.qndds.publication;

/** A publisher's QoS; the binding creates publishers with the library's default. */
public class PublisherQos {
}
