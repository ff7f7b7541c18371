package com.qndds.infrastructure;

/** Status kinds and the masks of listeners, with the library's bit values. */
public final class StatusKind {
    public static final int STATUS_MASK_NONE = 0;
    public static final int STATUS_MASK_ALL = 0xFFFFFFFF;
    public static final int INCONSISTENT_TOPIC_STATUS = 1;
    public static final int OFFERED_DEADLINE_MISSED_STATUS = 2;
    public static final int REQUESTED_DEADLINE_MISSED_STATUS = 4;
    public static final int OFFERED_INCOMPATIBLE_QOS_STATUS = 32;
    public static final int REQUESTED_INCOMPATIBLE_QOS_STATUS = 64;
    public static final int SAMPLE_LOST_STATUS = 128;
    public static final int SAMPLE_REJECTED_STATUS = 256;
    public static final int DATA_ON_READERS_STATUS = 512;
    public static final int DATA_AVAILABLE_STATUS = 1024;
    public static final int LIVELINESS_LOST_STATUS = 2048;
    public static final int LIVELINESS_CHANGED_STATUS = 4096;
    public static final int PUBLICATION_MATCHED_STATUS = 8192;
    public static final int SUBSCRIPTION_MATCHED_STATUS = 16384;

    private StatusKind() {
    }
}
