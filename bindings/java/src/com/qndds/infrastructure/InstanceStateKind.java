package com.qndds.infrastructure;

public final class InstanceStateKind {
    public static final int ALIVE_INSTANCE_STATE = 1;
    public static final int NOT_ALIVE_DISPOSED_INSTANCE_STATE = 2;
    public static final int NOT_ALIVE_NO_WRITERS_INSTANCE_STATE = 4;
    public static final int NOT_ALIVE_INSTANCE_STATE = 6;
    public static final int ANY_INSTANCE_STATE = 0xFFFFFFFF;

    private InstanceStateKind() {
    }
}
