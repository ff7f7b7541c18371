// A Java client of the C++ test service of tests/qnddsgen/cpp/rpc (rpc_pair):
// "CppServicePeer <domain>" calls operations of every kind on the generated
// Java Rpc.Calc classes and checks the values the C++ service computes;
// prints "OK cppservice", or "FAIL ..." and exits non-zero.
import Rpc.*;
import com.qndds.domain.DomainParticipantFactory;
import com.qndds.infrastructure.ReturnCode_t;
import com.qndds.rpc.ClientParams;
import com.qndds.rpc.qntype.*;

public class CppServicePeer {
    static int failures = 0;

    static void check(boolean ok, String what) {
        if (!ok) {
            ++failures;
            System.out.println("FAIL " + what);
        }
    }

    public static void main(String[] args) {
        DomainParticipantFactory.get_instance();
        ClientParams cp = new ClientParams();
        cp.domain_id(Integer.parseInt(args[0]));
        CalcClient c = new CalcClient(cp);

        QNDouble b = new QNDouble(2.0);
        QNString s = new QNString();
        check(c.add(5, b, s) == 7 && b.value == 4.25 && s.value.equals("sum=7"), "add " + b.value + " " + s.value);

        QNString g = new QNString();
        c.greet("Ann", g);
        check(g.value.equals("Hello, Ann"), "greet " + g.value);

        Longs values = new Longs();
        values.length(3);
        for (int i = 0; i < 3; ++i) {
            values.set_at(i, i + 1);
        }
        Longs running = new Longs();
        running.length(1);
        running.set_at(0, 100);
        Longs doubled = new Longs();
        check(c.total(values, running, doubled) == 6, "total");
        check(running.get_at(0) == 106 && doubled.length() == 3 && doubled.get_at(2) == 6, "total holders");

        Point p = new Point();
        p.x = 1;
        p.y = 2;
        Point q = new Point();
        q.x = 10;
        q.y = 20;
        Point r = new Point();
        Point m = c.move(p, q, r);
        check(m.x == 10 && m.y == 20 && q.x == 11 && q.y == 19 && r.x == 11 && r.y == 22, "move");

        int[] acc = {1, 1, 1};
        int[] dst = new int[3];
        c.fill(new int[] {1, 2, 3}, acc, dst);
        check(acc[2] == 4 && dst[2] == 9, "fill");

        QNString echo = new QNString();
        check(c.shout("hey", echo).equals("HEY!") && echo.value.equals("hey"), "shout");
        int before = c.counter();
        c.nothing();
        check(c.counter() == before + 1, "counter");
        check(c.last_return_code() == ReturnCode_t.RETCODE_OK, "last return code");

        c.destroy();
        DomainParticipantFactory.finalize_instance();
        System.out.println(failures == 0 ? "OK cppservice" : "FAIL cppservice");
        System.exit(failures == 0 ? 0 : 1);
    }
}
