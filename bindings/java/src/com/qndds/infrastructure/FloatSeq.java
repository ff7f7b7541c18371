package com.qndds.infrastructure;

/** Built-in sequence of Float values, kept as a float[]. */
public class FloatSeq extends PrimitiveSeq<Float> {
    public FloatSeq() {
        super(new float[0]);
    }

    Float box(int index) {
        return ((float[]) values)[index];
    }

    void unbox(int index, Float value) {
        ((float[]) values)[index] = value;
    }
}
