package com.qndds.infrastructure;

/** Built-in sequence of Byte values, kept as a byte[]. */
public class ByteSeq extends PrimitiveSeq<Byte> {
    public ByteSeq() {
        super(new byte[0]);
    }

    Byte box(int index) {
        return ((byte[]) values)[index];
    }

    void unbox(int index, Byte value) {
        ((byte[]) values)[index] = value;
    }
}
