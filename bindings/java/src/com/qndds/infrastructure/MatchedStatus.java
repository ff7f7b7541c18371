package com.qndds.infrastructure;

/** The counts of a writer's or reader's matched status. */
public class MatchedStatus {
    public int total_count;
    public int total_count_change;
    public int current_count;
    public int current_count_change;

    /** Fills the counts from what the native side wrote: total, its change, current, its change. */
    public void from_native(int[] v) {
        total_count = v[0];
        total_count_change = v[1];
        current_count = v[2];
        current_count_change = v[3];
    }
}
