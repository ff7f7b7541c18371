package com.qndds.infrastructure;

/** Built-in sequence of Byte values. */
public class ByteSeq extends QNSequence<Byte> {
    protected Object[] alloc_element(int length) {
        Object[] result = new Object[length];
        for (int i = 0; i < result.length; ++i) {
            result[i] = Byte.valueOf((byte) 0);
        }
        return result;
    }

    protected Object copy_from_element(Object dstEle, Object srcEle) {
        // Boxed values and strings are immutable: the slot may keep the source.
        return srcEle;
    }

    public void pull_from_nativeI(long nativeSeq) {
    }

    public void push_to_nativeI(long nativeSeq) {
    }
}
