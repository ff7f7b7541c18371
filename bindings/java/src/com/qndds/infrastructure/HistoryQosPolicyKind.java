package com.qndds.infrastructure;

public final class HistoryQosPolicyKind {
    public static final int KEEP_LAST_HISTORY_QOS = 0;
    public static final int KEEP_ALL_HISTORY_QOS = 1;

    private HistoryQosPolicyKind() {
    }
}
