package com.qndds.publication;

/** A publisher's listener; the binding calls none of its operations yet. */
public interface PublisherListener extends DataWriterListener {
}
