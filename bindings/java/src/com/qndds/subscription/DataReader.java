package com.qndds.subscription;

/** A data reader of the QNDDS Java binding. */
public interface DataReader {
}
