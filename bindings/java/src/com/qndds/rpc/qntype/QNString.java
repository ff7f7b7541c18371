package com.qndds.rpc.qntype;

/** A String that an inout or out parameter carries back to the caller. */
public class QNString {
    public String value = "";

    public QNString() {
    }

    public QNString(String value) {
        this.value = value;
    }

    public QNString copy(String src) {
        value = src;
        return this;
    }

    public QNString copy(QNString src) {
        value = src.value;
        return this;
    }
}
