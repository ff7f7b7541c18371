package com.qndds.infrastructure;

public final class ViewStateKind {
    public static final int NEW_VIEW_STATE = 1;
    public static final int NOT_NEW_VIEW_STATE = 2;
    public static final int ANY_VIEW_STATE = 0xFFFFFFFF;

    private ViewStateKind() {
    }
}
