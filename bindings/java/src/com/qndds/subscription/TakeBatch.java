package com.qndds.subscription;

/**
 * What one native take fills in: the samples' bytes one after another, and
 * per sample its offset, length, flags and states. Kept by the reader and
 * grown by the native side only when too small.
 */
final class TakeBatch {
    static final int FLAG_LITTLE = 1;
    static final int FLAG_VALID = 2;
    static final int FLAG_INSTANCE_VALID = 4;
    static final int FLAG_PUBLICATION_VALID = 8;
    static final int INTS = 8; // offset, length, flags, sample, view, instance state, seconds, nanoseconds

    byte[] bytes = new byte[4096];
    int[] meta = new int[INTS * 64];
    byte[] handles = new byte[32 * 64]; // instance and publication handle of each sample
    int count;
}
