package com.qndds.infrastructure;

/** A span of time in seconds and nanoseconds. */
public class Duration_t {
    public static final int DURATION_INFINITE_SEC = 0x7FFFFFFF;
    public static final int DURATION_INFINITE_NSEC = 0xFFFFFFFF;

    public int sec;
    public int nanosec;

    public Duration_t() {
    }

    public Duration_t(int sec, int nanosec) {
        this.sec = sec;
        this.nanosec = nanosec;
    }
}
