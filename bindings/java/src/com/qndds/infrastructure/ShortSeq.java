package com.qndds.infrastructure;

/** Built-in sequence of Short values, kept as a short[]. */
public class ShortSeq extends PrimitiveSeq<Short> {
    public ShortSeq() {
        super(new short[0]);
    }

    Short box(int index) {
        return ((short[]) values)[index];
    }

    void unbox(int index, Short value) {
        ((short[]) values)[index] = value;
    }
}
