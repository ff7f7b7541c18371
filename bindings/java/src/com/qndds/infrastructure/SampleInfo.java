package com.qndds.infrastructure;

/** What comes with a sample that was read or taken. */
public class SampleInfo {
    public int sample_state;
    public int view_state;
    public int instance_state;
    public Time_t source_timestamp = new Time_t();
    public InstanceHandle_t instance_handle = new InstanceHandle_t();
    public InstanceHandle_t publication_handle = new InstanceHandle_t();
    public boolean valid_data;

    public SampleInfo copy(SampleInfo src) {
        sample_state = src.sample_state;
        view_state = src.view_state;
        instance_state = src.instance_state;
        source_timestamp.sec = src.source_timestamp.sec;
        source_timestamp.nanosec = src.source_timestamp.nanosec;
        System.arraycopy(src.instance_handle.value, 0, instance_handle.value, 0, 16);
        instance_handle.valid = src.instance_handle.valid;
        System.arraycopy(src.publication_handle.value, 0, publication_handle.value, 0, 16);
        publication_handle.valid = src.publication_handle.valid;
        valid_data = src.valid_data;
        return this;
    }
}
