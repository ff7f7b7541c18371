package com.qndds.infrastructure;

/** Modifier of a value type. */
public enum TypeCodeModifierKind {
    DDS_VM_NONE, DDS_VM_CUSTOM, DDS_VM_ABSTRACT, DDS_VM_TRUNCATABLE;

    public static TypeCodeModifierKind valueOf(int v) {
        TypeCodeModifierKind[] all = values();
        return v >= 0 && v < all.length ? all[v] : DDS_VM_NONE;
    }
}
