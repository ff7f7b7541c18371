package com.qndds.infrastructure;

/**
 * The state behind a stream handle: a Java byte buffer, the position, and the
 * alignment origin, which the parameter headers move as the core's stream does.
 * Handles index a table, so no call leaves Java while a sample is coded.
 */
final class CDRStream {
    byte[] buf;
    int start;      // first byte of the stream in buf
    int pos;        // next byte to write or read, absolute in buf
    int limit;      // end of the bytes a reader may read or a writer may fill
    int origin;     // absolute position that alignment counts from
    boolean little;
    boolean failed; // sticky: a failed read makes every later one fail
    final boolean growable;
    // The last parameter header read.
    int headerId;
    int headerLength;
    boolean headerMustUnderstand;
    private final int[] saved = new int[16];
    private int savedCount;

    CDRStream(byte[] buf, int start, int limit, boolean little, boolean growable) {
        this.buf = buf;
        this.start = start;
        this.pos = start;
        this.limit = limit;
        this.origin = start;
        this.little = little;
        this.growable = growable;
    }

    // Read without a lock by every coding thread: volatile, and replaced whole when it grows.
    private static volatile CDRStream[] table = new CDRStream[16];
    private static int nextGeneration = 0;
    private long handle;

    static synchronized long register(CDRStream s) {
        CDRStream[] t = table;
        int slot = 1;
        while (slot < t.length && t[slot] != null) {
            ++slot;
        }
        if (slot == t.length) {
            t = java.util.Arrays.copyOf(t, t.length * 2);
        }
        // A released handle never names a later stream: each carries a generation of its own.
        nextGeneration = nextGeneration == Integer.MAX_VALUE ? 1 : nextGeneration + 1;
        s.handle = ((long) nextGeneration << 32) | slot;
        t[slot] = s;
        table = t;
        return s.handle;
    }

    static synchronized void release(long handle) {
        CDRStream[] t = table;
        int slot = (int) handle;
        if (slot > 0 && slot < t.length && t[slot] != null && t[slot].handle == handle) {
            t[slot] = null;
        }
    }

    /** The stream of a handle, or null for 0 and for handles released or never made. */
    static CDRStream of(long handle) {
        CDRStream[] t = table;
        int slot = (int) handle;
        if (slot <= 0 || slot >= t.length) {
            return null;
        }
        CDRStream s = t[slot];
        return s != null && s.handle == handle ? s : null;
    }

    int pad(int size) {
        return (origin - pos) & (size - 1);
    }

    int remaining() {
        return limit - pos;
    }

    // ------------------------------------------------------------ writing

    boolean room(int n) {
        if ((long) limit - pos >= n) {
            return true;
        }
        if (!growable || (long) pos + n > Integer.MAX_VALUE - 16) {
            return false;
        }
        int want = Math.max(buf.length * 2, pos + n);
        buf = java.util.Arrays.copyOf(buf, want);
        limit = want;
        return true;
    }

    /** Pads to the value's size and stores size bytes of v in the stream's order. */
    boolean put(long v, int size) {
        int p = pad(size);
        if (!room(p + size)) {
            return false;
        }
        for (int k = 0; k < p; ++k) {
            buf[pos++] = 0;
        }
        store(pos, v, size);
        pos += size;
        return true;
    }

    void store(int at, long v, int size) {
        if (little) {
            for (int k = 0; k < size; ++k) {
                buf[at + k] = (byte) (v >>> (8 * k));
            }
        } else {
            for (int k = 0; k < size; ++k) {
                buf[at + k] = (byte) (v >>> (8 * (size - 1 - k)));
            }
        }
    }

    /** True when a is the primitive array a kind of CDRSerializer.put_elements names. */
    static boolean holds(Object a, char kind) {
        switch (kind) {
        case 'b': return a instanceof byte[];
        case 'z': return a instanceof boolean[];
        case 's': return a instanceof short[];
        case 'i': return a instanceof int[];
        case 'l': return a instanceof long[];
        case 'f': return a instanceof float[];
        case 'd': return a instanceof double[];
        default: return false;
        }
    }

    /**
     * Writes the first count values of a primitive array: padded once to the
     * element size, then packed, after one check of the room for them all.
     */
    boolean putArray(Object a, int count) {
        int size = arrayElementSize(a);
        int p = pad(size);
        long need = (long) p + (long) count * size;
        if (size == 0 || need > Integer.MAX_VALUE || !room((int) need)) {
            return false;
        }
        byte[] b = buf;
        int at = pos;
        for (int k = 0; k < p; ++k) {
            b[at++] = 0;
        }
        if (a instanceof byte[]) {
            System.arraycopy(a, 0, b, at, count);
        } else if (a instanceof boolean[]) {
            boolean[] v = (boolean[]) a;
            for (int i = 0; i < count; ++i) {
                b[at + i] = (byte) (v[i] ? 1 : 0);
            }
        } else if (a instanceof short[]) {
            short[] v = (short[]) a;
            for (int i = 0; i < count; ++i) {
                store(at + 2 * i, v[i], 2);
            }
        } else if (a instanceof int[]) {
            int[] v = (int[]) a;
            for (int i = 0; i < count; ++i) {
                store(at + 4 * i, v[i], 4);
            }
        } else if (a instanceof long[]) {
            long[] v = (long[]) a;
            for (int i = 0; i < count; ++i) {
                store(at + 8 * i, v[i], 8);
            }
        } else if (a instanceof float[]) {
            float[] v = (float[]) a;
            for (int i = 0; i < count; ++i) {
                store(at + 4 * i, Float.floatToRawIntBits(v[i]), 4);
            }
        } else {
            double[] v = (double[]) a;
            for (int i = 0; i < count; ++i) {
                store(at + 8 * i, Double.doubleToRawLongBits(v[i]), 8);
            }
        }
        pos = at + count * size;
        return true;
    }

    static int arrayElementSize(Object a) {
        if (a instanceof byte[] || a instanceof boolean[]) {
            return 1;
        }
        if (a instanceof short[]) {
            return 2;
        }
        if (a instanceof int[] || a instanceof float[]) {
            return 4;
        }
        return a instanceof long[] || a instanceof double[] ? 8 : 0;
    }

    // ------------------------------------------------------------ reading

    /** Reads an aligned value; 0 and a failed stream when the bytes are not there. */
    long get(int size) {
        int p = pad(size);
        if (failed || (long) limit - pos < (long) p + size) {
            failed = true;
            return 0;
        }
        pos += p;
        long v = load(pos, size);
        pos += size;
        return v;
    }

    /** size bytes at at in the stream's order, not sign-extended. */
    long load(int at, int size) {
        long v = 0;
        if (little) {
            for (int k = size - 1; k >= 0; --k) {
                v = (v << 8) | (buf[at + k] & 0xFF);
            }
        } else {
            for (int k = 0; k < size; ++k) {
                v = (v << 8) | (buf[at + k] & 0xFF);
            }
        }
        return v;
    }

    /**
     * Fills the first count values of a primitive array: padded once to the
     * element size, then packed; false and a failed stream when the bytes
     * for them all are not there.
     */
    boolean getArray(Object a, int count) {
        int size = arrayElementSize(a);
        int p = size == 0 ? 0 : pad(size);
        if (failed || size == 0 || (long) limit - pos < (long) p + (long) count * size) {
            failed = true;
            return false;
        }
        byte[] b = buf;
        int at = pos + p;
        if (a instanceof byte[]) {
            System.arraycopy(b, at, a, 0, count);
        } else if (a instanceof boolean[]) {
            boolean[] v = (boolean[]) a;
            for (int i = 0; i < count; ++i) {
                v[i] = b[at + i] != 0;
            }
        } else if (a instanceof short[]) {
            short[] v = (short[]) a;
            for (int i = 0; i < count; ++i) {
                v[i] = (short) load(at + 2 * i, 2);
            }
        } else if (a instanceof int[]) {
            int[] v = (int[]) a;
            for (int i = 0; i < count; ++i) {
                v[i] = (int) load(at + 4 * i, 4);
            }
        } else if (a instanceof long[]) {
            long[] v = (long[]) a;
            for (int i = 0; i < count; ++i) {
                v[i] = load(at + 8 * i, 8);
            }
        } else if (a instanceof float[]) {
            float[] v = (float[]) a;
            for (int i = 0; i < count; ++i) {
                v[i] = Float.intBitsToFloat((int) load(at + 4 * i, 4));
            }
        } else {
            double[] v = (double[]) a;
            for (int i = 0; i < count; ++i) {
                v[i] = Double.longBitsToDouble(load(at + 8 * i, 8));
            }
        }
        pos = at + count * size;
        return true;
    }

    void push() {
        if (savedCount + 2 > saved.length) {
            failed = true;
            return;
        }
        saved[savedCount++] = pos;
        saved[savedCount++] = origin;
    }

    void pop() {
        if (savedCount < 2) {
            failed = true;
            return;
        }
        --savedCount;
        pos = saved[--savedCount];
        // The core starts counting alignment afresh at the restored position.
        origin = pos;
    }
}
