package com.qndds.infrastructure;

public class RequestedIncompatibleQosStatus {
    public int total_count;
    public int total_count_change;
    public int last_policy_id;
}
