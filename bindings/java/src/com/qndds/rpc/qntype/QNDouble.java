package com.qndds.rpc.qntype;

/** A double that an inout or out parameter carries back to the caller. */
public class QNDouble {
    public double value = 0;

    public QNDouble() {
    }

    public QNDouble(double value) {
        this.value = value;
    }

    public QNDouble copy(double src) {
        value = src;
        return this;
    }

    public QNDouble copy(QNDouble src) {
        value = src.value;
        return this;
    }
}
