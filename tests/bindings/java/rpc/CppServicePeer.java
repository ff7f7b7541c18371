// The Java end of the C++ test interface of tests/qnddsgen/cpp/rpc (the
// generated Java Rpc.Calc classes). "CppServicePeer <domain>" calls every
// operation on the C++ test service (rpc_pair) and checks the values it
// computes; prints "OK cppservice", or "FAIL ..." and exits non-zero.
// "CppServicePeer service <domain>" serves the same results as the C++ test
// service, for its C++ client, until its input ends; prints "SERVING" first.
import Rpc.*;
import com.qndds.domain.DomainParticipantFactory;
import com.qndds.infrastructure.ReturnCode_t;
import com.qndds.rpc.ClientParams;
import com.qndds.rpc.ServiceParams;
import com.qndds.rpc.qntype.*;

/** What rpc_pair's TestService computes, operation by operation. */
class JavaCalc extends CalcService {
    private int calls;
    private int level;

    JavaCalc(ServiceParams p) {
        super(p);
    }

    @Override
    public int add(int a, QNDouble b, QNString c) {
        ++calls;
        int sum = a + (int) b.value;
        b.value = b.value * 2 + 0.25;
        c.value = "sum=" + sum;
        return sum;
    }

    @Override
    public void greet(String who, QNString greeting) {
        ++calls;
        greeting.value = "Hello, " + who;
    }

    @Override
    public String code(int n) {
        ++calls;
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < n; ++i) {
            b.append('x');
        }
        return b.toString();
    }

    @Override
    public int total(Longs values, Longs running, Longs doubled) {
        ++calls;
        int sum = 0;
        doubled.length(values.length());
        for (int i = 0; i < values.length(); ++i) {
            sum += values.get_at(i);
            doubled.set_at(i, values.get_at(i) * 2);
        }
        for (int i = 0; i < running.length(); ++i) {
            running.set_at(i, running.get_at(i) + sum);
        }
        return sum;
    }

    /** move and shift: the sum of the two out, the inout one a step off. */
    static void combine(Point a, Point b, Point sum) {
        sum.x = a.x + b.x;
        sum.y = a.y + b.y;
        b.x += 1;
        b.y -= 1;
    }

    @Override
    public Point move(Point p, Point q, Point r) {
        ++calls;
        combine(p, q, r);
        Point result = new Point();
        result.x = p.x * 10;
        result.y = p.y * 10;
        return result;
    }

    @Override
    public void names(String[] given, String[] both, String[] upper) {
        ++calls;
        for (int i = 0; i < 2; ++i) {
            upper[i] = given[i].toUpperCase();
            both[i] = both[i] + "!";
        }
    }

    @Override
    public void fill(int[] src, int[] acc, int[] dst) {
        ++calls;
        for (int i = 0; i < 3; ++i) {
            dst[i] = src[i] * 3;
            acc[i] += src[i];
        }
    }

    @Override
    public void nothing() {
        ++calls;
    }

    @Override
    public int counter() {
        return calls;
    }

    @Override
    public int pause(int ms) {
        ++calls;
        try {
            Thread.sleep(ms);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        return ms;
    }

    @Override
    public String shout(String text, QNString echo) {
        ++calls;
        echo.value = text;
        return text.toUpperCase() + "!";
    }

    @Override
    public double scale(Doubles values, Doubles scaled, double factor) {
        ++calls;
        double sum = 0;
        scaled.length(values.length());
        for (int i = 0; i < values.length(); ++i) {
            scaled.set_at(i, values.get_at(i) * factor);
            sum += values.get_at(i);
        }
        return sum;
    }

    @Override
    public Longs evens(int n) {
        ++calls;
        Longs r = new Longs();
        r.length(Math.max(0, n));
        for (int i = 0; i < r.length(); ++i) {
            r.set_at(i, 2 * i);
        }
        return r;
    }

    @Override
    public int tally(int a, QNInt b, QNInt c) {
        ++calls;
        c.value = a + b.value;
        b.value = b.value * 2;
        return a * 10;
    }

    @Override
    public String label(String a, QNString b, QNString c) {
        ++calls;
        c.value = a + b.value;
        b.value = b.value.toUpperCase();
        return a + "!";
    }

    @Override
    public Spot shift(Spot a, Spot b, Spot c) {
        ++calls;
        combine(a, b, c);
        Spot swapped = new Spot();
        swapped.x = a.y;
        swapped.y = a.x;
        return swapped;
    }

    @Override
    public void group(Named[] a, Named[] b, Named[] c) {
        ++calls;
        for (int i = 0; i < 2; ++i) {
            c[i].name = a[i].name + "*";
            c[i].values.length(a[i].values.length());
            for (int j = 0; j < a[i].values.length(); ++j) {
                c[i].values.set_at(j, a[i].values.get_at(j) + 1);
            }
            b[i].name = b[i].name + "!";
            for (int j = 0; j < b[i].values.length(); ++j) {
                b[i].values.set_at(j, b[i].values.get_at(j) * 2);
            }
        }
    }

    @Override
    public int getLevel() {
        return level;
    }

    @Override
    public void setLevel(int l) {
        ++calls;
        level = l;
    }
}

public class CppServicePeer {
    static int failures = 0;

    static void check(boolean ok, String what) {
        if (!ok) {
            ++failures;
            System.out.println("FAIL " + what);
        }
    }

    static <P extends Point> P at(P p, int x, int y) {
        p.x = x;
        p.y = y;
        return p;
    }

    static Longs longs(int... v) {
        Longs l = new Longs();
        l.length(v.length);
        for (int i = 0; i < v.length; ++i) {
            l.set_at(i, v[i]);
        }
        return l;
    }

    static void serve(int domain) throws Exception {
        ServiceParams sp = new ServiceParams();
        sp.domain_id(domain);
        JavaCalc s = new JavaCalc(sp);
        System.out.println("SERVING");
        while (System.in.read() >= 0) {
        }
        s.destroy();
    }

    static void callEveryOperation(int domain) {
        ClientParams cp = new ClientParams();
        cp.domain_id(domain);
        CalcClient c = new CalcClient(cp);

        QNDouble b = new QNDouble(2.0);
        QNString s = new QNString();
        check(c.add(5, b, s) == 7 && b.value == 4.25 && s.value.equals("sum=7"), "add " + b.value + " " + s.value);

        QNString g = new QNString();
        c.greet("Ann", g);
        check(g.value.equals("Hello, Ann"), "greet " + g.value);
        String code = c.code(3);
        check(code.equals("xxx"), "code " + code);

        Longs running = longs(100);
        Longs doubled = new Longs();
        check(c.total(longs(1, 2, 3), running, doubled) == 6, "total");
        check(running.get_at(0) == 106 && doubled.length() == 3 && doubled.get_at(2) == 6, "total holders");

        Point q = at(new Point(), 10, 20);
        Point r = new Point();
        Point m = c.move(at(new Point(), 1, 9), q, r);
        check(m.x == 10 && m.y == 90 && q.x == 11 && q.y == 19 && r.x == 11 && r.y == 29,
              "move " + m.x + "," + m.y + " " + q.x + "," + q.y + " " + r.x + "," + r.y);

        String[] both = {"x", "y"};
        String[] upper = new String[2];
        c.names(new String[] {"ab", "cd"}, both, upper);
        check(both[0].equals("x!") && both[1].equals("y!") && "AB".equals(upper[0]) && "CD".equals(upper[1]),
              "names " + both[0] + " " + both[1] + " " + upper[0] + " " + upper[1]);

        int[] acc = {1, 1, 1};
        int[] dst = new int[3];
        c.fill(new int[] {1, 2, 3}, acc, dst);
        check(acc[0] == 2 && acc[2] == 4 && dst[0] == 3 && dst[2] == 9, "fill");

        QNString echo = new QNString();
        String loud = c.shout("hey", echo);
        check(loud.equals("HEY!") && echo.value.equals("hey"), "shout " + loud + " " + echo.value);

        Doubles values = new Doubles();
        values.length(3);
        for (int i = 0; i < 3; ++i) {
            values.set_at(i, 0.5 * i);
        }
        Doubles scaled = new Doubles();
        double sum = c.scale(values, scaled, 4.0);
        check(sum == 1.5 && scaled.length() == 3 && scaled.get_at(2) == 4.0, "scale " + sum);

        Longs evens = c.evens(4);
        check(evens.length() == 4 && evens.get_at(3) == 6, "evens " + evens.length());

        QNInt tb = new QNInt(4);
        QNInt tc = new QNInt();
        check(c.tally(3, tb, tc) == 30 && tb.value == 8 && tc.value == 7, "tally " + tb.value + " " + tc.value);

        QNString lb = new QNString("cd");
        QNString lc = new QNString();
        String labelled = c.label("ab", lb, lc);
        check(labelled.equals("ab!") && lb.value.equals("CD") && lc.value.equals("abcd"),
              "label " + labelled + " " + lb.value + " " + lc.value);

        Spot sb = at(new Spot(), 10, 20);
        Spot sc = new Spot();
        Spot swapped = c.shift(at(new Spot(), 1, 9), sb, sc);
        check(swapped.x == 9 && swapped.y == 1 && sb.x == 11 && sb.y == 19 && sc.x == 11 && sc.y == 29,
              "shift " + swapped.x + "," + swapped.y);

        Named[] ga = {new Named(), new Named()};
        Named[] gb = {new Named(), new Named()};
        Named[] gc = new Named[2];
        for (int i = 0; i < 2; ++i) {
            ga[i].name = "in" + i;
            ga[i].values = longs(10 * i, 10 * i + 1);
            gb[i].name = "io" + i;
            gb[i].values = longs(5 + i);
        }
        c.group(ga, gb, gc);
        for (int i = 0; i < 2; ++i) {
            check(gc[i] != null && gc[i].name.equals("in" + i + "*") && gc[i].values.length() == 2
                      && gc[i].values.get_at(1) == 10 * i + 2,
                  "group out " + i);
            check(gb[i].name.equals("io" + i + "!") && gb[i].values.length() == 1
                      && gb[i].values.get_at(0) == 2 * (5 + i),
                  "group inout " + i + " " + gb[i].name);
        }

        check(c.pause(1) == 1, "pause");
        int before = c.counter();
        c.nothing();
        check(c.counter() == before + 1, "counter");
        c.setLevel(42);
        check(c.getLevel() == 42, "level");
        check(c.last_return_code() == ReturnCode_t.RETCODE_OK, "last return code");

        // Results are the caller's own: the later calls leave them as they came.
        check(m.x == 10 && m.y == 90, "struct result kept " + m.x + "," + m.y);
        check(swapped.x == 9 && swapped.y == 1, "typedef of struct result kept");
        check(evens.length() == 4 && evens.get_at(1) == 2, "sequence result kept");
        check(code.equals("xxx") && loud.equals("HEY!"), "string results kept");

        // Refused calls: a name over its bound is not sent; a result over its
        // bound is refused by the service at once. Both leave the holders.
        QNString kept = new QNString("kept");
        c.greet("far too long a name", kept);
        check(kept.value.equals("kept") && c.last_return_code() == ReturnCode_t.RETCODE_BAD_PARAMETER,
              "greet refused " + kept.value + " " + c.last_return_code());
        long start = System.nanoTime();
        String refused = c.code(6);
        long ms = (System.nanoTime() - start) / 1000000;
        check(refused.isEmpty() && c.last_return_code() == ReturnCode_t.RETCODE_BAD_PARAMETER && ms < 10000,
              "code refused " + refused + " " + c.last_return_code() + " after " + ms + " ms");
        check(c.code(4).equals("xxxx") && c.last_return_code() == ReturnCode_t.RETCODE_OK, "code at its bound");

        c.destroy();
    }

    public static void main(String[] args) throws Exception {
        DomainParticipantFactory.get_instance();
        boolean service = args[0].equals("service");
        if (service) {
            serve(Integer.parseInt(args[1]));
        } else {
            callEveryOperation(Integer.parseInt(args[0]));
        }
        DomainParticipantFactory.finalize_instance();
        String role = service ? "javaservice" : "cppservice";
        System.out.println(failures == 0 ? "OK " + role : "FAIL " + role);
        System.exit(failures == 0 ? 0 : 1);
    }
}
