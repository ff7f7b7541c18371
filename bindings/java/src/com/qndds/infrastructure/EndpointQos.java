package com.qndds.infrastructure;

/**
 * The policies of a writer or reader QoS that the binding carries across:
 * reliability, history and durability. What the binding does not carry keeps
 * the library's default.
 */
public class EndpointQos {
    public static class ReliabilityQosPolicy {
        public int kind = ReliabilityQosPolicyKind.RELIABLE_RELIABILITY_QOS;
        public Duration_t max_blocking_time = new Duration_t(0, 100000000);
    }

    public static class HistoryQosPolicy {
        public int kind = HistoryQosPolicyKind.KEEP_LAST_HISTORY_QOS;
        public int depth = 1;
    }

    public static class DurabilityQosPolicy {
        public int kind = DurabilityQosPolicyKind.VOLATILE_DURABILITY_QOS;
    }

    public final ReliabilityQosPolicy reliability = new ReliabilityQosPolicy();
    public final HistoryQosPolicy history = new HistoryQosPolicy();
    public final DurabilityQosPolicy durability = new DurabilityQosPolicy();

    /** The policies as the native side reads them. */
    public int[] to_native() {
        return new int[] {reliability.kind, reliability.max_blocking_time.sec, reliability.max_blocking_time.nanosec,
                          history.kind, history.depth, durability.kind};
    }

    public void from_native(int[] v) {
        reliability.kind = v[0];
        reliability.max_blocking_time.sec = v[1];
        reliability.max_blocking_time.nanosec = v[2];
        history.kind = v[3];
        history.depth = v[4];
        durability.kind = v[5];
    }
}
