package com.qndds.infrastructure;

import java.util.function.Function;

/**
 * How deep the generated code of this thread is inside samples that hold
 * samples. Following a present @shared member, or entering the elements of a
 * sequence whose element type can hold itself, is one level; the generated
 * code refuses to go more than {@link #LIMIT} levels deep, the same limit the
 * generated code of every other language keeps, so that neither a hostile
 * sample nor a cyclic graph can exhaust the stack.
 */
public final class Nesting {
    public static final int LIMIT = 64;

    private static final ThreadLocal<int[]> LEVEL = ThreadLocal.withInitial(() -> new int[1]);

    private Nesting() {
    }

    /** One level deeper; false, and no level taken, when that would pass the limit. */
    public static boolean enter() {
        int[] level = LEVEL.get();
        if (level[0] >= LIMIT) {
            return false;
        }
        ++level[0];
        return true;
    }

    /** One level deeper, or an IllegalStateException when that would pass the limit. */
    public static void enterChecked() {
        if (!enter()) {
            throw new IllegalStateException("samples nested deeper than " + LIMIT + " levels");
        }
    }

    /** Back up the level that enter took. */
    public static void leave() {
        int[] level = LEVEL.get();
        if (level[0] > 0) {
            --level[0];
        }
    }

    /** `make` applied to `source` one level deeper (a copy of a held sample). */
    public static <S, T> T deeper(S source, Function<S, T> make) {
        enterChecked();
        try {
            return make.apply(source);
        } finally {
            leave();
        }
    }
}
