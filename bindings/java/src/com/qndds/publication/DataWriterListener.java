package com.qndds.publication;

/** A writer's listener; the binding calls none of its operations yet. */
public interface DataWriterListener {
}
