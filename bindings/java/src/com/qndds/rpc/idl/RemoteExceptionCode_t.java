package com.qndds.rpc.idl;

/** The discriminator values of an operation's result, as the C++ runtime names them. */
public final class RemoteExceptionCode_t {
    public static final int REMOTE_EX_OK = 0;
    public static final int REMOTE_EX_UNSUPPORTED = 1;
    public static final int REMOTE_EX_INVALID_ARGUMENT = 2;
    public static final int REMOTE_EX_OUT_OF_RESOURCES = 3;
    public static final int REMOTE_EX_UNKNOWN_OPERATION = 4;
    public static final int REMOTE_EX_UNKNOWN_EXCEPTION = 5;

    private RemoteExceptionCode_t() {
    }
}
