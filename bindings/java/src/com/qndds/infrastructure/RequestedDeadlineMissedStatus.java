package com.qndds.infrastructure;

public class RequestedDeadlineMissedStatus {
    public int total_count;
    public int total_count_change;
    public InstanceHandle_t last_instance_handle = new InstanceHandle_t();
}
