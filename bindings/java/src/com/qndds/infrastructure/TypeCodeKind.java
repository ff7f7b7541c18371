package com.qndds.infrastructure;

/** Kinds of type codes, by the core's names and numbers. */
public enum TypeCodeKind {
    DDS_TK_NULL(0), DDS_TK_SHORT(1), DDS_TK_INT(2), DDS_TK_USHORT(3), DDS_TK_UINT(4), DDS_TK_FLOAT(5),
    DDS_TK_DOUBLE(6), DDS_TK_BOOLEAN(7), DDS_TK_CHAR(8), DDS_TK_UCHAR(9), DDS_TK_STRUCT(10), DDS_TK_UNION(11),
    DDS_TK_ENUM(12), DDS_TK_STRING(13), DDS_TK_SEQUENCE(14), DDS_TK_ARRAY(15), DDS_TK_ALIAS(16),
    DDS_TK_LONGLONG(17), DDS_TK_ULONGLONG(18), DDS_TK_VALUETYPE(22), DDS_TK_VOID(23), DDS_TK_UNKNOWN(-1);

    private final int value;

    TypeCodeKind(int value) {
        this.value = value;
    }

    /** The core's number of the kind. */
    public int value() {
        return value;
    }
}
