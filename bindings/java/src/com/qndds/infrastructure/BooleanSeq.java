package com.qndds.infrastructure;

/** Built-in sequence of Boolean values, kept as a boolean[]. */
public class BooleanSeq extends PrimitiveSeq<Boolean> {
    public BooleanSeq() {
        super(new boolean[0]);
    }

    Boolean box(int index) {
        return ((boolean[]) values)[index];
    }

    void unbox(int index, Boolean value) {
        ((boolean[]) values)[index] = value;
    }
}
