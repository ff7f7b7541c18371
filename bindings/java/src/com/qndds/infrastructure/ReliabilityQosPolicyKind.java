package com.qndds.infrastructure;

public final class ReliabilityQosPolicyKind {
    public static final int BEST_EFFORT_RELIABILITY_QOS = 1;
    public static final int RELIABLE_RELIABILITY_QOS = 2;

    private ReliabilityQosPolicyKind() {
    }
}
