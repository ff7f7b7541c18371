package com.qndds.infrastructure;

public final class DurabilityQosPolicyKind {
    public static final int VOLATILE_DURABILITY_QOS = 0;
    public static final int TRANSIENT_LOCAL_DURABILITY_QOS = 1;
    public static final int TRANSIENT_DURABILITY_QOS = 2;
    public static final int PERSISTENT_DURABILITY_QOS = 3;

    private DurabilityQosPolicyKind() {
    }
}
