package com.qndds.infrastructure;

import java.util.Arrays;

/** An instance handle: the 16 bytes of the key hash and whether they are set. */
public class InstanceHandle_t {
    public static final InstanceHandle_t HANDLE_NIL_NATIVE = new InstanceHandle_t();

    public final byte[] value = new byte[16];
    public boolean valid;

    @Override
    public boolean equals(Object other) {
        if (!(other instanceof InstanceHandle_t)) {
            return false;
        }
        InstanceHandle_t o = (InstanceHandle_t) other;
        return valid == o.valid && Arrays.equals(value, o.value);
    }

    @Override
    public int hashCode() {
        return Arrays.hashCode(value) + (valid ? 1 : 0);
    }
}
