package com.qndds.subscription;

/** A subscriber's QoS; the binding creates subscribers with the library's default. */
public class SubscriberQos {
}
