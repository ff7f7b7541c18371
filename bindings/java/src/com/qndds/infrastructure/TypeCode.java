package com.qndds.infrastructure;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * A description of a type: kind, name, members (struct, value type, union,
 * enum), bound (string, sequence), dimensions (array), element, base,
 * extensibility and a union's default index.
 */
public class TypeCode {
    /** One member of a struct, value type or union, or one enumerator. */
    public static final class Member {
        public final String name;
        public final long id;
        public final TypeCode type;
        public final boolean key;
        public final int[] labels;
        public final long value;

        Member(String name, long id, TypeCode type, boolean key, int[] labels, long value) {
            this.name = name;
            this.id = id;
            this.type = type;
            this.key = key;
            this.labels = labels;
            this.value = value;
        }
    }

    TypeCodeKind kind = TypeCodeKind.DDS_TK_NULL;
    String name = "";
    long bound;
    int[] dimensions = new int[0];
    TypeCode element;
    TypeCode base;
    int extensibility;
    int defaultIndex = -1;
    int bitBound = 32;
    boolean deleted;
    final List<Member> members = new ArrayList<>();

    public TypeCodeKind kind() {
        return kind;
    }

    public String name() {
        return name;
    }

    public long bound() {
        return bound;
    }

    public int[] dimensions() {
        return dimensions.clone();
    }

    public TypeCode element() {
        return element;
    }

    public TypeCode base() {
        return base;
    }

    /** 0 EXTENSIBLE, 1 FINAL, 2 MUTABLE. */
    public int extensibility() {
        return extensibility;
    }

    public void set_extensibility(int extensibility) {
        this.extensibility = extensibility;
    }

    /** Bits of an enum's values. */
    public int bit_bound() {
        return bitBound;
    }

    public int default_index() {
        return defaultIndex;
    }

    public List<Member> members() {
        return Collections.unmodifiableList(members);
    }

    /** The code the core registers; here the object itself. */
    public TypeCode get_impl() {
        return this;
    }
}
