import com.qndds.infrastructure.CDRDeserializer;
import com.qndds.infrastructure.CDRSerializer;

/**
 * The Java half of the codec benchmark: the BenchSample of GeneratedCdr.idl,
 * filled as the C half fills it, written and read n times on one stream each.
 * Each loop returns its nanoseconds, or -1 when a call failed.
 */
public final class JavaCodecBench {
    private static final BenchSample SAMPLE = make();
    private static final byte[] BUF = new byte[4096];
    private static int length;

    private JavaCodecBench() {
    }

    static BenchSample make() {
        BenchSample s = new BenchSample();
        s.a = -1; s.b = 2; s.c = -3; s.d = 4; s.e = -5; s.f = 6; s.g = -7; s.h = 8;
        s.i = 9.5f; s.j = 10.25; s.k = true; s.l = 'x'; s.m = 13; s.n = 14; s.o = 15; s.p = 16.0;
        s.seq.ensure_length(1024, 1024);
        for (int x = 0; x < 1024; ++x) {
            s.seq.set_at(x, (byte) x);
        }
        return s;
    }

    public static long serializeLoop(int n) {
        long w = CDRSerializer.create_over(BUF, 0, BUF.length, true);
        BenchSampleTypeSupport ts = (BenchSampleTypeSupport) BenchSampleTypeSupport.get_instance();
        long start = System.nanoTime();
        for (int i = 0; i < n; ++i) {
            CDRSerializer.reset(w);
            if (ts.serializeI(SAMPLE, w) != 0) {
                return -1;
            }
        }
        long elapsed = System.nanoTime() - start;
        length = CDRSerializer.get_length(w);
        CDRSerializer.destroy(w);
        return elapsed;
    }

    public static long deserializeLoop(int n) {
        if (length == 0 && serializeLoop(1) < 0) {
            return -1;
        }
        BenchSample out = new BenchSample();
        long r = CDRDeserializer.create(BUF, 0, length, true);
        BenchSampleTypeSupport ts = (BenchSampleTypeSupport) BenchSampleTypeSupport.get_instance();
        long start = System.nanoTime();
        for (int i = 0; i < n; ++i) {
            CDRDeserializer.reset(r, BUF, 0, length, true);
            if (ts.deserializeI(out, r) != 0) {
                return -1;
            }
        }
        long elapsed = System.nanoTime() - start;
        CDRDeserializer.destroy(r);
        return elapsed;
    }

    public static int encodedLength() {
        return length;
    }
}
