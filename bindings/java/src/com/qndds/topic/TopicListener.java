package com.qndds.topic;

/** A topic's listener; the binding calls none of its operations yet. */
public interface TopicListener {
}
