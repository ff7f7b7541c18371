package com.qndds.infrastructure;

/** A return code: one object per value, so == and != compare codes. */
public final class ReturnCode_t {
    private final int value;
    private final String name;

    private ReturnCode_t(int value, String name) {
        this.value = value;
        this.name = name;
    }

    public static final ReturnCode_t RETCODE_OK = new ReturnCode_t(0, "RETCODE_OK");
    public static final ReturnCode_t RETCODE_ERROR = new ReturnCode_t(1, "RETCODE_ERROR");
    public static final ReturnCode_t RETCODE_UNSUPPORTED = new ReturnCode_t(2, "RETCODE_UNSUPPORTED");
    public static final ReturnCode_t RETCODE_BAD_PARAMETER = new ReturnCode_t(3, "RETCODE_BAD_PARAMETER");
    public static final ReturnCode_t RETCODE_PRECONDITION_NOT_MET = new ReturnCode_t(4, "RETCODE_PRECONDITION_NOT_MET");
    public static final ReturnCode_t RETCODE_OUT_OF_RESOURCES = new ReturnCode_t(5, "RETCODE_OUT_OF_RESOURCES");
    public static final ReturnCode_t RETCODE_NOT_ENABLED = new ReturnCode_t(6, "RETCODE_NOT_ENABLED");
    public static final ReturnCode_t RETCODE_IMMUTABLE_POLICY = new ReturnCode_t(7, "RETCODE_IMMUTABLE_POLICY");
    public static final ReturnCode_t RETCODE_INCONSISTENT = new ReturnCode_t(8, "RETCODE_INCONSISTENT");
    public static final ReturnCode_t RETCODE_ALREADY_DELETED = new ReturnCode_t(9, "RETCODE_ALREADY_DELETED");
    public static final ReturnCode_t RETCODE_TIMEOUT = new ReturnCode_t(10, "RETCODE_TIMEOUT");
    public static final ReturnCode_t RETCODE_NO_DATA = new ReturnCode_t(11, "RETCODE_NO_DATA");
    public static final ReturnCode_t RETCODE_ILLEGAL_OPERATION = new ReturnCode_t(12, "RETCODE_ILLEGAL_OPERATION");
    public static final ReturnCode_t RETCODE_NOT_ALLOWED_BY_SEC = new ReturnCode_t(13, "RETCODE_NOT_ALLOWED_BY_SEC");

    private static final ReturnCode_t[] ALL = {
        RETCODE_OK, RETCODE_ERROR, RETCODE_UNSUPPORTED, RETCODE_BAD_PARAMETER, RETCODE_PRECONDITION_NOT_MET,
        RETCODE_OUT_OF_RESOURCES, RETCODE_NOT_ENABLED, RETCODE_IMMUTABLE_POLICY, RETCODE_INCONSISTENT,
        RETCODE_ALREADY_DELETED, RETCODE_TIMEOUT, RETCODE_NO_DATA, RETCODE_ILLEGAL_OPERATION,
        RETCODE_NOT_ALLOWED_BY_SEC,
    };

    /** The object of a library return code; RETCODE_ERROR for a value it does not know. */
    public static ReturnCode_t from_int(int value) {
        return value >= 0 && value < ALL.length ? ALL[value] : RETCODE_ERROR;
    }

    public int value() {
        return value;
    }

    @Override
    public String toString() {
        return name;
    }
}
