package com.qndds.publication;

/** The writer of samples of type T that every generated typed writer extends. */
public class DataWriterImpl<T> implements DataWriter {
    public DataWriterImpl() {
    }
}
