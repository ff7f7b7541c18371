package com.qndds.infrastructure;

/**
 * A sequence of elements of one type. Every slot holds an element that the
 * sequence owns: storing a value copies it into the slot's own element, so a
 * sequence never shares a mutable element with the caller or another sequence.
 * A maximum above 0 bounds the sequence; 0 means it grows as needed.
 */
public abstract class QNSequence<T> {
    private static final Object[] NONE = new Object[0];
    private Object[] elements = NONE;
    private int length = 0;
    private int maximum = 0;

    /** New elements for the given number of slots. */
    protected abstract Object[] alloc_element(int length);

    /** Copies srcEle into dstEle and returns the element the slot keeps. */
    protected abstract Object copy_from_element(Object dstEle, Object srcEle);

    public abstract void pull_from_nativeI(long nativeSeq);

    public abstract void push_to_nativeI(long nativeSeq);

    public int maximum() {
        return maximum;
    }

    /** Bounds the sequence; false when it already holds more elements or the value is negative. */
    public boolean maximum(int maximum) {
        if (maximum < 0 || (maximum > 0 && maximum < length)) {
            return false;
        }
        this.maximum = maximum;
        return true;
    }

    public int length() {
        return length;
    }

    /** Sets the length; false beyond the maximum of a bounded sequence. */
    public boolean length(int length) {
        if (length < 0 || (maximum > 0 && length > maximum)) {
            return false;
        }
        reserve(length);
        this.length = length;
        return true;
    }

    /** Raises the maximum to max when needed, then sets the length; false when length exceeds max. */
    public boolean ensure_length(int length, int max) {
        if (length < 0 || max < 0 || length > max) {
            return false;
        }
        if (maximum > 0 && max > maximum) {
            maximum = max;
        }
        return length(length);
    }

    public T get_at(int index) {
        checkIndex(index);
        return slot(index);
    }

    /** Copies the value into the slot's own element. */
    public void set_at(int index, T value) {
        checkIndex(index);
        store(index, value);
    }

    /** The slots, the first length() of them in use. */
    public Object[] get_contiguous_buffer() {
        return elements;
    }

    /** Copies every element of src; false, leaving this sequence unchanged, when src does not fit. */
    public boolean copy(QNSequence<T> src) {
        if (src == null || (maximum > 0 && src.length > maximum)) {
            return false;
        }
        if (src == this) {
            return true;
        }
        reserve(src.length);
        copySlots(src, src.length);
        length = src.length;
        return true;
    }

    // The slots as objects. A sequence of a primitive type overrides these four
    // to keep its values in a primitive array (PrimitiveSeq).

    @SuppressWarnings("unchecked")
    T slot(int index) {
        return (T) elements[index];
    }

    void store(int index, T value) {
        elements[index] = copy_from_element(elements[index], value);
    }

    void copySlots(QNSequence<T> src, int count) {
        for (int i = 0; i < count; ++i) {
            elements[i] = copy_from_element(elements[i], src.slot(i));
        }
    }

    /** The primitive array of a sequence of a primitive type, null for one of objects. */
    Object primitives() {
        return null;
    }

    void reserve(int count) {
        if (count <= elements.length) {
            return;
        }
        Object[] fresh = alloc_element(count - elements.length);
        Object[] grown = new Object[count];
        System.arraycopy(elements, 0, grown, 0, elements.length);
        System.arraycopy(fresh, 0, grown, elements.length, fresh.length);
        elements = grown;
    }

    private void checkIndex(int index) {
        if (index < 0 || index >= length) {
            throw new IndexOutOfBoundsException("index " + index + " of length " + length);
        }
    }
}
