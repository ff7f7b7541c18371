package com.qndds.infrastructure;

public class SampleRejectedStatus {
    public int total_count;
    public int total_count_change;
    public int last_reason;
    public InstanceHandle_t last_instance_handle = new InstanceHandle_t();
}
