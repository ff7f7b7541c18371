package com.qndds.infrastructure;

/** Built-in sequence of Double values, kept as a double[]. */
public class DoubleSeq extends PrimitiveSeq<Double> {
    public DoubleSeq() {
        super(new double[0]);
    }

    Double box(int index) {
        return ((double[]) values)[index];
    }

    void unbox(int index, Double value) {
        ((double[]) values)[index] = value;
    }
}
