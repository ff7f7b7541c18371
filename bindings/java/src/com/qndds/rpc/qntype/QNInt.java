package com.qndds.rpc.qntype;

/** A int that an inout or out parameter carries back to the caller. */
public class QNInt {
    public int value = 0;

    public QNInt() {
    }

    public QNInt(int value) {
        this.value = value;
    }

    public QNInt copy(int src) {
        value = src;
        return this;
    }

    public QNInt copy(QNInt src) {
        value = src.value;
        return this;
    }
}
