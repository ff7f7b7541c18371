import com.qndds.infrastructure.CDRDeserializer;
import com.qndds.infrastructure.CDRSerializer;
import com.qndds.topic.TypeSupport;
import java.util.Arrays;

/**
 * The Java half of the generated-Java fuzz harness: the first byte picks a
 * type of the IDL test set, bit 0 of the second the byte order; the rest is
 * read as a sample and as a key. What decodes is written, read and written
 * again: both writes must be the same bytes. Returns -1 on a mismatch, else
 * a feature of the run (type, form, result and how far the reader came) that
 * the harness counts, so the fuzzer keeps inputs that reach further: it sees
 * no coverage inside the JVM.
 */
public final class GeneratedJavaFuzz {
    static final String[] TYPES = {"Primitives", "Texts", "Arrays", "Shape", "ColoredShape", "Flags", "Node", "ByLong",
        "ByEnum", "Outer.Inner.Holder", "Outer.Keyed", "ByLong2", "Exact", "MutableExact", "KeyStr", "ShapeAlias",
        "Common.Stamp", "Frame", "Small", "Nest", "Grid", "Pick", "LongParam", "BigCase"};
    static final TypeSupport[] SUPPORTS = new TypeSupport[TYPES.length];

    private GeneratedJavaFuzz() {
    }

    static TypeSupport support(int i) throws Exception {
        if (SUPPORTS[i] == null) {
            SUPPORTS[i] = (TypeSupport) Class.forName("fuzz." + TYPES[i] + "TypeSupport").getMethod("get_instance")
                    .invoke(null);
        }
        return SUPPORTS[i];
    }

    static int reached;

    static int read(TypeSupport ts, Object sample, byte[] b, int off, int len, boolean le, boolean key) {
        long r = CDRDeserializer.create(b, off, len, le);
        try {
            int rc = key ? ts.deserialize_keyI(sample, r) : ts.deserializeI(sample, r);
            reached = len - CDRDeserializer.get_buffer_length(r);
            return rc;
        } finally {
            CDRDeserializer.destroy(r);
        }
    }

    static byte[] write(TypeSupport ts, Object sample, boolean le, boolean key) {
        long w = CDRSerializer.create(256, le);
        try {
            int rc = key ? ts.serialize_keyI(sample, w) : ts.serializeI(sample, w);
            return rc == 0 ? CDRSerializer.to_bytes(w) : null;
        } finally {
            CDRSerializer.destroy(w);
        }
    }

    public static int run(byte[] data) throws Exception {
        if (data.length < 2) {
            return 0;
        }
        int type = (data[0] & 0xFF) % TYPES.length;
        boolean le = (data[1] & 1) != 0;
        TypeSupport ts = support(type);
        int feature = 0;
        for (boolean key : new boolean[] {false, true}) {
            Object first = ts.create_sampleI();
            int rc = read(ts, first, data, 2, data.length - 2, le, key);
            if (!key) {
                feature = ((type * 5 + Math.min(4, Math.max(0, -rc))) * 64) + Math.min(63, reached / 4);
            }
            if (rc != 0) {
                continue;
            }
            byte[] once = write(ts, first, le, key);
            if (once == null) {
                System.err.println(TYPES[type] + ": a decoded sample does not write");
                return -1;
            }
            Object second = ts.create_sampleI();
            if (read(ts, second, once, 0, once.length, le, key) != 0) {
                System.err.println(TYPES[type] + ": written bytes do not read back");
                return -1;
            }
            if (!Arrays.equals(once, write(ts, second, le, key))) {
                System.err.println(TYPES[type] + ": the sample read back writes other bytes");
                return -1;
            }
        }
        return feature;
    }
}
