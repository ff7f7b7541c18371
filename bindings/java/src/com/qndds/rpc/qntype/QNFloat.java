package com.qndds.rpc.qntype;

/** A float that an inout or out parameter carries back to the caller. */
public class QNFloat {
    public float value = 0;

    public QNFloat() {
    }

    public QNFloat(float value) {
        this.value = value;
    }

    public QNFloat copy(float src) {
        value = src;
        return this;
    }

    public QNFloat copy(QNFloat src) {
        value = src.value;
        return this;
    }
}
