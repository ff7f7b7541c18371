package com.qndds.infrastructure;

import java.util.HashSet;
import java.util.Set;

/**
 * A type code as one line of tokens, from which the native side builds the
 * library's type code of a Java type. A struct, union or enum met again
 * inside itself is named by reference ("R name"). Names are the IDL's scoped
 * names, as the C and C++ type codes carry them: "M::T" for the Java "M.T".
 */
public final class TypeCodeText {
    private TypeCodeText() {
    }

    public static String of(TypeCode tc) {
        StringBuilder b = new StringBuilder();
        if (tc == null || !write(b, tc, new HashSet<>())) {
            return null;
        }
        return b.toString();
    }

    private static boolean write(StringBuilder b, TypeCode tc, Set<String> open) {
        if (tc == null) {
            return false;
        }
        switch (tc.kind()) {
        case DDS_TK_STRING:
            b.append("T ").append(tc.bound()).append(' ');
            return true;
        case DDS_TK_SEQUENCE:
            b.append("Q ").append(tc.bound()).append(' ');
            return write(b, tc.element(), open);
        case DDS_TK_ARRAY:
            b.append("A ").append(tc.dimensions().length).append(' ');
            for (int d : tc.dimensions()) {
                b.append(d).append(' ');
            }
            return write(b, tc.element(), open);
        case DDS_TK_ALIAS:
            return write(b, tc.element(), open);
        case DDS_TK_STRUCT:
        case DDS_TK_VALUETYPE:
        case DDS_TK_UNION:
        case DDS_TK_ENUM:
            break;
        case DDS_TK_NULL:
        case DDS_TK_VOID:
        case DDS_TK_UNKNOWN:
            return false;
        default:
            b.append("P ").append(tc.kind().value()).append(' ');
            return true;
        }
        String name = tc.name().replace(".", "::");
        if (!open.add(name)) {
            b.append("R ").append(name).append(' ');
            return true;
        }
        switch (tc.kind()) {
        case DDS_TK_ENUM:
            b.append("E ").append(name).append(' ').append(tc.bit_bound()).append(' ').append(tc.members().size())
                    .append(' ');
            for (TypeCode.Member m : tc.members()) {
                b.append(m.name).append(' ').append(m.value).append(' ');
            }
            return true;
        case DDS_TK_UNION:
            b.append("U ").append(name).append(' ').append(tc.default_index()).append(' ');
            if (!write(b, tc.element(), open)) {
                return false;
            }
            b.append(tc.members().size()).append(' ');
            for (TypeCode.Member m : tc.members()) {
                b.append(m.name).append(' ').append(m.labels.length).append(' ');
                for (int l : m.labels) {
                    b.append(l).append(' ');
                }
                if (!write(b, m.type, open)) {
                    return false;
                }
            }
            return true;
        default:
            b.append("S ").append(name).append(' ').append(tc.extensibility()).append(' ');
            if (tc.base() != null) {
                b.append("1 ");
                if (!write(b, tc.base(), open)) {
                    return false;
                }
            } else {
                b.append("0 ");
            }
            b.append(tc.members().size()).append(' ');
            for (TypeCode.Member m : tc.members()) {
                b.append(m.id).append(' ').append(m.key ? 1 : 0).append(' ').append(m.name).append(' ');
                if (!write(b, m.type, open)) {
                    return false;
                }
            }
            return true;
        }
    }
}
