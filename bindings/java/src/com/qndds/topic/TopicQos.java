package com.qndds.topic;

/** A topic's QoS; the binding creates topics with the library's default. */
public class TopicQos {
}
