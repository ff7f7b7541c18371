package com.qndds.infrastructure;

public class PublicationMatchedStatus {
    public int total_count;
    public int total_count_change;
    public int current_count;
    public int current_count_change;
    public InstanceHandle_t last_subscription_handle = new InstanceHandle_t();
}
