package com.qndds.infrastructure;

import java.lang.reflect.Array;

/**
 * A sequence of a primitive type whose values live unboxed in one primitive
 * array (byte[], int[], ...), so the codec moves them in bulk and a sample
 * read into it allocates nothing once the array is large enough. Elements
 * are boxed only when the object interface asks for them.
 */
abstract class PrimitiveSeq<T> extends QNSequence<T> {
    Object values; // its length is the capacity

    PrimitiveSeq(Object empty) {
        values = empty;
    }

    abstract T box(int index);

    abstract void unbox(int index, T value);

    @Override
    final T slot(int index) {
        return box(index);
    }

    @Override
    final void store(int index, T value) {
        unbox(index, value);
    }

    @Override
    final void copySlots(QNSequence<T> src, int count) {
        Object from = src.primitives();
        if (from != null && from.getClass() == values.getClass()) {
            System.arraycopy(from, 0, values, 0, count);
            return;
        }
        for (int i = 0; i < count; ++i) {
            unbox(i, src.slot(i));
        }
    }

    @Override
    final Object primitives() {
        return values;
    }

    @Override
    final void reserve(int count) {
        int have = Array.getLength(values);
        if (count <= have) {
            return;
        }
        Object grown = Array.newInstance(values.getClass().getComponentType(), count);
        System.arraycopy(values, 0, grown, 0, have);
        values = grown;
    }

    /** The values boxed, a copy: storing into it does not change the sequence. */
    @Override
    public Object[] get_contiguous_buffer() {
        Object[] result = new Object[length()];
        for (int i = 0; i < result.length; ++i) {
            result[i] = box(i);
        }
        return result;
    }

    protected Object[] alloc_element(int length) {
        return new Object[length];
    }

    protected Object copy_from_element(Object dstEle, Object srcEle) {
        return srcEle;
    }

    public void pull_from_nativeI(long nativeSeq) {
    }

    public void push_to_nativeI(long nativeSeq) {
    }
}
