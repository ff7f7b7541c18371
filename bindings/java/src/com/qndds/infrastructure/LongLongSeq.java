package com.qndds.infrastructure;

/** Built-in sequence of Long values, kept as a long[]. */
public class LongLongSeq extends PrimitiveSeq<Long> {
    public LongLongSeq() {
        super(new long[0]);
    }

    Long box(int index) {
        return ((long[]) values)[index];
    }

    void unbox(int index, Long value) {
        ((long[]) values)[index] = value;
    }
}
