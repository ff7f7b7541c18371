package com.qndds.infrastructure;

public class LivelinessChangedStatus {
    public int alive_count;
    public int not_alive_count;
    public int alive_count_change;
    public int not_alive_count_change;
    public InstanceHandle_t last_publication_handle = new InstanceHandle_t();
}
