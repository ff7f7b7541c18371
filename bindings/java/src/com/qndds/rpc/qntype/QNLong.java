package com.qndds.rpc.qntype;

/** A long that an inout or out parameter carries back to the caller. */
public class QNLong {
    public long value = 0;

    public QNLong() {
    }

    public QNLong(long value) {
        this.value = value;
    }

    public QNLong copy(long src) {
        value = src;
        return this;
    }

    public QNLong copy(QNLong src) {
        value = src.value;
        return this;
    }
}
