import com.qndds.infrastructure.CDRDeserializer;
import com.qndds.infrastructure.CDRSerializer;
import com.qndds.infrastructure.QNSequence;
import com.qndds.topic.TypeSupport;
import java.io.BufferedReader;
import java.io.FileReader;
import com.qndds.infrastructure.TypeCode;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/**
 * Reads the samples the generated C wrote and checks the generated Java on
 * them: it decodes the C bytes, writes the same bytes again, sizes them at
 * every start alignment, writes the same key bytes and key hash, reads the
 * key back, and refuses every cut of the bytes. Then hostile inputs built by
 * hand, each refused with a negative code and no exception.
 */
public class WireCheck {
    static final java.util.concurrent.atomic.AtomicInteger failures = new java.util.concurrent.atomic.AtomicInteger();
    static final java.util.concurrent.atomic.AtomicInteger checks = new java.util.concurrent.atomic.AtomicInteger();

    static void check(boolean ok, String what) {
        checks.incrementAndGet();
        if (!ok) {
            failures.incrementAndGet();
            System.err.println("FAILED: " + what);
        }
    }

    static byte[] unhex(String s) {
        if (s.equals("-")) {
            return new byte[0];
        }
        byte[] b = new byte[s.length() / 2];
        for (int i = 0; i < b.length; ++i) {
            b[i] = (byte) Integer.parseInt(s.substring(2 * i, 2 * i + 2), 16);
        }
        return b;
    }

    static String hex(byte[] b) {
        StringBuilder s = new StringBuilder();
        for (byte x : b) {
            s.append(String.format("%02x", x & 0xFF));
        }
        return s.length() == 0 ? "-" : s.toString();
    }

    static TypeSupport support(String javaName) throws Exception {
        return (TypeSupport) Class.forName(javaName + "TypeSupport").getMethod("get_instance").invoke(null);
    }

    static int decode(TypeSupport ts, Object sample, byte[] bytes, int length, boolean le, boolean key) {
        long r = CDRDeserializer.create(bytes, 0, length, le);
        try {
            int rc = key ? ts.deserialize_keyI(sample, r) : ts.deserializeI(sample, r);
            // All bytes read: nothing left over when the decode succeeded.
            return rc == 0 && CDRDeserializer.get_buffer_length(r) != 0 ? -100 : rc;
        } finally {
            CDRDeserializer.destroy(r);
        }
    }

    static byte[] encode(TypeSupport ts, Object sample, boolean le, boolean key, int lead) {
        long w = CDRSerializer.create(64, le);
        try {
            for (int i = 0; i < lead; ++i) {
                CDRSerializer.put_byte(w, (byte) 0);
            }
            int rc = key ? ts.serialize_keyI(sample, w) : ts.serializeI(sample, w);
            if (rc != 0) {
                return null;
            }
            byte[] all = CDRSerializer.to_bytes(w);
            return Arrays.copyOfRange(all, lead, all.length);
        } finally {
            CDRSerializer.destroy(w);
        }
    }

    static void sample(String[] f) throws Exception {
        String name = f[0];
        boolean le = f[1].equals("le");
        byte[] bytes = unhex(f[2]);
        byte[] key = unhex(f[3]);
        String what = name + " " + f[1] + " " + f[2];
        TypeSupport ts = support(name);
        Object s = ts.create_sampleI();
        check(decode(ts, s, bytes, bytes.length, le, false) == 0, "decode " + what);
        byte[] again = encode(ts, s, le, false, 0);
        check(again != null && Arrays.equals(again, bytes), "same bytes " + what + " got " + (again == null ? "failure" : hex(again)));
        for (int lead = 0; lead < 8; ++lead) {
            byte[] at = encode(ts, s, le, false, lead);
            check(at != null && ts.get_sizeI(s, 0, lead) == at.length, "size at " + lead + " " + what);
            byte[] k = encode(ts, s, le, true, lead);
            check(k != null && ts.get_key_sizeI(s, 0, lead) == k.length, "key size at " + lead + " " + what);
        }
        byte[] k = encode(ts, s, le, true, 0);
        check(k != null && Arrays.equals(k, key), "same key bytes " + what + " got " + (k == null ? "failure" : hex(k)));
        if (ts.has_keyI()) {
            long w = CDRSerializer.create(64, le);
            check(ts.get_keyhashI(s, w).equals(f[4]), "key hash " + what);
            CDRSerializer.destroy(w);
        }
        check(Integer.toUnsignedLong(ts.get_max_sizeI()) == Long.parseLong(f[5]), "maximum size " + what);
        check(Integer.toUnsignedLong(ts.get_max_key_sizeI()) == Long.parseLong(f[6]), "maximum key size " + what);
        Object fromKey = ts.create_sampleI();
        check(decode(ts, fromKey, key, key.length, le, true) == 0, "decode key " + what);
        byte[] k2 = encode(ts, fromKey, le, true, 0);
        check(k2 != null && Arrays.equals(k2, key), "key again " + what);
        // A copy writes the same bytes.
        Object copy = ts.create_sampleI();
        check(ts.copy_sampleI(copy, s) == 1 && Arrays.equals(encode(ts, copy, le, false, 0), bytes), "copy " + what);
        for (int cut = 0; cut < bytes.length; ++cut) {
            Object part = ts.create_sampleI();
            int rc = decode(ts, part, bytes, cut, le, false);
            check(rc < 0, "cut at " + cut + " refused " + what + " rc " + rc);
        }
        // Every 4-byte word turned into a huge count: refused or read, never thrown or out of memory.
        for (int at = 0; at + 4 <= bytes.length; at += 4) {
            for (int v : new int[] {0xFFFFFFFF, 0x7FFFFFFF, 0x00010000}) {
                byte[] bad = bytes.clone();
                for (int i = 0; i < 4; ++i) {
                    bad[at + i] = (byte) (v >>> (8 * i));
                }
                decode(ts, ts.create_sampleI(), bad, bad.length, le, false);
                decode(ts, ts.create_sampleI(), bad, bad.length, le, true);
            }
        }
    }

    /** Big-endian bytes written out by hand, read into the fields they spell. */
    static void bigEndian(String p) throws Exception {
        byte[] mutable = {0x00, 0x00, 0x00, 0x04, 0x11, 0x22, 0x33, 0x44, 0x00, 0x05, 0x00, 0x04, 0x55, 0x66, 0x00, 0x00,
            0x3F, 0x02, 0x00, 0x00};
        TypeSupport ts = support(p + "MutableExact");
        Object m = ts.create_sampleI();
        check(decode(ts, m, mutable, mutable.length, false, false) == 0
                && m.getClass().getField("a").getInt(m) == 0x11223344 && m.getClass().getField("b").getShort(m) == 0x5566,
                "big-endian MutableExact");
        byte[] pick = {0x00, 0x01, 0x00, 0x00, (byte) 0xFF, (byte) 0xFF, (byte) 0xFF, (byte) 0xF7};
        ts = support(p + "Pick");
        Object u = ts.create_sampleI();
        check(decode(ts, u, pick, pick.length, false, false) == 0 && u.getClass().getField("_d").getInt(u) == 1
                && u.getClass().getField("n").getInt(u) == -9, "big-endian Pick");
    }

    /** Texts travel as UTF-8 and size as they are written; a lone surrogate as '?'. */
    static void strings() {
        String[][] cases = {{"plain", "plain"}, {"\u4e2d\u6587", "\u4e2d\u6587"}, {"\u00e9\ud83d\ude00", "\u00e9\ud83d\ude00"},
            {"a\ud800b", "a?b"}, {"", ""}};
        for (String[] c : cases) {
            for (int lead = 0; lead < 4; ++lead) {
                long w = CDRSerializer.create(16, true);
                for (int i = 0; i < lead; ++i) {
                    CDRSerializer.put_byte(w, (byte) 1);
                }
                check(CDRSerializer.put_string(w, c[0], 0), "write " + c[1]);
                byte[] b = CDRSerializer.to_bytes(w);
                CDRSerializer.destroy(w);
                check(b.length - lead == CDRSerializer.get_string_size(c[0], lead), "size of " + c[1]);
                long r = CDRDeserializer.create(b, 0, b.length, true);
                for (int i = 0; i < lead; ++i) {
                    CDRDeserializer.get_byte(r);
                }
                check(c[1].equals(CDRDeserializer.get_string(r, 0)) && CDRDeserializer.get_buffer_length(r) == 0,
                        "read back " + c[1]);
                CDRDeserializer.destroy(r);
            }
        }
        // A bound counts bytes: two 3-byte characters exceed a bound of 5.
        long w = CDRSerializer.create(16, true);
        check(!CDRSerializer.put_string(w, "\u4e2d\u6587", 5), "bound counts bytes");
        CDRSerializer.destroy(w);
    }

    /** One built-in sequence of a primitive type: its kind letter, a maker, values, and the bytes of them after one lead byte. */
    static final class SeqCase {
        final char kind;
        final java.util.function.Supplier<QNSequence<Object>> make;
        final Object[] values;
        final String little;
        final String big;

        @SuppressWarnings("unchecked")
        SeqCase(char kind, java.util.function.Supplier<? extends QNSequence<?>> make, String little, String big,
                Object... values) {
            this.kind = kind;
            this.make = () -> (QNSequence<Object>) make.get();
            this.values = values;
            this.little = little;
            this.big = big;
        }
    }

    static byte[] writeElements(QNSequence<?> seq, char kind, boolean le) {
        long w = CDRSerializer.create(4, le);
        CDRSerializer.put_byte(w, (byte) 7);
        boolean ok = CDRSerializer.put_elements(w, seq, kind);
        byte[] b = CDRSerializer.to_bytes(w);
        CDRSerializer.destroy(w);
        return ok ? b : null;
    }

    /**
     * The built-in sequences of primitives keep their values unboxed: the
     * object interface, copies between them, and their bulk coding, padded
     * once after a lead byte, in both byte orders, with short input refused.
     */
    static void primitiveSequences() {
        SeqCase[] cases = {
            new SeqCase('b', com.qndds.infrastructure.ByteSeq::new, "07 ff 00 80", "07 ff 00 80",
                    (byte) -1, (byte) 0, (byte) -128),
            new SeqCase('z', com.qndds.infrastructure.BooleanSeq::new, "07 01 00", "07 01 00", true, false),
            new SeqCase('s', com.qndds.infrastructure.ShortSeq::new, "07 00 fe ff 34 12", "07 00 ff fe 12 34",
                    (short) -2, (short) 0x1234),
            new SeqCase('i', com.qndds.infrastructure.LongSeq::new, "07 00 00 00 01 00 00 00 fe ff ff ff",
                    "07 00 00 00 00 00 00 01 ff ff ff fe", 1, -2),
            new SeqCase('l', com.qndds.infrastructure.LongLongSeq::new,
                    "07 00 00 00 00 00 00 00 08 07 06 05 04 03 02 81", "07 00 00 00 00 00 00 00 81 02 03 04 05 06 07 08",
                    0x8102030405060708L),
            new SeqCase('f', com.qndds.infrastructure.FloatSeq::new, "07 00 00 00 00 00 c0 bf", "07 00 00 00 bf c0 00 00",
                    -1.5f),
            new SeqCase('d', com.qndds.infrastructure.DoubleSeq::new,
                    "07 00 00 00 00 00 00 00 00 00 00 00 00 00 04 40", "07 00 00 00 00 00 00 00 40 04 00 00 00 00 00 00",
                    2.5),
        };
        for (SeqCase c : cases) {
            String what = c.kind + " sequence";
            QNSequence<Object> seq = c.make.get();
            check(seq.ensure_length(1, 1), "ensure_length " + what);
            seq.set_at(0, c.values[0]);
            // Growing keeps the values already there.
            check(seq.length(c.values.length), "grow " + what);
            for (int i = 0; i < c.values.length; ++i) {
                seq.set_at(i, c.values[i]);
            }
            Object[] boxed = seq.get_contiguous_buffer();
            check(boxed.length >= c.values.length, "buffer of " + what);
            for (int i = 0; i < c.values.length; ++i) {
                check(c.values[i].equals(seq.get_at(i)) && c.values[i].equals(boxed[i]), "element " + i + " of " + what);
            }
            QNSequence<Object> copy = c.make.get();
            check(copy.copy(seq) && copy.length() == c.values.length, "copy " + what);
            copy.set_at(0, c.values[c.values.length - 1]);
            check(c.values[0].equals(seq.get_at(0)), "a copy shares no values with its source: " + what);
            for (boolean le : new boolean[] {true, false}) {
                String order = le ? " little-endian" : " big-endian";
                byte[] b = writeElements(seq, c.kind, le);
                String want = (le ? c.little : c.big).replace(" ", "");
                check(b != null && hex(b).equals(want), "bytes of " + what + order + " got " + (b == null ? "failure" : hex(b)));
                if (b == null) {
                    continue;
                }
                for (int cut = b.length; cut >= b.length - 1; --cut) {
                    QNSequence<Object> back = c.make.get();
                    back.length(c.values.length);
                    long r = CDRDeserializer.create(b, 0, cut, le);
                    CDRDeserializer.get_byte(r);
                    boolean ok = CDRDeserializer.get_elements(r, back, c.values.length, c.kind);
                    if (cut < b.length) {
                        check(!ok && CDRDeserializer.failed(r), "short input refused: " + what + order);
                    } else {
                        check(ok && CDRDeserializer.get_buffer_length(r) == 0, "read " + what + order);
                        for (int i = 0; i < c.values.length; ++i) {
                            check(c.values[i].equals(back.get_at(i)), "read element " + i + " of " + what + order);
                        }
                    }
                    CDRDeserializer.destroy(r);
                }
            }
            // Nothing, not even padding, for an empty sequence.
            check(seq.length(0) && hex(writeElements(seq, c.kind, true)).equals("07"), "empty " + what);
        }
        // The values of a sequence are of its kind only.
        com.qndds.infrastructure.ShortSeq shorts = new com.qndds.infrastructure.ShortSeq();
        shorts.length(2);
        long r = CDRDeserializer.create(new byte[8], 0, 8, true);
        check(!CDRDeserializer.get_elements(r, shorts, 2, 'i') && CDRDeserializer.failed(r), "a short sequence read as ints");
        CDRDeserializer.destroy(r);
        check(writeElements(shorts, 'i', true) == null, "a short sequence written as ints");
    }

    /** A string or sequence above its bound is refused by the writer, which every reader would refuse. */
    static void writeRefusals(String p) throws Exception {
        TypeSupport ts = support(p + "Texts");
        Object t = ts.create_sampleI();
        t.getClass().getField("bounded").set(t, "seventeen-chars!!");
        check(encode(ts, t, true, false, 0) == null, "string above its bound written");
        t = ts.create_sampleI();
        com.qndds.infrastructure.QNSequence<?> seq = (com.qndds.infrastructure.QNSequence<?>) t.getClass()
                .getField("boundedSeq").get(t);
        seq.maximum(0);
        seq.length(9);
        check(encode(ts, t, true, false, 0) == null, "sequence above its bound written");
        seq.length(8);
        check(encode(ts, t, true, false, 0) != null, "sequence at its bound refused");
    }

    /** Hand-made bytes, built with the binding's own writer. */
    interface Bytes {
        void write(long w);
    }

    static void hostile(String pkg, String name, String what, boolean le, Bytes b, boolean accepted) throws Exception {
        long w = CDRSerializer.create(64, le);
        b.write(w);
        byte[] bytes = CDRSerializer.to_bytes(w);
        CDRSerializer.destroy(w);
        TypeSupport ts = support(pkg + name);
        int rc = decode(ts, ts.create_sampleI(), bytes, bytes.length, le, false);
        check(accepted ? rc == 0 : rc < 0, "hostile " + name + ": " + what + " rc " + rc);
    }

    static void header(long w, int pid, int length) {
        CDRSerializer.put_short(w, (short) pid);
        CDRSerializer.put_short(w, (short) length);
    }

    static void hostileTable(String p) throws Exception {
        for (boolean le : new boolean[] {true, false}) {
            hostile(p, "Texts", "bounded string above its bound", le, w -> CDRSerializer.put_string(w, "seventeen-chars!!", 0), false);
            hostile(p, "Small", "string length 0xFFFFFFFF", le, w -> {
                CDRSerializer.put_int(w, 1);
                CDRSerializer.put_int(w, 0xFFFFFFFF);
                CDRSerializer.put_int(w, 0);
            }, false);
            hostile(p, "Small", "string length above the bytes left", le, w -> {
                CDRSerializer.put_int(w, 1);
                CDRSerializer.put_int(w, 9);
                CDRSerializer.put_int(w, 0);
            }, false);
            hostile(p, "Small", "string without its zero", le, w -> {
                CDRSerializer.put_int(w, 1);
                CDRSerializer.put_int(w, 2);
                CDRSerializer.put_short(w, (short) 0x4141);
                CDRSerializer.put_int(w, 0);
                CDRSerializer.put_int(w, 0);
            }, false);
            hostile(p, "Small", "sequence length 0xFFFFFFFF", le, w -> {
                CDRSerializer.put_int(w, 1);
                CDRSerializer.put_string(w, "s", 0);
                CDRSerializer.put_int(w, 0xFFFFFFFF);
                CDRSerializer.put_int(w, 0);
            }, false);
            hostile(p, "Small", "sequence longer than the bytes left", le, w -> {
                CDRSerializer.put_int(w, 1);
                CDRSerializer.put_string(w, "s", 0);
                CDRSerializer.put_int(w, 3);
                CDRSerializer.put_short(w, (short) 1);
                CDRSerializer.put_int(w, 0);
            }, false);
            hostile(p, "Texts", "sequence above its bound", le, w -> {
                CDRSerializer.put_string(w, "a", 0);
                CDRSerializer.put_string(w, "b", 0);
                CDRSerializer.put_int(w, 9);
                for (int i = 0; i < 9; ++i) {
                    CDRSerializer.put_int(w, i);
                }
                for (int i = 0; i < 4; ++i) {
                    CDRSerializer.put_int(w, 0);
                }
            }, false);
            // A discriminator that selects no case stands alone, as the C target reads it.
            hostile(p, "Pick", "discriminator without a case", le, w -> CDRSerializer.put_short(w, (short) 7), true);
            hostile(p, "Pick", "discriminator without a case, bytes after it", le, w -> {
                CDRSerializer.put_short(w, (short) 7);
                CDRSerializer.put_int(w, 0);
            }, false);
            hostile(p, "Pick", "discriminator of a case", le, w -> {
                CDRSerializer.put_short(w, (short) 1);
                CDRSerializer.put_int(w, 5);
            }, true);
            hostile(p, "MutableExact", "parameter list without its end", le, w -> {
                header(w, 0, 4);
                CDRSerializer.put_int(w, 1);
            }, false);
            hostile(p, "MutableExact", "unknown member marked must-understand", le, w -> {
                header(w, 0x4000 | 77, 4);
                CDRSerializer.put_int(w, 1);
                header(w, CDRDeserializer.PID_LIST_END, 0);
            }, false);
            hostile(p, "MutableExact", "unknown member without the flag", le, w -> {
                header(w, 77, 4);
                CDRSerializer.put_int(w, 1);
                header(w, CDRDeserializer.PID_LIST_END, 0);
            }, true);
            hostile(p, "MutableExact", "extended header longer than the rest", le, w -> {
                header(w, 0x7F01, 8);
                CDRSerializer.put_int(w, 0);
                CDRSerializer.put_int(w, 1000);
                CDRSerializer.put_int(w, 1);
                header(w, CDRDeserializer.PID_LIST_END, 0);
            }, false);
            hostile(p, "MutableExact", "member read beyond its parameter", le, w -> {
                header(w, 0, 2);
                CDRSerializer.put_int(w, 1);
                header(w, CDRDeserializer.PID_LIST_END, 0);
            }, false);
            hostile(p, "MutableExact", "extended header of a member", le, w -> {
                header(w, 0x7F01, 8);
                CDRSerializer.put_int(w, 0);
                CDRSerializer.put_int(w, 4);
                CDRSerializer.put_int(w, 1);
                header(w, CDRDeserializer.PID_LIST_END, 0);
            }, true);
            hostile(p, "Node", "shared chain cut short", le, w -> {
                for (int i = 0; i < 5000; ++i) {
                    CDRSerializer.put_int(w, i);
                    CDRSerializer.put_int(w, 1);
                }
            }, false);
        }
    }

    // ---------------------------------------------------------- type codes

    /** The C form of a type name: the Java name with "." as "_". */
    static String cName(String javaName) {
        return javaName.replace('.', '_');
    }

    static String unsigned(long v) {
        return Long.toString(v & 0xFFFFFFFFL);
    }

    /** One type code inline, in the text form the C test programs print. */
    static String inline(TypeCode tc) {
        if (tc == null) {
            return "null";
        }
        switch (tc.kind()) {
        case DDS_TK_STRUCT: return "struct " + cName(tc.name());
        case DDS_TK_VALUETYPE: return "valuetype " + cName(tc.name());
        case DDS_TK_UNION: return "union " + cName(tc.name());
        case DDS_TK_ENUM: return "enum " + cName(tc.name());
        case DDS_TK_STRING: return "string<" + unsigned(tc.bound()) + ">";
        case DDS_TK_SEQUENCE: return "sequence<" + inline(tc.element()) + ", " + unsigned(tc.bound()) + ">";
        case DDS_TK_ARRAY: {
            StringBuilder b = new StringBuilder("array");
            for (int d : tc.dimensions()) {
                b.append('[').append(d).append(']');
            }
            return b.append(" of ").append(inline(tc.element())).toString();
        }
        default: return "kind " + tc.kind().value();
        }
    }

    static void text(List<String> out, String typeName, TypeCode tc) {
        String head = typeName + ": " + inline(tc);
        switch (tc.kind()) {
        case DDS_TK_STRUCT:
        case DDS_TK_VALUETYPE:
            if (tc.base() != null) {
                out.add(head + " extensibility=" + tc.extensibility() + " modifier=0 members=" + tc.members().size()
                        + " base=" + inline(tc.base()));
            } else {
                out.add(head + " extensibility=" + tc.extensibility() + " members=" + tc.members().size());
            }
            for (TypeCode.Member m : tc.members()) {
                out.add(typeName + " member " + m.name + " id=" + m.id + " key=" + (m.key ? 1 : 0) + " optional=0: "
                        + inline(m.type));
            }
            break;
        case DDS_TK_UNION:
            out.add(head + " extensibility=" + tc.extensibility() + " members=" + tc.members().size() + " default="
                    + tc.default_index() + " switch=" + inline(tc.element()));
            for (TypeCode.Member m : tc.members()) {
                StringBuilder labels = new StringBuilder();
                for (int l : m.labels) {
                    labels.append(labels.length() == 0 ? "" : ",").append(l);
                }
                out.add(typeName + " case " + m.name + " id=" + m.id + " labels=" + labels + ": " + inline(m.type));
            }
            break;
        case DDS_TK_ENUM:
            out.add(head + " bits=" + tc.bit_bound());
            for (TypeCode.Member m : tc.members()) {
                out.add(typeName + " enumerator " + m.name + "=" + unsigned(m.value));
            }
            break;
        default:
            out.add(head);
            break;
        }
    }

    static String unionExtensibility(String line) {
        return line.matches("\\w+: union .*") ? line.replaceFirst(" extensibility=\\d", " extensibility=?") : line;
    }

    static TypeCode typeCodeOf(String javaName) throws Exception {
        Class<?> ts = Class.forName(javaName + "TypeSupport");
        try {
            return ((TypeSupport) ts.getMethod("get_instance").invoke(null)).get_typecode();
        } catch (NoSuchMethodException e) {
            return (TypeCode) ts.getMethod("get_typecode").invoke(null);
        }
    }

    /** Every type code the C side printed, described the same by Java, line by line. */
    static void typeCodes(String pkg, String cFile) throws Exception {
        List<String> expected = new ArrayList<>();
        List<String> actual = new ArrayList<>();
        for (String line : Files.readAllLines(Paths.get(cFile))) {
            int colon = line.indexOf(':');
            int blank = line.indexOf(' ');
            String name = line.substring(0, colon >= 0 && colon < blank ? colon : blank);
            // A typedef with dimensions has an array code in C; its Java class is the element's.
            if (name.equals("StampPair")) {
                continue;
            }
            // The core makes every union code MUTABLE; the Java code tells the IDL's extensibility.
            expected.add(unionExtensibility(line));
            if (line.startsWith(name + ": ")) {
                TypeCode tc = typeCodeOf(pkg + name.replace('_', '.'));
                check(tc != null && tc == typeCodeOf(pkg + name.replace('_', '.')), "type code kept " + name);
                if (tc != null) {
                    text(actual, name, tc);
                }
            }
        }
        actual.replaceAll(WireCheck::unionExtensibility);
        Collections.sort(expected);
        Collections.sort(actual);
        check(expected.equals(actual), "type codes equal the C ones");
        if (!expected.equals(actual)) {
            for (String e : expected) {
                if (!actual.contains(e)) {
                    System.err.println("  C only:    " + e);
                }
            }
            for (String a : actual) {
                if (!expected.contains(a)) {
                    System.err.println("  Java only: " + a);
                }
            }
        }
    }

    /** What print_sample writes for the index-th little-endian sample of a type. */
    static String printed(List<String[]> lines, String name, int index) throws Exception {
        for (String[] f : lines) {
            if (f[0].equals(name) && f[1].equals("le") && index-- == 0) {
                TypeSupport ts = support(name);
                Object s = ts.create_sampleI();
                byte[] bytes = unhex(f[2]);
                decode(ts, s, bytes, bytes.length, true, false);
                java.io.PrintStream out = System.out;
                java.io.ByteArrayOutputStream text = new java.io.ByteArrayOutputStream();
                System.setOut(new java.io.PrintStream(text, true, "UTF-8"));
                try {
                    ts.print_sample(s);
                } finally {
                    System.setOut(out);
                }
                return text.toString("UTF-8");
            }
        }
        return "no sample";
    }

    static void prints(List<String[]> lines, String p) throws Exception {
        String[][] cases = {
            {"Small", "0", "sample.a:1\nsample.s:small\nsample.q.length():1\nsample.q.get_at(0):-4\nsample.c: 1\n"},
            {"ByLong", "1", "sample._d:3\nsample.s:0123456789\n"},
            {"ByEnum", "0", "sample._e: 3\nsample.ticks.length():4\nsample.ticks.get_at(0):0\nsample.ticks.get_at(1):0\n"
                    + "sample.ticks.get_at(2):0\nsample.ticks.get_at(3):33\n"},
            {"Node", "0", "sample.value:1\nsample.value:2\n"},
        };
        for (String[] c : cases) {
            String got = printed(lines, p + c[0], Integer.parseInt(c[1]));
            check(got.equals(c[2]), "print_sample of " + c[0] + " gave\n" + got);
        }
    }

    public static void main(String[] args) throws Exception {
        String pkg = args.length > 1 ? args[1] : "";
        List<String[]> lines = new ArrayList<>();
        try (BufferedReader in = new BufferedReader(new FileReader(args[0]))) {
            for (String line; (line = in.readLine()) != null;) {
                lines.add(line.split(" "));
                sample(lines.get(lines.size() - 1));
            }
        }
        prints(lines, pkg);
        // The type supports keep no state of their own: four threads code every sample at once.
        Thread[] threads = new Thread[4];
        for (int t = 0; t < threads.length; ++t) {
            threads[t] = new Thread(() -> {
                try {
                    for (String[] f : lines) {
                        sample(f);
                    }
                } catch (Exception e) {
                    check(false, "thread: " + e);
                }
            });
            threads[t].start();
        }
        for (Thread t : threads) {
            t.join(120000);
            check(!t.isAlive(), "a coding thread ended");
        }
        writeRefusals(pkg);
        strings();
        primitiveSequences();
        bigEndian(pkg);
        hostileTable(pkg);
        if (args.length > 2) {
            typeCodes(pkg, args[2]);
        }
        System.out.println(checks + " checks, " + failures + " failed");
        System.exit(failures.get() == 0 ? 0 : 1);
    }
}
