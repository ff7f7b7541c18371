package com.qndds.rpc.qntype;

/** A boolean that an inout or out parameter carries back to the caller. */
public class QNBoolean {
    public boolean value = false;

    public QNBoolean() {
    }

    public QNBoolean(boolean value) {
        this.value = value;
    }

    public QNBoolean copy(boolean src) {
        value = src;
        return this;
    }

    public QNBoolean copy(QNBoolean src) {
        value = src.value;
        return this;
    }
}
