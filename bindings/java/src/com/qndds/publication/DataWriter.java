package com.qndds.publication;

/** A data writer of the QNDDS Java binding. */
public interface DataWriter {
    Publisher get_publisher();
}
