package com.qndds.infrastructure;

public class SubscriptionMatchedStatus {
    public int total_count;
    public int total_count_change;
    public int current_count;
    public int current_count_change;
    public InstanceHandle_t last_publication_handle = new InstanceHandle_t();
}
