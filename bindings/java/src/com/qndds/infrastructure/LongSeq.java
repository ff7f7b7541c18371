package com.qndds.infrastructure;

/** Built-in sequence of Integer values, kept as a int[]. */
public class LongSeq extends PrimitiveSeq<Integer> {
    public LongSeq() {
        super(new int[0]);
    }

    Integer box(int index) {
        return ((int[]) values)[index];
    }

    void unbox(int index, Integer value) {
        ((int[]) values)[index] = value;
    }
}
