package com.qndds.infrastructure;

public class SampleLostStatus {
    public int total_count;
    public int total_count_change;
}
