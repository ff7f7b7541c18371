package com.qndds.infrastructure;

public class SubscriptionMatchedStatus extends MatchedStatus {
    public InstanceHandle_t last_publication_handle = new InstanceHandle_t();
}
