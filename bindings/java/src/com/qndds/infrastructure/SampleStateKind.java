package com.qndds.infrastructure;

public final class SampleStateKind {
    public static final int READ_SAMPLE_STATE = 1;
    public static final int NOT_READ_SAMPLE_STATE = 2;
    public static final int ANY_SAMPLE_STATE = 0xFFFFFFFF;

    private SampleStateKind() {
    }
}
