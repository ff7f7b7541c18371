package com.qndds.infrastructure;

/** A type code being built: members are added in order, each index once. */
public class TypeCodeImpl extends TypeCode {
    private int add(int index, Member m, TypeCodeKind... kinds) {
        boolean fits = false;
        for (TypeCodeKind k : kinds) {
            fits |= k == kind;
        }
        if (!fits || deleted || index != members.size() || m.name == null || (m.type == null && kind != TypeCodeKind.DDS_TK_ENUM)) {
            return -1;
        }
        for (Member other : members) {
            if (other.name.equals(m.name)) {
                return -2;
            }
        }
        members.add(m);
        return 0;
    }

    public int add_member_to_struct(int index, long id, String name, TypeCodeImpl type, boolean key, boolean shared) {
        return add(index, new Member(name, id, type, key, null, 0), TypeCodeKind.DDS_TK_STRUCT);
    }

    public int add_member_to_value_type(int index, long id, String name, TypeCodeImpl type, boolean key,
            boolean shared) {
        return add(index, new Member(name, id, type, key, null, 0), TypeCodeKind.DDS_TK_VALUETYPE);
    }

    public int add_member_to_union(int index, String name, int labelCount, int[] labels, TypeCodeImpl type) {
        if (labels == null || labelCount < 0 || labelCount > labels.length) {
            return -1;
        }
        // Two cases under one label would make the union ambiguous.
        for (Member other : members) {
            for (int a : other.labels) {
                for (int i = 0; i < labelCount; ++i) {
                    if (labels[i] == a) {
                        return -3;
                    }
                }
            }
        }
        return add(index, new Member(name, index + 1, type, false, java.util.Arrays.copyOf(labels, labelCount), 0),
                TypeCodeKind.DDS_TK_UNION);
    }

    public int add_member_to_enum(int index, String name, long value) {
        return add(index, new Member(name, index, null, false, null, value), TypeCodeKind.DDS_TK_ENUM);
    }
}
