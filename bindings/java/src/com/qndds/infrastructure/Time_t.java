package com.qndds.infrastructure;

/** A point in time in seconds and nanoseconds since the epoch. */
public class Time_t {
    public int sec;
    public int nanosec;
}
