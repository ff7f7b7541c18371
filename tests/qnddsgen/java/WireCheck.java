import com.qndds.infrastructure.CDRDeserializer;
import com.qndds.infrastructure.CDRSerializer;
import com.qndds.topic.TypeSupport;
import java.io.BufferedReader;
import java.io.FileReader;
import java.util.Arrays;

/**
 * Reads the samples the generated C wrote and checks the generated Java on
 * them: it decodes the C bytes, writes the same bytes again, sizes them at
 * every start alignment, writes the same key bytes and key hash, reads the
 * key back, and refuses every cut of the bytes. Then hostile inputs built by
 * hand, each refused with a negative code and no exception.
 */
public class WireCheck {
    static int failures = 0;
    static int checks = 0;

    static void check(boolean ok, String what) {
        ++checks;
        if (!ok) {
            ++failures;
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
            hostile(p, "Pick", "discriminator without a case", le, w -> {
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

    public static void main(String[] args) throws Exception {
        String pkg = args.length > 1 ? args[1] : "";
        try (BufferedReader in = new BufferedReader(new FileReader(args[0]))) {
            for (String line; (line = in.readLine()) != null;) {
                sample(line.split(" "));
            }
        }
        hostileTable(pkg);
        System.out.println(checks + " checks, " + failures + " failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
