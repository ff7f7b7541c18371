import com.qndds.domain.DomainParticipant;
import com.qndds.domain.DomainParticipantFactory;
import com.qndds.infrastructure.*;
import com.qndds.subscription.DataReaderQos;
import com.qndds.subscription.Subscriber;
import com.qndds.topic.Topic;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;

/**
 * The generated Java reader of probe.idl, one role per run:
 *   decode CASES          reads each byte string of CASES with ProbeTypeSupport
 *   sub DOMAIN TOPIC N    takes samples from a reliable, transient-local reader
 *                         until the marker of case N - 1 has come
 * Every delivered sample is printed as "S <dump>" (the C reader's dump), the
 * end of case i as "M <i>" (in a subscriber: the marker sample of id
 * 1000000 + i). Each line starts on a line of its own: the generated code
 * prints its messages too.
 */
public class ProbeReader {
    static final int MARKER = 1000000;
    static final long WAIT_MS = 200000;

    static String text(String s) {
        return s == null ? "NULL" : "\"" + s + "\"";
    }

    static String dump(Probe p) {
        StringBuilder b = new StringBuilder("S flags=").append(p.flags & 0xFF).append(" id=").append(p.id);
        b.append(" pair=[").append(p.pair[0]).append(',').append(p.pair[1]).append("] small=").append(p.small & 0xFF);
        b.append(" big=").append(p.big).append(" name=").append(text(p.name)).append(" note=").append(text(p.note));
        b.append(" nums=[");
        for (int i = 0; i < p.nums.length(); ++i) {
            b.append(i == 0 ? "" : ",").append(p.nums.get_at(i));
        }
        b.append("] words=[");
        for (int i = 0; i < p.words.length(); ++i) {
            b.append(i == 0 ? "" : ",").append(text(p.words.get_at(i)));
        }
        int d = p.pick._e.ordinal();
        b.append("] color=").append(p.color.ordinal()).append(" pick=").append(d).append(':');
        b.append(d == Tint.ROSE.ordinal() ? String.valueOf(p.pick.n) : d == Tint.LIME.ordinal() ? text(p.pick.word) : "-");
        b.append(" inner=").append(p.inner == null ? "NULL" : "{" + p.inner.a + "}");
        return b.append(" tail=").append(p.tail).toString();
    }

    static void line(String s) {
        System.out.println();
        System.out.println(s);
    }

    static List<byte[]> cases(String path) throws Exception {
        List<byte[]> out = new ArrayList<>();
        for (String l : Files.readAllLines(Paths.get(path), StandardCharsets.US_ASCII)) {
            if (!l.equals("bytes") && !l.startsWith("bytes ")) {
                continue;
            }
            String hex = l.substring(5).replace(" ", "");
            byte[] b = new byte[hex.length() / 2];
            for (int i = 0; i < b.length; ++i) {
                b[i] = (byte) Integer.parseInt(hex.substring(2 * i, 2 * i + 2), 16);
            }
            out.add(b);
        }
        return out;
    }

    static int decode(String path) throws Exception {
        List<byte[]> all = cases(path);
        for (int i = 0; i < all.size(); ++i) {
            byte[] b = all.get(i);
            Probe sample = new Probe();
            long cdr = CDRDeserializer.create(b, 0, b.length, true);
            if (((ProbeTypeSupport) ProbeTypeSupport.get_instance()).deserializeI(sample, cdr) >= 0) {
                line(dump(sample));
            }
            CDRDeserializer.destroy(cdr);
            line("M " + i);
        }
        return 0;
    }

    static int subscribe(int domain, String topicName, int count) {
        DomainParticipant dp = DomainParticipantFactory.get_instance().create_participant(domain,
                DomainParticipantFactory.PARTICIPANT_QOS_DEFAULT, null, StatusKind.STATUS_MASK_NONE);
        com.qndds.topic.TypeSupport ts = ProbeTypeSupport.get_instance();
        if (dp == null || ts.register_type(dp, null) != ReturnCode_t.RETCODE_OK) {
            System.out.println("FAIL participant");
            return 1;
        }
        Topic t = dp.create_topic(topicName, ts.get_type_name(), DomainParticipant.TOPIC_QOS_DEFAULT, null,
                StatusKind.STATUS_MASK_NONE);
        Subscriber sub = dp.create_subscriber(DomainParticipant.SUBSCRIBER_QOS_DEFAULT, null,
                StatusKind.STATUS_MASK_NONE);
        DataReaderQos q = new DataReaderQos();
        if (t == null || sub == null || sub.get_default_datareader_qos(q) != ReturnCode_t.RETCODE_OK) {
            System.out.println("FAIL topic");
            return 1;
        }
        q.reliability.kind = ReliabilityQosPolicyKind.RELIABLE_RELIABILITY_QOS;
        q.durability.kind = DurabilityQosPolicyKind.TRANSIENT_LOCAL_DURABILITY_QOS;
        q.history.kind = HistoryQosPolicyKind.KEEP_ALL_HISTORY_QOS;
        ProbeDataReader r = (ProbeDataReader) sub.create_datareader(t, q, null, StatusKind.STATUS_MASK_NONE);
        if (r == null) {
            System.out.println("FAIL reader");
            return 1;
        }
        System.out.println("READY");
        int next = 0;
        long end = System.nanoTime() + WAIT_MS * 1000000L;
        while (next < count && System.nanoTime() < end) {
            ProbeSeq data = new ProbeSeq();
            SampleInfoSeq infos = new SampleInfoSeq();
            if (r.take(data, infos, Integer.MAX_VALUE, SampleStateKind.ANY_SAMPLE_STATE, ViewStateKind.ANY_VIEW_STATE,
                    InstanceStateKind.ANY_INSTANCE_STATE) != ReturnCode_t.RETCODE_OK) {
                try {
                    Thread.sleep(1);
                } catch (InterruptedException e) {
                    break;
                }
                continue;
            }
            for (int i = 0; i < infos.length(); ++i) {
                if (!infos.get_at(i).valid_data) {
                    continue;
                }
                Probe s = data.get_at(i);
                if (s.id >= MARKER) {
                    line("M " + (s.id - MARKER));
                    next = s.id - MARKER + 1;
                } else {
                    line(dump(s));
                }
            }
            r.return_loan(data, infos);
        }
        dp.delete_contained_entities();
        DomainParticipantFactory.get_instance().delete_participant(dp);
        DomainParticipantFactory.finalize_instance();
        if (next < count) {
            System.out.println("FAIL only " + next + " of " + count + " cases came");
            return 1;
        }
        System.out.println("DONE");
        return 0;
    }

    public static void main(String[] args) throws Exception {
        int rc = 2;
        if (args.length == 2 && args[0].equals("decode")) {
            rc = decode(args[1]);
        } else if (args.length == 4 && args[0].equals("sub")) {
            rc = subscribe(Integer.parseInt(args[1]), args[2], Integer.parseInt(args[3]));
        } else {
            System.out.println("usage: ProbeReader decode CASES | sub DOMAIN TOPIC N");
        }
        System.out.flush();
        System.exit(rc);
    }
}
