// A Java service and Java clients of the generated Rpc.Rich classes, as
// processes of the binding's RPC test. "service <domain> <seconds>" serves
// until it is killed or the time is up; "client <domain> <id> <calls>" checks
// every operation and then <calls> calls of add whose arguments carry its id;
// "absent <domain>" calls with no service running. Each ends printing
// "OK <role>", or "FAIL ..." and a non-zero status.
import Rpc.*;
import com.qndds.domain.DomainParticipantFactory;
import com.qndds.infrastructure.ReturnCode_t;
import com.qndds.rpc.ClientParams;
import com.qndds.rpc.ServiceParams;
import com.qndds.rpc.qntype.*;

class Served extends RichService {
    private int count;
    private Pt origin = new Pt();

    Served(ServiceParams p) {
        super(p);
    }

    @Override
    public int add(int a, QNInt b, QNDouble c) {
        c.value = a + b.value + 0.5;
        b.value = b.value * 2;
        return a + 1;
    }

    @Override
    public String echo(String s, QNString t, QNString u) {
        u.value = s + "|" + t.value;
        t.value = t.value.toUpperCase();
        return s + s;
    }

    @Override
    public LongList seqop(LongList a, LongList b, LongList c) {
        LongList r = new LongList();
        int sum = 0;
        for (int i = 0; i < a.length(); ++i) {
            sum += a.get_at(i);
        }
        c.length(a.length());
        for (int i = 0; i < a.length(); ++i) {
            c.set_at(i, a.get_at(i) * 10);
        }
        for (int i = 0; i < b.length(); ++i) {
            b.set_at(i, b.get_at(i) + 1);
        }
        r.length(1);
        r.set_at(0, sum);
        return r;
    }

    @Override
    public Pt move(Pt p, Pt q, Pt r) {
        r.x = p.x + q.x;
        r.y = p.y + q.y;
        q.x = -q.x;
        Pt back = new Pt();
        back.x = p.y;
        back.y = p.x;
        return back;
    }

    @Override
    public Color next(Color c, Color d, Color e) {
        e.copy(c);
        d.copy(Color.BLUE);
        return Color.valueOf((c.ordinal() + 1) % 3);
    }

    @Override
    public void fill(int[] v, int[] w, int[] x) {
        for (int i = 0; i < 3; ++i) {
            x[i] = v[i] * 3;
            w[i] = w[i] + v[i];
        }
    }

    @Override
    public void nothing() {
        ++count;
    }

    @Override
    public int getCount() {
        return count;
    }

    @Override
    public void setCount(int c) {
        count = c;
    }

    @Override
    public Pt getOrigin() {
        return origin;
    }

    @Override
    public void setOrigin(Pt o) {
        origin.copy(o);
    }
}

/** A client with a short reply wait, for the calls that find no service. */
class ShortWaitClient extends RichClient {
    ShortWaitClient(ClientParams p, int seconds) {
        super(p);
        waitTime.sec = seconds;
    }
}

public class RpcPeer {
    static int failures = 0;

    static void check(boolean ok, String what) {
        if (!ok) {
            ++failures;
            System.out.println("FAIL " + what);
        }
    }

    static LongList list(int... v) {
        LongList l = new LongList();
        l.length(v.length);
        for (int i = 0; i < v.length; ++i) {
            l.set_at(i, v[i]);
        }
        return l;
    }

    static String text(LongList l) {
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < l.length(); ++i) {
            b.append(i == 0 ? "" : ",").append(l.get_at(i));
        }
        return b.toString();
    }

    /** Only one client at a time sets and reads the service's one count. */
    static void everyOperation(RichClient c, boolean ownsCount) {
        QNInt b = new QNInt(5);
        QNDouble d = new QNDouble();
        check(c.add(3, b, d) == 4 && b.value == 10 && d.value == 8.5, "add " + b.value + " " + d.value);

        QNString t = new QNString("ab");
        QNString u = new QNString();
        String r = c.echo("xy", t, u);
        check(r.equals("xyxy") && t.value.equals("AB") && u.value.equals("xy|ab"),
              "echo " + r + " " + t.value + " " + u.value);

        LongList lb = list(1, 2);
        LongList lc = new LongList();
        LongList lr = c.seqop(list(4, 5, 6), lb, lc);
        check(text(lr).equals("15") && text(lb).equals("2,3") && text(lc).equals("40,50,60"),
              "seqop " + text(lr) + " " + text(lb) + " " + text(lc));

        Pt p = new Pt();
        p.x = 1;
        p.y = 2;
        Pt q = new Pt();
        q.x = 10;
        q.y = 20;
        Pt out = new Pt();
        Pt back = c.move(p, q, out);
        check(back.x == 2 && back.y == 1 && q.x == -10 && q.y == 20 && out.x == 11 && out.y == 22, "move");

        Color cd = new Color(Color.RED);
        Color ce = new Color();
        Color cr = c.next(Color.GREEN, cd, ce);
        check(cr.ordinal() == 2 && cd.ordinal() == 2 && ce.ordinal() == 1, "next " + cr.ordinal());

        int[] w = {1, 1, 1};
        int[] x = new int[3];
        c.fill(new int[] {1, 2, 3}, w, x);
        check(w[0] == 2 && w[1] == 3 && w[2] == 4 && x[0] == 3 && x[1] == 6 && x[2] == 9, "fill");

        if (ownsCount) {
            c.setCount(7);
            c.nothing();
            check(c.getCount() == 8, "count");
        }
        Pt o = new Pt();
        o.x = 42;
        c.setOrigin(o);
        check(c.getOrigin().x == 42, "origin");
        check(c.last_return_code() == ReturnCode_t.RETCODE_OK, "last return code");

        // Results are the caller's own: the later calls leave them as they came.
        check(back.x == 2 && back.y == 1, "struct result kept " + back.x + "," + back.y);
        check(text(lr).equals("15"), "sequence result kept " + text(lr));
        check(cr.ordinal() == 2, "enum result kept " + cr.ordinal());
        check(r.equals("xyxy"), "string result kept");
    }

    public static void main(String[] args) throws Exception {
        String role = args[0];
        int domain = Integer.parseInt(args[1]);
        DomainParticipantFactory.get_instance();
        if (role.equals("service")) {
            ServiceParams sp = new ServiceParams();
            sp.domain_id(domain);
            Served s = new Served(sp);
            System.out.println("SERVING");
            Thread.sleep(Integer.parseInt(args[2]) * 1000L);
            s.destroy();
        } else if (role.equals("absent")) {
            ClientParams cp = new ClientParams();
            cp.domain_id(domain);
            ShortWaitClient c = new ShortWaitClient(cp, 2);
            QNInt b = new QNInt(5);
            QNDouble d = new QNDouble(1.25);
            long start = System.nanoTime();
            int r = c.add(3, b, d);
            long ms = (System.nanoTime() - start) / 1000000;
            check(r == 0 && b.value == 5 && d.value == 1.25, "holders changed " + r + " " + b.value + " " + d.value);
            check(c.last_return_code() == ReturnCode_t.RETCODE_TIMEOUT, "last return code " + c.last_return_code());
            check(ms >= 1500 && ms < 10000, "returned after " + ms + " ms");
            c.destroy();
        } else {
            int id = Integer.parseInt(args[2]);
            int calls = Integer.parseInt(args[3]);
            ClientParams cp = new ClientParams();
            cp.domain_id(domain);
            RichClient c = new RichClient(cp);
            everyOperation(c, id == 1);
            for (int i = 0; i < calls; ++i) {
                int a = id * 100000 + i;
                QNInt b = new QNInt(i);
                QNDouble d = new QNDouble();
                int r = c.add(a, b, d);
                check(r == a + 1 && b.value == 2 * i && d.value == a + i + 0.5, "call " + i + " got " + r);
                if (failures > 5) {
                    break;
                }
            }
            c.destroy();
        }
        DomainParticipantFactory.finalize_instance();
        System.out.println(failures == 0 ? "OK " + role : "FAIL " + role);
        System.exit(failures == 0 ? 0 : 1);
    }
}
