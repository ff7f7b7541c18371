package com.qndds.infrastructure;

/**
 * Makes type codes. Primitive codes are shared and never deleted; every other
 * code is deleted once by whoever created it (a member's code is kept by the
 * type that holds it, so deleting it only marks the creator's reference gone).
 */
public final class TypeCodeFactory {
    private static final TypeCodeFactory INSTANCE = new TypeCodeFactory();
    private final TypeCodeImpl[] primitives = new TypeCodeImpl[TypeCodeKind.values().length];

    private TypeCodeFactory() {
        for (TypeCodeKind k : TypeCodeKind.values()) {
            TypeCodeImpl tc = new TypeCodeImpl();
            tc.kind = k;
            primitives[k.ordinal()] = tc;
        }
    }

    public static TypeCodeFactory get_instance() {
        return INSTANCE;
    }

    private static TypeCodeImpl make(TypeCodeKind kind, String name) {
        TypeCodeImpl tc = new TypeCodeImpl();
        tc.kind = kind;
        tc.name = name == null ? "" : name;
        return tc;
    }

    public TypeCodeImpl create_struct_TC(String name) {
        return name == null ? null : make(TypeCodeKind.DDS_TK_STRUCT, name);
    }

    public TypeCodeImpl create_valueType_TC(String name, TypeCodeModifierKind modifier, TypeCodeImpl base) {
        if (name == null || base == null) {
            return null;
        }
        TypeCodeImpl tc = make(TypeCodeKind.DDS_TK_VALUETYPE, name);
        tc.base = base;
        return tc;
    }

    public TypeCodeImpl create_union_TC(String name, TypeCodeImpl discriminator, int defaultIndex) {
        if (name == null || discriminator == null) {
            return null;
        }
        TypeCodeImpl tc = make(TypeCodeKind.DDS_TK_UNION, name);
        tc.element = discriminator;
        tc.defaultIndex = defaultIndex;
        return tc;
    }

    public TypeCodeImpl create_enum_TC(String name) {
        return name == null ? null : make(TypeCodeKind.DDS_TK_ENUM, name);
    }

    /** An enum whose values take bitBound bits (1 to 32). */
    public TypeCodeImpl create_enum_TC(String name, int bitBound) {
        TypeCodeImpl tc = create_enum_TC(name);
        if (tc == null || bitBound < 1 || bitBound > 32) {
            return null;
        }
        tc.bitBound = bitBound;
        return tc;
    }

    /** A bound of 0xffffffff (-1) means unbounded. */
    public TypeCodeImpl create_string_TC(long bound) {
        TypeCodeImpl tc = make(TypeCodeKind.DDS_TK_STRING, "");
        tc.bound = bound;
        return tc;
    }

    public TypeCodeImpl create_sequence_TC(long bound, TypeCodeImpl element) {
        if (element == null) {
            return null;
        }
        TypeCodeImpl tc = make(TypeCodeKind.DDS_TK_SEQUENCE, "");
        tc.bound = bound;
        tc.element = element;
        return tc;
    }

    public TypeCodeImpl create_array_TC(int dimensionCount, int[] dimensions, TypeCodeImpl element) {
        if (element == null || dimensions == null || dimensionCount <= 0 || dimensionCount > dimensions.length) {
            return null;
        }
        TypeCodeImpl tc = make(TypeCodeKind.DDS_TK_ARRAY, "");
        tc.dimensions = java.util.Arrays.copyOf(dimensions, dimensionCount);
        tc.element = element;
        return tc;
    }

    public TypeCodeImpl get_primitive_TC(TypeCodeKind kind) {
        return kind == null ? null : primitives[kind.ordinal()];
    }

    /** Marks a code deleted; shared primitive codes stay. */
    public void delete_TC(TypeCodeImpl tc) {
        if (tc != null && tc != primitives[tc.kind.ordinal()]) {
            tc.deleted = true;
        }
    }
}
