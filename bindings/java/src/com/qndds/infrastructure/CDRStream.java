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

    boolean putBytes(byte[] src, int off, int n) {
        if (!room(n)) {
            return false;
        }
        System.arraycopy(src, off, buf, pos, n);
        pos += n;
        return true;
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
        long v = 0;
        if (little) {
            for (int k = size - 1; k >= 0; --k) {
                v = (v << 8) | (buf[pos + k] & 0xFF);
            }
        } else {
            for (int k = 0; k < size; ++k) {
                v = (v << 8) | (buf[pos + k] & 0xFF);
            }
        }
        pos += size;
        return v;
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
