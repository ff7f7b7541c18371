package com.qndds.rpc.qntype;

/** A byte that an inout or out parameter carries back to the caller. */
public class QNByte {
    public byte value = 0;

    public QNByte() {
    }

    public QNByte(byte value) {
        this.value = value;
    }

    public QNByte copy(byte src) {
        value = src;
        return this;
    }

    public QNByte copy(QNByte src) {
        value = src.value;
        return this;
    }
}
