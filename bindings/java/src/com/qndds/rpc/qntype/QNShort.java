package com.qndds.rpc.qntype;

/** A short that an inout or out parameter carries back to the caller. */
public class QNShort {
    public short value = 0;

    public QNShort() {
    }

    public QNShort(short value) {
        this.value = value;
    }

    public QNShort copy(short src) {
        value = src;
        return this;
    }

    public QNShort copy(QNShort src) {
        value = src.value;
        return this;
    }
}
