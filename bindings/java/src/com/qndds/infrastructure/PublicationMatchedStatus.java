package com.qndds.infrastructure;

public class PublicationMatchedStatus extends MatchedStatus {
    public InstanceHandle_t last_subscription_handle = new InstanceHandle_t();
}
