package com.qndds.subscription;

/** A subscriber's listener; the binding calls none of its operations yet. */
public interface SubscriberListener {
}
