import com.qndds.infrastructure.LongSeq;
import com.qndds.infrastructure.QNSequence;
import java.lang.reflect.Constructor;
import java.lang.reflect.Field;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.IdentityHashMap;
import java.util.List;
import java.util.Map;

/**
 * Fills a sample of every generated struct and union class, copies it through
 * the copy constructor and through copy(Object), and checks field by field that
 * each copy equals the source and shares no mutable object with it. The
 * arguments are the generated .java files; their classes are on the class path.
 */
@SuppressWarnings({"unchecked", "rawtypes"})
public class CopyCheck {
    private static int failures = 0;
    private static int counter = 1;
    private static final Map<Object, Integer> constants = new IdentityHashMap<>();

    private static void fail(String what) {
        System.out.println("FAIL " + what);
        ++failures;
    }

    private static boolean isEnum(Class<?> c) {
        try {
            return c.getMethod("ordinal").getReturnType() == int.class;
        } catch (NoSuchMethodException e) {
            return false;
        }
    }

    private static boolean isSequence(Class<?> c) {
        return QNSequence.class.isAssignableFrom(c);
    }

    private static boolean isData(Class<?> c) {
        if (isSequence(c) || isEnum(c)) {
            return false;
        }
        try {
            c.getMethod("copy", Object.class);
            return true;
        } catch (NoSuchMethodException e) {
            return false;
        }
    }

    private static int ordinalOf(Object e) throws Exception {
        return (Integer) e.getClass().getMethod("ordinal").invoke(e);
    }

    /** The enumerators of an enum class (those of its base for a typedef of one). */
    private static List<Object> enumerators(Class<?> c) throws Exception {
        List<Object> out = new ArrayList<>();
        for (Field f : c.getFields()) {
            int m = f.getModifiers();
            if (Modifier.isStatic(m) && Modifier.isFinal(m) && f.getType().isAssignableFrom(c)) {
                Object v = f.get(null);
                out.add(v);
                constants.putIfAbsent(v, ordinalOf(v));
            }
        }
        return out;
    }

    private static Object primitive(Class<?> t) {
        int v = counter++;
        if (t == byte.class || t == Byte.class) return (byte) (v % 100 + 1);
        if (t == short.class || t == Short.class) return (short) (v + 1000);
        if (t == int.class || t == Integer.class) return v + 100000;
        if (t == long.class || t == Long.class) return v + 10000000000L;
        if (t == float.class || t == Float.class) return v + 0.5f;
        if (t == double.class || t == Double.class) return v + 0.25;
        if (t == boolean.class || t == Boolean.class) return (v % 2) == 0;
        if (t == String.class) return "s" + v;
        throw new IllegalArgumentException("no value for " + t);
    }

    private static boolean isValue(Class<?> t) {
        return t.isPrimitive() || t == String.class || Number.class.isAssignableFrom(t) || t == Boolean.class;
    }

    private static void fillEnum(Object e) throws Exception {
        List<Object> all = enumerators(e.getClass());
        int current = ordinalOf(e);
        int chosen = current;
        for (Object k : all) {
            if (ordinalOf(k) != current) chosen = ordinalOf(k);
        }
        e.getClass().getMethod("ordinal", int.class).invoke(e, chosen);
    }

    /** Fills an element in place, or returns a new value for a value slot. */
    private static Object fillValue(Object v, Class<?> t, int depth) throws Exception {
        if (isValue(t) || (v != null && isValue(v.getClass()))) {
            return primitive(v != null ? v.getClass() : t);
        }
        if (v == null) {
            // A shared member starts as null: fill one level of it.
            if (depth >= 2 || !isData(t)) return null;
            v = t.getConstructor().newInstance();
        }
        if (isEnum(v.getClass())) fillEnum(v);
        else if (isSequence(v.getClass())) fillSequence((QNSequence) v, depth);
        else fill(v, depth + 1);
        return v;
    }

    private static void fillSequence(QNSequence s, int depth) throws Exception {
        int max = s.maximum();
        int n = max > 0 ? Math.min(2, max) : 2;
        if (!s.ensure_length(n, Math.max(n, max))) fail("ensure_length of " + s.getClass().getName());
        for (int i = 0; i < s.length(); ++i) {
            Object el = s.get_at(i);
            Object filled = fillValue(el, el.getClass(), depth);
            if (filled != el) s.set_at(i, filled);
        }
    }

    private static void fill(Object o, int depth) throws Exception {
        for (Field f : o.getClass().getFields()) {
            if (Modifier.isStatic(f.getModifiers())) continue;
            Class<?> t = f.getType();
            Object v = f.get(o);
            if (t.isArray()) {
                Class<?> ct = t.getComponentType();
                for (int i = 0; i < java.lang.reflect.Array.getLength(v); ++i) {
                    Object el = java.lang.reflect.Array.get(v, i);
                    java.lang.reflect.Array.set(v, i, fillValue(el, ct, depth));
                }
            } else {
                Object nv = fillValue(v, t, depth);
                if (nv != v) f.set(o, nv);
            }
        }
    }

    private static void same(Object a, Object b, String path) throws Exception {
        if (a == null || b == null) {
            if (a != b) fail(path + ": one side is null");
            return;
        }
        Class<?> t = a.getClass();
        if (t != b.getClass()) {
            fail(path + ": class " + t.getName() + " against " + b.getClass().getName());
            return;
        }
        if (isValue(t)) {
            if (!a.equals(b)) fail(path + ": " + a + " against " + b);
            return;
        }
        if (a == b) {
            fail(path + ": the copy shares the source's " + t.getName());
            return;
        }
        if (t.isArray()) {
            int n = java.lang.reflect.Array.getLength(a);
            if (n != java.lang.reflect.Array.getLength(b)) fail(path + ": array length");
            for (int i = 0; i < n; ++i) {
                same(java.lang.reflect.Array.get(a, i), java.lang.reflect.Array.get(b, i), path + "[" + i + "]");
            }
        } else if (isEnum(t)) {
            if (constants.containsKey(b)) fail(path + ": the copy holds an enumerator constant");
            if (ordinalOf(a) != ordinalOf(b)) fail(path + ": ordinal " + ordinalOf(a) + " against " + ordinalOf(b));
        } else if (isSequence(t)) {
            QNSequence x = (QNSequence) a, y = (QNSequence) b;
            if (x.length() != y.length()) fail(path + ": length " + x.length() + " against " + y.length());
            if (x.maximum() != y.maximum()) fail(path + ": maximum " + x.maximum() + " against " + y.maximum());
            for (int i = 0; i < Math.min(x.length(), y.length()); ++i) {
                same(x.get_at(i), y.get_at(i), path + ".get_at(" + i + ")");
            }
        } else {
            for (Field f : t.getFields()) {
                if (!Modifier.isStatic(f.getModifiers())) same(f.get(a), f.get(b), path + "." + f.getName());
            }
        }
    }

    /** Puts an enumerator constant into every enum field and enum array element of o. */
    private static void assignConstants(Object o) throws Exception {
        for (Field f : o.getClass().getFields()) {
            if (Modifier.isStatic(f.getModifiers())) continue;
            Class<?> t = f.getType();
            if (t.isArray() && isEnum(t.getComponentType()) && enumerators(t.getComponentType()).size() > 0) {
                Object v = f.get(o);
                for (int i = 0; i < java.lang.reflect.Array.getLength(v); ++i) {
                    java.lang.reflect.Array.set(v, i, enumerators(t.getComponentType()).get(0));
                }
            } else if (isEnum(t) && !enumerators(t).isEmpty() && t.isInstance(enumerators(t).get(0))) {
                f.set(o, enumerators(t).get(0));
            }
        }
    }

    private static void checkConstants() throws Exception {
        for (Map.Entry<Object, Integer> e : constants.entrySet()) {
            if (ordinalOf(e.getKey()) != e.getValue()) fail("an enumerator constant of " + e.getKey().getClass().getName() + " changed");
        }
    }

    private static void checkData(Class<?> c) throws Exception {
        Object src = c.getConstructor().newInstance();
        fill(src, 0);
        Object byCopy = c.getConstructor().newInstance();
        Object result = c.getMethod("copy", Object.class).invoke(byCopy, src);
        if (result != byCopy) fail(c.getName() + ": copy does not return the target");
        same(src, byCopy, c.getName() + " copy");
        Constructor<?> copyConstructor = null;
        try {
            copyConstructor = c.getConstructor(c);
        } catch (NoSuchMethodException e) {
            // Typedef classes inherit copy(Object) only.
        }
        if (copyConstructor != null) {
            Object byConstructor = copyConstructor.newInstance(src);
            same(src, byConstructor, c.getName() + " copy constructor");
            // Writing every field of one copy changes neither the source nor the other copy.
            fill(byConstructor, 0);
            same(src, byCopy, c.getName() + " after writing the other copy");
        }
        // Copying into a sample whose enum fields hold the constants leaves the constants alone.
        Object target = c.getConstructor().newInstance();
        assignConstants(target);
        c.getMethod("copy", Object.class).invoke(target, src);
        same(src, target, c.getName() + " copy over constants");
        checkConstants();
    }

    private static void checkEnum(Class<?> c) throws Exception {
        Method valueOf = c.getMethod("valueOf", int.class);
        int unused = 1;
        List<Object> all = enumerators(c);
        for (Object k : all) {
            if (valueOf.invoke(null, ordinalOf(k)) != k) fail(c.getName() + ".valueOf(" + ordinalOf(k) + ")");
        }
        boolean taken = true;
        while (taken) {
            taken = false;
            for (Object k : all) {
                if (ordinalOf(k) == unused) {
                    taken = true;
                    ++unused;
                }
            }
        }
        for (int probe : new int[] {unused, 3, -1}) {
            boolean isOrdinal = false;
            for (Object k : all) {
                if (ordinalOf(k) == probe) isOrdinal = true;
            }
            if (!isOrdinal && valueOf.invoke(null, probe) != null) fail(c.getName() + ".valueOf(" + probe + ") is not null");
        }
    }

    private static void checkBinding() {
        LongSeq bounded = new LongSeq();
        bounded.maximum(1);
        LongSeq two = new LongSeq();
        two.ensure_length(2, 2);
        two.set_at(1, 7);
        if (bounded.copy(two)) fail("a bounded sequence took a longer source");
        if (bounded.length() != 0) fail("a refused copy changed the target");
        LongSeq free = new LongSeq();
        if (!free.copy(two) || free.length() != 2 || free.get_at(1) != 7) fail("an unbounded sequence copy");
    }

    public static void main(String[] args) throws Exception {
        checkBinding();
        int data = 0;
        int enums = 0;
        for (String file : args) {
            Path p = Paths.get(file);
            String text = new String(Files.readAllBytes(p), StandardCharsets.ISO_8859_1);
            String pkg = "";
            if (text.startsWith("package ")) pkg = text.substring(8, text.indexOf(';')) + ".";
            String simple = p.getFileName().toString().replaceAll("\\.java$", "");
            Class<?> c = Class.forName(pkg + simple);
            if (isEnum(c) && c.getSuperclass() == Object.class) {
                checkEnum(c);
                ++enums;
            } else if (isData(c) && !c.getSimpleName().endsWith("DataWriter") && !c.getSimpleName().endsWith("DataReader")) {
                checkData(c);
                ++data;
            }
        }
        System.out.println(data + " struct and union classes and " + enums + " enum classes checked, " + failures + " failures");
        System.exit(failures == 0 && data > 0 ? 0 : 1);
    }
}
