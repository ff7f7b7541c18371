package com.qndds.subscription;

/** The reader of samples of type T, loaned into sequences of type TSeq, that every generated typed reader extends. */
public class DataReaderImpl<T, TSeq> implements DataReader {
    public DataReaderImpl() {
    }
}
